#include "search/C_PesquisaGlobal5Report.h"

#include "search/Pesquisa.h"
#include "search/QueryTableModel.h"

#include "ui_C_PesquisaGlobal5Report.h"

#include <corvanta/ui/application.h>
#include <corvanta/ui/cursor.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

using corvanta::ui::connectGuarded;
using namespace corvanta::search;

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// Draws each cell in the colours the dialog's cell handler gives.
class CoresDaLinha : public QStyledItemDelegate {
public:
    explicit CoresDaLinha(TF_PesquisaGlobal5Report* form) : QStyledItemDelegate(form), form_(form) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        QColor texto, fundo;
        form_->cxGrid1DBTableView1CustomDrawCell(index.row(), option->state.testFlag(QStyle::State_Selected),
                                                 texto, fundo);
        for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
            option->palette.setColor(grupo, QPalette::Text, texto);
            option->palette.setColor(grupo, QPalette::HighlightedText, texto);
            if (fundo.isValid())
                option->palette.setColor(grupo, QPalette::Highlight, fundo);
        }
    }

private:
    TF_PesquisaGlobal5Report* form_;
};

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : corvanta::ui::Form(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal5Report>()) {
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
    pnlAtivo = ui->pnlAtivo;
    chkAtivos = ui->chkAtivos;
    chkInativos = ui->chkInativos;
    RadioMaiuscula = ui->RadioMaiuscula;
    RadioMinuscula = ui->RadioMinuscula;
    RadioIdentico = ui->RadioIdentico;
    cxGrid1 = ui->cxGrid1;
    cxGrid1DBTableView1 = cxGrid1;
    pnlMultiplasSelecao = ui->pnlMultiplasSelecao;
    b_SelecionarTodos = ui->b_SelecionarTodos;
    b_DesmarcarTodos = ui->b_DesmarcarTodos;
    b_InverterSelecao = ui->b_InverterSelecao;
    Pesquisar1 = ui->Pesquisar1;
    OK1 = ui->OK1;
    Cancela1 = ui->Cancela1;
    Localizar1 = ui->Localizar1;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(526, 380);

    auto* divisor = new QFrame(this);
    divisor->setObjectName(QStringLiteral("ToolButton1"));
    divisor->setFixedWidth(8);
    montarBarra(this, Panel_ToolBar, Panel_TopToolBar, ToolBar2, {B_OK, B_Cancela, divisor, B_Localiza});
    b_SelecionarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    b_DesmarcarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    b_InverterSelecao->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    Query.setCachedUpdates(true);
    DataSource1 = new QueryTableModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setCheckColumn(grdColunSelecionado);
    QVector<int> semColunas(grdAtivo + 1, -1);
    DataSource1->setBindings(semColunas);
    cxGrid1->setModel(DataSource1);
    montarGrade(cxGrid1);
    cxGrid1->setItemDelegate(new CoresDaLinha(this));
    cxGrid1->horizontalHeader()->setSectionsClickable(false);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    const MenusPesquisa menus = montarMenus(this, Pesquisar1, OK1, Cancela1, Localizar1);
    PopupMenu1 = menus.PopupMenu1;
    PopupMenu2 = menus.PopupMenu2;
    OK1->setShortcutContext(Qt::WidgetShortcut);
    cxGrid1->addAction(OK1);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->addAction(Localizar1);
    menuDeContexto(this, PopupMenu1);
    menuDeContexto(cxGrid1, PopupMenu1);
    menuDeContexto(Word_Search, PopupMenu2);

    connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(B_OK); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(B_Cancela); });
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(B_Localiza); });
    connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    connectGuarded(chkAtivos, &QCheckBox::toggled, this, [this] { chkAtivosClick(chkAtivos); });
    connectGuarded(chkInativos, &QCheckBox::toggled, this, [this] { chkInativosClick(chkInativos); });
    connectGuarded(cxGrid1, &QTableView::doubleClicked, this,
                   [this] { cxGrid1DBTableView1DblClick(cxGrid1DBTableView1); });
    connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this,
                   [this] { b_SelecionarTodosClick(b_SelecionarTodos); });
    connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this,
                   [this] { b_DesmarcarTodosClick(b_DesmarcarTodos); });
    connectGuarded(b_InverterSelecao, &QToolButton::clicked, this,
                   [this] { b_InverterSelecaoClick(b_InverterSelecao); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(Pesquisar1); });
    connectGuarded(OK1, &QAction::triggered, this, [this] { OK1Click(OK1); });
    connectGuarded(Cancela1, &QAction::triggered, this, [this] { Cancela1Click(Cancela1); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(Localizar1); });
    Word_Search->installEventFilter(this);
    FormCreate(this);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::FormCreate(QObject*) {
    LimpaParametros();
}

void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa{};
}

