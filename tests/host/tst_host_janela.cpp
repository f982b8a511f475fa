// The host's window as a person meets it: an exception a window's handler lets escape ends in the error
// dialog and not the process, a user who may see no company is told so, and the host's own boxes speak
// Portuguese whatever language the library was bound with.

#include "../library/demo_fixture.h"
#include "../library/modal_answerer.h"

#include <desktop.h>
#include <main_window.h>

#include <corvanta/db/query.h>
#include <corvanta/report/error.h>
#include <corvanta/ui/guardedapplication.h>
#include <corvanta/ui/messagebox.h>

#include <QAction>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <sqlite3.h>

#include <stdexcept>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace corvanta;

namespace {

QString bibliotecaReal() {
    return qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so");
}

struct Caixa {
    QString titulo;
    QString texto;
};

} // namespace

class TestHostJanela : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void escapedExceptionReachesTheErrorDialog();
    void userWithoutCompanyIsTold();
    void hostBoxesArePortuguese_data();
    void hostBoxesArePortuguese();
    void busyCursorWhileLocked();

private:
    std::unique_ptr<host::JanelaPrincipal> abre(const QString& usuario = QStringLiteral("QUENO"),
                                                int idioma = 1, const QString& biblioteca = bibliotecaReal());

    DemoFixture demo_;
    QString path_;
    QList<Caixa> caixas_;
};

void TestHostJanela::initTestCase() {
    QVERIFY(qobject_cast<ui::GuardedApplication*>(QCoreApplication::instance()));
    demo_.make();
    qputenv("CORVANTA_PATCH_LIBRARY", bibliotecaReal().toLocal8Bit());
}

void TestHostJanela::init() {
    path_ = demo_.fresh();
    caixas_.clear();
    ui::setMessageBoxResponder([this](const ui::MessageBoxRequest& r) {
        caixas_.append({r.caption, r.text});
        return ui::ModalResult::Ok;
    });
}

void TestHostJanela::cleanup() {
    ui::setMessageBoxResponder({});
}

std::unique_ptr<host::JanelaPrincipal> TestHostJanela::abre(const QString& usuario, int idioma,
                                                            const QString& biblioteca) {
    host::ParametrosJanela p;
    p.dbPath = path_;
    p.user = usuario;
    p.idioma = idioma;
    p.library = biblioteca;
    auto j = std::make_unique<host::JanelaPrincipal>(p);
    j->show();
    return j;
}

// A handler of the host's window that throws, reached by a click: the library's error dialog shows the
// failure, and the window goes on working.
namespace {

// Qt's widget modules are built without exception support: an exception that unwinds through their event
// dispatch, as the test below provokes on purpose, leaves Qt's own bookkeeping of that event behind.
struct QtUnwindLeaksIgnored {
#if defined(__SANITIZE_ADDRESS__)
    QtUnwindLeaksIgnored() {
        __lsan_disable();
    }
    ~QtUnwindLeaksIgnored() {
        __lsan_enable();
    }
#endif
};

} // namespace

