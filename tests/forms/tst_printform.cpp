/*
 * Drives the print form base through real clicks, key presses and language switches, and checks
 * what the user or a descendant form would notice. Two small descendants stand for the two ways of
 * hooking the buttons: handlers assigned to members, and overridden methods. The test object
 * installs its recorders for exceptions, beeps and print dialogs once, and empties them before
 * each test row, so a test reads only what its own actions caused. Most forms are made through the
 * Application and held in a unique_ptr for one test. The language dispatcher is shared by the
 * tests, so its language is put back to 1 each time.
 */
#include "../report/fixtures.h"
#include "controls_visible.h"
#include "forms/C_Consult_Form5.h"
#include "forms/C_Print_Form5.h"
#include "forms/U_Preview.h"

#include <corvanta/i18n/language.h>
#include <corvanta/i18n/stringtable.h>
#include <corvanta/report/datasource.h>
#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/beep.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>
#include <corvanta/ui/printdialog.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using corvanta::i18n::DialogText;
using corvanta::ui::Application;

namespace {

// A report form as the system builds them on the print form base: a filter field, and its own
// handler bound to both buttons, told apart by Sender.
class TF_RTeste : public TF_Print_Form5 {
public:
    QLineEdit* edtFiltro;
    // Second field, placed after the filter so that Enter has somewhere to move the focus in
    // keys().
    QLineEdit* edtOutro;
    // One entry per handler run, so a comparison of the whole list checks order, count and Sender
    // together.
    QStringList log;
    // Extra work done inside the handler, while the click guard is still set. Tests use it to
    // click again, to throw or to open a preview; it is empty by default.
    std::function<void(QObject*)> during;

    TF_RTeste() {
        setWindowTitle("Relatório de Teste");
        auto* layout = new QVBoxLayout(ClientArea);
        edtFiltro = new QLineEdit(ClientArea);
        // keys() compares the focused widget by object name, so these names must match the strings
        // in its rows.
        edtFiltro->setObjectName("edtFiltro");
        edtOutro = new QLineEdit(ClientArea);
        edtOutro->setObjectName("edtOutro");
        layout->addWidget(edtFiltro);
        layout->addWidget(edtOutro);
        B_VisualizaOnClick = [this](QObject* Sender) { Clique(Sender); };
        B_ImprimeOnClick = [this](QObject* Sender) { Clique(Sender); };
    }
    void Clique(QObject* Sender) {
        // With "42" in the filter and B_Imprime clicked, the entry is "B_Imprime:42 (guardado)";
        // with an empty filter it is "B_Imprime: (guardado)". The entry is added before during
        // runs, so a run that throws still leaves its trace.
        log.append(Sender->objectName() + ":" + edtFiltro->text() + (BotaoClicado ? " (guardado)" : ""));
        // Calling an empty std::function throws std::bad_function_call, which would end up among
        // the handled errors.
        if (during)
            during(Sender);
    }
};

// A report form that overrides the base's handlers instead.
class TF_RSobrescrito : public TF_Print_Form5 {
public:
    QStringList log;
    // The entry is added after the base call, so it also shows that the base handler returned
    // normally although this class assigns no OnClick member.
    void B_VisualizaClick(QObject* Sender) override {
        TF_Print_Form5::B_VisualizaClick(Sender);
        log.append("visualiza");
    }
    void B_ImprimeClick(QObject* Sender) override {
        TF_Print_Form5::B_ImprimeClick(Sender);
        log.append("imprime");
    }
};

// Focus and key tests need an active window, because QApplication::focusWidget() is null without
// one. QVERIFY contains a bare return, so this helper has to stay void.
void showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Lists the bar's widgets in action order, leaving out actions that have no widget. Visibility is
// asked of the action, not the widget, because a widget reports itself as not visible until its
// window has been shown.
QStringList toolBarOrder(QToolBar* bar) {
    QStringList names;
    for (QAction* a : bar->actions())
        if (QWidget* w = bar->widgetForAction(a))
            names.append(w->objectName() + (a->isVisible() ? "" : "(hidden)"));
    return names;
}

// Goes through createForm so that the form is set up as in the running system. T cannot be deduced
// from an empty argument list, so callers name it.
template <class T> T* make() {
    T* form = nullptr;
    return Application::instance().createForm(form);
}

} // namespace

