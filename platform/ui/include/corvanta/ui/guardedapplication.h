#pragma once

#include <QApplication>

namespace corvanta::ui {

//! A host's QApplication whose notify() is the last guard of every window: an exception that an event
//! handler let escape (a host window's slot, a timer, a paint) goes to Application::handleException(),
//! which shows it in the error dialog once the library is bound, instead of crossing Qt's event loop
//! and ending the process. The silent Abort is dropped there as everywhere. The library's own windows
//! guard their handlers already; this catches what a host forgot.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace corvanta::ui
