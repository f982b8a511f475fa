/*
 * Runs the host's main window over one SQLite connection and one loaded library. Construction
 * opens the database, checks the company, builds the menus and then loads and binds the library;
 * if loading or binding fails, the window still opens with the dependent actions disabled. A
 * change of company or language updates parametros_ and binds again, which writes the session rows
 * and calls DBSync. vinculada_ records whether the last binding worked and guards the functions
 * that need it. On the way out the tool windows go first, then the library, then the connection.
 */
#include "main_window.h"

#include "banco_host.h"
#include "contabil_command.h"
#include "desktop.h"
#include "espelho_command.h"
#include "host_commands.h"
#include "invoice_picker.h"
#include "soap_browser.h"
#include "sql_console.h"

#include <corvanta/core/format.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/textprint/escp.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/messagebox.h>
#include <corvanta/ui/printdialog.h>

#include <demo_database.h>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace corvanta::host {

QString JanelaPrincipal::alias() {
    return QStringLiteral("Corvanta_Host_Janela");
}

JanelaPrincipal::JanelaPrincipal(const ParametrosJanela& parametros, QWidget* parent)
    : QMainWindow(parent), parametros_(parametros) {
    setObjectName(QStringLiteral("JanelaPrincipal"));
    // Made absolute at once, because the same path is later handed to the library as SERVER NAME
    // and must not depend on the working directory.
    parametros_.dbPath = QFileInfo(parametros.dbPath).absoluteFilePath();
    const QString problema = problemaDoBanco(parametros_.dbPath);
    if (!problema.isEmpty())
        throw std::runtime_error(problema.toStdString());
    // A language outside 1 to 3 falls back to 1, so 7 becomes 1. The menu marks its current entry
    // by this number, and trocaIdioma applies the same rule.
    if (parametros_.idioma < 1 || parametros_.idioma > 3)
        parametros_.idioma = 1;
    demo::installServerRoutines();
    db::sqlite::setUserName(parametros_.user);
    conexao_ = db::openSqlite(&db::Session::defaultSession(), parametros_.dbPath);
    cursorOcupadoAoEsperar(conexao_.get());
    banco_ = std::make_unique<db::Database>(alias());
    // The queries of this class name only alias(), so the connection must be attached under it
    // before nomeEmpresa runs the first of them.
    banco_->attach(conexao_.get());
    if (nomeEmpresa(parametros_.empresa).isEmpty())
        throw std::runtime_error(QStringLiteral("Empresa %1 não cadastrada.")
                                     .arg(core::floatToStr(parametros_.empresa))
                                     .toStdString());
    // Reached only for a company that has a row, and before the library is bound, so DBSync
    // receives a connection whose company is already set.
    setHostCompany(conexao_.get(), parametros_.empresa);
    instalaTraducoesQt(parametros_.idioma);

    setWindowTitle(QStringLiteral("Corvanta ERP - %1").arg(QFileInfo(parametros_.dbPath).fileName()));
    resize(960, 600);
    // The menus come before the centre: montaCentro finds their actions by object name and builds
    // its buttons on them.
    montaMenus();
    montaCentro();
    lblEmpresa_ = new QLabel(this);
    lblUsuario_ = new QLabel(this);
    lblRelogio_ = new QLabel(this);
    lblIdioma_ = new QLabel(this);
    statusBar()->addWidget(lblEmpresa_, 1);
    statusBar()->addPermanentWidget(lblUsuario_);
    statusBar()->addPermanentWidget(lblRelogio_);
    statusBar()->addPermanentWidget(lblIdioma_);
    relogio_ = new QTimer(this);
    connect(relogio_, &QTimer::timeout, this, &JanelaPrincipal::atualizaRelogio);
    relogio_->start(1000);

    // Comes after the menus because its result enables or disables their actions. A failure is
    // shown in a box and does not end the construction.
    carregaBiblioteca();
    atualizaStatus();
    if (grupoEmpresas_->actions().isEmpty()) {
        // Said once the window is up: otherwise the user meets an empty Empresa menu and reports that find
        // nothing, with no word why.
        QTimer::singleShot(0, this, [this] {
            caixaHost(
                QStringLiteral("O usuário %1 não tem permissão para nenhuma empresa: o menu Empresa fica "
                               "vazio e os relatórios não encontram tabelas nem almoxarifados. Peça ao "
                               "administrador do sistema acesso a uma empresa.")
                    .arg(parametros_.user),
                ui::MsgType::Warning, this);
        });
    }
}

