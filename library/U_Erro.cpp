/*
 * Turns an exception into a dialog for the user, with a technical text kept for support.
 * Translate() takes the raw message and picks one of three ways: the accounting inconsistency
 * form, a fixed sentence for the library's own printing and file errors, or a translation asked of
 * the database. Their texts go through exibir(), which stores the technical part in
 * sMensagemTecnica before the dialog opens, so the copy action can join both parts while it is
 * shown.
 */
#include "U_Erro.h"

#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "ui_U_Erro.h"

#include <corvanta/core/outputfile.h>
#include <corvanta/db/query.h>
#include <corvanta/report/error.h>
#include <corvanta/textprint/document.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>
#include <corvanta/xlsx/workbook.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

// The pictures live in a resource of the library; a static link needs them named once.
static void iniciarRecursosErro() {
    // The macro declares a function and so cannot be used inside a namespace; this helper
    // therefore stays at global scope.
    Q_INIT_RESOURCE(U_Erro);
}

namespace corvanta::library {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Errors pass to the caller, which decides whether to go on.
void executar(const QString& sql) {
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(sql);
    q.execSql();
}

} // namespace

// Rethrows the exception only to let the catch clauses sort it by type. An empty result means that
// the type is none of these.
QString TF_Erro::causaPropria(std::exception_ptr E, const QString& bruta) {
    try {
        std::rethrow_exception(E);
    } catch (const report::PrinterError&) {
        return QStringLiteral("Não foi possível imprimir.\r\n") + bruta;
    } catch (const textprint::TextPrintError&) {
        return QStringLiteral("Não foi possível imprimir.\r\n") + bruta;
    } catch (const report::OutputFileError&) {
        return QStringLiteral("Não foi possível gravar o arquivo.\r\n") + bruta;
    } catch (const core::FileError&) {
        return QStringLiteral("Não foi possível gravar o arquivo.\r\n") + bruta;
    } catch (const xlsx::XlsxError&) {
        return QStringLiteral("Não foi possível gravar o arquivo.\r\n") + bruta;
    } catch (const report::ReportError&) {
        // The first clause that fits wins, so a type derived from ReportError has to be caught
        // above this one.
        return QStringLiteral("Não foi possível gerar o relatório.\r\n") + bruta;
    } catch (...) {
    }
    return {};
}

TF_Erro::TF_Erro(QWidget* parent) : ui::Form(parent), ui(std::make_unique<Ui::TF_Erro>()) {
    iniciarRecursosErro();
    ui->setupUi(this);
    Image1 = ui->Image1;
    SpeedButton1 = ui->SpeedButton1;
    Image2 = ui->Image2;
    Memo1 = ui->Memo1;
    Copiarinformaestcnicas1 = ui->Copiarinformaestcnicas1;
    Fechar1 = ui->Fechar1;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Copiarinformaestcnicas1);
    PopupMenu1->addAction(Fechar1);
    // The memo is the only control that takes the focus, so its menu's shortcut is the dialog's Enter:
    // the main keys' and the keypad's alike.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // With this context the keys work only while the memo has the focus, and only because the
    // action is also added to the memo.
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    Memo1->addAction(Fechar1);
    Memo1->setFocus();

    using ui::connectGuarded;
    // At the pointer: the borderless window's own position is what a window manager may not report.
    connectGuarded(Memo1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint&) { PopupMenu1->popup(QCursor::pos()); });
    connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
    // Shares the button's handler, so both ways of closing give the same modal result.
    connectGuarded(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(Fechar1); });
    connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this,
                   [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject*, std::exception_ptr E) {
    QString bruta;
    try {
        bruta = ui::exceptionMessage(E);
        const QString propria = causaPropria(E, bruta);
        // Tested before the type's own text: a message containing CTB_ONLINE takes the accounting
        // path even when causaPropria() recognised the exception.
        if (bruta.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive))
            tratarInconsistenciaContabil(bruta);
        else if (!propria.isEmpty())
            exibir(propria, bruta);
        else
            traduzirErroComum(bruta);
    } catch (...) {
        // Whatever failed here, the user still learns of the original error.
        exibir(bruta, bruta);
    }
}

