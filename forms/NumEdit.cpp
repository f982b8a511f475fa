/*
 * Edits a number as plain text while focused and paints it formatted while not. Nothing numeric is
 * stored: Value() parses the text on each call, and setValue() writes it back through fixedText().
 * A key passes OnKeyDown, typedChar(), OnKeyPress, filterKey() and, if printable, fitsWidth()
 * before it reaches the text. Entering the control normalises the text; leaving it tests the range
 * and takes the focus back when the value lies outside.
 */
#include "forms/NumEdit.h"

#include <corvanta/core/format.h>
#include <corvanta/ui/beep.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// Control codes in the numbering typedChar() uses for Ctrl with a letter, where A is 1: C gives 3,
// V 22 and X 24.
constexpr QChar kBackspace(8);
constexpr QChar kCopy(3);
constexpr QChar kPaste(22);
constexpr QChar kCut(24);
// QLineEdit keeps this much room on either side of its text.
constexpr int kLineEditMargin = 2;

// Read afresh on each call. Text written with one separator must not be read with another: "12,50"
// parsed with "." as separator gives 1250.
QChar decimalSeparator() {
    return corvanta::core::formatSettings().decimalSeparator;
}

// Two grouped places give "#,##0.00"; zero places leave out the point as well, giving "#,##0".
QString decimalsMask(int decimals, bool grouped) {
    QString mask = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return mask;
}

