// The multiple price tables report on the demo database, small and large: the whole run to PDF (pages
// per second, peak memory), the same rows converted to PDF by LibreOffice headless when it is installed,
// and how long the preview takes to show its first page on each.

#include <demo_database.h>
#include <reports/RelatorioTabelaPreco.h>

#include <corvanta/db/database.h>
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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

using namespace corvanta;

namespace {

constexpr const char* kRolePassword = "senha-do-bench";

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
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
    Banco b;
    b.conexao = db::openSqlite(&db::Session::defaultSession(), path);
    b.base = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    b.base->attach(b.conexao.get());
    return b;
}

// The rows of the open query as a semicolon-separated file, the columns the layout prints.
bool exportarCsv(db::Query& q, const QString& arquivo, int* linhas) {
    static const QStringList colunas{
        "FAMILIA",         "GRUPO",           "CODIGO_PRODUTO",  "DESCRICAO_PRODUTO",
        "DESCRICAO_MARCA", "ESTOQUE_VOLUME",  "ESTOQUE_PESO",    "CODIGO_UNIDADE_MEDIDA",
        "PRECO_TABELA_01", "PRECO_TABELA_02", "PRECO_TABELA_03", "PRECO_TABELA_04",
        "PRECO_TABELA_05", "PRECO_TABELA_06", "PRECO_TABELA_07"};
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&f);
    out << colunas.join(QLatin1Char(';')) << '\n';
    *linhas = 0;
    // The report's query reads forward only: the export runs it again.
    if (q.isUnidirectional())
        q.open();
    for (q.first(); !q.eof(); q.next(), ++*linhas) {
        QStringList celulas;
        for (const QString& c : colunas)
            celulas << q.fieldByName(c).asString();
        out << celulas.join(QLatin1Char(';')) << '\n';
    }
    return true;
}

struct PrimeiraPagina {
    double primeiraLinha = 0;  // seconds until the query has its first row
    double primeiraPagina = 0; // seconds until the viewer shows page 1
    int paginas = 0;
};

