// The report search dialog: the parameter record and its reset, the active filter, the SEL column
// ticked in the query's local copy only, the three selection buttons, the colours and the result list.

#include "search_fixture.h"

#include <search/C_PesquisaGlobal5Report.h>
#include <search/QueryTableModel.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

using namespace corvanta;

namespace {

// The constant 0 gives a SEL column that starts unticked and has no table column behind it. With
// its filter the statement lists seven of the table's eight rows, codes 1 to 6 and 8.
const QString kSel = QStringLiteral("SELECT 0 SEL, CODIGO \"Código\", DESCRICAO \"Descrição\" FROM "
                                    "QUENO.PRODUTO WHERE DESCRICAO IS NOT NULL");

// Every row of a small result, as the grid shows them once it has filled the screen by itself.
QStringList textos(const QTableView* grid, int coluna) {
    // Pending events must run first, because the model's row count covers only what the grid has
    // fetched so far. The column is a model position, hidden columns included, so 1 is the first
    // field after the tick column.
    QApplication::processEvents();
    QStringList t;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        t << grid->model()->index(r, coluna).data().toString();
    return t;
}

// The row must be on screen and column 0 shown, since the click is aimed at the cell's visual
// rectangle. A second click on the same row undoes the first.
void clicarMarca(QTableView* grid, int linha) {
    const QRect r = grid->visualRect(grid->model()->index(linha, 0));
    // The check box sits at the left of its cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
}

// These are the values a new dialog starts with and the ones Open must put back however it ends:
// after a choice, a cancel or a failed preparation. A new field in the record needs its default
// added here, or a missed reset goes unnoticed.
bool parametrosLimpos(const TParametrosPesquisa& p) {
    return p.Sql.isEmpty() && p.ResultField.toInt() == 1 && p.DefaultField.toInt() == 2 &&
           p.DefaultOperator.toInt() == 3 && p.nomeCampoAtivo.isEmpty() && p.Style == pgWordSearch &&
           !p.utilizaMultiplasSelecao;
}

} // namespace

// Each test arms a NaJanela handler and then calls Open, which does not return until the dialog is
// closed. The handler works the open dialog and stores what it saw in locals captured by
// reference, and the checks follow once Open has returned.
class TestPesquisaReport : public QObject {
    Q_OBJECT
    SearchFixture fx;
    std::unique_ptr<TF_PesquisaGlobal5Report> dlg;

private slots:
    // Qt Test runs this before every test function and again for every data row, so no parameters
    // or ticks carry over. The fixture is set up first because the dialog is built on top of it.
    void init() {
        fx.init();
        dlg = std::make_unique<TF_PesquisaGlobal5Report>();
    }
    // Teardown runs in reverse: the dialog, which owns the query, has to go before the fixture it
    // works against.
    void cleanup() {
        dlg.reset();
        fx.cleanup();
    }

    void formAsBuilt();
    void singleSelectionReturnsCurrentRowAndResets();
    void cancelReturnsNothingAndResets();
    void multipleSelectionTicksStayLocal();
    void multipleSelectionNoneTickedGivesEmptyList();
    void multipleSelectionOneRowReturnedUnticked();
    void doubleClickTicksAndConfirms();
    void selectionButtonsWalkEveryRow();
    void activeFilter_data();
    void activeFilter();
    void neitherBoxCheckedShowsMessage();
    void colours();
    void singleRowClosesAtShow();
    void preparingFailsSilently_data();
    void preparingFailsSilently();
};

void TestPesquisaReport::formAsBuilt() {
    QVERIFY(parametrosLimpos(dlg->parametrosPesquisa));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Pesquisa "));
    QCOMPARE(dlg->chkAtivos->text(), QStringLiteral("Ativos"));
    QVERIFY(dlg->chkAtivos->isChecked());
    QCOMPARE(dlg->chkInativos->text(), QStringLiteral("Inativos"));
    QCOMPARE(dlg->b_SelecionarTodos->toolTip(), QStringLiteral("Selecionar Todos"));
    QCOMPARE(dlg->b_DesmarcarTodos->toolTip(), QStringLiteral("Desmarcar Todos"));
    QCOMPARE(dlg->b_InverterSelecao->toolTip(), QStringLiteral("Inverter Seleção"));
    // Eleven columns exist before any statement is set: the tick column at 0 and the ones that
    // result fields are placed in. Later tests address columns by these fixed positions and expect
    // unused ones to be hidden.
    QCOMPARE(dlg->cxGrid1->model()->columnCount(), 11);
    // Cached updates keep edits in the query's own copy of the rows, which is what allows ticking
    // a SEL column that is a mere constant.
    QVERIFY(dlg->Query.cachedUpdates());
}

