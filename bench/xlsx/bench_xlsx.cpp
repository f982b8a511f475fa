// 100,000 rows x 20 columns (integers, floats, date-times, texts) written to .xlsx through the
// platform's Workbook and through a plain libxlsxwriter loop over the same values, in the same run:
// the best of three timings each, their ratio (goal: within 1.2) and each one's peak memory. Every
// run goes in a child process of its own, so that its peak resident size is its own.

#include <corvanta/core/variant.h>
#include <corvanta/xlsx/workbook.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <xlsxwriter.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Both writers number data rows from 1 to rowCount inclusive, since row 0 holds the headings; each
// sheet therefore has 100,001 rows.
constexpr int rowCount = 100000;
constexpr int columnCount = 20;
// Entries in each pool of ready-made values. The 700,000 text cells and 300,000 date-time cells
// pick from these by index, so the values' own memory stays small beside what the writers use.
constexpr int poolSize = 4096;

// Column kinds: 5 integers, 5 floats, 3 date-times, 7 texts.
enum class Kind { Integer, Float, DateTime, Text };
// Both writers ask here, so moving a bound changes both workbooks alike. Each test relies on the
// ones before it: column 10 fails the first two and is a date-time, column 13 falls through to
// text.
Kind kindOf(int col) {
    if (col < 5)
        return Kind::Integer;
    if (col < 10)
        return Kind::Float;
    if (col < 13)
        return Kind::DateTime;
    return Kind::Text;
}

// The values, made once per run so that both loops spend nothing on making them.
struct Values {
    QVector<QString> texts;
    QVector<QByteArray> utf8;
    QVector<QDateTime> dates;
    QVector<lxw_datetime> lxwDates;
    // Fills the four pools in step: one index means the same text in texts and utf8, and the same
    // moment in dates and lxwDates. That keeps the cells of the two workbooks equal although each
    // writer takes its own types.
    Values() {
        const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
        for (int i = 0; i < poolSize; ++i) {
            texts << QStringLiteral("Produto cárneo resfriado número %1 - Frigorífico Modelo").arg(i);
            utf8 << texts.last().toUtf8();
            // Steps of one hour and seven seconds: entry 0 is exactly midnight, entry 1 is
            // 01:00:07.
            const QDateTime dt = base.addSecs(qint64(i) * 3607);
            dates << dt;
            lxwDates << lxw_datetime{dt.date().year(), dt.date().month(),  dt.date().day(),
                                     dt.time().hour(), dt.time().minute(), double(dt.time().second())};
        }
    }
    // Row 1, column 10 gives 31 + 70 = 101. As 31 is odd and the pool size a power of two, 4,096
    // consecutive rows of a column use each entry once. The largest sum here, 3,100,133, fits an
    // int; a greater rowCount must keep it so.
    static int at(int row, int col) { return (row * 31 + col * 7) % poolSize; }
    static double number(int row, int col) { return row * 1.25 + col * 0.001; }
};

