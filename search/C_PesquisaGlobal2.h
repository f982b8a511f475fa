#pragma once

#include "search/C_PesquisaGlobal5.h"

namespace Ui {
class TF_PesquisaGlobal2;
}
class QPushButton;

//! The earlier generation of the lookup dialog: as TF_PesquisaGlobal5 without a first ordering, with
//! the search button in the search bar, and a search that never confirms by itself. ROWID is a column
//! like any other. One instance, F_PesquisaGlobal2.
class TF_PesquisaGlobal2 : public corvanta::search::FormPesquisa {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    //! As TF_PesquisaGlobal5::Open without OrderField: the statement is never ordered at first.
    corvanta::core::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style);
    corvanta::search::Comparacao Predicado(const QString& operador, const QString& valor);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QPushButton* B_Pesquisa;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioIdentico;
    corvanta::ui::GridView* DBGrid1;
    corvanta::db::Query Query;
    corvanta::search::QueryTableModel* DataSource1;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

public slots:
    //! Replaces the condition between the markers and opens the statement; nothing more.
    void B_PesquisaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1KeyDown(QObject* Sender, int Key);
    void DBGrid1TitleClick(int Column);
    void FormShow(QObject* Sender);
    void Localizar1Click(QObject* Sender);

protected:
    void pesquisar() override;
    void aoMostrar() override;
    bool guardedEventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<Ui::TF_PesquisaGlobal2> ui;
};

//! The shared instance, created hidden at load and freed by LibExit.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
