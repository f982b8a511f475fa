/*
 * Shows the form that collects the filters of the multiple price tables report, checks them
 * against the database and previews or prints the result. FormShow loads the companies, sets the
 * default warehouse and restores the saved choices; FormClose saves them again. The lookups are
 * limited to the company at linhaEmpresa_, an index into empresas_, so the companies must be
 * loaded before any field is checked. A failed check shows its message, resets the field and
 * raises Abort to stop the action under way. B_VisualizaClick copies the fields into
 * FiltrosTabelaPreco, and RelatorioTabelaPreco binds them and opens the query.
 */
#include "reports/U_RTabelaPrecoMultiplas.h"

#include "forms/NumEdit.h"
#include "library/U_Global_Library.h"
#include "reports/FiltrosVEN119.h"
#include "reports/RelatorioTabelaPreco.h"
#include "search/C_PesquisaGlobal5.h"
#include "ui_U_RTabelaPrecoMultiplas.h"

#include <corvanta/core/outputfile.h>
#include <corvanta/core/variant.h>
#include <corvanta/db/query.h>
#include <corvanta/report/report.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using corvanta::core::Variant;
using corvanta::ui::Application;
using corvanta::ui::connectGuarded;

TF_RTabelaPrecoMultiplas* F_RTabelaPrecoMultiplas = nullptr;

namespace {

const QString kArquivoFiltros = QStringLiteral("FILTROS_VEN119.ini");
const QString kSecaoFiltros = QStringLiteral("FILTROS_VEN119");

// The search buttons' picture: a small magnifying glass.
QIcon iconePesquisa() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x1f, 0x3a, 0x7a), 1.6));
    g.setBrush(QColor(0xd6, 0xe8, 0xff));
    g.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    g.setPen(QPen(QColor(0x5a, 0x3a, 0x1a), 2.6, Qt::SolidLine, Qt::RoundCap));
    // The handle starts just outside the lens, whose rim crosses the diagonal near (9.3, 9.3). Its
    // round end at (14, 14) with a 2.6 pen reaches 15.3, still inside the 16 pixels.
    g.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(p);
}

// A restored number: an integer in decimal, else the restoring stops.
int inteiroOuFalha(const QString& texto) {
    // " 1 " gives 1; "1.5", "abc" or a number too large for an int raises Abort.
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        corvanta::ui::raiseAbort();
    return v;
}

} // namespace