JanelaPrincipal::~JanelaPrincipal() {
    // The tool windows read through the host's connection: they go before it.
    delete seletor_;
    delete console_;
    delete servicos_;
    // After a normal close the library is already unloaded and this does nothing. It matters when
    // the window is destroyed without a closeEvent, or when LibExit threw there and dlclose is
    // still due.
    try {
        biblioteca_.unload();
    } catch (...) {
        // The window is going; nothing is left to tell.
    }
    // The database holds a plain pointer to the connection, so it goes first.
    banco_.reset();
    conexao_.reset();
}

void JanelaPrincipal::montaMenus() {
    // Makes a menu action, ties it to a method of the window and returns it. The object name
    // matters beyond display: montaCentro looks actions up by it.
    auto acao = [this](QMenu* menu, const QString& nome, const QString& texto, auto slot) {
        QAction* a = menu->addAction(texto);
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* vendas = menuBar()->addMenu(QStringLiteral("&Vendas"));
    // acoesBiblioteca_ collects the actions that need a bound library; vincula switches them
    // together. Consulta SQL stays out, since it needs just the connection, and acaoServicos_ is
    // kept apart because a loaded library is enough for it.
    acoesBiblioteca_ << acao(vendas, QStringLiteral("acaoVEN119"),
                             QStringLiteral("Relatório Múltiplas Tabelas de Preço (VEN119)"),
                             &JanelaPrincipal::abreRelatorioPrecos);
    QMenu* faturamento = menuBar()->addMenu(QStringLiteral("&Faturamento"));
    acoesBiblioteca_ << acao(faturamento, QStringLiteral("acaoEspelho"),
                             QStringLiteral("Espelho de notas fiscais"), &JanelaPrincipal::abreEspelho);
    QMenu* contabilidade = menuBar()->addMenu(QStringLiteral("&Contabilidade"));
    acoesBiblioteca_ << acao(contabilidade, QStringLiteral("acaoContabilizar"),
                             QStringLiteral("Contabilizar nota"), &JanelaPrincipal::contabilizaNota);
    QMenu* ferramentas = menuBar()->addMenu(QStringLiteral("Fe&rramentas"));
    acao(ferramentas, QStringLiteral("acaoConsultaSql"), QStringLiteral("Consulta SQL"),
         &JanelaPrincipal::abreConsultaSql);
    acaoServicos_ = acao(ferramentas, QStringLiteral("acaoServicos"), QStringLiteral("Serviços (SOAP)"),
                         &JanelaPrincipal::abreServicos);

    QMenu* empresas = menuBar()->addMenu(QStringLiteral("&Empresa"));
    grupoEmpresas_ = new QActionGroup(this);
    db::Query q(alias());
    // The condition leaves out companies the user has no permission for. With none left the group
    // stays empty, which the constructor tests to warn the user.
    q.setSql(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM QUENO_FIS.EMPRESA\n"
                            " WHERE QUENO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
                            " ORDER BY CODIGO_EMPRESA"));
    q.open();
    for (; !q.eof(); q.next()) {
        const double codigo = q.field(0).asFloat();
        QAction* a =
            empresas->addAction(QStringLiteral("%1 - %2").arg(q.field(0).asString(), q.field(1).asString()));
        // trocaEmpresa finds this action again by a name built with floatToStr, so both texts must
        // agree: code 3 gives "acaoEmpresa3" in either place.
        a->setObjectName(QStringLiteral("acaoEmpresa%1").arg(q.field(0).asString()));
        a->setCheckable(true);
        a->setChecked(codigo == parametros_.empresa);
        grupoEmpresas_->addAction(a);
        // The code is captured by value, as the query moves on and is closed long before the
        // action is triggered.
        connect(a, &QAction::triggered, this, [this, codigo] { trocaEmpresa(codigo); });
    }
    q.close();

    QMenu* idiomas = menuBar()->addMenu(QStringLiteral("&Idioma"));
    grupoIdiomas_ = new QActionGroup(this);
    // The actions must enter the group in the order 1, 2, 3, because trocaIdioma takes the action
    // of language i from position i - 1.
    for (int i = 1; i <= 3; ++i) {
        QAction* a = idiomas->addAction(nomeIdioma(i));
        a->setObjectName(QStringLiteral("acaoIdioma%1").arg(i));
        a->setCheckable(true);
        a->setChecked(i == parametros_.idioma);
        grupoIdiomas_->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { trocaIdioma(i); });
    }

    QAction* sair = menuBar()->addAction(QStringLiteral("&Sair"));
    sair->setObjectName(QStringLiteral("acaoSair"));
    sair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Adds the action to the window as well as to the menu bar, so that Ctrl+Q belongs to the
    // window itself.
    addAction(sair);
    connect(sair, &QAction::triggered, this, &JanelaPrincipal::sair);
}

