// Ctrl+End on the lookup dialog over a generated table of 1,000,000 rows (the first column, ROWID,
// hidden as the dialog hides it): the key goes to the grid as a person presses it, and the grid must
// reach the last row. Printed: the time from the key to the last row current, the rows read, and the
// resident memory before and at its peak (VmHWM).

#include <search/C_PesquisaGlobal5.h>

#include <corvanta/db/database.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/ui/gridview.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>

using namespace corvanta;

namespace {

// Runs one timed key press inside a modal dialog. main builds the table in a temporary SQLite
// file, attaches it as a database and arms a timer before calling Open. The timer's lambda then
// runs while Open is still waiting, presses the key, stores its readings in main's locals and
// cancels the dialog so that Open returns. The exit code is 0 only when those readings agree with
// kLinhas.
constexpr int kLinhas = 1000000;

// The recursion stops adding once x reaches kLinhas, so CODIGO runs from 1 to 1000000 without gaps
// and equals the row's position.
void criaTabela(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray sql =
        "CREATE TABLE QUENO__ITEM AS WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM s "
        "WHERE x < " +
        QByteArray::number(kLinhas) +
        ") SELECT x AS CODIGO, 'Produto ' || x || ' corte bovino resfriado' AS DESCRICAO, "
        "(x % 997) * 1.25 AS PRECO FROM s;";
    char* erro = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", erro);
        std::exit(1);
    }
    sqlite3_close(db);
}

// The key must include its colon: from "VmRSS:   51234 kB" the cut and trim leave "51234 kB",
// whose first word is returned. -1 means no reading.
long statusKb(const char* chave) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(chave))
            return l.mid(int(qstrlen(chave))).trimmed().split(' ').first().toLong();
    return -1;
}

// sendEvent delivers synchronously, so the grid's key handler has finished on return and the
// caller's timer covers it.
void tecla(QWidget* w, int key, Qt::KeyboardModifiers mod) {
    QKeyEvent press(QEvent::KeyPress, key, mod);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mod);
    QApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("itens.db"));
    criaTabela(path);
    auto host = db::openSqlite(&db::Session::defaultSession(), path);
    db::Database database(QStringLiteral("Data_Base"));
    database.attach(host.get());

    TF_PesquisaGlobal5 dlg;
    double ms = -1;
    long rssAntes = -1;
    // The -1 values make the final check fail if the lambda never runs.
    int lidas = -1, atual = -1;
    QString codigo;
    QTimer::singleShot(200, &dlg, [&] {
        dlg.DBGrid1->setFocus();
        rssAntes = statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        tecla(dlg.DBGrid1, Qt::Key_End, Qt::ControlModifier);
        ms = t.nsecsElapsed() / 1e6;
        lidas = dlg.DBGrid1->model()->rowCount();
        atual = dlg.DBGrid1->currentIndex().row();
        // Column 0 is the hidden ROWID, so CODIGO is column 1.
        codigo = dlg.DBGrid1->currentIndex().siblingAtColumn(1).data().toString();
        dlg.B_CancelaClick(nullptr);
    });
    dlg.Open(QStringLiteral("SELECT ROWID, CODIGO \"Código\", DESCRICAO \"Descrição\", PRECO \"Preço\" FROM "
                            "QUENO.ITEM ORDER BY CODIGO"),
             2, 2, 3, pgWordSearch, QString());
    const long pico = statusKb("VmHWM:");
    // Rows count from 0: the last is 999999 and, under ORDER BY CODIGO, holds code 1000000.
    const bool chegou = lidas == kLinhas && atual == kLinhas - 1 && codigo == QString::number(kLinhas);
    std::printf("Ctrl+End em %d linhas (ROWID oculta): %s\n", kLinhas,
                chegou ? "última linha alcançada" : "NÃO alcançou a última linha");
    std::printf("%-28s %12.1f\n", "tempo até a última (ms)", ms);
    std::printf("%-28s %12d\n", "linhas lidas", lidas);
    std::printf("%-28s %12s\n", "código da linha atual", qPrintable(codigo));
    std::printf("%-28s %12ld\n", "RSS antes (KB)", rssAntes);
    std::printf("%-28s %12ld\n", "RSS de pico (KB)", pico);
    return chegou ? 0 : 1;
}