// Places the designed filter panel in the base form's ClientArea, copies its widgets into the
// members used by the other methods and connects their events. No query is opened here: the
// companies are read in FormShow and the report's rows when a preview or print is asked for.
TF_RTabelaPrecoMultiplas::TF_RTabelaPrecoMultiplas(QWidget* parent)
    : TF_Print_Form5(parent), ui(std::make_unique<Ui::TF_RTabelaPrecoMultiplas>()),
      relatorio_(std::make_unique<corvanta::reports::RelatorioTabelaPreco>()) {
    setObjectName(QStringLiteral("F_RTabelaPrecoMultiplas"));
    setWindowTitle(QStringLiteral("Relatório Múltiplas Tabelas de Preço"));
    auto* filtros = new QWidget(ClientArea);
    ui->setupUi(filtros);
    auto* area = new QVBoxLayout(ClientArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(filtros);
    resize(614, 451);

    cmbEmpresa = ui->cmbEmpresa;
    edtAlmoxarifado = ui->edtAlmoxarifado;
    btnAlmoxarifado = ui->btnAlmoxarifado;
    lblAlmoxarifado = ui->lblAlmoxarifado;
    // The order in these three arrays matters: index i ties an edit to its button and label, to
    // the key TABELA(i+1) in the saved file and to the parameter tabela(i+1) of the report's
    // query.
    QLineEdit* edits[] = {ui->edtTabela1, ui->edtTabela2, ui->edtTabela3, ui->edtTabela4,
                          ui->edtTabela5, ui->edtTabela6, ui->edtTabela7};
    QToolButton* botoes[] = {ui->btnTabela1, ui->btnTabela2, ui->btnTabela3, ui->btnTabela4,
                             ui->btnTabela5, ui->btnTabela6, ui->btnTabela7};
    QLabel* textos[] = {ui->txtTabela1, ui->txtTabela2, ui->txtTabela3, ui->txtTabela4,
                        ui->txtTabela5, ui->txtTabela6, ui->txtTabela7};
    chkListarItensComEstoque = ui->chkListarItensComEstoque;

    edtAlmoxarifado->setAlignment(TNumEdit::taRightJustify);
    edtAlmoxarifado->setDecimals(0);
    edtAlmoxarifado->setShowSeparator(false);
    const QIcon lupa = iconePesquisa();
    btnAlmoxarifado->setIcon(lupa);
    // A button that takes no focus leaves it in the field when clicked, so the click alone does
    // not set off the field's exit check before the search opens.
    btnAlmoxarifado->setFocusPolicy(Qt::NoFocus);
    connectGuarded(btnAlmoxarifado, &QToolButton::clicked, this,
                   [this] { btnAlmoxarifadoClick(btnAlmoxarifado); });
    // OnExit does not carry the reason for the focus change, so the one noted by
    // guardedEventFilter is passed on.
    connectGuarded(edtAlmoxarifado, &TNumEdit::OnExit, this, [this] {
        saidaDoCampo(edtAlmoxarifado, razaoSaidaAlmoxarifado_,
                     [this] { edtAlmoxarifadoExit(edtAlmoxarifado); });
    });
    connectGuarded(edtAlmoxarifado, &TNumEdit::OnKeyDown, this,
                   [this](int& key, Qt::KeyboardModifiers shift) {
                       edtAlmoxarifadoKeyDown(edtAlmoxarifado, key, shift);
                   });
    for (int i = 0; i < corvanta::reports::kNumeroTabelas; ++i) {
        edtTabela[i] = edits[i];
        btnTabela[i] = botoes[i];
        txtTabela[i] = textos[i];
        btnTabela[i]->setIcon(lupa);
        btnTabela[i]->setFocusPolicy(Qt::NoFocus);
        connectGuarded(btnTabela[i], &QToolButton::clicked, this,
                       [this, i] { btnTabelaClick(i, btnTabela[i]); });
    }

    // The button ids are the values that the report's filters and the saved file use: 0 and 1 for
    // the order, and likewise for the break. Changing an id changes the meaning of files already
    // saved.
    rgOrdenacao = new QButtonGroup(this);
    rgOrdenacao->setObjectName(QStringLiteral("rgOrdenacao"));
    rgOrdenacao->addButton(ui->rgOrdenacaoItem0, 0);
    rgOrdenacao->addButton(ui->rgOrdenacaoItem1, 1);
    rgQuebra = new QButtonGroup(this);
    rgQuebra->setObjectName(QStringLiteral("rgQuebra"));
    rgQuebra->addButton(ui->rgQuebraItem0, 0);
    rgQuebra->addButton(ui->rgQuebraItem1, 1);

    Q_Empresa = std::make_unique<corvanta::db::Query>(QStringLiteral("Data_Base"));
    Q_Empresa->setSql(corvanta::reports::sqlEmpresas());
    // These three pointers are borrowed from relatorio_, which owns the objects; they are valid
    // only as long as it lives.
    Q_Relatorio = &relatorio_->consulta();
    ppDBPipeline1 = &relatorio_->pipeline();
    ppRelatorio = &relatorio_->relatorio();
    ppRelatorio->beforePrint = [this] { ppRelatorioBeforePrint(this); };

    // An index of -1 means that nothing is selected, and linhaEmpresa_ then keeps the last
    // company.
    connectGuarded(cmbEmpresa, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // The lookup moves the current company row; nothing else runs.
        if (indice >= 0)
            linhaEmpresa_ = indice;
    });

    // One handler serves both buttons and tells them apart by Sender.
    B_VisualizaOnClick = [this](QObject* Sender) { B_VisualizaClick(Sender); };
    B_ImprimeOnClick = [this](QObject* Sender) { B_VisualizaClick(Sender); };
}

