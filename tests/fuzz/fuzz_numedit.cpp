// The numeric edit's text rules: keys typed from the input (digits, separators, minus, backspace,
// cursor moves, selections) must always leave a well-formed number, and the text must read back as a
// number and format.

#include "fuzz_check.h"

#include <forms/NumEdit.h>

#include <corvanta/core/format.h>

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {

// Makes the one QApplication that a widget needs before it can be built. The function runs for
// every input, and after the first call the existing instance makes it return at once.
void ensureApplication() {
    if (QApplication::instance())
        return;
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals of this call.
    static int argc = 1;
    static char name[] = "fuzz_numedit";
    static char* argv[] = {name, nullptr};
    // The platform is chosen while QApplication is constructed, so this has to come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// sendEvent delivers the key before it returns, so the caller can check the text straight after
// each press.
void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &up);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    if (size == 0)
        return 0;
    TNumEdit edit;
    edit.setFixedWidth(240);
    // The first byte picks 0 to 4 decimals (a byte of 7 gives 2); the keys start at the second
    // byte.
    edit.setDecimals(data[0] % 5);
    const QChar sep = corvanta::core::formatSettings().decimalSeparator;
    // Unfinished texts such as an empty one, "-" or a separator alone match too. The separator is
    // escaped because a bare "." would match any character.
    const QRegularExpression wellFormed(
        QStringLiteral("^-?[0-9]*(%1[0-9]*)?$").arg(QRegularExpression::escape(QString(sep))));
    // Plain text first: whatever a program put there reads as a number.
    TNumEdit::parse(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), sep);
    edit.setText(QString());
    // Each byte becomes one of 20 actions: 33 % 20 = 13 is a backspace, and 19 moves the cursor
    // left while extending the selection.
    for (std::size_t i = 1; i < size; ++i) {
        const int k = data[i] % 20;
        if (k < 10)
            press(&edit, Qt::Key_0 + k, Qt::NoModifier, QString(QChar(u'0' + k)));
        else if (k == 10)
            press(&edit, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
        else if (k == 11)
            press(&edit, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
        else if (k == 12)
            press(&edit, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
        else if (k == 13)
            press(&edit, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        else if (k == 14)
            edit.cursorBackward(false);
        else if (k == 15)
            edit.cursorForward(false);
        else if (k == 16)
            edit.home(false);
        else if (k == 17)
            edit.end(false);
        else if (k == 18)
            edit.selectAll();
        else
            edit.cursorBackward(true);
        // Checked after every action, so the run stops at the first one that breaks the text.
        FUZZ_CHECK(wellFormed.match(edit.text()).hasMatch());
    }
    edit.Value();
    edit.paintedText();
    return 0;
}