void JanelaPrincipal::montaCentro() {
    auto* centro = new QWidget(this);
    auto* caixa = new QVBoxLayout(centro);
    caixa->setContentsMargins(32, 24, 32, 24);
    lblTitulo_ = new QLabel(centro);
    QFont grande = lblTitulo_->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.6);
    grande.setBold(true);
    lblTitulo_->setFont(grande);
    caixa->addWidget(lblTitulo_);
    auto* subtitulo = new QLabel(QStringLiteral("Módulo de extensão do ERP: relatórios, espelhos de nota, "
                                                "contabilização e serviços. Escolha uma função:"),
                                 centro);
    subtitulo->setWordWrap(true);
    caixa->addWidget(subtitulo);
    caixa->addSpacing(12);
    auto* grade = new QGridLayout;
    int n = 0;
    const QStringList nomes = {QStringLiteral("acaoVEN119"), QStringLiteral("acaoEspelho"),
                               QStringLiteral("acaoContabilizar"), QStringLiteral("acaoConsultaSql"),
                               QStringLiteral("acaoServicos")};
    // Each button stands for a menu action and triggers it, so both ways run the same code. The
    // names follow from the action's: "acaoVEN119" without its first four letters gives
    // "botaoVEN119". Two buttons go in a row: the fifth, with n = 4, lands in row 2, column 0.
    for (const QString& nome : nomes) {
        QAction* a = findChild<QAction*>(nome);
        auto* botao = new QPushButton(a->text(), centro);
        botao->setObjectName(QStringLiteral("botao") + nome.mid(4));
        botao->setMinimumHeight(48);
        connect(botao, &QPushButton::clicked, a, &QAction::trigger);
        // The enabled state is copied only when the action changes. That suffices because the
        // actions are still enabled here and the library is loaded later.
        connect(a, &QAction::changed, botao, [a, botao] { botao->setEnabled(a->isEnabled()); });
        grade->addWidget(botao, n / 2, n % 2);
        ++n;
    }
    caixa->addLayout(grade);
    caixa->addStretch(1);
    setCentralWidget(centro);
}

void JanelaPrincipal::mostraFalha(const QString& texto) {
    caixaHost(texto, ui::MsgType::Error, this);
}

// Loads the library once, at start; later changes of company or language only bind it again. When
// the load fails, Consulta SQL remains available.
void JanelaPrincipal::carregaBiblioteca() {
    try {
        biblioteca_.load(libraryPath(parametros_.library));
    } catch (const std::exception& e) {
        for (QAction* a : acoesBiblioteca_)
            a->setEnabled(false);
        acaoServicos_->setEnabled(false);
        mostraFalha(QStringLiteral("A biblioteca não pôde ser carregada; as funções que dependem dela ficam "
                                   "indisponíveis.\n%1")
                        .arg(QString::fromUtf8(e.what())));
        return;
    }
    vincula();
}

