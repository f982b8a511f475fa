/*
 * Checks the two base forms through small descendants: how their frame looks, what Enter and
 * Escape do, how the exit and search buttons behave, and how CliqueTitulo rewrites the order of a
 * query. Two hooks installed in initTestCase() carry results out: exceptions reported to the
 * application land in handled and beeps are counted, and init() empties both before each test row.
 * The query cases work on a three-row SQLite table made before the library opens the file.
 */
#include "controls_visible.h"
#include "forms/C_Consult_Form5.h"
#include "forms/NumEdit.h"

#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/beep.h>
#include <corvanta/ui/guard.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <stdexcept>

using corvanta::ui::Application;

namespace {

// A screen as the system's forms build them on the single form.
class TF_Teste : public TF_Single_Form5 {
public:
    static TF_Teste* F_Teste;
    QLineEdit* edtPrimeiro;
    QLineEdit* edtSegundo;
    TNumEdit* edtValor;
    QTableView* grdDados;
    QPlainTextEdit* mmoObs;
    QLineEdit* edtUltimo;
    // Two rows and three columns, so that the Enter cases can tell a step to the right from a wrap
    // and notice a change of row.
    QStandardItemModel model{2, 3};
    int created = 0;
    TF_Teste* referenceInCreate = nullptr;

    // The fields are created in the order the Enter cases walk them, since Qt's tab chain follows
    // creation, not layout. A field created between two of these changes where Enter goes.
    TF_Teste() {
        auto* layout = new QVBoxLayout(ClientArea);
        edtPrimeiro = new QLineEdit(ClientArea);
        edtSegundo = new QLineEdit(ClientArea);
        edtValor = new TNumEdit(ClientArea);
        grdDados = new QTableView(ClientArea);
        grdDados->setModel(&model);
        mmoObs = new QPlainTextEdit(ClientArea);
        edtUltimo = new QLineEdit(ClientArea);
        const std::pair<QWidget*, const char*> fields[] = {
            {edtPrimeiro, "edtPrimeiro"}, {edtSegundo, "edtSegundo"}, {edtValor, "edtValor"},
            {grdDados, "grdDados"},       {mmoObs, "mmoObs"},         {edtUltimo, "edtUltimo"},
        };
        for (const auto& [w, name] : fields) {
            w->setObjectName(name);
            layout->addWidget(w);
        }
    }

protected:
    void FormCreate(QObject* Sender) override {
        TF_Single_Form5::FormCreate(Sender);
        ++created;
        // Taken during the call, because a look at F_Teste after createForm() has returned could
        // not tell whether it was set before FormCreate ran.
        referenceInCreate = F_Teste;
    }
};
TF_Teste* TF_Teste::F_Teste = nullptr;

// A descendant that gives the exit button a handler of its own.
class TF_SairProprio : public TF_Single_Form5 {
public:
    int clicks = 0;
    // Leaves out the inherited handler, so a click counts but does not close the form.
    void B_SairClick(QObject*) override { ++clicks; }
};

class TF_Consulta : public TF_Consult_Form5 {
public:
    QLineEdit* edtFiltro;
    QLineEdit* edtOutro;
    QStringList log;
    TF_Consulta() {
        auto* layout = new QVBoxLayout(ClientArea);
        edtFiltro = new QLineEdit(ClientArea);
        edtOutro = new QLineEdit(ClientArea);
        layout->addWidget(edtFiltro);
        layout->addWidget(edtOutro);
    }
    // The entry is added after the inherited handler, so it records the filter as that handler
    // left it and is missing if the handler lets an exception out.
    void B_LocalizaClick(QObject* Sender) override {
        TF_Consult_Form5::B_LocalizaClick(Sender);
        log.append(QStringLiteral("pesquisa:") + edtFiltro->text());
    }
};

// Focus checks need an active window, not just a visible one. A failed QVERIFY leaves this
// function only; the calling test goes on with the failure recorded.
void showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Names the bar's widgets in the order of its actions. A hidden button stays in the list with a
// suffix, as in b_grafico(hidden), so its place is checked too.
QStringList toolBarOrder(QToolBar* bar) {
    QStringList names;
    for (QAction* a : bar->actions())
        if (QWidget* w = bar->widgetForAction(a))
            names.append(w->objectName() + (a->isVisible() ? "" : "(hidden)"));
    return names;
}

} // namespace

class TstFormBases : public QObject {
    Q_OBJECT

