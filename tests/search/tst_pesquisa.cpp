// The lookup dialog and its two earlier generations, driven as a user would: keys and clicks on the
// real widgets while Open waits, the statement checked line by line after each action.

#include "search_fixture.h"

#include <search/C_PesquisaGlobal.h>
#include <search/C_PesquisaGlobal2.h>
#include <search/C_PesquisaGlobal5.h>
#include <search/Pesquisa.h>
#include <search/QueryTableModel.h>

#include <corvanta/db/error.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using namespace corvanta;
using corvanta::core::Variant;

namespace {

// Checks three generations of the lookup dialog against the fixture's eight products: the
// statement they build, the value they bind, the rows they show and what Open returns. A test arms
// a NaJanela, then calls Open; the lambda acts on the widgets during that wait and has to end by
// closing the window, or Open would not return. What it saw goes into locals that are compared
// afterwards, mostly with the lines that linhas builds. The functions that only rewrite text are
// called directly, with no window. The newest dialog is made anew for each test row, while the
// earlier ones live on the stack of their tests.
const QString kSql = QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.PRODUTO");
const QString kParam = QStringLiteral("VALOR_PESQUISA");

// Builds the statement expected in the dialog's query, one list entry per line. The caller's SQL
// sits in a subquery, so conditions and orderings can name its column titles. The two marker
// comments are present even with nothing under them: linhas() has five lines, and linhas("WHERE
// x") has six, with the condition fifth, right after its marker.
QStringList linhas(const QString& condicao = {}, const QString& ordem = {}, const QString& sql = kSql) {
    QStringList l{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"),
                  QStringLiteral("/* Clausula WHERE */")};
    if (!condicao.isEmpty())
        l << condicao;
    l << QStringLiteral("/* Clausula ORDER BY */");
    if (!ordem.isEmpty())
        l << ordem;
    return l;
}

// Every row of a small result, as the grid shows them once it has filled the screen by itself.
QStringList textos(const QTableView* grid, int coluna) {
    QApplication::processEvents();
    QStringList t;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        t << grid->model()->index(r, coluna).data().toString();
    return t;
}

// The click goes to the header's viewport, the widget that takes the mouse in a scroll area, and
// to the middle of the section, away from the edges where a press would start resizing the column.
void clicarTitulo(QTableView* grid, int coluna) {
    QHeaderView* h = grid->horizontalHeader();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {},
        QPoint(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2));
}

