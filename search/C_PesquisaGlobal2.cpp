#include "search/C_PesquisaGlobal2.h"

#include "search/Pesquisa.h"
#include "search/QueryTableModel.h"

#include "forms/C_Consult_Form5.h"
#include "ui_C_PesquisaGlobal2.h"

#include <corvanta/ui/cursor.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using corvanta::ui::connectGuarded;
using namespace corvanta::search;

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : corvanta::ui::Form(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal2>()) {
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
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(705, 440);
    setTabOrder(RadioMinuscula, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, RadioIdentico);

    auto* separador = new QFrame(this);
    separador->setObjectName(QStringLiteral("ToolButton1"));
    separador->setFixedWidth(8);
    montarBarra(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, {B_OK, B_Cancela, separador});

    DataSource1 = new QueryTableModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setModel(DataSource1);
    montarGrade(DBGrid1);

    const MenusPesquisa menus = montarMenus(this, Pesquisar1, OK1, Cancela1, Localizar1);
    PopupMenu1 = menus.PopupMenu1;
    PopupMenu2 = menus.PopupMenu2;
    // Enter in the search bar searches.
    Localizar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Panel1->addAction(Localizar1);
    menuDeContexto(this, PopupMenu1);
    menuDeContexto(DBGrid1, PopupMenu1);
    menuDeContexto(Panel1, PopupMenu2);
    menuDeContexto(Word_Search, PopupMenu2);

    connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(B_OK); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(B_Cancela); });
    connectGuarded(B_Pesquisa, &QPushButton::clicked, this, [this] { B_PesquisaClick(B_Pesquisa); });
    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
    connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int c) { DBGrid1TitleClick(c); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(Pesquisar1); });
    connectGuarded(OK1, &QAction::triggered, this, [this] { OK1Click(OK1); });
    connectGuarded(Cancela1, &QAction::triggered, this, [this] { Cancela1Click(Cancela1); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(Localizar1); });
    Word_Search->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

corvanta::search::Comparacao TF_PesquisaGlobal2::Predicado(const QString& operador, const QString& valor) {
    return predicado(operador, valor);
}

void TF_PesquisaGlobal2::abrir(const std::function<void()>& f) {
    DataSource1->reabrir(f);
}

corvanta::core::Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                                 int DefaultOperator, pgStyle Style) {
    const QStringList sql{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), kMarcadorWhere,
                          kMarcadorOrderBy};
    abrir([&] {
        Query.close();
        Query.setSql(sql);
        Query.open();
    });
    const bool palavra = Style == pgWordSearch;
    B_Pesquisa->setVisible(palavra);
    Panel1->setVisible(palavra);
    Pesquisar1->setEnabled(palavra);
    if (palavra) {
        ComboBox1->clear();
        ComboBox1->addItems(Query.fieldNames());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    linhaAtual(DBGrid1, Query, 0);
    corvanta::core::Variant resultado;
    try {
        if (showModal() == int(corvanta::ui::ModalResult::Ok) && !Query.isEmpty()) {
            const QModelIndex atual = DBGrid1->currentIndex();
            Query.setRecNo(atual.isValid() ? atual.row() + 1 : 1);
            resultado = Query.field(ResultField - 1).value();
        }
    } catch (...) {
        abrir([&] { Query.close(); });
        throw;
    }
    abrir([&] { Query.close(); });
    return resultado;
}

void TF_PesquisaGlobal2::FormShow(QObject*) {
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* e) {
    corvanta::ui::Form::showEvent(e);
    if (!e->spontaneous())
        FormShow(this);
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject*, int Key) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject*, int Key) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_OKClick(B_OK);
}

bool TF_PesquisaGlobal2::guardedEventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (watched == Word_Search || watched == DBGrid1)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (watched == Word_Search)
            Word_SearchKeyDown(Word_Search, key);
        else
            DBGrid1KeyDown(DBGrid1, key);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return corvanta::ui::Form::guardedEventFilter(watched, e);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) {
    corvanta::ui::HourglassCursor ampulheta;
    QString valor;
    const QString linha = linhaCondicao(modoLetras(RadioMaiuscula, RadioMinuscula), ComboBox1->currentText(),
                                        ComboBox2->currentText(), Word_Search->text(), valor);
    const QStringList sql = trocaCondicao(Query.sql(), linha);
    abrir([&] {
        Query.setSql(sql);
        Query.paramByName(kParametroPesquisa).setAsString(valor);
        Query.open();
    });
    linhaAtual(DBGrid1, Query, 0);
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column) {
    const int col = DataSource1->resultColumn(Column);
    if (col < 0)
        return;
    const QString nome = Query.field(col).fieldName();
    abrir([&] { TF_Consult_Form5::CliqueTitulo(Query, nome); });
    linhaAtual(DBGrid1, Query, 0);
}

void TF_PesquisaGlobal2::B_OKClick(QObject*) {
    setModalResult(int(corvanta::ui::ModalResult::Ok));
}

void TF_PesquisaGlobal2::B_CancelaClick(QObject*) {
    setModalResult(int(corvanta::ui::ModalResult::Cancel));
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject*) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal2::OK1Click(QObject*) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal2::Cancela1Click(QObject*) {
    B_CancelaClick(B_Cancela);
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject*) {
    B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject*) {
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}
