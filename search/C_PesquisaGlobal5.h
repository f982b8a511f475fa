#pragma once

#include "search/Pesquisa.h"

#include <corvanta/core/variant.h>
#include <corvanta/db/query.h>
#include <corvanta/ui/gridview.h>

#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;

namespace Ui {
class TF_PesquisaGlobal5;
}

//! Mode of a lookup call.
enum pgStyle {
    pgSingle = 0,     //!< the rows only; no search bar
    pgWordSearch = 1, //!< the rows and the search bar
};

//! The library's general lookup dialog: a modal window over a caller's statement, a read-only grid,
//! a search bar that narrows the rows by one column, ordering by a click on a column title, and the
//! chosen row's value returned. One instance, F_PesquisaGlobal5, serves every caller.
class TF_PesquisaGlobal5 : public corvanta::search::FormPesquisa {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    //! Shows the rows of SQL (run unchanged as an inline view) and returns column ResultField (1-based)
    //! of the row confirmed; Null on cancel, on closing the window or on an empty result. DefaultField
    //! (1-based among all result columns) and DefaultOperator (1-based; 3 is "Contendo") preselect the
    //! search bar in pgWordSearch mode; OrderField names a column to order by at first (empty: none).
    //! A statement the database rejects throws DatabaseError before the window shows.
    corvanta::core::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style, const QString& OrderField);
    //! The comparison for the chosen operator's text and the value, its parameter value beside it.
    corvanta::search::Comparacao Predicado(const QString& operador, const QString& valor);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar2;
    QFrame* Bevel_Panel;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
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
    //! The mode of the running call: 1 in word-search mode, 0 otherwise.
    int Tag = 0;

public slots:
    //! Searches: the condition between the markers, the value bound, the case mode; on exactly one row
    //! the dialog confirms by itself; on two or more it stops silently on the first.
    void B_LocalizaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    //! Orders by the clicked column, ascending, keeping the search condition.
    void DBGrid1TitleClick(int Column);
    void FormShow(QObject* Sender);
    //! Hides the ROWID column after every opening.
    void QueryAfterOpen(corvanta::db::Query& DataSet);
    void Localizar1Click(QObject* Sender);

protected:
    void pesquisar() override;
    void aoMostrar() override;
    void depoisDeAbrir() override;

private:
    std::unique_ptr<Ui::TF_PesquisaGlobal5> ui;
};

//! The shared instance, created hidden at load and freed by LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
