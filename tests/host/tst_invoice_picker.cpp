// The host's invoice picker as a user drives it, offscreen, with the library loaded on a fresh demo
// database: Ctrl+A takes every invoice of the filter, Enter and a double click preview the choice, and
// Enter in a filter searches once.

#include "../library/demo_fixture.h"
#include "../library/modal_answerer.h"

#include <invoice_picker.h>
#include <main_window.h>
#include <query_model.h>

#include <corvanta/db/backend.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/textprint/preview.h>
#include <corvanta/ui/gridview.h>
#include <corvanta/ui/messagebox.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace corvanta;

namespace {

// With CORVANTA_BUILD_DIR unset, qEnvironmentVariable gives an empty string, so the path becomes
// the absolute /lib/libcorvanta_patch.so.
QString bibliotecaReal() {
    return qEnvironmentVariable("CORVANTA_BUILD_DIR") + QStringLiteral("/lib/libcorvanta_patch.so");
}

// The first column of every row of a statement, read on a connection of the test's own.
QList<qint64> coluna(const QString& path, const QString& sql) {
    auto conn = db::openSqlite(&db::Session::defaultSession(), path);
    auto c = conn->execute(sql, {});
    QVector<core::Variant> row;
    QList<qint64> l;
    // The same row vector is refilled until fetch returns false, so a statement without rows gives
    // an empty list.
    while (c->fetch(row))
        l << row[0].toInt();
    return l;
}

// The texts of every page the preview shows.
QStringList textosDaVisualizacao(QWidget* w) {
    QStringList textos;
    // A widget that isn't a preview leaves the list empty, and the caller's search for the invoice
    // number then fails. Texts are trimmed because that search compares whole strings.
    if (auto* preview = qobject_cast<textprint::PreviewWindow*>(w))
        for (const textprint::Page& p : preview->document().pages)
            for (const textprint::PlacedText& t : p.texts)
                textos << t.text.trimmed();
    return textos;
}

// The placeholder must match exactly. A null result means no such field, so callers check it
// before typing.
QLineEdit* campo(QWidget* janela, const QString& dica) {
    for (QLineEdit* e : janela->findChildren<QLineEdit*>())
        if (e->placeholderText() == dica)
            return e;
    return nullptr;
}

} // namespace

class TestInvoicePicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectAllTakesEveryInvoiceOfTheFilter();
    void enterAndDoubleClickPreviewTheChoice_data();
    void enterAndDoubleClickPreviewTheChoice();
    void enterInAFilterSearchesOnce_data();
    void enterInAFilterSearchesOnce();

private:
    host::SeletorNotas* abre();

    DemoFixture demo_;
    QString path_;
    QStringList mensagens_;
    // Owned here rather than by the test, because abre() hands out a picker that is a child of
    // this window and lives only as long as it does.
    std::unique_ptr<host::JanelaPrincipal> janela_;
};

void TestInvoicePicker::initTestCase() {
    demo_.make();
    qputenv("CORVANTA_PATCH_LIBRARY", bibliotecaReal().toLocal8Bit());
}

// Qt Test runs init and cleanup around each data row too, so the three filter rows each start on a
// fresh database with no messages.
void TestInvoicePicker::init() {
    path_ = demo_.fresh();
    mensagens_.clear();
    // Every message box is answered Ok at once, so none blocks the run, and its text is kept for
    // the test to compare.
    ui::setMessageBoxResponder([this](const ui::MessageBoxRequest& r) {
        mensagens_ << r.text;
        return ui::ModalResult::Ok;
    });
}

void TestInvoicePicker::cleanup() {
    // The window goes first, while a message box raised during its destruction would still get an
    // answer.
    janela_.reset();
    ui::setMessageBoxResponder({});
}

host::SeletorNotas* TestInvoicePicker::abre() {
    host::ParametrosJanela p;
    p.dbPath = path_;
    p.library = bibliotecaReal();
    janela_ = std::make_unique<host::JanelaPrincipal>(p);
    janela_->show();
    janela_->findChild<QAction*>(QStringLiteral("acaoEspelho"))->trigger();
    auto* seletor = janela_->findChild<host::SeletorNotas*>();
    if (seletor) {
        // Activation is carried out through events, so they are processed here before a test sets
        // the focus and sends keys.
        seletor->activateWindow();
        QApplication::processEvents();
    }
    return seletor;
}

