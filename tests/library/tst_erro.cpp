// The error dialog as the exception handler: the ordinary road translated by the database, the
// accounting road with its report and clearing block, and what the user still sees when the
// handler's own statements fail.

#include "demo_fixture.h"
#include "modal_answerer.h"

#include <library_loader.h>

#include <library/U_Erro.h>
#include <library/U_ProcessarContabilizacaoInconsistencia.h>

#include <corvanta/core/outputfile.h>
#include <corvanta/core/variant.h>
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/report/error.h>
#include <corvanta/textprint/document.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/messagebox.h>

#include <sqlite3.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

using namespace corvanta;
using namespace corvanta::library;

namespace {

// What one showing of a dialog looked like when the test answered it.
struct Visto {
    // The window's object name, which tells the error dialog ("F_Erro") from the report form.
    QString janela;
    QString memo;
    // Filled for the error dialog only, as is memo; the report form leaves both empty.
    QString tecnica;
    // Stays -1 for a window that is not the report form, so that an empty grid (0) can be told
    // from no grid.
    int linhasGrade = -1;
    QString rodape;
};

// Wraps the message in a database error without throwing it, which sends it down the road that the
// database translates.
std::exception_ptr erro(const QString& mensagem) {
    return std::make_exception_ptr(db::DatabaseError(mensagem));
}

} // namespace

// Lets an exception pointer travel as a column of a data table, as addColumn() and QFETCH need.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestErro : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ordinaryRoadShowsServerText_data();
    void ordinaryRoadShowsServerText();
    void dialogCloses_data();
    void dialogCloses();
    void popupMenuOpensAtThePointer_data();
    void popupMenuOpensAtThePointer();
    void copiedTextIsExact_data();
    void copiedTextIsExact();
    void twoErrorsInARowShowTheSecond();
    void unreachableDatabaseShowsRawMessage();
    void failuresNotOfTheDatabaseNameTheirCause_data();
    void failuresNotOfTheDatabaseNameTheirCause();
    void accountingRoadShowsInconsistenciesAndClears();
    void accountingRoadWithoutInconsistenciesShowsNothing();
    void accountingRoadClearsAfterReportFormFails();
    void dbSyncMakesTheDialogTheHandler();

private:
    //! Runs SQL of the embedded database itself, as the demo's own tools would.
    bool exec(const QString& sql) {
        // The names used with this are the embedded database's own, with two underscores
        // (QUENO_FIS__EMPRESA), where the library's queries write a point.
        return sqlite3_exec(db::sqlite::nativeHandle(conn_.get()), sql.toUtf8().constData(), nullptr, nullptr,
                            nullptr) == SQLITE_OK;
    }
    //! Records the text of every statement the connection runs into into (nullptr stops).
    void rastrear(QStringList* into);
    // Returns the first column of the first row, or -1 without a row, so that a missing result is
    // not mistaken for a count of 0.
    int contar(const QString& sql);
    //! Calls Translate with raw, answering every modal window with the OK of the error dialog or the
    //! exit button of the report form; returns what each showing looked like.
    QList<Visto> traduzir(const QString& raw);
    //! The same with any exception.
    QList<Visto> traduzir(std::exception_ptr e);
    //! The raw message of invoice 13's failed online accounting (the demo's CTB_ONLINE case).
    QString falhaContabil();

    DemoFixture demo_;
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Database> dataBase_;
    // Declared last and so destroyed first, before the database it has its messages translated by.
    std::unique_ptr<TF_Erro> erro_;
};

void TestErro::initTestCase() {
    demo_.make();
    db::sqlite::setUserName(QStringLiteral("QUENO"));
}

void TestErro::init() {
    conn_ = db::openSqlite(&db::Session::defaultSession(), demo_.fresh());
    dataBase_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    dataBase_->attach(conn_.get());
    // A new dialog for each test, so its memo and technical text start without anything left by an
    // earlier error.
    erro_ = std::make_unique<TF_Erro>();
}

void TestErro::cleanup() {
    // The dialog goes first, while the database still exists.
    erro_.reset();
    // The report form is released with a deferred deletion, which does not run by itself outside
    // an event loop. It is forced here, before the database and connection its query uses are
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dataBase_.reset();
    conn_.reset();
}

