// The price tables report form on the demo database: its first opening, the saved filters restored and
// written back, the warehouse and table checks, the searches, preview and print, and a settings folder
// that cannot be written.

#include "../library/demo_fixture.h"
#include "../pdf_text.h"
#include "../search/search_fixture.h"

#include <forms/NumEdit.h>
#include <forms/U_Preview.h>
#include <reports/FiltrosVEN119.h>
#include <reports/U_RTabelaPrecoMultiplas.h>
#include <search/C_PesquisaGlobal5.h>

#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/messagebox.h>
#include <corvanta/ui/printdialog.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>

#include <sys/resource.h>

using namespace corvanta;

namespace {

// The whole text is compared in the restoring test, so a change of a single character in the
// form's message must be repeated here.
const QString kNaoLocalizada6 = QStringLiteral("Atenção! Tabela 6 não localizada. A Tabela precisa estar "
                                               "Ativa, com situação Fechada e ser do Tipo Único!");

// The user's settings (the last PDF folder) of this test live in a folder of its own, set before anything
// reads them.
QTemporaryDir g_configuracao;
// This initializer runs before main, and so before QTEST_MAIN creates the application. It must
// stay below g_configuracao: objects at namespace scope in one file are built in the order they
// are written, and the path is needed here.
const bool g_configuracaoDefinida = qputenv("XDG_CONFIG_HOME", g_configuracao.path().toLocal8Bit());

} // namespace

// Every test runs between init and cleanup, on a new connection with company 1 current and no
// saved filters file. Message boxes are answered at once and their texts gathered in caixas_,
// while exceptions that reach the application's handler are gathered in erros_. A test therefore
// prepares the database and the filters file, opens the form with abrir, and compares the widgets
// and these two lists.
class TestTabelaPrecoForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstOpening();
    void unlistedCurrentCompanyTakesTheFirstListed();
    void restoring_data();
    void restoring();
    void closingSavesTheFilters();
    void missingDefaultWarehouseSkipsTheRestoring();
    void warehouseCheck_data();
    void warehouseCheck();
    void tableSearchFillsEditAndLabel();
    void f3OpensTheRowsSearch();
    void previewAndPrintRunTheSameReport();
    void filtersThatCannotBeSavedKeepTheFormOpenOnce_data();
    void filtersThatCannotBeSavedKeepTheFormOpenOnce();
    void firstFieldHasTheFocusOnOpening();
    void unknownCodeKeepsTheFocus_data();
    void unknownCodeKeepsTheFocus();
    void printToFileProposesTheReportsName();

private:
    // Runs the statement on the native SQLite handle under the form's own connection, so it must
    // use SQLite's table names, as in QUENO_VEN__PARAMETROS. A failed check reports SQLite's own
    // message but returns from this helper alone; the calling test goes on.
    void exec(const QString& sql) {
        char* erro = nullptr;
        QVERIFY2(sqlite3_exec(db::sqlite::nativeHandle(conn_.get()), sql.toUtf8().constData(), nullptr,
                              nullptr, &erro) == SQLITE_OK,
                 erro);
    }
    // The form is created into the global F_RTabelaPrecoMultiplas, which cleanup deletes, so
    // callers must not delete it. Opening also restores the saved filters: anything a test wants
    // restored has to be written before this call.
    TF_RTabelaPrecoMultiplas* abrir() {
        auto* f = ui::Application::instance().createForm(F_RTabelaPrecoMultiplas);
        f->show();
        if (!QTest::qWaitForWindowExposed(f))
            qWarning("form not exposed");
        return f;
    }
    // The folder is asked for on each call, after TMPDIR has been set, and the name is appended
    // with no separator, so the folder's text must already end in one.
    QString arquivo() const {
        return reports::pastaTemporariaUsuario() + QStringLiteral("FILTROS_VEN119.ini");
    }
    // Writes the bytes untouched, replacing any earlier content. The file is closed when the
    // function ends, so the form opened next reads it complete.
    void gravar(const QByteArray& texto) {
        QFile f(arquivo());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }

    DemoFixture demo_;
    QTemporaryDir tmp_;
    // Declared before base_, which is attached to it: members are destroyed in reverse order, so
    // the database object goes first here just as it does in cleanup.
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Database> base_;
    // Texts of the message boxes in the order they appeared. Opening the form can add some, so
    // tests interested in a later step clear the list after abrir.
    QStringList caixas_;
    QStringList erros_;
};

