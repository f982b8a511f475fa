#include "search/C_PesquisaGlobal5.h"

#include "search/Pesquisa.h"
#include "search/QueryTableModel.h"

#include "forms/C_Consult_Form5.h"
#include "ui_C_PesquisaGlobal5.h"

#include <corvanta/ui/application.h>
#include <corvanta/ui/cursor.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using corvanta::ui::connectGuarded;
using namespace corvanta::search;

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : corvanta::ui::Form(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal5>()) {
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
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(540, 438);

    auto* divisor = new QFrame(this);
    divisor->setObjectName(QStringLiteral("ToolButton1"));
    divisor->setFixedWidth(8);
    montarBarra(this, Panel_ToolBar, Panel_TopToolBar, ToolBar2, {B_OK, B_Cancela, divisor, B_Localiza});

    DataSource1 = new QueryTableModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setModel(DataSource1);
    montarGrade(DBGrid1);

    const MenusPesquisa menus = montarMenus(this, Pesquisar1, OK1, Cancela1, Localizar1);
    PopupMenu1 = menus.PopupMenu1;
    PopupMenu2 = menus.PopupMenu2;
    // Enter on the grid confirms and Enter in the search text searches.
    OK1->setShortcutContext(Qt::WidgetShortcut);
    DBGrid1->addAction(OK1);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->addAction(Localizar1);
    menuDeContexto(this, PopupMenu1);
    menuDeContexto(DBGrid1, PopupMenu1);
    menuDeContexto(Word_Search, PopupMenu2);

    connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(B_OK); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(B_Cancela); });
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(B_Localiza); });
    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
    connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int c) { DBGrid1TitleClick(c); });
    connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(Pesquisar1); });
    connectGuarded(OK1, &QAction::triggered, this, [this] { OK1Click(OK1); });
    connectGuarded(Cancela1, &QAction::triggered, this, [this] { Cancela1Click(Cancela1); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(Localizar1); });
    Word_Search->installEventFilter(this);
    Word_Search->setFocus();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

corvanta::search::Comparacao TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) {
    return predicado(operador, valor);
}

void TF_PesquisaGlobal5::abrir(const std::function<void()>& f) {
    DataSource1->reabrir(f);
    QueryAfterOpen(Query);
}

corvanta::core::Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                                 int DefaultOperator, pgStyle Style,
                                                 const QString& OrderField) {
    QStringList sql{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), kMarcadorWhere,
                    kMarcadorOrderBy};
    if (!OrderField.isEmpty())
        sql << QStringLiteral("ORDER BY \"") + OrderField.trimmed() + QLatin1Char('"');
    abrir([&] {
        Query.close();
        Query.setSql(sql);
        Query.open();
    });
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
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowid >= 0)
            ComboBox1->removeItem(rowid);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        Tag = 0;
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

void TF_PesquisaGlobal5::FormShow(QObject*) {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* e) {
    corvanta::ui::Form::showEvent(e);
    // Once the window's loop runs and the window is active, so that the focus and the selected text
    // are not undone by its activation.
    if (!e->spontaneous())
        QTimer::singleShot(0, this, [this] {
            corvanta::ui::Application::instance().guard([this] {
                if (isVisible())
                    FormShow(this);
            });
        });
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject*, int Key) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_LocalizaClick(B_Localiza);
}

bool TF_PesquisaGlobal5::guardedEventFilter(QObject* watched, QEvent* e) {
    if (watched == Word_Search && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        Word_SearchKeyDown(Word_Search, key);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return corvanta::ui::Form::guardedEventFilter(watched, e);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    {
        corvanta::ui::HourglassCursor ampulheta;
        QString valor;
        const QString linha =
            linhaCondicao(modoLetras(RadioMaiuscula, RadioMinuscula), ComboBox1->currentText(),
                          ComboBox2->currentText(), Word_Search->text(), valor);
        const QStringList sql = trocaCondicao(Query.sql(), linha);
        abrir([&] {
            Query.setSql(sql);
            Query.paramByName(kParametroPesquisa).setAsString(valor);
            Query.open();
        });
    }
    int linhas = 0;
    try {
        linhas = contaAteDuas(Query);
    } catch (...) {
        DataSource1->sincronizar();
        linhaAtual(DBGrid1, Query, 0);
        throw;
    }
    DataSource1->sincronizar();
    linhaAtual(DBGrid1, Query, 0);
    if (linhas == 1)
        B_OKClick(B_OK);
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column) {
    const int col = DataSource1->resultColumn(Column);
    if (col < 0)
        return;
    const QString nome = Query.field(col).fieldName();
    abrir([&] { TF_Consult_Form5::CliqueTitulo(Query, nome); });
    linhaAtual(DBGrid1, Query, 0);
}

void TF_PesquisaGlobal5::QueryAfterOpen(corvanta::db::Query& DataSet) {
    for (int i = 0; i < DataSource1->columnCount(); ++i) {
        const int col = DataSource1->resultColumn(i);
        DBGrid1->setColumnHidden(i, col >= 0 && maiusculasAZ(DataSet.field(col).fieldName()) ==
                                                    QLatin1String("ROWID"));
    }
}

void TF_PesquisaGlobal5::B_OKClick(QObject*) {
    setModalResult(int(corvanta::ui::ModalResult::Ok));
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject*) {
    setModalResult(int(corvanta::ui::ModalResult::Cancel));
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject*) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5::OK1Click(QObject*) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5::Cancela1Click(QObject*) {
    B_CancelaClick(B_Cancela);
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject*) {
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*) {
    B_LocalizaClick(B_Localiza);
    DBGrid1->setFocus();
}
