#include <corvanta/ui/application.h>
#include <corvanta/ui/guardedapplication.h>

namespace corvanta::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application::instance().handleException(std::current_exception());
        // The event was the failing handler's: nobody else is to have it.
        return true;
    }
}

} // namespace corvanta::ui
