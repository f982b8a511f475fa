#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QApplication;

namespace corvanta::ui {

//! The silent abort: stops an action without a message. The application drops it before any
//! exception handler sees it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

//! Raises the silent abort.
[[noreturn]] void raiseAbort();

//! The message text of an exception: what() of a standard exception (read as UTF-8), a fixed text
//! for anything else.
QString exceptionMessage(std::exception_ptr e);

//! An application-wide exception handler; it receives every exception an event handler let escape.
using ExceptionHandler = std::function<void(std::exception_ptr)>;

class ApplicationPrivate;

//! The library's application object: owns the library's forms and data module (freed in creation
//! order when the object goes), hands escaped exceptions to the installed handler, creates forms
//! through its factory and releases them later. One per process; made on first use.
class Application : public QObject {
    Q_OBJECT
public:
    //! The one application object; created on first call (after ensureGuiApplication()).
    static Application& instance();
    //! Frees the application object with everything it owns, then the QApplication it created,
    //! if any. The next instance() starts afresh.
    static void destroyInstance();
    //! Returns the running QApplication; creates one when the host has none. Returns nullptr when
    //! the host runs a non-GUI QCoreApplication, which cannot be replaced.
    static QApplication* ensureGuiApplication();

    //! Installs the handler that receives every exception except Abort; an empty function brings
    //! back the default, which shows the exception's text in an error message box.
    void setExceptionHandler(ExceptionHandler handler);
    //! True when a handler other than the default is installed.
    bool hasExceptionHandler() const;
    //! Hands a caught exception over: Abort is dropped; others go to the handler or the default
    //! box. Never throws: a failure of the handler itself is shown by the default box.
    void handleException(std::exception_ptr e) noexcept;
    //! The default handling: an error box with the exception's text and an OK button.
    void showException(std::exception_ptr e);

    //! Runs f; an exception it throws is handed to handleException(). True when f returned normally.
    template <class F> bool guard(F&& f) noexcept {
        try {
            std::forward<F>(f)();
            return true;
        } catch (...) {
            handleException(std::current_exception());
            return false;
        }
    }

    //! Takes ownership of object; owned objects are freed in the order they were adopted.
    void adopt(QObject* object);
    //! Gives up ownership without freeing.
    void disown(QObject* object);
    //! True while object is owned and alive.
    bool owns(const QObject* object) const;
    //! Frees every owned object now, in creation order.
    void freeOwned();

    //! The form factory: makes a T, sets reference to it, takes ownership, and only then runs the
    //! form's creation handlers (T::runCreationHandlers()). When they throw, reference is emptied, the form
    //! freed and the exception passed on.
    template <class T, class... Args> T* createForm(T*& reference, Args&&... args) {
        ensureGuiApplication();
        auto* form = new T(std::forward<Args>(args)...);
        reference = form;
        adopt(form);
        try {
            form->runCreationHandlers();
        } catch (...) {
            reference = nullptr;
            delete form;
            throw;
        }
        return form;
    }

    //! Frees object once the event handler that called this has returned (deferred release).
    void release(QObject* object);
    //! Processes every pending event of the GUI thread.
    void processMessages();

    //! The title shown by the default exception box; the application name until set.
    QString title() const;
    //! Sets the title; an empty one brings back the application name.
    void setTitle(const QString& title);

private:
    Application();
    ~Application() override;
    std::unique_ptr<ApplicationPrivate> d;
};

} // namespace corvanta::ui
