/*
 * A dialog that runs its creation hook once, records a modal result and can look at key presses
 * before its focused control does. Key preview works through an event filter on the whole
 * application, which guardedEventFilter narrows down to this form's own keys.
 */
#include <corvanta/ui/form.h>

#include <QApplication>
#include <QKeyEvent>

namespace corvanta::ui {

class FormPrivate {
public:
    bool created = false;
    bool keyPreview = false;
    int modalResult = 0;
};

Form::Form(QWidget* parent) : Guarded<QDialog>(parent), d(std::make_unique<FormPrivate>()) {}

Form::~Form() = default;

void Form::runCreationHandlers() {
    if (d->created)
        return;
    // Set before the hook runs, so a nested call from onCreate returns at once.
    d->created = true;
    onCreate();
}

bool Form::isCreated() const {
    return d->created;
}

int Form::showModal() {
    // A result left from an earlier showing must not survive into this one.
    d->modalResult = 0;
    return exec();
}

int Form::modalResult() const {
    return d->modalResult;
}

void Form::setModalResult(int result) {
    d->modalResult = result;
    // Zero, or a form not shown modally, only stores the value; a nonzero result also closes a
    // visible modal form.
    if (result != 0 && isModal() && isVisible())
        done(result);
}

void Form::done(int result) {
    d->modalResult = result;
    QDialog::done(result);
}

bool Form::keyPreview() const {
    return d->keyPreview;
}

void Form::setKeyPreview(bool on) {
    if (on == d->keyPreview)
        return;
    d->keyPreview = on;
    // Keys go to the focused control first; only an application filter sees them before it.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void Form::setActiveControl(QWidget* control) {
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* current = focusWidget())
        current->clearFocus();
}

bool Form::previewKeyPress(QWidget*, QKeyEvent*) {
    return false;
}

bool Form::guardedEventFilter(QObject* watched, QEvent* e) {
    if (d->keyPreview && e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        // A key a control ignores travels on to its parents; preview it only where it starts.
        QWidget* focused = focusWidget();
        if (target->window() == this && target == (focused ? focused : this))
            return previewKeyPress(target, static_cast<QKeyEvent*>(e));
    }
    return Guarded<QDialog>::guardedEventFilter(watched, e);
}

void Form::keyPressEvent(QKeyEvent* e) {
    // Skips QDialog's handler, which would close the form on Esc and press the default button on
    // Enter.
    QWidget::keyPressEvent(e);
}

} // namespace corvanta::ui