int TestErro::contar(const QString& sql) {
    // Runs on the connection itself and not through a Query, so the count does not depend on the
    // library's layers.
    auto c = conn_->execute(sql, {});
    QVector<core::Variant> row;
    return c->fetch(row) ? int(row[0].toInt()) : -1;
}

QList<Visto> TestErro::traduzir(const QString& raw) {
    return traduzir(erro(raw));
}

QList<Visto> TestErro::traduzir(std::exception_ptr e) {
    QList<Visto> vistos;
    // Translate() returns only after its modal windows are closed, so they are answered from the
    // answerer's timer, which fires inside the dialog's own event loop.
    ModalAnswerer answerer([&](QWidget* w) {
        Visto v;
        v.janela = w->objectName();
        if (w == erro_.get()) {
            // Texts are read before the click that closes the window, so they show what the user
            // saw at that moment.
            v.memo = erro_->Memo1->toPlainText();
            v.tecnica = erro_->sMensagemTecnica;
            erro_->SpeedButton1->click();
        } else if (auto* f = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w)) {
            v.linhasGrade = f->cxGrid1->model()->rowCount();
            v.rodape = f->cxGrid1Rodape->text();
            f->B_Sair->click();
        } else {
            // A window of another kind is closed and still recorded with its name, so it spoils
            // the expected number of showings instead of hanging the test.
            w->close();
        }
        vistos << v;
    });
    erro_->Translate(nullptr, e);
    // One entry for each answered window, in the order they were answered; an empty list means
    // that none was.
    return vistos;
}

void TestErro::rastrear(QStringList* into) {
    sqlite3* handle = db::sqlite::nativeHandle(conn_.get());
    if (!into) {
        // An empty mask and a null callback switch the tracing off. Callers do this before their
        // list goes out of scope, because SQLite keeps the bare pointer to it.
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        return;
    }
    // SQLite takes a plain function, so the lambda cannot capture anything; the list travels as
    // the context pointer and comes back as ctx.
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void*, void* x) {
            // For this kind of event the last argument is the statement's text, with its
            // parameters not filled in.
            const char* text = static_cast<const char*>(x);
            // Statements run inside a routine come as comments ("-- ..."); the routines' own are enough.
            if (text && !QByteArray(text).startsWith("--"))
                static_cast<QStringList*>(ctx)->append(QString::fromUtf8(text));
            return 0;
        },
        into);
}

// Gets a genuine message by making the accounting fail instead of writing one by hand. If nothing
// fails the result is empty, which is why the callers first check that it contains the marker.
QString TestErro::falhaContabil() {
    db::Query contabiliza;
    contabiliza.setSql(QStringLiteral("BEGIN QUENO_FIS.PKG_CONTABILIZACAO.CONTABILIZA_NOTA_SAIDA(13); END;"));
    try {
        contabiliza.execSql();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void TestErro::ordinaryRoadShowsServerText_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    // The error code and the ORA-06512 stack line are dropped for the user; both stay in the
    // technical text.
    QTest::newRow("application error keeps its own text")
        << "ORA-20001: Nota fiscal de saída 99 não encontrada.\nORA-06512: at line 1"
        << "Nota fiscal de saída 99 não encontrada.";
    QTest::newRow("unique constraint") << "UNIQUE constraint failed: QUENO_VEN__PRODUTO.CODIGO_PRODUTO"
                                       << "Registro já cadastrado: já existe um registro com estes dados.";
    QTest::newRow("not found") << "ORA-01403: no data found"
                               << "Registro não encontrado.";
    QTest::newRow("lock")
        << "database is locked"
        << "Registro bloqueado por outro usuário. Aguarde alguns instantes e tente novamente.";
    QTest::newRow("connection lost")
        << "ORA-03113: end-of-file on communication channel"
        << "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.";
    // The accounting marker is matched with its case: "ctb_online" is an ordinary unknown error
    // and gets the general message.
    QTest::newRow("marker in lower case goes the ordinary road")
        << "ctb_online: falha"
        << "Ocorreu um erro não previsto no banco de dados. Copie as informações técnicas (botão direito do "
           "mouse sobre a mensagem) e envie-as ao suporte.";
}

void TestErro::ordinaryRoadShowsServerText() {
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    const QList<Visto> vistos = traduzir(raw);
    // Exactly one dialog: neither a second showing nor the report form may appear on this road.
    QCOMPARE(vistos.size(), 1);
    QCOMPARE(vistos[0].janela, QStringLiteral("F_Erro"));
    QCOMPARE(vistos[0].memo, shown);
    // The technical text keeps the raw message whole, with the code and the lines the memo leaves
    // out.
    QCOMPARE(vistos[0].tecnica, raw);
    QCOMPARE(erro_->modalResult(), int(ui::ModalResult::Ok));
    QVERIFY(!erro_->isVisible());
}

// The four ways a user can close the dialog; each must end with the same OK result.
void TestErro::dialogCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Fechar in the pop-up menu") << "menu";
    QTest::newRow("Enter in the memo") << "enter";
    QTest::newRow("keypad Enter in the memo") << "keypad enter";
}