TF_RTabelaPrecoMultiplas::~TF_RTabelaPrecoMultiplas() {
    // Cleared only when it points at this form, so destroying another instance leaves the global
    // alone.
    if (F_RTabelaPrecoMultiplas == this)
        F_RTabelaPrecoMultiplas = nullptr;
}

void TF_RTabelaPrecoMultiplas::Exibir(bool Modal) {
    if (!Modal) {
        show();
        return;
    }
    // Only the modal way compares the clocks. When they are too far apart the warning is shown and
    // the form does not open, so the call returns without a modal run.
    const double servidor = corvanta::library::DataHoraServidor();
    const double local = corvanta::core::toDayCount(QDateTime::currentDateTime());
    if (corvanta::library::RelogiosDivergem(servidor, local)) {
        corvanta::ui::messageDlg(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
            corvanta::ui::MsgType::Warning, corvanta::ui::MsgButton::OK);
        return;
    }
    showModal();
}

double TF_RTabelaPrecoMultiplas::empresaSelecionada() const {
    // linhaEmpresa_ is -1 when the company query gave no rows. The code is then 0, and the lookups
    // search with "codigo_empresa = 0".
    if (linhaEmpresa_ < 0 || linhaEmpresa_ >= int(empresas_.size()))
        return 0;
    return empresas_[size_t(linhaEmpresa_)].codigo;
}

int TF_RTabelaPrecoMultiplas::itemIndex(const QButtonGroup* grupo) {
    // This is -1 when no button is checked. Once saved, such a value is refused by
    // restaurarFiltros, since neither group has a button with that id.
    return grupo->checkedId();
}

void TF_RTabelaPrecoMultiplas::setItemIndex(QButtonGroup* grupo, int indice) {
    // An index without a button leaves the current choice as it is.
    if (QAbstractButton* b = grupo->button(indice))
        b->setChecked(true);
}

QString TF_RTabelaPrecoMultiplas::arquivoFiltros() const {
    // With no private folder the path is empty too: FiltrosSalvos::ler then returns nothing, and
    // FormClose reports the missing folder before it would write.
    return TempDir.isEmpty() ? QString() : TempDir + kArquivoFiltros;
}

void TF_RTabelaPrecoMultiplas::showEvent(QShowEvent* e) {
    // The base runs FormShow after its own showing work.
    TF_Print_Form5::showEvent(e);
}

void TF_RTabelaPrecoMultiplas::carregarEmpresas() {
    Q_Empresa->close();
    Q_Empresa->open();
    empresas_.clear();
    // Clearing and filling the combo changes its current index. Without the block, the combo's
    // handler would move linhaEmpresa_ while the list is still being built.
    const QSignalBlocker bloqueio(cmbEmpresa);
    cmbEmpresa->clear();
    for (Q_Empresa->first(); !Q_Empresa->eof(); Q_Empresa->next()) {
        Empresa e;
        e.codigo = Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
        e.razaoSocial = Q_Empresa->fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
        // Kept as a Variant so that FormShow can tell a company without a default warehouse (null)
        // from a stored code.
        e.almoxarifadoPadrao = Q_Empresa->fieldByName(QStringLiteral("ALMOXARIFADO_PADRAO")).value();
        // The combo and empresas_ get their rows in the same order, because the combo's index is
        // used directly as linhaEmpresa_. The code goes along as item data, by which FormShow
        // finds the current company.
        cmbEmpresa->addItem(e.razaoSocial, e.codigo);
        empresas_.push_back(e);
    }
    Q_Empresa->first();
    linhaEmpresa_ = empresas_.empty() ? -1 : 0;
    cmbEmpresa->setCurrentIndex(-1);
}

