/*
 * Drives the report preview form and the text-page preview window through simulated keys, clicks
 * and focus changes, then checks page, zoom, status text, focus and errors. The report, its rows
 * and the counters are rebuilt before each test and each data row, so tests can change them
 * freely. Error, beep and print-dialog handlers installed once for the run turn what would reach
 * the user into recorded lists and counts. Most tests open a preview without a modal loop; those
 * that call Execute() or print text queue their checks on a zero timer, because the call does not
 * return until the window closes.
 */
#include "../report/fixtures.h"
#include "controls_visible.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"

#include <corvanta/preview/frame.h>
#include <corvanta/report/datasource.h>
#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>
#include <corvanta/textprint/preview.h>
#include <corvanta/textprint/textprinter.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/beep.h>
#include <corvanta/ui/printdialog.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using corvanta::report::ReportViewer;
using corvanta::ui::Application;

namespace {

// The grouped fixture with a third page.
void fillThreePages(corvanta::report::RowsDataSource& rows) {
    // Codes go on from 16 to 30, so 15 rows are added, all in the one family "C - Aves". Many
    // tests expect exactly 3 pages, so changing the number of rows here changes their results.
    fixtures::fillGrouped(rows);
    for (int i = 16; i <= 30; ++i)
        rows.addRow({i, QStringLiteral("Produto %1").arg(i), "C - Aves", double(i)});
}

// The wait for activation matters because QApplication::focusWidget() is null while no window of
// the program is active, and many tests compare it. A failed QVERIFY here returns from this helper
// only: the test is marked failed, but its caller carries on.
void showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Three text pages of a mirror invoice's size.
corvanta::textprint::Document threeTextPages() {
    // Gives the text preview the same page count as the report fixture, so that rows shared by
    // both sources can expect the same page numbers and the same "Página 1 de 3".
    corvanta::textprint::Document doc;
    doc.setup.TamanhoQteLinhas = 72;
    doc.setup.TamanhoQteColunas = 170;
    for (int i = 1; i <= 3; ++i)
        doc.pages.append(
            corvanta::textprint::Page{{corvanta::textprint::PlacedText{6, 5, QString("PAGINA %1").arg(i)}}});
    return doc;
}

// The control of a frame that a row names: the page field, the zoom box or the view.
QWidget* control(corvanta::preview::PreviewFrame* frame, const QString& name) {
    // A name other than "field" or "zoom" falls through to the view, so a misspelt name in a data
    // row would test the view instead of failing.
    if (name == "field")
        return frame->pageField();
    if (name == "zoom")
        return frame->zoomBox;
    return frame->view();
}

// The page number the page field holds.
double pageInField(corvanta::preview::PreviewFrame* frame) {
    // The numeric edit is asked for its value; a plain line edit has its text parsed. Text that is
    // no number parses as 0, which matches no page, since pages count from 1.
    if (auto* numeric = qobject_cast<TNumEdit*>(frame->pageField()))
        return numeric->Value();
    return frame->pageField()->text().toDouble();
}

} // namespace

// Each slot is run by Qt Test as a test, except init and cleanup with their TestCase variants, and
// the _data slots, which fill the table for the slot of the same name. The members are the state
// that the handlers write and the tests read.
class TstPreview : public QObject {
    Q_OBJECT

    QStringList handled;
    // Raised by the beep responder. Tests compare it with 0 to show that a key was taken by a
    // control or a shortcut and not refused with a sound.
    int beeps = 0;
    // Raised by the report's beforePrint, so it counts runs of the report, not pages: a preview
    // that has rendered once leaves it at 1 whatever its length.
    int generations = 0;
    // Points at a data source it does not own, so it is released in cleanup() before init()
    // replaces the rows. Hooks that a test sets on it capture that test's locals, and they go with
    // it too.
    std::unique_ptr<corvanta::report::Report> report;
    corvanta::report::RowsDataSource rows;
    // Every request is stored before it is answered, so a cancelled dialog is counted as well.
    QList<corvanta::ui::PrintDialogRequest> dialogs;
    // Decides the answer to the print dialog: empty cancels it, a path accepts it and sends the
    // output to that file.
    QString printFile;
    // Shared by all tests of the run and removed with the test object, so files printed by one
    // test are still there in the next.
    QTemporaryDir dir;

    // A preview of the page source named, shown and active: the report preview once its run has
    // ended ("report"), or the text-page preview ("text pages").
    std::unique_ptr<QWidget> openSource(const QString& source, corvanta::preview::PreviewFrame*& frame) {
        // The frame handed back belongs to the returned window and must not be used after that
        // window is destroyed. The text preview needs no wait for a run, because its pages are
        // complete before it is built.
        if (source == "report") {
            auto form = openPreview();
            frame = form->frame();
            return form;
        }
        auto window = std::make_unique<corvanta::textprint::PreviewWindow>(threeTextPages());
        window->resize(800, 600);
        showActive(window.get());
        frame = window->frame();
        return window;
    }

