// The multiple price tables report (VEN119) on the demo database at its three sizes: peak memory of the
// batch run to PDF (each size in a process of its own, so that each peak is its own), and on the large
// database the preview: time to its first page, memory while it is shown and after it is closed.
//
// The demo databases take a while to make (the large one a minute or more): with
// CORVANTA_BENCH_DEMO_DIR set, small.db, medium.db and large.db there are used (`corvanta-host init-demo
// --db DIR/large.db --size large`), and made there when missing. `bench_price_report_memory --plano DB`
// prints the statement as SQLite runs it and its plan; `--consulta DB` times it to its first row;
// `--lote-sem-pdf DB` runs the batch with its pages dropped, to tell the PDF writer's memory apart.

#include <demo_database.h>
#include <reports/RelatorioTabelaPreco.h>

#include <corvanta/db/database.h>
#include <corvanta/db/dialect/dialect.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/report/device.h>
#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>

using namespace corvanta;

namespace {

constexpr double kGoalBatchMb = 64;
constexpr double kGoalPreviewMb = 200;
constexpr double kGoalFirstPageS = 1.0;

// A figure of /proc/self/status in MB ("VmHWM", the peak resident size; "VmRSS", the resident size now).
double statusMb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

reports::FiltrosTabelaPreco filtros() {
    reports::FiltrosTabelaPreco f;
    f.codigoEmpresa = 1;
    // Every table of the company in a slot, as a price list for the sales team would be run.
    const char* tabelas[] = {"1", "2", "3", "4", "5", "6", "8"};
    for (int i = 0; i < reports::kNumeroTabelas; ++i)
        f.tabelas[size_t(i)] = QString::fromLatin1(tabelas[i]);
    f.quebra = 1;
    return f;
}

struct Banco {
    std::unique_ptr<db::Connection> conexao;
    std::unique_ptr<db::Database> base;
};

Banco abrir(const QString& path) {
    db::sqlite::setUserName(QStringLiteral("QUENO"));
    host::demo::installServerRoutines();
    Banco b;
    b.conexao = db::openSqlite(&db::Session::defaultSession(), path);
    b.base = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    b.base->attach(b.conexao.get());
    return b;
}

// Takes the pages and keeps none: the batch without its PDF writer, to tell the writer's memory from
// the statement's and the layout's.
struct Descarte : report::PageSink {
    void beginDocument(const report::PageSetup&) override {}
    void addPage(report::Page&&) override {}
    void endDocument() override {}
};

// Child: the batch run to PDF, as `corvanta-host relatorio-precos --device pdf` makes it (with no PDF
// given, the pages are dropped). Also prints SQLite's own peak heap.
int lote(const QString& banco, const QString& pdf) {
    Banco b = abrir(banco);
    const double antes = statusMb("VmHWM");
    sqlite3_memory_highwater(1);
    reports::RelatorioTabelaPreco r;
    QElapsedTimer t;
    t.start();
    r.preparar(filtros());
    if (pdf.isEmpty()) {
        Descarte destino;
        r.relatorio().generate(destino);
    } else {
        report::PdfDevice destino(pdf, r.relatorio().name());
        r.relatorio().generate(destino);
    }
    std::printf("%d %d %.1f %.1f %.2f %.1f\n", r.relatorio().pageNumber(), r.consulta().recNo(),
                statusMb("VmHWM"), antes, t.nsecsElapsed() / 1e9, sqlite3_memory_highwater(0) / 1048576.0);
    return 0;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The statement alone, to its first row, three times: clock and processor seconds of each.
int consulta(const QString& banco) {
    Banco b = abrir(banco);
    reports::RelatorioTabelaPreco r;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuSeconds();
        r.preparar(filtros());
        std::printf("%.3f %.3f ", t.nsecsElapsed() / 1e9, cpuSeconds() - cpu);
    }
    std::printf("\n");
    return 0;
}

// Child: the preview of the large database; the time to page 1, the memory while shown and after.
int previa(const QString& banco) {
    Banco b = abrir(banco);
    reports::RelatorioTabelaPreco r;
    const double inicio = statusMb("VmRSS");
    double primeira = 0;
    double primeiraCpu = 0;
    int paginas = 0;
    double mostrando = 0;
    {
        report::ReportViewer viewer;
        viewer.resize(1200, 800);
        viewer.show();
        viewer.setReport(&r.relatorio());
        QElapsedTimer t;
        t.start();
        const double cpu = cpuSeconds();
        QObject::connect(&viewer, &report::ReportViewer::pageChanged, [&] {
            if (primeira == 0 && viewer.absolutePageNo() == 1) {
                primeira = t.nsecsElapsed() / 1e9;
                primeiraCpu = cpuSeconds() - cpu;
            }
        });
        r.preparar(filtros());
        viewer.generate();
        paginas = viewer.pageCount();
        // Paging through the report as a user would, to the end and back.
        viewer.lastPage();
        viewer.viewport()->grab();
        viewer.firstPage();
        viewer.viewport()->grab();
        QCoreApplication::processEvents();
        mostrando = statusMb("VmRSS");
    }
    QCoreApplication::processEvents();
    const double fechada = statusMb("VmRSS");
    std::printf("%d %.3f %.1f %.1f %.1f %.1f %.3f\n", paginas, primeira, inicio, mostrando, statusMb("VmHWM"),
                fechada, primeiraCpu);
    return 0;
}

// The statement as SQLite runs it, and its plan (EXPLAIN QUERY PLAN), with the binds typed as the report
// binds them.
int plano(const QString& banco) {
    Banco b = abrir(banco);
    sqlite3* h = db::sqlite::nativeHandle(b.conexao.get());
    const db::dialect::Catalog catalogo = db::dialect::readCatalog(h);
    db::dialect::TranslationContext contexto;
    contexto.catalog = &catalogo;
    for (const char* n :
         {"codigo_empresa", "codigo_almoxarifado", "quebra", "ordem_produto", "listar_itens_com_estoque"})
        contexto.binds.insert(QString::fromLatin1(n), db::dialect::ValueType::Number);
    for (int i = 1; i <= reports::kNumeroTabelas; ++i)
        contexto.binds.insert(QStringLiteral("tabela%1").arg(i), db::dialect::ValueType::Text);
    const db::dialect::Translation t =
        db::dialect::translateToSqlite(reports::sqlRelatorio().join(QLatin1Char('\n')), contexto);
    const QString ultimo = t.statements.last();
    std::printf("%s\n\n", qPrintable(ultimo));
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("EXPLAIN QUERY PLAN ") + ultimo.toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::printf("%s\n", sqlite3_errmsg(h));
        return 1;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        std::printf("%d %d %s\n", sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return 0;
}

QString criarSeFaltar(const QString& pasta, const QString& nome, host::demo::Size tamanho) {
    const QString path = QDir(pasta).filePath(nome);
    if (!QFileInfo::exists(path)) {
        std::printf("(making %s)\n", qPrintable(path));
        std::fflush(stdout);
        host::demo::DemoOptions o;
        o.rolePassword = QStringLiteral("senha-do-bench");
        o.size = tamanho;
        host::demo::createDemoDatabase(path, o);
    }
    return path;
}

QStringList filho(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--lote"))
        return lote(args.at(2), args.at(3));
    if (args.size() == 3 && args.at(1) == QLatin1String("--lote-sem-pdf"))
        return lote(args.at(2), QString());
    if (args.size() == 3 && args.at(1) == QLatin1String("--previa"))
        return previa(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--consulta"))
        return consulta(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--plano"))
        return plano(args.at(2));

    QTemporaryDir tmp;
    const QString pasta = qEnvironmentVariableIsEmpty("CORVANTA_BENCH_DEMO_DIR")
                              ? tmp.path()
                              : qEnvironmentVariable("CORVANTA_BENCH_DEMO_DIR");
    const struct {
        const char* nome;
        host::demo::Size tamanho;
    } tamanhos[] = {{"small", host::demo::Size::Small},
                    {"medium", host::demo::Size::Medium},
                    {"large", host::demo::Size::Large}};
    std::printf("VEN119 batch to PDF, company 1, 7 tables, family/group break: peak memory of the process\n");
    QString grande;
    for (const auto& t : tamanhos) {
        const QString banco =
            criarSeFaltar(pasta, QString::fromLatin1(t.nome) + QStringLiteral(".db"), t.tamanho);
        grande = banco;
        const QStringList r =
            filho({QStringLiteral("--lote"), banco, tmp.filePath(QStringLiteral("precos.pdf"))});
        if (r.size() != 6) {
            std::printf("  %-6s failed\n", t.nome);
            continue;
        }
        const double pico = r.at(2).toDouble();
        std::printf(
            "  %-6s %6d rows %5d pages: peak %.1f MB (%.1f MB before the report; SQLite's heap %.1f MB), "
            "%.2f s  (goal: <= %.0f MB, flat)%s\n",
            t.nome, r.at(1).toInt(), r.at(0).toInt(), pico, r.at(3).toDouble(), r.at(5).toDouble(),
            r.at(4).toDouble(), kGoalBatchMb, pico <= kGoalBatchMb ? "" : "  OVER");
    }

    const QStringList p = filho({QStringLiteral("--previa"), grande});
    if (p.size() != 7) {
        std::printf("preview on the large database: failed\n");
        return 1;
    }
    std::printf("VEN119 preview, large database, %d pages:\n", p.at(0).toInt());
    std::printf("  first page shown after %.3f s, processor %.3f s (goal: <= %.1f s)\n", p.at(1).toDouble(),
                p.at(6).toDouble(), kGoalFirstPageS);
    std::printf(
        "  resident memory: %.1f MB before, %.1f MB while shown (peak %.1f MB; goal: <= %.0f MB), %.1f MB "
        "after it closed\n",
        p.at(2).toDouble(), p.at(3).toDouble(), p.at(4).toDouble(), kGoalPreviewMb, p.at(5).toDouble());
    return 0;
}
