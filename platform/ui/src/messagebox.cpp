/*
 * Turns a text, a type and a set of buttons into a message box and reports the answer as a modal
 * result. messageDlg has messageBoxRequest settle the caption, button order, default and cancel
 * button, and passes the request to showMessageBox. That function hands it to an installed
 * responder or else shows a QMessageBox. One table ties buttons to their texts, results and roles,
 * and serves both the building of the request and the reading of the answer.
 */
#include <corvanta/i18n/stringtable.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/messagebox.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>

#include <array>
#include <utility>

namespace corvanta::ui {

namespace {

using i18n::DialogText;

// What a title bar takes besides its caption: the window's icon and its buttons, in pixels.
constexpr int kTitleBarRoom = 120;

struct ButtonInfo {
    MsgButton button;
    DialogText text;
    ModalResult result;
    QMessageBox::ButtonRole role;
};

// The order in which buttons stand in a box.
const std::array<ButtonInfo, 11> buttonInfos = {{
    {MsgButton::Yes, DialogText::Yes, ModalResult::Yes, QMessageBox::YesRole},
    {MsgButton::No, DialogText::No, ModalResult::No, QMessageBox::NoRole},
    {MsgButton::OK, DialogText::OK, ModalResult::Ok, QMessageBox::AcceptRole},
    {MsgButton::Cancel, DialogText::Cancel, ModalResult::Cancel, QMessageBox::RejectRole},
    {MsgButton::Abort, DialogText::Abort, ModalResult::Abort, QMessageBox::RejectRole},
    {MsgButton::Retry, DialogText::Retry, ModalResult::Retry, QMessageBox::AcceptRole},
    {MsgButton::Ignore, DialogText::Ignore, ModalResult::Ignore, QMessageBox::AcceptRole},
    {MsgButton::All, DialogText::All, ModalResult::All, QMessageBox::YesRole},
    {MsgButton::NoToAll, DialogText::NoToAll, ModalResult::NoToAll, QMessageBox::NoRole},
    {MsgButton::YesToAll, DialogText::YesToAll, ModalResult::YesToAll, QMessageBox::YesRole},
    {MsgButton::Help, DialogText::Help, ModalResult::None, QMessageBox::HelpRole},
}};

// Finds single buttons only; None or a combination of flags gives null.
const ButtonInfo* infoOf(MsgButton button) {
    for (const ButtonInfo& i : buttonInfos)
        if (i.button == button)
            return &i;
    return nullptr;
}

MessageBoxResponder& responder() {
    // Created on first use, so it can be set before main without depending on the order of static
    // initialisation.
    static MessageBoxResponder r;
    return r;
}

QMessageBox::Icon iconOf(MsgType type) {
    switch (type) {
    case MsgType::Warning:
        return QMessageBox::Warning;
    case MsgType::Error:
        return QMessageBox::Critical;
    case MsgType::Information:
        return QMessageBox::Information;
    case MsgType::Confirmation:
        return QMessageBox::Question;
    case MsgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

QString captionOf(MsgType type) {
    switch (type) {
    case MsgType::Warning:
        return i18n::dialogText(DialogText::Warning);
    case MsgType::Error:
        return i18n::dialogText(DialogText::Error);
    case MsgType::Information:
        return i18n::dialogText(DialogText::Information);
    case MsgType::Confirmation:
        return i18n::dialogText(DialogText::Confirm);
    case MsgType::Custom:
        break;
    }
    // A custom box names the application instead of a kind of message.
    return Application::instance().title();
}

// A box is as narrow as its text, and the window manager cuts a longer caption in its title bar: the box
// is made wide enough for the caption in a bold font, with room for the title bar's icon and buttons.
void keepCaptionWhole(QMessageBox& box) {
    QFont bold = box.font();
    bold.setBold(true);
    // A caption 200 pixels wide asks for a box of 320.
    const int titleBar = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    // QMessageBox takes its size from its layout, so the width is imposed by a spacer in a new
    // last row across all columns.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBar, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

ModalResult modalResultOf(MsgButton button) {
    const ButtonInfo* info = infoOf(button);
    return info ? info->result : ModalResult::None;
}

MessageBoxResponder setMessageBoxResponder(MessageBoxResponder r) {
    return std::exchange(responder(), std::move(r));
}

MessageBoxRequest messageBoxRequest(const QString& text, MsgType type, MsgButtons buttons,
                                    MsgButton defaultButton) {
    MessageBoxRequest r;
    r.caption = captionOf(type);
    r.text = text;
    r.type = type;
    r.buttons = buttons;
    for (const ButtonInfo& i : buttonInfos) {
        // The table's order decides, not the caller's: Cancel combined with Yes gives Yes, then
        // Cancel.
        if (buttons.testFlag(i.button)) {
            r.buttonOrder.append(i.button);
            r.buttonTexts.append(i18n::dialogText(i.text));
        }
    }
    // The caller's default counts only if that button is in the box. Otherwise the first of OK,
    // Yes and Retry present is taken, so Yes, No and Cancel give Yes.
    if (defaultButton != MsgButton::None && buttons.testFlag(defaultButton))
        r.defaultButton = defaultButton;
    else
        for (MsgButton b : {MsgButton::OK, MsgButton::Yes, MsgButton::Retry})
            if (buttons.testFlag(b)) {
                r.defaultButton = b;
                break;
            }
    // The button that Esc stands for: Yes and No give No, and a lone OK serves as both default and
    // cancel button.
    for (MsgButton b : {MsgButton::Cancel, MsgButton::No, MsgButton::OK})
        if (buttons.testFlag(b)) {
            r.cancelButton = b;
            break;
        }
    return r;
}

ModalResult messageDlg(const QString& text, MsgType type, MsgButtons buttons, MsgButton defaultButton,
                       QWidget* parent) {
    return showMessageBox(messageBoxRequest(text, type, buttons, defaultButton), parent);
}

ModalResult showMessageBox(const MessageBoxRequest& request, QWidget* parent) {
    // The responder answers in place of the box, so no QApplication is needed on this path.
    if (responder())
        return responder()(request);
    Application::ensureGuiApplication();
    // If the parent is destroyed while the box is open, the box goes with it, and the QPointer
    // shows that after exec.
    QPointer<QMessageBox> box =
        new QMessageBox(iconOf(request.type), request.caption, request.text, QMessageBox::NoButton, parent);
    std::vector<std::pair<QAbstractButton*, MsgButton>> shown;
    for (qsizetype i = 0; i < request.buttonOrder.size(); ++i) {
        const MsgButton b = request.buttonOrder[i];
        // buttonOrder may hold only buttons from the table, as messageBoxRequest fills it.
        QPushButton* pb = box->addButton(request.buttonTexts.value(i), infoOf(b)->role);
        shown.emplace_back(pb, b);
        if (b == request.defaultButton)
            box->setDefaultButton(pb);
        if (b == request.cancelButton)
            box->setEscapeButton(pb);
    }
    keepCaptionWhole(*box);
    box->exec();
    if (!box)
        return ModalResult::Cancel;
    // Stands when no listed button was clicked. A box with only OK thus gives Ok when dismissed
    // with Esc, because OK is its cancel button.
    ModalResult result =
        request.cancelButton == MsgButton::None ? ModalResult::Cancel : modalResultOf(request.cancelButton);
    for (const auto& [pb, b] : shown)
        if (box->clickedButton() == pb)
            result = modalResultOf(b);
    // A box with a parent would otherwise stay in memory until the parent goes.
    delete box.data();
    return result;
}

} // namespace corvanta::ui
