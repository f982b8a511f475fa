/*
 * Lets a report pick one or several rows and returns their values as a list of texts. The caller
 * fills parametrosPesquisa and calls Open, which opens the statement, maps its columns to eleven
 * fixed view columns and shows the window; showing it starts a first search. Each search rebuilds
 * the statement from the parameters and adds the text condition and the active filter. posSel_ and
 * posAtivo_, found once in Open, are result column positions shared by searching, drawing and
 * ticking. The parameters must outlive an OK, because Open reads them after the window closes.
 */
#include "search/C_PesquisaGlobal5Report.h"

#include "search/Pesquisa.h"
#include "search/QueryTableModel.h"

#include "ui_C_PesquisaGlobal5Report.h"

#include <corvanta/ui/gridview.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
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
    // The form is also the QObject parent, so it owns the delegate and outlives its use of form_.
    explicit CoresDaLinha(TF_PesquisaGlobal5Report* form) : QStyledItemDelegate(form), form_(form) {}

protected:
    // The base call fills the option from the model first; the colours set afterwards would
    // otherwise be overwritten.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        QColor texto, fundo;
        form_->cxGrid1DBTableView1CustomDrawCell(index.row(), option->state.testFlag(QStyle::State_Selected),
                                                 texto, fundo);
        // Both groups are set so that the colours stay the same when the window loses activation.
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
    : FormPesquisa(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal5Report>()) {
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
    // A second name for the same grid, not a separate view.
    cxGrid1DBTableView1 = cxGrid1;
    pnlMultiplasSelecao = ui->pnlMultiplasSelecao;
    b_SelecionarTodos = ui->b_SelecionarTodos;
    b_DesmarcarTodos = ui->b_DesmarcarTodos;
    b_InverterSelecao = ui->b_InverterSelecao;
    Pesquisar1 = ui->Pesquisar1;
    OK1 = ui->OK1;
    Cancela1 = ui->Cancela1;
    Localizar1 = ui->Localizar1;
    resize(526, 380);

    // Set before the first opening, so that the ticks written with setValueAt stay in the query's
    // local rows.
    Query.setCachedUpdates(true);
    Pecas pecas = pecasDe(*this);
    pecas.barra = ToolBar2;
    pecas.pesquisa = B_Localiza;
    pecas.pesquisaNaBarra = true;
    pecas.grade = cxGrid1;
    pecas.localizar = Localizar1;
    pecas.enterNoTexto = pecas.habilitaPeloTexto = pecas.mostrarDepois = true;
    MenusPesquisa menus;
    DataSource1 = montar(pecas, menus);
    PopupMenu1 = menus.PopupMenu1;
    PopupMenu2 = menus.PopupMenu2;
    b_SelecionarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    b_DesmarcarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    b_InverterSelecao->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    DataSource1->setCheckColumn(grdColunSelecionado);
    // Eleven entries, for view columns 0 to 10; -1 means unbound. Open replaces them once it knows
    // the statement's columns.
    QVector<int> semColunas(grdAtivo + 1, -1);
    DataSource1->setBindings(semColunas);
    cxGrid1->setItemDelegate(new CoresDaLinha(this));
    // Must follow montar, which makes the titles clickable for the dialogs that order by them;
    // here no title click is connected.
    cxGrid1->horizontalHeader()->setSectionsClickable(false);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The first column of the statement is never narrower than 50 pixels.
    cxGrid1->setColumnMinimumWidth(grdColunSelecionado + 1, 50);

    OK1->setShortcutContext(Qt::WidgetShortcut);
    cxGrid1->addAction(OK1);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->addAction(Localizar1);
    menuDeContexto(this, PopupMenu1);
    menuDeContexto(cxGrid1, PopupMenu1);
    menuDeContexto(Word_Search, PopupMenu2);

    // toggled also fires when code changes the box, so FormShow can start a search through this
    // connection.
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
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(Localizar1); });
    FormCreate(this);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::FormCreate(QObject*) {
    LimpaParametros();
}

// Also clears a nomeCampoAtivo that Open filled in by itself; otherwise the next statement would
// inherit the filter.
void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa{};
}

corvanta::search::Comparacao TF_PesquisaGlobal5Report::Predicado(const QString& operador,
                                                                 const QString& valor) {
    return predicado(operador, valor);
}

// isHidden tells the panel's own state. isVisible would be false while the dialog is not yet
// shown, and Open asks before showModal.
bool TF_PesquisaGlobal5Report::ativoVisivel() const {
    return !pnlAtivo->isHidden();
}