void TestTabelaPrecoForm::initTestCase() {
    demo_.make();
    QVERIFY(tmp_.isValid());
    // The filters file lives under the temporary folder, so pointing TMPDIR here keeps the tests
    // off the filters of whoever runs them.
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    db::sqlite::setUserName(QStringLiteral("QUENO"));
    // The search form is created once and stays for the whole run, as cleanup deletes just the
    // report form. The search tests reach its grid, query and buttons through the same global.
    ui::Application::instance().createForm(F_PesquisaGlobal5);
}

void TestTabelaPrecoForm::init() {
    // Set again for every test because the row "temporary folder is a file" leaves TMPDIR pointing
    // at an ordinary file, which would spoil the tests after it.
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    conn_ = db::openSqlite(&db::Session::defaultSession(), demo_.fresh());
    base_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    base_->attach(conn_.get());
    // The current company belongs to the session, so it is chosen again on the new connection
    // before a form opens. A test wanting another one, such as 77, overrides it before calling
    // abrir.
    db::Query empresa(QStringLiteral("Data_Base"));
    empresa.setSql(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(1); END;"));
    empresa.execSql();
    // Filters written by an earlier test would otherwise be restored in the next one; firstOpening
    // depends on there being none.
    QFile::remove(arquivo());
    caixas_.clear();
    erros_.clear();
    // Answering OK straight away keeps a test from waiting on a dialog nobody will close.
    ui::setMessageBoxResponder([this](const ui::MessageBoxRequest& r) {
        caixas_ << r.text;
        return ui::ModalResult::Ok;
    });
    ui::Application::instance().setExceptionHandler(
        [this](std::exception_ptr e) { erros_ << ui::exceptionMessage(e); });
}

void TestTabelaPrecoForm::cleanup() {
    // The form goes while its connection and database still exist. The check that follows shows
    // that the global is empty again after the deletion, which the next createForm starts from.
    delete F_RTabelaPrecoMultiplas;
    QVERIFY(!F_RTabelaPrecoMultiplas);
    ui::setMessageBoxResponder({});
    // The print responders capture local variables of the test by reference, and those are gone
    // once the test function returns, so the responder must not outlive it.
    ui::setPrintDialogResponder({});
    ui::Application::instance().setExceptionHandler({});
    base_.reset();
    conn_.reset();
}

void TestTabelaPrecoForm::firstOpening() {
    auto* f = abrir();
    QCOMPARE(f->windowTitle(), QStringLiteral("Relatório Múltiplas Tabelas de Preço"));
    QCOMPARE(f->cmbEmpresa->currentText(), QStringLiteral("( 01) MORVINE INDUSTRIA DE ALIMENTOS LTDA"));
    QCOMPARE(f->empresaSelecionada(), 1.0);
    // The expected warehouse is read from the company's parameters rather than written as a
    // number, so the test follows whatever default the demo data holds.
    db::Query padrao(QStringLiteral("Data_Base"));
    padrao.setSql(
        QStringLiteral("select p.ALMOXARIFADO_PADRAO A, a.NOME from queno_ven.parametros p, "
                       "queno_mat.v_almoxarifado a where p.codigo_empresa = 1 and a.codigo_empresa = 1 "
                       "and a.codigo_almoxarifado = p.ALMOXARIFADO_PADRAO"));
    padrao.open();
    // Without a row the comparisons below would have nothing real to compare with, so missing demo
    // data fails here first.
    QVERIFY(!padrao.isEmpty());
    QCOMPARE(f->edtAlmoxarifado->Value(), padrao.fieldByName(QStringLiteral("A")).asFloat());
    QCOMPARE(f->lblAlmoxarifado->text(), padrao.fieldByName(QStringLiteral("NOME")).asString());
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(f->edtTabela[i]->text(), QString());
        QCOMPARE(f->txtTabela[i]->text(), QString());
    }
    QVERIFY(!f->chkListarItensComEstoque->isChecked());
    QCOMPARE(TF_RTabelaPrecoMultiplas::itemIndex(f->rgQuebra), 0);
    QCOMPARE(TF_RTabelaPrecoMultiplas::itemIndex(f->rgOrdenacao), 0);
    QVERIFY(f->B_Visualiza->isVisible());
    QVERIFY(!f->B_Exportar->isVisible());
    QVERIFY(!f->B_Envia->isVisible());
    QCOMPARE(caixas_, QStringList());
}