    QStringList handled;
    int beeps = 0;
    // Declared before database and so destroyed after it: the file is closed by the time the
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<corvanta::db::Database> database;

private slots:
    void initTestCase() {
        Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { handled.append(corvanta::ui::exceptionMessage(e)); });
        corvanta::ui::setBeepResponder([this] { ++beeps; });
        // The schema is made outside the library, as the ERP's is.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(dir.filePath("t.db").toUtf8().constData(), &db), SQLITE_OK);
        // Insertion order starts with codigo 1, while sorting by nome or by Descrição starts with
        // 3, so the first row shows whether a sort took effect.
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE produto (codigo INTEGER, \"Descrição\" TEXT, nome TEXT);"
                              "INSERT INTO produto VALUES (1, 'b', 'z'), (2, 'c', 'y'), (3, 'a', 'x');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        database = std::make_unique<corvanta::db::Database>("Data_Base");
        database->setParams({"SERVER NAME=sqlite:" + dir.filePath("t.db")});
    }
    void init() {
        handled.clear();
        beeps = 0;
    }
    void cleanupTestCase() {
        corvanta::ui::setBeepResponder({});
        database.reset();
        Application::instance().freeOwned();
    }

    void factoryRunsFormCreateWithReferenceSet() {
        TF_Teste* form = Application::instance().createForm(TF_Teste::F_Teste);
        QCOMPARE(form->created, 1);
        QCOMPARE(form->referenceInCreate, form);
        QCOMPARE(form->objectName(), QString("F_Single_Form5"));
        delete form;
        // delete does not clear the static, and a stale pointer would outlast this test.
        TF_Teste::F_Teste = nullptr;
    }

