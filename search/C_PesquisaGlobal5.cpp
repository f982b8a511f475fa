/*
 * Runs a lookup over a caller's statement: Open wraps it between marker lines, opens it, prepares
 * the search bar, and hands over to the base class, which shows the window modally, reads the
 * chosen row and closes the query. The constructor passes its widgets to montar, whose connections
 * lead button, menu and Enter back here through pesquisar(). A search or a title click rewrites
 * the text held by Query, so the marker lines must survive. Tag carries the mode from Open to
 * FormShow, which runs once the window is up.
 */
#include "search/C_PesquisaGlobal5.h"

#include "search/Pesquisa.h"
#include "search/QueryTableModel.h"

#include "ui_C_PesquisaGlobal5.h"

#include <corvanta/ui/gridview.h>
#include <corvanta/ui/guard.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

using corvanta::ui::connectGuarded;
using namespace corvanta::search;

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : FormPesquisa(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal5>()) {
    ui->setupUi(this);
    Panel_ToolBar = ui->Panel_ToolBar;
    Panel_TopToolBar = ui->Panel_TopToolBar;
    ToolBar2 = ui->ToolBar2;
    Bevel_Panel = ui->Bevel_Panel;
    B_OK = ui->B_OK;
    B_Cancela = ui->B_Cancela;
    B_Localiza = ui->B_Localiza;
    Panel1 = ui->Panel1;
    ComboBox1 = ui->ComboBox1;
    ComboBox2 = ui->ComboBox2;
    Word_Search = ui->Word_Search;
    RadioMaiuscula = ui->RadioMaiuscula;
    RadioMinuscula = ui->RadioMinuscula;
    RadioIdentico = ui->RadioIdentico;
    DBGrid1 = ui->DBGrid1;
    Pesquisar1 = ui->Pesquisar1;
    OK1 = ui->OK1;
    Cancela1 = ui->Cancela1;
    Localizar1 = ui->Localizar1;
    resize(540, 438);

    // montar keeps a copy of pecas, so each field must be filled before the call; a later change
    // here would not reach the base class.
    Pecas pecas = pecasDe(*this);
    pecas.barra = ToolBar2;
    pecas.pesquisa = B_Localiza;
    pecas.pesquisaNaBarra = true;
    pecas.grade = DBGrid1;
    pecas.localizar = Localizar1;
    pecas.enterNoTexto = pecas.habilitaPeloTexto = pecas.mostrarDepois = true;
    MenusPesquisa menus;
    DataSource1 = montar(pecas, menus);
    PopupMenu1 = menus.PopupMenu1;
    PopupMenu2 = menus.PopupMenu2;
    // Enter on the grid confirms and Enter in the search text searches.
    OK1->setShortcutContext(Qt::WidgetShortcut);
    // With a widget-only shortcut, OK1 reacts to the key only while a widget it was added to has
    // the focus.
    DBGrid1->addAction(OK1);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->addAction(Localizar1);
    menuDeContexto(this, PopupMenu1);
    menuDeContexto(DBGrid1, PopupMenu1);
    menuDeContexto(Word_Search, PopupMenu2);

    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
    connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int c) { DBGrid1TitleClick(c); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(Localizar1); });
    Word_Search->setFocus();
}

// Defaulted here, where the Ui class is complete, because unique_ptr needs the full type to delete
// it.
TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

corvanta::search::Comparacao TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) {
    return predicado(operador, valor);
}

corvanta::core::Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                                 int DefaultOperator, pgStyle Style,
                                                 const QString& OrderField) {
    // The markers stand in lines of their own because trocaCondicao inserts and erases whole
    // lines. The ordering follows the second marker, so a later search keeps it.
    QStringList sql{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), kMarcadorWhere,
                    kMarcadorOrderBy};
    if (!OrderField.isEmpty())
        sql << QStringLiteral("ORDER BY \"") + OrderField.trimmed() + QLatin1Char('"');
    abrirSql(sql);
    const bool palavra = Style == pgWordSearch;
    mostrarNaBarra(ToolBar2, B_Localiza, palavra);
    Panel1->setVisible(palavra);
    Pesquisar1->setEnabled(palavra);
    if (palavra) {
        ComboBox1->clear();
        ComboBox1->addItems(Query.fieldNames());
        int rowid = -1;
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (maiusculasAZ(ComboBox1->itemText(i)) == QLatin1String("ROWID"))
                rowid = i;
        // DefaultField counts ROWID too, so the choice comes before the removal. With ROWID,
        // CODIGO, NOME and DefaultField 3, index 2 is NOME; removing index 0 moves NOME to 1 and
        // Qt keeps it current.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowid >= 0)
            ComboBox1->removeItem(rowid);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // Set before the window shows, since FormShow picks the focus by it.
        Tag = 1;
    } else {
        Tag = 0;
    }
    linhaAtual(DBGrid1, Query, 0);
    return escolherValor(ResultField);
}

void TF_PesquisaGlobal5::FormShow(QObject*) {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    abrirComCondicao();
    confirmarSeUnica();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column) {
    ordenarPorTitulo(Column);
}

// Sets both states, hidden and shown, because the dialog is reused and an earlier statement may
// have hidden another column. The test for a negative col comes first, so field() is not asked for
// a view column without a result column.
void TF_PesquisaGlobal5::QueryAfterOpen(corvanta::db::Query& DataSet) {
    for (int i = 0; i < DataSource1->columnCount(); ++i) {
        const int col = DataSource1->resultColumn(i);
        DBGrid1->setColumnHidden(i, col >= 0 && maiusculasAZ(DataSet.field(col).fieldName()) ==
                                                    QLatin1String("ROWID"));
    }
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject*) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*) {
    B_LocalizaClick(B_Localiza);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::pesquisar() {
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5::aoMostrar() {
    FormShow(this);
}

void TF_PesquisaGlobal5::depoisDeAbrir() {
    QueryAfterOpen(Query);
}
