/*
 * Checks how the application object keeps exceptions from slots, event handlers and its own
 * handler away from the event loop, and how it creates, owns and frees objects. A responder
 * records each message box request and answers OK, so no box opens and a test can read what would
 * have been shown. Messages that reach a custom handler go to a second list. The responder and
 * handler are shared by the whole process, so init sets both afresh before each run of a test
 * function. The application singleton is destroyed before the QApplication in main goes out of
 * scope.
 */
#include <corvanta/ui/application.h>
#include <corvanta/ui/cursor.h>
#include <corvanta/ui/form.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/messagebox.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace corvanta::ui;

namespace {

enum class Throw { Nothing, Runtime, Abort, Integer };

void throwKind(Throw kind) {
    switch (kind) {
    case Throw::Nothing:
        return;
    case Throw::Runtime:
        throw std::runtime_error("ORA-00942: table or view does not exist");
    case Throw::Abort:
        // No return follows because raiseAbort() has to throw: if it came back, control would run
        // on into the next case and throw 42.
        raiseAbort();
    case Throw::Integer:
        throw 42;
    }
}

// A widget whose own key handler fails.
class FailingWidget : public Guarded<QWidget> {
public:
    Throw kind = Throw::Runtime;
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override {
        // Counted before the throw, so a test can wait for a key press whose handler fails.
        ++keys;
        throwKind(kind);
    }
};

class ProbeForm : public Form {
public:
    // Stands for the caller's form variable. It is static so that onCreate can look at it while
    // createForm is still running.
    static ProbeForm* reference;
    ProbeForm* seenInCreate = nullptr;
    bool failCreate = false;

protected:
    void onCreate() override {
        // Equals the form itself only if createForm filled in the caller's variable before it ran
        // the creation handler.
        seenInCreate = reference;
        if (failCreate)
            throw std::runtime_error("create failed");
    }
};
ProbeForm* ProbeForm::reference = nullptr;

class FailingCreateForm : public ProbeForm {
public:
    // The flag is set in the constructor, so the failure comes about only when onCreate runs after
    // construction has ended.
    FailingCreateForm() { failCreate = true; }
};

class Tracked : public QObject {
public:
    Tracked(QStringList& log, const QString& name) : log_(log) { setObjectName(name); }
    ~Tracked() override { log_.append(objectName()); }

private:
    // Written to by the destructor, so the list must outlive the object.
    QStringList& log_;
};

} // namespace

class TstApplication : public QObject {
    Q_OBJECT

    QStringList handled;
    QList<MessageBoxRequest> boxes;

    void installHandler() {
        // The handler captures this and stays on the singleton after the test, until init or
        // another test replaces it.
        Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { handled.append(exceptionMessage(e)); });
    }