void TF_RTabelaPrecoMultiplas::FormShow(QObject* Sender) {
    TF_Print_Form5::FormShow(Sender);
    // The user starts at the first filter, not on a tool bar button.
    cmbEmpresa->setFocus(Qt::OtherFocusReason);
    TempDir = corvanta::reports::pastaTemporariaUsuario();
    // This has to come before the checks below: both the default warehouse and the lookups depend
    // on the current company.
    carregarEmpresas();
    // A current company that is not listed leaves the combo empty and the first company current.
    const int atual = cmbEmpresa->findData(corvanta::library::EmpresaAtual().toDouble());
    if (atual >= 0)
        cmbEmpresa->setCurrentIndex(atual);
    const Variant padrao =
        linhaEmpresa_ >= 0 ? empresas_[size_t(linhaEmpresa_)].almoxarifadoPadrao : Variant();
    // Null becomes 0, which stands for every warehouse.
    edtAlmoxarifado->setValue(padrao.isNull() ? 0.0 : padrao.toDouble());
    // The default warehouse passes the same check as a typed one. If it is not found, the message
    // is shown, the field goes back to 0 and the saved filters are not restored this time.
    try {
        edtAlmoxarifadoExit(edtAlmoxarifado);
    } catch (const corvanta::ui::Abort&) {
        return;
    }
    restaurarFiltros();
}

void TF_RTabelaPrecoMultiplas::restaurarFiltros() {
    try {
        // No error text is asked for, so a file that is absent or cannot be read leaves the form
        // as it is, without a message.
        const std::optional<corvanta::reports::FiltrosSalvos> salvos =
            corvanta::reports::FiltrosSalvos::ler(arquivoFiltros());
        if (!salvos)
            return;
        // All seven texts go in before the first is checked. If TABELA3 is not found, its field is
        // emptied and the restoring stops: fields 4 to 7 keep their texts unchecked, and the
        // stock, break and order choices are not read.
        for (int i = 0; i < corvanta::reports::kNumeroTabelas; ++i)
            edtTabela[i]->setText(salvos->valor(QStringLiteral("TABELA%1").arg(i + 1)));
        for (int i = 0; i < corvanta::reports::kNumeroTabelas; ++i)
            ValidaTabela(edtTabela[i], txtTabela[i]);
        // A missing or blank value leaves the box alone. Otherwise only the exact text "1" ticks
        // it, and everything else unticks it.
        const QString estoque = salvos->valor(QStringLiteral("ITENS_COM_ESTOQUE"));
        if (!estoque.trimmed().isEmpty())
            chkListarItensComEstoque->setChecked(estoque == QLatin1String("1"));
        // An index the group does not have is as wrong as a text that is not a number.
        for (const auto& [chave, grupo] : {std::pair{QStringLiteral("QUEBRA"), rgQuebra},
                                           std::pair{QStringLiteral("ORDEM"), rgOrdenacao}}) {
            const QString texto = salvos->valor(chave);
            if (texto.trimmed().isEmpty())
                continue;
            // ORDEM=1 checks the second button of its group, while ORDEM=2 has no button and ends
            // the restoring. QUEBRA comes first, so it stays restored when ORDEM is wrong.
            const int indice = inteiroOuFalha(texto);
            if (!grupo->button(indice))
                corvanta::ui::raiseAbort();
            setItemIndex(grupo, indice);
        }
    } catch (const corvanta::ui::Abort&) {
        // What was restored before the failure stays.
    }
}

void TF_RTabelaPrecoMultiplas::closeEvent(QCloseEvent* e) {
    bool fechar = true;
    // FormClose answers through fechar. The base's close work runs only when the form may really
    // close.
    FormClose(this, fechar);
    if (!fechar) {
        e->ignore();
        return;
    }
    TF_Print_Form5::closeEvent(e);
}

