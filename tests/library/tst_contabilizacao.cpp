// The accounting inconsistency report: its grid over the recorded rows with the row count, its header
// texts and the report printed on the printer.

#include "../forms/controls_visible.h"
#include "../pdf_text.h"
#include "demo_fixture.h"

#include "modal_answerer.h"

#include <library/U_Erro.h>
#include <library/U_ProcessarContabilizacaoInconsistencia.h>

#include <corvanta/core/format.h>
#include <corvanta/core/variant.h>
#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/report/report.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/printdialog.h>

#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

using namespace corvanta;
using namespace corvanta::library;

namespace {

// Every text a component printed, page after page, joined by blanks.
QString textoImpresso(const report::Document& doc, const QString& component) {
    // A component that printed nothing gives an empty string. A text split over several printed
    // items comes back whole only if it was split at a blank, because one blank is put between the
    // parts.
    QStringList parts;
    for (const auto& page : doc.pages())
        for (const auto* p : page.itemsOf(component))
            parts << p->text;
    return parts.join(QLatin1Char(' '));
}

// The user's settings (the last PDF folder) of this test live in a folder of its own, set before anything
// reads them.
QTemporaryDir g_configuracao;
// The initializer runs before main(), so the variable is in place before the application object
// exists. It must stay below g_configuracao: objects of one source file are built in the order
// they are written, and the path is read from that directory here.
const bool g_configuracaoDefinida = qputenv("XDG_CONFIG_HOME", g_configuracao.path().toLocal8Bit());

} // namespace

// Each test works on its own copy of the demo database: init() opens it, criar() builds the form
// over it and cleanup() takes both down again. Rows therefore have to be inserted before criar(),
// since the form's query is already open when the form comes back.
class TestContabilizacao : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each data row as well, so the three footer rows get
    // three databases.
    void init();
    void cleanup();

    void formSettings();
    void gridColumns();
    void footerCountsRows_data();
    void footerCountsRows();
    void longDescriptionCutInGridWholeInReport();
    void gridShowsOneLineARowWithTheWholeTextAsTooltip();
    void everyControlShows();
    void headerTexts_data();
    void headerTexts();
    void printsOnPrinter();
    void printCancelledPrintsNothing();
    void printWithoutPrinterSaysSoInTheErrorDialog();
    void pdfButtonWritesTheReportWhereTheUserChose();

private:
    //! Runs SQL of the embedded database itself, as the demo's own tools would.
    bool exec(const QString& sql) {
        // Goes straight to SQLite and past the db layer. Needs the connection init() opened. Only
        // success or failure comes back; SQLite's message is dropped.
        return sqlite3_exec(db::sqlite::nativeHandle(conn_.get()), sql.toUtf8().constData(), nullptr, nullptr,
                            nullptr) == SQLITE_OK;
    }
    // Records one inconsistency through an ordinary parameterised query; data is an ISO date and
    // time such as "2026-12-01T00:00:00".
    void inserir(int empresa, const QString& data, int chave, const QString& especie,
                 const QString& documento, const QString& descricao);
    // The form is reached through the global F_ProcessarContabilizacaoInconsistencia, which
    // cleanup() deletes, so a test must not delete what it gets here.
    TF_ProcessarContabilizacaoInconsistencia* criar();

    DemoFixture demo_;
    // Holds the files the print tests name as the printer's destination; removed with the test
    // object.
    QTemporaryDir dir_;
    std::unique_ptr<db::Connection> conn_;
    // Declared after conn_ so that it is destroyed before the connection it is attached to, the
    // same order cleanup() follows.
    std::unique_ptr<db::Database> dataBase_;
};

void TestContabilizacao::initTestCase() {
    // Has to come before the first init(), because fresh() copies the model database made here.
    demo_.make();
    QVERIFY(dir_.isValid());
    db::sqlite::setUserName(QStringLiteral("QUENO"));
}

