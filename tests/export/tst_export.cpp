/*
 * Runs the spreadsheet and PDF exports, the functions that open a file in an office program, and
 * the export dialog against a small SQLite table, then checks the files by reading them back.
 * Message boxes never wait for a user: a responder installed in initTestCase records each request
 * in boxes and replies through answer. Fake programs on a replaced PATH show which command was
 * started and with which file. The boxes, the handled exceptions, the answer and PATH are shared
 * between tests, so init resets them before each test and each data row.
 */
#include "../forms/controls_visible.h"
#include "xlsxreader.h"

#include "forms/C_Print_Form5.h"
#include "forms/U_RelatorioExportar.h"

#include <corvanta/core/format.h>
#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/report/datasource.h>
#include <corvanta/report/report.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/messagebox.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <sqlite3.h>

#include <stdexcept>

using corvanta::ui::Application;
using corvanta::ui::MessageBoxRequest;
using corvanta::ui::ModalResult;
using corvanta::ui::MsgButton;
using corvanta::ui::MsgType;
using xlsxreader::Cell;
namespace patch = corvanta::patch;

namespace {

// These texts are compared character by character with what the exports show, including the
// carriage returns and the space before them.
const QString kPergunta = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString kErroPlanilha = QStringLiteral(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");
const QString kSemPrograma =
    QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes "
                   "softwares estão instalado!");

// One fixed title and one field bound to DESCRICAO. The PDF test searches the extracted text for
// this caption and for the row values, so changing either side means changing both.
const char* const kReportXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="rptTeste" fontName="Arial" fontSize="10">
  <pageHeader name="cabecalho" height="10">
    <label name="lblTitulo" left="0" top="0" width="120" caption="Relatório de preços exportado"/>
  </pageHeader>
  <detail name="detalhe" height="6">
    <dbText name="txtDescricao" left="0" top="0" width="80" dataField="DESCRICAO"/>
  </detail>
</report>)";

// A missing file and an empty file both give an empty array. The polling checks on aberto.log rely
// on this: until the started script has written it, the comparison just fails and is tried again.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder must already exist. A failed QVERIFY marks the test as failed but returns only from
// this helper, so the caller goes on running.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace

