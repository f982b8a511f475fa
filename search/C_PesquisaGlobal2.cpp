/*
 * Runs a lookup over a statement passed as text, with an optional search bar for choosing a field
 * and an operator. Open wraps and opens the statement, fits the bar to the style and returns the
 * chosen column through escolherValor. Searches and title clicks go to the base class's
 * abrirComCondicao and ordenarPorTitulo, which work on the query that Open has prepared, so Open
 * must come first. Enter on the grid is caught by an event filter and confirms the row.
 */
#include "search/C_PesquisaGlobal2.h"

#include "search/Pesquisa.h"
#include "search/QueryTableModel.h"

#include "ui_C_PesquisaGlobal2.h"

#include <corvanta/ui/gridview.h>
#include <corvanta/ui/guard.h>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

using corvanta::ui::connectGuarded;
using namespace corvanta::search;

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : FormPesquisa(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal2>()) {
    ui->setupUi(this);
    Panel_ToolBar = ui->Panel_ToolBar;
    Panel_TopToolBar = ui->Panel_TopToolBar;
    ToolBar1 = ui->ToolBar1;
    Bevel_Panel = ui->Bevel_Panel;
    B_OK = ui->B_OK;
    B_Cancela = ui->B_Cancela;
    Panel1 = ui->Panel1;
    ComboBox1 = ui->ComboBox1;
    ComboBox2 = ui->ComboBox2;
    Word_Search = ui->Word_Search;
    B_Pesquisa = ui->B_Pesquisa;
    RadioMinuscula = ui->RadioMinuscula;
    RadioMaiuscula = ui->RadioMaiuscula;
    RadioIdentico = ui->RadioIdentico;
    DBGrid1 = ui->DBGrid1;
    Pesquisar1 = ui->Pesquisar1;
    OK1 = ui->OK1;
    Cancela1 = ui->Cancela1;
    Localizar1 = ui->Localizar1;
    resize(705, 440);
    // The calls chain: the second continues from the button that the first has just placed.
    setTabOrder(RadioMinuscula, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, RadioIdentico);

    Pecas pecas = pecasDe(*this);
    pecas.barra = ToolBar1;
    pecas.pesquisa = B_Pesquisa;
    pecas.grade = DBGrid1;
    pecas.localizar = Localizar1;
    pecas.enterNoTexto = true;
    MenusPesquisa menus;
    DataSource1 = montar(pecas, menus);
    PopupMenu1 = menus.PopupMenu1;
    PopupMenu2 = menus.PopupMenu2;
    // Enter in the search bar searches.
    Localizar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Panel1->addAction(Localizar1);
    menuDeContexto(this, PopupMenu1);
    menuDeContexto(DBGrid1, PopupMenu1);
    menuDeContexto(Panel1, PopupMenu2);
    // A line edit brings its own context menu, so the panel's menu has to be set on it separately.
    menuDeContexto(Word_Search, PopupMenu2);

    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
    connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int c) { DBGrid1TitleClick(c); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(Localizar1); });
    DBGrid1->installEventFilter(this);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

corvanta::search::Comparacao TF_PesquisaGlobal2::Predicado(const QString& operador, const QString& valor) {
    return predicado(operador, valor);
}

corvanta::core::Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                                 int DefaultOperator, pgStyle Style) {
    // The caller's SQL becomes a subquery and must be valid inside parentheses. The markers follow
    // the closing parenthesis, outside the caller's own clauses.
    abrirSql({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), kMarcadorWhere, kMarcadorOrderBy});
    const bool palavra = Style == pgWordSearch;
    B_Pesquisa->setVisible(palavra);
    Panel1->setVisible(palavra);
    Pesquisar1->setEnabled(palavra);
    if (palavra) {
        // Filled only after abrirSql, since the names come from the opened query; clearing first
        // drops those of the previous Open.
        ComboBox1->clear();
        ComboBox1->addItems(Query.fieldNames());
        // Both defaults count from 1: a DefaultField of 1 selects item 0, and 0 gives -1, which
        // leaves the box without a selection.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    linhaAtual(DBGrid1, Query, 0);
    return escolherValor(ResultField);
}

void TF_PesquisaGlobal2::FormShow(QObject*) {
    // isVisibleTo answers for the dialog as if it were shown, so it is false only when the edit or
    // a parent such as Panel1 was hidden, as Open does without pgWordSearch.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject*, int Key) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_OKClick(B_OK);
}

bool TF_PesquisaGlobal2::guardedEventFilter(QObject* watched, QEvent* e) {
    if (watched == DBGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        DBGrid1KeyDown(DBGrid1, key);
        // DBGrid1KeyDown has already confirmed by now; returning true keeps the grid from handling
        // the same Enter as well. Other keys go on to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return FormPesquisa::guardedEventFilter(watched, e);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) {
    abrirComCondicao();
    linhaAtual(DBGrid1, Query, 0);
}

// Does not use OrdenaGrade, whose split at the first "where" could fall inside the wrapped
// statement.
void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column) {
    ordenarPorTitulo(Column);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject*) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject*) {
    B_PesquisaClick(B_Pesquisa);
    // Moves on to the grid, where the event filter turns the next Enter into a confirmation.
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::pesquisar() {
    B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal2::aoMostrar() {
    FormShow(this);
}