// The alias T lets the active filter name its column as T."ATIVO". Starting from the parameters
// each time drops the condition and filter lines of the previous search, so they do not pile up.
void TF_PesquisaGlobal5Report::MontaSql() {
    abrirSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
              kMarcadorWhere, kMarcadorOrderBy});
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::unique_ptr<QStringList> lista;
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        const bool multipla = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multipla);
        // This looks at the statement's text, not at its columns; once a name is set, the result
        // must have a column of exactly that name or Open ends without a list. A caller's own
        // nomeCampoAtivo must be in capitals, since it is compared with names raised to capitals.
        if (p.nomeCampoAtivo.isEmpty() && maiusculasAZ(p.Sql).contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        // The column names used below exist only once the statement is open.
        MontaSql();
        mostrarNaBarra(ToolBar2, B_Localiza, true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);

        ComboBox1->clear();
        ComboBox1->addItems(Query.fieldNames());
        // Indexed by view column, holding the result column shown there.
        QVector<int> bindings(grdAtivo + 1, -1);
        posSel_ = posAtivo_ = -1;
        for (int i = 0; i < Query.fieldCount(); ++i) {
            const QString nome = maiusculasAZ(Query.field(i).fieldName());
            if (!p.nomeCampoAtivo.isEmpty() && nome == p.nomeCampoAtivo)
                posAtivo_ = i;
            // Without multiple selection everything moves one to the right, leaving the check-box
            // column unbound: CODIGO, NOME give bindings[1] = 0 and bindings[2] = 1. With it, SEL
            // at 0 falls on the check box.
            const int coluna = multipla ? i : i + 1;
            if (multipla && nome == QLatin1String("SEL"))
                posSel_ = i;
            // View column 10 is reserved for the flag, so the limit is nine result columns, or ten
            // with SEL among them.
            if (coluna >= grdAtivo)
                throw std::runtime_error("A instrução tem mais colunas do que a grade de pesquisa comporta");
            bindings[coluna] = i;
        }
        // Catches both a missing SEL (-1) and one further right, since ticks are shown in view
        // column 0.
        if (multipla && posSel_ != 0)
            throw std::runtime_error("A seleção múltipla exige a coluna SEL em primeiro lugar");
        if (ativoVisivel()) {
            if (posAtivo_ < 0)
                throw std::runtime_error("A instrução não tem a coluna de situação");
            // The flag is now bound twice, here and at its natural place; the loop further down
            // hides both.
            bindings[grdAtivo] = posAtivo_;
        }
        DataSource1->setBindings(bindings);
        int removidoAtivo = -1;
        if (posAtivo_ >= 0) {
            // The list still holds all names in result order, so the result position serves as its
            // index.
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
        // More than three names: each column as wide as its rows (the grid sizes them as rows come);
        // otherwise the columns share the grid's width.
        QHeaderView* h = cxGrid1->horizontalHeader();
        h->setSectionResizeMode(ComboBox1->count() > 3 ? QHeaderView::Interactive : QHeaderView::Stretch);
        // The call above sets the mode of all sections, so the check-box column gets its fixed
        // width afterwards.
        h->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
        h->resizeSection(grdColunSelecionado, 41);
        // SEL leaves after the width choice, which therefore counts it: SEL, CODIGO, NOME, DATA
        // are four names and get interactive widths.
        if (posSel_ >= 0)
            ComboBox1->removeItem(removidoAtivo >= 0 && removidoAtivo < posSel_ ? posSel_ - 1 : posSel_);
        // DefaultField counts the list without SEL and the flag. From SEL, CODIGO, NOME, ATIVO the
        // list keeps CODIGO, NOME, and the default 2 picks NOME.
        ComboBox1->setCurrentIndex(int(p.DefaultField.toInt()) - 1);
        ComboBox2->setCurrentIndex(int(p.DefaultOperator.toInt()) - 1);
        Tag = 1;
        linhaAtual(cxGrid1, Query, 0);

        if (showModal() == int(corvanta::ui::ModalResult::Ok)) {
            lista = std::make_unique<QStringList>();
            // ResultField skips a leading SEL: 1 gives result column 1 when SEL is at 0, and
            // column 0 without SEL.
            const int coluna = (posSel_ == 0 ? 1 : 0) + int(parametrosPesquisa.ResultField.toInt()) - 1;
            if (multipla) {
                // A result of one row is returned whether ticked or not, because a search that
                // finds one row confirms before the user can tick it.
                Query.first();
                Query.fetchMore(1);
                if (Query.fetchedCount() == 1 && !Query.isEmpty()) {
                    lista->append(Query.field(coluna).asString());
                } else {
                    // The loop covers fetched rows, so the rest is read first. With nothing ticked
                    // the list is empty but not null, which tells it apart from a cancel.
                    DataSource1->buscarTudo();
                    for (int r = 0; r < Query.fetchedCount(); ++r)
                        if (Query.valueAt(r, posSel_).toString() == QLatin1String("1"))
                            lista->append(Query.valueAt(r, coluna).toString());
                }
            } else if (!Query.isEmpty()) {
                const QModelIndex atual = cxGrid1->currentIndex();
                // Grid rows count from 0 and records from 1; without a current cell the first row
                // is taken.
                Query.setRecNo(atual.isValid() ? atual.row() + 1 : 1);
                lista->append(Query.field(coluna).asString());
            }
            LimpaParametros();
        }
        // Closing goes through abrir so that the model follows the query.
        abrir([&] { Query.close(); });
    } catch (...) {
        // A failure before OK leaves lista null, so the caller sees the same result as on a
        // cancel. The inner try keeps a second failure, in closing, from escaping.
        LimpaParametros();
        try {
            abrir([&] { Query.close(); });
        } catch (...) {
        }
    }
    return lista;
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
    // Needed because toggled fires only on a change, so boxes already in place start no search.
    // The text of the last call is still in the edit; an empty one with "Contendo" searches for
    // %%, which leaves out rows whose column is null.
    B_LocalizaClick(B_Localiza);
}