// The single click first makes the cell the pressed one. An item view takes a double click on a
// cell other than the last pressed as a plain press, and would then not report a double click.
void duploClique(QTableView* grid, int linha) {
    const QRect r = grid->visualRect(grid->model()->index(linha, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// A widget placed in a toolbar is shown and hidden through its action, so the action is asked and
// not the widget. A widget that is not on the bar gives false.
bool barraMostra(QToolBar* bar, QWidget* w) {
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == w)
            return a->isVisible();
    return false;
}

} // namespace

// Holds the fixture and the newest dialog, both renewed around each test function and data row, so
// that no text, mode or statement passes from one test to the next.
class TestPesquisa : public QObject {
    Q_OBJECT
    SearchFixture fx;
    std::unique_ptr<TF_PesquisaGlobal5> dlg;

private slots:
    void init() {
        fx.init();
        dlg = std::make_unique<TF_PesquisaGlobal5>();
    }
    void cleanup() {
        // The dialog goes before the fixture, because its query works on the database that
        // fx.cleanup releases.
        dlg.reset();
        fx.cleanup();
    }

    // The pieces the dialogs share.
    void predicado_data();
    void predicado();
    void letrasSoAZ();
    void trocaCondicaoMantemOrdem();

    void formAsBuilt();
    void contextMenus_data();
    void contextMenus();
    void openWrapsStatementAndCancelReturnsNull_data();
    void openWrapsStatementAndCancelReturnsNull();
    void searchOneRowConfirmsByItself_data();
    void searchOneRowConfirmsByItself();
    void searchTwoRowsStopsOnFirst();
    void emptyTextContendoMatchesNotNull();
    void outsideTextIsBoundNeverWritten_data();
    void outsideTextIsBoundNeverWritten();
    void letterAgainstNumberColumn();
    void rejectedValueShowsErrorAndNextSearchReplacesLine();
    void rejectedStatementThrowsBeforeShowing();
    void rowidHiddenAndNotOffered();
    void titleClicksKeepOnlyLastOrderingAndCondition();
    void orderFieldAtOpen();
    void secondCallKeepsTextAndModeButNotCondition();
    void singleModeAndKeys();
    void doubleClickAndMenuKeys();
    void largeResultIsReadOnlyAsShown();

    // The earlier generations.
    void global2OneRowStaysOpenAndEnterInGridConfirms();
    void ordenaGradeTexto_data();
    void ordenaGradeTexto();
    void globalSearchOrderingAndResults();
    void globalRejectedOrderingComesBack();
    void globalWithoutParameterGoesToErrorHandler();
};

// The three named operators become LIKE, with the % signs put in the bound value and not in the
// SQL; the symbols pass through with the value unchanged. An empty text under Contendo gives %%,
// which matches any description that is not null.
void TestPesquisa::predicado_data() {
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("parametro");
    QTest::newRow("contendo") << "Contendo"
                              << "ab"
                              << "LIKE :VALOR_PESQUISA"
                              << "%ab%";
    QTest::newRow("iniciado") << "Iniciado"
                              << "ab"
                              << "LIKE :VALOR_PESQUISA"
                              << "ab%";
    QTest::newRow("finalizado") << "Finalizado"
                                << "ab"
                                << "LIKE :VALOR_PESQUISA"
                                << "%ab";
    QTest::newRow("igual") << "="
                           << "5"
                           << "= :VALOR_PESQUISA"
                           << "5";
    QTest::newRow("diferente") << "<>"
                               << "5"
                               << "<> :VALOR_PESQUISA"
                               << "5";
    QTest::newRow("menor ou igual") << "<="
                                    << "5"
                                    << "<= :VALOR_PESQUISA"
                                    << "5";
    // Blanks and control characters go from the ends only: the blank between a and b stays, giving
    // %a b%.
    QTest::newRow("apara brancos e controles") << "Contendo"
                                               << " \t a b\r\n"
                                               << "LIKE :VALOR_PESQUISA"
                                               << "%a b%";
    QTest::newRow("vazio") << "Contendo"
                           << ""
                           << "LIKE :VALOR_PESQUISA"
                           << "%%";
}

void TestPesquisa::predicado() {
    QFETCH(QString, operador);
    QFETCH(QString, valor);
    const search::Comparacao c = dlg->Predicado(operador, valor);
    QTEST(c.texto, "texto");
    QTEST(c.valor, "parametro");
}

// The conversion touches plain a to z and A to Z alone: in "ação é Zz" the a, the o and the last z
// rise, while ç, ã and é stay as they are.
void TestPesquisa::letrasSoAZ() {
    QCOMPARE(search::maiusculasAZ(QStringLiteral("ação é Zz")), QStringLiteral("AçãO é ZZ"));
    QCOMPARE(search::minusculasAZ(QStringLiteral("AÇÃO É Zz")), QStringLiteral("aÇÃo É zz"));
    // An operator that is not one of the list never reaches the statement.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, search::predicado(QStringLiteral("= 1 OR 1 ="), "x"));
}

// The condition line is replaced under its marker and the ordering line is left alone. Where there
// was no condition, the new line is inserted after the marker.
void TestPesquisa::trocaCondicaoMantemOrdem() {
    const QStringList antes = linhas("WHERE \"A\" LIKE :VALOR_PESQUISA", "ORDER BY \"B\"");
    QCOMPARE(search::trocaCondicao(antes, "WHERE \"C\" = :VALOR_PESQUISA"),
             linhas("WHERE \"C\" = :VALOR_PESQUISA", "ORDER BY \"B\""));
    QCOMPARE(search::trocaCondicao(linhas(), "WHERE x"), linhas("WHERE x"));
}

void TestPesquisa::formAsBuilt() {
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Pesquisa "));
    QCOMPARE(dlg->B_OK->text(), QStringLiteral("&OK"));
    QCOMPARE(dlg->B_Cancela->text(), QStringLiteral("&Cancela"));
    QCOMPARE(dlg->B_Localiza->text(), QStringLiteral("&Localizar"));
    QCOMPARE(dlg->B_Localiza->toolTip(), QStringLiteral("Localiza um registro"));
    QVERIFY(!dlg->B_Localiza->isEnabled());
    QStringList ops;
    for (int i = 0; i < dlg->ComboBox2->count(); ++i)
        ops << dlg->ComboBox2->itemText(i);
    // The order matters beyond looks: other tests pick an operator by its index here, such as 0
    // for Iniciado, 2 for Contendo and 3 for "=", and Open's fourth argument counts the same list
    // from one, so 3 means Contendo.
    QCOMPARE(ops, QStringList({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    QVERIFY(dlg->RadioMaiuscula->isChecked());
    QCOMPARE(dlg->RadioMinuscula->text(), QStringLiteral("Mi&núsculas"));
    QCOMPARE(dlg->RadioIdentico->text(), QStringLiteral("&Idêntico"));
    QVERIFY(dlg->DBGrid1->horizontalHeader()->font().bold());
    QCOMPARE(dlg->DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    QStringList menu;
    // toString without arguments gives the portable key names, so the expected "Return" and "Esc"
    // do not change with the system's language.
    for (QAction* a : dlg->PopupMenu1->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text() + " " + a->shortcut().toString());
    QCOMPARE(menu, QStringList({"&Localizar F3", "-", "OK Return", "Cancela Esc"}));
    QCOMPARE(dlg->PopupMenu2->actions().first()->shortcut(), QKeySequence(Qt::Key_Return));
}

// A right click on the window or the grid opens the first menu, on the search text the second.
void TestPesquisa::contextMenus_data() {
    QTest::addColumn<int>("onde"); // 0 the window, 1 the grid's cells, 2 the search text
    QTest::addColumn<int>("menu");
    QTest::newRow("window") << 0 << 1;
    QTest::newRow("grid") << 1 << 1;
    QTest::newRow("search text") << 2 << 2;
}

void TestPesquisa::contextMenus() {
    QFETCH(int, onde);
    QFETCH(int, menu);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    QWidget* alvo = onde == 0   ? static_cast<QWidget*>(dlg.get())
                    : onde == 1 ? dlg->DBGrid1->viewport()
                                : static_cast<QWidget*>(dlg->Word_Search);
    // QTest's mouse functions send mouse events only, so the context menu event is built by hand,
    // with the local and the global position naming the same point.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), alvo->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(alvo, &e);
    QMenu* esperado = menu == 1 ? dlg->PopupMenu1 : dlg->PopupMenu2;
    QMenu* outro = menu == 1 ? dlg->PopupMenu2 : dlg->PopupMenu1;
    // This line is reached while the menu is up, so the dialog has to open it without blocking; a
    // menu run with exec would hold sendEvent until it closed.
    QTRY_VERIFY(esperado->isVisible());
    QVERIFY(!outro->isVisible());
    esperado->hide();
    dlg->hide();
}

void TestPesquisa::openWrapsStatementAndCancelReturnsNull_data() {
    QTest::addColumn<int>("como"); // 0 button, 1 Esc, 2 close box
    QTest::newRow("Cancela") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("fechar a janela") << 2;
}

// The button, Esc and the close box must all end in a null result. The statement is read while the
// window is open, when it has both markers and nothing under them, and all eight products are in
// the grid.
void TestPesquisa::openWrapsStatementAndCancelReturnsNull() {
    QFETCH(int, como);
    QStringList visto, combos;
    int linhasGrade = -1;
    bool localizaHabilitado = true;
    QString combo2;
    NaJanela j([&](QWidget*) {
        visto = dlg->Query.sql();
        linhasGrade = dlg->DBGrid1->model()->rowCount();
        for (int i = 0; i < dlg->ComboBox1->count(); ++i)
            combos << dlg->ComboBox1->itemText(i);
        combo2 = dlg->ComboBox2->currentText() + "|" + dlg->ComboBox1->currentText();
        localizaHabilitado = dlg->B_Localiza->isEnabled();
        QCOMPARE(QApplication::focusWidget(), dlg->Word_Search);
        if (como == 0)
            QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
        else if (como == 1)
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape);
        else
            dlg->close();
    });
    const Variant v = dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString());
    QVERIFY(j.ran());
    QVERIFY(v.isNull());
    QCOMPARE(visto, linhas());
    QCOMPARE(linhasGrade, 8);
    QCOMPARE(combos, QStringList({"Código", "Descrição"}));
    QCOMPARE(combo2, QStringLiteral("Contendo|Descrição"));
    QVERIFY(!localizaHabilitado);
    // Tag is 1 after a word search call and 0 after a pgSingle one. The query is closed when Open
    // returns, though its text and parameters can still be read, which later tests rely on.
    QCOMPARE(dlg->Tag, 1);
    QVERIFY(!dlg->Query.isActive());
    QVERIFY(fx.erros.isEmpty());
}

// coluna and operador are indexes into the two combo boxes. In the first row "picanha" is raised
// and wrapped to %PICANHA%, the column is wrapped in Upper to match, and product 2 alone fits.
// With modo 2 neither side is converted, so the column stands bare in the condition.
void TestPesquisa::searchOneRowConfirmsByItself_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("coluna");
    QTest::addColumn<int>("operador");
    QTest::addColumn<int>("modo"); // 0 upper, 1 lower, 2 as typed
    QTest::addColumn<QString>("condicao");
    QTest::addColumn<QString>("parametro");
    QTest::addColumn<qint64>("resultado"); // 0: no row, the window stays open
    QTest::newRow("contendo maiúsculas")
        << "picanha" << 1 << 2 << 0 << "WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA"
        << "%PICANHA%" << qint64(2);
    QTest::newRow("iniciado minúsculas")
        << "CUP" << 1 << 0 << 1 << "WHERE Lower(\"Descrição\") LIKE :VALOR_PESQUISA"
        << "cup%" << qint64(3);
    QTest::newRow("finalizado idêntico") << "tra" << 1 << 1 << 2 << "WHERE \"Descrição\" LIKE :VALOR_PESQUISA"
                                         << "%tra" << qint64(1);
    QTest::newRow("igual em número") << "8" << 0 << 3 << 2 << "WHERE \"Código\" = :VALOR_PESQUISA"
                                     << "8" << qint64(8);
    // Only a to z change case: the accented letters go as typed and miss the database's own conversion.
    QTest::newRow("acentos ficam") << "ção bov" << 1 << 2 << 0
                                   << "WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA"
                                   << "%çãO BOV%" << qint64(0);
    QTest::newRow("acentos em minúsculas")
        << "AÇÃO BOV" << 1 << 2 << 1 << "WHERE Lower(\"Descrição\") LIKE :VALOR_PESQUISA"
        << "%aÇÃo bov%" << qint64(0);
}

void TestPesquisa::searchOneRowConfirmsByItself() {
    QFETCH(QString, texto);
    QFETCH(int, coluna);
    QFETCH(int, operador);
    QFETCH(int, modo);
    QFETCH(QString, condicao);
    QFETCH(QString, parametro);
    QRadioButton* radios[] = {dlg->RadioMaiuscula, dlg->RadioMinuscula, dlg->RadioIdentico};
    // Stays -1 when the search confirms by itself, since the branch that sets it is skipped. That
    // tells a window that closed apart from one left open with 0 rows.
    int restantes = -1;
    NaJanela j([&](QWidget* w) {
        dlg->ComboBox1->setCurrentIndex(coluna);
        dlg->ComboBox2->setCurrentIndex(operador);
        // A radio button reacts on its mark and label only, so the click aims at x 5, over the
        // mark, and not at the middle of a widget that may be wider than its label.
        QTest::mouseClick(radios[modo], Qt::LeftButton, {}, QPoint(5, radios[modo]->height() / 2));
        dlg->Word_Search->setFocus();
        dlg->Word_Search->insert(texto); // typed; QTest types only ASCII
        QVERIFY(dlg->B_Localiza->isEnabled());
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        // keyClick returns after the key has been handled, so the window's visibility already
        // tells whether the search found its one row and confirmed it.
        if (w->isVisible()) { // not the one row expected: leave
            restantes = dlg->DBGrid1->model()->rowCount();
            QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
        }
    });
    const Variant v = dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString());
    QVERIFY2(fx.erros.isEmpty(), qPrintable(fx.erros.join('\n')));
    QFETCH(qint64, resultado);
    QCOMPARE(restantes, resultado == 0 ? 0 : -1);
    QCOMPARE(v.toInt(), resultado);
    // The statement keeps the search's lines; the value travelled as the parameter.
    QCOMPARE(dlg->Query.sql(), linhas(condicao));
    QCOMPARE(dlg->Query.paramByName(kParam).value().toString(), parametro);
}

// A search with several rows must leave the window open on the first. "a" is bound as %A%, and
// with no ordering Alcatra comes before Picanha, so one Down and OK return 2. The result also
// shows that the current row, not the first, is the one confirmed.
void TestPesquisa::searchTwoRowsStopsOnFirst() {
    int linhasGrade = -1, atual = -1;
    bool aberto = false;
    NaJanela j([&](QWidget* w) {
        QTest::keyClicks(dlg->Word_Search, "a");
        QTest::mouseClick(dlg->B_Localiza, Qt::LeftButton);
        aberto = w->isVisible();
        linhasGrade = dlg->DBGrid1->model()->rowCount();
        atual = dlg->DBGrid1->currentIndex().row();
        QCOMPARE(dlg->Query.sql(), linhas("WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA"));
        // The count stepped forward twice at most: far from the whole result.
        QVERIFY(dlg->Query.fetchedCount() <= search::QueryTableModel::kLote + 2);
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    const Variant v = dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString());
    QVERIFY(aberto);
    QCOMPARE(atual, 0);
    // Alcatra, Picanha, ação bovina, AÇÃO SUÍNA, Filé... O'Brien, Acém hold an "A" once in upper case.
    QVERIFY(linhasGrade >= 2);
    QCOMPARE(v.toInt(), 2);
    QVERIFY(fx.erros.isEmpty());
}

void TestPesquisa::emptyTextContendoMatchesNotNull() {
    int linhasGrade = -1;
    NaJanela j([&](QWidget*) {
        QVERIFY(!dlg->B_Localiza->isEnabled());
        // Return in the text box searches even though the button is disabled for an empty text.
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        linhasGrade = int(textos(dlg->DBGrid1, 0).size());
        QCOMPARE(dlg->Query.paramByName(kParam).value().toString(), QStringLiteral("%%"));
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape);
    });
    dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString());
    QCOMPARE(linhasGrade, 7); // the row without a description is left out
}