// QTest runs the private slots in the order they are declared, which also fixes the order in which
// the tests put their files into the shared folder. File names therefore differ from test to test,
// except for files that are never written.
class TstExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the folder that holds its file. Queries are
    // not handed this object, yet it has to exist before query() opens one.
    std::unique_ptr<corvanta::db::Database> database;
    // In the order shown, so an index tells which question came first.
    QList<MessageBoxRequest> boxes;
    // An empty function means every box is answered with No, so an export neither overwrites after
    // a question nor opens the workbook unless a test asks for it.
    std::function<ModalResult(const MessageBoxRequest&)> answer;
    // Messages of exceptions that reached the application's handler. Tests that expect none check
    // that it is empty.
    QStringList handled;
    // PATH as it was at the start. Tests replace it completely to control which programs can be
    // found.
    QByteArray savedPath;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Files of a folder other than the given ones: a temporary file left behind shows up here.
    static QStringList filesIn(const QString& folder) {
        // Hidden files are included because a temporary file may start with a dot. The list is
        // sorted so that two of them can be compared directly, and a folder that does not exist
        // gives an empty list.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The query comes back open and on its first record. Tests use this position: recNo() still 1
    // means that the export read nothing, eof() that it went through all rows.
    std::unique_ptr<corvanta::db::Query> query(const QString& sql) {
        auto q = std::make_unique<corvanta::db::Query>();
        q->setSql(sql);
        q->open();
        return q;
    }

    // A folder holding fake office programs that record how they were started.
    QString fakePrograms(const QStringList& names) {
        // The folder name is built from the program names, for example bin-libreoffice-xdg-open,
        // so each combination gets its own folder and no script of another test can be found by
        // accident.
        const QString bin = path(QStringLiteral("bin-") + names.join('-'));
        QDir().mkpath(bin);
        for (const QString& name : names) {
            const QString script = bin + '/' + name;
            // The script writes its own name without the folder, a space and its first argument.
            // It uses only the shell's printf, so it works even though PATH holds nothing but the
            // fake folder. Only %1 is replaced by arg(); the %s marks stay for printf.
            writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s %s' \"${0##*/}\" \"$1\" > \"%1\"\n")
                                  .arg(path(QStringLiteral("aberto.log")))
                                  .toUtf8());
            // Without the execute permission the script would not be found as a program.
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return bin;
    }

    // The report is given the address of rows, so rows must outlive it. Callers declare rows
    // first, which destroys the report before its data.
    std::unique_ptr<corvanta::report::Report> report(corvanta::report::RowsDataSource& rows) {
        auto r = std::make_unique<corvanta::report::Report>();
        r->loadFromData(kReportXml);
        r->setDataSource(&rows);
        return r;
    }

    // The argument "-" sends the text to standard output instead of a file. If the program cannot
    // be started the result is empty, which is why the caller looks for it first.
    static QString pdfText(const QString& file) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase() {
        savedPath = qgetenv("PATH");
        // Number and date texts depend on these global settings. exportar_excel decides the cell
        // type from such texts, so the tests need the defaults.
        corvanta::core::formatSettings() = corvanta::core::FormatSettings();
        Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { handled.append(corvanta::ui::exceptionMessage(e)); });
        // The request is recorded before answer runs, so boxes is complete even inside the answer
        // function.
        corvanta::ui::setMessageBoxResponder([this](const MessageBoxRequest& r) {
            boxes.append(r);
            return answer ? answer(r) : ModalResult::No;
        });
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path("t.db").toUtf8().constData(), &db), SQLITE_OK);
        // Each row covers a case: a date with a time of day, a timestamp at midnight beside a text
        // made of digits, and null texts. The third row has codigo 3, the value on which the
        // failing queries stumble.
        QCOMPARE(
            sqlite3_exec(db,
                         "CREATE TABLE item (codigo INTEGER, preco REAL, emissao DATE, registro TIMESTAMP,"
                         " descricao TEXT, obs TEXT);"
                         "INSERT INTO item VALUES"
                         " (1, 12.5, '2024-03-05', '2024-03-05 14:30:00', 'Costela bovina resfriada', NULL),"
                         " (2, -0.25, '2023-12-31', '2023-12-31 00:00:00', '00123', 'x'),"
                         " (3, 7, '2024-01-01', '2024-01-01 06:00:00', 'Cupim', NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        // The plain SQLite connection is only needed to create the table; it is closed before the
        // Database object is pointed at the same file.
        sqlite3_close(db);
        database = std::make_unique<corvanta::db::Database>("Data_Base");
        database->setParams({"SERVER NAME=sqlite:" + path("t.db")});
    }

    // The log has to go as well. A line left by an earlier test could satisfy a polling check
    // before the new program has even started.
    void init() {
        boxes.clear();
        handled.clear();
        answer = nullptr;
        qputenv("PATH", savedPath);
        QFile::remove(path(QStringLiteral("aberto.log")));
    }

    // The responder captures this object, so it is removed while the object still exists. Forms
    // still owned by the application are freed last.
    void cleanupTestCase() {
        qputenv("PATH", savedPath);
        corvanta::ui::setMessageBoxResponder({});
        database.reset();
        Application::instance().freeOwned();
    }

    // --- spreadsheet export with the writer (exportar_excel2)

    void excel2WritesTypedCellsOnTheFirstOfTwoSheets() {
        // The quoted alias keeps its spelling and accents in the header, while the plain column
        // names are expected in upper case.
        auto q = query("SELECT codigo, preco, emissao, registro, descricao AS \"Descrição\", obs FROM item "
                       "WHERE codigo < 3 ORDER BY codigo");
        const QString file = path("tipos.xlsx");
        patch::exportar_excel2(*q, file);

        // The export has moved the caller's own query to the end; it does not go back to the first
        // record.
        QVERIFY(q->eof());
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, kPergunta);
        QCOMPARE(boxes[0].caption, QString(".:: Processo Concluído ::."));
        QCOMPARE(boxes[0].type, MsgType::Confirmation);
        QCOMPARE(boxes[0].buttonOrder, (QList<MsgButton>{MsgButton::Yes, MsgButton::No}));

        const auto sheets = xlsxreader::read(contents(file));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].name, QString("Relatório"));
        QVERIFY(sheets[1].cells.isEmpty());
        const auto& s = sheets[0];
        QCOMPARE(s.rowCount(), 3);
        const QStringList header{"CODIGO", "PRECO", "EMISSAO", "REGISTRO", "Descrição", "OBS"};
        for (int i = 0; i < header.size(); ++i) {
            QCOMPARE(s.cell(0, i)->kind, Cell::Text);
            QCOMPARE(s.cell(0, i)->text, header[i]);
        }
        // Integers and floats as numbers, dates as Excel serial dates (45356 is 05/03/2024).
        QCOMPARE(s.cell(1, 0)->kind, Cell::Number);
        QCOMPARE(s.cell(1, 0)->number, 1.0);
        QCOMPARE(s.cell(1, 1)->number, 12.5);
        QCOMPARE(s.cell(2, 1)->number, -0.25);
        QCOMPARE(s.cell(1, 2)->number, 45356.0);
        QCOMPARE(s.cell(1, 2)->format, QString("dd/mm/yyyy"));
        // The time is a fraction of the day: 14:30 is 14.5 hours, so 14.5 / 24 is added to the
        // serial number of the date.
        QCOMPARE(s.cell(1, 3)->number, 45356.0 + 14.5 / 24);
        QCOMPARE(s.cell(1, 3)->format, QString("dd/mm/yyyy hh:mm:ss"));
        // At midnight nothing is added, so the value is whole: 31/12/2023 is 65 days before
        // 05/03/2024, and 45356 - 65 = 45291.
        QCOMPARE(s.cell(2, 3)->number, 45291.0);
        // Texts stay texts, even when they look like numbers; a null leaves the cell empty.
        QCOMPARE(s.cell(1, 4)->kind, Cell::Text);
        QCOMPARE(s.cell(1, 4)->text, QString("Costela bovina resfriada"));
        QCOMPARE(s.cell(2, 4)->kind, Cell::Text);
        QCOMPARE(s.cell(2, 4)->text, QString("00123"));
        // A null leaves no cell at all, not a cell with an empty text.
        QVERIFY(!s.cell(1, 5));
        QCOMPARE(s.cell(2, 5)->text, QString("x"));
    }

    // Dates need 10 characters, date-times 19: at the default width a spreadsheet program shows ###.
    void excel2FitsTheColumnsToHeadersAndValues() {
        auto q = query("SELECT codigo, preco, emissao, registro, descricao AS \"Descrição\", obs FROM item "
                       "ORDER BY codigo");
        const QString file = path("larguras2.xlsx");
        patch::exportar_excel2(*q, file);
        const auto sheets = xlsxreader::read(contents(file));
        QCOMPARE(sheets.size(), 2);
        const auto& s = sheets[0];
        // The rules of exportar_excel: header length + 3, value length + 5, only where wider than the column.
        QCOMPARE(s.widths.keys(), (QList<int>{2, 3, 4}));
        QCOMPARE(s.widths.value(2), 10.0 + 5);
        QCOMPARE(s.widths.value(3), 19.0 + 5);
        QCOMPARE(s.widths.value(4), 24.0 + 5); // "Costela bovina resfriada", wider than its header
    }

    // With no rows the file is still a complete workbook of two sheets, and its first sheet has
    // one cell for each of the two columns.
    void excel2OfAnEmptyQueryWritesTheHeaderOnly() {
        auto q = query("SELECT codigo, descricao FROM item WHERE codigo > 99");
        const QString file = path("vazia.xlsx");
        patch::exportar_excel2(*q, file);
        const auto sheets = xlsxreader::read(contents(file));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].rowCount(), 1);
        QCOMPARE(sheets[0].cells.size(), 2);
        QCOMPARE(sheets[0].cell(0, 1)->text, QString("DESCRICAO"));
    }

    // The single box is the question after the export, so nothing was asked before replacing the
    // file. Four rows are the header and the three items.
    void excel2ReplacesAnExistingFileWithoutAsking() {
        const QString file = path("existente.planilha");
        writeFile(file, "conteúdo anterior");
        auto q = query("SELECT codigo FROM item");
        patch::exportar_excel2(*q, file);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, kPergunta);
        // The Excel 2007 format whatever the extension.
        QCOMPARE(xlsxreader::read(contents(file))[0].rowCount(), 4);
    }

    void excel2FailureLeavesTheEarlierFile_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        // DECODE turns codigo 3 into 'x', which TO_NUMBER cannot convert. The query opens normally
        // and the first two rows can be read, so the error comes while the export is already under
        // way.
        QTest::newRow("row fails mid-export")
            << "SELECT codigo, TO_NUMBER(DECODE(codigo, 3, 'x', codigo)) AS valor FROM item"
            << "anterior.xlsx";
        // Here the target cannot be created at all, because its folder does not exist.
        QTest::newRow("folder missing") << "SELECT codigo FROM item"
                                        << "nao_existe/saida.xlsx";
    }
    void excel2FailureLeavesTheEarlierFile() {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString file = folder.filePath(name);
        // True for the first data row, whose file lies directly in the temporary folder, and false
        // for nao_existe. An earlier file can only be prepared where the folder is there.
        const bool earlier = QDir(folder.path()).exists(QFileInfo(file).path());
        if (earlier)
            writeFile(file, "planilha anterior");
        const QStringList before = filesIn(QFileInfo(file).path());

        auto q = query(sql);
        patch::exportar_excel2(*q, file);

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, kErroPlanilha);
        QCOMPARE(boxes[0].type, MsgType::Information);
        QCOMPARE(boxes[0].buttonOrder, QList<MsgButton>{MsgButton::OK});
        // exportar_excel2 turns the failure into one message box; the exception reaches neither
        // the caller nor the application's handler.
        QVERIFY(handled.isEmpty());
        if (earlier)
            QCOMPARE(contents(file), QByteArray("planilha anterior"));
        else
            QVERIFY(!QFile::exists(file));
        // The same list as before the export means that no half-written or temporary file stays
        // next to the target.
        QCOMPARE(filesIn(QFileInfo(file).path()), before);
    }

    void excel2KeepsThePermissionsOfTheReplacedFile() {
        const QString file = path("permissoes.xlsx");
        writeFile(file, "x");
        // A combination that differs from what a new file would normally get, so that keeping it
        // can be told apart from creating the file afresh.
        const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(file, perms));
        auto q = query("SELECT codigo FROM item");
        patch::exportar_excel2(*q, file);
        // Qt also reports the rights of the current user in the User flags. perms names only owner
        // and group, so those flags are masked out before comparing.
        QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), perms);
    }

    void excel2OpensTheWorkbookOnYes() {
        // PATH now holds just the fake folder, so an office program installed on the machine
        // cannot be started instead.
        qputenv("PATH", fakePrograms({"libreoffice"}).toUtf8());
        answer = [](const MessageBoxRequest&) { return ModalResult::Yes; };
        auto q = query("SELECT codigo FROM item");
        const QString file = path("abrir.xlsx");
        patch::exportar_excel2(*q, file);
        QCOMPARE(boxes.size(), 1);
        // The program runs as a process of its own and may write the log after the export has
        // returned, hence the polling.
        QTRY_COMPARE(contents(path("aberto.log")), ("libreoffice " + file).toUtf8());
    }

    // --- opening a file in the office program

    void abrirPlanilhaTriesTheOfficeProgramThenTheDesktop_data() {
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QString>("started");
        // Both programs are available in this row, so it proves the order: the desktop's xdg-open
        // is only used when no office program is found.
        QTest::newRow("LibreOffice first") << QStringList{"libreoffice", "xdg-open"} << "libreoffice";
        QTest::newRow("soffice") << QStringList{"soffice", "xdg-open"} << "soffice";
        QTest::newRow("desktop default") << QStringList{"xdg-open"} << "xdg-open";
    }
    void abrirPlanilhaTriesTheOfficeProgramThenTheDesktop() {
        QFETCH(QStringList, programs);
        QFETCH(QString, started);
        qputenv("PATH", fakePrograms(programs).toUtf8());
        // Space, semicolon and $( ) would be split or run by a shell. The log shows the first
        // argument only, so it matches just when the whole path arrives as one argument.
        const QString file = path("nome com espaço; $(rm -rf x).xlsx");
        patch::AbrirPlanilha(file);
        QVERIFY(boxes.isEmpty());
        QTRY_COMPARE(QString::fromUtf8(contents(path("aberto.log"))), started + ' ' + file);
    }

    // The folder sem-programas is never created, so no program can be found. After three calls
    // there is one box: the two single attempts report failure by returning false, and
    // AbrirPlanilha shows the warning.
    void abrirPlanilhaWarnsWhenNothingStarts() {
        qputenv("PATH", path("sem-programas").toUtf8());
        QVERIFY(!patch::AbrirNoExcel(path("a.xlsx")));
        QVERIFY(!patch::AbrirNoOpenOffice(path("a.xlsx")));
        patch::AbrirPlanilha(path("a.xlsx"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, kSemPrograma);
        QCOMPARE(boxes[0].caption, QString(".:: Advertência ::."));
        QCOMPARE(boxes[0].type, MsgType::Warning);
        QCOMPARE(boxes[0].buttonOrder, QList<MsgButton>{MsgButton::OK});
    }

    // The question comes first and the warning second. Failing to open the workbook does not undo
    // the export.
    void excel2KeepsTheFileWhenNothingOpensIt() {
        qputenv("PATH", path("sem-programas").toUtf8());
        answer = [](const MessageBoxRequest&) { return ModalResult::Yes; };
        auto q = query("SELECT codigo FROM item");
        const QString file = path("sem_programa.xlsx");
        patch::exportar_excel2(*q, file);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, kSemPrograma);
        QCOMPARE(xlsxreader::read(contents(file)).size(), 2);
    }

    // --- PDF export

    void pdfWritesTheReport_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("written");
        // The reply No has no effect here: without an earlier file the overwrite question is not
        // asked.
        QTest::newRow("new file") << false << int(ModalResult::No) << true;
        QTest::newRow("overwrite: yes") << true << int(ModalResult::Yes) << true;
        QTest::newRow("overwrite: no") << true << int(ModalResult::No) << false;
    }
    void pdfWritesTheReport() {
        QFETCH(bool, exists);
        QFETCH(int, reply);
        QFETCH(bool, written);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // Both values go into the name, so every data row has its own file and the "new file" row
        // cannot meet one left by another row.
        const QString file = path(QStringLiteral("relatorio-%1-%2.pdf").arg(exists).arg(reply));
        if (exists)
            writeFile(file, "pdf anterior");
        answer = [reply](const MessageBoxRequest&) { return ModalResult(reply); };
        corvanta::report::RowsDataSource rows({QStringLiteral("DESCRICAO")});
        rows.addRow({QStringLiteral("Alcatra")});
        rows.addRow({QStringLiteral("Cupim")});
        auto r = report(rows);
        // Switched on so that the check further down proves the export turns it off.
        r->setShowPrintDialog(true);

        patch::exportar_pdf(*r, file);

        QStringList texts;
        for (const auto& b : boxes)
            texts << b.text;
        // The expected texts are built in the order of the steps: the overwrite question only for
        // an existing file, then the success message only if something was written.
        QStringList expected;
        if (exists)
            expected << kSobrescrever;
        if (written)
            expected << kExportado;
        QCOMPARE(texts, expected);
        if (exists) {
            QCOMPARE(boxes[0].type, MsgType::Warning);
            QCOMPARE(boxes[0].buttonOrder, (QList<MsgButton>{MsgButton::Yes, MsgButton::No}));
        }
        // After a No the earlier content must be untouched, and there is no PDF to look at.
        if (!written) {
            QCOMPARE(contents(file), QByteArray("pdf anterior"));
            return;
        }
        QCOMPARE(boxes.last().type, MsgType::Information);
        const QString text = pdfText(file);
        QVERIFY2(text.contains("Relatório de preços exportado"), qPrintable(text));
        QVERIFY(text.contains("Alcatra"));
        QVERIFY(text.contains("Cupim"));
        // These settings stay on the caller's report after the export, and the file name is the
        // final one. No file with .relatorio in its name may remain in the folder.
        QCOMPARE(r->deviceType(), QString("PDFFile"));
        QCOMPARE(r->textFileName(), file);
        QVERIFY(!r->showPrintDialog());
        QCOMPARE(filesIn(dir.path()).filter(".relatorio").size(), 0);
    }

    // Unlike exportar_excel2, exportar_pdf lets the exception through to the caller. The only box
    // is the overwrite question, no success is announced, and the report still names the target
    // file.
    void pdfFailureLeavesTheEarlierFile() {
        QTemporaryDir folder;
        const QString file = folder.filePath("relatorio.pdf");
        writeFile(file, "pdf anterior");
        answer = [](const MessageBoxRequest&) { return ModalResult::Yes; };
        corvanta::report::RowsDataSource rows({QStringLiteral("DESCRICAO")});
        rows.addRow({QStringLiteral("Alcatra")});
        auto r = report(rows);
        // Thrown once printing begins, which is after the user has agreed to overwrite.
        r->beforePrint = [] { throw std::runtime_error("falha simulada no relatório"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, patch::exportar_pdf(*r, file));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(contents(file), QByteArray("pdf anterior"));
        QCOMPARE(filesIn(folder.path()), QStringList{"relatorio.pdf"});
        QCOMPARE(r->textFileName(), file);
    }

    // --- spreadsheet export with fitted columns (exportar_excel)

    void excelFitsTheColumnsAndTypesByText() {
        const QString file = path("larguras.xlsx");
        writeFile(file, "anterior");
        answer = [](const MessageBoxRequest&) { return ModalResult::Yes; };
        auto q = query("SELECT codigo, descricao, emissao, registro, preco, obs FROM item ORDER BY codigo");
        // A column count of 0 exports all columns of the query; excelWritesTheGivenNumberOfColumns
        // covers a real count.
        patch::exportar_excel(*q, file, 0);

        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text, kSobrescrever);
        QCOMPARE(boxes[1].text, kExportado);
        QCOMPARE(boxes[1].type, MsgType::Information);
        QVERIFY(q->eof());
        const auto sheets = xlsxreader::read(contents(file));
        QCOMPARE(sheets.size(), 1);
        const auto& s = sheets[0];
        QCOMPARE(s.rowCount(), 4);
        QCOMPARE(s.cell(0, 1)->text, QString("DESCRICAO"));
        // Header: name length + 3 when wider than the default; values: text length + 5.
        QCOMPARE(s.widths.keys(), (QList<int>{1, 2, 3}));
        // The longest values decide: 24 + 5 = 29 for the description, 10 + 5 = 15 for the date and
        // 19 + 5 = 24 for the date with time.
        QCOMPARE(s.widths.value(1), 29.0);
        QCOMPARE(s.widths.value(2), 15.0);
        QCOMPARE(s.widths.value(3), 24.0);
        // By text: numbers by the decimal comma, dates by the short date format, the rest text.
        QCOMPARE(s.cell(2, 1)->kind, Cell::Number);
        QCOMPARE(s.cell(2, 1)->number, 123.0);
        QCOMPARE(s.cell(1, 2)->number, 45356.0);
        QCOMPARE(s.cell(1, 2)->format, QString("dd/mm/yyyy"));
        // A text with a time does not match the short date format and stays text. The timestamp at
        // midnight in the next row is recognised as a date, so one column can hold both kinds.
        QCOMPARE(s.cell(1, 3)->kind, Cell::Text);
        QCOMPARE(s.cell(1, 3)->text, QString("05/03/2024 14:30:00"));
        QCOMPARE(s.cell(2, 3)->number, 45291.0);
        QCOMPARE(s.cell(2, 4)->number, -0.25);
        QVERIFY(!s.cell(1, 5));
    }

    void excelWritesTheGivenNumberOfColumns() {
        const QString file = path("duas.xlsx");
        auto q = query("SELECT codigo, descricao, preco FROM item");
        patch::exportar_excel(*q, file, 2);
        const auto s = xlsxreader::read(contents(file))[0];
        // Two columns times four rows, header included, give 8 cells; neither column holds a null.
        QCOMPARE(s.cells.size(), 8);
        QVERIFY(!s.cell(0, 2));
    }

    // No answer is set, so the overwrite question gets No. The query still stands on its first
    // record, which shows that the question comes before any reading.
    void excelKeepsTheFileWhenTheUserDeclines() {
        const QString file = path("recusa.xlsx");
        writeFile(file, "anterior");
        auto q = query("SELECT codigo FROM item");
        patch::exportar_excel(*q, file, 0);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(contents(file), QByteArray("anterior"));
        QCOMPARE(q->recNo(), 1);
    }

    void excelFailureLeavesTheEarlierFile() {
        QTemporaryDir folder;
        const QString file = folder.filePath("anterior.xlsx");
        writeFile(file, "planilha anterior");
        answer = [](const MessageBoxRequest&) { return ModalResult::Yes; };
        auto q = query("SELECT codigo, TO_NUMBER(DECODE(codigo, 3, 'x', codigo)) AS valor FROM item");
        // The third row fails as in the exportar_excel2 test, but here the exception reaches the
        // caller and the only box is the overwrite question.
        QVERIFY_THROWS_EXCEPTION(std::exception, patch::exportar_excel(*q, file, 0));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(contents(file), QByteArray("planilha anterior"));
        QCOMPARE(filesIn(folder.path()), QStringList{"anterior.xlsx"});
    }

    // --- the export dialog

    void dialogForm() {
        TF_RelatorioExportar* f = Application::instance().createForm(F_RelatorioExportar);
        QCOMPARE(f->windowTitle(), QString("Exportar"));
        QCOMPARE(f->B_Localiza->text(), QString("&Salvar"));
        QCOMPARE(f->B_Localiza->toolTip(), QString("Salvar"));
        QStringList hidden;
        // An action has no useful name of its own here, so the name is taken from the button that
        // stands for it. Sorting makes the check independent of the order in the toolbar.
        for (QAction* a : f->ToolBar1->actions())
            if (!a->isVisible())
                hidden << f->ToolBar1->widgetForAction(a)->objectName();
        hidden.sort();
        QCOMPARE(hidden, (QStringList{"b_detalhe", "b_grafico", "b_imprime"}));
        QCOMPARE(f->cxComboFormaExportar->count(), 2);
        QCOMPARE(f->cxComboFormaExportar->itemText(0), QString("Excel"));
        QCOMPARE(f->cxComboFormaExportar->itemText(1), QString("PDF"));
        QCOMPARE(f->SaveDialog1->defaultSuffix(), QString("xlsx"));
        QCOMPARE(f->caminho->parentWidget(), f->ClientArea);
        // Creating the dialog also creates this second form, which belongs to the application. The
        // QPointer turns null when the form is destroyed, so its lifetime can be followed after
        // the global variable is cleared.
        QPointer<TF_Print_Form5> printForm = F_Print_Form5;
        QVERIFY(printForm);
        QVERIFY(Application::instance().owns(printForm));
        // PDF is chosen before showing, and showing puts the choice back to Excel. Tests that need
        // PDF must therefore select it after show().
        f->cxComboFormaExportar->setCurrentIndex(1);
        f->show();
        QCOMPARE(f->cxComboFormaExportar->currentText(), QString("Excel"));
        QVERIFY(!printForm->isVisible());
        delete f;
        F_RelatorioExportar = nullptr;
        // The global variable is cleared at once, while the form itself may be destroyed later by
        // the event loop, so the next check polls.
        QVERIFY(!F_Print_Form5);
        QTRY_VERIFY(!printForm);
    }

    // The fields and labels stand at fixed places: the window never gets smaller than they need.
    void dialogShowsEveryControl() {
        TF_RelatorioExportar* f = Application::instance().createForm(F_RelatorioExportar);
        controls::verifyEveryControlShows(
            f, f->ToolBar1, {f->cxComboFormaExportar, f->caminho, f->b_arquivo, f->Label1, f->Label11});
        delete f;
        F_RelatorioExportar = nullptr;
    }

    void dialogWithoutPathAsksForIt() {
        TF_RelatorioExportar* f = Application::instance().createForm(F_RelatorioExportar);
        auto q = query("SELECT codigo FROM item");
        f->Q_Registro = q.get();
        f->show();
        f->activateWindow();
        // Qt reports a focus widget only for an active window. The focus is then put on the combo
        // box, so finding it on caminho later proves that the dialog moved it.
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->cxComboFormaExportar->setFocus();
        const QStringList before = filesIn(dir.path());
        f->B_Localiza->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QString("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        QCOMPARE(boxes[0].type, MsgType::Information);
        QCOMPARE(QApplication::focusWidget(), f->caminho);
        QCOMPARE(filesIn(dir.path()), before);
        QCOMPARE(q->recNo(), 1);
        delete f;
        F_RelatorioExportar = nullptr;
    }

    void dialogSavesInTheChosenFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("Excel as typed") << "Excel"
                                        << "saida.xlsx"
                                        << "saida.xlsx";
        // For PDF the extension is added whatever was typed, so saida.pdf becomes saida.pdf.pdf.
        // The Excel row is written under exactly the typed name.
        QTest::newRow("PDF appends .pdf") << "PDF"
                                          << "saida"
                                          << "saida.pdf";
        QTest::newRow("PDF after .pdf") << "PDF"
                                        << "saida.pdf"
                                        << "saida.pdf.pdf";
        QTest::newRow("PDF after .xlsx") << "PDF"
                                         << "saida.xlsx"
                                         << "saida.xlsx.pdf";
    }
    void dialogSavesInTheChosenFormat() {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir folder;
        auto q = query("SELECT descricao FROM item ORDER BY codigo");
        corvanta::report::RowsDataSource rows({QStringLiteral("DESCRICAO")});
        rows.addRow({QStringLiteral("Alcatra")});
        auto r = report(rows);
        TF_RelatorioExportar* f = Application::instance().createForm(F_RelatorioExportar);
        // The dialog works on the test's own query and report, so both must live until the form is
        // deleted below.
        f->Q_Registro = q.get();
        f->ppRelatorio = r.get();
        f->show();
        f->cxComboFormaExportar->setCurrentText(format);
        f->caminho->setText(folder.filePath(typed));
        f->B_Localiza->click();
        QCOMPARE(filesIn(folder.path()), QStringList{written});
        // The first four bytes tell the formats apart: an xlsx file is a zip archive and starts
        // with PK, a PDF starts with %PDF.
        QCOMPARE(contents(folder.filePath(written)).left(4),
                 format == "PDF" ? QByteArray("%PDF") : QByteArray("PK\x03\x04"));
        QVERIFY(handled.isEmpty());
        // Saving does not close the dialog.
        QVERIFY(f->isVisible());
        delete f;
        F_RelatorioExportar = nullptr;
    }

    void dialogFileButtonFillsThePath_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void dialogFileButtonFillsThePath() {
        QFETCH(bool, accept);
        TF_RelatorioExportar* f = Application::instance().createForm(F_RelatorioExportar);
        f->show();
        f->cxComboFormaExportar->setCurrentText("PDF");
        f->caminho->setText("anterior");
        const QString chosen = path("escolhido");
        // The click below does not return until the file dialog closes, so this has to be queued
        // first; it then runs inside the dialog's event loop. The dialog may not be on screen yet
        // at that moment, hence the polling.
        QTimer::singleShot(0, f, [&] {
            QFileDialog* d = f->SaveDialog1;
            QTRY_VERIFY(d->isVisible());
            if (accept) {
                d->setDirectory(dir.path());
                d->selectFile(chosen);
                // accept() is protected in QFileDialog and is therefore called by name, while
                // reject() is public.
                QMetaObject::invokeMethod(d, "accept");
            } else {
                d->reject();
            }
        });
        f->b_arquivo->click();
        // The dialog's default suffix xlsx is added even though PDF is selected. Cancelling leaves
        // the earlier text in place.
        QCOMPARE(f->caminho->text(), accept ? chosen + ".xlsx" : QString("anterior"));
        delete f;
        F_RelatorioExportar = nullptr;
    }

    void exportarRelatorioRunsTheDialogModally() {
        auto q = query("SELECT codigo FROM item");
        corvanta::report::RowsDataSource rows;
        auto r = report(rows);
        QPointer<TF_RelatorioExportar> seen;
        bool fields = false;
        // Polled: the dialog's creation handler already processes pending events, before it is shown.
        QTimer poll;
        poll.setInterval(10);
        // exportar_relatorio blocks until the dialog closes, so the fields are read from this
        // timer and kept in a local variable. The click on B_Sair then ends the modal loop and
        // lets the call return.
        connect(&poll, &QTimer::timeout, [&] {
            if (!F_RelatorioExportar || !F_RelatorioExportar->isVisible())
                return;
            // Stopped before anything else, so that a further tick cannot run the checks on a
            // closing dialog.
            poll.stop();
            seen = F_RelatorioExportar;
            fields = seen->Q_Registro == q.get() && seen->ppRelatorio == r.get() &&
                     seen->NumeroTotalColunas == 4 && seen->isModal();
            seen->B_Sair->click();
        });
        poll.start();
        patch::exportar_relatorio(*q, *r, 4);
        QVERIFY(fields);
        // The variable is cleared by the time the call returns, but the dialog object may be
        // destroyed a little later, so seen is polled.
        QVERIFY(!F_RelatorioExportar);
        QTRY_VERIFY(!seen);
    }
};

// Creates a full QApplication, which the widgets need. The moc file is included because the class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstExport)
#include "tst_export.moc"