    // The form is never shown here, so these measures and colours have to be in place after
    // construction alone.
    void frame() {
        TF_Consulta form;
        QCOMPARE(form.Panel_ToolBar->maximumHeight(), 37);
        QCOMPARE(form.Panel_TopToolBar->maximumHeight(), 5);
        QCOMPARE(form.ToolBar1->maximumHeight(), 30);
        QCOMPARE(form.Bevel_Panel->maximumHeight(), 3);
        QCOMPARE(form.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(toolBarOrder(form.ToolBar1),
                 (QStringList{"B_Sair", "ToolButton1", "B_Localiza", "b_detalhe", "b_imprime",
                              "b_grafico(hidden)", "Panel_Separator_1"}));
        QCOMPARE(form.B_Sair->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
        QVERIFY(form.B_Sair->font().bold());
        QCOMPARE(form.B_Sair->size(), QSize(65, 26));
        QCOMPARE(form.B_Sair->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(form.keyPreview());
    }

    // The consultation tool bar, with the fonts of this machine.
    void everyControlShows() {
        TF_Consulta form;
        form.setObjectName("F_Consulta");
        controls::verifyEveryControlShows(&form, form.ToolBar1, {form.edtFiltro, form.edtOutro});
    }

    void captionsAndHints_data() {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("B_Sair") << "B_Sair"
                                << "&Sair"
                                << "Fechar a janela";
        QTest::newRow("B_Localiza") << "B_Localiza"
                                    << "&Localizar"
                                    << "Localiza um registro";
        QTest::newRow("b_detalhe") << "b_detalhe"
                                   << "&Detalhes"
                                   << "Exibir detalhes do item selecionado";
        QTest::newRow("b_imprime") << "b_imprime"
                                   << "&Imprime"
                                   << "Imprimir os dados da consulta";
        QTest::newRow("b_grafico") << "b_grafico"
                                   << "&Gráfico"
                                   << "Exibir o gráfico da consulta";
    }
    // The ampersand stays in text() as the mnemonic marker. findChild also finds the hidden
    // b_grafico, so its texts are checked like the others.
    void captionsAndHints() {
        QFETCH(QString, component);
        TF_Consulta form;
        auto* button = form.findChild<QToolButton*>(component);
        QVERIFY(button);
        QTEST(button->text(), "caption");
        QTEST(button->toolTip(), "hint");
    }

    void singleFormTexts() {
        TF_Teste form;
        QCOMPARE(form.B_Sair->toolTip(), QString("Fechar a tela"));
        QCOMPARE(form.Sair1->text(), QString("&Sair"));
        QCOMPARE(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
        QCOMPARE(form.windowTitle(), QString("<Inserir um Título>"));
    }

    // A column of -1 means the row is not about the grid: no cell is selected before and none is
    // checked after.
    void enterKey_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("column"); // grid column before Enter
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<int>("columnAfter");

        QTest::newRow("edit moves to next field") << "edtPrimeiro" << -1 << "edtSegundo" << -1;
        QTest::newRow("numeric edit moves on without a beep") << "edtValor" << -1 << "grdDados" << -1;
        QTest::newRow("grid moves one column right") << "grdDados" << 0 << "grdDados" << 1;
        // Column 2 is the last of three; the wrap goes to column 0 of the same row, not to the
        // next one.
        QTest::newRow("grid wraps from the last column") << "grdDados" << 2 << "grdDados" << 0;
        QTest::newRow("memo keeps the key") << "mmoObs" << -1 << "mmoObs" << -1;
    }
    void enterKey() {
        QFETCH(QString, start);
        QFETCH(int, column);
        TF_Teste form;
        showActive(&form);
        auto* target = form.findChild<QWidget*>(start);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        if (column >= 0)
            form.grdDados->setCurrentIndex(form.model.index(1, column));
        // Watches the first edit alone. A QLineEdit emits returnPressed when Return reaches it, so
        // zero shows that the form took the key first.
        QSignalSpy returnPressed(form.edtPrimeiro, &QLineEdit::returnPressed);

        QTest::keyClick(target, Qt::Key_Return);

        QTEST(QApplication::focusWidget()->objectName(), "focusAfter");
        QFETCH(int, columnAfter);
        if (columnAfter >= 0) {
            QCOMPARE(form.grdDados->currentIndex().column(), columnAfter);
            QCOMPARE(form.grdDados->currentIndex().row(), 1);
        }
        // Swallowed: the edit never saw the key.
        QCOMPARE(returnPressed.size(), 0);
        // TNumEdit beeps when Enter reaches it, so silence from edtValor is a second sign that the
        // form took the key.
        QCOMPARE(beeps, 0);
        QCOMPARE(form.mmoObs->toPlainText(), start == "mmoObs" ? QString("\n") : QString());
        QVERIFY(form.isVisible());
    }

    void otherKeysReachTheField() {
        TF_Teste form;
        showActive(&form);
        form.edtPrimeiro->setFocus();
        QTest::keyClicks(form.edtPrimeiro, "ab");
        QCOMPARE(form.edtPrimeiro->text(), QString("ab"));
        QVERIFY(form.edtPrimeiro->hasFocus());
    }

    void escapeClosesThroughExitButton_data() {
        QTest::addColumn<QString>("focused");
        QTest::newRow("in an edit") << "edtSegundo";
        QTest::newRow("in a memo") << "mmoObs";
        QTest::newRow("in the grid") << "grdDados";
        QTest::newRow("in a numeric edit") << "edtValor";
    }
    // Whatever field has the focus, Escape must arrive as one click of B_Sair. The form is a local
    // object, so closing has to hide it without deleting it.
    void escapeClosesThroughExitButton() {
        QFETCH(QString, focused);
        TF_Teste form;
        showActive(&form);
        QSignalSpy clicked(form.B_Sair, &QToolButton::clicked);
        QWidget* target = form.findChild<QWidget*>(focused);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!form.isVisible());
        QCOMPARE(beeps, 0);
    }

    // Escape has to go through the overridable handler: TF_SairProprio counts the click and the
    // form stays open, which a direct close would not allow.
    void escapeFollowsDescendantsExitHandler() {
        TF_SairProprio form;
        showActive(&form);
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(form.clicks, 1);
        QVERIFY(form.isVisible());
    }

    void exitButtonEndsModalShow() {
        TF_Teste form;
        // showModal() blocks, so the click is queued first and runs inside the modal event loop;
        // without it the test would hang.
        QTimer::singleShot(0, &form, [&] { form.B_Sair->click(); });
        form.showModal();
        QVERIFY(!form.isVisible());
    }

    // An empty failure lets the handler pass, abort raises the silent exception, and other text is
    // thrown as an error that must show up in handled.
    void locateTakesFocusAndSurvivesExitHandler_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("expectedHandled");
        QTest::newRow("exit handler passes") << "" << QStringList{};
        QTest::newRow("exit handler fails")
            << "Tabela 9 não localizada" << QStringList{"Tabela 9 não localizada"};
        QTest::newRow("exit handler aborts silently") << "abort" << QStringList{};
    }
    void locateTakesFocusAndSurvivesExitHandler() {
        QFETCH(QString, failure);
        TF_Consulta form;
        showActive(&form);
        // Guarded connection: an exception from the handler is reported to the application instead
        // of travelling through Qt's event code into the search.
        corvanta::ui::connectGuarded(form.edtFiltro, &QLineEdit::editingFinished, &form, [&] {
            form.log.append("saida:" + form.edtFiltro->text());
            if (failure == "abort")
                corvanta::ui::raiseAbort();
            if (!failure.isEmpty())
                throw std::runtime_error(failure.toStdString());
        });
        form.edtFiltro->setFocus();
        QTest::keyClicks(form.edtFiltro, "42");
        // click() does not move the focus by itself, so the editingFinished that logs saida comes
        // from the search handler taking the focus away, and it has to come before the search
        // entry.
        form.B_Localiza->click();
        QCOMPARE(form.log, (QStringList{"saida:42", "pesquisa:42"}));
        QTEST(handled, "expectedHandled");
        QCOMPARE(form.focusWidget(), nullptr);
    }

    // Leaving valor with 20 in a range of 1 to 9 costs one beep and gives the focus back, but must
    // not stop the search. edtFiltro is empty, hence the bare pesquisa entry.
    void locateWithNumericEditOutOfRange() {
        TF_Consulta form;
        auto* valor = new TNumEdit(form.ClientArea);
        form.ClientArea->layout()->addWidget(valor);
        valor->setMinValue(1);
        valor->setMaxValue(9);
        showActive(&form);
        valor->setFocus();
        valor->setValue(20);
        form.B_Localiza->click();
        // The control keeps the focus until corrected; the search still ran.
        QVERIFY(valor->hasFocus());
        QCOMPARE(beeps, 1);
        QCOMPARE(form.log, (QStringList{"pesquisa:"}));
    }

    // Rows give the SQL lines, the titles clicked in turn, the lines expected and codigo in the
    // first record. Missing marker comments are added, and the line after the ORDER BY marker is
    // replaced, not extended.
    void cliqueTitulo_data() {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<qint64>("firstCodigo");

        const QString from = "SELECT codigo, \"Descrição\", nome FROM produto";
        QTest::newRow("no markers, one click")
            << QStringList{from} << QStringList{"nome"}
            << QStringList{from, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"nome\""}
            << qint64(3);
        // A second click on the same title leaves one ORDER BY and does not turn the direction
        // round.
        QTest::newRow("no markers, same title twice")
            << QStringList{from} << QStringList{"nome", "nome"}
            << QStringList{from, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"nome\""}
            << qint64(3);
        QTest::newRow("second title replaces the order")
            << QStringList{from} << QStringList{"nome", "Descrição"}
            << QStringList{from, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}
            << qint64(3);
        // The condition between the two markers stays as it is: codigo > 1 leaves 2 and 3, and a
        // sorts before c, so 3 comes first.
        QTest::newRow("search dialog shape keeps its condition")
            << QStringList{"SELECT * FROM (",
                           from,
                           ")",
                           "/* Clausula WHERE */",
                           "WHERE codigo > 1",
                           "/* Clausula ORDER BY */",
                           "ORDER BY \"nome\""}
            << QStringList{"Descrição"} << QStringList{"SELECT * FROM (",
                                                       from,
                                                       ")",
                                                       "/* Clausula WHERE */",
                                                       "WHERE codigo > 1",
                                                       "/* Clausula ORDER BY */",
                                                       "ORDER BY \"Descrição\""}
            << qint64(3);
        // The name a"b becomes "a""b" in SQL; undoubled, its quote would end the identifier early.
        QTest::newRow("double quote in the name is doubled")
            << QStringList{"SELECT codigo AS \"a\"\"b\" FROM produto"} << QStringList{"a\"b"}
            << QStringList{"SELECT codigo AS \"a\"\"b\" FROM produto", "/* Clausula WHERE */",
                           "/* Clausula ORDER BY */", "ORDER BY \"a\"\"b\""}
            << qint64(1);
    }
    void cliqueTitulo() {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, fields);
        corvanta::db::Query query;
        query.setSql(sql);
        query.open();
        for (const QString& f : fields)
            TF_Consult_Form5::CliqueTitulo(query, f);
        QTEST(query.sql(), "expected");
        QVERIFY(query.isActive());
        QTEST(query.field(0).asInteger(), "firstCodigo");
        // No override cursor may be left behind, here or after the failure below.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // The query is not opened beforehand, so the failure comes from CliqueTitulo itself. The
    // rewritten lines stay in the query, and no override cursor remains even though the call
    // throws.
    void cliqueTituloFailureKeepsNewLines() {
        corvanta::db::Query query;
        query.setSql(QStringList{"SELECT codigo FROM produto_inexistente"});
        bool failed = false;
        try {
            TF_Consult_Form5::CliqueTitulo(query, "codigo");
        } catch (const corvanta::db::DatabaseError&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(query.sql(), (QStringList{"SELECT codigo FROM produto_inexistente", "/* Clausula WHERE */",
                                           "/* Clausula ORDER BY */", "ORDER BY \"codigo\""}));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

// The moc file is included below because a Q_OBJECT class declared in a .cpp file needs its
// generated code there.
QTEST_MAIN(TstFormBases)
#include "tst_formbases.moc"