void TF_Erro::traduzirErroComum(const QString& bruta) {
    QString texto;
    QString tecnica = bruta;
    try {
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("select queno.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // The message is bound as a value, so quotes inside it cannot break the statement.
        q.paramByName(QStringLiteral("1")).setAsString(bruta);
        q.open();
        texto = q.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (...) {
        // Without the database's translation the raw text is all there is to show; the support
        // also gets the reason the translation failed.
        texto = bruta;
        tecnica = bruta + kCrLf + ui::exceptionMessage(std::current_exception());
    }
    exibir(texto, tecnica);
}

// Records the inconsistencies, shows them, then clears them. falha keeps the first failure while
// the later steps still run, and exibir() is called only when a step failed.
void TF_Erro::tratarInconsistenciaContabil(const QString& bruta) {
    std::exception_ptr falha;
    try {
        // The pieces are joined without line breaks; the leading spaces keep BEGIN apart from the
        // call.
        executar(QStringLiteral("BEGIN") +
                 QStringLiteral("  QUENO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
                 QStringLiteral("END;"));
    } catch (...) {
        falha = std::current_exception();
    }
    ui::Application& app = ui::Application::instance();
    if (!falha) {
        try {
            auto* form = app.createForm(F_ProcessarContabilizacaoInconsistencia);
            // Closing first makes open() run the query again, so the rows just recorded are seen.
            form->Q_Inconsistencia->close();
            form->Q_Inconsistencia->open();
            form->atualizarGrade();
            if (!form->Q_Inconsistencia->isEmpty())
                form->showModal();
        } catch (...) {
            falha = std::current_exception();
        }
    }
    // The pointer may be null, as when recording failed before a form was made. The form is let go
    // before the rows it shows are deleted.
    if (F_ProcessarContabilizacaoInconsistencia) {
        F_ProcessarContabilizacaoInconsistencia->hide();
        app.release(F_ProcessarContabilizacaoInconsistencia);
    }
    // What was recorded is cleared in every case, or the next accounting error would show it again.
    try {
        executar(QStringLiteral("BEGIN") +
                 QStringLiteral("  QUENO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
                 QStringLiteral("  DELETE QUENO_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
                 QStringLiteral("END;"));
    } catch (...) {
        // A failure to clear is kept only if nothing failed earlier, since the first cause tells
        // support more.
        if (!falha)
            falha = std::current_exception();
    }
    if (falha)
        exibir(bruta, bruta + kCrLf + ui::exceptionMessage(falha));
}

// Translate() calls this from its own catch block, and an exception leaving a noexcept function
// would end the process, so everything is caught here.
void TF_Erro::exibir(const QString& texto, const QString& tecnica) noexcept {
    try {
        sMensagemTecnica = tecnica;
        QString linhas = texto;
        linhas.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        Memo1->setPlainText(linhas);
        Memo1->setFocus();
        showModal();
    } catch (...) {
        // Nothing is left to show it with; the handler must not fail.
    }
}

// Gives the memo's text with CR LF after every line. "A" and "B" on two lines give the same result
// with or without a final line break, as one is dropped before the split; an empty memo gives an
// empty text.
QString TF_Erro::textoMemo() const {
    QString texto = Memo1->toPlainText();
    if (texto.isEmpty())
        return texto;
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    texto.remove(QLatin1Char('\r'));
    return texto.split(QLatin1Char('\n')).join(kCrLf) + kCrLf;
}

void TF_Erro::SpeedButton1Click(QObject*) {
    // Ends the showModal() started in exibir(), which does not use the result.
    setModalResult(int(ui::ModalResult::Ok));
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    // Each entry gets a CR LF below and textoMemo() already ends in one, so two blank lines
    // separate the shown message from the technical heading.
    const QStringList linhas{QStringLiteral("****** Mensagem Exibida ******"), textoMemo(), QString(),
                             QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + kCrLf;
    QApplication::clipboard()->setText(texto);
}

} // namespace corvanta::library