// The combo shows no company and the first company by name is the one used; choosing another in the
// combo changes nothing on screen, but the next check uses it.
void TestTabelaPrecoForm::unlistedCurrentCompanyTakesTheFirstListed() {
    // Company 77 is not in the combo's list. It replaces the company chosen by init and must be
    // set before the form opens, since the opening reads it.
    db::Query empresa(QStringLiteral("Data_Base"));
    empresa.setSql(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(77); END;"));
    empresa.execSql();
    gravar("TABELA1=2\n");
    auto* f = abrir();
    // Index -1 is the empty combo, yet empresaSelecionada still gives a company, 3, and the
    // restored table 2 is looked up with it.
    QCOMPARE(f->cmbEmpresa->currentIndex(), -1);
    QCOMPARE(f->empresaSelecionada(), 3.0); // CALVENDO comes first by name
    QCOMPARE(f->txtTabela[0]->text(), QStringLiteral("TABELA ATACADO"));
    const int morvine = f->cmbEmpresa->findText(QStringLiteral("( 01) MORVINE INDUSTRIA DE ALIMENTOS LTDA"));
    QVERIFY(morvine >= 0);
    f->cmbEmpresa->setCurrentIndex(morvine);
    QCOMPARE(f->empresaSelecionada(), 1.0);
    QCOMPARE(f->txtTabela[0]->text(), QStringLiteral("TABELA ATACADO"));
    // Table 8 exists only for company 1.
    f->edtTabela[1]->setText(QStringLiteral("8"));
    // Called directly, without moving the focus, so that the check alone is seen using the newly
    // chosen company 1.
    f->ValidaTabela(f->edtTabela[1], f->txtTabela[1]);
    QCOMPARE(f->txtTabela[1]->text(), QStringLiteral("TABELA PAUTA FISCAL"));
    QCOMPARE(caixas_, QStringList());
}

// The file is given as raw bytes, and the expected edits and descriptions cover the first three
// tables. Together the rows fix the order of the restoring: table codes, then their checks, then
// the stock filter, the break and the ordering.
void TestTabelaPrecoForm::restoring_data() {
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<QStringList>("tabelas");
    QTest::addColumn<QStringList>("descricoes");
    QTest::addColumn<bool>("estoque");
    QTest::addColumn<int>("quebra");
    QTest::addColumn<int>("ordem");
    QTest::addColumn<QStringList>("mensagens");
    // TABELA3 is present but empty: it gives no message and does not stop what follows, so all
    // three options are restored.
    QTest::newRow("everything") << QByteArray("[FILTROS_VEN119]\nTABELA1=1\nTABELA2=2\nTABELA3=\n"
                                              "ITENS_COM_ESTOQUE=1\nQUEBRA=1\nORDEM=1\n")
                                << QStringList{"1", "2", ""}
                                << QStringList{"TABELA PADRÃO VAREJO", "TABELA ATACADO", ""} << true << 1 << 1
                                << QStringList();
    // Table 6 is emptied with its message, and nothing later is done. Table 3 keeps its code but
    // has no description, because the codes are filled in before the checks run, and the stock
    // filter, break and ordering stay at their opening values.
    QTest::newRow("a table since cancelled stops the restoring")
        << QByteArray(
               "[FILTROS_VEN119]\nTABELA1=1\nTABELA2=6\nTABELA3=3\nITENS_COM_ESTOQUE=1\nQUEBRA=1\nORDEM=1\n")
        << QStringList{"1", "", "3"} << QStringList{"TABELA PADRÃO VAREJO", "", ""} << false << 0 << 0
        << QStringList{kNaoLocalizada6};
    // The stock filter comes before the break and is restored; the break falls back to 0, and
    // ORDEM=1 after it is not applied, so the ordering stays 0 too.
    QTest::newRow("a break that is not a number")
        << QByteArray("[FILTROS_VEN119]\nTABELA1=2\nITENS_COM_ESTOQUE=1\nQUEBRA=x\nORDEM=1\n")
        << QStringList{"2", "", ""} << QStringList{"TABELA ATACADO", "", ""} << true << 0 << 0
        << QStringList();
    // Index 5 is a valid number but no button has it. The result is the same as for text: break 0,
    // and ORDEM=1 is left unapplied.
    QTest::newRow("a break the group does not have")
        << QByteArray("QUEBRA=5\nORDEM=1\n") << QStringList{"", "", ""} << QStringList{"", "", ""} << false
        << 0 << 0 << QStringList();
    // Neither the section's name nor the case of the keys matters when reading: tabela1=3 under
    // [OUTRA] still fills the first table.
    QTest::newRow("keys in lower case in another section")
        << QByteArray("[OUTRA]\ntabela1=3\nquebra=1\n") << QStringList{"3", "", ""}
        << QStringList{"TABELA REDES E SUPERMERCADOS", "", ""} << false << 1 << 0 << QStringList();
    // Everything after the first equals sign is the code, quotes included. It matches no table,
    // appears whole in the message, and ends the restoring before QUEBRA=1.
    QTest::newRow("a number with quotes is not found")
        << QByteArray("TABELA1=1' or '1'='1\nQUEBRA=1\n") << QStringList{"", "", ""}
        << QStringList{"", "", ""} << false << 0 << 0
        << QStringList{
               QStringLiteral("Atenção! Tabela 1' or '1'='1 não localizada. A Tabela precisa estar Ativa, "
                              "com situação Fechada e ser do Tipo Único!")};
    QTest::newRow("stock filter other than 1 unchecks")
        << QByteArray("ITENS_COM_ESTOQUE=S\n") << QStringList{"", "", ""} << QStringList{"", "", ""} << false
        << 0 << 0 << QStringList();
    // The length 7 is given because the bytes begin with a zero, where a constructor taking only
    // the literal would stop and produce an empty array.
    QTest::newRow("not text at all") << QByteArray("\x00\xff\xfe[\n=\n", 7) << QStringList{"", "", ""}
                                     << QStringList{"", "", ""} << false << 0 << 0 << QStringList();
}

void TestTabelaPrecoForm::restoring() {
    QFETCH(QByteArray, arquivo);
    QFETCH(QStringList, tabelas);
    QFETCH(QStringList, descricoes);
    QFETCH(bool, estoque);
    QFETCH(int, quebra);
    QFETCH(int, ordem);
    QFETCH(QStringList, mensagens);
    gravar(arquivo);
    auto* f = abrir();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(f->edtTabela[i]->text(), tabelas[i]);
        QCOMPARE(f->txtTabela[i]->text(), descricoes[i]);
    }
    QCOMPARE(f->chkListarItensComEstoque->isChecked(), estoque);
    QCOMPARE(TF_RTabelaPrecoMultiplas::itemIndex(f->rgQuebra), quebra);
    QCOMPARE(TF_RTabelaPrecoMultiplas::itemIndex(f->rgOrdenacao), ordem);
    QCOMPARE(caixas_, mensagens);
    // Unusable values are either reported in a message box or passed over; none of them may
    // surface as an exception.
    QCOMPARE(erros_, QStringList());
}