corvanta::search::Comparacao TF_PesquisaGlobal5Report::Predicado(const QString& operador,
                                                                 const QString& valor) {
    return predicado(operador, valor);
}

void TF_PesquisaGlobal5Report::abrir(const std::function<void()>& f) {
    DataSource1->reabrir(f);
}

bool TF_PesquisaGlobal5Report::ativoVisivel() const {
    return !pnlAtivo->isHidden();
}

void TF_PesquisaGlobal5Report::MontaSql() {
    const QStringList sql{QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql,
                          QStringLiteral(") T "), kMarcadorWhere, kMarcadorOrderBy};
    abrir([&] {
        Query.close();
        Query.setSql(sql);
        Query.open();
    });
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::unique_ptr<QStringList> lista;
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        const bool multipla = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multipla);
        if (p.nomeCampoAtivo.isEmpty() && maiusculasAZ(p.Sql).contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        MontaSql();
        mostrarNaBarra(ToolBar2, B_Localiza, true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);

        ComboBox1->clear();
        ComboBox1->addItems(Query.fieldNames());
        QVector<int> bindings(grdAtivo + 1, -1);
        posSel_ = posAtivo_ = -1;
        for (int i = 0; i < Query.fieldCount(); ++i) {
            const QString nome = maiusculasAZ(Query.field(i).fieldName());
            if (!p.nomeCampoAtivo.isEmpty() && nome == p.nomeCampoAtivo)
                posAtivo_ = i;
            const int coluna = multipla ? i : i + 1;
            if (multipla && nome == QLatin1String("SEL"))
                posSel_ = i;
            if (coluna >= grdAtivo)
                throw std::runtime_error("A instrução tem mais colunas do que a grade de pesquisa comporta");
            bindings[coluna] = i;
        }
        if (multipla && posSel_ != 0)
            throw std::runtime_error("A seleção múltipla exige a coluna SEL em primeiro lugar");
        if (ativoVisivel()) {
            if (posAtivo_ < 0)
                throw std::runtime_error("A instrução não tem a coluna de situação");
            bindings[grdAtivo] = posAtivo_;
        }
        DataSource1->setBindings(bindings);
        int removidoAtivo = -1;
        if (posAtivo_ >= 0) {
            ComboBox1->removeItem(posAtivo_);
            removidoAtivo = posAtivo_;
        }
        // Unbound columns, the active flag's own column and the hidden flag column stay out of sight.
        for (int c = 0; c <= grdAtivo; ++c) {
            const int r = bindings[c];
            cxGrid1->setColumnHidden(c, r < 0 || c == grdAtivo || (r == posAtivo_ && posAtivo_ >= 0));
        }
        if (multipla)
            DataSource1->setHeaderTitle(grdColunSelecionado, QString());
        QHeaderView* h = cxGrid1->horizontalHeader();
        if (ComboBox1->count() > 3) {
            h->setSectionResizeMode(QHeaderView::Interactive);
            cxGrid1->resizeColumnsToContents();
        } else {
            h->setSectionResizeMode(QHeaderView::Stretch);
        }
        h->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
        h->resizeSection(grdColunSelecionado, 41);
        if (h->sectionResizeMode(1) == QHeaderView::Interactive && h->sectionSize(1) < 50)
            h->resizeSection(1, 50);
        if (posSel_ >= 0)
            ComboBox1->removeItem(removidoAtivo >= 0 && removidoAtivo < posSel_ ? posSel_ - 1 : posSel_);
        ComboBox1->setCurrentIndex(int(p.DefaultField.toInt()) - 1);
        ComboBox2->setCurrentIndex(int(p.DefaultOperator.toInt()) - 1);
        Tag = 1;
        linhaAtual(cxGrid1, Query, 0);

        if (showModal() == int(corvanta::ui::ModalResult::Ok)) {
            lista = std::make_unique<QStringList>();
            const int coluna = (posSel_ == 0 ? 1 : 0) + int(parametrosPesquisa.ResultField.toInt()) - 1;
            if (multipla) {
                Query.first();
                Query.fetchMore(1);
                if (Query.fetchedCount() == 1 && !Query.isEmpty()) {
                    lista->append(Query.field(coluna).asString());
                } else {
                    DataSource1->buscarTudo();
                    for (int r = 0; r < Query.fetchedCount(); ++r)
                        if (Query.valueAt(r, posSel_).toString() == QLatin1String("1"))
                            lista->append(Query.valueAt(r, coluna).toString());
                }
            } else if (!Query.isEmpty()) {
                const QModelIndex atual = cxGrid1->currentIndex();
                Query.setRecNo(atual.isValid() ? atual.row() + 1 : 1);
                lista->append(Query.field(coluna).asString());
            }
            LimpaParametros();
        }
        abrir([&] { Query.close(); });
    } catch (...) {
        LimpaParametros();
        try {
            abrir([&] { Query.close(); });
        } catch (...) {
        }
    }
    return lista;
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* e) {
    corvanta::ui::Form::showEvent(e);
    // Runs once the window's own loop runs: a search that confirms by itself must find it running.
    if (!e->spontaneous())
        QTimer::singleShot(0, this, [this] {
            corvanta::ui::Application::instance().guard([this] {
                if (isVisible())
                    FormShow(this);
            });
        });
}