// Hands the current parameters to the library: session rows first, then DBSync, which reads them.
// It runs at start and after each change of company or language, so parametros_ must hold the new
// values before the call.
void JanelaPrincipal::vincula() {
    // Cleared first, so that a failed new binding also withdraws the functions an earlier one had
    // allowed.
    vinculada_ = false;
    try {
        // The order of the list sets the positions, from SERVER NAME at 1 to DEFAULT COMPANY at 4.
        // The write is inside the try, so a database error is reported like a failure of DBSync.
        writeSessionParameters(
            conexao_.get(), {{QStringLiteral("SERVER NAME"), QStringLiteral("sqlite:") + parametros_.dbPath},
                             {QStringLiteral("USER NAME"), parametros_.user},
                             {QStringLiteral("LANGUAGE"), QString::number(parametros_.idioma)},
                             {QStringLiteral("DEFAULT COMPANY"), core::floatToStr(parametros_.empresa)}});
        biblioteca_.dbSync(conexao_.get());
        vinculada_ = true;
    } catch (const std::exception& e) {
        // Rows the library did not take must not reach the next binding.
        try {
            removeSessionParameters(conexao_.get());
        } catch (...) {
            // The failure told below is the one that matters.
        }
        mostraFalha(
            QStringLiteral("A biblioteca não pôde ser vinculada: %1").arg(QString::fromUtf8(e.what())));
    }
    // Runs after success and failure alike. A library that loaded but did not bind leaves the
    // services enabled and the other library actions disabled.
    for (QAction* a : acoesBiblioteca_)
        a->setEnabled(vinculada_);
    acaoServicos_->setEnabled(biblioteca_.isLoaded());
}