void TestContabilizacao::init() {
    // The settings are shared by the whole program, so they go back to their defaults before each
    // test; the grid, footer and header tests compare formatted dates and numbers.
    core::formatSettings() = core::FormatSettings();
    // fresh() numbers its copies (teste1.db, teste2.db and so on), so rows one test inserted do
    // not show up in the next one's counts.
    conn_ = db::openSqlite(&db::Session::defaultSession(), demo_.fresh());
    dataBase_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    dataBase_->attach(conn_.get());
}

void TestContabilizacao::cleanup() {
    // The responders capture local variables of the test by reference, and those are gone by now.
    // Clearing them here also covers a test that left early on a failed check.
    ui::setPrintDialogResponder({});
    ui::setPdfFileResponder({});
    // The form goes before the database because its query is open on it. For a test that never
    // created the form the pointer is null and the delete does nothing.
    delete F_ProcessarContabilizacaoInconsistencia;
    // The global has to become null by the deletion itself; otherwise the next test would start
    // with a dangling pointer.
    QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
    dataBase_.reset();
    conn_.reset();
}

void TestContabilizacao::inserir(int empresa, const QString& data, int chave, const QString& especie,
                                 const QString& documento, const QString& descricao) {
    db::Query q;
    q.setSql(
        QStringList{QStringLiteral("insert into QUENO_FIS.INCONSISTENCIA_CONTABILIZACAO"),
                    QStringLiteral("  (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"),
                    QStringLiteral("values (:empresa, :data, :chave, :especie, :documento, :descricao)")});
    q.paramByName(QStringLiteral("empresa")).setAsInteger(empresa);
    // The text must be in ISO form: fromString() gives an invalid date for other layouts instead
    // of reporting an error.
    q.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime::fromString(data, Qt::ISODate));
    q.paramByName(QStringLiteral("chave")).setAsInteger(chave);
    q.paramByName(QStringLiteral("especie")).setAsString(especie);
    q.paramByName(QStringLiteral("documento")).setAsString(documento);
    q.paramByName(QStringLiteral("descricao")).setAsString(descricao);
    q.execSql();
}

TF_ProcessarContabilizacaoInconsistencia* TestContabilizacao::criar() {
    return ui::Application::instance().createForm(F_ProcessarContabilizacaoInconsistencia);
}