private slots:
    void init() {
        handled.clear();
        boxes.clear();
        setMessageBoxResponder([this](const MessageBoxRequest& r) {
            boxes.append(r);
            return ModalResult::Ok;
        });
        // An empty handler brings back the default one, which shows a box. Tests that expect a box
        // rely on this and install nothing.
        Application::instance().setExceptionHandler({});
    }
    void cleanup() { setMessageBoxResponder({}); }

    void guardedSlotHandsExceptionToHandler_data() {
        QTest::addColumn<Throw>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("normal return") << Throw::Nothing << QStringList{};
        QTest::newRow("runtime error")
            << Throw::Runtime << QStringList{"ORA-00942: table or view does not exist"};
        // An abort is expected to reach neither the handler nor a message box.
        QTest::newRow("silent abort") << Throw::Abort << QStringList{};
        QTest::newRow("not a std::exception") << Throw::Integer << QStringList{"Unknown exception"};
    }
    void guardedSlotHandsExceptionToHandler() {
        QFETCH(Throw, kind);
        QFETCH(QStringList, expected);
        installHandler();
        QPushButton button;
        bool after = false;
        connectGuarded(&button, &QPushButton::clicked, this, [&] { throwKind(kind); });
        // Qt calls slots in the order they were connected, so this one runs after the slot that
        // throws.
        connectGuarded(&button, &QPushButton::clicked, this, [&] { after = true; });
        button.click();
        QCOMPARE(handled, expected);
        QVERIFY(boxes.isEmpty());
        // The signal goes on to the next slot: the failure stayed inside the guard.
        QVERIFY(after);
    }

    void guardedMemberSlotTakesSignalArguments() {
        installHandler();
        struct Receiver : QObject {
            QString got;
            void take(const QString& s) {
                // Stored before the throw, so the test can check both the argument that arrived
                // and the message built from it.
                got = s;
                throw std::runtime_error("bad " + s.toStdString());
            }
        } receiver;
        QObject sender;
        connectGuarded(&sender, &QObject::objectNameChanged, &receiver, &Receiver::take);
        sender.setObjectName("x1");
        QCOMPARE(receiver.got, QString("x1"));
        QCOMPARE(handled, QStringList{"bad x1"});
    }

    void failingEventHandlerDoesNotCrossEventLoop_data() {
        QTest::addColumn<Throw>("kind");
        QTest::addColumn<int>("handledCount");
        QTest::newRow("runtime error") << Throw::Runtime << 1;
        QTest::newRow("silent abort") << Throw::Abort << 0;
    }
    void failingEventHandlerDoesNotCrossEventLoop() {
        QFETCH(Throw, kind);
        QFETCH(int, handledCount);
        installHandler();
        FailingWidget w;
        w.kind = kind;
        // Posted, so the event loop itself dispatches it.
        QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        // The second key is posted from inside the running loop. Two presses give 2 * 1 = 2
        // messages for the runtime error and 2 * 0 = 0 for the abort.
        QTimer::singleShot(0, &w, [&] {
            QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
        });
        QTRY_COMPARE(w.keys, 2);
        QCOMPARE(handled.size(), 2 * handledCount);
        QVERIFY(boxes.isEmpty());
    }

    void defaultHandlerShowsErrorBox() {
        Application::instance().setTitle("Corvanta");
        FailingWidget w;
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("ORA-00942: table or view does not exist"));
        QCOMPARE(boxes[0].caption, QString("Corvanta"));
        QCOMPARE(boxes[0].type, MsgType::Error);
        QCOMPARE(boxes[0].buttons, MsgButtons(MsgButton::OK));
    }

    void defaultHandlerDropsAbort() {
        Application::instance().guard([] { raiseAbort(); });
        QVERIFY(boxes.isEmpty());
    }

    void failingHandlerFallsBackToDefaultBox() {
        Application::instance().setExceptionHandler(
            [](std::exception_ptr) { throw std::runtime_error("handler broke"); });
        // The box must carry the handler's own error, not "first", and guard still reports failure
        // by returning false.
        QVERIFY(!Application::instance().guard([] { throw std::runtime_error("first"); }));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("handler broke"));
    }

    void handlerMayAbortSilently() {
        Application::instance().setExceptionHandler([](std::exception_ptr) { raiseAbort(); });
        Application::instance().guard([] { throw std::runtime_error("x"); });
        QVERIFY(boxes.isEmpty());
    }

    void factorySetsReferenceBeforeCreationHandlers() {
        ProbeForm::reference = nullptr;
        ProbeForm* form = Application::instance().createForm(ProbeForm::reference);
        QCOMPARE(ProbeForm::reference, form);
        QCOMPARE(form->seenInCreate, form);
        QVERIFY(form->isCreated());
        QVERIFY(Application::instance().owns(form));
        // Deleting the form directly must also take it off the application's list, or a later
        // freeOwned would meet a dangling pointer.
        delete form;
        QVERIFY(!Application::instance().owns(form));
    }

    void factoryFailureEmptiesReferenceAndFreesForm() {
        FailingCreateForm* ref = nullptr;
        bool thrown = false;
        try {
            Application::instance().createForm(ref);
        } catch (const std::runtime_error& e) {
            thrown = QString(e.what()) == "create failed";
        }
        QVERIFY(thrown);
        // The variable is filled in before onCreate runs, so a throw there must empty it again
        // before the exception reaches the caller.
        QCOMPARE(ref, nullptr);
    }

    void ownedObjectsFreedInCreationOrder() {
        QStringList log;
        QPointer<Tracked> a = new Tracked(log, "a");
        QPointer<Tracked> b = new Tracked(log, "b");
        QPointer<Tracked> c = new Tracked(log, "c");
        Application::instance().adopt(a);
        Application::instance().adopt(b);
        Application::instance().adopt(c);
        delete b.data(); // freed elsewhere first
        // Drops the "b" that the delete above has just logged, so the list shows only what
        // freeOwned destroys.
        log.clear();
        Application::instance().freeOwned();
        QCOMPARE(log, (QStringList{"a", "c"}));
    }

    void releaseWaitsForHandlerToReturn() {
        QPushButton button;
        QPointer<Form> form = new Form;
        bool aliveAfterRelease = false;
        connectGuarded(&button, &QPushButton::clicked, this, [&] {
            Application::instance().release(form);
            aliveAfterRelease = !form.isNull();
        });
        button.click();
        QVERIFY(aliveAfterRelease);
        // click() runs the slot directly without returning to the event loop, so the deferred
        // deletion is still pending here. QTRY_VERIFY below runs the loop and lets it happen.
        QVERIFY(!form.isNull());
        QTRY_VERIFY(form.isNull());
    }

    void hourglassRestoredOnException() {
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        Application::instance().guard([] {
            // The destructor restores the cursor while the exception unwinds the lambda, before
            // guard returns.
            HourglassCursor hourglass;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw std::runtime_error("x");
        });
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A host that runs its own QApplication keeps it.
    if (Application::ensureGuiApplication() != &app)
        return 1;
    TstApplication t;
    const int rc = QTest::qExec(&t, argc, argv);
    Application::destroyInstance();
    return rc;
}

#include "tst_application.moc"