// The parameters are reset before the base class ends the window, so after a cancel they are clear
// when showModal returns.
void TF_PesquisaGlobal5Report::done(int result) {
    FormCloseQuery(result);
    corvanta::ui::Form::done(result);
}

// On OK they are kept, as Open still needs ResultField; it resets them itself.
void TF_PesquisaGlobal5Report::FormCloseQuery(int result) {
    if (result != int(corvanta::ui::ModalResult::Ok))
        LimpaParametros();
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject*) {
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject*) {
    B_LocalizaClick(B_Localiza);
}

// Opens the plain statement, then opens it again with the conditions. As FormShow also calls this,
// a single matching row can confirm the dialog as soon as it appears.
void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*) {
    const bool ativo = ativoVisivel();
    // Returning before MontaSql leaves the present rows on screen.
    if (ativo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        corvanta::ui::messageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                 corvanta::ui::MsgType::Information, corvanta::ui::MsgButton::OK);
        return;
    }
    MontaSql();
    QStringList extra;
    if (ativo && posAtivo_ >= 0) {
        // The name comes from the open result, so its letter case is the one the quoted form
        // needs. With only "Ativos" checked the added line is AND T."ATIVO" = 1. A null flag meets
        // neither = 1 nor = 0 and shows only with both boxes checked.
        const QString flag = QStringLiteral("T.") + nomeEntreAspas(Query.field(posAtivo_).fieldName());
        if (chkAtivos->isChecked() && chkInativos->isChecked())
            extra << QString();
        else
            extra << QStringLiteral("AND ") + flag +
                         (chkAtivos->isChecked() ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
    }
    abrirComCondicao(extra);
    confirmarSeUnica();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(int row, bool selected, QColor& text,
                                                                 QColor& background) const {
    if (selected) {
        text = Qt::white;
        background = QColor(10, 36, 106);
        return;
    }
    // An invalid colour tells the delegate to leave the highlight alone.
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
        // Ticks the row, since in multiple mode Open returns the ticked rows. A row already ticked
        // stays so, and other ticks remain.
        Query.setValueAt(linha, posSel_, corvanta::core::Variant(qint64(1)));
        DataSource1->colunaAlterada(grdColunSelecionado);
    }
    B_OKClick(B_OK);
}

// Shared by the three buttons. The whole result is read before the first change, so an interrupted
// reading leaves the ticks as they were.
void TF_PesquisaGlobal5Report::marcarTodos(Marcacao m) {
    if (!Query.isActive() || Query.isEmpty() || posSel_ < 0)
        return;
    const QModelIndex atual = cxGrid1->currentIndex();
    // Every row of the result, or none when the user stops the reading.
    if (!cxGrid1->fetchToEnd())
        return;
    for (int r = 0; r < Query.fetchedCount(); ++r) {
        qint64 v = m == Marcacao::Marcar ? 1 : 0;
        // Any value other than the text 1, null included, counts as unticked and becomes 1.
        if (m == Marcacao::Inverter)
            v = Query.valueAt(r, posSel_).toString() == QLatin1String("1") ? 0 : 1;
        Query.setValueAt(r, posSel_, corvanta::core::Variant(v));
    }
    // The model is told once, after the loop, rather than for each row.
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

void TF_PesquisaGlobal5Report::Localizar1Click(QObject*) {
    B_LocalizaClick(B_Localiza);
    cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::pesquisar() {
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::aoMostrar() {
    FormShow(this);
}
