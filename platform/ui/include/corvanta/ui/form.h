#pragma once

#include <corvanta/ui/guard.h>

#include <QDialog>

#include <memory>

class QKeyEvent;

namespace corvanta::ui {

class FormPrivate;

//! The base of the library's windows: every event handler and event filter runs inside the
//! application's guard; creation handlers run after the factory has set the form's reference
//! (Application::createForm()); a form can preview the keys typed into its controls; it shows
//! modally with a numeric modal result. Esc and Enter have no built-in meaning (unlike a plain
//! QDialog): a form gives them one through its own actions or key preview. Closing hides the form.
class Form : public Guarded<QDialog> {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    //! Runs the creation handlers once; the factory calls it.
    void runCreationHandlers();
    //! True once the creation handlers have run.
    bool isCreated() const;

    //! Shows the form modally; returns its modal result when it closes (0 when closed otherwise).
    int showModal();
    //! The result the last modal show ended with (0 while none).
    int modalResult() const;
    //! A nonzero result ends a running modal show with that result.
    void setModalResult(int result);

    //! With key preview on, previewKeyPress() sees every key pressed in the form's controls before
    //! the control does.
    //! Off by default.
    bool keyPreview() const;
    void setKeyPreview(bool on);

    //! Moves the focus to control; nullptr takes it from every control, so the control that had it
    //! runs its exit handlers now.
    void setActiveControl(QWidget* control);

protected:
    //! The form's creation handlers; the base does nothing.
    virtual void onCreate() {}
    //! A key on its way to target, a control of this form; true swallows it.
    virtual bool previewKeyPress(QWidget* target, QKeyEvent* event);

    bool guardedEventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int result) override;

private:
    std::unique_ptr<FormPrivate> d;
};

} // namespace corvanta::ui