void TestTabelaPrecoForm::closingSavesTheFilters() {
    // The file has a foreign section, a foreign key and a table that does not exist, so the save
    // can be seen replacing one value while leaving the rest as it was.
    gravar("[GERAL]\nCHAVE=valor\n\n[FILTROS_VEN119]\nOUTRA=x\nTABELA1=9\n");
    auto* f = abrir();
    QCOMPARE(caixas_.size(), 1); // table 9 is not found
    f->edtTabela[0]->setText(QStringLiteral("1"));
    // Set from code with no check after it, the text reaches the file exactly as it stands, spaces
    // included.
    f->edtTabela[3]->setText(QStringLiteral(" 2 "));
    f->chkListarItensComEstoque->setChecked(true);
    TF_RTabelaPrecoMultiplas::setItemIndex(f->rgQuebra, 1);
    f->close();
    QVERIFY(!f->isVisible());
    QFile salvo(arquivo());
    QVERIFY(salvo.open(QIODevice::ReadOnly));
    // TABELA1 changes from 9 to 1 in its own place, below OUTRA, and the keys that were missing
    // follow in a fixed order. Empty tables are written as well, so a code cleared by the user
    // does not come back at the next opening.
    QCOMPARE(salvo.readAll(),
             QByteArray("[GERAL]\nCHAVE=valor\n\n[FILTROS_VEN119]\nOUTRA=x\nTABELA1=1\nTABELA2=\n"
                        "TABELA3=\nTABELA4= 2 \nTABELA5=\nTABELA6=\nTABELA7=\nITENS_COM_ESTOQUE=1\n"
                        "QUEBRA=1\nORDEM=0\n"));
}