void TestInvoicePicker::selectAllTakesEveryInvoiceOfTheFilter() {
    host::SeletorNotas* seletor = abre();
    QVERIFY(seletor);
    // Sorted by sequence, because the comparison below checks order as well as content.
    const QList<qint64> todas =
        coluna(path_, QStringLiteral(
                          "select sequencial_nota_saida from queno_ven.nota_saida where codigo_empresa = 1 "
                          "order by sequencial_nota_saida"));
    // The grid must have loaded only part of the invoices. Otherwise selecting just the loaded
    // rows would also pass.
    QVERIFY(seletor->modelo()->rowCount() < todas.size());
    seletor->grade()->setFocus();
    QTest::keyClick(seletor->grade(), Qt::Key_A, Qt::ControlModifier);
    const std::vector<qint64> escolhidas = seletor->selecionadas();
    QCOMPARE(QList<qint64>(escolhidas.begin(), escolhidas.end()), todas);
    // The window says how many were taken.
    const QString n = QString::number(todas.size());
    bool dito = false;
    // arg() replaces both %1 marks, so 60 invoices must read "60 nota(s) listada(s), 60
    // selecionada(s)".
    for (QLabel* l : seletor->findChildren<QLabel*>())
        dito = dito || l->text() == QStringLiteral("%1 nota(s) listada(s), %1 selecionada(s)").arg(n);
    QVERIFY(dito);
    QVERIFY(mensagens_.isEmpty());
}

void TestInvoicePicker::enterAndDoubleClickPreviewTheChoice_data() {
    QTest::addColumn<bool>("duploClique");
    QTest::newRow("Enter") << false;
    QTest::newRow("duplo clique") << true;
}

void TestInvoicePicker::enterAndDoubleClickPreviewTheChoice() {
    QFETCH(bool, duploClique);
    host::SeletorNotas* seletor = abre();
    QVERIFY(seletor);
    int pesquisas = 0;
    // Connected after abre(), so the search that fills the picker on opening isn't counted, only a
    // reset caused by the click or key.
    connect(seletor->modelo(), &QAbstractItemModel::modelReset, this, [&] { ++pesquisas; });
    ui::GridView* grade = seletor->grade();
    const int linha = 2;
    const qint64 numero = seletor->modelo()->valor(linha, QStringLiteral("NOTA_SAIDA")).toInt();
    const QRect celula = grade->visualRect(seletor->modelo()->index(linha, 1));
    QStringList textos;
    // This has to exist before the click or key, since the preview is modal. The callback reads
    // the pages while they are open, then closes the window so the call can return.
    ModalAnswerer answerer([&](QWidget* w) {
        textos = textosDaVisualizacao(w);
        w->close();
    });
    // Both cases start with a plain click that selects the row. Mouse events go to the viewport,
    // key events to the grid itself.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    if (duploClique) {
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    } else {
        grade->setFocus();
        QTest::keyClick(grade, Qt::Key_Return);
    }
    QCOMPARE(answerer.count(), 1);
    // The number is padded to six digits as printed: 1003 is looked for as 001003.
    QVERIFY2(textos.contains(QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'))),
             qPrintable(textos.mid(0, 20).join('|')));
    // The choice stays and no search ran again.
    QCOMPARE(pesquisas, 0);
    QCOMPARE(seletor->selecionadas().size(), size_t(1));
    QVERIFY(mensagens_.isEmpty());
}

void TestInvoicePicker::enterInAFilterSearchesOnce_data() {
    QTest::addColumn<QString>("dica"); // the filter field, by its placeholder
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("pesquisas");
    QTest::addColumn<QStringList>("avisos");
    // An invalid number must warn and leave the model alone, so it expects no search and one
    // message. The valid rows expect the reverse.
    QTest::newRow("número inválido") << QStringLiteral("todas") << QStringLiteral("10x") << 0
                                     << QStringList{QStringLiteral("Número de nota inválido: 10x")};
    QTest::newRow("número") << QStringLiteral("todas") << QStringLiteral("1013") << 1 << QStringList{};
    QTest::newRow("cliente") << QStringLiteral("código ou parte do nome") << QStringLiteral("a") << 1
                             << QStringList{};
}

void TestInvoicePicker::enterInAFilterSearchesOnce() {
    QFETCH(QString, dica);
    QFETCH(QString, texto);
    QFETCH(int, pesquisas);
    QFETCH(QStringList, avisos);
    host::SeletorNotas* seletor = abre();
    QVERIFY(seletor);
    int vezes = 0;
    connect(seletor->modelo(), &QAbstractItemModel::modelReset, this, [&] { ++vezes; });
    QLineEdit* filtro = campo(seletor, dica);
    QVERIFY(filtro);
    filtro->setFocus();
    // Counting covers the typing as well as Enter. A search on every keystroke would give five
    // resets for "1013" instead of one.
    QTest::keyClicks(filtro, texto);
    QTest::keyClick(filtro, Qt::Key_Return);
    // Lets a search queued by the key run before the count is compared, so a late second one would
    // show.
    QApplication::processEvents();
    QCOMPARE(vezes, pesquisas);
    QCOMPARE(mensagens_, avisos);
}

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file;
// without it the meta-object code is not built in.
QTEST_MAIN(TestInvoicePicker)
#include "tst_invoice_picker.moc"