    // A preview showing the report as Execute() shows it, but not modally, once its run has ended.
    std::unique_ptr<TF_Preview> openPreview() {
        // The report is set before the window is shown, since showing is what leads to the run.
        // The wait ends on success or on the first handled error, so tests of failing reports can
        // use this too and must check Executed themselves. If neither comes in time, the test is
        // marked failed and the form is still returned.
        auto form = std::make_unique<TF_Preview>();
        form->ppViewer1->setReport(report.get());
        form->resize(800, 600);
        showActive(form.get());
        // The run starts from the window's loop.
        if (!QTest::qWaitFor([&] { return form->Executed || !handled.isEmpty(); }))
            QTest::qFail("the preview's run did not end", __FILE__, __LINE__);
        return form;
    }

private slots:
    // Runs once, before the first test. The three handlers write to this object's members, which
    // init() clears, so nothing recorded in one test is seen by the next.
    void initTestCase() {
        Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { handled.append(corvanta::ui::exceptionMessage(e)); });
        corvanta::ui::setBeepResponder([this] { ++beeps; });
        // Stands in for the user at the print dialog. Returning false is a cancel; returning true
        // accepts, after the printer has been pointed at the file.
        corvanta::ui::setPrintDialogResponder([this](const corvanta::ui::PrintDialogRequest& r) {
            dialogs.append(r);
            if (printFile.isEmpty())
                return false;
            r.printer->setOutputFileName(printFile);
            return true;
        });
    }
    // Runs before each test and before each row of a data-driven one. Handlers stay installed;
    // what they recorded is emptied here.
    void init() {
        fixtures::usePlantSettings();
        handled.clear();
        beeps = 0;
        generations = 0;
        dialogs.clear();
        printFile.clear();
        // Assigning a fresh source first drops the rows of the previous test; filling the old one
        // again would add to them and raise the page count.
        rows = corvanta::report::RowsDataSource();
        fillThreePages(rows);
        report = std::make_unique<corvanta::report::Report>();
        report->load(fixtures::groupedDefinition());
        // The report keeps the address of the member, so a test may replace the content of rows
        // afterwards and the next run reads the new content.
        report->setDataSource(&rows);
        report->beforePrint = [this] { ++generations; };
    }
    // Called after a failed test as well, so hooks holding references to a finished test's locals
    // cannot be called later.
    void cleanup() { report.reset(); }
    // The responders capture this object, so they are replaced with empty ones before it is
    // destroyed.
    void cleanupTestCase() {
        corvanta::ui::setBeepResponder({});
        corvanta::ui::setPrintDialogResponder({});
        Application::instance().freeOwned();
    }

    // Checks the form straight after construction, with no report set and without showing it, so
    // the values are its defaults and not the outcome of a run.
    void components() {
        TF_Preview form;
        QCOMPARE(form.windowTitle(), QString("Visualização"));
        QCOMPARE(form.L_Status->text(), QString("..."));
        QCOMPARE(form.NumEdit1->Value(), 1.0);
        QCOMPARE(form.NumEdit1->Decimals(), 0);
        QCOMPARE(form.NumEdit1->Alignment(), TNumEdit::taCenter);
        QCOMPARE(form.NumEdit1->toolTip(), QString("Ir para a página ..."));
        QCOMPARE(form.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
        QCOMPARE(form.ppViewer1->zoomPercentage(), 100);
        QCOMPARE(form.ppViewer1->pageMargin(), 30);
        QStringList zoom;
        // Order counts as well as text: another test picks an entry by its index, where 4 is
        // "25%".
        for (int i = 0; i < form.AdrockComboBox1->count(); ++i)
            zoom << form.AdrockComboBox1->itemText(i);
        QCOMPARE(zoom, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%",
                                    "50%", "75%", "100%", "150%"}));
        // Each action becomes its text, a space and its shortcut, such as "Sair Esc", and a
        // separator becomes "-". One comparison thus covers order, grouping, captions and keys.
        QStringList menu;
        for (QAction* a : form.PopupMenu1->actions())
            menu << (a->isSeparator() ? QString("-") : a->text() + " " + a->shortcut().toString());
        QCOMPARE(menu, (QStringList{"Imprime Ctrl+P", "-", "Ir para página ... Ctrl+G", "Zoom Ctrl+Z", "-",
                                    "Sair Esc"}));
        const std::pair<QToolButton*, const char*> hints[] = {
            {form.SpeedButton3, "Primeira página"}, {form.SpeedButton4, "Página anterior"},
            {form.SpeedButton5, "Próxima página"},  {form.SpeedButton6, "Última página"},
            {form.B_Sair, "Fechar a janela"},       {form.B_Imprime, "Imprimir o relatório"},
        };
        for (const auto& [button, hint] : hints)
            QCOMPARE(button->toolTip(), QString::fromUtf8(hint));
        QCOMPARE(form.B_Sair->text(), QString("&Sair"));
        QCOMPARE(form.B_Imprime->text(), QString("&Imprime"));
    }

    // Execute shows the form modally and maximised, renders once per showing, and returns on Esc.
    void executeRendersOncePerShowing() {
        // Execute() blocks in a modal loop, so the checks are queued with a zero timer and run
        // from inside that loop.
        TF_Preview* form = Application::instance().createForm(F_Preview);
        QPointer<TF_Preview> guard(form);
        // A failed check in the lambda returns from the lambda alone. This flag is set after the
        // last check, so testing it once Execute() returns shows that the checks were reached and
        // passed.
        bool checked = false;
        QTimer::singleShot(0, form, [&] {
            // A failed check must not leave the modal show running.
            const auto closer = qScopeGuard([&] { form->close(); });
            QVERIFY(QTest::qWaitForWindowActive(form));
            QVERIFY(form->isModal());
            QVERIFY(form->windowState() & Qt::WindowMaximized);
            // Execute() shows the window before the run has ended, so this waits for the end; the
            // page count and status below are final only from here on.
            QTRY_VERIFY(form->Executed);
            QCOMPARE(generations, 1);
            QCOMPARE(form->ppViewer1->pageCount(), 3);
            QCOMPARE(form->NumEdit1->Value(), 1.0);
            QCOMPARE(form->L_Status->text(), QString("Página 1 de 3"));
            QCOMPARE(QApplication::focusWidget(), form->NumEdit1);
            // Away to the zoom box and back: no second rendering.
            QTest::keyClick(form->NumEdit1, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form->AdrockComboBox1);
            QTest::keyClick(form->AdrockComboBox1, Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), form->NumEdit1);
            QCOMPARE(generations, 1);
            // Set before the key is sent, because Esc closes the form and ends the modal loop.
            checked = true;
            QTest::keyClick(form->NumEdit1, Qt::Key_Escape);
        });
        form->Execute(*report);
        QVERIFY(checked);
        QVERIFY(!form->isVisible());
        QCOMPARE(generations, 1);

        // A second showing renders again.
        checked = false;
        // The same form is shown again. Waiting for Executed is enough only because a new showing
        // clears it: were it still true from the first one, the next line would find 1 run and not
        // 2.
        QTimer::singleShot(0, form, [&] {
            const auto closer = qScopeGuard([&] { form->close(); });
            QVERIFY(QTest::qWaitForWindowActive(form));
            QTRY_VERIFY(form->Executed);
            QCOMPARE(generations, 2);
            checked = true;
            form->B_Sair->click();
        });
        form->Execute(*report);
        QVERIFY(checked);
        QCOMPARE(generations, 2);
        QVERIFY(handled.isEmpty());
        QCOMPARE(beeps, 0);
        // The form is deleted by hand here, and the global pointer that createForm filled must
        // become null with it, so that nobody reaches a dead form through it.
        delete form;
        QCOMPARE(F_Preview, nullptr);
    }

    // The row with the lacking field leaves error empty, since that message is searched for a
    // field name and not compared whole. Its -1 has no effect, because the failing source is not
    // the one used there.
    void generationFailureLeavesTheFormOpen_data() {
        QTest::addColumn<bool>("lackedField");
        QTest::addColumn<int>("failAt"); // row at which the data source throws
        QTest::addColumn<QString>("error");
        QTest::newRow("a field the data lacks") << true << -1 << "";
        QTest::newRow("data source fails after page 1 is shown")
            << false << 120 << QString::fromUtf8(fixtures::SourceLost().what());
    }
    void generationFailureLeavesTheFormOpen() {
        QFETCH(bool, lackedField);
        QFETCH(int, failAt);
        QFETCH(QString, error);
        // Both sources are declared before the form, so they outlive it; the report is given its
        // usual source back before they go out of scope.
        corvanta::report::RowsDataSource wrong;
        wrong.setFieldNames({"CODIGO"});
        wrong.addRow({1});
        fixtures::FailingRows failing;
        fixtures::fillManyPages(failing);
        failing.failAt = failAt;
        report->setDataSource(lackedField ? static_cast<corvanta::report::DataSource*>(&wrong) : &failing);
        auto form = openPreview();
        // Exactly one error: the failed run must not restart by itself while the form stays open.
        QVERIFY2(handled.size() == 1, qPrintable(handled.join(" | ")));
        // Either missing field may be the first one the report asks for, so both names are
        // accepted.
        if (lackedField)
            QVERIFY2(handled.at(0).contains("DESCRICAO") || handled.at(0).contains("FAMILIA"),
                     qPrintable(handled.at(0)));
        else
            QCOMPARE(handled.at(0), error);
        QVERIFY(form->isVisible());
        QVERIFY(!form->Executed);
        // Holds for the second row too, where page 1 was already shown when the source threw: a
        // failed run leaves no partial report behind.
        QCOMPARE(form->ppViewer1->pageCount(), 0);
        QCOMPARE(form->L_Status->text(), QString("Nenhuma página"));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The next visit of the field tries again.
        report->setDataSource(&rows);
        // Focus has to leave the page field first, as setting it on the control that already has
        // it would not count as entering. Since Executed is still false, the entry starts a new
        // run.
        form->AdrockComboBox1->setFocus();
        form->NumEdit1->setFocus();
        QTRY_VERIFY(form->Executed);
        QCOMPARE(form->ppViewer1->pageCount(), 3);
        QCOMPARE(form->L_Status->text(), QString("Página 1 de 3"));
        QCOMPARE(handled.size(), 1);
    }

    // A long report: the page field and the status follow the run while the later pages are laid out.
    void firstPageShowsWhileTheRestIsLaidOut() {
        rows = corvanta::report::RowsDataSource();
        fixtures::fillManyPages(rows);
        // A direct run finds out how long the report is, so the test does not depend on a fixed
        // page count. The counter is set back to 0 afterwards, so that only the preview's own run
        // is counted.
        const int total = report->generate().pageCount();
        QVERIFY(total >= 15);
        generations = 0;
        auto form = std::make_unique<TF_Preview>();
        form->ppViewer1->setReport(report.get());
        form->resize(800, 600);
        // What the user would see at one moment of the run: the page being laid out, the page
        // field, the status line and whether a wait cursor is set.
        struct Moment {
            int page;
            double field;
            QString status;
            bool busy;
        };
        QList<Moment> seen;
        // The hook runs for each detail band, many times a page, so a moment is kept only when the
        // page number changes. It reads the form, which is why the form is built here before the
        // run and not taken from openPreview(), which returns after it.
        report->band("bandDetail")->beforePrint = [&] {
            const int page = report->pageNumber();
            if (page >= 3 && (seen.isEmpty() || seen.last().page != page))
                seen << Moment{page, form->NumEdit1->Value(), form->L_Status->text(),
                               QApplication::overrideCursor() != nullptr};
        };
        showActive(form.get());
        QTRY_VERIFY(form->Executed);

        // Pages 3 up to the last give one moment each: a report of 15 pages would give 13.
        QCOMPARE(seen.size(), total - 2);
        for (const Moment& m : seen) {
            const QString at = QString("laying out page %1").arg(m.page);
            // The field stays on page 1, the page being viewed, while the status line reports the
            // later pages. Following the layout in the field would move the reader away.
            QVERIFY2(m.field == 1, qPrintable(at));
            QVERIFY2(m.status.startsWith("Gerando página "), qPrintable(at + ": " + m.status));
            QVERIFY2(m.busy, qPrintable(at));
        }
        QCOMPARE(generations, 1);
        QCOMPARE(form->ppViewer1->pageCount(), total);
        QCOMPARE(form->L_Status->text(), QString("Página 1 de %1").arg(total));
        QCOMPARE(form->NumEdit1->Value(), 1.0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(handled.isEmpty());
    }

    // The window repaints during the run; the field entered again then starts nothing.
    void enteringTheFieldDuringTheRunStartsNoOther() {
        // Tells that the focus really came back to the page field during the run. Without this
        // check the test would also pass if the second entry had never happened.
        bool refocused = false;
        TF_Preview* shown = nullptr;
        report->band("bandDetail")->beforePrint = [&] {
            // Before page 1 is shown: the window processes events right after it.
            if (shown && !refocused && report->pageNumber() == 1) {
                // Leaves the page field and enters it again from inside the running report.
                // Executed is not yet true at this point, so that flag alone would not stop a
                // second run.
                shown->AdrockComboBox1->setFocus();
                shown->NumEdit1->setFocus();
                refocused = QApplication::focusWidget() == shown->NumEdit1;
            }
        };
        auto form = std::make_unique<TF_Preview>();
        // Set before the window is shown, since the hook does nothing while this is null.
        shown = form.get();
        form->ppViewer1->setReport(report.get());
        showActive(form.get());
        QTRY_VERIFY(form->Executed);
        QVERIFY(refocused);
        // Anything the second entry had posted has run by now.
        QTest::qWait(50);
        QVERIFY2(handled.isEmpty(), qPrintable(handled.join(" | ")));
        QCOMPARE(generations, 1);
        QCOMPARE(form->L_Status->text(), QString("Página 1 de 3"));
    }

    // Each letter is one click. "nnnn" goes from page 1 to 2 and 3 and then stays on 3 for the
    // last two clicks.
    void pageButtons_data() {
        QTest::addColumn<QString>("clicks"); // f first, p previous, n next, l last
        QTest::addColumn<int>("page");
        QTest::newRow("next") << "n" << 2;
        QTest::newRow("next past the last stays on the last") << "nnnn" << 3;
        QTest::newRow("previous on the first stays") << "p" << 1;
        QTest::newRow("last") << "l" << 3;
        QTest::newRow("last then previous") << "lp" << 2;
        QTest::newRow("last then first") << "lf" << 1;
    }
    void pageButtons() {
        QFETCH(QString, clicks);
        auto form = openPreview();
        // A letter missing from this table gives a null button, so the rows must keep to f, p, n
        // and l.
        const QHash<QChar, QToolButton*> buttons{{'f', form->SpeedButton3},
                                                 {'p', form->SpeedButton4},
                                                 {'n', form->SpeedButton5},
                                                 {'l', form->SpeedButton6}};
        for (QChar c : clicks)
            QTest::mouseClick(buttons.value(c), Qt::LeftButton);
        QFETCH(int, page);
        QCOMPARE(form->ppViewer1->absolutePageNo(), page);
        QCOMPARE(form->NumEdit1->Value(), double(page));
        QCOMPARE(form->L_Status->text(), QString("Página %1 de 3").arg(page));
        // The buttons leave the focus in the page field.
        QCOMPARE(QApplication::focusWidget(), form->NumEdit1);
    }

    // Numbers outside the report are moved to its nearest page and are no error: of 3 pages, 9
    // becomes 3, and 0 and -2 become 1.
    void pageField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leave"); // how the field is left: Enter or Tab
        QTest::addColumn<int>("page");
        QTest::newRow("Enter goes to the page") << "2" << int(Qt::Key_Return) << 2;
        QTest::newRow("Tab goes to the page") << "3" << int(Qt::Key_Tab) << 3;
        QTest::newRow("beyond the last shows the last") << "9" << int(Qt::Key_Return) << 3;
        QTest::newRow("zero shows the first") << "0" << int(Qt::Key_Return) << 1;
        QTest::newRow("a negative page shows the first") << "-2" << int(Qt::Key_Return) << 1;
    }
    void pageField() {
        QFETCH(QString, typed);
        QFETCH(int, leave);
        auto form = openPreview();
        // Starts on the middle page, so that landing on the first or the last page is a real move.
        // Selecting the text makes the typed digits replace the number instead of joining it.
        form->ppViewer1->gotoPage(2);
        form->NumEdit1->selectAll();
        QTest::keyClicks(form->NumEdit1, typed);
        QTest::keyClick(form->NumEdit1, Qt::Key(leave));
        QFETCH(int, page);
        QCOMPARE(form->ppViewer1->absolutePageNo(), page);
        // The field is rewritten with the page reached: after typing 9 it holds 3.
        QCOMPARE(form->NumEdit1->Value(), double(page));
        QVERIFY(handled.isEmpty());
        QCOMPARE(beeps, 0);
    }

    // 99999999999 is above 2147483647, the largest 32-bit integer, so it cannot become a page
    // number at all. Unlike a 9, it is not moved to the last page: an error is reported and the
    // viewer stays on page 2.
    void pageNumberThatIsNoIntegerFails() {
        auto form = openPreview();
        form->ppViewer1->gotoPage(2);
        form->NumEdit1->setText("99999999999");
        QTest::keyClick(form->NumEdit1, Qt::Key_Return);
        QCOMPARE(handled, QStringList{"'99999999999' não é um número de página válido"});
        QCOMPARE(form->ppViewer1->absolutePageNo(), 2);
        QVERIFY(form->isVisible());
    }

    // The keys of the page field, the same on both page sources.
    void pageFieldKeys_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QString>("startScroll"); // top, bottom or middle
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("scroll"); // top, bottom, or the change in steps (+10, -1)

        const int none = int(Qt::NoModifier);
        const int ctrl = int(Qt::ControlModifier);
        for (const QString source : {"report", "text pages"}) {
            // Adds a row with the source column already filled and returns it, so each line below
            // streams the remaining columns in the order they were declared. The source in the
            // name keeps the names of the two sets apart.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(source + ": " + name)) << source;
            };
            row("page down at the bottom: next page, at its top")
                << 1 << "bottom" << int(Qt::Key_PageDown) << none << 2 << "top";
            row("page down inside the page scrolls 10 steps")
                << 1 << "top" << int(Qt::Key_PageDown) << none << 1 << "+10";
            row("page up at the top: previous page, at its bottom")
                << 2 << "top" << int(Qt::Key_PageUp) << none << 1 << "bottom";
            row("page up inside the page scrolls 10 steps")
                << 2 << "bottom" << int(Qt::Key_PageUp) << none << 2 << "-10";
            // An empty scroll means the position is not checked, only the page.
            row("ctrl+home: first page") << 3 << "middle" << int(Qt::Key_Home) << ctrl << 1 << "";
            row("ctrl+shift+home only scrolls to the top")
                << 3 << "bottom" << int(Qt::Key_Home) << (ctrl | int(Qt::ShiftModifier)) << 3 << "top";
            row("home scrolls to the top") << 2 << "bottom" << int(Qt::Key_Home) << none << 2 << "top";
            row("ctrl+end: last page") << 1 << "middle" << int(Qt::Key_End) << ctrl << 3 << "";
            row("end scrolls to the bottom") << 2 << "top" << int(Qt::Key_End) << none << 2 << "bottom";
            row("down scrolls one step") << 2 << "top" << int(Qt::Key_Down) << none << 2 << "+1";
            row("up scrolls one step") << 2 << "bottom" << int(Qt::Key_Up) << none << 2 << "-1";
        }
    }
    void pageFieldKeys() {
        QFETCH(QString, source);
        QFETCH(int, startPage);
        QFETCH(QString, startScroll);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        corvanta::preview::PreviewFrame* frame = nullptr;
        auto window = openSource(source, frame);
        corvanta::preview::PageView* view = frame->view();
        QLineEdit* field = frame->pageField();
        QCOMPARE(QApplication::focusWidget(), field);
        // At this zoom the page is far taller than the view. The range must exceed 20 steps so
        // that a move of 10 from one end cannot reach the other, where it would be cut short or
        // turn the page.
        view->setZoomPercentage(500);
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY2(bar->maximum() > 20 * bar->singleStep(), "the page is much taller than the view");
        view->gotoPage(startPage);
        if (startScroll == "bottom")
            bar->setValue(bar->maximum());
        else if (startScroll == "middle")
            bar->setValue(bar->maximum() / 2);
        else
            bar->setValue(0);
        // Read after the page and the scroll position are set, as both are the starting point the
        // key is measured from.
        const int before = bar->value();
        const QString text = field->text();

        QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // Compares with the "page" column of the current row. For the scroll below, a row with
        // "-10" that starts at the bottom expects the maximum less 10 single steps.
        QTEST(view->absolutePageNo(), "page");
        QFETCH(QString, scroll);
        if (scroll == "top")
            QCOMPARE(bar->value(), 0);
        else if (scroll == "bottom")
            QCOMPARE(bar->value(), bar->maximum());
        else if (!scroll.isEmpty())
            QCOMPARE(bar->value(), before + scroll.toInt() * bar->singleStep());
        // The keys act on the viewer only.
        QCOMPARE(pageInField(frame), double(view->absolutePageNo()));
        // If the page did not change, the text must be the same to the letter, which shows that
        // the key was not also used as an editing key in the field.
        if (view->absolutePageNo() == startPage)
            QCOMPARE(field->text(), text);
        QCOMPARE(frame->statusLabel->text(), QString("Página %1 de 3").arg(view->absolutePageNo()));
        QCOMPARE(beeps, 0);
    }

    void leftAndRightScrollSideways() {
        auto form = openPreview();
        form->ppViewer1->setZoomPercentage(500);
        QScrollBar* bar = form->ppViewer1->horizontalScrollBar();
        // There must be room for more than one step, or the move to the right would stop at the
        // end of the range. The view starts at the left edge, so one step right gives exactly one
        // single step.
        QVERIFY(bar->maximum() > bar->singleStep());
        QTest::keyClick(form->NumEdit1, Qt::Key_Right);
        QCOMPARE(bar->value(), bar->singleStep());
        QTest::keyClick(form->NumEdit1, Qt::Key_Left);
        QCOMPARE(bar->value(), 0);
    }

    // The percentage is compared only in rows whose setting is Percentage; the 100 in the first
    // two rows merely fills the column.
    void zoom_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("percent");
        const int width = int(ReportViewer::ZoomSetting::PageWidth);
        const int whole = int(ReportViewer::ZoomSetting::WholePage);
        const int percentage = int(ReportViewer::ZoomSetting::Percentage);
        QTest::newRow("page width") << "Largura da Página" << width << 100;
        QTest::newRow("whole page") << "Página Inteira" << whole << 100;
        QTest::newRow("normal size is 100%") << "Tamanho Normal" << percentage << 100;
        QTest::newRow("10%") << "10%" << percentage << 10;
        QTest::newRow("25%") << "25%" << percentage << 25;
        QTest::newRow("50%") << "50%" << percentage << 50;
        QTest::newRow("75%") << "75%" << percentage << 75;
        QTest::newRow("100%") << "100%" << percentage << 100;
        QTest::newRow("150%") << "150%" << percentage << 150;
    }
    void zoom() {
        QFETCH(QString, choice);
        auto form = openPreview();
        // From another zoom, so that each choice changes something.
        form->ppViewer1->setZoomPercentage(choice == "50%" ? 75 : 50);
        form->AdrockComboBox1->setFocus();
        const int index = form->AdrockComboBox1->findText(choice);
        QVERIFY(index >= 0);
        // Changing the index from code does not send activated(), which Qt keeps for a choice by
        // the user, so the signal is sent by hand to run the form's handler.
        form->AdrockComboBox1->setCurrentIndex(index);
        emit form->AdrockComboBox1->activated(index);
        QFETCH(int, setting);
        QCOMPARE(int(form->ppViewer1->zoomSetting()), setting);
        if (setting == int(ReportViewer::ZoomSetting::Percentage))
            QTEST(form->ppViewer1->zoomPercentage(), "percent");
        // Choosing a zoom gives the focus back to the page field, so the paging keys work again at
        // once.
        QCOMPARE(QApplication::focusWidget(), form->NumEdit1);
    }

    // Index 4 is "25%", in line with the viewer's zoom. Showing the form sets the box back to its
    // first entry, yet the viewer must keep its percentage: had the change handler run, it would
    // be at page width.
    void zoomBoxStartsAtPageWidthWithoutChanging() {
        auto form = std::make_unique<TF_Preview>();
        form->ppViewer1->setReport(report.get());
        form->AdrockComboBox1->setCurrentIndex(4);
        form->ppViewer1->setZoomPercentage(25);
        showActive(form.get());
        QCOMPARE(form->AdrockComboBox1->currentText(), QString("Largura da Página"));
        // Selecting the entry ran no change handler.
        QCOMPARE(form->ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::Percentage);
    }

    void shortcuts_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("from"); // the control holding the focus
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("focusAfter");
        for (const QString source : {"report", "text pages"}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(source + ": " + name)) << source;
            };
            row("ctrl+g from the zoom box") << "zoom" << QKeySequence("Ctrl+G") << "field";
            row("ctrl+z from the page field, not its undo") << "field" << QKeySequence("Ctrl+Z") << "zoom";
            row("ctrl+z from the viewer") << "view" << QKeySequence("Ctrl+Z") << "zoom";
            row("ctrl+g from the viewer") << "view" << QKeySequence("Ctrl+G") << "field";
        }
    }
    // The focus starts on the control the row names, because a focused edit or list may take a key
    // for itself before the window's shortcut sees it; Ctrl+Z is normally undo in a line edit.
    void shortcuts() {
        QFETCH(QString, source);
        QFETCH(QString, from);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, focusAfter);
        corvanta::preview::PreviewFrame* frame = nullptr;
        auto window = openSource(source, frame);
        QWidget* start = control(frame, from);
        start->setFocus();
        QTest::keySequence(start, keys);
        QCOMPARE(QApplication::focusWidget(), control(frame, focusAfter));
        QCOMPARE(beeps, 0);
        QVERIFY(window->isVisible());
    }

    void escapeClosesFromAnyControl_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("from");
        for (const QString source : {"report", "text pages"}) {
            QTest::newRow(qPrintable(source + ": page field")) << source << "field";
            QTest::newRow(qPrintable(source + ": zoom box")) << source << "zoom";
            QTest::newRow(qPrintable(source + ": viewer")) << source << "view";
        }
    }
    // The window is still owned by the test after it closes, so its visibility can be read:
    // closing hides it and does not delete it.
    void escapeClosesFromAnyControl() {
        QFETCH(QString, source);
        QFETCH(QString, from);
        corvanta::preview::PreviewFrame* frame = nullptr;
        auto window = openSource(source, frame);
        QWidget* start = control(frame, from);
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(beeps, 0);
    }

    // Each preview opens the way its callers open it, as large as the screen leaves room for: the
    // window, its status line and its scroll bar are within the screen's free area.
    void windowWithinTheScreen_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("report") << "report";
        QTest::newRow("text pages") << "text pages";
    }
    void windowWithinTheScreen() {
        QFETCH(QString, source);
        QRect room;
        QRect window;
        QRect status;
        QRect scrollBar;
        bool seen = false;
        // Runs inside the modal loop of either preview. The guard closes the window even when a
        // check fails, as the blocking call would otherwise never return. The rectangles are
        // stored in the test's locals and compared after the window has gone.
        const auto look = [&](QWidget* w, corvanta::preview::PreviewFrame* frame) {
            const auto closer = qScopeGuard([&] { w->close(); });
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // Lets pending moves, resizes and layouts take effect before the positions are read.
            QApplication::processEvents();
            room = w->screen()->availableGeometry();
            window = w->frameGeometry();
            // A child's position is relative to its parent, so the label and the scroll bar are
            // mapped to screen coordinates to be comparable with the free area.
            status = QRect(frame->statusLabel->mapToGlobal(QPoint(0, 0)), frame->statusLabel->size());
            QScrollBar* bar = frame->view()->verticalScrollBar();
            // A page taller than the view: the scroll bar shows.
            frame->view()->setZoomPercentage(400);
            QTRY_VERIFY(bar->isVisible());
            scrollBar = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            seen = true;
        };
        if (source == "report") {
            TF_Preview* form = Application::instance().createForm(F_Preview);
            QTimer::singleShot(0, form, [&] { look(form, form->frame()); });
            form->Execute(*report);
            delete form;
        } else {
            // The text preview opens from within Fechar(), which blocks until it is closed, so the
            // look at it must be queued before that call.
            corvanta::textprint::TextPrinter rd;
            rd.OpcoesPreview.Preview = true;
            rd.TamanhoQteLinhas = 72;
            rd.TamanhoQteColunas = 170;
            rd.Abrir();
            rd.Imp(1, 1, corvanta::textprint::clNone, QString("um"));
            QTimer::singleShot(0, this, [&] {
                auto* w =
                    qobject_cast<corvanta::textprint::PreviewWindow*>(QApplication::activeModalWidget());
                // Another modal window in its place is closed so that Fechar() can return. The
                // flag seen then stays false and the test fails below instead of hanging.
                if (!w) {
                    if (QWidget* m = QApplication::activeModalWidget())
                        m->close();
                    return;
                }
                look(w, w->frame());
            });
            rd.Fechar();
        }
        // Checked first, since the rectangles are still empty if the look was cut short by a
        // failed check or never took place.
        QVERIFY(seen);
        const auto where = [](const QRect& r) {
            return QString("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
        };
        QVERIFY2(room.contains(window), qPrintable(where(window) + " in " + where(room)));
        QVERIFY2(room.contains(status), qPrintable(where(status) + " in " + where(room)));
        QVERIFY2(room.contains(scrollBar), qPrintable(where(scrollBar) + " in " + where(room)));
    }

    // "Largura da Página" whole in the zoom box, the captions whole under their glyphs.
    void everyControlShows() {
        TF_Preview form;
        form.ppViewer1->setReport(report.get());
        controls::verifyEveryControlShows(&form, form.ToolBar1, {form.L_Status});
        QVERIFY(form.AdrockComboBox1->width() >= form.AdrockComboBox1->minimumSizeHint().width());
        QVERIFY(controls::inside(form.AdrockComboBox1, form.Panel4));
        QVERIFY(controls::inside(form.NumEdit1, form.Panel4));
    }

    // The zoom list's own Esc closes the list; the preview stays, and a second Esc closes it.
    void escapeInTheOpenZoomListClosesOnlyTheList() {
        auto form = openPreview();
        form->AdrockComboBox1->setFocus();
        form->AdrockComboBox1->showPopup();
        // The open list is a widget of its own, so the first Esc is sent to it. Afterwards the key
        // goes to whichever control has the focus, as it would from the keyboard.
        QAbstractItemView* list = form->AdrockComboBox1->view();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(form->isVisible());
        // Leaving the list with Esc chooses nothing, so the entry is the one from before it
        // opened.
        QCOMPARE(form->AdrockComboBox1->currentText(), QString("Largura da Página"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(beeps, 0);
    }

    void printsThroughTheViewer_data() {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("print button") << false;
        QTest::newRow("ctrl+p") << true;
    }
    void printsThroughTheViewer() {
        QFETCH(bool, byShortcut);
        // The name depends on the row, so the size check below cannot be met by a file the other
        // row has printed.
        printFile = dir.filePath(QString("preview-%1.pdf").arg(byShortcut));
        // The machine has no printer: the report lets the dialog choose a file instead.
        report->setAllowPrintToFile(true);
        auto form = openPreview();
        QCOMPARE(generations, 1);
        if (byShortcut)
            QTest::keySequence(form->NumEdit1, QKeySequence("Ctrl+P"));
        else
            form->B_Imprime->click();
        // One dialog for one command: the shortcut and the button must not both react to the same
        // request.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).kind, corvanta::ui::PrintDialogKind::Print);
        QVERIFY(dialogs.at(0).pageNumbers);
        QVERIFY(dialogs.at(0).printToFile);
        QVERIFY(handled.isEmpty());
        // The size shows that real content was written, not just an empty file created.
        QVERIFY(QFileInfo(printFile).size() > 1000);
        // The preview stays as it was.
        QCOMPARE(report->deviceType(), QString("Screen"));
        QCOMPARE(form->L_Status->text(), QString("Página 1 de 3"));
        QVERIFY(form->isVisible());
    }

    void printFailureLeavesThePreviewOpen() {
        // Printing to a file is not allowed on this report, so the dialog does not offer it. The
        // responder still accepts and names a file, and the test checks that no such file appears.
        printFile = dir.filePath("not-offered.pdf");
        auto form = openPreview();
        form->B_Imprime->click();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(!dialogs.at(0).printToFile);
        // No printer on this machine: the failure goes to the error handler.
        QCOMPARE(handled.size(), 1);
        QVERIFY2(handled.at(0).startsWith("Nenhuma impressora está instalada neste computador"),
                 qPrintable(handled.at(0)));
        QVERIFY(!QFile::exists(printFile));
        QVERIFY(form->isVisible());
        // The pages already rendered survive the failed print, so the user can go on reading.
        QCOMPARE(form->ppViewer1->pageCount(), 3);
        QCOMPARE(form->L_Status->text(), QString("Página 1 de 3"));
    }

    void printCancelledWritesNothing() {
        auto form = openPreview();
        // The folder may hold files from the printing tests, so its listing is compared before and
        // after instead of being expected empty. With printFile empty, the responder cancels the
        // dialog, and a cancel is no error.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        form->B_Imprime->click();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(handled.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        QCOMPARE(report->deviceType(), QString("Screen"));
    }
};

// The macro creates a QApplication, which widgets need, and runs the slots above. As the class is
// declared in a .cpp file, the moc output must be included after it, or its meta-object would be
// undefined at link time.
QTEST_MAIN(TstPreview)
#include "tst_preview.moc"