void TF_RTabelaPrecoMultiplas::FormClose(QObject*, bool& fechar) {
    QList<QPair<QString, QString>> valores;
    for (int i = 0; i < corvanta::reports::kNumeroTabelas; ++i)
        valores.append({QStringLiteral("TABELA%1").arg(i + 1), edtTabela[i]->text()});
    valores.append({QStringLiteral("ITENS_COM_ESTOQUE"),
                    chkListarItensComEstoque->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    valores.append({QStringLiteral("QUEBRA"), QString::number(itemIndex(rgQuebra))});
    valores.append({QStringLiteral("ORDEM"), QString::number(itemIndex(rgOrdenacao))});
    try {
        if (TempDir.isEmpty())
            throw corvanta::core::FileError(
                QStringLiteral("Não foi possível gravar os filtros em %1: a pasta temporária do usuário não "
                               "pôde ser criada ou não é privada.")
                    .arg(QDir::tempPath()));
        corvanta::reports::gravarSecaoIni(arquivoFiltros(), kSecaoFiltros, valores);
        // A successful save resets the flag, so a later failure again keeps the form open once.
        falhouAoGravar_ = false;
    } catch (...) {
        Application::instance().handleException(std::current_exception());
        // The form stays open once, so that nothing is lost unseen; closing again after the message
        // closes without the filters, so that a folder that cannot be written never traps the user.
        fechar = falhouAoGravar_;
        // On the first failure the flag is false, so fechar becomes false and the flag true. On a
        // second failure in a row fechar becomes true, and the flag returns to false for the next
        // time.
        falhouAoGravar_ = !falhouAoGravar_;
    }
}

// The print form previews keys through an application-wide filter, so the table edits' events all pass
// here without a filter of their own.
bool TF_RTabelaPrecoMultiplas::guardedEventFilter(QObject* watched, QEvent* e) {
    if (watched == edtAlmoxarifado && e->type() == QEvent::FocusOut)
        razaoSaidaAlmoxarifado_ = static_cast<QFocusEvent*>(e)->reason();
    for (int i = 0; i < corvanta::reports::kNumeroTabelas; ++i) {
        if (watched != edtTabela[i])
            continue;
        if (e->type() == QEvent::FocusOut) {
            const auto razao = static_cast<QFocusEvent*>(e)->reason();
            // Leaving the window or opening a menu is not leaving the field.
            if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
                saidaDoCampo(edtTabela[i], razao, [this, i] { edtTabelaExit(i, edtTabela[i]); });
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // The handler gets a copy by reference and may set it to 0 to consume the key.
            // edtTabelaKeyDown leaves it unchanged, so F3 still goes on to the base filter after
            // the search.
            int key = k->key();
            edtTabelaKeyDown(i, edtTabela[i], key, k->modifiers());
            if (key == 0)
                return true;
        }
        break;
    }
    return TF_Print_Form5::guardedEventFilter(watched, e);
}

// Runs the check of a field that is being left. When it aborts, the focus goes back to the field
// if the user moved it by Tab, mouse or shortcut, and the Abort is passed on so that the caller
// stops too. A move made by code, such as the searches' setFocus with OtherFocusReason, is not
// undone.
void TF_RTabelaPrecoMultiplas::saidaDoCampo(QWidget* campo, Qt::FocusReason razao,
                                            const std::function<void()>& verifica) {
    try {
        verifica();
    } catch (const corvanta::ui::Abort&) {
        // The message was shown; the move that left the field is what stops.
        const bool movidoPeloUsuario = razao == Qt::TabFocusReason || razao == Qt::BacktabFocusReason ||
                                       razao == Qt::MouseFocusReason || razao == Qt::ShortcutFocusReason;
        // A field that is no longer visible, as when its form has been closed meanwhile, does not
        // get the focus back.
        if (movidoPeloUsuario && campo->isVisible())
            campo->setFocus(razao);
        throw;
    }
}

void TF_RTabelaPrecoMultiplas::edtAlmoxarifadoExit(QObject*) {
    const double valor = edtAlmoxarifado->Value();
    // 0 stands for every warehouse and needs no lookup.
    if (valor == 0) {
        lblAlmoxarifado->setText(corvanta::reports::textoTodosAlmoxarifados());
        return;
    }
    // The extra condition keeps the search inside the current company: for company 3 it is
    // "codigo_empresa = 3", so a warehouse that exists only in another company counts as not
    // found.
    const Variant nome =
        corvanta::library::BuscaValor(QStringLiteral("queno_mat.v_almoxarifado"), QStringLiteral("nome"),
                                      QStringLiteral("codigo_almoxarifado"), Variant(valor),
                                      corvanta::reports::filtroAlmoxarifado(empresaSelecionada()));
    if (nome.isNull()) {
        corvanta::ui::messageDlg(corvanta::reports::mensagemAlmoxarifadoNaoLocalizado(),
                                 corvanta::ui::MsgType::Information, corvanta::ui::MsgButton::OK);
        // Label and value go back to "every warehouse" before the Abort, so the field is left in a
        // state that passes the next check.
        lblAlmoxarifado->setText(corvanta::reports::textoTodosAlmoxarifados());
        edtAlmoxarifado->setValue(0);
        corvanta::ui::raiseAbort();
    }
    lblAlmoxarifado->setText(nome.toString());
}

void TF_RTabelaPrecoMultiplas::edtAlmoxarifadoKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3)
        btnAlmoxarifadoClick(btnAlmoxarifado);
}

