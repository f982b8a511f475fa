/*
 * Sounds the platform beep unless a replacement responder is installed, which then takes the call.
 */
#include <corvanta/ui/beep.h>

#include <QApplication>

#include <utility>

namespace corvanta::ui {

namespace {

BeepResponder& responder() {
    static BeepResponder r;
    return r;
}

} // namespace

void beep() {
    if (responder())
        responder()();
    else
        QApplication::beep();
}

BeepResponder setBeepResponder(BeepResponder r) {
    // The previous responder is handed back so that the caller can restore it.
    return std::exchange(responder(), std::move(r));
}

} // namespace corvanta::ui