void writePlatform(const QString& file) {
    Values v;
    corvanta::xlsx::Workbook book(file);
    corvanta::xlsx::Worksheet& sheet = book.addWorksheet(QStringLiteral("Relatório"));
    // An empty second sheet, which writePlain adds too, so that both files have the same sheets.
    book.addWorksheet();
    for (int c = 0; c < columnCount; ++c)
        sheet.writeText(0, c, QStringLiteral("COLUNA_%1").arg(c));
    for (int r = 1; r <= rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            switch (kindOf(c)) {
            case Kind::Integer:
                // At most 100,000 * 5 = 500,000, which a double holds exactly.
                sheet.writeNumber(r, c, double(qint64(r) * (c + 1)));
                break;
            case Kind::Float:
                sheet.writeNumber(r, c, Values::number(r, c));
                break;
            case Kind::DateTime:
                sheet.writeDateTime(r, c, v.dates[Values::at(r, c)]);
                break;
            case Kind::Text:
                sheet.writeText(r, c, v.texts[Values::at(r, c)]);
                break;
            }
    // Saving belongs to the measured time, as workbook_close does in writePlain.
    book.save();
}

void writePlain(const QString& file) {
    Values v;
    const QByteArray name = file.toUtf8();
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps only the current row in memory and writes texts into the
    // cells instead of a shared table. Rows must then be written in ascending order.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Relatório");
    workbook_add_worksheet(book, nullptr);
    lxw_format* dateOnly = workbook_add_format(book);
    format_set_num_format(dateOnly, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    for (int c = 0; c < columnCount; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c),
                               QStringLiteral("COLUNA_%1").arg(c).toUtf8().constData(), nullptr);
    // Rows are the outer loop because of constant_memory: once a later row is begun, an earlier
    // one can no longer be written.
    for (int r = 1; r <= rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            switch (kindOf(c)) {
            case Kind::Integer:
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), double(qint64(r) * (c + 1)),
                                       nullptr);
                break;
            case Kind::Float:
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), Values::number(r, c), nullptr);
                break;
            case Kind::DateTime: {
                // A copy, because the library takes a pointer to a non-const lxw_datetime.
                lxw_datetime dt = v.lxwDates[Values::at(r, c)];
                // Pool entry 0, at 00:00:00, gets the date-only format; entry 1, at 01:00:07,
                // shows its time as well.
                const bool midnight = dt.hour == 0 && dt.min == 0 && dt.sec == 0;
                worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &dt,
                                         midnight ? dateOnly : dateTime);
                break;
            }
            case Kind::Text:
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       v.utf8[Values::at(r, c)].constData(), nullptr);
                break;
            }
    // Closing is what assembles the file and frees the workbook. On failure the child ends before
    // it sends its time, so the parent's read comes up short and the benchmark stops.
    if (workbook_close(book) != LXW_NO_ERROR)
        std::exit(2);
}

// One run's result: the time comes through the pipe, the peak from the kernel and the size from
// the finished file.
struct Run {
    double seconds = 0;
    long peakKiB = 0;
    qint64 bytes = 0;
};

// Runs one writer in a child process: its time (measured inside) and its peak resident size.
Run runChild(void (*writer)(const QString&), const QString& file) {
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    // If fork fails, pid is -1 and the parent's path follows: with no writer left on the pipe, the
    // read returns nothing and the program exits with 1.
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        QElapsedTimer t;
        // Started after the fork, so the cost of making the process is left out; building Values
        // is counted for both writers.
        t.start();
        writer(file);
        const double s = t.nsecsElapsed() / 1e9;
        if (write(fds[1], &s, sizeof s) != sizeof s)
            _exit(1);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(0);
    }
    // The parent must drop its own write end, or the read below would wait forever when the child
    // dies without sending.
    close(fds[1]);
    Run run;
    if (read(fds[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds)
        std::exit(1);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, whereas RUSAGE_CHILDREN would give the largest
    // over all children so far.
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);
    run.peakKiB = usage.ru_maxrss;
    run.bytes = QFileInfo(file).size();
    return run;
}

} // namespace

int main() {
    QTemporaryDir dir;
    Run platform, plain;
    // Higher than a real run, so the first result replaces it.
    platform.seconds = plain.seconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        // Alternated, so that a slow moment of the machine touches both.
        const Run a = runChild(writePlatform, dir.filePath(QStringLiteral("platform.xlsx")));
        const Run b = runChild(writePlain, dir.filePath(QStringLiteral("plain.xlsx")));
        // The whole Run is taken, so the printed peak and file size belong to the fastest run and
        // are not minima of their own.
        if (a.seconds < platform.seconds)
            platform = a;
        if (b.seconds < plain.seconds)
            plain = b;
    }
    std::printf("xlsx: %d rows x %d columns, best of 3\n", rowCount, columnCount);
    std::printf("  Workbook (platform)   %7.3f s  peak %7.1f MiB  file %6.1f MiB\n", platform.seconds,
                platform.peakKiB / 1024.0, platform.bytes / 1048576.0);
    std::printf("  plain libxlsxwriter   %7.3f s  peak %7.1f MiB  file %6.1f MiB\n", plain.seconds,
                plain.peakKiB / 1024.0, plain.bytes / 1048576.0);
    // Below 1 the platform is the faster one: 0.9 s against 1.0 s prints 0.900. The goal is only
    // printed; the exit code stays 0 when it is missed.
    std::printf("  ratio platform/plain  %7.3f (goal <= 1.2)\n", platform.seconds / plain.seconds);
    return 0;
}