// Checks the form as it stands right after creation, before it is shown or anything is printed.
void TestContabilizacao::formSettings() {
    auto* f = criar();
    QCOMPARE(f->objectName(), QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    QCOMPARE(f->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    QCOMPARE(f->size(), QSize(885, 560));
    QVERIFY(f->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(f->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(f->B_Imprime->text(), QStringLiteral("&Imprime"));
    QCOMPARE(f->B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    // Tool bar: exit button, divider, print button.
    QList<QWidget*> barra;
    // The order of the actions is the order on the bar. Those without a widget are left out, so
    // the positions below count widgets only.
    for (QAction* a : f->ToolBar1->actions())
        if (QWidget* w = f->ToolBar1->widgetForAction(a))
            barra << w;
    // Checked first because indexOf() gives -1 for a missing widget: without the exit button the
    // next two lines would expect positions 0 and 1 and could still pass.
    QVERIFY(barra.indexOf(f->B_Sair) >= 0);
    QCOMPARE(barra.indexOf(f->ToolButton1), barra.indexOf(f->B_Sair) + 1);
    QCOMPARE(barra.indexOf(f->B_Imprime), barra.indexOf(f->B_Sair) + 2);
    QVERIFY(f->Q_Inconsistencia->isActive());
    // The device stays "Screen" until a print is asked for; printsOnPrinter() sees it turn into
    // "Printer".
    QCOMPARE(f->Relatorio->deviceType(), QStringLiteral("Screen"));
    const report::PageSetup page = f->Relatorio->pageSetup();
    QCOMPARE(page.paperWidth, 210.0);
    QCOMPARE(page.paperHeight, 297.0);
    // QMarginsF takes left, top, right and bottom, so the larger 19.05 is the bottom margin.
    QCOMPARE(page.margins, QMarginsF(6.35, 6.35, 6.35, 19.05));
}

void TestContabilizacao::gridColumns() {
    inserir(1, QStringLiteral("2026-12-01T00:00:00"), 13, QStringLiteral("NOTA FISCAL DE SAÍDA"),
            QStringLiteral("NF 1013"), QStringLiteral("Sem conta contábil."));
    auto* f = criar();
    QAbstractItemModel* m = f->cxGrid1->model();
    const QStringList titulos{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    // Compared before the loop so that a missing or additional column fails here and the index c
    // stays within both lists.
    QCOMPARE(m->columnCount(), titulos.size());
    for (int c = 0; c < titulos.size(); ++c) {
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titulos[c]);
        QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    // Only five widths for six columns: the last one, the description, stretches to fill the grid,
    // so its width depends on the window.
    const int larguras[] = {76, 74, 69, 126, 146};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(f->cxGrid1->columnWidth(c), larguras[c]);
    QVERIFY(f->cxGrid1->horizontalHeader()->stretchLastSection());
    QCOMPARE(m->rowCount(), 1);
    // The cells are compared as displayed text: the date inserted as 2026-12-01 reads 01/12/2026,
    // day first.
    const QStringList linha{"1",       "01/12/2026",         "13", "NOTA FISCAL DE SAÍDA",
                            "NF 1013", "Sem conta contábil."};
    for (int c = 0; c < linha.size(); ++c)
        QCOMPARE(m->data(m->index(0, c)).toString(), linha[c]);
}

void TestContabilizacao::footerCountsRows_data() {
    QTest::addColumn<int>("linhas");
    QTest::addColumn<QString>("rodape");
    QTest::newRow("no rows") << 0 << "Total:0";
    QTest::newRow("three rows") << 3 << "Total:3";
    // Large enough to need a group separator, which is a point here: 1234 rows read "Total:1.234".
    QTest::newRow("thousands grouped") << 1234 << "Total:1.234";
}

void TestContabilizacao::footerCountsRows() {
    QFETCH(int, linhas);
    QFETCH(QString, rodape);
    // One transaction around all the inserts; without it SQLite would commit each of the 1234 rows
    // on its own, which is much slower.
    QVERIFY(exec(QStringLiteral("begin")));
    for (int i = 0; i < linhas; ++i)
        inserir(1, QStringLiteral("2026-12-01T00:00:00"), i, QStringLiteral("NF"), QString::number(i),
                QStringLiteral("x"));
    QVERIFY(exec(QStringLiteral("commit")));
    auto* f = criar();
    // The model must report the full number of rows, not just a first portion fetched for display,
    // or the row of 1234 fails here.
    QCOMPARE(f->cxGrid1->model()->rowCount(), linhas);
    QCOMPARE(f->cxGrid1Rodape->text(), rodape);
    // The footer sits under the first column.
    QCOMPARE(f->cxGrid1Rodape->width(), f->cxGrid1->columnWidth(0));
}

void TestContabilizacao::longDescriptionCutInGridWholeInReport() {
    QString descricao;
    // Ten words of 9 characters, blank included, give 90; the 31 words palavra10 to palavra40 add
    // 10 each, so the loop stops at exactly 400. Trimming the last blank leaves 399. The numbered
    // words make a lost or repeated piece visible.
    for (int i = 0; descricao.size() < 400; ++i)
        descricao += QStringLiteral("palavra%1 ").arg(i);
    descricao = descricao.trimmed();
    inserir(1, QStringLiteral("2026-12-02T00:00:00"), 7, QStringLiteral("NF"), QStringLiteral("NF 7"),
            descricao);
    auto* f = criar();
    QAbstractItemModel* m = f->cxGrid1->model();
    // The cut counts characters, not words. Here the first 250 end just after "palavra25 ", so the
    // cell keeps that trailing blank.
    QCOMPARE(m->data(m->index(0, 5)).toString(), descricao.left(250));
    const report::Document doc = f->Relatorio->generate();
    // The report may print the text in several items, which textoImpresso() joins with blanks. The
    // comparison holds because the words are separated by single blanks too.
    QCOMPARE(textoImpresso(doc, QStringLiteral("ppDBDescricaoErro")), descricao);
}

void TestContabilizacao::gridShowsOneLineARowWithTheWholeTextAsTooltip() {
    inserir(1, QStringLiteral("2026-12-01T00:00:00"), 13, QStringLiteral("NOTA FISCAL DE ENTRADA"),
            QStringLiteral("NF 1013"), QStringLiteral("Conta sem centro de custo.\nLançamento 42 recusado."));
    inserir(1, QStringLiteral("2026-12-02T00:00:00"), 14, QStringLiteral("NF"), QStringLiteral("NF 1014"),
            QStringLiteral("x"));
    auto* f = criar();
    f->show();
    // Row heights, cell rectangles and tooltips depend on a laid out window, so the measuring
    // waits until the form is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QTableView* grade = f->cxGrid1;
    QAbstractItemModel* m = grade->model();
    const int linha = grade->fontMetrics().height();
    // The first row's description has a line break. Two lines of text would need at least twice
    // the font height, so a row below that shows a single line.
    for (int r = 0; r < m->rowCount(); ++r)
        QVERIFY2(
            grade->rowHeight(r) < 2 * linha,
            qPrintable(
                QStringLiteral("row %1: %2 for a line of %3").arg(r).arg(grade->rowHeight(r)).arg(linha)));
    // In the cell the line break becomes a blank; the tooltip below keeps it.
    QCOMPARE(m->data(m->index(0, 5)).toString(),
             QStringLiteral("Conta sem centro de custo. Lançamento 42 recusado."));
    // A date reads whole in its column of the designed width.
    QVERIFY(grade->fontMetrics().horizontalAdvance(QStringLiteral("01/12/2026")) + 8 <=
            grade->columnWidth(1));

    // Asks for the tooltip of one cell as a resting mouse would and returns its text, or an empty
    // string if none appears.
    auto dica = [&](int row, int column) {
        QToolTip::hideText();
        // Hiding a tooltip is not immediate. Without the wait, the one from the cell before could
        // still be visible and be taken for this cell's answer.
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            qWarning("tooltip still visible");
        const QRect celula = grade->visualRect(m->index(row, column));
        // The event carries the same point twice, in viewport and in screen coordinates, and is
        // sent to the viewport, because that is the widget under the mouse in a table view.
        QHelpEvent ajuda(QEvent::ToolTip, celula.center(), grade->viewport()->mapToGlobal(celula.center()));
        QApplication::sendEvent(grade->viewport(), &ajuda);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(dica(0, 5), QStringLiteral("Conta sem centro de custo.\nLançamento 42 recusado."));
    QCOMPARE(dica(1, 2), QString()); // "14" shows whole: no tooltip
    f->hide();
}

void TestContabilizacao::everyControlShows() {
    auto* f = criar();
    // The grid and its footer are handed over separately from the tool bar; the checking itself is
    // done by the shared helper of the form tests.
    controls::verifyEveryControlShows(f, f->ToolBar1, {f->cxGrid1, f->cxGrid1Rodape});
    f->hide();
}

void TestContabilizacao::headerTexts_data() {
    QTest::addColumn<double>("empresa");
    QTest::addColumn<QString>("nome");
    QTest::newRow("current company") << 1.0 << "MORVINE INDUSTRIA DE ALIMENTOS LTDA";
    // Company 0 stands for all of them: the header then reads "<Todas>" instead of a name.
    QTest::newRow("every company") << 0.0 << "<Todas>";
}

void TestContabilizacao::headerTexts() {
    QFETCH(double, empresa);
    QFETCH(QString, nome);
    db::Query q;
    // The company is set in the database package before the form exists, since the form already
    // holds the header texts when criar() returns.
    q.setSql(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
    auto* f = criar();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(f->sEmpresaContabil, nome);
    // The period begins and ends today, so the same date stands on both sides of the " a ".
    QCOMPARE(f->sPeriodoContabil, hoje + QStringLiteral(" a ") + hoje);
    // Until the report prints, its labels show the design's "-".
    QCOMPARE(f->Relatorio->component(QStringLiteral("pplbEmpresa"))->caption(), QStringLiteral("-"));
    // Generating the report is what fills the labels, which still held "-" one step earlier.
    const report::Document doc = f->Relatorio->generate();
    QCOMPARE(textoImpresso(doc, QStringLiteral("pplbEmpresa")), nome);
    QCOMPARE(textoImpresso(doc, QStringLiteral("pplbPeriodo")), hoje + QStringLiteral(" a ") + hoje);
    QCOMPARE(textoImpresso(doc, QStringLiteral("pplbTitulo")),
             QStringLiteral("Relação Inconsistências Contabilização"));
}

void TestContabilizacao::printsOnPrinter() {
    // The printed text is read back from a PDF with an external tool, so a machine without it
    // skips the test instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils not installed");
    inserir(1, QStringLiteral("2026-12-01T00:00:00"), 13, QStringLiteral("NOTA FISCAL DE SAÍDA"),
            QStringLiteral("NF 1013"), QStringLiteral("Natureza de operação 5949 sem conta contábil."));
    const QString arquivo = dir_.filePath(QStringLiteral("inconsistencias.pdf"));
    int chamadas = 0;
    // Stands in for the print dialog. Giving the printer a file name ending in .pdf makes Qt write
    // a PDF there, and returning true is the user's OK.
    ui::setPrintDialogResponder([&](const ui::PrintDialogRequest& r) {
        ++chamadas;
        r.printer->setOutputFileName(arquivo);
        return true;
    });
    auto* f = criar();
    // The user chooses a file as the printer's destination.
    f->Relatorio->setAllowPrintToFile(true);
    f->B_Imprime->click();
    QCOMPARE(chamadas, 1);
    // Printing has switched the report from "Screen", the value formSettings() finds on a new
    // form.
    QCOMPARE(f->Relatorio->deviceType(), QStringLiteral("Printer"));
    const QString texto = pdfText(arquivo);
    for (const QString& esperado :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("MORVINE INDUSTRIA"),
          QStringLiteral("NF 1013"), QStringLiteral("Natureza de operação 5949 sem conta contábil."),
          QStringLiteral("Queno - Sistemas Corporativos - RB"), QStringLiteral("Emissão:"),
          QStringLiteral("Pag.:")})
        QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral(" in:\n") + texto));
}

// The responder sets the output file even though it answers no: a print that ignored the cancel
// would then leave its file at the very place the test looks.
void TestContabilizacao::printCancelledPrintsNothing() {
    const QString arquivo = dir_.filePath(QStringLiteral("cancelado.pdf"));
    int chamadas = 0;
    ui::setPrintDialogResponder([&](const ui::PrintDialogRequest& r) {
        ++chamadas;
        r.printer->setOutputFileName(arquivo);
        return false;
    });
    auto* f = criar();
    f->Relatorio->setAllowPrintToFile(true);
    f->B_Imprime->click();
    QCOMPARE(chamadas, 1);
    QVERIFY(!QFile::exists(arquivo));
}

// Imprime on a machine without a printer: the error dialog names the printer, not the database.
void TestContabilizacao::printWithoutPrinterSaysSoInTheErrorDialog() {
    // Only meaningful without printers: with one installed, the confirmed dialog would lead to a
    // real print.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("this machine has a printer installed");
    inserir(1, QStringLiteral("2026-12-01T00:00:00"), 13, QStringLiteral("NOTA FISCAL DE SAÍDA"),
            QStringLiteral("NF 1013"), QStringLiteral("Natureza de operação 5949 sem conta contábil."));
    // The user confirms the print dialog, which had no printer to offer.
    ui::setPrintDialogResponder([](const ui::PrintDialogRequest&) { return true; });
    TF_Erro erro;
    // Makes this test's dialog the application's handler, so an exception from the button's click
    // ends in Translate(). The handler refers to the local erro and must not outlive it.
    ui::Application::instance().setExceptionHandler(
        [&erro](std::exception_ptr e) { erro.Translate(nullptr, e); });
    QStringList mostrado;
    // The error dialog is modal and click() does not return while it is open, so it has to be
    // answered from a timer. Other modal windows are closed too, or the test would hang on them.
    ModalAnswerer answerer([&](QWidget* w) {
        if (w == &erro) {
            mostrado << erro.Memo1->toPlainText();
            erro.SpeedButton1->click();
        } else {
            w->close();
        }
    });
    auto* f = criar();
    f->B_Imprime->click();
    // Done before the checks: a failed check returns at once and would destroy erro with the
    // handler still pointing to it.
    ui::Application::instance().setExceptionHandler({});
    QCOMPARE(mostrado.size(), 1);
    // Only the beginning is compared: the line naming what failed, then the start of the printer
    // error's own message.
    QVERIFY2(mostrado[0].startsWith(
                 QStringLiteral("Não foi possível imprimir.\nNenhuma impressora está instalada")),
             qPrintable(mostrado[0]));
    QVERIFY(!mostrado[0].contains(QStringLiteral("banco de dados")));
}

// The PDF button: the file proposed is named after the report in the folder chosen last, the report is
// written there with its title, and the folder is remembered for the next time.
void TestContabilizacao::pdfButtonWritesTheReportWhereTheUserChose() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils not installed");
    inserir(1, QStringLiteral("2026-12-01T00:00:00"), 13, QStringLiteral("NOTA FISCAL DE SAÍDA"),
            QStringLiteral("NF 1013"), QStringLiteral("Natureza de operação 5949 sem conta contábil."));
    QTemporaryDir pasta;
    QStringList propostos;
    // Chosen without an extension on purpose; the report is expected under the same name with .pdf
    // added.
    const QString escolhido = pasta.filePath(QStringLiteral("inconsistencias-dezembro"));
    // Stands in for the file dialog: it notes the proposed path and returns the user's choice.
    ui::setPdfFileResponder([&](const QString& proposto) {
        propostos << proposto;
        return escolhido;
    });
    auto* f = criar();
    f->show();
    QVERIFY(f->B_Pdf->isVisible());
    QCOMPARE(f->B_Pdf->text(), QStringLiteral("&PDF"));
    f->B_Pdf->click();
    QCOMPARE(propostos.size(), 1);
    // Only the file name is compared here; the folder of the first proposal is not under test.
    QCOMPARE(QFileInfo(propostos[0]).fileName(),
             QStringLiteral("Relação Inconsistências Contabilização.pdf"));
    const QString arquivo = escolhido + QStringLiteral(".pdf");
    const QString texto = pdfText(arquivo);
    QVERIFY2(texto.contains(QStringLiteral("NF 1013")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Relação Inconsistências Contabilização")), qPrintable(texto));
    QProcess info;
    // The title is a property of the PDF and not part of its text, so it is read with a separate
    // tool.
    info.start(QStringLiteral("pdfinfo"), {arquivo});
    QVERIFY(info.waitForFinished(60000));
    const QString saida = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(saida.contains(
                 QRegularExpression(QStringLiteral("Title:\\s+Relação Inconsistências Contabilização\n"))),
             qPrintable(saida));
    // The next time starts in the folder chosen now, even in another run of the program.
    f->B_Pdf->click();
    // The second click runs the whole road again with the same responder; what counts is the
    // folder it was offered.
    QCOMPARE(propostos.size(), 2);
    QCOMPARE(QFileInfo(propostos[1]).absolutePath(), QFileInfo(pasta.path()).absoluteFilePath());
    ui::setPdfFileResponder({});
    // Asks for the proposal directly, without the form, to show that the folder is kept outside
    // it. The name "x" does not matter because only the folder is compared.
    QCOMPARE(QFileInfo(ui::suggestedPdfPath(QStringLiteral("x"))).absolutePath(),
             QFileInfo(pasta.path()).absoluteFilePath());
}

// Provides main() with a QApplication. The moc include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestContabilizacao)
#include "tst_contabilizacao.moc"
