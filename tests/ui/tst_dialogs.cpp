/*
 * Checks message boxes and print dialogs in two ways: through responders that record the request
 * and return a chosen answer, and through the real Qt dialogs, driven by a zero timer. Responders
 * and translated dialog texts are shared by the process, so cleanup resets them after each test.
 * The folder of the last PDF is kept in the user's settings, which main points at a temporary
 * folder before the application exists. main also checks that the library creates one
 * QApplication, hands out the same one again, and removes it in destroyInstance.
 */
#include <corvanta/i18n/language.h>
#include <corvanta/i18n/stringtable.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/messagebox.h>
#include <corvanta/ui/printdialog.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace corvanta;
using namespace corvanta::ui;

// Test data columns and QFETCH carry values through Qt's metatype system, which has to know these
// types.
Q_DECLARE_METATYPE(corvanta::ui::MsgType)
Q_DECLARE_METATYPE(corvanta::ui::MsgButtons)
Q_DECLARE_METATYPE(corvanta::ui::MsgButton)

class TstDialogs : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        // A responder left in place would answer for the real-box tests, and leftover Spanish
        // texts would break their English captions and button names.
        setMessageBoxResponder({});
        setPrintDialogResponder({});
        i18n::resetDialogTexts();
    }

    void request_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<MsgType>("type");
        QTest::addColumn<MsgButtons>("buttons");
        // This is the button the call asks for; the defaultButton column further down is the one
        // the request ends up with.
        QTest::addColumn<MsgButton>("defaultAsked");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<MsgButton>("defaultButton");
        QTest::addColumn<MsgButton>("cancelButton");

        // Portuguese keeps the English words.
        QTest::newRow("pt warning OK")
            << 1 << MsgType::Warning << MsgButtons(MsgButton::OK) << MsgButton::None << "Warning"
            << QStringList{"OK"} << MsgButton::OK << MsgButton::OK;
        // The set is written as No | Yes but Yes is shown first: button order is fixed and does
        // not follow the call. Without a Cancel button, No takes the cancel role.
        QTest::newRow("es confirm yes no")
            << 2 << MsgType::Confirmation << (MsgButton::No | MsgButton::Yes) << MsgButton::None
            << "Confirmar" << QStringList{"&Sí", "&No"} << MsgButton::Yes << MsgButton::No;
        // Retry is the default although Cancel and Abort are shown before it, so the default is
        // not simply the first button.
        QTest::newRow("es information all buttons in order")
            << 2 << MsgType::Information
            << (MsgButton::Help | MsgButton::YesToAll | MsgButton::NoToAll | MsgButton::All |
                MsgButton::Ignore | MsgButton::Retry | MsgButton::Abort | MsgButton::Cancel)
            << MsgButton::None << "Información"
            << QStringList{"Cancelar", "&Abortar",   "&Reintente", "&Pasar por alto",
                           "&Todo",    "N&o a todo", "Sí &a todo", "&Ayudar"}
            << MsgButton::Retry << MsgButton::Cancel;
        // With no Cancel, No or OK among the buttons, the request has no cancel button.
        QTest::newRow("en error abort retry ignore, default asked")
            << 3 << MsgType::Error << (MsgButton::Abort | MsgButton::Retry | MsgButton::Ignore)
            << MsgButton::Ignore << "Error" << QStringList{"&Abort", "&Retry", "&Ignore"} << MsgButton::Ignore
            << MsgButton::None;
        // OK was asked for as default but is not in the set, so the default becomes Yes, as if
        // none had been asked for.
        QTest::newRow("es default asked but not shown falls back")
            << 2 << MsgType::Warning << (MsgButton::Yes | MsgButton::Cancel) << MsgButton::OK << "Advertencia"
            << QStringList{"&Sí", "Cancelar"} << MsgButton::Yes << MsgButton::Cancel;
    }
    void request() {
        QFETCH(int, language);
        QFETCH(MsgType, type);
        QFETCH(MsgButtons, buttons);
        QFETCH(MsgButton, defaultAsked);
        QObject form;
        i18n::LanguageDispatcher dispatcher;
        // Declared after the dispatcher, so the table is destroyed before the dispatcher it is
        // linked to.
        i18n::StringTable table(&form);
        table.addStandardDialogTexts();
        table.setDispatcher(&dispatcher);
        dispatcher.setActiveLanguage(language);

        QList<MessageBoxRequest> seen;
        setMessageBoxResponder([&](const MessageBoxRequest& r) {
            seen.append(r);
            // No is returned even in rows that do not show a No button, so the check below proves
            // that messageDlg passes on the responder's answer unchanged.
            return ModalResult::No;
        });
        QCOMPARE(messageDlg("Texto", type, buttons, defaultAsked), ModalResult::No);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QString("Texto"));
        QTEST(seen[0].caption, "caption");
        QTEST(seen[0].buttonTexts, "texts");
        QTEST(seen[0].defaultButton, "defaultButton");
        QTEST(seen[0].cancelButton, "cancelButton");
    }

    void realBoxShowsRequest() {
        // No responder: the real box, answered from a timer as a user would.
        QString title, text;
        QStringList buttonTexts;
        QString defaultText;
        // messageDlg blocks until the box closes, so the timer has to be set first. It fires
        // inside the box's own event loop, when the box is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton* b : box->buttons())
                buttonTexts.append(b->text());
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "&No")
                    b->click();
        });
        const ModalResult r = messageDlg("Data/hora do servidor é muito diferente do computador local.",
                                         MsgType::Confirmation, MsgButton::Yes | MsgButton::No);
        QCOMPARE(r, ModalResult::No);
        QCOMPARE(title, QString("Confirm"));
        QCOMPARE(text, QString("Data/hora do servidor é muito diferente do computador local."));
        // Qt arranges buttons by the platform's style, so the texts are sorted before they are
        // compared.
        buttonTexts.sort();
        QCOMPARE(buttonTexts, (QStringList{"&No", "&Yes"}));
        QCOMPARE(defaultText, QString("&Yes"));
    }

    // ".:: Processo Concluído ::." above a two-line question: the box is wider than its text needs, so
    // the window manager has room for the whole caption.
    void realBoxLeavesRoomForItsCaption() {
        const QString caption = QStringLiteral(".:: Processo Concluído ::.");
        int width = 0;
        int captionWidth = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The caption is measured in bold: if it comes to 180 pixels, the box must be at least
            // 280 wide.
            QFont bold = box->font();
            bold.setBold(true);
            captionWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            width = box->width();
            // Which button closes the box does not matter, since the result is not looked at.
            box->buttons().first()->click();
        });
        auto request = corvanta::ui::messageBoxRequest(
            QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"), MsgType::Confirmation,
            MsgButton::Yes | MsgButton::No);
        // messageDlg takes no caption, so the request is built first, given its caption and then
        // shown.
        request.caption = caption;
        corvanta::ui::showMessageBox(request);
        QVERIFY(captionWidth > 0);
        QVERIFY2(width >= captionWidth + 100,
                 qPrintable(QStringLiteral("%1 for %2").arg(width).arg(captionWidth)));
    }

    void realBoxEscapeGivesCancelButton() {
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // With both No and Cancel present, Escape must give Cancel.
        QCOMPARE(messageDlg("x", MsgType::Confirmation, MsgButton::Yes | MsgButton::No | MsgButton::Cancel),
                 ModalResult::Cancel);
    }

    void printDialogsGoThroughResponder_data() {
        QTest::addColumn<bool>("setup");
        QTest::addColumn<bool>("pageNumbers");
        QTest::addColumn<bool>("answer");
        QTest::newRow("print with page numbers, OK") << false << true << true;
        QTest::newRow("print, cancelled") << false << false << false;
        // The set-up call takes no page number argument, so this row expects false in the request.
        QTest::newRow("printer set-up, OK") << true << false << true;
    }
    void printDialogsGoThroughResponder() {
        QFETCH(bool, setup);
        QFETCH(bool, pageNumbers);
        QFETCH(bool, answer);
        QPrinter printer(QPrinter::HighResolution);
        QList<PrintDialogRequest> seen;
        setPrintDialogResponder([&](const PrintDialogRequest& r) {
            seen.append(r);
            // Changes the printer through the request's pointer. Finding "chosen" on the caller's
            // printer shows that no copy was handed over, and the cancelled row expects it too.
            r.printer->setDocName("chosen");
            return answer;
        });
        const bool ok =
            setup ? execPrinterSetupDialog(printer) : execPrintDialog(printer, nullptr, pageNumbers);
        QCOMPARE(ok, answer);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].kind, setup ? PrintDialogKind::PrinterSetup : PrintDialogKind::Print);
        QCOMPARE(seen[0].printer, &printer);
        QCOMPARE(seen[0].pageNumbers, pageNumbers);
        QCOMPARE(printer.docName(), QString("chosen"));
    }

    // The proposed PDF is the title as a file name, always inside the folder: nothing in a title names
    // another folder.
    void suggestedPdfPath_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::newRow("report") << "Relatório Múltiplas Tabelas de Preço"
                                << "Relatório Múltiplas Tabelas de Preço.pdf";
        // The extension is recognised whatever its case, so no second ".pdf" is added.
        QTest::newRow("already .pdf") << "espelho.PDF"
                                      << "espelho.PDF";
        // The slash becomes a space, and the colon with the blank after it shrinks to a single
        // space.
        QTest::newRow("slashes and colon") << "NF 1001/1002: Tivoro"
                                           << "NF 1001 1002 Tivoro.pdf";
        // Dots and slashes at the start vanish, and the slash left between "etc" and "x" becomes a
        // space.
        QTest::newRow("parent folder") << "../../etc/x"
                                       << "etc x.pdf";
        // Nothing usable remains of the title, so the fixed name steps in, as it does for an empty
        // title.
        QTest::newRow("dots only") << "..."
                                   << "documento.pdf";
        QTest::newRow("empty") << ""
                               << "documento.pdf";
        QTest::newRow("control characters") << "a\tb\nc"
                                            << "a b c.pdf";
    }
    void suggestedPdfPath() {
        QFETCH(QString, title);
        QFETCH(QString, file);
        const QString path = ui::suggestedPdfPath(title);
        QCOMPARE(QFileInfo(path).fileName(), file);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(lastPdfFolder()).absoluteFilePath());
    }

    // Qt's own print dialog: a print to file proposes the document's name in the folder of the last PDF,
    // and the default destination stays the printer Qt chose.
    void realPrintDialogProposesTheLastFolder() {
        QTemporaryDir pasta;
        // Only the folder of this path is remembered; the file itself is never created.
        rememberPdfFolder(pasta.filePath(QStringLiteral("anterior.pdf")));
        QCOMPARE(lastPdfFolder(), QFileInfo(pasta.path()).absoluteFilePath());
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("Relação Inconsistências Contabilização"));
        const QPrinter::OutputFormat antes = printer.outputFormat();
        QString proposto;
        QTimer::singleShot(0, [&] {
            auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialogo);
            // If the dialog has no field of this name, proposto stays empty and the comparison
            // below fails.
            if (auto* arquivo = dialogo->findChild<QLineEdit*>(QStringLiteral("filename")))
                proposto = arquivo->text();
            // Rejecting closes the dialog without printing and makes execPrintDialog return false.
            dialogo->reject();
        });
        QVERIFY(!execPrintDialog(printer, nullptr, false, true));
        QCOMPARE(proposto, pasta.filePath(QStringLiteral("Relação Inconsistências Contabilização.pdf")));
        QCOMPARE(printer.outputFormat(), antes);
        // A folder since removed is not proposed.
        const QString caminho = pasta.path();
        // The setting still names the folder after it is gone, so lastPdfFolder has to check that
        // it exists and fall back to the home folder.
        pasta.remove();
        QVERIFY(!QFileInfo::exists(caminho));
        QCOMPARE(lastPdfFolder(), QDir::homePath());
    }
};

int main(int argc, char** argv) {
    // The user's settings of this test (the last PDF folder) go to a folder of its own.
    QTemporaryDir configuracao;
    // Must come before the application is created and any setting is read. The temporary folder
    // lives until main returns, so it covers the whole run.
    qputenv("XDG_CONFIG_HOME", configuracao.path().toLocal8Bit());
    // The library running in a host without a QApplication makes its own.
    if (QCoreApplication::instance())
        return 1;
    QApplication* app = Application::ensureGuiApplication();
    if (!app || QCoreApplication::instance() != app || Application::ensureGuiApplication() != app)
        return 1;
    TstDialogs t;
    const int rc = QTest::qExec(&t, argc, argv);
    Application::destroyInstance();
    // An application made by the library must be gone after destroyInstance; if one is left, the
    // run fails even when the tests passed.
    return QCoreApplication::instance() ? 1 : rc;
}

#include "tst_dialogs.moc"
