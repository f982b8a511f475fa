// The lookups' grids as a person scrolls them: keys and the scroll bar only, never the model asked
// directly. Every row can be reached whatever column is hidden; End, Ctrl+End and the scroll bar dragged
// to its bottom go to the last row; Esc stops a long read; the columns take their texts' width.

#include "search_fixture.h"

#include <search/C_PesquisaGlobal5.h>
#include <search/C_PesquisaGlobal5Report.h>
#include <search/QueryTableModel.h>

#include <corvanta/ui/gridview.h>

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <chrono>

using namespace corvanta;

namespace {

// Scrolls the grids of two lookup dialogs to the bottom of a 1500-row table, stops a long read
// with Esc, and measures column widths. A test arms a NaJanela before it calls Open, because Open
// does not return until the window closes. The lambda then runs inside that wait, makes the
// gesture, copies what it saw into locals and closes the window; the locals are judged after Open
// returns. Their starting values, such as false or -1, make a test fail if the lambda did not run.
constexpr int kLinhas = 1500;

// Drags the vertical scroll bar's handle with the mouse to the bottom of its groove and lets it go.
void arrastaBarraAoFim(QTableView* grid) {
    // The option is filled by hand because QScrollBar keeps its own initStyleOption protected. The
    // style works out the handle's place from range, page step and slider position together, so
    // they have to mirror the bar or the rectangle misses the real handle.
    QScrollBar* barra = grid->verticalScrollBar();
    QStyleOptionSlider opcao;
    opcao.initFrom(barra);
    opcao.subControls = QStyle::SC_All;
    opcao.orientation = barra->orientation();
    opcao.minimum = barra->minimum();
    opcao.maximum = barra->maximum();
    opcao.sliderPosition = barra->sliderPosition();
    opcao.sliderValue = barra->value();
    opcao.singleStep = barra->singleStep();
    opcao.pageStep = barra->pageStep();
    const QRect alca =
        barra->style()->subControlRect(QStyle::CC_ScrollBar, &opcao, QStyle::SC_ScrollBarSlider, barra);
    QVERIFY(alca.isValid());
    QTest::mousePress(barra, Qt::LeftButton, {}, alca.center());
    // The pointer goes past the bar's end so that the handle is pushed against the bottom. With a
    // bar 400 high and the handle's centre at y 10, the moves run from 10 to 415 and the release
    // comes at 420. x stays on the handle, since some styles put it back when the pointer strays
    // sideways.
    for (int y = alca.center().y(); y < barra->height() + 20; y += 15)
        QTest::mouseMove(barra, QPoint(alca.center().x(), y));
    QTest::mouseRelease(barra, Qt::LeftButton, {}, QPoint(alca.center().x(), barra->height() + 20));
}

// What a person does to reach the bottom of the grid.
enum class Gesto { CtrlEnd, End, PageDown, ArrastaBarra };

void vaiAoFim(QTableView* grid, Gesto gesto) {
    grid->setFocus();
    switch (gesto) {
    case Gesto::CtrlEnd:
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        break;
    case Gesto::End:
        QTest::keyClick(grid, Qt::Key_End);
        break;
    case Gesto::PageDown:
        // The bound of 3000 presses ends the loop if the current row stops advancing; normally it
        // ends at row 1499, the last one counted from zero.
        for (int i = 0; i < 2 * kLinhas && grid->currentIndex().row() < kLinhas - 1; ++i) {
            QTest::keyClick(grid, Qt::Key_PageDown);
            QApplication::processEvents();
        }
        break;
    case Gesto::ArrastaBarra:
        QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 0);
        arrastaBarraAoFim(grid);
        break;
    }
    QApplication::processEvents();
}

