#pragma once

#include <corvanta/ui/guard.h>

#include <QLineEdit>

//! The numeric edit: while focused, the number as plain text with Decimals places and a key filter
//! that lets only a well-formed number be typed; unfocused, the formatted number painted by the
//! control itself. The text is its only state; Value is always read back from it. A range, in force
//! when MinValue or MaxValue is not zero, is checked when the focus leaves.
class TNumEdit : public corvanta::ui::Guarded<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE setValue)
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    //! Right-aligned, 2 decimal places, separators shown, no range.
    explicit TNumEdit(QWidget* parent = nullptr);

    //! Right by default.
    TAlignment Alignment() const { return FAlignment; }
    //! Aligns the edited and the painted text; selects all when focused.
    void setAlignment(TAlignment alignment);
    //! Number of decimal places, 2 by default.
    int Decimals() const { return FDecimals; }
    //! Stores n (0 to 255) and reformats the current value with n places, as setValue() does.
    void setDecimals(int n);
    //! Upper bound of the range (0 by default); no side effects.
    double MaxValue() const { return FMaxValue; }
    //! Sets the upper bound.
    void setMaxValue(double v) { FMaxValue = v; }
    //! Lower bound of the range (0 by default); no side effects.
    double MinValue() const { return FMinValue; }
    //! Sets the lower bound.
    void setMinValue(double v) { FMinValue = v; }
    //! Whether the painted number has thousands separators; on by default.
    bool ShowSeparator() const { return FShowSeparator; }
    //! Sets ShowSeparator and repaints.
    void setShowSeparator(bool on);

    //! The text read as a number: its digits and first decimal separator, negative when the text
    //! starts with "-"; everything else ignored. A text equal to the control's name reads as 0.
    double Value() const;
    //! Sets the text to v in fixed notation with Decimals places, without thousands separators;
    //! selects all when focused.
    void setValue(double v);

    //! The text painted when unfocused.
    QString paintedText() const;

    //! Parses text as Value does, with decimal separator separator.
    static double parse(const QString& text, QChar separator);

signals:
    //! The focus came in (after the text was normalised).
    void OnEnter();
    //! The focus left with the value in range.
    void OnExit();
    //! The focus tried to leave with the value out of range; without a receiver the control beeps.
    void OnOutOfRange(QObject* Sender);
    //! Every key, before anything else; setting key to 0 swallows it.
    void OnKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    //! Every character key, before the filter; setting Key to 0 swallows it.
    void OnKeyPress(QChar& Key);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString fixedText(double v) const;
    bool allSelected() const;
    bool isRangeInForce() const { return FMinValue != 0 || FMaxValue != 0; }
    //! True when the key may go on to be typed; false when it was swallowed.
    bool filterKey(QChar& key);
    bool fitsWidth(const QString& text) const;
    int editableWidth() const;

    TAlignment FAlignment = taRightJustify;
    int FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool focusedByMouse = false;
};