// Product 6 is stored as Filé 100% 'O'Brien', so the first two texts find it alone and confirm it.
// A % typed by the user keeps its meaning as a wildcard: "100%" is bound as %100%%. The other two
// texts match nothing and leave 0 rows.
void TestPesquisa::outsideTextIsBoundNeverWritten_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("achadas"); // rows left; -1: the one row, confirmed
    QTest::newRow("aspas") << "'O'brien'" << -1;
    QTest::newRow("percentual") << "100%" << -1;
    QTest::newRow("injeção") << "%'; drop table x; --" << 0;
    QTest::newRow("dez mil caracteres") << QString(10000, QLatin1Char('y')) << 0;
}

void TestPesquisa::outsideTextIsBoundNeverWritten() {
    QFETCH(QString, texto);
    QFETCH(int, achadas);
    int linhasGrade = -1;
    NaJanela j([&](QWidget* w) {
        dlg->Word_Search->setText(texto);
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        if (w->isVisible()) {
            linhasGrade = dlg->DBGrid1->model()->rowCount();
            QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
        }
    });
    const Variant v = dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString());
    QVERIFY2(fx.erros.isEmpty(), qPrintable(fx.erros.join('\n')));
    if (achadas < 0)
        QCOMPARE(v.toInt(), 6);
    else
        QCOMPARE(linhasGrade, achadas);
    QVERIFY(!dlg->Query.sqlText().contains(texto.left(20)));
    // The count can be read only if the fixture's table X still exists, and it is 0 because
    // nothing was inserted there.
    db::Query x;
    x.setSql(QStringLiteral("select count(*) from x"));
    x.open(); // the table is still there
    QCOMPARE(x.field(0).asInteger(), 0);
}