void TestPesquisaReport::singleSelectionReturnsCurrentRowAndResets() {
    dlg->parametrosPesquisa.Sql = QStringLiteral(
        "SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.PRODUTO WHERE CODIGO < 5");
    // Result fields count from 1 and leave the tick column out, so 2 means DESCRICAO here and also
    // in a statement that begins with SEL.
    dlg->parametrosPesquisa.ResultField = core::Variant(qint64(2));
    QStringList visto, combos;
    bool multiplaVisivel = true, ativoVisivel = true, marcaOculta = false;
    NaJanela j([&](QWidget*) {
        // The first search runs with an empty text, which becomes the pattern %%. Waiting for that
        // value ensures the statement and the grid are complete before they are read.
        QTRY_VERIFY(dlg->Query.paramByName("VALOR_PESQUISA").value().toString() == "%%");
        visto = dlg->Query.sql();
        for (int i = 0; i < dlg->ComboBox1->count(); ++i)
            combos << dlg->ComboBox1->itemText(i);
        multiplaVisivel = dlg->pnlMultiplasSelecao->isVisible();
        ativoVisivel = dlg->pnlAtivo->isVisible();
        marcaOculta = dlg->cxGrid1->isColumnHidden(0) && !dlg->cxGrid1->isColumnHidden(1);
        // Down moves from the first row to the second, so Return has to deliver Picanha and not
        // the first row's Alcatra.
        QTest::keyClick(dlg->cxGrid1, Qt::Key_Down);
        dlg->cxGrid1->setFocus();
        QTest::keyClick(dlg->cxGrid1, Qt::Key_Return);
    });
    const std::unique_ptr<QStringList> r = dlg->Open();
    QVERIFY(r);
    QCOMPARE(*r, QStringList{"Picanha"});
    // The caller's statement is wrapped as a subquery named T, which lets the search condition use
    // the column captions. Default field 2 puts that condition on Descrição. Element 1 is taken
    // from the query itself, so this comparison checks the wrapping and not the inner text.
    QCOMPARE(visto,
             QStringList({"SELECT T.*  FROM (", dlg->Query.sql().at(1), ") T ", "/* Clausula WHERE */",
                          "WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA", "/* Clausula ORDER BY */"}));
    QCOMPARE(combos, QStringList({"Código", "Descrição"}));
    QVERIFY(!multiplaVisivel);
    QVERIFY(!ativoVisivel);
    QVERIFY(marcaOculta);
    QVERIFY(parametrosLimpos(dlg->parametrosPesquisa));
    QVERIFY(fx.erros.isEmpty());
}

void TestPesquisaReport::cancelReturnsNothingAndResets() {
    dlg->parametrosPesquisa.Sql = kSel;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    NaJanela j([&](QWidget*) {
        QTest::qWait(20);
        QTest::keyClick(dlg->cxGrid1, Qt::Key_Escape);
    });
    // A cancel gives a null pointer, even in multiple selection. Callers can tell it from
    // confirming with nothing ticked, which gives a list that exists but is empty.
    QVERIFY(!dlg->Open());
    QVERIFY(parametrosLimpos(dlg->parametrosPesquisa));
}