class TstPrintForm : public QObject {
    Q_OBJECT

    QStringList handled;
    int beeps = 0;
    QList<corvanta::ui::PrintDialogRequest> dialogs;
    // Created once in initTestCase and parented to the test object, so it outlives the forms,
    // which are local to each test.
    corvanta::i18n::LanguageDispatcher* dispatcher = nullptr;

private slots:
    // Qt Test runs this once, before the first test. The callbacks capture this and write to the
    // members above, turning exceptions into message texts and dialogs into stored requests that a
    // test can compare afterwards.
    void initTestCase() {
        Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { handled.append(corvanta::ui::exceptionMessage(e)); });
        corvanta::ui::setBeepResponder([this] { ++beeps; });
        corvanta::ui::setPrintDialogResponder([this](const corvanta::ui::PrintDialogRequest& r) {
            dialogs.append(r);
            return false;
        });
        // The data module's dispatcher, as the print forms find it.
        dispatcher = new corvanta::i18n::LanguageDispatcher(this);
        dispatcher->setObjectName("siLangDispatcher_Main");
    }
    // Runs before every data row, not just every test function. Without the reset to 1, a row that
    // ended in English would leave the next form with English captions, and frame() expects the
    // Portuguese ones.
    void init() {
        handled.clear();
        beeps = 0;
        dialogs.clear();
        dispatcher->setActiveLanguage(1);
    }
    // The beep and dialog callbacks hold a pointer to the test object, so they are taken out
    // before it goes away. The dialog texts belong to no form and messageBoxTexts() changes them,
    // hence their own reset.
    void cleanupTestCase() {
        corvanta::ui::setBeepResponder({});
        corvanta::ui::setPrintDialogResponder({});
        Application::instance().freeOwned();
        corvanta::i18n::resetDialogTexts();
    }

    void everyControlShows() {
        std::unique_ptr<TF_Print_Form5> form(make<TF_Print_Form5>());
        controls::verifyEveryControlShows(form.get(), form->ToolBar1, {});
    }

    void frame() {
        std::unique_ptr<TF_Print_Form5> form(make<TF_Print_Form5>());
        QCOMPARE(form->objectName(), QString("F_Print_Form5"));
        QCOMPARE(form->windowTitle(), QString("Relatorio"));
        QCOMPARE(form->size(), QSize(481, 199));
        // The two hidden buttons keep their places between B_Imprime and B_Sair, so a descendant
        // that makes one visible gets it in this position.
        QCOMPARE(toolBarOrder(form->ToolBar1), (QStringList{"B_Visualiza", "B_Imprime", "B_Exportar(hidden)",
                                                            "B_Envia(hidden)", "B_Sair", "ToolButton1"}));
        QCOMPARE(form->Panel_ToolBar->maximumHeight(), 37);
        QCOMPARE(form->Panel_TopToolBar->maximumHeight(), 5);
        QCOMPARE(form->ToolBar1->maximumHeight(), 30);
        QCOMPARE(form->Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
        // The hidden buttons are included, so they have the same look as the others once they are
        // made visible.
        for (QToolButton* b :
             {form->B_Visualiza, form->B_Imprime, form->B_Exportar, form->B_Envia, form->B_Sair}) {
            QCOMPARE(b->size(), QSize(65, 26));
            QVERIFY(b->font().bold());
            QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        }
        QCOMPARE(form->B_Exportar->text(), QString("E&xportar"));
        QCOMPARE(form->B_Exportar->toolTip(), QString("Exportar"));
        QVERIFY(form->PrintDialog1->pageNumbers());
        QVERIFY(form->keyPreview());
        QVERIFY(!form->BotaoClicado);
        QVERIFY(form->EventoVisualizaFilho);
        QVERIFY(form->EventoImprimeFilho);
    }

    void formsOpenCentred_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("print form") << "print";
        QTest::newRow("single form") << "single";
        QTest::newRow("consultation form") << "consult";
    }
    // The forms are built with plain new here, so the centring has to come from the forms
    // themselves and not from createForm.
    void formsOpenCentred() {
        QFETCH(QString, form);
        std::unique_ptr<QWidget> w;
        if (form == "print")
            w.reset(new TF_Print_Form5);
        else if (form == "single")
            w.reset(new TF_Single_Form5);
        else
            w.reset(new TF_Consult_Form5);
        showActive(w.get());
        const QRect screen = w->screen()->availableGeometry();
        // frameGeometry() includes the title bar and borders, which are known only after the
        // window is on screen, so the form is shown first.
        const QPoint offset = w->frameGeometry().center() - screen.center();
        // Leaves room for integer rounding of the centre points: an offset of (1, 1) sums to 2 and
        // passes, (2, 1) sums to 3 and fails.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QString("centre is off by %1, %2").arg(offset.x()).arg(offset.y())));
    }

    // Languages are numbered 1 Portuguese, 2 Spanish, 3 English. The "stays" rows pin down that
    // B_Exportar keeps its Portuguese text and hint in the other two. The ampersands are part of
    // the expected text, since they set the shortcut letter.
    void translations_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        // Portuguese
        QTest::newRow("pt B_Visualiza") << 1 << "B_Visualiza"
                                        << "&Visualiza"
                                        << "Exibir o relatório em vídeo";
        QTest::newRow("pt B_Imprime") << 1 << "B_Imprime"
                                      << "&Imprime"
                                      << "Imprimir o relatório";
        QTest::newRow("pt B_Envia") << 1 << "B_Envia"
                                    << "&Envia"
                                    << "Enviar E-mail";
        QTest::newRow("pt B_Sair") << 1 << "B_Sair"
                                   << "&Sair"
                                   << "Fechar a janela";
        QTest::newRow("pt B_Exportar") << 1 << "B_Exportar"
                                       << "E&xportar"
                                       << "Exportar";
        // Spanish
        QTest::newRow("es B_Visualiza") << 2 << "B_Visualiza"
                                        << "&Ver"
                                        << "Vea el informe en video";
        QTest::newRow("es B_Imprime") << 2 << "B_Imprime"
                                      << "&Imprime"
                                      << "Imprimir el informe";
        QTest::newRow("es B_Envia") << 2 << "B_Envia"
                                    << "&Envia"
                                    << "Enviar correo";
        QTest::newRow("es B_Sair") << 2 << "B_Sair"
                                   << "&Salir"
                                   << "Cierre la ventana";
        QTest::newRow("es B_Exportar stays") << 2 << "B_Exportar"
                                             << "E&xportar"
                                             << "Exportar";
        // English
        QTest::newRow("en B_Visualiza") << 3 << "B_Visualiza"
                                        << "&View"
                                        << "View the report on video";
        QTest::newRow("en B_Imprime") << 3 << "B_Imprime"
                                      << "&Print"
                                      << "Print the report";
        QTest::newRow("en B_Envia") << 3 << "B_Envia"
                                    << "&Send"
                                    << "Send E-mail";
        QTest::newRow("en B_Sair") << 3 << "B_Sair"
                                   << "E&xit"
                                   << "Close the window";
        QTest::newRow("en B_Exportar stays") << 3 << "B_Exportar"
                                             << "E&xportar"
                                             << "Exportar";
    }
    void translations() {
        QFETCH(int, language);
        QFETCH(QString, component);
        dispatcher->setActiveLanguage(language);
        // The base and a descendant alike, the descendant made before the language changes.
        std::unique_ptr<TF_RTeste> descendant(make<TF_RTeste>());
        // Going back to 1 makes the next call a real change in the Spanish and English rows. The
        // descendant then proves that an existing form is retranslated, while the base form, made
        // afterwards, proves that a new one starts in the active language.
        dispatcher->setActiveLanguage(1);
        dispatcher->setActiveLanguage(language);
        std::unique_ptr<TF_Print_Form5> base(make<TF_Print_Form5>());
        for (QWidget* form : {static_cast<QWidget*>(base.get()), static_cast<QWidget*>(descendant.get())}) {
            auto* button = form->findChild<QToolButton*>(component);
            // A null result would crash the next line; this stops the row with a clear failure if
            // a component name does not match.
            QVERIFY(button);
            QTEST(button->text(), "caption");
            QTEST(button->toolTip(), "hint");
        }
    }

    void captionOfThePlainFormOnly_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Portuguese") << 1 << "Relatorio";
        QTest::newRow("Spanish") << 2 << "Reporte";
        QTest::newRow("English") << 3 << "Report";
    }
    // Both forms exist before the switch. The base caption follows the language, while the title
    // the descendant set in its constructor must survive, even when the row's language is
    // Portuguese.
    void captionOfThePlainFormOnly() {
        QFETCH(int, language);
        std::unique_ptr<TF_Print_Form5> base(make<TF_Print_Form5>());
        std::unique_ptr<TF_RTeste> descendant(make<TF_RTeste>());
        dispatcher->setActiveLanguage(language);
        QTEST(base->windowTitle(), "caption");
        QCOMPARE(descendant->windowTitle(), QString("Relatório de Teste"));
    }

    void messageBoxTexts_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts"); // Warning, Information, Yes, Cancel, Ignore, Yes To All
        QTest::newRow("Portuguese holds the English words")
            << 1 << QStringList{"Warning", "Information", "&Yes", "Cancel", "&Ignore", "Yes to &All"};
        QTest::newRow("Spanish") << 2 << QStringList{"Advertencia", "Información",     "&Sí",
                                                     "Cancelar",    "&Pasar por alto", "Sí &a todo"};
        QTest::newRow("English") << 3 << QStringList{"Warning", "Information", "&Yes",
                                                     "Cancel",  "&Ignore",     "Yes to &All"};
    }
    void messageBoxTexts() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        // Starting from Spanish forces each row to show that texts are replaced. The Portuguese
        // and English rows expect the same words, so from a fresh start they could pass with
        // nothing applied.
        dispatcher->setActiveLanguage(2);
        std::unique_ptr<TF_Print_Form5> form(make<TF_Print_Form5>());
        dispatcher->setActiveLanguage(language);
        // Same order as the texts column, since the lists are compared position by position.
        const QList<DialogText> which{DialogText::Warning, DialogText::Information, DialogText::Yes,
                                      DialogText::Cancel,  DialogText::Ignore,      DialogText::YesToAll};
        QStringList shown;
        for (DialogText w : which)
            shown << corvanta::i18n::dialogText(w);
        QCOMPARE(shown, texts);
        // A box shown now carries them.
        const auto request =
            corvanta::ui::messageBoxRequest("x", corvanta::ui::MsgType::Warning,
                                            corvanta::ui::MsgButton::Yes | corvanta::ui::MsgButton::Cancel);
        // In the Spanish row this means the caption "Advertencia" and the buttons "&Sí" and
        // "Cancelar", taken from positions 0, 2 and 3.
        QCOMPARE(request.caption, texts.at(0));
        QCOMPARE(request.buttonTexts, (QStringList{texts.at(2), texts.at(3)}));
    }

    // An empty exitFailure means the exit handler succeeds, "abort" makes it raise the silent
    // abort, and other text is thrown as an error with that message.
    void guardedClick_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("exitFailure"); // what the filter field's exit handler does
        QTest::addColumn<QStringList>("expectedHandled");
        QTest::newRow("preview") << "B_Visualiza"
                                 << "" << QStringList{};
        QTest::newRow("print") << "B_Imprime"
                               << "" << QStringList{};
        QTest::newRow("exit handler fails: shown, preview still runs")
            << "B_Visualiza"
            << "Tabela 9 não localizada" << QStringList{"Tabela 9 não localizada"};
        QTest::newRow("exit handler aborts: silent, print still runs") << "B_Imprime"
                                                                       << "abort" << QStringList{};
    }
    void guardedClick() {
        QFETCH(QString, button);
        QFETCH(QString, exitFailure);
        std::unique_ptr<TF_RTeste> form(make<TF_RTeste>());
        showActive(form.get());
        // The lambda refers to locals of this test. The form is declared after the strings, so it
        // is destroyed before them and the handler cannot outlive what it reads.
        corvanta::ui::connectGuarded(form->edtFiltro, &QLineEdit::editingFinished, form.get(), [&] {
            form->log.append("saida:" + form->edtFiltro->text());
            if (exitFailure == "abort")
                corvanta::ui::raiseAbort();
            // toStdString() encodes as UTF-8, so the expected message also checks that the "ã"
            // comes back intact through exceptionMessage().
            if (!exitFailure.isEmpty())
                throw std::runtime_error(exitFailure.toStdString());
        });
        form->edtFiltro->setFocus();
        QTest::keyClicks(form->edtFiltro, "42");
        // click() does not move the focus by itself. The "saida" entry therefore shows that the
        // form drops the focus before running the handler, so that pending input in the field is
        // finished first.
        form->findChild<QToolButton*>(button)->click();
        // The exit handler first, then the descendant's code with the button as Sender, guarded.
        QCOMPARE(form->log, (QStringList{"saida:42", button + ":42 (guardado)"}));
        // The log is the same in the failing rows as in the good ones; only this list differs,
        // with one message for the error and none for the abort.
        QTEST(handled, "expectedHandled");
        QVERIFY(!form->BotaoClicado);
        QCOMPARE(form->focusWidget(), nullptr);
    }

    // The second click gets through only if the first one released the guard, so "imprime" in the
    // log covers the release as well.
    void overriddenHandlersAreGuardedToo() {
        std::unique_ptr<TF_RSobrescrito> form(make<TF_RSobrescrito>());
        form->B_Visualiza->click();
        form->B_Imprime->click();
        QCOMPARE(form->log, (QStringList{"visualiza", "imprime"}));
    }

    void secondClickDuringARunDoesNothing_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("preview during preview") << "B_Visualiza"
                                                << "B_Visualiza";
        QTest::newRow("print during preview") << "B_Visualiza"
                                              << "B_Imprime";
        QTest::newRow("preview during print") << "B_Imprime"
                                              << "B_Visualiza";
    }
    void secondClickDuringARunDoesNothing() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        std::unique_ptr<TF_RTeste> form(make<TF_RTeste>());
        int inner = 0;
        // The counter allows one nested click. If the guard let it through, the nested run would
        // see 1 and stop, giving a failed comparison instead of endless recursion. It also keeps
        // the last click of the test from nesting again.
        form->during = [&](QObject*) {
            if (inner++ == 0)
                form->findChild<QToolButton*>(second)->click();
        };
        form->findChild<QToolButton*>(first)->click();
        // In the "print during preview" row the log holds just "B_Visualiza: (guardado)"; the
        // inner B_Imprime click leaves no entry.
        QCOMPARE(form->log, QStringList{first + ": (guardado)"});
        QVERIFY(handled.isEmpty()); // the silent abort
        QVERIFY(!form->BotaoClicado);
        // Afterwards the buttons work again.
        form->findChild<QToolButton*>(second)->click();
        // One entry from the first run and one from this click.
        QCOMPARE(form->log.size(), 2);
    }

    // An exception leaves the handler by another path than a normal return, so the release of the
    // guard is checked for it separately, first by the flag and then by a second click that must
    // run.
    void failureClearsTheGuard() {
        std::unique_ptr<TF_RTeste> form(make<TF_RTeste>());
        form->during = [](QObject*) { throw std::runtime_error("Falha no relatório"); };
        form->B_Visualiza->click();
        QCOMPARE(handled, QStringList{"Falha no relatório"});
        QVERIFY(!form->BotaoClicado);
        form->during = nullptr;
        form->B_Imprime->click();
        // The failed run is in the list too, because Clique logs before it calls during.
        QCOMPARE(form->log, (QStringList{"B_Visualiza: (guardado)", "B_Imprime: (guardado)"}));
        QCOMPARE(handled.size(), 1);
    }

    // The click at the end blocks while the preview is open, so the checks on the open window are
    // queued beforehand and run from the preview's own event loop. What remains is checked once
    // the click has returned.
    void previewShowsTheReportAndReleasesTheForm() {
        fixtures::usePlantSettings();
        corvanta::report::Report report;
        report.load(fixtures::groupedDefinition());
        corvanta::report::RowsDataSource rows;
        fixtures::fillGrouped(rows);
        report.setDataSource(&rows);
        int generations = 0;
        report.beforePrint = [&] { ++generations; };

        std::unique_ptr<TF_RTeste> form(make<TF_RTeste>());
        // Follows the window itself, not the global F_Preview, and turns null when the object is
        // deleted. The two are checked separately at the end.
        QPointer<TF_Preview> shown;
        bool checked = false;
        form->during = [&](QObject* Sender) {
            // Queued before Preview() is called, so it fires once that call processes events.
            // Capturing locals by reference works because the click does not return until the
            // preview has closed.
            QTimer::singleShot(0, [&] {
                // A failed QVERIFY returns from this lambda only. Without the guard the preview
                // would stay open and the outer click would never return.
                const auto closer = qScopeGuard([&] {
                    if (F_Preview)
                        F_Preview->close();
                });
                QVERIFY(F_Preview);
                shown = F_Preview;
                QVERIFY(QTest::qWaitForWindowActive(F_Preview));
                QTRY_VERIFY(F_Preview->Executed);
                QCOMPARE(F_Preview->ppViewer1->report(), &report);
                QCOMPARE(F_Preview->ppViewer1->pageCount(), 2);
                QVERIFY(Application::instance().owns(F_Preview));
                // The report form's button again, from inside the running preview: nothing.
                form->B_Visualiza->click();
                QCOMPARE(shown.data(), F_Preview);
                // beforePrint has run once, so neither opening the window nor the ignored second
                // click generated the report again.
                QCOMPARE(generations, 1);
                checked = true;
                // Esc closes the preview here, unlike on the report form, where keys() shows that
                // it does nothing.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            form->Preview(Sender, report);
        };
        form->B_Visualiza->click();
        // Set on the last steps of the lambda, so it catches both a timer that never fired and a
        // check that left the lambda early.
        QVERIFY(checked);
        QCOMPARE(form->log, QStringList{"B_Visualiza: (guardado)"});
        QVERIFY(handled.isEmpty());
        QCOMPARE(F_Preview, nullptr);
        // Released once pending events are processed.
        QTRY_VERIFY(shown.isNull());
    }

    // Calls the handler directly. The recorder from initTestCase answers in place of a real
    // dialog, and the request must carry the page range option and the printer of PrintDialog1.
    void printerSetup() {
        std::unique_ptr<TF_Print_Form5> form(make<TF_Print_Form5>());
        form->B_ConfiguraClick(form.get());
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).kind, corvanta::ui::PrintDialogKind::Print);
        QVERIFY(dialogs.at(0).pageNumbers);
        QCOMPARE(dialogs.at(0).printer, form->PrintDialog1->printer());
    }

    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<bool>("visibleAfter");
        QTest::newRow("Enter moves to the next field") << int(Qt::Key_Return) << "edtOutro" << true;
        QTest::newRow("Esc has no binding") << int(Qt::Key_Escape) << "edtFiltro" << true;
    }
    void keys() {
        QFETCH(int, key);
        std::unique_ptr<TF_RTeste> form(make<TF_RTeste>());
        showActive(form.get());
        form->edtFiltro->setFocus();
        // A line edit normally emits returnPressed on Enter. A count of 0 shows that the form
        // takes the key first, through its key preview, and the field does not see it.
        QSignalSpy returnPressed(form->edtFiltro, &QLineEdit::returnPressed);
        QTest::keyClick(form->edtFiltro, Qt::Key(key));
        QTEST(QApplication::focusWidget()->objectName(), "focusAfter");
        QTEST(form->isVisible(), "visibleAfter");
        QCOMPARE(returnPressed.size(), 0);
        // Neither key may start a report, so Enter must not act as a click on a default button.
        QVERIFY(form->log.isEmpty());
    }

    // The form is still read after closing, so closing has to hide it without deleting it; the
    // unique_ptr does the deleting. The empty log shows that B_Sair does not go through the report
    // handler.
    void exitButtonCloses() {
        std::unique_ptr<TF_RTeste> form(make<TF_RTeste>());
        showActive(form.get());
        form->B_Sair->click();
        QVERIFY(!form->isVisible());
        QVERIFY(form->log.isEmpty());
    }
};

QTEST_MAIN(TstPrintForm)
#include "tst_printform.moc"