void TestHostJanela::escapedExceptionReachesTheErrorDialog() {
    auto j = abre();
    QVERIFY(j->vinculada());
    auto* botao = j->findChild<QPushButton*>(QStringLiteral("botaoConsultaSql"));
    QVERIFY(botao);
    int vezes = 0;
    connect(
        j->findChild<QAction*>(QStringLiteral("acaoConsultaSql")), &QAction::triggered, j.get(), [&vezes] {
            ++vezes;
            throw report::PrinterError(QStringLiteral("Nenhuma impressora está instalada neste computador."));
        });
    QStringList dialogo;
    ModalAnswerer answerer([&](QWidget* w) {
        if (auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
            dialogo << w->objectName() + QLatin1Char(':') + memo->toPlainText();
        if (auto* ok = w->findChild<QToolButton*>(QStringLiteral("SpeedButton1")))
            ok->click();
        else
            w->close();
    });
    {
        [[maybe_unused]] QtUnwindLeaksIgnored ignored;
        QTest::mouseClick(botao, Qt::LeftButton);
    }
    QCOMPARE(vezes, 1);
    QCOMPARE(dialogo.size(), 1);
    QVERIFY2(dialogo[0].endsWith(QStringLiteral(
                 ":Não foi possível imprimir.\nNenhuma impressora está instalada neste computador.")),
             qPrintable(dialogo[0]));
    QVERIFY(caixas_.isEmpty());
    // Still alive and answering: a second click fails the same way and is shown the same way.
    QVERIFY(j->isVisible());
    {
        [[maybe_unused]] QtUnwindLeaksIgnored ignored;
        QTest::mouseClick(botao, Qt::LeftButton);
    }
    QCOMPARE(vezes, 2);
    QCOMPARE(dialogo.size(), 2);
}

void TestHostJanela::userWithoutCompanyIsTold() {
    // INATIVO is a demo user who may see no company.
    auto j = abre(QStringLiteral("INATIVO"));
    QTRY_COMPARE(caixas_.size(), 1);
    QCOMPARE(caixas_[0].titulo, QStringLiteral("Aviso"));
    QVERIFY2(caixas_[0].texto.startsWith(
                 QStringLiteral("O usuário INATIVO não tem permissão para nenhuma empresa")),
             qPrintable(caixas_[0].texto));
    // A user who sees companies is not bothered.
    caixas_.clear();
    auto k = abre(QStringLiteral("FISCAL"));
    QTest::qWait(50);
    QVERIFY(caixas_.isEmpty());
}

void TestHostJanela::hostBoxesArePortuguese_data() {
    QTest::addColumn<int>("idioma");
    QTest::newRow("Portuguese") << 1;
    QTest::newRow("library in Spanish") << 2;
    QTest::newRow("library in English") << 3;
}

void TestHostJanela::hostBoxesArePortuguese() {
    QFETCH(int, idioma);
    {
        auto j = abre(QStringLiteral("QUENO"), idioma);
        QVERIFY(j->vinculada());
        ModalAnswerer answerer([&](QWidget* w) {
            if (auto* pergunta = qobject_cast<QInputDialog*>(w)) {
                pergunta->setIntValue(987654);
                pergunta->accept();
            } else {
                w->close();
            }
        });
        j->findChild<QAction*>(QStringLiteral("acaoContabilizar"))->trigger();
        QCOMPARE(caixas_.size(), 1);
        QCOMPARE(caixas_[0].titulo, QStringLiteral("Aviso"));
        QVERIFY(caixas_[0].texto.startsWith(QStringLiteral("Nota de saída 987654 não encontrada")));
    }
    caixas_.clear();
    // A library that cannot be loaded is an error of the host's.
    auto k = abre(QStringLiteral("QUENO"), idioma, QStringLiteral("/nao/existe/libcorvanta_patch.so"));
    QCOMPARE(caixas_.size(), 1);
    QCOMPARE(caixas_[0].titulo, QStringLiteral("Erro"));
}

// Another program holds the database's write lock when a window writes: the statement waits for it with the
// busy cursor shown, and the cursor is given back once the window answers again.
void TestHostJanela::busyCursorWhileLocked() {
    auto j = abre();
    QVERIFY(j->vinculada());
    // Opening may itself have run long enough to show it; the window answers again.
    QTRY_VERIFY(!QApplication::overrideCursor());
    sqlite3* trava = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path_).constData(), &trava), SQLITE_OK);
    QCOMPARE(sqlite3_exec(trava, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread solta([trava] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        sqlite3_exec(trava, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    QElapsedTimer relogio;
    relogio.start();
    db::Query q(host::JanelaPrincipal::alias());
    q.setSql(QStringLiteral("update QUENO_FIS.EMPRESA set RAZAO_SOCIAL = RAZAO_SOCIAL where 1 = 0"));
    q.execSql();
    const qint64 esperou = relogio.elapsed();
    // What the user sees when the statement is over and before the window handles any event.
    const QCursor* durante = QApplication::overrideCursor();
    const Qt::CursorShape forma = durante ? durante->shape() : Qt::ArrowCursor;
    solta.join();
    sqlite3_close(trava);
    QVERIFY2(esperou >= 500, qPrintable(QString::number(esperou)));
    QCOMPARE(forma, Qt::BusyCursor);
    QTRY_VERIFY(!QApplication::overrideCursor());
    // A statement that does not wait leaves the cursor alone.
    q.execSql();
    QVERIFY(!QApplication::overrideCursor());
}

int main(int argc, char** argv) {
    // The host's own application object, with its last guard.
    ui::GuardedApplication app(argc, argv);
    TestHostJanela teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_host_janela.moc"
