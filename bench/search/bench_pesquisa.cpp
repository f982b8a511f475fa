// The lookup dialog over a generated table of 10,000 and of 1,000,000 rows: the time from Open to the
// first painted rows of the grid against the time to read every row of the same statement, and the
// resident memory at first paint. Each size runs in a child process of its own, so that its memory is
// its own. Goals: first paint at least 100 times faster than the full read; 1M within 1.5 times of 10k;
// memory at first paint independent of the row count.

#include <search/C_PesquisaGlobal5.h>

#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/ui/application.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvanta;

namespace {

const QString kSql =
    QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\", PRECO \"Preço\" FROM QUENO.ITEM");
constexpr int kRodadas = 7;

void criaTabela(const QString& path, int linhas) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray sql =
        "CREATE TABLE QUENO__ITEM AS WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM s "
        "WHERE x < " +
        QByteArray::number(linhas) +
        ") SELECT x AS CODIGO, 'Produto ' || x || ' corte bovino resfriado' AS DESCRICAO, "
        "(x % 997) * 1.25 AS PRECO FROM s;";
    char* erro = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", erro);
        std::exit(1);
    }
    sqlite3_close(db);
}

long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Catches the first paint of the grid that shows rows, then cancels the dialog.
class PrimeiraPintura : public QObject {
public:
    PrimeiraPintura(TF_PesquisaGlobal5* d, QElapsedTimer* t) : d_(d), t_(t) {}
    double ms = -1;
    long rss = -1;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !visto_ && d_->DBGrid1->model()->rowCount() > 0) {
            visto_ = true;
            // Measured once this paint has drawn the rows.
            QTimer::singleShot(0, d_, [this] {
                ms = t_->nsecsElapsed() / 1e6;
                rss = rssKb();
                d_->B_CancelaClick(nullptr);
            });
        }
        return false;
    }

private:
    TF_PesquisaGlobal5* d_;
    QElapsedTimer* t_;
    bool visto_ = false;
};

// One size, in this process: prints "paint_ms rss_kb full_ms rows".
int medir(const QString& path) {
    auto host = db::openSqlite(&db::Session::defaultSession(), path);
    db::Database database(QStringLiteral("Data_Base"));
    database.attach(host.get());
    TF_PesquisaGlobal5 dlg;
    std::vector<double> pinturas;
    long rss = -1;
    for (int i = 0; i < kRodadas; ++i) {
        QElapsedTimer t;
        PrimeiraPintura p(&dlg, &t);
        dlg.DBGrid1->viewport()->installEventFilter(&p);
        t.start();
        dlg.Open(kSql, 1, 2, 3, pgWordSearch, QString());
        dlg.DBGrid1->viewport()->removeEventFilter(&p);
        pinturas.push_back(p.ms);
        if (i == 0)
            rss = p.rss;
    }
    std::vector<double> leituras;
    int linhas = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        db::Query q;
        q.setUnidirectional(true);
        q.setSql(
            QStringList{"SELECT * FROM (", kSql, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"});
        q.open();
        linhas = 0;
        while (!q.eof()) {
            for (int c = 0; c < q.fieldCount(); ++c)
                (void)q.field(c).value();
            ++linhas;
            q.next();
        }
        leituras.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%.3f %ld %.3f %d\n", mediana(pinturas), rss, mediana(leituras), linhas);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--medir"))
        return medir(args[2]);

    QTemporaryDir dir;
    struct Linha {
        int linhas;
        double pintura, leitura;
        long rss;
    };
    std::vector<Linha> res;
    for (int n : {10000, 1000000}) {
        const QString path = dir.filePath(QStringLiteral("itens%1.db").arg(n));
        criaTabela(path, n);
        QProcess p;
        p.start(app.applicationFilePath(), {QStringLiteral("--medir"), path});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (p.exitCode() != 0 || f.size() != 4) {
            std::fprintf(stderr, "medição falhou: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        res.push_back({f[3].toInt(), f[0].toDouble(), f[2].toDouble(), f[1].toLong()});
    }
    std::printf("%-10s %16s %16s %10s %18s\n", "linhas", "1a pintura (ms)", "leitura (ms)", "razão",
                "RSS 1a pintura (KB)");
    for (const Linha& l : res)
        std::printf("%-10d %16.2f %16.2f %9.0fx %18ld\n", l.linhas, l.pintura, l.leitura,
                    l.leitura / l.pintura, l.rss);
    std::printf("1a pintura 1M / 10k: %.2f (meta <= 1.5); leitura / 1a pintura em 1M: %.0fx (meta >= 100); "
                "RSS 1M - 10k: %ld KB\n",
                res[1].pintura / res[0].pintura, res[1].leitura / res[1].pintura, res[1].rss - res[0].rss);
    return 0;
}