Qt::Alignment qtAlignment(TNumEdit::TAlignment a) {
    switch (a) {
    case TNumEdit::taLeftJustify:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TNumEdit::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TNumEdit::taRightJustify:
        // Right alignment shares the return below the switch, which also serves as the result for
        // a value outside the enum.
        break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

// The character a key event types, as the edit's key filter sees it; a null QChar for keys that
// type nothing (arrows, Delete, function keys).
QChar typedChar(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Backspace)
        return kBackspace;
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            return QChar(char16_t(e->key() - Qt::Key_A + 1));
        return {};
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return QChar(13);
    if (e->key() == Qt::Key_Escape)
        return QChar(27);
    const QString t = e->text();
    if (t.size() == 1 && t[0].isPrint())
        return t[0];
    return {};
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : Guarded<QLineEdit>(parent) {
    // QLineEdit starts left-aligned, so the default in FAlignment has to be applied once here;
    // setAlignment() would see no change and skip it.
    QLineEdit::setAlignment(qtAlignment(FAlignment));
}

void TNumEdit::setAlignment(TAlignment alignment) {
    if (alignment != FAlignment) {
        FAlignment = alignment;
        QLineEdit::setAlignment(qtAlignment(alignment));
        update();
    }
    // Runs even when the alignment is unchanged.
    if (hasFocus())
        selectAll();
}

void TNumEdit::setDecimals(int n) {
    FDecimals = std::clamp(n, 0, 255);
    // The value goes through the text, so places dropped by a smaller n are gone and do not return
    // when n grows again.
    setValue(Value());
}

void TNumEdit::setShowSeparator(bool on) {
    if (on == FShowSeparator)
        return;
    // Only paintedText() uses the flag; the text holds no thousands separators, so a repaint is
    // enough.
    FShowSeparator = on;
    update();
}

double TNumEdit::parse(const QString& text, QChar separator) {
    // The leading zero keeps the string a valid number when the text has no digit or starts with
    // the separator. With "," as separator, "-1.234,50" collects "01234,50" and gives -1234.5.
    QString digits = QStringLiteral("0");
    bool separatorSeen = false;
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            digits += ch;
        } else if (ch == separator && !separatorSeen) {
            digits += ch;
            separatorSeen = true;
        }
    }
    // A local copy, so the caller's separator does not alter the application's settings.
    corvanta::core::FormatSettings fs = corvanta::core::formatSettings();
    fs.decimalSeparator = separator;
    QString number = digits;
    // A number still being typed may end in the separator: "12," is converted as "012".
    if (number.endsWith(separator))
        number.chop(1);
    double v = corvanta::core::strToFloat(number, fs).value_or(0.0);
    if (digits != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        v = -v;
    // "-0,00" reads as plain zero, so that it formats without a sign.
    return v == 0 ? 0.0 : v;
}

double TNumEdit::Value() const {
    const QString t = text();
    // Without this test a control named "NumEdit1" that shows its own name would read as 1.
    if (!objectName().isEmpty() && t == objectName())
        return 0;
    return parse(t, decimalSeparator());
}

QString TNumEdit::fixedText(double v) const {
    return corvanta::core::formatFloat(decimalsMask(FDecimals, false), v);
}

QString TNumEdit::paintedText() const {
    return corvanta::core::formatFloat(decimalsMask(FDecimals, FShowSeparator), Value());
}

void TNumEdit::setValue(double v) {
    setText(fixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

bool TNumEdit::allSelected() const {
    // An empty text also counts as wholly selected, so filterKey() lets a "-" or a separator start
    // a new number there.
    return selectedText().size() == text().size();
}

void TNumEdit::focusInEvent(QFocusEvent* e) {
    // Coming back to the window, or from a pop-up menu, is not entering the control.
    const bool entering = e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    // Comes before OnEnter, so that its receivers find the normalised text.
    if (entering)
        setText(fixedText(Value()));
    focusedByMouse = e->reason() == Qt::MouseFocusReason;
    Guarded<QLineEdit>::focusInEvent(e);
    if (!entering)
        return;
    emit OnEnter();
    // Comes last because a receiver of OnEnter may have set the text, which clears the selection.
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* e) {
    focusedByMouse = false;
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) {
        Guarded<QLineEdit>::focusOutEvent(e);
        return;
    }
    const double v = Value();
    // Both bounds are inclusive, and both apply once either is nonzero: 0 and 100 admit 0 to 100.
    if (!isRangeInForce() || (FMinValue <= v && v <= FMaxValue)) {
        update();
        Guarded<QLineEdit>::focusOutEvent(e);
        emit OnExit();
        return;
    }
    Guarded<QLineEdit>::focusOutEvent(e);
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
        emit OnOutOfRange(this);
    else
        corvanta::ui::beep();
    selectAll();
    // OtherFocusReason counts as entering in focusInEvent(), so the text is normalised and OnEnter
    // is emitted again.
    setFocus(Qt::OtherFocusReason);
}

void TNumEdit::mousePressEvent(QMouseEvent* e) {
    // Qt moves the focus before the press arrives; the focus-in told us whether this press brought it.
    const bool brought = focusedByMouse;
    // Cleared at once, so that a later click in the focused field places the cursor as usual.
    focusedByMouse = false;
    // The base class places the cursor and drops the selection made on focus-in, so selectAll()
    // has to follow it.
    Guarded<QLineEdit>::mousePressEvent(e);
    if (brought)
        selectAll();
}

void TNumEdit::keyPressEvent(QKeyEvent* e) {
    int key = e->key();
    emit OnKeyDown(key, e->modifiers());
    // Zero is the only change to key that counts; the steps below work from the event itself.
    if (key == 0)
        return;
    const QChar typed = typedChar(e);
    if (typed.isNull()) {
        Guarded<QLineEdit>::keyPressEvent(e);
        return;
    }
    QChar ch = typed;
    emit OnKeyPress(ch);
    if (ch.isNull() || !filterKey(ch))
        return;
    // An unchanged key goes to QLineEdit as the original event. A changed one cannot, since the
    // event still carries the old character; it is inserted or carried out by hand below.
    if (ch == typed && (ch == kBackspace || ch == kCopy || ch == kPaste || ch == kCut || ch.isPrint())) {
        if (ch.isPrint() && !fitsWidth(QString(ch))) {
            corvanta::ui::beep();
            return;
        }
        Guarded<QLineEdit>::keyPressEvent(e);
        return;
    }
    // The key was changed on its way (a "." typed as the decimal separator, or by OnKeyPress).
    if (ch.isPrint()) {
        if (!fitsWidth(QString(ch))) {
            corvanta::ui::beep();
            return;
        }
        insert(QString(ch));
    } else if (ch == kBackspace) {
        backspace();
    } else if (ch == kCopy) {
        copy();
    } else if (ch == kPaste) {
        paste();
    } else if (ch == kCut) {
        cut();
    }
}

// May rewrite key, and may edit the text and move the cursor to make room before the caller types
// the character. The steps depend on their order: the later ones rely on "," and "." having become
// the separator.
bool TNumEdit::filterKey(QChar& key) {
    const QChar sep = decimalSeparator();
    QString t = text();

    // 1. Only what a number is made of.
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = sep;
    const bool listed = (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char(',') ||
                        key == QLatin1Char('.') || key == sep || key == QLatin1Char('-') ||
                        key == kBackspace || key == kCopy || key == kPaste || key == kCut;
    bool accepted = listed;
    // Nothing may be typed in front of the sign, also when it stands alone (a "-" that reads as 0).
    if (t.startsWith(QLatin1Char('-')) && cursorPosition() == 0 && !hasSelectedText())
        accepted = key == QLatin1Char('-');
    if (key == sep && FDecimals == 0)
        accepted = false;
    if (!accepted) {
        corvanta::ui::beep();
        return false;
    }

    // 2. The minus sign toggles the sign, unless it starts a new text.
    if (key == QLatin1Char('-')) {
        // With everything selected the sign replaces the old number, so it is typed like any other
        // character.
        if (allSelected())
            return true;
        const double v = Value();
        const int pos = cursorPosition();
        const qsizetype before = t.size();
        if (v > 0)
            t.prepend(QLatin1Char('-'));
        else if (v < 0)
            t.remove(0, 1);
        // A zero value leaves the text as it was. Otherwise the cursor moves with the sign: in
        // "12" at position 1 it goes to 2 in "-12". The lower limit of 0 covers removing the sign
        // with the cursor in front of it.
        if (t.size() != before) {
            setText(t);
            setCursorPosition(std::max(0, pos + int(t.size() - before)));
        }
        return false;
    }

    // 3. One decimal separator, with room for Decimals places after it.
    if (key == sep && !allSelected()) {
        // The separator replaces a selection as any key does: the rules apply to the text without it.
        int pos = cursorPosition();
        QString resto = t;
        if (hasSelectedText()) {
            pos = selectionStart();
            resto.remove(pos, selectedText().size());
        }
        // A second separator is not typed; the cursor jumps to just after the first one instead.
        if (resto.indexOf(sep) >= 0) {
            setCursorPosition(int(t.indexOf(sep) + 1));
            return false;
        }
        if (pos == 0 && resto.startsWith(QLatin1Char('-'))) {
            corvanta::ui::beep();
            return false;
        }
        // What follows the cursor becomes the decimal part. With two places and the cursor after
        // the 1 in "1234", the text is cut to "123", and the separator then makes it "1,23".
        if (resto.size() - pos > FDecimals)
            resto.truncate(pos + FDecimals);
        if (resto != t) {
            t = resto;
            setText(t);
            setCursorPosition(pos);
        }
    }

    // 4. A full decimal part takes no more digits: typing inside it drops the last one.
    const qsizetype at = t.indexOf(sep);
    const int pos = cursorPosition();
    if (at >= 0 && pos > at && t.size() - at - 1 >= FDecimals && !hasSelectedText()) {
        // With two places, "12,34" and the cursor before the 4, the text becomes "12,3" and a
        // typed 9 makes it "12,39". At the very end there is no digit to give up, so the key is
        // refused.
        if (pos < t.size()) {
            t.chop(1);
            setText(t);
            setCursorPosition(pos);
        } else if (key != kBackspace) {
            corvanta::ui::beep();
            return false;
        }
    }
    return true;
}

int TNumEdit::editableWidth() const {
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins());
    // The margin on both sides and one more pixel are left free, the same allowance paintEvent()
    // makes for right-aligned text: a contents width of 100 leaves 95.
    return r.width() - 2 * kLineEditMargin - 1;
}

// Measures the text as it would be after the key, with the selection replaced. Pasted text does
// not pass through here.
bool TNumEdit::fitsWidth(const QString& typed) const {
    QString t = text();
    if (hasSelectedText())
        t.replace(selectionStart(), selectedText().size(), typed);
    else
        t.insert(cursorPosition(), typed);
    return fontMetrics().horizontalAdvance(t) <= editableWidth();
}

void TNumEdit::paintEvent(QPaintEvent* e) {
    // While focused, QLineEdit draws the text, cursor and selection; the formatted number appears
    // only without focus.
    if (hasFocus()) {
        Guarded<QLineEdit>::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    p.fillRect(area, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));

    const QString t = paintedText();
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setClipRect(area);
    const int width = p.fontMetrics().horizontalAdvance(t);
    // The position is worked out by hand, since the painted string differs from the text QLineEdit
    // would align. In an area from 0 to 99, a number 30 pixels wide starts at 2 on the left, 34
    // centred and 66 on the right.
    int x = area.left() + kLineEditMargin;
    if (FAlignment == taRightJustify)
        x = area.right() - width - kLineEditMargin - 1;
    else if (FAlignment == taCenter)
        x = (area.left() + area.right() - width) / 2;
    const QRect line(x, area.top(), width + 1, area.height());
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t);
}
