/*
 * Checks that a string table puts a form's captions and hints, and the shared dialog texts, into
 * the language of the dispatcher it is linked to. Linking applies the dispatcher's current
 * language at once, later changes follow, and an unlinked table no longer reacts. The forms carry
 * their own Portuguese texts and a table whose entries are found by class name or object name.
 * Dialog texts are shared by the process, so cleanup resets them after each test.
 */
#include <corvanta/i18n/language.h>
#include <corvanta/i18n/stringtable.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QTest>
#include <QToolButton>

using namespace corvanta::i18n;

namespace forms_under_test {

class TF_Base : public QDialog {
    Q_OBJECT
public:
    TF_Base() {
        setWindowTitle("Relatorio");
        view = new QToolButton(this);
        // This name is the key that ties the button to its table entries.
        view->setObjectName("B_Visualiza");
        view->setText("&Visualiza");
        view->setToolTip("Exibir o relatório em vídeo");
        exportButton = new QToolButton(this);
        exportButton->setObjectName("B_Exportar");
        exportButton->setText("E&xportar");
        table = new StringTable(this);
        // The texts stand in the order of languages 1, 2 and 3. The form has no object name, so
        // the entry matches by class, and without the namespace that is part of Qt's class name.
        table->addText("TF_Base", StringTable::Property::Caption, {"Relatorio", "Reporte", "Report"});
        table->addText("B_Visualiza", StringTable::Property::Caption, {"&Visualiza", "&Ver", "&View"});
        table->addText(
            "B_Visualiza", StringTable::Property::Hint,
            {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"});
        // TF_Base has no object named "grp": the entry finds nothing here and takes effect only in
        // a descendant that adds one.
        table->addText("grp", StringTable::Property::Caption, {"Grupo", "Grupo", "Group"});
        table->addStandardDialogTexts();
    }
    QToolButton* view;
    QToolButton* exportButton;
    StringTable* table;
};

class TF_Child : public TF_Base {
    Q_OBJECT
public:
    TF_Child() {
        // Runs after the base constructor, so it replaces "Relatorio" until the table is applied.
        setWindowTitle("Tabelas de preço");
        auto* g = new QGroupBox(this);
        g->setObjectName("grp");
    }
};

} // namespace forms_under_test

using namespace forms_under_test;

class TstStringTable : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { resetDialogTexts(); }

    void followsDispatcher_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("yesToAll");
        QTest::newRow("portuguese") << 1 << "Relatorio"
                                    << "&Visualiza"
                                    << "Exibir o relatório em vídeo"
                                    << "Warning"
                                    << "Yes to &All";
        QTest::newRow("spanish") << 2 << "Reporte"
                                 << "&Ver"
                                 << "Vea el informe en video"
                                 << "Advertencia"
                                 << "Sí &a todo";
        QTest::newRow("english") << 3 << "Report"
                                 << "&View"
                                 << "View the report on video"
                                 << "Warning"
                                 << "Yes to &All";
        // The entries have three texts, so 7 has none of its own and falls back to the first.
        QTest::newRow("unknown language is portuguese") << 7 << "Relatorio"
                                                        << "&Visualiza"
                                                        << "Exibir o relatório em vídeo"
                                                        << "Warning"
                                                        << "Yes to &All";
    }
    void followsDispatcher() {
        QFETCH(int, language);
        LanguageDispatcher dispatcher;
        TF_Base form;
        form.table->setDispatcher(&dispatcher);
        // Through another language first, so that coming back is checked as well.
        dispatcher.setActiveLanguage(language == 2 ? 3 : 2);
        dispatcher.setActiveLanguage(language);
        QTEST(form.windowTitle(), "caption");
        QTEST(form.view->text(), "view");
        QTEST(form.view->toolTip(), "hint");
        QTEST(dialogText(DialogText::Warning), "warning");
        QTEST(dialogText(DialogText::YesToAll), "yesToAll");
        // No entry: the same in every language.
        QCOMPARE(form.exportButton->text(), QString("E&xportar"));
    }

    void descendantGetsClassEntry() {
        LanguageDispatcher dispatcher;
        // Chosen before the table is linked, so the texts can only change if setDispatcher itself
        // applies the current language.
        dispatcher.setActiveLanguage(3);
        TF_Child form;
        QCOMPARE(form.windowTitle(), QString("Tabelas de preço"));
        form.table->setDispatcher(&dispatcher);
        // The entry for the base class also covers the descendant and overrides the caption its
        // constructor had set.
        QCOMPARE(form.windowTitle(), QString("Report"));
        QCOMPARE(form.findChild<QGroupBox*>("grp")->title(), QString("Group"));
        QCOMPARE(form.view->text(), QString("&View"));
    }

    void unlinkedTableIgnoresDispatcher() {
        LanguageDispatcher dispatcher;
        TF_Base form;
        form.table->setDispatcher(&dispatcher);
        form.table->setDispatcher(nullptr);
        // Would turn the button into "&Ver" if the table were still listening.
        dispatcher.setActiveLanguage(2);
        QCOMPARE(form.view->text(), QString("&Visualiza"));
        QCOMPARE(form.table->language(), 1);
    }

    void textLookup() {
        TF_Base form;
        QCOMPARE(form.table->text("B_Visualiza", StringTable::Property::Hint, 2),
                 QString("Vea el informe en video"));
        // A direct lookup does not fall back to Portuguese as the form does: language 4 gives a
        // null string, and so does a control without an entry.
        QVERIFY(form.table->text("B_Visualiza", StringTable::Property::Hint, 4).isNull());
        QVERIFY(form.table->text("B_Exportar", StringTable::Property::Caption, 1).isNull());
    }
};

QTEST_MAIN(TstStringTable)
#include "tst_stringtable.moc"