void TestErro::dialogCloses() {
    QFETCH(QString, how);
    int shown = 0;
    bool memoHadFocus = false;
    ModalAnswerer answerer([&](QWidget*) {
        ++shown;
        // Keys go to the active window's focused control.
        QVERIFY(QTest::qWaitForWindowActive(erro_.get()));
        // Read while the dialog is open, since closing it takes the focus away; checked after
        // Translate() has returned.
        memoHadFocus = erro_->Memo1->hasFocus();
        if (how == QLatin1String("ok"))
            erro_->SpeedButton1->click();
        else if (how == QLatin1String("menu"))
            erro_->Fechar1->trigger();
        else if (how == QLatin1String("enter"))
            QTest::keyClick(erro_->Memo1, Qt::Key_Return);
        else
            QTest::keyClick(erro_->Memo1, Qt::Key_Enter, Qt::KeypadModifier);
        // A key that did not close it leaves the dialog up: close it so the test ends, and fail below.
        if (erro_->isVisible())
            erro_->reject();
    });
    erro_->Translate(nullptr, erro(QStringLiteral("ORA-01403: no data found")));
    QCOMPARE(shown, 1);
    // This is where a way of closing that did nothing is found out: the reject() in the answer
    // does not give OK.
    QCOMPARE(erro_->modalResult(), int(ui::ModalResult::Ok));
    QVERIFY(memoHadFocus);
    // The menu holds just two entries, closing and copying the technical information.
    QCOMPARE(erro_->PopupMenu1->actions().size(), 2);
    QCOMPARE(erro_->Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
}

// The menu can be asked for with the mouse or with the keyboard; both must put it at the pointer.
void TestErro::popupMenuOpensAtThePointer_data() {
    QTest::addColumn<int>("reason");
    QTest::newRow("right click") << int(QContextMenuEvent::Mouse);
    QTest::newRow("menu key") << int(QContextMenuEvent::Keyboard);
}

void TestErro::popupMenuOpensAtThePointer() {
    QFETCH(int, reason);
    QPoint opened;
    ModalAnswerer answerer([&](QWidget*) {
        QVERIFY(QTest::qWaitForWindowActive(erro_.get()));
        // The pointer rests on the OK button; the menu is asked for over the memo's top left corner.
        const QPoint pointer = erro_->SpeedButton1->mapToGlobal(erro_->SpeedButton1->rect().center());
        // The pointer is set apart from the event's position on purpose. With both at the same
        // place the test could not tell which of the two the menu follows.
        QCursor::setPos(pointer);
        QWidget* viewport = erro_->Memo1->viewport();
        // The reason is the only thing that differs between the two rows; the position is the same
        // corner of the memo, in its own and in screen coordinates.
        QContextMenuEvent ev(QContextMenuEvent::Reason(reason), QPoint(2, 2),
                             viewport->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(viewport, &ev);
        if (erro_->PopupMenu1->isVisible()) {
            // The distance is taken from the pointer, so a menu placed by the event's corner would
            // give something other than (0, 0).
            opened = erro_->PopupMenu1->pos() - pointer;
            erro_->PopupMenu1->close();
        }
        erro_->SpeedButton1->click();
    });
    erro_->Translate(nullptr, erro(QStringLiteral("ORA-01403: no data found")));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(opened, QPoint(0, 0));
}

void TestErro::copiedTextIsExact_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    // The layout is fixed: heading, text, two blank lines, second heading, raw text, with each
    // line ended by a carriage return and line feed.
    QTest::newRow("translated message")
        << "ORA-01403: no data found"
        << "****** Mensagem Exibida ******\r\nRegistro não encontrado.\r\n\r\n\r\n"
           "****** Mensagem Técnica ******\r\nORA-01403: no data found\r\n";
    // Only the frame uses the Windows line ends. The single line feed inside the raw message stays
    // as it came, so the copied text mixes both.
    QTest::newRow("raw text of several lines is copied unchanged")
        << "ORA-20001: Empresa não informada.\nORA-06512: at \"QUENO.PKG\", line 7"
        << "****** Mensagem Exibida ******\r\nEmpresa não informada.\r\n\r\n\r\n"
           "****** Mensagem Técnica ******\r\nORA-20001: Empresa não informada.\nORA-06512: at "
           "\"QUENO.PKG\", "
           "line 7\r\n";
}

void TestErro::copiedTextIsExact() {
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    // Emptied first, so that text from an earlier test cannot pass for this one's copy.
    QApplication::clipboard()->clear();
    QCOMPARE(traduzir(raw).size(), 1);
    // Triggered after the dialog has closed: the texts have to remain in it until the next error
    // replaces them.
    erro_->Copiarinformaestcnicas1->trigger();
    QCOMPARE(QApplication::clipboard()->text(), expected);
    QCOMPARE(QApplication::clipboard()->text().toUtf8(), expected.toUtf8());
}

// One dialog object serves both errors, so nothing of the first may remain in the memo or in the
// copied text.
void TestErro::twoErrorsInARowShowTheSecond() {
    QCOMPARE(traduzir(QStringLiteral("database is locked")).size(), 1);
    const QList<Visto> vistos = traduzir(QStringLiteral("ORA-01403: no data found"));
    QCOMPARE(vistos.size(), 1);
    QCOMPARE(vistos[0].memo, QStringLiteral("Registro não encontrado."));
    erro_->Copiarinformaestcnicas1->trigger();
    const QString copied = QApplication::clipboard()->text();
    QVERIFY(
        copied.endsWith(QStringLiteral("****** Mensagem Técnica ******\r\nORA-01403: no data found\r\n")));
    // "locked" comes from the first error's raw message and "bloqueado" from its translation, so
    // the two checks cover both halves of the copy.
    QVERIFY(!copied.contains(QStringLiteral("locked")));
    QVERIFY(!copied.contains(QStringLiteral("bloqueado")));
}

void TestErro::unreachableDatabaseShowsRawMessage() {
    const QString raw = QStringLiteral("ORA-00054: resource busy");
    // The Database lets go of the connection before that is destroyed. cleanup() resets both
    // again, which does nothing on an empty pointer.
    dataBase_->detach();
    conn_.reset();
    QList<Visto> vistos;
    // No exception may leave the handler.
    try {
        vistos = traduzir(raw);
    } catch (...) {
        QFAIL("Translate let an exception escape");
    }
    QCOMPARE(vistos.size(), 1);
    // With no database to translate it, the message is shown as it came, code included.
    QCOMPARE(vistos[0].memo, raw);
    // After the raw message and a line end comes the text of the second failure, the one that kept
    // the handler from translating.
    QVERIFY2(vistos[0].tecnica.startsWith(raw + QStringLiteral("\r\n")), qPrintable(vistos[0].tecnica));
    // The raw text has 24 characters and the line end 2, so more than 26 means that something
    // really follows.
    QVERIFY(vistos[0].tecnica.size() > raw.size() + 2);
}

// A printer, a file or a report that fails is no database error: the dialog says what failed, with the
// failure's own words, instead of the database's "unforeseen error"; the technical text keeps the raw one.
void TestErro::failuresNotOfTheDatabaseNameTheirCause_data() {
    // The rows carry finished exceptions, because here the type of the exception, and not its
    // text, decides which cause is named.
    QTest::addColumn<std::exception_ptr>("falha");
    QTest::addColumn<QString>("causa");
    const QString semImpressora = QStringLiteral("Nenhuma impressora está instalada neste computador.");
    QTest::newRow("no printer") << std::make_exception_ptr(report::PrinterError(semImpressora))
                                << QStringLiteral("Não foi possível imprimir.");
    QTest::newRow("text page printer") << std::make_exception_ptr(textprint::TextPrintError(
                                              QStringLiteral("A impressora \"x\" não foi encontrada.")))
                                       << QStringLiteral("Não foi possível imprimir.");
    // A file the report could not write is named as a file problem, although the error comes from
    // the report library like the two around it.
    QTest::newRow("report's PDF file") << std::make_exception_ptr(report::OutputFileError(
                                              QStringLiteral("Não foi possível gravar o arquivo \"/x.pdf\"")))
                                       << QStringLiteral("Não foi possível gravar o arquivo.");
    QTest::newRow("settings file") << std::make_exception_ptr(core::FileError(QStringLiteral(
                                          "Não foi possível gravar /tmp/x: Permission denied")))
                                   << QStringLiteral("Não foi possível gravar o arquivo.");
    QTest::newRow("report definition")
        << std::make_exception_ptr(report::ReportError(QStringLiteral("Report 'r' has no band 'b'")))
        << QStringLiteral("Não foi possível gerar o relatório.");
}

void TestErro::failuresNotOfTheDatabaseNameTheirCause() {
    QFETCH(std::exception_ptr, falha);
    QFETCH(QString, causa);
    // The failure's own words, taken the way the application takes them, to be compared with both
    // texts of the dialog.
    const QString raw = ui::exceptionMessage(falha);
    QStringList sql;
    // Records what reaches the database during this one Translate(), so that the absence of a call
    // can be checked too.
    rastrear(&sql);
    const QList<Visto> vistos = traduzir(falha);
    rastrear(nullptr);
    QCOMPARE(vistos.size(), 1);
    // Cause first, then the raw message on a line of its own, such as "Não foi possível imprimir."
    // followed by "Nenhuma impressora está instalada neste computador."
    QCOMPARE(vistos[0].memo, causa + QLatin1Char('\n') + raw);
    QCOMPARE(vistos[0].tecnica, raw);
    // The translation routine must not have been asked at all: no traced statement may name
    // mensagem_erro, in either case.
    QVERIFY2(sql.filter(QStringLiteral("mensagem_erro"), Qt::CaseInsensitive).isEmpty(),
             qPrintable(sql.join('\n')));
    // A database error still goes to the database's translation.
    const QList<Visto> banco = traduzir(QStringLiteral("ORA-00001: unique constraint violated"));
    QCOMPARE(banco.size(), 1);
    QVERIFY(!banco[0].memo.startsWith(causa));
}

void TestErro::accountingRoadShowsInconsistenciesAndClears() {
    const QString raw = falhaContabil();
    QVERIFY2(raw.contains(QStringLiteral("CTB_ONLINE")), qPrintable(raw));
    // Marks both texts, so the checks below can tell "left untouched" from "set to something
    // empty".
    erro_->Memo1->setPlainText(QStringLiteral("anterior"));
    erro_->sMensagemTecnica = QStringLiteral("anterior");

    // Text is put in front of the message to show that the marker is found anywhere in it, not
    // just at the start.
    const QList<Visto> vistos = traduzir(QStringLiteral("Erro ao gravar: ") + raw);
    QCOMPARE(vistos.size(), 1);
    QCOMPARE(vistos[0].janela, QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    // The one failed invoice gives one row, and the footer has to agree with the grid.
    QCOMPARE(vistos[0].linhasGrade, 1);
    QCOMPARE(vistos[0].rodape, QStringLiteral("Total:1"));
    // The raw message is neither shown nor kept on this road.
    QCOMPARE(erro_->sMensagemTecnica, QStringLiteral("anterior"));
    QCOMPARE(erro_->Memo1->toPlainText(), QStringLiteral("anterior"));
    // Closing the report form is followed by the clearing block, so the recorded row is gone
    // although the grid has just shown it.
    QCOMPARE(contar(QStringLiteral("select count(*) from QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO")), 0);
    // Released, not freed at once; gone once the pending events ran.
    QVERIFY(F_ProcessarContabilizacaoInconsistencia);
    // Runs the pending deletion by hand, as no event loop is running at this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
}

void TestErro::accountingRoadWithoutInconsistenciesShowsNothing() {
    QStringList instrucoes;
    rastrear(&instrucoes);
    // Nothing failed beforehand, so there is no row to report even though the marker is present.
    const QList<Visto> vistos = traduzir(QStringLiteral("ORA-20950: CTB_ONLINE - nada pendente"));
    rastrear(nullptr);
    QCOMPARE(vistos.size(), 0);
    QVERIFY(!erro_->isVisible());
    // The raw message is not kept on this road, and the dialog is new, so the field is still
    // empty.
    QVERIFY(erro_->sMensagemTecnica.isEmpty());
    // Recorded, found nothing, and still cleared.
    const qsizetype grava =
        instrucoes.indexOf(QRegularExpression(QStringLiteral(".*GRAVA_INCONSISTENCIA.*")));
    // The expression has to match the whole statement, hence the wildcards at both ends; (?s) lets
    // them cross the line breaks of a query. Asking for substr as well picks the query that cuts
    // the description, not another statement on the same table.
    const qsizetype consulta =
        instrucoes.indexOf(QRegularExpression(QStringLiteral("(?s).*substr.*INCONSISTENCIA_CONTABILIZACAO.*"),
                                              QRegularExpression::CaseInsensitiveOption));
    const qsizetype zera = instrucoes.indexOf(QRegularExpression(QStringLiteral(".*ZERA_INCONSISTENCIA.*")));
    // The delete is traced separately under the table's own name in the embedded database, which
    // shows that the clearing routine really ran and was not just called.
    const qsizetype apaga = instrucoes.indexOf(QRegularExpression(
        QStringLiteral("(?i)\\s*DELETE\\s+FROM\\s+QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO.*")));
    // A statement that was not found has index -1. Requiring the first to be at least 0 and each
    // next one to be larger therefore proves both that all four ran and that they ran in this
    // order.
    QVERIFY2(grava >= 0 && consulta > grava && zera > consulta && apaga > zera,
             qPrintable(instrucoes.join(QStringLiteral("\n"))));
    // The form was created even though it was never shown, so it too is waiting for its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
}

void TestErro::accountingRoadClearsAfterReportFormFails() {
    const QString raw = falhaContabil();
    QVERIFY2(raw.contains(QStringLiteral("CTB_ONLINE")), qPrintable(raw));
    // The report form reads the company's name when it is created: without the table it fails.
    QVERIFY(exec(QStringLiteral("alter table QUENO_FIS__EMPRESA rename to EMPRESA_AUSENTE")));
    const QList<Visto> vistos = traduzir(raw);
    // The clearing does not depend on the report: the rows go even when the form could not be
    // created.
    QCOMPARE(contar(QStringLiteral("select count(*) from QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO")), 0);
    // The user still learns of the failed accounting: the raw message in the dialog.
    QCOMPARE(vistos.size(), 1);
    QCOMPARE(vistos[0].janela, QStringLiteral("F_Erro"));
    QCOMPARE(vistos[0].memo, raw);
    // As with an unreachable database, the second failure is appended to the raw message in the
    // technical text only; the memo keeps the raw one alone.
    QVERIFY(vistos[0].tecnica.startsWith(raw + QStringLiteral("\r\n")));
    // No pending events are run first: a form that failed during creation must not leave the
    // global pointer set.
    QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
}

void TestErro::dbSyncMakesTheDialogTheHandler() {
    // The library as the host loads it, with its own data module on the host's connection.
    dataBase_.reset();
    host::PatchLibrary lib;
    // Loads the built library from the build directory, so CORVANTA_BUILD_DIR must be set; without
    // it the path would begin at /lib.
    lib.load(qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so"));
    // The library gets the host's connection here, and from then on its own error dialog handles
    // the application's exceptions.
    lib.dbSync(conn_.get());
    QStringList memos;
    ModalAnswerer answerer([&](QWidget* w) {
        // The dialog belongs to the loaded library and not to this test's erro_, so its controls
        // are looked up by their object names.
        auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        auto* ok = w->findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
        // A window without the memo is noted with an empty text, so an unexpected one still shows
        // up in the final comparison.
        memos << w->objectName() + QStringLiteral(": ") + (memo ? memo->toPlainText() : QString());
        if (ok)
            ok->click();
        else
            w->close();
    });
    // An event handler of a library window fails.
    QVERIFY(!ui::Application::instance().guard(
        [] { throw db::DatabaseError(QStringLiteral("ORA-01403: no data found")); }));
    // The silent abort never reaches it.
    QVERIFY(!ui::Application::instance().guard([] { ui::raiseAbort(); }));
    // Comes after both guarded calls, since the handler they end in lives in the library's code.
    lib.unload();
    // A single entry also settles the second call: had the silent abort reached the handler, there
    // would be two.
    QCOMPARE(memos, QStringList{QStringLiteral("F_Erro: Registro não encontrado.")});
}

// Supplies main() with a QApplication, which the dialogs, the clipboard and the timers of the
// answerer need.
QTEST_MAIN(TestErro)
#include "tst_erro.moc"