void TestPesquisaReport::multipleSelectionTicksStayLocal() {
    dlg->parametrosPesquisa.Sql = kSel;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    QString titulo = "x";
    bool barra = false;
    NaJanela j([&](QWidget*) {
        QTest::qWait(20);
        titulo = dlg->cxGrid1->model()->headerData(0, Qt::Horizontal).toString();
        barra = dlg->pnlMultiplasSelecao->isVisible() && !dlg->cxGrid1->isColumnHidden(0);
        // Rows count from 0 and codes from 1, so ticking rows 1 and 3 yields codes 2 and 4. Row 4
        // is clicked twice and must be missing from the result.
        clicarMarca(dlg->cxGrid1, 1);
        clicarMarca(dlg->cxGrid1, 3);
        clicarMarca(dlg->cxGrid1, 4);
        clicarMarca(dlg->cxGrid1, 4); // ticked and unticked again
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> r = dlg->Open();
    QVERIFY(r);
    QCOMPARE(*r, QStringList({"2", "4"}));
    QCOMPARE(titulo, QString());
    QVERIFY(barra);
    db::Query q;
    q.setSql(QStringLiteral("select count(*) from queno.produto"));
    q.open();
    QCOMPARE(q.field(0).asInteger(), 8);
}

// With several rows on show, OK does not fall back on the current row: no ticks means no values.
void TestPesquisaReport::multipleSelectionNoneTickedGivesEmptyList() {
    dlg->parametrosPesquisa.Sql = kSel;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    NaJanela j([&](QWidget*) {
        QTest::qWait(20);
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> r = dlg->Open();
    QVERIFY(r);
    QVERIFY(r->isEmpty());
}

// When a search leaves a single row, there is nothing to choose. The dialog confirms by itself and
// returns that row although its box was not ticked.
void TestPesquisaReport::multipleSelectionOneRowReturnedUnticked() {
    dlg->parametrosPesquisa.Sql = kSel;
    dlg->parametrosPesquisa.ResultField = core::Variant(qint64(2));
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    bool aberto = false;
    NaJanela j([&](QWidget* w) {
        QTest::qWait(20);
        dlg->ComboBox2->setCurrentIndex(0);
        // The condition compares the upper-case form of the column, so finding Picanha from
        // lower-case letters also depends on the typed text being converted.
        QTest::keyClicks(dlg->Word_Search, "pic");
        // Keypad Enter goes to the text's own key handler.
        QTest::keyClick(dlg->Word_Search, Qt::Key_Enter);
        // Read inside the handler, right after the key press, this shows that the search closed
        // the dialog without any click on OK.
        aberto = w->isVisible();
    });
    const std::unique_ptr<QStringList> r = dlg->Open();
    QVERIFY(!aberto);
    QVERIFY(r);
    QCOMPARE(*r, QStringList{"Picanha"});
}

void TestPesquisaReport::doubleClickTicksAndConfirms() {
    dlg->parametrosPesquisa.Sql = kSel;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    NaJanela j([&](QWidget*) {
        QTest::qWait(20);
        clicarMarca(dlg->cxGrid1, 0);
        // Column 2 is Descrição, away from the check box, so the tick on row 2 must come from the
        // double click. Row 0 was ticked before and must survive, giving codes 1 and 3.
        const QRect r = dlg->cxGrid1->visualRect(dlg->cxGrid1->model()->index(2, 2));
        QTest::mouseClick(dlg->cxGrid1->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(dlg->cxGrid1->viewport(), Qt::LeftButton, {}, r.center());
    });
    const std::unique_ptr<QStringList> r = dlg->Open();
    QVERIFY(r);
    QCOMPARE(*r, QStringList({"1", "3"}));
}

void TestPesquisaReport::selectionButtonsWalkEveryRow() {
    // The table has to be far larger than what the grid fetches to fill the screen. Otherwise the
    // buttons could pass while handling only the rows already loaded.
    fx.tabelaGrande(5000);
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("SELECT SEL, CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.GRANDE");
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    int lidasAntes = -1, atualDepois = -1;
    NaJanela j([&](QWidget*) {
        QTest::qWait(20);
        lidasAntes = dlg->Query.fetchedCount();
        // The buttons walk through the whole result, so the current row is set to 3 beforehand and
        // must be 3 again afterwards.
        dlg->cxGrid1->setCurrentIndex(dlg->cxGrid1->model()->index(3, 1));
        QTest::mouseClick(dlg->b_SelecionarTodos, Qt::LeftButton);
        atualDepois = dlg->cxGrid1->currentIndex().row();
        clicarMarca(dlg->cxGrid1, 0);
        clicarMarca(dlg->cxGrid1, 2);
        // All 5000 rows are ticked, then model rows 0 and 2 are cleared, so inverting leaves just
        // those two, codes 1 and 3. Had the first button missed unfetched rows, inverting would
        // tick them and lengthen the result.
        QTest::mouseClick(dlg->b_InverterSelecao, Qt::LeftButton); // only rows 1 and 3 ticked now
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    std::unique_ptr<QStringList> r = dlg->Open();
    QVERIFY(lidasAntes < 1000);
    QCOMPARE(atualDepois, 3);
    QVERIFY(r);
    QCOMPARE(*r, QStringList({"1", "3"}));

    // The same dialog is opened a second time. Both parameters must be given again because the
    // previous Open reset them.
    dlg->parametrosPesquisa.Sql = QStringLiteral(
        "SELECT SEL, CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.GRANDE WHERE CODIGO < 100");
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    NaJanela k([&](QWidget*) {
        QTest::qWait(20);
        QTest::mouseClick(dlg->b_SelecionarTodos, Qt::LeftButton);
        QTest::mouseClick(dlg->b_DesmarcarTodos, Qt::LeftButton);
        // One tick after clearing everything must return code 2 alone; a tick left over from the
        // select-all step would appear beside it.
        clicarMarca(dlg->cxGrid1, 1);
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    r = dlg->Open();
    QVERIFY(r);
    QCOMPARE(*r, QStringList{"2"});
    QVERIFY(fx.erros.isEmpty());
}

void TestPesquisaReport::activeFilter_data() {
    QTest::addColumn<bool>("ativos");
    QTest::addColumn<bool>("inativos");
    // This is the last line expected in the statement. With both boxes ticked no condition is
    // needed, but the line is still there, empty.
    QTest::addColumn<QString>("ultima");
    QTest::addColumn<QStringList>("codigos");
    QTest::newRow("ativos") << true << false << "AND T.\"ATIVO\" = 1"
                            << QStringList({"1", "2", "4", "6", "8"});
    QTest::newRow("inativos") << false << true << "AND T.\"ATIVO\" = 0" << QStringList({"3", "5"});
    QTest::newRow("os dois") << true << true << "" << QStringList({"1", "2", "3", "4", "5", "6", "8"});
}

void TestPesquisaReport::activeFilter() {
    QFETCH(bool, ativos);
    QFETCH(bool, inativos);
    QFETCH(QString, ultima);
    // ATIVO anywhere in the statement turns the filter on; the flag column is neither shown nor offered.
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\", ATIVO FROM QUENO.PRODUTO WHERE "
                       "DESCRICAO IS NOT NULL");
    QStringList sql, codigos, combos;
    bool painel = false, flagOculta = false;
    NaJanela j([&](QWidget*) {
        QTest::qWait(20);
        painel = dlg->pnlAtivo->isVisible();
        for (int i = 0; i < dlg->ComboBox1->count(); ++i)
            combos << dlg->ComboBox1->itemText(i);
        // ATIVO is the third field of the statement and so sits in column 3. Column 10, the last
        // one, has to be hidden as well.
        flagOculta = dlg->cxGrid1->isColumnHidden(3) && dlg->cxGrid1->isColumnHidden(10);
        // A click on each box runs the search.
        if (inativos)
            QTest::mouseClick(dlg->chkInativos, Qt::LeftButton, {},
                              QPoint(5, dlg->chkInativos->height() / 2));
        // Ativos starts ticked, so it is cleared only after Inativos has been ticked. In the
        // opposite order both boxes would be off for a moment, which brings up the message instead
        // of a search.
        if (!ativos)
            QTest::mouseClick(dlg->chkAtivos, Qt::LeftButton, {}, QPoint(5, dlg->chkAtivos->height() / 2));
        sql = dlg->Query.sql();
        codigos = textos(dlg->cxGrid1, 1);
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    QVERIFY(!dlg->Open());
    QVERIFY(painel);
    QVERIFY(flagOculta);
    QCOMPARE(combos, QStringList({"Código", "Descrição"}));
    // The first three lines are the subquery wrapper. The active condition comes after the ORDER
    // BY marker, but that marker is an SQL comment, so the AND still continues the WHERE clause.
    QCOMPARE(sql.mid(3),
             QStringList({"/* Clausula WHERE */", "WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA",
                          "/* Clausula ORDER BY */", ultima}));
    QTEST(codigos, "codigos");
}

void TestPesquisaReport::neitherBoxCheckedShowsMessage() {
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\", ATIVO FROM QUENO.PRODUTO");
    QStringList antes, depois;
    NaJanela j([&](QWidget*) {
        QTest::qWait(20);
        // Opening with the default boxes must not raise the message; it may come only from the
        // click below.
        QCOMPARE(fx.caixas, QStringList{});
        antes = dlg->Query.sql();
        // Inativos is unticked from the start, so clearing Ativos leaves neither situation chosen.
        QTest::mouseClick(dlg->chkAtivos, Qt::LeftButton, {}, QPoint(5, dlg->chkAtivos->height() / 2));
        depois = dlg->Query.sql();
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    QVERIFY(!dlg->Open());
    QCOMPARE(fx.caixas, QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
    QCOMPARE(depois, antes); // no search ran
}

void TestPesquisaReport::colours() {
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\", ATIVO FROM "
                       "QUENO.PRODUTO ORDER BY CODIGO");
    QList<QColor> cores;
    NaJanela j([&](QWidget*) {
        QTest::qWait(20);
        // Without the inactive rows, row 2 would be code 4. With them and the ORDER BY, it is
        // Cupim, code 3.
        QTest::mouseClick(dlg->chkInativos, Qt::LeftButton, {}, QPoint(5, dlg->chkInativos->height() / 2));
        for (int linha : {0, 2}) // Alcatra active, Cupim inactive
            for (bool sel : {false, true}) {
                QColor t, f;
                // The handler fills in the text colour and then the background. One it leaves
                // unset stays invalid, as for an active row that is not selected.
                dlg->cxGrid1DBTableView1CustomDrawCell(linha, sel, t, f);
                cores << t << f;
            }
        // The view draws with them: the selected row on the dark blue.
        dlg->cxGrid1->setCurrentIndex(dlg->cxGrid1->model()->index(1, 1));
        QApplication::processEvents();
        const QImage img = dlg->cxGrid1->viewport()->grab().toImage();
        const QRect r = dlg->cxGrid1->visualRect(dlg->cxGrid1->model()->index(1, 1));
        // The sample is taken near the cell's right edge, where the short code is not expected to
        // reach, so it reads background and not text.
        cores << img.pixelColor(r.right() - 2, r.center().y());
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    dlg->Open();
    const QColor azul(10, 36, 106);
    QCOMPARE(cores.size(), 9);
    // Entries come in pairs of text and background: 0 and 1 for Alcatra unselected, 2 and 3
    // selected, 4 and 5 for Cupim unselected, 6 and 7 selected. Entry 8 is the drawn pixel.
    // Selection overrides the red of an inactive row.
    QCOMPARE(cores[0], QColor(Qt::black));
    QVERIFY(!cores[1].isValid());
    QCOMPARE(cores[2], QColor(Qt::white));
    QCOMPARE(cores[3], azul);
    QCOMPARE(cores[4], QColor(Qt::red));
    QCOMPARE(cores[6], QColor(Qt::white));
    QCOMPARE(cores[7], azul);
    QCOMPARE(cores[8], azul);
}

void TestPesquisaReport::singleRowClosesAtShow() {
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.PRODUTO "
                       "WHERE CODIGO = 3");
    // Nobody answers: the dialog closes by itself.
    const std::unique_ptr<QStringList> r = dlg->Open();
    QVERIFY(r);
    QCOMPARE(*r, QStringList{"3"});
}

void TestPesquisaReport::preparingFailsSilently_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multipla");
    QTest::newRow("rejeitada") << "SELECT X FROM QUENO.NAO_EXISTE" << false;
    // The word ATIVO in the WHERE clause is enough to turn the filter on, but the subquery does
    // not return that column, so the condition on T has nothing to refer to.
    QTest::newRow("ATIVO mencionado sem a coluna")
        << "SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.PRODUTO WHERE ATIVO = 1" << false;
    // Ten fields are refused although the grid has eleven columns, so the column count alone does
    // not give the limit.
    QTest::newRow("colunas demais") << "SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J FROM DUAL"
                                    << false;
    // Multiple selection needs a SEL column in the statement to hold the ticks.
    QTest::newRow("seleção sem SEL") << "SELECT CODIGO, DESCRICAO FROM QUENO.PRODUTO" << true;
}

void TestPesquisaReport::preparingFailsSilently() {
    QFETCH(QString, sql);
    QFETCH(bool, multipla);
    dlg->parametrosPesquisa.Sql = sql;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = multipla;
    bool mostrou = false;
    // This handler should not run. If the dialog does appear, it records the fact and closes the
    // window, so that Open returns and the test fails instead of hanging.
    NaJanela j([&](QWidget* w) {
        mostrou = true;
        w->close();
    });
    QVERIFY(!dlg->Open());
    // A window shown late, after Open has returned, would still be caught during this wait.
    QTest::qWait(20);
    QVERIFY(!mostrou);
    QVERIFY(parametrosLimpos(dlg->parametrosPesquisa));
    // Silent means that neither an error nor a message box is recorded; the null result is the
    // caller's only sign of failure.
    QVERIFY(fx.erros.isEmpty());
    QVERIFY(fx.caixas.isEmpty());
}

QTEST_MAIN(TestPesquisaReport)
#include "tst_pesquisa_report.moc"
