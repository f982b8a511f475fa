#pragma once

#include "search/C_PesquisaGlobal5.h"

#include <QVector>

namespace Ui {
class TF_PesquisaGlobal;
}
class QLabel;
class QPushButton;

//! The oldest generation of the lookup dialog: the caller puts its own statement into Query, sets
//! ResultField and WordSearch, and calls Open. With WordSearch the statement's parameter WordSearch
//! takes the search text as an upper-case LIKE pattern. Title clicks rewrite the whole statement
//! (OrdenaGrade). One instance, F_PesquisaGlobal.
class TF_PesquisaGlobal : public corvanta::search::FormPesquisa {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    //! Shows the dialog over Query; returns column ResultField (1-based) of the row confirmed, Null on
    //! cancel. On OK every column of that row is kept for GetResults.
    corvanta::core::Variant Open();
    //! Column index (1-based) of the row last confirmed; Null outside the columns of that result.
    corvanta::core::Variant GetResults(int index) const;

    int ResultField = 1;
    bool WordSearch = false;

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QFrame* Panel1;
    QLabel* Label1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QLineEdit* Word_Search;
    QPushButton* B_Pesquisa;
    corvanta::ui::GridView* DBGrid1;
    corvanta::db::Query Query;
    corvanta::search::QueryTableModel* DataSource1;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Pesquisar2;

public slots:
    //! Sets the parameter WordSearch from the text and reopens the statement; its text stays.
    void B_PesquisaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(int Column);
    void FormShow(QObject* Sender);
    void Pesquisar2Click(QObject* Sender);

protected:
    void pesquisar() override;
    void aoMostrar() override;

private:
    void defineParametro();
    void reabrir();
    std::unique_ptr<Ui::TF_PesquisaGlobal> ui;
    QVector<corvanta::core::Variant> Results;
};

//! The statement text ordered by coluna as a title click does it: the text split at the first "where"
//! and the first "order by" (any case), rebuilt as one line with " where " and the condition, then
//! " order by " and the quoted column with " ASC /* ORDER ASC */", or DESC when the text already
//! orders ascending by that column. When the ordering found is the quoted column alone, the new text
//! has no ordering.
QString OrdenaGradeTexto(const QString& texto, const QString& coluna);

//! Orders the grid's query by the clicked column (OrdenaGradeTexto), keeping the parameters' values.
//! A grid whose rows are not a query is left alone. When the new text fails: the error box "Erro no
//! filtro!", the previous text back and reopened, and the silent abort.
void OrdenaGrade(QTableView* Grid, int Column);

//! The shared instance, created hidden at load and freed by LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