void TestTabelaPrecoForm::missingDefaultWarehouseSkipsTheRestoring() {
    // Must run before the form opens, because the default warehouse is looked up during the
    // opening.
    exec(QStringLiteral(
        "UPDATE QUENO_VEN__PARAMETROS SET ALMOXARIFADO_PADRAO = 999 WHERE CODIGO_EMPRESA = 1"));
    gravar("TABELA1=1\nQUEBRA=1\n");
    auto* f = abrir();
    QCOMPARE(caixas_, QStringList{QStringLiteral("Almoxarifado não localizado para essa empresa!")});
    QCOMPARE(f->lblAlmoxarifado->text(), QStringLiteral("<Todos>"));
    QCOMPARE(f->edtAlmoxarifado->Value(), 0.0);
    // The file asks for table 1 and break 1, but the failed warehouse check comes first and
    // neither is applied.
    QCOMPARE(f->edtTabela[0]->text(), QString());
    QCOMPARE(TF_RTabelaPrecoMultiplas::itemIndex(f->rgQuebra), 0);
}

void TestTabelaPrecoForm::warehouseCheck_data() {
    QTest::addColumn<double>("codigo");
    QTest::addColumn<bool>("existe");
    QTest::newRow("zero: every warehouse") << 0.0 << true;
    QTest::newRow("a warehouse of the company") << -1.0 << true; // -1: the company's first warehouse
    QTest::newRow("no such warehouse") << 4242.0 << false;
}

void TestTabelaPrecoForm::warehouseCheck() {
    QFETCH(double, codigo);
    QFETCH(bool, existe);
    QString nome = QStringLiteral("<Todos>");
    // The marker -1 is replaced by the company's lowest warehouse code, and the name expected in
    // the label is taken from the same row.
    if (codigo < 0) {
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("select codigo_almoxarifado C, nome from queno_mat.v_almoxarifado "
                                "where codigo_empresa = 1 order by 1"));
        q.open();
        QVERIFY(!q.isEmpty());
        codigo = q.fieldByName(QStringLiteral("C")).asFloat();
        nome = q.fieldByName(QStringLiteral("NOME")).asString();
    }
    auto* f = abrir();
    caixas_.clear();
    f->edtAlmoxarifado->setValue(codigo);
    bool parou = false;
    try {
        f->edtAlmoxarifadoExit(f->edtAlmoxarifado);
    } catch (const ui::Abort&) {
        parou = true;
    }
    QCOMPARE(parou, !existe);
    QCOMPARE(f->lblAlmoxarifado->text(), existe ? nome : QStringLiteral("<Todos>"));
    QCOMPARE(f->edtAlmoxarifado->Value(), existe ? codigo : 0.0);
    QCOMPARE(caixas_, existe ? QStringList()
                             : QStringList{QStringLiteral("Almoxarifado não localizado para essa empresa!")});
}