void TF_PesquisaGlobal5Report::FormShow(QObject*) {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1->setFocus();
    }
    // "Ativos" first, so that no search runs with neither box checked.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::done(int result) {
    FormCloseQuery(result);
    corvanta::ui::Form::done(result);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(int result) {
    if (result != int(corvanta::ui::ModalResult::Ok))
        LimpaParametros();
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject*) {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QObject*, int Key) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_LocalizaClick(B_Localiza);
}

bool TF_PesquisaGlobal5Report::guardedEventFilter(QObject* watched, QEvent* e) {
    if (watched == Word_Search && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        Word_SearchKeyDown(Word_Search, key);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return corvanta::ui::Form::guardedEventFilter(watched, e);
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject*) {
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject*) {
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*) {
    const bool ativo = ativoVisivel();
    if (ativo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        corvanta::ui::messageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                 corvanta::ui::MsgType::Information, corvanta::ui::MsgButton::OK);
        return;
    }
    MontaSql();
    {
        corvanta::ui::HourglassCursor ampulheta;
        QString valor;
        const QString linha =
            linhaCondicao(modoLetras(RadioMaiuscula, RadioMinuscula), ComboBox1->currentText(),
                          ComboBox2->currentText(), Word_Search->text(), valor);
        QStringList sql = trocaCondicao(Query.sql(), linha);
        if (ativo && posAtivo_ >= 0) {
            const QString flag = QStringLiteral("T.") + nomeEntreAspas(Query.field(posAtivo_).fieldName());
            if (chkAtivos->isChecked() && chkInativos->isChecked())
                sql << QString();
            else
                sql << QStringLiteral("AND ") + flag +
                           (chkAtivos->isChecked() ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
        }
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
        linhaAtual(cxGrid1, Query, 0);
        throw;
    }
    DataSource1->sincronizar();
    linhaAtual(cxGrid1, Query, 0);
    if (linhas == 1)
        B_OKClick(B_OK);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(int row, bool selected, QColor& text,
                                                                 QColor& background) const {
    if (selected) {
        text = Qt::white;
        background = QColor(10, 36, 106);
        return;
    }
    background = QColor();
    const bool inativo =
        ativoVisivel() && posAtivo_ >= 0 && Query.valueAt(row, posAtivo_).toString() != QLatin1String("1");
    text = inativo ? QColor(Qt::red) : QColor(Qt::black);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*) {
    if (!Query.isActive() || Query.isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao && posSel_ >= 0) {
        const QModelIndex atual = cxGrid1->currentIndex();
        const int linha = atual.isValid() ? atual.row() : 0;
        Query.setValueAt(linha, posSel_, corvanta::core::Variant(qint64(1)));
        DataSource1->colunaAlterada(grdColunSelecionado);
    }
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5Report::marcarTodos(Marcacao m) {
    if (!Query.isActive() || Query.isEmpty() || posSel_ < 0)
        return;
    const QModelIndex atual = cxGrid1->currentIndex();
    DataSource1->buscarTudo();
    for (int r = 0; r < Query.fetchedCount(); ++r) {
        qint64 v = m == Marcacao::Marcar ? 1 : 0;
        if (m == Marcacao::Inverter)
            v = Query.valueAt(r, posSel_).toString() == QLatin1String("1") ? 0 : 1;
        Query.setValueAt(r, posSel_, corvanta::core::Variant(v));
    }
    DataSource1->colunaAlterada(grdColunSelecionado);
    linhaAtual(cxGrid1, Query, atual.isValid() ? atual.row() : 0);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*) {
    marcarTodos(Marcacao::Marcar);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*) {
    marcarTodos(Marcacao::Desmarcar);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*) {
    marcarTodos(Marcacao::Inverter);
}

void TF_PesquisaGlobal5Report::B_OKClick(QObject*) {
    setModalResult(int(corvanta::ui::ModalResult::Ok));
}

void TF_PesquisaGlobal5Report::B_CancelaClick(QObject*) {
    setModalResult(int(corvanta::ui::ModalResult::Cancel));
}

void TF_PesquisaGlobal5Report::OK1Click(QObject*) {
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5Report::Cancela1Click(QObject*) {
    B_CancelaClick(B_Cancela);
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(QObject*) {
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject*) {
    B_LocalizaClick(B_Localiza);
    cxGrid1->setFocus();
}