// Returns an empty text when no row has this code, and the constructor and trocaEmpresa use that
// as their test for an unregistered company.
QString JanelaPrincipal::nomeEmpresa(double empresa) const {
    db::Query q(alias());
    q.setSql(QStringLiteral("SELECT RAZAO_SOCIAL FROM QUENO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.open();
    const QString nome = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return nome;
}

void JanelaPrincipal::atualizaStatus() {
    const QString nome = nomeEmpresa(parametros_.empresa);
    lblEmpresa_->setText(QStringLiteral("Empresa: %1 - %2").arg(core::floatToStr(parametros_.empresa), nome));
    lblTitulo_->setText(nome);
    lblUsuario_->setText(QStringLiteral("Usuário: %1").arg(parametros_.user));
    lblIdioma_->setText(QStringLiteral("Idioma: %1").arg(nomeIdioma(parametros_.idioma)));
    // Asks the server's time once and keeps the difference in seconds, so the clock can tick
    // without a query. With 10:00:00 here and 10:02:00 there, the difference is 120 and each tick
    // shows local time plus 120 seconds. If the query fails, the difference is 0 and the label
    // shows local time.
    try {
        db::Query q(alias());
        q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        q.open();
        desvioRelogio_ = QDateTime::currentDateTime().secsTo(q.field(0).asDateTime());
        q.close();
    } catch (const std::exception&) {
        desvioRelogio_ = 0;
    }
    atualizaRelogio();
}

void JanelaPrincipal::atualizaRelogio() {
    lblRelogio_->setText(
        QStringLiteral("Servidor: %1")
            .arg(core::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"),
                                      QDateTime::currentDateTime().addSecs(desvioRelogio_))));
}

QStringList JanelaPrincipal::textosStatus() const {
    return {lblEmpresa_->text(), lblUsuario_->text(), lblRelogio_->text(), lblIdioma_->text()};
}

// Guards calls that do not come through a disabled action. The invoice picker, for one, can still
// be open when a new binding fails, and its print request then stops here with a message.
bool JanelaPrincipal::exigeBiblioteca() {
    if (vinculada_)
        return true;
    mostraFalha(QStringLiteral("A biblioteca não está vinculada: esta função não está disponível."));
    return false;
}

void JanelaPrincipal::abreRelatorioPrecos() {
    if (!exigeBiblioteca())
        return;
    try {
        // The export is looked up at each call, so a library without it raises an error that the
        // handler below shows.
        auto exibe =
            reinterpret_cast<ExFRTabelaPrecoMultiplasProc>(biblioteca_.symbol("Ex_F_RTabelaPrecoMultiplas"));
        exibe(nullptr, 1);
    } catch (...) {
        // An exception of an export call comes back to the host, which shows it.
        mostraFalha(ui::exceptionMessage(std::current_exception()));
    }
}

void JanelaPrincipal::abreEspelho() {
    if (!exigeBiblioteca())
        return;
    if (!seletor_)
        seletor_ = new SeletorNotas(this);
    seletor_->show();
    seletor_->raise();
    seletor_->activateWindow();
}

bool JanelaPrincipal::imprimeEspelho(const QString& layout, const std::vector<qint64>& sequenciais,
                                     DestinoEspelho destino, const QString& arquivo) {
    if (!exigeBiblioteca())
        return false;
    // Sets up the print form for the chosen destination. Imprimir changes nothing beyond the job
    // title and leaves the form's own device in place. The lambda refers to this method's
    // arguments, so it may run only while the call lasts.
    auto prepara = [&](FormaEspelhoNotaSaida& forma) {
        forma.RDprint.setJobTitle(QStringLiteral("Espelho de notas fiscais"));
        switch (destino) {
        case DestinoEspelho::Visualizar:
            forma.RDprint.OpcoesPreview.Preview = true;
            break;
        case DestinoEspelho::Pdf:
            forma.RDprint.setPrintDevice(std::make_shared<textprint::PdfDevice>(arquivo));
            break;
        case DestinoEspelho::Escp:
            forma.RDprint.setPrintDevice(
                std::make_shared<textprint::EscpDevice>(textprint::EscpDevice::toFile(arquivo)));
            break;
        case DestinoEspelho::Imprimir:
            break;
        }
    };
    // The file was chosen already: the form's print dialog has nothing left to ask.
    const bool arquivoEscolhido = destino == DestinoEspelho::Pdf || destino == DestinoEspelho::Escp;
    // The responder is shared by the whole program, so the earlier one is kept and put back. The
    // catch below holds back exceptions of the printing, so the restoring line is reached after a
    // failed print too.
    ui::PrintDialogResponder anterior;
    if (arquivoEscolhido)
        anterior = ui::setPrintDialogResponder([](const ui::PrintDialogRequest&) { return true; });
    bool ok = true;
    try {
        imprimeSelecionadas(biblioteca_, alias(), layout, sequenciais, parametros_.empresa, prepara);
    } catch (...) {
        ok = false;
        mostraFalha(QStringLiteral("A impressão do espelho falhou: %1")
                        .arg(ui::exceptionMessage(std::current_exception())));
    }
    if (arquivoEscolhido)
        ui::setPrintDialogResponder(anterior);
    return ok;
}

void JanelaPrincipal::contabilizaNota() {
    if (!exigeBiblioteca())
        return;
    bool ok = false;
    const int numero =
        QInputDialog::getInt(this, QStringLiteral("Contabilizar nota"),
                             QStringLiteral("Número da nota de saída:"), 1, 1, 999999999, 1, &ok);
    if (!ok)
        return;
    // The number typed is the invoice's, while the accounting takes the key SEQUENCIAL_NOTA_SAIDA.
    // The search includes the current company, so an invoice of another company counts as not
    // found.
    db::Query q(alias());
    q.setSql(QStringLiteral("SELECT SEQUENCIAL_NOTA_SAIDA FROM QUENO_VEN.NOTA_SAIDA\n"
                            " WHERE NOTA_SAIDA = :nota AND CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("nota")).setAsInteger(numero);
    q.paramByName(QStringLiteral("empresa")).setAsFloat(parametros_.empresa);
    q.open();
    if (q.eof()) {
        // Closed before the message, so that no cursor stays open while it is on screen.
        q.close();
        caixaHost(QStringLiteral("Nota de saída %1 não encontrada na empresa %2.")
                      .arg(numero)
                      .arg(core::floatToStr(parametros_.empresa)),
                  ui::MsgType::Warning, this);
        return;
    }
    const qint64 sequencial = q.field(0).asInteger();
    q.close();
    contabiliza(sequencial);
}

void JanelaPrincipal::contabiliza(qint64 sequencial) {
    if (!exigeBiblioteca())
        return;
    // contabilizaNotaSaida gives its failure back through this pointer. A null pointer afterwards
    // means success, and the confirmation is shown only then.
    std::exception_ptr falha;
    contabilizaNotaSaida(alias(), sequencial, &falha);
    if (falha) {
        // The library's handler records the inconsistencies, shows them and clears them again.
        ui::Application::instance().handleException(falha);
        return;
    }
    caixaHost(QStringLiteral("Nota contabilizada sem inconsistências."), ui::MsgType::Information, this);
}

void JanelaPrincipal::abreConsultaSql() {
    // Needs no library, since the console works through the alias of the host's connection. The
    // window is made at first use and brought to the front on later calls.
    if (!console_)
        console_ = new ConsoleSql(alias(), this);
    console_->show();
    console_->raise();
    console_->activateWindow();
}

void JanelaPrincipal::abreServicos() {
    // Tests for a loaded library and not for a binding, in line with how vincula enables
    // acaoServicos_.
    if (!biblioteca_.isLoaded()) {
        mostraFalha(QStringLiteral("A biblioteca não está carregada: os serviços não foram registrados."));
        return;
    }
    if (!servicos_)
        servicos_ = new NavegadorServicos(this);
    servicos_->show();
    servicos_->raise();
    servicos_->activateWindow();
}

void JanelaPrincipal::trocaEmpresa(double empresa) {
    if (nomeEmpresa(empresa).isEmpty()) {
        mostraFalha(QStringLiteral("Empresa %1 não cadastrada.").arg(core::floatToStr(empresa)));
        return;
    }
    // The connection is switched before parametros_ is touched. If the call fails, the method
    // returns with the earlier company still recorded and the library not bound again.
    try {
        setHostCompany(conexao_.get(), empresa);
    } catch (...) {
        mostraFalha(ui::exceptionMessage(std::current_exception()));
        return;
    }
    parametros_.empresa = empresa;
    // The ERP hands the new company over as it does at start: session rows, then DBSync.
    if (biblioteca_.isLoaded())
        vincula();
    // Marks the company in the menu for a change that was not made there. setChecked does not emit
    // triggered, so this does not call trocaEmpresa again.
    for (QAction* a : grupoEmpresas_->actions())
        if (a->objectName() == QStringLiteral("acaoEmpresa") + core::floatToStr(empresa))
            a->setChecked(true);
    // The picker reads the company from this window, so it is told only after parametros_ holds
    // the new one.
    if (seletor_)
        seletor_->trocaEmpresa();
    atualizaStatus();
}

void JanelaPrincipal::trocaIdioma(int idioma) {
    if (idioma < 1 || idioma > 3)
        idioma = 1;
    parametros_.idioma = idioma;
    instalaTraducoesQt(idioma);
    if (biblioteca_.isLoaded())
        vincula();
    // Position idioma - 1 exists because the value was brought into 1 to 3 above: language 3 is
    // the action at position 2.
    grupoIdiomas_->actions().at(idioma - 1)->setChecked(true);
    atualizaStatus();
}

void JanelaPrincipal::sair() {
    // Leaves through close, so that the menu entry and the window's own button both pass through
    // closeEvent.
    close();
}

void JanelaPrincipal::closeEvent(QCloseEvent* event) {
    // Whatever closes the window, the library is released once, before the tool windows' connection.
    for (QWidget* janela : {static_cast<QWidget*>(seletor_.data()), static_cast<QWidget*>(console_.data()),
                            static_cast<QWidget*>(servicos_.data())})
        if (janela)
            janela->close();
    // A failure of LibExit is shown but does not keep the window open. The handle is then still
    // held, and the destructor's unload closes it without calling LibExit again.
    try {
        biblioteca_.unload();
    } catch (...) {
        mostraFalha(ui::exceptionMessage(std::current_exception()));
    }
    // The exports are gone from here on, so exigeBiblioteca must refuse a call that still arrives
    // before the window is destroyed.
    vinculada_ = false;
    event->accept();
}

} // namespace corvanta::host