void TF_RTabelaPrecoMultiplas::btnAlmoxarifadoClick(QObject*) {
    // The button itself takes no focus, so the field gets it here, also when the click came while
    // another field had it.
    edtAlmoxarifado->setFocus(Qt::OtherFocusReason);
    const Variant resultado = F_PesquisaGlobal5->Open(
        corvanta::reports::sqlPesquisaAlmoxarifado(empresaSelecionada()), 1, 2, 3, pgWordSearch, QString());
    // A null result means that nothing was chosen; the field and its label stay as they were.
    if (resultado.isNull())
        return;
    edtAlmoxarifado->setValue(resultado.toDouble());
    // Setting the value does not look up the name, so the check for a typed code is run here and
    // writes it in the label.
    edtAlmoxarifadoExit(edtAlmoxarifado);
}

void TF_RTabelaPrecoMultiplas::btnTabelaClick(int linha, QObject*) {
    PesquisaTabela(edtTabela[linha], txtTabela[linha]);
}

void TF_RTabelaPrecoMultiplas::edtTabelaExit(int linha, QObject*) {
    ValidaTabela(edtTabela[linha], txtTabela[linha]);
}

void TF_RTabelaPrecoMultiplas::edtTabelaKeyDown(int linha, QObject*, int& Key, Qt::KeyboardModifiers) {
    // Goes through the button's own guarded click handler, so F3 and the mouse take the same path;
    // a disabled button ignores it.
    if (Key == Qt::Key_F3)
        btnTabela[linha]->click();
}

void TF_RTabelaPrecoMultiplas::PesquisaTabela(QLineEdit* edit, QLabel* label) {
    edit->setFocus(Qt::OtherFocusReason);
    const Variant resultado = F_PesquisaGlobal5->Open(
        corvanta::reports::sqlPesquisaTabela(empresaSelecionada()), 1, 2, 3, pgWordSearch, QString());
    if (resultado.isNull())
        return;
    edit->setText(resultado.toString());
    // The search lists tables under the same conditions as filtroTabela; this check then fetches
    // the description for the label.
    ValidaTabela(edit, label);
}

