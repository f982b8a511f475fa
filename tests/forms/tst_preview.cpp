#include "../report/fixtures.h"
#include "controls_visible.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"

#include <corvanta/report/datasource.h>
#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/beep.h>
#include <corvanta/ui/printdialog.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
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
    fixtures::fillGrouped(rows);
    for (int i = 16; i <= 30; ++i)
        rows.addRow({i, QStringLiteral("Produto %1").arg(i), "C - Aves", double(i)});
}

void showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class TstPreview : public QObject {
    Q_OBJECT

    QStringList handled;
    int beeps = 0;
    int generations = 0;
    std::unique_ptr<corvanta::report::Report> report;
    corvanta::report::RowsDataSource rows;
    QList<corvanta::ui::PrintDialogRequest> dialogs;
    QString printFile;
    QTemporaryDir dir;

    // A preview showing the report as Execute() shows it, but not modally, once its run has ended.
    std::unique_ptr<TF_Preview> openPreview() {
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
    void initTestCase() {
        Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { handled.append(corvanta::ui::exceptionMessage(e)); });
        corvanta::ui::setBeepResponder([this] { ++beeps; });
        corvanta::ui::setPrintDialogResponder([this](const corvanta::ui::PrintDialogRequest& r) {
            dialogs.append(r);
            if (printFile.isEmpty())
                return false;
            r.printer->setOutputFileName(printFile);
            return true;
        });
    }
    void init() {
        fixtures::usePlantSettings();
        handled.clear();
        beeps = 0;
        generations = 0;
        dialogs.clear();
        printFile.clear();
        rows = corvanta::report::RowsDataSource();
        fillThreePages(rows);
        report = std::make_unique<corvanta::report::Report>();
        report->load(fixtures::groupedDefinition());
        report->setDataSource(&rows);
        report->beforePrint = [this] { ++generations; };
    }
    void cleanup() { report.reset(); }
    void cleanupTestCase() {
        corvanta::ui::setBeepResponder({});
        corvanta::ui::setPrintDialogResponder({});
        Application::instance().freeOwned();
    }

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
        for (int i = 0; i < form.AdrockComboBox1->count(); ++i)
            zoom << form.AdrockComboBox1->itemText(i);
        QCOMPARE(zoom, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%",
                                    "50%", "75%", "100%", "150%"}));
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
        TF_Preview* form = Application::instance().createForm(F_Preview);
        QPointer<TF_Preview> guard(form);
        bool checked = false;
        QTimer::singleShot(0, form, [&] {
            // A failed check must not leave the modal show running.
            const auto closer = qScopeGuard([&] { form->close(); });
            QVERIFY(QTest::qWaitForWindowActive(form));
            QVERIFY(form->isModal());
            QVERIFY(form->windowState() & Qt::WindowMaximized);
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
            checked = true;
            QTest::keyClick(form->NumEdit1, Qt::Key_Escape);
        });
        form->Execute(*report);
        QVERIFY(checked);
        QVERIFY(!form->isVisible());
        QCOMPARE(generations, 1);

        // A second showing renders again.
        checked = false;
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
        delete form;
        QCOMPARE(F_Preview, nullptr);
    }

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
        corvanta::report::RowsDataSource wrong;
        wrong.setFieldNames({"CODIGO"});
        wrong.addRow({1});
        fixtures::FailingRows failing;
        fixtures::fillManyPages(failing);
        failing.failAt = failAt;
        report->setDataSource(lackedField ? static_cast<corvanta::report::DataSource*>(&wrong) : &failing);
        auto form = openPreview();
        QVERIFY2(handled.size() == 1, qPrintable(handled.join(" | ")));
        if (lackedField)
            QVERIFY2(handled.at(0).contains("DESCRICAO") || handled.at(0).contains("FAMILIA"),
                     qPrintable(handled.at(0)));
        else
            QCOMPARE(handled.at(0), error);
        QVERIFY(form->isVisible());
        QVERIFY(!form->Executed);
        QCOMPARE(form->ppViewer1->pageCount(), 0);
        QCOMPARE(form->L_Status->text(), QString("Nenhuma página"));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The next visit of the field tries again.
        report->setDataSource(&rows);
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
        const int total = report->generate().pageCount();
        QVERIFY(total >= 15);
        generations = 0;
        auto form = std::make_unique<TF_Preview>();
        form->ppViewer1->setReport(report.get());
        form->resize(800, 600);
        struct Moment {
            int page;
            double field;
            QString status;
            bool busy;
        };
        QList<Moment> seen;
        report->band("bandDetail")->beforePrint = [&] {
            const int page = report->pageNumber();
            if (page >= 3 && (seen.isEmpty() || seen.last().page != page))
                seen << Moment{page, form->NumEdit1->Value(), form->L_Status->text(),
                               QApplication::overrideCursor() != nullptr};
        };
        showActive(form.get());
        QTRY_VERIFY(form->Executed);

        QCOMPARE(seen.size(), total - 2);
        for (const Moment& m : seen) {
            const QString at = QString("laying out page %1").arg(m.page);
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
        bool refocused = false;
        TF_Preview* shown = nullptr;
        report->band("bandDetail")->beforePrint = [&] {
            // Before page 1 is shown: the window processes events right after it.
            if (shown && !refocused && report->pageNumber() == 1) {
                shown->AdrockComboBox1->setFocus();
                shown->NumEdit1->setFocus();
                refocused = QApplication::focusWidget() == shown->NumEdit1;
            }
        };
        auto form = std::make_unique<TF_Preview>();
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
        form->ppViewer1->gotoPage(2);
        form->NumEdit1->selectAll();
        QTest::keyClicks(form->NumEdit1, typed);
        QTest::keyClick(form->NumEdit1, Qt::Key(leave));
        QFETCH(int, page);
        QCOMPARE(form->ppViewer1->absolutePageNo(), page);
        QCOMPARE(form->NumEdit1->Value(), double(page));
        QVERIFY(handled.isEmpty());
        QCOMPARE(beeps, 0);
    }

    void pageNumberThatIsNoIntegerFails() {
        auto form = openPreview();
        form->ppViewer1->gotoPage(2);
        form->NumEdit1->setText("99999999999");
        QTest::keyClick(form->NumEdit1, Qt::Key_Return);
        QCOMPARE(handled, QStringList{"'99999999999' não é um número de página válido"});
        QCOMPARE(form->ppViewer1->absolutePageNo(), 2);
        QVERIFY(form->isVisible());
    }

    void pageFieldKeys_data() {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QString>("startScroll"); // top, bottom or middle
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("scroll"); // top, bottom, or the change in steps (+10, -1)

        const int none = int(Qt::NoModifier);
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("page down at the bottom: next page, at its top")
            << 1 << "bottom" << int(Qt::Key_PageDown) << none << 2 << "top";
        QTest::newRow("page down inside the page scrolls 10 steps")
            << 1 << "top" << int(Qt::Key_PageDown) << none << 1 << "+10";
        QTest::newRow("page up at the top: previous page, at its bottom")
            << 2 << "top" << int(Qt::Key_PageUp) << none << 1 << "bottom";
        QTest::newRow("page up inside the page scrolls 10 steps")
            << 2 << "bottom" << int(Qt::Key_PageUp) << none << 2 << "-10";
        QTest::newRow("ctrl+home: first page") << 3 << "middle" << int(Qt::Key_Home) << ctrl << 1 << "";
        QTest::newRow("ctrl+shift+home only scrolls to the top")
            << 3 << "bottom" << int(Qt::Key_Home) << (ctrl | int(Qt::ShiftModifier)) << 3 << "top";
        QTest::newRow("home scrolls to the top") << 2 << "bottom" << int(Qt::Key_Home) << none << 2 << "top";
        QTest::newRow("ctrl+end: last page") << 1 << "middle" << int(Qt::Key_End) << ctrl << 3 << "";
        QTest::newRow("end scrolls to the bottom") << 2 << "top" << int(Qt::Key_End) << none << 2 << "bottom";
        QTest::newRow("down scrolls one step") << 2 << "top" << int(Qt::Key_Down) << none << 2 << "+1";
        QTest::newRow("up scrolls one step") << 2 << "bottom" << int(Qt::Key_Up) << none << 2 << "-1";
    }
    void pageFieldKeys() {
        QFETCH(int, startPage);
        QFETCH(QString, startScroll);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto form = openPreview();
        form->ppViewer1->setZoomPercentage(500);
        QScrollBar* bar = form->ppViewer1->verticalScrollBar();
        QVERIFY2(bar->maximum() > 20 * bar->singleStep(), "the page is much taller than the view");
        form->ppViewer1->gotoPage(startPage);
        if (startScroll == "bottom")
            bar->setValue(bar->maximum());
        else if (startScroll == "middle")
            bar->setValue(bar->maximum() / 2);
        else
            bar->setValue(0);
        const int before = bar->value();
        const QString text = form->NumEdit1->text();

        QTest::keyClick(form->NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QTEST(form->ppViewer1->absolutePageNo(), "page");
        QFETCH(QString, scroll);
        if (scroll == "top")
            QCOMPARE(bar->value(), 0);
        else if (scroll == "bottom")
            QCOMPARE(bar->value(), bar->maximum());
        else if (!scroll.isEmpty())
            QCOMPARE(bar->value(), before + scroll.toInt() * bar->singleStep());
        // The keys act on the viewer only.
        QCOMPARE(form->NumEdit1->Value(), double(form->ppViewer1->absolutePageNo()));
        if (form->ppViewer1->absolutePageNo() == startPage)
            QCOMPARE(form->NumEdit1->text(), text);
        QCOMPARE(beeps, 0);
    }

    void leftAndRightScrollSideways() {
        auto form = openPreview();
        form->ppViewer1->setZoomPercentage(500);
        QScrollBar* bar = form->ppViewer1->horizontalScrollBar();
        QVERIFY(bar->maximum() > bar->singleStep());
        QTest::keyClick(form->NumEdit1, Qt::Key_Right);
        QCOMPARE(bar->value(), bar->singleStep());
        QTest::keyClick(form->NumEdit1, Qt::Key_Left);
        QCOMPARE(bar->value(), 0);
    }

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
        form->AdrockComboBox1->setCurrentIndex(index);
        emit form->AdrockComboBox1->activated(index);
        QFETCH(int, setting);
        QCOMPARE(int(form->ppViewer1->zoomSetting()), setting);
        if (setting == int(ReportViewer::ZoomSetting::Percentage))
            QTEST(form->ppViewer1->zoomPercentage(), "percent");
        QCOMPARE(QApplication::focusWidget(), form->NumEdit1);
    }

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
        QTest::addColumn<QString>("from"); // the control holding the focus
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("ctrl+g from the zoom box")
            << "AdrockComboBox1" << QKeySequence("Ctrl+G") << "NumEdit1";
        QTest::newRow("ctrl+z from the page field, not its undo")
            << "NumEdit1" << QKeySequence("Ctrl+Z") << "AdrockComboBox1";
        QTest::newRow("ctrl+z from the viewer") << "ppViewer1" << QKeySequence("Ctrl+Z") << "AdrockComboBox1";
    }
    void shortcuts() {
        QFETCH(QString, from);
        QFETCH(QKeySequence, keys);
        auto form = openPreview();
        auto* start = form->findChild<QWidget*>(from);
        QVERIFY(start);
        start->setFocus();
        QTest::keySequence(start, keys);
        QTEST(QApplication::focusWidget()->objectName(), "focusAfter");
        QCOMPARE(beeps, 0);
        QVERIFY(form->isVisible());
    }

    void escapeClosesFromAnyControl_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("page field") << "NumEdit1";
        QTest::newRow("zoom box") << "AdrockComboBox1";
        QTest::newRow("viewer") << "ppViewer1";
    }
    void escapeClosesFromAnyControl() {
        QFETCH(QString, from);
        auto form = openPreview();
        auto* start = form->findChild<QWidget*>(from);
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(beeps, 0);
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
        QAbstractItemView* list = form->AdrockComboBox1->view();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QVERIFY(form->isVisible());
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
        printFile = dir.filePath(QString("preview-%1.pdf").arg(byShortcut));
        // The machine has no printer: the report lets the dialog choose a file instead.
        report->setAllowPrintToFile(true);
        auto form = openPreview();
        QCOMPARE(generations, 1);
        if (byShortcut)
            QTest::keySequence(form->NumEdit1, QKeySequence("Ctrl+P"));
        else
            form->B_Imprime->click();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).kind, corvanta::ui::PrintDialogKind::Print);
        QVERIFY(dialogs.at(0).pageNumbers);
        QVERIFY(dialogs.at(0).printToFile);
        QVERIFY(handled.isEmpty());
        QVERIFY(QFileInfo(printFile).size() > 1000);
        // The preview stays as it was.
        QCOMPARE(report->deviceType(), QString("Screen"));
        QCOMPARE(form->L_Status->text(), QString("Página 1 de 3"));
        QVERIFY(form->isVisible());
    }

    void printFailureLeavesThePreviewOpen() {
        printFile = dir.filePath("not-offered.pdf");
        auto form = openPreview();
        form->B_Imprime->click();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(!dialogs.at(0).printToFile);
        // No printer on this machine: the failure goes to the error handler.
        QCOMPARE(handled.size(), 1);
        QVERIFY2(handled.at(0).startsWith("Não foi possível iniciar a impressão em impressora"),
                 qPrintable(handled.at(0)));
        QVERIFY(!QFile::exists(printFile));
        QVERIFY(form->isVisible());
        QCOMPARE(form->ppViewer1->pageCount(), 3);
        QCOMPARE(form->L_Status->text(), QString("Página 1 de 3"));
    }

    void printCancelledWritesNothing() {
        auto form = openPreview();
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        form->B_Imprime->click();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(handled.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        QCOMPARE(report->deviceType(), QString("Screen"));
    }
};

QTEST_MAIN(TstPreview)
#include "tst_preview.moc"