void TestTabelaPrecoForm::tableSearchFillsEditAndLabel() {
    auto* f = abrir();
    QStringList oferecidas;
    // Prepared before the click, since the click does not return until the search window closes;
    // the callback works inside that window and must end by closing it.
    NaJanela escolhe([&](QWidget*) {
        auto* modelo = F_PesquisaGlobal5->DBGrid1->model();
        for (int r = 0; r < modelo->rowCount(); ++r)
            oferecidas << modelo->index(r, 0).data().toString();
        for (int r = 0; r < modelo->rowCount(); ++r)
            if (modelo->index(r, 0).data().toString() == QLatin1String("2"))
                F_PesquisaGlobal5->DBGrid1->setCurrentIndex(modelo->index(r, 0));
        F_PesquisaGlobal5->B_OK->click();
    });
    f->btnTabela[1]->click();
    QVERIFY(escolhe.ran());
    // Only the company's closed single-unit tables that are not cancelled.
    oferecidas.sort();
    // The codes are sorted as text first, so the test fixes which tables are offered but not the
    // order the grid shows them in.
    QCOMPARE(oferecidas, (QStringList{"1", "2", "3", "8"}));
    QCOMPARE(f->edtTabela[1]->text(), QStringLiteral("2"));
    QCOMPARE(f->txtTabela[1]->text(), QStringLiteral("TABELA ATACADO"));
    // Cancelling a second search must leave both the code and the description of the earlier
    // choice.
    NaJanela cancela([&](QWidget*) { F_PesquisaGlobal5->B_Cancela->click(); });
    f->btnTabela[1]->click();
    QVERIFY(cancela.ran());
    QCOMPARE(f->edtTabela[1]->text(), QStringLiteral("2"));
    QCOMPARE(f->txtTabela[1]->text(), QStringLiteral("TABELA ATACADO"));
}

void TestTabelaPrecoForm::f3OpensTheRowsSearch() {
    auto* f = abrir();
    f->activateWindow();
    // Key presses and focus need the window to be active; being visible is not enough.
    QVERIFY(QTest::qWaitForWindowActive(f));
    QString sql;
    NaJanela j([&](QWidget*) {
        sql = F_PesquisaGlobal5->Query.sql().join(QLatin1Char('\n'));
        F_PesquisaGlobal5->B_Cancela->click();
    });
    f->edtTabela[2]->setFocus();
    QTest::keyClick(f->edtTabela[2], Qt::Key_F3);
    QVERIFY(j.ran());
    // The warehouse also has a search, so the query's table is what proves that F3 opened the one
    // belonging to this edit.
    QVERIFY2(sql.contains(QStringLiteral("queno_ven.tabela_preco")), qPrintable(sql));
    QCOMPARE(erros_, QStringList());
}

void TestTabelaPrecoForm::previewAndPrintRunTheSameReport() {
    gravar("TABELA1=1\nTABELA2=2\n");
    auto* f = abrir();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("impresso.pdf"));
    bool arquivoPermitido = false;
    ui::setPrintDialogResponder([&](const ui::PrintDialogRequest& r) {
        arquivoPermitido = r.printToFile;
        // Sends the print to a PDF whose text can be read back; returning true accepts the dialog.
        r.printer->setOutputFileName(pdf);
        return true;
    });
    f->B_Imprime->click();
    QCOMPARE(erros_, QStringList());
    QVERIFY(arquivoPermitido);
    const QString texto = pdfText(pdf);
    QVERIFY2(texto.contains(QStringLiteral("Relatório Múltiplas Tabelas Preço")),
             qPrintable(texto.left(500)));
    QVERIFY(texto.contains(QStringLiteral("TABELA")) || texto.contains(QStringLiteral("PICANHA")));

    // The preview lays the report out from its own loop once it shows, processing timers as it goes:
    // look at it only once the run is over, never from inside it.
    int paginas = 0;
    QTimer olha;
    // Looks every 10 ms and acts only when the preview is visible, has been executed and is no
    // longer generating. It counts the pages before closing, because the preview is gone once the
    // click returns.
    QObject::connect(&olha, &QTimer::timeout, [&] {
        if (F_Preview && F_Preview->isVisible() && F_Preview->Executed &&
            !F_Preview->ppViewer1->isGenerating()) {
            paginas = F_Preview->ppViewer1->pageCount();
            olha.stop();
            F_Preview->close();
        }
    });
    olha.start(10);
    f->B_Visualiza->click();
    // The timer stops only in the branch that closes the preview, so a timer still running would
    // mean the pages were never counted.
    QVERIFY(!olha.isActive());
    QCOMPARE(erros_, QStringList());
    QVERIFY(paginas > 0);
    // The viewer must hold as many pages as the report says it produced in this run.
    QCOMPARE(paginas, f->ppRelatorio->pageNumber());
    QVERIFY(!F_Preview);
    QVERIFY(!f->BotaoClicado);
}

