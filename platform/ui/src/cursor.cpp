/*
 * Shows the wait cursor for an object's lifetime; Qt stacks override cursors, so nested objects
 * unwind correctly.
 */
#include <corvanta/ui/cursor.h>

#include <QApplication>
#include <QCursor>

namespace corvanta::ui {

HourglassCursor::HourglassCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourglassCursor::~HourglassCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace corvanta::ui