// The text of the last row the grid shows on screen, in the given column.
QString ultimaVisivel(QTableView* grid, int coluna) {
    int r = grid->rowAt(0);
    if (r < 0)
        return {};
    // A row counts as shown once its top edge is inside the viewport, even if the rest is cut off:
    // rows 30 high in a viewport of 100 have their tops at 0, 30, 60 and 90, so row 3 is the
    // answer.
    while (r + 1 < grid->model()->rowCount() && grid->rowViewportPosition(r + 1) < grid->viewport()->height())
        ++r;
    return grid->model()->index(r, coluna).data().toString();
}

} // namespace

// QTest keeps data columns in QVariant, so addColumn<Gesto> and QFETCH need this declaration, at
// global scope.
Q_DECLARE_METATYPE(Gesto)

class TestGrade : public QObject {
    Q_OBJECT
    SearchFixture fx;

private slots:
    // Qt Test calls init before each test function and each data row. fx.init comes first because
    // tabelaGrande runs its SQL on the connection opened there.
    void init() {
        fx.init();
        fx.tabelaGrande(kLinhas);
    }
    void cleanup() { fx.cleanup(); }

    void hiddenFirstColumnReachesLastRow_data();
    void hiddenFirstColumnReachesLastRow();
    void reportWithoutMultipleSelectionReachesLastRow_data();
    void reportWithoutMultipleSelectionReachesLastRow();
    void escStopsLongReadAndKeepsDialog();
    void columnsTakeTheirTextsWidth();
    void columnsShareTheWindowWhenTooWide();
};

void TestGrade::hiddenFirstColumnReachesLastRow_data() {
    QTest::addColumn<Gesto>("gesto");
    QTest::addColumn<bool>("viraAtual"); // the last row becomes the current one (keys), or only shows
    QTest::newRow("Ctrl+End") << Gesto::CtrlEnd << true;
    QTest::newRow("End") << Gesto::End << true;
    QTest::newRow("PageDown") << Gesto::PageDown << true;
    QTest::newRow("barra arrastada ao fim") << Gesto::ArrastaBarra << false;
}

// The dialog must hide the leading ROWID and still count it: Descrição is column 2 from zero, and
// the first 2 given to Open asks for Código as the result, counted from one.
void TestGrade::hiddenFirstColumnReachesLastRow() {
    QFETCH(Gesto, gesto);
    QFETCH(bool, viraAtual);
    TF_PesquisaGlobal5 dlg;
    const QString sql = QStringLiteral(
        "SELECT ROWID, CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.GRANDE ORDER BY CODIGO");
    bool oculta = false;
    QString atual, visivel;
    NaJanela j([&](QWidget*) {
        QApplication::processEvents();
        oculta = dlg.DBGrid1->isColumnHidden(0);
        vaiAoFim(dlg.DBGrid1, gesto);
        atual = dlg.DBGrid1->currentIndex().siblingAtColumn(2).data().toString();
        visivel = ultimaVisivel(dlg.DBGrid1, 2);
        // Return confirms the current row, so Open's result of 1500 shows a second time where the
        // keys led. Dragging the bar is not expected to move the current row, so that case cancels
        // and judges the visible text alone.
        if (viraAtual)
            QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
        else
            QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
    });
    const core::Variant v = dlg.Open(sql, 2, 2, 3, pgSingle, QString());
    QVERIFY(oculta);
    const QString ultima = QStringLiteral("Item %1").arg(kLinhas);
    QCOMPARE(visivel, ultima);
    if (viraAtual) {
        QCOMPARE(atual, ultima);
        QCOMPARE(v.toInt(), qint64(kLinhas));
    }
    QVERIFY(fx.erros.isEmpty());
}

void TestGrade::reportWithoutMultipleSelectionReachesLastRow_data() {
    hiddenFirstColumnReachesLastRow_data();
}