// The filters cannot be saved: the error names the file and its cause, the form stays open once, and
// closing again closes it.
void TestTabelaPrecoForm::filtersThatCannotBeSavedKeepTheFormOpenOnce_data() {
    QTest::addColumn<QString>("como");
    // A fragment the error must contain: the reason when the folder cannot be made, otherwise the
    // name of the file.
    QTest::addColumn<QString>("causa");
    QTest::newRow("temporary folder is a file") << "tmpdir"
                                                << "a pasta temporária do usuário não pôde ser criada";
    QTest::newRow("folder at the file's path") << "pasta"
                                               << "FILTROS_VEN119.ini";
    QTest::newRow("disk full") << "cheio"
                               << "FILTROS_VEN119.ini";
}

void TestTabelaPrecoForm::filtersThatCannotBeSavedKeepTheFormOpenOnce() {
    QFETCH(QString, como);
    QFETCH(QString, causa);
    QTemporaryDir dir;
    if (como == QLatin1String("tmpdir")) {
        // An ordinary file stands where a folder is expected, so the user's folder cannot be
        // created beneath it.
        const QString arquivoComum = dir.filePath(QStringLiteral("nao-e-pasta"));
        QFile comum(arquivoComum);
        QVERIFY(comum.open(QIODevice::WriteOnly));
        comum.close();
        qputenv("TMPDIR", QFile::encodeName(arquivoComum));
    } else if (como == QLatin1String("pasta")) {
        // A folder with the file's own name prevents the file from being written. It exists before
        // the form opens, so the opening has to cope with it too.
        QVERIFY(QDir().mkpath(arquivo()));
    }
    auto* f = abrir();
    // Only the unusable temporary folder is noticed at opening, as an empty TempDir; the other two
    // cases show up on saving.
    QCOMPARE(f->TempDir.isEmpty(), como == QLatin1String("tmpdir"));
    // A disk with no room left: writes past a few bytes fail as they do on a full disk.
    struct rlimit antes {};
    if (como == QLatin1String("cheio")) {
        // The old limit is kept so it can be put back, and SIGXFSZ is ignored because its default
        // action ends the process; ignored, the write simply returns an error. Only the soft limit
        // is lowered, to 8 bytes, as a process may raise that again up to its hard limit. This is
        // done after the form opens, so just the save on closing is affected.
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &antes) == 0);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit pouco = antes;
        pouco.rlim_cur = 8;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &pouco) == 0);
    }
    f->close();
    // The limit applies to the whole process, the test's own log included, so it is lifted before
    // any check can fail and write.
    if (como == QLatin1String("cheio"))
        ::setrlimit(RLIMIT_FSIZE, &antes);
    QCOMPARE(erros_.size(), 1);
    QVERIFY2(erros_.first().contains(causa), qPrintable(erros_.first()));
    // A failure to write a file must not be reported to the user as a database error.
    QVERIFY2(!erros_.first().contains(QStringLiteral("banco de dados")), qPrintable(erros_.first()));
    QVERIFY(f->isVisible());
    if (como == QLatin1String("cheio")) {
        // Nothing half-written where the filters are read from; with room again, the next close saves.
        QVERIFY(!QFileInfo::exists(arquivo()));
        f->close();
        QVERIFY(!f->isVisible());
        QCOMPARE(erros_.size(), 1);
        // The error count stays at 1 after the second close, and the file it wrote can be read
        // back.
        QVERIFY(reports::FiltrosSalvos::ler(arquivo()).has_value());
        return;
    }
    // Still failing: the second close says so again, and closes.
    f->close();
    QVERIFY(!f->isVisible());
    QCOMPARE(erros_.size(), 2);
    // init removes the filters with QFile::remove, which does not delete a folder, so this one has
    // to be cleared here.
    if (como == QLatin1String("pasta"))
        QVERIFY(QDir(arquivo()).removeRecursively());
}

// The user starts at the first filter, the company, and not on a tool bar button.
void TestTabelaPrecoForm::firstFieldHasTheFocusOnOpening() {
    auto* f = abrir();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    // The focus may arrive through the event loop after the window becomes active, so the
    // comparison is retried for a while.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->cmbEmpresa));
}

