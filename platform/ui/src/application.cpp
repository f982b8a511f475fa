/*
 * Turns exceptions into an error box or a call to an installed handler, and keeps a list of
 * objects to delete at shutdown. Exceptions arrive at handleException, which drops an Abort
 * silently, tries the handler if there is one, and falls back to showException. The singleton and
 * a QApplication made here live in two file-level pointers that destroyInstance clears.
 */
#include "application_p.h"

#include <corvanta/ui/messagebox.h>

#include <QApplication>
#include <QCoreApplication>

namespace corvanta::ui {

namespace {

Application* s_instance = nullptr;
// The QApplication made for a host that had none; ours to free.
QApplication* s_ownGuiApp = nullptr;

} // namespace

void raiseAbort() {
    throw Abort();
}

QString exceptionMessage(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

Application::Application() : d(std::make_unique<ApplicationPrivate>()) {}

Application::~Application() {
    freeOwned();
}

Application& Application::instance() {
    if (!s_instance)
        s_instance = new Application();
    return *s_instance;
}

void Application::destroyInstance() {
    // Adopted objects go with the instance, while the QApplication still exists; widgets among
    // them must not outlive it.
    delete s_instance;
    s_instance = nullptr;
    if (s_ownGuiApp) {
        delete s_ownGuiApp;
        s_ownGuiApp = nullptr;
    }
}

QApplication* Application::ensureGuiApplication() {
    // Under a plain QCoreApplication the cast gives null, and no second application object is
    // made.
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance());
    // QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "corvanta_patch";
    static char* argv[] = {name, nullptr};
    s_ownGuiApp = new QApplication(argc, argv);
    return s_ownGuiApp;
}

void Application::setExceptionHandler(ExceptionHandler handler) {
    d->handler = std::move(handler);
}

bool Application::hasExceptionHandler() const {
    return bool(d->handler);
}

void Application::handleException(std::exception_ptr e) noexcept {
    try {
        // Rethrowing is how the type is found out, so the pointer must not be null.
        std::rethrow_exception(e);
    } catch (const Abort&) {
        return;
    } catch (...) {
    }
    try {
        if (d->handler)
            d->handler(e);
        else
            showException(e);
        return;
    } catch (const Abort&) {
        return;
    } catch (...) {
        // A throw from the handler replaces the original exception, and the last attempt below
        // shows the new one.
        e = std::current_exception();
    }
    try {
        showException(e);
    } catch (...) {
        // Nothing is left to show it with; never let it reach the event loop.
    }
}

void Application::showException(std::exception_ptr e) {
    MessageBoxRequest request = messageBoxRequest(exceptionMessage(e), MsgType::Error, MsgButton::OK);
    // Replaces the caption that messageBoxRequest chose for an error.
    request.caption = title();
    showMessageBox(request);
}

void Application::adopt(QObject* object) {
    if (object && !owns(object))
        d->owned.emplace_back(object);
}

void Application::disown(QObject* object) {
    // With a null argument this removes the entries whose objects have already been destroyed.
    std::erase_if(d->owned, [object](const QPointer<QObject>& p) { return p == object; });
}

bool Application::owns(const QObject* object) const {
    for (const auto& p : d->owned)
        if (p == object)
            return true;
    return false;
}

void Application::freeOwned() {
    // Taken out of the list first: a destructor may adopt or free other objects.
    std::vector<QPointer<QObject>> owned;
    owned.swap(d->owned);
    // An object that died earlier, for instance with its parent in a previous turn, has cleared
    // its QPointer, and deleting null does nothing.
    for (auto& p : owned)
        delete p.data();
}

void Application::release(QObject* object) {
    // Deletion waits for the event loop, so an object can be released from within its own signal
    // handler.
    if (object)
        object->deleteLater();
}

void Application::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString Application::title() const {
    if (!d->title.isEmpty())
        return d->title;
    return QCoreApplication::applicationName();
}

void Application::setTitle(const QString& title) {
    d->title = title;
}

} // namespace corvanta::ui