// The preview's path: open the query, then lay the report out into a viewer that shows page 1 at once.
PrimeiraPagina primeiraPagina(const QString& banco) {
    Banco b = abrir(banco);
    reports::RelatorioTabelaPreco r;
    report::ReportViewer viewer;
    viewer.resize(1200, 800);
    viewer.show();
    viewer.setReport(&r.relatorio());
    PrimeiraPagina m;
    QElapsedTimer t;
    t.start();
    QObject::connect(&viewer, &report::ReportViewer::pageChanged, [&] {
        if (m.primeiraPagina == 0 && viewer.absolutePageNo() == 1)
            m.primeiraPagina = t.nsecsElapsed() / 1e9;
    });
    r.preparar(filtros());
    m.primeiraLinha = t.nsecsElapsed() / 1e9;
    viewer.generate();
    m.paginas = viewer.pageCount();
    return m;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    db::sqlite::setUserName(QStringLiteral("QUENO"));

    const QString pequeno = dir.filePath(QStringLiteral("pequeno.db"));
    const QString grande = dir.filePath(QStringLiteral("grande.db"));
    {
        host::demo::DemoOptions o;
        o.rolePassword = QString::fromLatin1(kRolePassword);
        o.size = host::demo::Size::Small;
        host::demo::createDemoDatabase(pequeno, o);
        o.size = host::demo::Size::Large;
        host::demo::createDemoDatabase(grande, o);
        host::demo::installServerRoutines();
    }

    // The whole run on the large database: query, layout and PDF.
    // "--keep FILE" leaves the PDF of the large run there, to be looked at.
    const QStringList args = app.arguments();
    const qsizetype keep = args.indexOf(QStringLiteral("--keep"));
    const QString pdf =
        keep > 0 && keep + 1 < args.size() ? args.at(keep + 1) : dir.filePath(QStringLiteral("precos.pdf"));
    const long antes = peakRssKb();
    int paginas = 0;
    double total = 0;
    double consulta = 0;
    double soPdf = 0;
    double soLayout = 0;
    double soPdfCpu = 0;
    int linhas = 0;
    bool lo = false;
    double loSegundos = 0;
    double loCpu = 0;
    {
        Banco b = abrir(grande);
        reports::RelatorioTabelaPreco r;
        QElapsedTimer t;
        t.start();
        r.preparar(filtros());
        consulta = t.nsecsElapsed() / 1e9;
        {
            report::PdfDevice destino(pdf, r.relatorio().name());
            r.relatorio().generate(destino);
        }
        total = t.nsecsElapsed() / 1e9;
        paginas = r.relatorio().pageNumber();

        // Layout alone, then layout and PDF, from the rows already fetched: the second is what LibreOffice
        // is compared with. The report reads forward only; here every row is fetched first and kept.
        r.consulta().setUnidirectional(false);
        r.preparar(filtros());
        r.consulta().recordCount();
        r.consulta().first();
        {
            struct Contador : report::PageSink {
                void beginDocument(const report::PageSetup&) override {}
                void addPage(report::Page&&) override {}
                void endDocument() override {}
            } contador;
            t.restart();
            r.relatorio().generate(contador);
            soLayout = t.nsecsElapsed() / 1e9;
        }
        t.restart();
        const double cpu = cpuSeconds(RUSAGE_SELF);
        {
            report::PdfDevice destino(pdf, r.relatorio().name());
            r.relatorio().generate(destino);
        }
        soPdf = t.nsecsElapsed() / 1e9;
        soPdfCpu = cpuSeconds(RUSAGE_SELF) - cpu;

        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString csv = dir.filePath(QStringLiteral("precos.csv"));
        if (!soffice.isEmpty() && exportarCsv(r.consulta(), csv, &linhas)) {
            QProcess p;
            const double filhos = cpuSeconds(RUSAGE_CHILDREN);
            t.restart();
            p.start(soffice,
                    {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                     QStringLiteral("--outdir"), dir.filePath(QStringLiteral("lo")), csv});
            lo = p.waitForFinished(-1) && p.exitCode() == 0 &&
                 QFileInfo::exists(dir.filePath(QStringLiteral("lo/precos.pdf")));
            loSegundos = t.nsecsElapsed() / 1e9;
            loCpu = cpuSeconds(RUSAGE_CHILDREN) - filhos;
        }
    }
    const long pico = peakRssKb();
    std::printf("large demo, company 1, 7 tables, family/group break: %d pages, %d rows\n", paginas, linhas);
    std::printf(
        "whole run: %.2f s (query to its first row %.2f s), %.0f pages/s, PDF %.1f MB, peak memory %.1f MB "
        "(%.1f MB before)\n",
        total, consulta, paginas / total, QFileInfo(pdf).size() / 1048576.0, pico / 1024.0, antes / 1024.0);
    std::printf(
        "from the fetched rows: layout alone %.2f s (%.0f pages/s); layout and PDF %.2f s, %.0f pages/s, "
        "processor %.2f s\n",
        soLayout, paginas / soLayout, soPdf, paginas / soPdf, soPdfCpu);
    if (!lo)
        std::printf("LibreOffice comparison: skipped (not installed, or the conversion failed)\n");
    else
        std::printf(
            "LibreOffice headless, same rows to PDF: %.2f s, processor %.2f s; ours is %.1f times as fast by "
            "the clock, %.1f by processor time (goal: 3)\n",
            loSegundos, loCpu, loSegundos / soPdf, loCpu / soPdfCpu);

    // The preview's first page, small against large.
    const PrimeiraPagina p = primeiraPagina(pequeno);
    const PrimeiraPagina g = primeiraPagina(grande);
    std::printf(
        "preview, first page shown: small %.3f s (%d pages; first row %.3f s), large %.3f s (%d pages; first "
        "row %.3f s): %.1f times (goal: within 2)\n",
        p.primeiraPagina, p.paginas, p.primeiraLinha, g.primeiraPagina, g.paginas, g.primeiraLinha,
        g.primeiraPagina / p.primeiraPagina);
    std::printf("  after the first row: small %.3f s, large %.3f s: %.1f times\n",
                p.primeiraPagina - p.primeiraLinha, g.primeiraPagina - g.primeiraLinha,
                (g.primeiraPagina - g.primeiraLinha) / (p.primeiraPagina - p.primeiraLinha));
    return 0;
}
