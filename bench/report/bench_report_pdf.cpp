// A 100,000-row grouped report laid out and written to PDF: pages per second and peak memory, and,
// when LibreOffice is installed, the same rows converted to PDF by it in the same run.

#include <corvanta/report/datasource.h>
#include <corvanta/report/device.h>
#include <corvanta/report/report.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

using namespace corvanta;
using namespace corvanta::report;

namespace {

// Group and family are worked out from the row index by integer division, so these three constants
// fix the breaks: 100000 rows make 200 groups of 500 and 20 families of 10 groups.
constexpr int rowCount = 100000;
constexpr int rowsPerGroup = 500;
constexpr int groupsPerFamily = 10;

// The order matters: a column's position here is the index that value() switches on, and the CSV
// export writes its header and its cells in this same order.
const QStringList columns{"FAMILIA",         "GRUPO",           "CODIGO_PRODUTO",  "DESCRICAO_PRODUTO",
                          "DESCRICAO_MARCA", "ESTOQUE_VOLUME",  "ESTOQUE_PESO",    "CODIGO_UNIDADE_MEDIDA",
                          "PRECO_TABELA_01", "PRECO_TABELA_02", "PRECO_TABELA_03", "P_EMPRESA",
                          "P_USUARIO"};

// Rows made as they are read, so that the measure is the report's memory, not the data's.
class SyntheticRows : public DataSource {
public:
    void first() override { i_ = 0; }
    void next() override { ++i_; }
    // next() has no bound of its own, so this test is what ends a reading loop.
    bool eof() const override { return i_ >= rowCount; }
    QStringList fieldNames() const override { return columns; }
    // Row 5000, for example, is in group 10 and family 1, printed as "11 - Grupo 11" and "2 -
    // Família 2". Every seventh row has no brand, and each row lacks exactly one of its three
    // prices: row 0 the one in column 8, row 1 column 9, row 2 column 10. Row 1, column 8 gives 10
    // + 0.0731 + 8 = 18.0731.
    core::Variant value(int c) const override {
        const int group = i_ / rowsPerGroup;
        const int family = group / groupsPerFamily;
        switch (c) {
        case 0:
            return QStringLiteral("%1 - Família %1").arg(family + 1);
        case 1:
            return QStringLiteral("%1 - Grupo %1").arg(group + 1);
        case 2:
            return qint64(100000 + i_);
        case 3:
            return QStringLiteral("Produto cárneo resfriado número %1").arg(i_ + 1);
        case 4:
            return i_ % 7 == 0 ? core::Variant() : core::Variant(QStringLiteral("Marca %1").arg(i_ % 13));
        case 5:
            return qint64(i_ % 97);
        case 6:
            return (i_ % 1013) * 12.345;
        case 7:
            return QStringLiteral("KG");
        case 8:
        case 9:
        case 10:
            return (i_ % 3 == c - 8) ? core::Variant() : core::Variant(10.0 + (i_ % 500) * 0.0731 + c);
        case 11:
            return QStringLiteral("1 - Frigorífico Modelo Ltda");
        case 12:
            return QStringLiteral("OPERADOR");
        }
        return {};
    }

private:
    int i_ = 0;
};

class CountingSink : public PageSink {
public:
    void beginDocument(const PageSetup&) override {}
    // The page is counted and not stored, so this sink adds no page memory to the layout figure.
    void addPage(Page&& page) override {
        ++pages;
        items += qint64(page.items.size());
    }
    void endDocument() override {}
    int pages = 0;
    qint64 items = 0;
};

// Processor seconds (user and system) of this process, or of its finished children: unlike the
// wall clock, not stretched when other work shares the machine.
double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    // Seconds and microseconds are summed apart: 1.6 s user and 0.7 s system give 1 + 1.3 = 2.3.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The kernel's high-water mark, in kilobytes on Linux. It never falls, so a later reading includes
// the peak of all that ran before it.
long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The result means something only when ok is true: the failure paths return 0, and cpu is set only
// after the process has exited with code 0.
double libreOfficeSeconds(const QString& dir, bool& ok, double& cpu) {
    ok = false;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return 0;
    const QString csv = QDir(dir).filePath(QStringLiteral("rows.csv"));
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    QTextStream out(&f);
    SyntheticRows rows;
    out << columns.join(QLatin1Char(';')) << '\n';
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList cells;
        for (int c = 0; c < columns.size(); ++c)
            cells << rows.value(c).toString();
        // Cells go out unquoted, which works because no generated value holds a semicolon or a
        // line break.
        out << cells.join(QLatin1Char(';')) << '\n';
    }
    // Closing flushes the text stream into the file, so the converter finds every row there. The
    // clock starts after this and leaves the export out.
    f.close();
    QElapsedTimer t;
    t.start();
    const double childCpu = cpuSeconds(RUSAGE_CHILDREN);
    QProcess p;
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), dir, csv});
    // The -1 waits without a time limit. The wait also reaps the child, and RUSAGE_CHILDREN counts
    // only children that have been waited for.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return 0;
    ok = QFile::exists(QDir(dir).filePath(QStringLiteral("rows.pdf")));
    cpu = cpuSeconds(RUSAGE_CHILDREN) - childCpu;
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so the default has to be
    // set before it; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;

    Report report;
    report.load(QStringLiteral(CORVANTA_BENCH_LAYOUT));
    SyntheticRows rows;
    // Both generate() calls below read this one object, and nothing here rewinds it between them.
    report.setDataSource(&rows);

    QElapsedTimer t;
    t.start();
    CountingSink counter;
    report.generate(counter);
    const double layoutSeconds = t.elapsed() / 1000.0;
    // Read before the PDF run, which could raise the mark.
    const long layoutPeak = peakRssKb();

    // "--keep FILE" writes the PDF there, to be looked at.
    const QStringList args = app.arguments();
    // Index 0 is the program itself and -1 means absent, hence keep > 0 below. With no file name
    // after it, the PDF goes to the temporary directory, which is deleted at exit.
    const qsizetype keep = args.indexOf(QStringLiteral("--keep"));
    const QString pdfFile =
        keep > 0 && keep + 1 < args.size() ? args.at(keep + 1) : dir.filePath(QStringLiteral("report.pdf"));
    t.restart();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    {
        // The inner scope destroys the device before the clock is read, so its closing work counts
        // in the time and comes before the file size is taken.
        PdfDevice pdf(pdfFile, report.name());
        report.generate(pdf);
    }
    const double pdfSeconds = t.elapsed() / 1000.0;
    const double pdfCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    const long pdfPeak = peakRssKb();

    std::printf("rows: %d, pages: %d, primitives: %lld\n", rowCount, counter.pages, counter.items);
    std::printf("layout only: %.2f s, %.0f pages/s, peak memory %.1f MB\n", layoutSeconds,
                counter.pages / layoutSeconds, layoutPeak / 1024.0);
    // Pages are those counted in the layout run, while the time covers layout and PDF together.
    std::printf(
        "to PDF: %.2f s, %.0f pages/s, %.0f rows/s, file %.1f MB, peak memory %.1f MB; processor %.2f s, "
        "%.0f pages/s\n",
        pdfSeconds, counter.pages / pdfSeconds, rowCount / pdfSeconds, QFileInfo(pdfFile).size() / 1048576.0,
        pdfPeak / 1024.0, pdfCpu, counter.pages / pdfCpu);

    bool ok = false;
    // Looked up here as well, to tell a missing program from a failed conversion.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        std::printf("LibreOffice comparison: skipped: LibreOffice not installed\n");
    } else {
        double loCpu = 0;
        const double lo = libreOfficeSeconds(dir.path(), ok, loCpu);
        if (!ok)
            std::printf("LibreOffice comparison: skipped: the conversion failed\n");
        else
            std::printf("LibreOffice headless, same rows to PDF: %.2f s, processor %.2f s; ours is %.1f "
                        "times as fast "
                        "by the clock, %.1f by processor time (goal: 4, and 800 pages/s)\n",
                        lo, loCpu, lo / pdfSeconds, loCpu / pdfCpu);
    }
    return 0;
}
