#pragma once

#include <corvanta/i18n/language.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvanta::i18n {

//! The texts of the standard message boxes: their captions and the texts of their buttons.
enum class DialogText {
    Warning,
    Error,
    Information,
    Confirm,
    Yes,
    No,
    OK,
    Cancel,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help,
};

//! The text in force for a message box element, process-wide; the English words until a string
//! table of another language sets them.
QString dialogText(DialogText which);
//! Sets the text of one element for every box shown from now on.
void setDialogText(DialogText which, const QString& text);
//! Back to the English words.
void resetDialogTexts();

//! A per-form string table: texts per language for properties of the form and its components,
//! keyed by the name of a form class (any class the form derives from, so descendants get the
//! entry) or of a component (object name). Linked to a language dispatcher, it retranslates its
//! form whenever the active language changes. It may also carry message-box texts, which it makes
//! process-wide when it applies a language.
class StringTable : public QObject {
    Q_OBJECT
public:
    //! Properties an entry can set. Caption: the window title of a form, the text of a button,
    //! label or action, the title of a group box. Hint: the tool tip.
    enum class Property { Caption, Hint };

    //! The table of form; it becomes a child of the form.
    explicit StringTable(QObject* form);

    //! Texts per language: texts[0] for language 1, texts[1] for language 2, and so on. A language
    //! without a text leaves the property as it is.
    void addText(const QString& key, Property property, const QStringList& texts);
    void addDialogText(DialogText which, const QStringList& texts);
    //! Adds the standard message-box captions and button texts in Portuguese, Spanish and English.
    void addStandardDialogTexts();

    //! The text of an entry in language (1-based); a null string when there is none.
    QString text(const QString& key, Property property, int language) const;

    //! Follows dispatcher's active language from now on (applies it at once); nullptr unlinks.
    void setDispatcher(LanguageDispatcher* dispatcher);
    //! The linked dispatcher; nullptr when unlinked.
    LanguageDispatcher* dispatcher() const { return dispatcher_; }

    //! The language applied last (1-based); 1 until one is applied.
    int language() const { return language_; }
    //! Translates the form and its components into language and sets the message-box texts.
    void setLanguage(int language);
    //! Applies the current language again (for components made after the last change).
    void apply();

private:
    struct Entry {
        QString key;
        Property property;
        QStringList texts;
    };
    void applyTo(QObject* object, const Entry& entry, const QString& text) const;

    QObject* form_;
    QPointer<LanguageDispatcher> dispatcher_;
    QMetaObject::Connection link_;
    int language_ = 1;
    std::vector<Entry> entries_;
    std::vector<std::pair<DialogText, QStringList>> dialogTexts_;
};

} // namespace corvanta::i18n
