#pragma once

namespace corvanta::ui {

//! Shows the hourglass cursor over the whole application while it lives and restores the previous
//! cursor when it goes, also when the scope is left by an exception.
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

} // namespace corvanta::ui
