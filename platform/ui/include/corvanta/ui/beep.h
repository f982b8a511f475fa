#pragma once

#include <functional>

namespace corvanta::ui {

//! Sounds the default system beep, or tells the responder instead when one is installed.
void beep();

//! Hears beeps instead of the speaker: tests install one to count them.
using BeepResponder = std::function<void()>;
//! Installs responder (an empty function removes it); returns the one it replaces.
BeepResponder setBeepResponder(BeepResponder responder);

} // namespace corvanta::ui