void TestGrade::reportWithoutMultipleSelectionReachesLastRow() {
    QFETCH(Gesto, gesto);
    QFETCH(bool, viraAtual);
    TF_PesquisaGlobal5Report dlg;
    dlg.parametrosPesquisa.Sql =
        QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.GRANDE ORDER BY CODIGO");
    bool oculta = false;
    QString visivel;
    NaJanela j([&](QWidget*) {
        // The gesture waits until the parameter holds %%, the pattern of an empty search text.
        // Descrição is then read from grid column 2 although the statement selects it second,
        // because the grid has a column of its own in front, the one that must be hidden.
        QTRY_VERIFY(dlg.Query.paramByName("VALOR_PESQUISA").value().toString() == "%%");
        QApplication::processEvents();
        oculta = dlg.cxGrid1->isColumnHidden(0);
        vaiAoFim(dlg.cxGrid1, gesto);
        visivel = ultimaVisivel(dlg.cxGrid1, 2);
        if (viraAtual)
            QTest::keyClick(dlg.cxGrid1, Qt::Key_Return);
        else
            QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> r = dlg.Open();
    QVERIFY(oculta);
    QCOMPARE(visivel, QStringLiteral("Item %1").arg(kLinhas));
    if (viraAtual) {
        QVERIFY(r);
        QCOMPARE(*r, QStringList{QString::number(kLinhas)});
    }
    QVERIFY(fx.erros.isEmpty());
}

void TestGrade::escStopsLongReadAndKeepsDialog() {
    fx.exec("DROP TABLE QUENO__GRANDE;");
    fx.tabelaGrande(400000);
    // Each row costs some microseconds to read, so that on any machine the read outlasts the delay
    // before the progress line shows, and Esc finds it still running.
    sqlite3_create_function(
        db::sqlite::nativeHandle(fx.conn.get()), "LEITURA_LENTA", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            // A busy loop is used because a sleep this short may last far longer than asked. Over
            // 400000 rows it adds at least 2 seconds.
            const auto ate = std::chrono::steady_clock::now() + std::chrono::microseconds(5);
            while (std::chrono::steady_clock::now() < ate) {
            }
            sqlite3_result_value(c, v[0]);
        },
        nullptr, nullptr);
    // The view takes the table's old name, so the dialog's statement stays plain and still passes
    // its rows through LEITURA_LENTA. SQLite ties such a function to the connection it was
    // registered on, here the one the dialog reads from.
    fx.exec("ALTER TABLE QUENO__GRANDE RENAME TO QUENO__GRANDE_LINHAS;"
            "CREATE VIEW QUENO__GRANDE AS SELECT CODIGO, LEITURA_LENTA(DESCRICAO) AS DESCRICAO "
            "FROM QUENO__GRANDE_LINHAS;");
    TF_PesquisaGlobal5 dlg;
    bool linhaVista = false, dialogoAberto = false, linhaEscondida = false;
    int lidas = -1, atual = -1;
    NaJanela j([&](QWidget*) {
        // Esc as soon as the progress line tells the read is on.
        QTimer olha;
        // The Ctrl+End below does not return until the read ends, so this timer fires from events
        // handled during the read. linhaVista records that the line mentions Esc and also keeps a
        // second Esc from being sent.
        QObject::connect(&olha, &QTimer::timeout, [&] {
            auto* linha = dlg.DBGrid1->findChild<QLabel*>(QStringLiteral("LinhaProgresso"));
            if (linha && linha->isVisible() && !linhaVista) {
                linhaVista = linha->text().contains(QStringLiteral("Esc"));
                QTest::keyClick(dlg.DBGrid1, Qt::Key_Escape);
            }
        });
        olha.start(5);
        QTest::keyClick(dlg.DBGrid1, Qt::Key_End, Qt::ControlModifier);
        // Stopped as soon as the key press returns, since an Esc with no read running would cancel
        // the dialog.
        olha.stop();
        lidas = dlg.DBGrid1->model()->rowCount();
        atual = dlg.DBGrid1->currentIndex().row();
        QApplication::processEvents();
        dialogoAberto = dlg.isVisible();
        auto* linha = dlg.DBGrid1->findChild<QLabel*>(QStringLiteral("LinhaProgresso"));
        linhaEscondida = linha && !linha->isVisible();
        QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
    });
    const QString sql = QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.GRANDE");
    const core::Variant v = dlg.Open(sql, 1, 2, 3, pgSingle, QString());
    QVERIFY(linhaVista);
    QVERIFY2(dialogoAberto, "Esc stopped the read, not the dialog");
    QVERIFY(linhaEscondida);
    QVERIFY2(lidas > 0 && lidas < 400000, qPrintable(QString::number(lidas)));
    // The grid stands at the end of what was read (showing the bottom may bring one more batch).
    QVERIFY2(atual > 0 && lidas - 1 - atual <= search::QueryTableModel::kLote,
             qPrintable(QStringLiteral("%1 de %2").arg(atual).arg(lidas)));
    QVERIFY(v.isNull());
}

void TestGrade::columnsTakeTheirTextsWidth() {
    fx.exec("INSERT INTO QUENO__PRODUTO VALUES (9,'CÂMARA FRIA DE RESFRIAMENTO DE CARCAÇAS',1,NULL);");
    TF_PesquisaGlobal5 dlg;
    int titulo = -1, descricao = -1, soma = -1, janela = -1, rolagem = -1;
    NaJanela j([&](QWidget*) {
        QApplication::processEvents();
        QHeaderView* h = dlg.DBGrid1->horizontalHeader();
        titulo = h->sectionSize(0);
        descricao = h->sectionSize(1);
        soma = h->sectionSize(0) + h->sectionSize(1);
        janela = dlg.DBGrid1->viewport()->width();
        rolagem = dlg.DBGrid1->horizontalScrollBar()->maximum();
        QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
    });
    dlg.Open(QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.PRODUTO"), 1, 2, 3,
             pgWordSearch, QString());
    // The limits come from the dialog's own fonts, so they follow the machine instead of fixed
    // pixels. The description must be wider than its text, not equal, which leaves room for the
    // cell's margins.
    const QFontMetrics texto(dlg.DBGrid1->font());
    QFont negrito = dlg.DBGrid1->horizontalHeader()->font();
    const QFontMetrics cabecalho(negrito);
    QVERIFY(titulo >= cabecalho.horizontalAdvance(QStringLiteral("Código")));
    QVERIFY(descricao > texto.horizontalAdvance(QStringLiteral("CÂMARA FRIA DE RESFRIAMENTO DE CARCAÇAS")));
    // The last column stretches to the window's edge; nothing to scroll sideways.
    QCOMPARE(soma, janela);
    QCOMPARE(rolagem, 0);
}

void TestGrade::columnsShareTheWindowWhenTooWide() {
    TF_PesquisaGlobal5 dlg;
    // Twelve copies of a 22-character text make 264 characters; SQLite does not enforce the
    // declared VARCHAR2(60). Selecting DESCRICAO twice then gives two very wide columns beside the
    // short one.
    const QString longo = QString(QStringLiteral("DESCRIÇÃO MUITO LONGA ")).repeated(12);
    fx.exec(QStringLiteral("INSERT INTO QUENO__PRODUTO VALUES (10,'%1',1,NULL);")
                .arg(longo)
                .toUtf8()
                .constData());
    int codigo = -1, soma = -1, janela = -1;
    NaJanela j([&](QWidget*) {
        QApplication::processEvents();
        QHeaderView* h = dlg.DBGrid1->horizontalHeader();
        codigo = h->sectionSize(0);
        soma = h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2);
        janela = dlg.DBGrid1->viewport()->width();
        QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
    });
    dlg.Open(QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\", DESCRICAO \"Outra\" FROM "
                            "QUENO.PRODUTO"),
             1, 2, 3, pgWordSearch, QString());
    // The short column keeps its text whole; the two long ones share what is left of the window.
    const QFontMetrics cabecalho(dlg.DBGrid1->horizontalHeader()->font());
    QVERIFY(codigo >= cabecalho.horizontalAdvance(QStringLiteral("Código")));
    QVERIFY(codigo < janela / 4);
    QCOMPARE(soma, janela);
}

QTEST_MAIN(TestGrade)
#include "tst_grade.moc"