void TF_RTabelaPrecoMultiplas::ValidaTabela(QLineEdit* edit, QLabel* label) {
    const QString texto = edit->text();
    // An empty field is valid: it leaves its slot in the report unused, so only the label is
    // cleared.
    if (texto.trimmed().isEmpty()) {
        label->clear();
        return;
    }
    // "12" and "1e3" are looked up, while "12a" and "12,5" give null without a query. Both a text
    // that is no number and a table that is not found thus end in the same message below.
    const Variant descricao = corvanta::reports::pareceNumeroTabela(texto)
                                  ? corvanta::library::BuscaValor(
                                        QStringLiteral("queno_ven.tabela_preco"), QStringLiteral("descricao"),
                                        QStringLiteral("numero_tabela"), Variant(texto),
                                        corvanta::reports::filtroTabela(empresaSelecionada()))
                                  : Variant();
    if (descricao.isNull()) {
        label->clear();
        corvanta::ui::messageDlg(corvanta::reports::mensagemTabelaNaoLocalizada(texto),
                                 corvanta::ui::MsgType::Information, corvanta::ui::MsgButton::OK);
        // Emptied before the Abort, because an empty field passes the check: the user can then
        // leave it without seeing the message again. The message uses the copy taken at the start.
        edit->clear();
        corvanta::ui::raiseAbort();
    }
    label->setText(descricao.toString());
}

void TF_RTabelaPrecoMultiplas::B_VisualizaClick(QObject* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    corvanta::reports::FiltrosTabelaPreco filtros;
    filtros.codigoEmpresa = empresaSelecionada();
    for (int i = 0; i < corvanta::reports::kNumeroTabelas; ++i)
        filtros.tabelas[size_t(i)] = edtTabela[i]->text();
    filtros.codigoAlmoxarifado = edtAlmoxarifado->Value();
    filtros.quebra = itemIndex(rgQuebra);
    filtros.ordem = itemIndex(rgOrdenacao);
    filtros.somenteComEstoque = chkListarItensComEstoque->isChecked();
    // Closes and reopens the query with the filters as they are at this click. A database error
    // leaves this method here, before anything is previewed or printed.
    relatorio_->preparar(filtros);
    // Only B_Imprime prints; any other sender gets the preview. Both branches set the device type,
    // because the same report object serves every run and would otherwise keep the one used last.
    if (Sender == B_Imprime) {
        ppRelatorio->setAllowPrintToFile(true);
        ppRelatorio->setDeviceType(QStringLiteral("Printer"));
        ppRelatorio->print();
        return;
    }
    ppRelatorio->setDeviceType(QStringLiteral("Screen"));
    Preview(Sender, *ppRelatorio);
}

void TF_RTabelaPrecoMultiplas::ppRelatorioBeforePrint(QObject*) {
    // The logo is passed as a function, so it is fetched only when carregarLogotipo needs it: on
    // the first run with a visible header image, and not again later.
    relatorio_->carregarLogotipo([] { return corvanta::library::LogotipoEmpresa(); });
}

namespace corvanta::library {

// Creates the form and shows it. A non-modal form has to outlive this call, so it is not freed
// here; a modal one is finished when Exibir returns and is destroyed on the way out.
void Ex_F_RTabelaPrecoMultiplas_Impl(bool Modal) {
    Application& app = Application::instance();
    TF_RTabelaPrecoMultiplas* form = app.createForm(F_RTabelaPrecoMultiplas);
    if (!Modal) {
        form->Exibir(false);
        return;
    }
    // Frees the modal form on every way out, also when Exibir throws or returns early because the
    // clocks differ.
    struct Liberar {
        TF_RTabelaPrecoMultiplas* f;
        ~Liberar() {
            // The global is cleared before the delete, so it does not point at a form that is
            // being destroyed.
            if (F_RTabelaPrecoMultiplas == f)
                F_RTabelaPrecoMultiplas = nullptr;
            delete f;
        }
    } liberar{form};
    form->Exibir(true);
}

} // namespace corvanta::library
