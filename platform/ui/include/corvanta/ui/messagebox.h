#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace corvanta::ui {

//! Kind of a message box: gives its icon and, except Custom, its caption.
enum class MsgType { Warning, Error, Information, Confirmation, Custom };

//! Buttons of a message box, in the order they are shown.
enum class MsgButton : unsigned {
    None = 0,
    Yes = 0x1,
    No = 0x2,
    OK = 0x4,
    Cancel = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    All = 0x80,
    NoToAll = 0x100,
    YesToAll = 0x200,
    Help = 0x400,
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)

//! The result of a modal window; the numbers are those the forms' modal results use.
enum class ModalResult : int {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10,
};

//! The result a button gives.
ModalResult modalResultOf(MsgButton button);

//! What a message box shows, as handed to a responder.
struct MessageBoxRequest {
    QString caption;
    QString text;
    MsgType type = MsgType::Information;
    MsgButtons buttons;
    //! Buttons in the order shown, with the texts shown (translated, "&" marking the accelerator).
    QList<MsgButton> buttonOrder;
    QStringList buttonTexts;
    MsgButton defaultButton = MsgButton::None;
    //! The button whose result Esc or closing the box gives.
    MsgButton cancelButton = MsgButton::None;
};

//! Answers message boxes instead of the user: tests install one to record what is shown and to
//! choose the answer. Without a responder the real box is shown.
using MessageBoxResponder = std::function<ModalResult(const MessageBoxRequest&)>;

//! Installs responder (an empty function removes it); returns the one it replaces.
MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder);

//! Builds the request a message box would show: the caption of type (translated), the buttons in
//! their fixed order with translated texts, the default button (defaultButton when it is among
//! buttons, else OK, else Yes, else Retry) and the cancel button (Cancel, else No, else OK).
MessageBoxRequest messageBoxRequest(const QString& text, MsgType type, MsgButtons buttons,
                                    MsgButton defaultButton = MsgButton::None);

//! Shows a modal message box and returns the result of the button pressed (the cancel button's when
//! the box is closed otherwise). Captions: "Warning", "Error", "Information", "Confirm" as the active
//! language gives them; Custom takes the application's title.
ModalResult messageDlg(const QString& text, MsgType type, MsgButtons buttons,
                       MsgButton defaultButton = MsgButton::None, QWidget* parent = nullptr);

//! Shows request as given, through the responder when one is installed.
ModalResult showMessageBox(const MessageBoxRequest& request, QWidget* parent = nullptr);

} // namespace corvanta::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(corvanta::ui::MsgButtons)