void TestPesquisa::letterAgainstNumberColumn() {
    // Upper() makes the number column a text, so a letter simply finds nothing, as on Oracle.
    int linhasGrade = -1;
    bool aberto = false;
    NaJanela j([&](QWidget* w) {
        dlg->ComboBox1->setCurrentIndex(0);
        dlg->ComboBox2->setCurrentIndex(3);
        QTest::keyClicks(dlg->Word_Search, "abc");
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        aberto = w->isVisible();
        linhasGrade = dlg->DBGrid1->model()->rowCount();
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString());
    QVERIFY(aberto);
    QCOMPARE(linhasGrade, 0);
    QCOMPARE(dlg->Query.sql(), linhas("WHERE Upper(\"Código\") = :VALOR_PESQUISA"));

    // Compared as typed, the number column cannot take the letter: the database's own error reaches
    // the handler and the window stays open.
    fx.erros.clear();
    bool abertoAposErro = false;
    // A NaJanela acts once, so the second Open needs its own. This time the column is compared
    // without Upper, which makes the database convert "abc" to a number and fail. The error goes
    // to the application's handler and not out of Open, and the refused condition stays in the
    // statement.
    NaJanela k([&](QWidget* w) {
        dlg->RadioIdentico->setChecked(true);
        dlg->ComboBox1->setCurrentIndex(0);
        dlg->ComboBox2->setCurrentIndex(3);
        dlg->Word_Search->setText(QStringLiteral("abc"));
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        abertoAposErro = w->isVisible();
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString());
    QVERIFY(abertoAposErro);
    QCOMPARE(fx.erros.size(), 1);
    QVERIFY2(fx.erros.first().contains("ORA-01722"), qPrintable(fx.erros.first()));
    QVERIFY2(fx.erros.first().contains("abc"), qPrintable(fx.erros.first()));
    QCOMPARE(dlg->Query.sql(), linhas("WHERE \"Código\" = :VALOR_PESQUISA"));
}

void TestPesquisa::rejectedValueShowsErrorAndNextSearchReplacesLine() {
    // The database refuses a LIKE pattern longer than it takes: its own message reaches the handler.
    sqlite3_limit(db::sqlite::nativeHandle(fx.conn.get()), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000);
    bool abertoAposErro = false;
    int linhasAposErro = -1;
    QStringList depois;
    NaJanela j([&](QWidget* w) {
        dlg->Word_Search->setText(QString(2000, QLatin1Char('z')));
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        abertoAposErro = w->isVisible();
        linhasAposErro = dlg->DBGrid1->model()->rowCount();
        dlg->ComboBox1->setCurrentIndex(0);
        dlg->ComboBox2->setCurrentIndex(3);
        dlg->Word_Search->setText("3");
        // After the failure the same window must still work: "=" with 3 finds one row and confirms
        // it, and Open returns its second column, Cupim. The statement then has one condition
        // line, so the refused one was replaced and not added to.
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
    });
    const Variant v = dlg->Open(kSql, 2, 2, 3, pgWordSearch, QString());
    QVERIFY(abertoAposErro);
    QCOMPARE(linhasAposErro, 0);
    QCOMPARE(fx.erros.size(), 1);
    QVERIFY2(fx.erros.first().contains("pattern too complex"), qPrintable(fx.erros.first()));
    QCOMPARE(v.toString(), QStringLiteral("Cupim"));
    QCOMPARE(dlg->Query.sql(), linhas("WHERE Upper(\"Código\") = :VALOR_PESQUISA"));
}

void TestPesquisa::rejectedStatementThrowsBeforeShowing() {
    bool mostrou = false;
    // Not expected to run. If the window did show, this would close it, so that the test fails at
    // mostrou instead of waiting for ever in Open.
    NaJanela j([&](QWidget* w) {
        mostrou = true;
        w->close();
    });
    QVERIFY_THROWS_EXCEPTION(
        db::DatabaseError, dlg->Open("SELECT NADA FROM QUENO.NAO_EXISTE", 1, 2, 3, pgWordSearch, QString()));
    // Gives the 5 ms timer several ticks in which to notice a window left showing after the
    // exception.
    QTest::qWait(30);
    QVERIFY(!mostrou);
    QVERIFY(!dlg->isVisible());
}

// The title is spelled "RowId", so the hidden column has to be recognised whatever its case. It is
// left out of the field list and yet keeps its place in the numbering: the 3 given to Open means
// Descrição, which is only the second entry of ComboBox1.
void TestPesquisa::rowidHiddenAndNotOffered() {
    const QString sql =
        QStringLiteral("SELECT CODIGO * 10 \"RowId\", CODIGO \"Código\", DESCRICAO \"Descrição\" "
                       "FROM QUENO.PRODUTO");
    QStringList combos;
    QString escolhida;
    bool rowidOculto = false, outrasVisiveis = false;
    NaJanela j([&](QWidget*) {
        for (int i = 0; i < dlg->ComboBox1->count(); ++i)
            combos << dlg->ComboBox1->itemText(i);
        escolhida = dlg->ComboBox1->currentText();
        rowidOculto = dlg->DBGrid1->isColumnHidden(0);
        outrasVisiveis = !dlg->DBGrid1->isColumnHidden(1) && !dlg->DBGrid1->isColumnHidden(2);
        // Ordering reopens the query; the column stays hidden.
        clicarTitulo(dlg->DBGrid1, 2);
        rowidOculto = rowidOculto && dlg->DBGrid1->isColumnHidden(0);
        dlg->DBGrid1->setFocus();
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    const Variant v = dlg->Open(sql, 1, 3, 3, pgWordSearch, QString());
    QCOMPARE(combos, QStringList({"Código", "Descrição"}));
    QCOMPARE(escolhida, QStringLiteral("Descrição")); // the third column, counting ROWID
    QVERIFY(rowidOculto);
    QVERIFY(outrasVisiveis);
    QCOMPARE(v.toInt(), 80); // "Acém" comes first by description; the hidden column is still returned
}

// Three title clicks and one search must leave one condition line and one ordering line. The
// second click replaces the first ordering, and the search then adds its condition without
// touching the ordering of the third click, so the four rows holding a C come out by description.
void TestPesquisa::titleClicksKeepOnlyLastOrderingAndCondition() {
    QStringList aposPrimeiro, aposSegundo, aposPesquisa, ordem;
    NaJanela j([&](QWidget*) {
        clicarTitulo(dlg->DBGrid1, 1);
        aposPrimeiro = dlg->Query.sql();
        clicarTitulo(dlg->DBGrid1, 0);
        aposSegundo = dlg->Query.sql();
        clicarTitulo(dlg->DBGrid1, 1);
        QTest::mouseClick(dlg->Word_Search, Qt::LeftButton);
        QTest::keyClicks(dlg->Word_Search, "c");
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        aposPesquisa = dlg->Query.sql();
        ordem = textos(dlg->DBGrid1, 1);
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString());
    QCOMPARE(aposPrimeiro, linhas({}, "ORDER BY \"Descrição\""));
    QCOMPARE(aposSegundo, linhas({}, "ORDER BY \"Código\""));
    QCOMPARE(aposPesquisa.join(QLatin1Char('\n')),
             linhas("WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA", "ORDER BY \"Descrição\"").join('\n'));
    // Upper case in the database turns "ç" too, so "ação bovina" holds no "C".
    QCOMPARE(ordem, QStringList({"Acém", "Alcatra", "Cupim", "Picanha"}));
}

void TestPesquisa::orderFieldAtOpen() {
    QStringList visto, ordem;
    NaJanela j([&](QWidget*) {
        visto = dlg->Query.sql();
        ordem = textos(dlg->DBGrid1, 0);
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    // The ordering is given as a column title: the blanks around it are cut and it is quoted in
    // the ORDER BY line. SQLite by itself sorts nulls first, so product 7 in last place shows that
    // Oracle's order is kept.
    dlg->Open(kSql, 1, 2, 3, pgWordSearch, QStringLiteral("  Descrição "));
    QCOMPARE(visto, linhas({}, "ORDER BY \"Descrição\""));
    QCOMPARE(ordem.first(), QStringLiteral("8"));
    QCOMPARE(ordem.last(), QStringLiteral("7")); // null last, as Oracle orders
}

// Both calls use the same dialog object. The first search finds Acém alone and closes by itself.
// The second call must come back with the text selected, ready to be typed over, and the mode
// kept, but with no condition and all eight rows.
void TestPesquisa::secondCallKeepsTextAndModeButNotCondition() {
    NaJanela primeira([&](QWidget*) {
        QTest::mouseClick(dlg->RadioIdentico, Qt::LeftButton, {},
                          QPoint(5, dlg->RadioIdentico->height() / 2));
        dlg->Word_Search->insert("Acé");
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
    });
    QCOMPARE(dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString()).toInt(), 8);
    QString texto, selecionado;
    int linhasGrade = -1;
    QStringList visto;
    bool identico = false;
    NaJanela segunda([&](QWidget*) {
        texto = dlg->Word_Search->text();
        selecionado = dlg->Word_Search->selectedText();
        identico = dlg->RadioIdentico->isChecked();
        visto = dlg->Query.sql();
        linhasGrade = dlg->DBGrid1->model()->rowCount();
        QTest::keyClick(dlg->Word_Search, Qt::Key_Escape);
    });
    QVERIFY(dlg->Open(kSql, 1, 2, 3, pgWordSearch, QString()).isNull());
    QCOMPARE(texto, QStringLiteral("Acé"));
    QCOMPARE(selecionado, QStringLiteral("Acé"));
    QVERIFY(identico);
    QCOMPARE(visto, linhas());
    QCOMPARE(linhasGrade, 8);
}

// In pgSingle the window is a plain list: the search panel, button and menu entry are off and the
// grid has the focus. The flags start as true so that the checks fail if the lambda does not run.
// Two Downs lead from Alcatra to Cupim, returned by its second column.
void TestPesquisa::singleModeAndKeys() {
    bool barra = true, botao = true, menu = true;
    QWidget* foco = nullptr;
    NaJanela j([&](QWidget*) {
        barra = dlg->Panel1->isVisible();
        botao = barraMostra(dlg->ToolBar2, dlg->B_Localiza);
        menu = dlg->Pesquisar1->isEnabled();
        foco = QApplication::focusWidget();
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        dlg->DBGrid1->setFocus();
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    const Variant v = dlg->Open(kSql, 2, 2, 3, pgSingle, QString());
    QVERIFY(!barra);
    QVERIFY(!botao);
    QVERIFY(!menu);
    QCOMPARE(foco, dlg->DBGrid1);
    QCOMPARE(dlg->Tag, 0);
    QCOMPARE(v.toString(), QStringLiteral("Cupim"));
}

void TestPesquisa::doubleClickAndMenuKeys() {
    // F3 searches from anywhere in the window; a double click confirms the row clicked.
    QStringList aposF3;
    NaJanela j([&](QWidget*) {
        dlg->Word_Search->setText("ac");
        QTest::keyClick(dlg->DBGrid1, Qt::Key_F3);
        aposF3 = dlg->Query.sql();
        duploClique(dlg->DBGrid1, 1);
    });
    const Variant v = dlg->Open(kSql, 2, 2, 3, pgWordSearch, QString());
    QCOMPARE(aposF3, linhas("WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA"));
    QCOMPARE(v.toString(), QStringLiteral("Acém"));
}

// Counts the rows fetched, which must follow what is on screen and not the size of the result.
// "item 1" still matches 111111 of the 200000 rows, those whose number begins with 1, so a search
// that read everything would far exceed two batches.
void TestPesquisa::largeResultIsReadOnlyAsShown() {
    fx.tabelaGrande(200000);
    const QString sql = QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.GRANDE");
    int lidasAoAbrir = -1, lidasAoPesquisar = -1, lidasAoRolar = -1, lidasAoOrdenar = -1;
    NaJanela j([&](QWidget*) {
        QApplication::processEvents();
        lidasAoAbrir = dlg->Query.fetchedCount();
        QTest::mouseClick(dlg->Word_Search, Qt::LeftButton);
        QTest::keyClicks(dlg->Word_Search, "item 1");
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        QApplication::processEvents();
        lidasAoPesquisar = dlg->Query.fetchedCount();
        dlg->DBGrid1->setFocus();
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(dlg->DBGrid1, Qt::Key_PageDown);
            QApplication::processEvents();
        }
        lidasAoRolar = dlg->Query.fetchedCount();
        // Ordering reopens the query, so the count starts again and must be back within two
        // batches after all the scrolling.
        clicarTitulo(dlg->DBGrid1, 0);
        QApplication::processEvents();
        lidasAoOrdenar = dlg->Query.fetchedCount();
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    dlg->Open(sql, 1, 2, 3, pgWordSearch, QString());
    QVERIFY2(lidasAoAbrir > 0 && lidasAoAbrir <= 2 * search::QueryTableModel::kLote,
             qPrintable(QString::number(lidasAoAbrir)));
    QVERIFY(lidasAoPesquisar <= 2 * search::QueryTableModel::kLote);
    QVERIFY(lidasAoRolar > lidasAoPesquisar); // the view asked for more as it went down
    QVERIFY(lidasAoRolar < 100000);
    QVERIFY(lidasAoOrdenar <= 2 * search::QueryTableModel::kLote);
}

// This generation differs from the newest in ways callers depend on: Contendo is first in the
// list, so it is number 1 in Open; a column called ROWID is offered like any other; and a search
// with one row waits for a confirmation. Return in the grid gives it, and the first column of
// Picanha is 2 * 10 = 20.
void TestPesquisa::global2OneRowStaysOpenAndEnterInGridConfirms() {
    TF_PesquisaGlobal2 d2;
    QStringList ops, combos, visto;
    bool aberto = false, botao = false;
    NaJanela j([&](QWidget* w) {
        for (int i = 0; i < d2.ComboBox2->count(); ++i)
            ops << d2.ComboBox2->itemText(i);
        for (int i = 0; i < d2.ComboBox1->count(); ++i)
            combos << d2.ComboBox1->itemText(i);
        botao = d2.B_Pesquisa->isVisible() && d2.B_Pesquisa->isEnabled();
        QCOMPARE(QApplication::focusWidget(), d2.Word_Search);
        QTest::keyClicks(d2.Word_Search, "picanha");
        QTest::keyClick(d2.Word_Search, Qt::Key_Return);
        aberto = w->isVisible();
        visto = d2.Query.sql();
        QTest::keyClick(d2.DBGrid1, Qt::Key_Return);
    });
    const QString sql =
        QStringLiteral("SELECT CODIGO * 10 \"ROWID\", DESCRICAO \"Descrição\" FROM QUENO.PRODUTO");
    const Variant v = d2.Open(sql, 1, 2, 1, pgWordSearch);
    QCOMPARE(ops, QStringList({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
    QCOMPARE(combos, QStringList({"ROWID", "Descrição"}));
    QVERIFY(botao);
    QVERIFY(aberto);
    QCOMPARE(visto, linhas("WHERE Upper(\"Descrição\") LIKE :VALOR_PESQUISA", {}, sql));
    QCOMPARE(v.toInt(), 20);
}

// The comment after the ordering records its direction, and the next call on the same column reads
// it to turn ASC into DESC and back. Spaces are part of the expected text: each pass widens the
// gap before "where" by one, from one to two, then three, then four, and the final line break is
// dropped.
void TestPesquisa::ordenaGradeTexto_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("novo");
    QTest::newRow("sem ordem")
        << "select a \"A\" from t where a > :WordSearch\n"
        << "A"
        << "select a \"A\" from t  where a > :WordSearch order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("ascendente vira descendente")
        << "select a \"A\" from t  where a > 1 order by \"A\" ASC /* ORDER ASC */\n"
        << "A"
        << "select a \"A\" from t   where a > 1 order by \"A\" DESC /* ORDER DESC */";
    QTest::newRow("descendente vira ascendente")
        << "select a \"A\" from t   where a > 1 order by \"A\" DESC /* ORDER DESC */\n"
        << "A"
        << "select a \"A\" from t    where a > 1 order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("outra coluna") << "select a from t ORDER BY \"A\" ASC /* ORDER ASC */\n"
                                  << "B"
                                  << "select a from t  order by \"B\" ASC /* ORDER ASC */";
    // An ordering by the same column but without the direction comment is taken away, not
    // reversed.
    QTest::newRow("ordem igual ao nome tira a ordem") << "select a from t order by \"A\"\n"
                                                      << "A"
                                                      << "select a from t ";
    QTest::newRow("aspas no nome") << "select 1 from t\n"
                                   << "a\"b"
                                   << "select 1 from t order by \"a\"\"b\" ASC /* ORDER ASC */";
}

void TestPesquisa::ordenaGradeTexto() {
    QFETCH(QString, texto);
    QFETCH(QString, coluna);
    QTEST(OrdenaGradeTexto(texto, coluna), "novo");
}

// This generation takes its settings as members before Open: the statement, which must itself
// contain :WordSearch, the result column counted from one, and whether to search. Seven rows show
// at first because LIKE leaves out the null description, even before any text is typed.
void TestPesquisa::globalSearchOrderingAndResults() {
    TF_PesquisaGlobal d;
    d.Query.setSql(QStringList{"SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM QUENO.PRODUTO",
                               "WHERE UPPER(DESCRICAO) LIKE :WordSearch"});
    d.ResultField = 2;
    d.WordSearch = true;
    QString textoAoMostrar;
    int linhasAoMostrar = -1;
    QStringList ordens, aposPesquisa;
    NaJanela j([&](QWidget*) {
        textoAoMostrar = d.Word_Search->text();
        linhasAoMostrar = d.DBGrid1->model()->rowCount();
        QTest::mouseClick(d.RadioButton2, Qt::LeftButton, {}, QPoint(5, d.RadioButton2->height() / 2));
        QTest::keyClicks(d.Word_Search, " a ");
        QTest::mouseClick(d.B_Pesquisa, Qt::LeftButton);
        aposPesquisa = textos(d.DBGrid1, 1);
        // With RadioButton2 chosen, " a " is trimmed, raised and bound as A%, so only descriptions
        // that begin with an A in the database's upper case remain.
        QCOMPARE(d.Query.paramByName("WordSearch").value().toString(), QStringLiteral("A%"));
        // Repeated clicks on one title go up, down and up again. The same four codes come back
        // each time, so the search value outlives the change of statement.
        for (int i = 0; i < 3; ++i) {
            clicarTitulo(d.DBGrid1, 0);
            ordens << d.Query.sqlText().section("order by ", 1) + "|" + textos(d.DBGrid1, 0).join(',');
        }
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    const Variant v = d.Open();
    QCOMPARE(textoAoMostrar, QString());
    QCOMPARE(linhasAoMostrar, 7);
    QCOMPARE(aposPesquisa, QStringList({"Alcatra", "ação bovina", "AÇÃO SUÍNA", "Acém"}));
    QCOMPARE(ordens, QStringList({"\"Código\" ASC /* ORDER ASC */|1,4,5,8",
                                  "\"Código\" DESC /* ORDER DESC */|8,5,4,1",
                                  "\"Código\" ASC /* ORDER ASC */|1,4,5,8"}));
    QCOMPARE(v.toString(), QStringLiteral("ação bovina"));
    // The whole confirmed row is kept and read by column number from one, whatever ResultField
    // says; a number past the last column gives null.
    QCOMPARE(d.GetResults(1).toInt(), 4);
    QCOMPARE(d.GetResults(2).toString(), QStringLiteral("ação bovina"));
    QVERIFY(d.GetResults(3).isNull());
    // A cancel leaves the values of the row last confirmed.
    NaJanela cancela([&](QWidget*) { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); });
    QVERIFY(d.Open().isNull());
    QCOMPARE(d.GetResults(1).toInt(), 4);
    QVERIFY(fx.erros.isEmpty());
}

// The statement has its own ORDER BY inside the subquery, and the ordering that the title click
// makes out of it is refused by the database. The dialog must then put the old text back, run it
// again and stay open.
void TestPesquisa::globalRejectedOrderingComesBack() {
    TF_PesquisaGlobal d;
    const QString sql =
        QStringLiteral("SELECT * FROM (SELECT CODIGO \"Código\" FROM QUENO.PRODUTO WHERE CODIGO > 0 "
                       "ORDER BY CODIGO) X WHERE \"Código\" < :Limite");
    d.Query.setSql(sql);
    // With Limite at 4 the codes 1, 2 and 3 remain, and seeing them again after the failure shows
    // that the value was not lost.
    d.Query.paramByName("Limite").setAsInteger(4);
    d.WordSearch = false;
    QStringList depois;
    bool aberto = false;
    NaJanela j([&](QWidget* w) {
        clicarTitulo(d.DBGrid1, 0);
        aberto = w->isVisible();
        depois = textos(d.DBGrid1, 0);
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    const Variant v = d.Open();
    // The failure is told in a message box, which the fixture answers with Ok so that nothing
    // waits for a person. The exception handler gets nothing, unlike a failed search in the newest
    // dialog.
    QCOMPARE(fx.caixas, QStringList{"Erro no filtro!"});
    QVERIFY(fx.erros.isEmpty());
    QVERIFY(aberto);
    QCOMPARE(d.Query.sqlText(), sql);
    // The parameter kept its value through the failed ordering.
    QCOMPARE(depois, QStringList({"1", "2", "3"}));
    QCOMPARE(v.toInt(), 1);
}

// WordSearch is on but the statement has no such parameter. The error must reach the handler once
// and name the parameter, while Open itself does not throw: the window still shows, and cancelling
// it gives null.
void TestPesquisa::globalWithoutParameterGoesToErrorHandler() {
    TF_PesquisaGlobal d;
    d.Query.setSql(QStringLiteral("SELECT CODIGO FROM QUENO.PRODUTO"));
    d.WordSearch = true;
    NaJanela j([&](QWidget*) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); });
    QVERIFY(d.Open().isNull());
    QCOMPARE(fx.erros.size(), 1);
    QVERIFY2(fx.erros.first().contains("WordSearch"), qPrintable(fx.erros.first()));
}

// Supplies a main that creates the QApplication the widgets need and runs the private slots in the
// order they are declared.
QTEST_MAIN(TestPesquisa)
#include "tst_pesquisa.moc"