// A table or warehouse that does not exist, then Tab, Enter or a click on another field: the message is
// shown once, the code is emptied, and the move stops: the focus stays in the field.
void TestTabelaPrecoForm::unknownCodeKeepsTheFocus_data() {
    QTest::addColumn<bool>("tabela");
    QTest::addColumn<int>("como"); // a key, or 0 for a click on table 3
    QTest::newRow("table, Tab") << true << int(Qt::Key_Tab);
    QTest::newRow("table, Enter") << true << int(Qt::Key_Return);
    QTest::newRow("table, Shift+Tab") << true << int(Qt::Key_Backtab);
    QTest::newRow("table, click elsewhere") << true << 0;
    QTest::newRow("warehouse, Tab") << false << int(Qt::Key_Tab);
    QTest::newRow("warehouse, Enter") << false << int(Qt::Key_Enter);
    QTest::newRow("warehouse, click elsewhere") << false << 0;
}

void TestTabelaPrecoForm::unknownCodeKeepsTheFocus() {
    QFETCH(bool, tabela);
    QFETCH(int, como);
    auto* f = abrir();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QWidget* campo =
        tabela ? static_cast<QWidget*>(f->edtTabela[0]) : static_cast<QWidget*>(f->edtAlmoxarifado);
    QTest::mouseClick(campo, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), campo);
    // Selecting everything first makes the typed digits replace the field's present value, such as
    // the default warehouse filled in at opening.
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(campo, QStringLiteral("9876"));
    // Leaves in the list just what the attempt to move produces, so that a message shown twice
    // would fail the comparison.
    caixas_.clear();
    if (como == 0)
        QTest::mouseClick(f->edtTabela[2], Qt::LeftButton);
    else
        QTest::keyClick(campo, Qt::Key(como), como == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(caixas_,
             QStringList{tabela ? QStringLiteral("Atenção! Tabela 9876 não localizada. A Tabela precisa "
                                                 "estar Ativa, com situação Fechada e ser do Tipo Único!")
                                : QStringLiteral("Almoxarifado não localizado para essa empresa!")});
    QCOMPARE(QApplication::focusWidget(), campo);
    if (tabela)
        QCOMPARE(f->edtTabela[0]->text(), QString());
    else
        QCOMPARE(f->edtAlmoxarifado->Value(), 0.0);
    // The stopped move must end quietly: its abort may not reach the application's handler as an
    // error.
    QVERIFY(erros_.isEmpty());
    // A code that exists lets the focus go on as the key asks.
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    // Code 1 has to exist both as a table and as a warehouse of company 1, because the rows for
    // either field end here. The message count remaining at 1 shows that it was accepted.
    QTest::keyClicks(campo, QStringLiteral("1"));
    QTest::keyClick(campo, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != campo);
    QCOMPARE(caixas_.size(), 1);
}

// Print to a PDF file proposes the report's name, not a component's.
void TestTabelaPrecoForm::printToFileProposesTheReportsName() {
    auto* f = abrir();
    QString proposto;
    bool arquivoOferecido = false;
    ui::setPrintDialogResponder([&](const ui::PrintDialogRequest& r) {
        proposto = r.suggestedFile;
        arquivoOferecido = r.printToFile;
        // Returning false cancels the dialog: the proposal is all this test needs, and nothing is
        // printed.
        return false;
    });
    f->B_Imprime->click();
    QVERIFY(arquivoOferecido);
    // The proposed name matches the window's title, with "de Preço"; the heading on the printed
    // page, checked in the print test, lacks the "de".
    QCOMPARE(QFileInfo(proposto).fileName(), QStringLiteral("Relatório Múltiplas Tabelas de Preço.pdf"));
    // The folder is the last one used for a PDF, read from the settings kept in this test's own
    // configuration folder.
    QCOMPARE(QFileInfo(proposto).absolutePath(), QFileInfo(ui::lastPdfFolder()).absoluteFilePath());
}

// The class has Q_OBJECT inside a .cpp file, so the generated moc code must be included after it
// for the slots to be found and run.
QTEST_MAIN(TestTabelaPrecoForm)
#include "tst_tabela_preco_form.moc"
