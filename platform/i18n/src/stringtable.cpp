/*
 * Holds the process-wide message-box texts and applies a form's translations. A StringTable
 * collects entries first; a language then arrives through setLanguage(), called directly or by the
 * linked dispatcher's signal, and apply() pushes the matching texts out. Message-box texts go to
 * the shared array that dialogText() reads, while the others are set as Qt properties on the form
 * or its descendants. Entries added after a language was applied show only at the next apply().
 */
#include <corvanta/i18n/language.h>
#include <corvanta/i18n/stringtable.h>

#include <QMetaObject>
#include <QMetaProperty>
#include <QVariant>

#include <array>

namespace corvanta::i18n {

namespace {

// Help has to stay the last enumerator, since the array sizes and loops here count up to it.
constexpr int dialogTextCount = int(DialogText::Help) + 1;

// Indexed by the value of DialogText, so the order must match the enum.
const std::array<const char*, dialogTextCount> englishDialogTexts = {
    "Warning", "Error",  "Information", "Confirm", "&Yes",       "&No",         "OK",    "Cancel",
    "&Abort",  "&Retry", "&Ignore",     "&All",    "N&o to All", "Yes to &All", "&Help",
};

std::array<QString, dialogTextCount>& dialogTexts() {
    // Filled with the English words on first use, so a text can be read before any table exists.
    static std::array<QString, dialogTextCount> texts = [] {
        std::array<QString, dialogTextCount> t;
        for (int i = 0; i < dialogTextCount; ++i)
            t[size_t(i)] = QString::fromUtf8(englishDialogTexts[size_t(i)]);
        return t;
    }();
    return texts;
}

// Class names from moc carry their namespace; entries name the bare class.
QString bareClassName(const QMetaObject* mo) {
    QString name = QString::fromLatin1(mo->className());
    // "app::MainForm" has its last "::" at 3, so the name is taken from 5: "MainForm". A name
    // without a namespace is returned whole.
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon < 0 ? name : name.mid(colon + 2);
}

// Climbs from the object's own class up to QObject, so an entry for a base form also reaches the
// forms derived from it.
bool derivesFrom(const QObject* object, const QString& className) {
    for (const QMetaObject* mo = object->metaObject(); mo; mo = mo->superClass())
        if (bareClassName(mo) == className)
            return true;
    return false;
}

bool hasProperty(const QObject* object, const char* name) {
    return object->metaObject()->indexOfProperty(name) >= 0;
}

} // namespace

QString dialogText(DialogText which) {
    return dialogTexts()[size_t(which)];
}

void setDialogText(DialogText which, const QString& text) {
    dialogTexts()[size_t(which)] = text;
}

void resetDialogTexts() {
    for (int i = 0; i < dialogTextCount; ++i)
        dialogTexts()[size_t(i)] = QString::fromUtf8(englishDialogTexts[size_t(i)]);
}

// The form is also the QObject parent, so deleting the form deletes the table and form_ does not
// outlive its object.
StringTable::StringTable(QObject* form) : QObject(form), form_(form) {}

void StringTable::addText(const QString& key, Property property, const QStringList& texts) {
    entries_.push_back({key, property, texts});
}

void StringTable::addDialogText(DialogText which, const QStringList& texts) {
    dialogTexts_.emplace_back(which, texts);
}

void StringTable::addStandardDialogTexts() {
    const auto add = [this](DialogText which, const char* pt, const char* es, const char* en) {
        // The argument order becomes the list index: pt is read for language 1, es for 2 and en
        // for 3.
        addDialogText(which, {QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)});
    };
    add(DialogText::Warning, "Warning", "Advertencia", "Warning");
    add(DialogText::Error, "Error", "Error", "Error");
    add(DialogText::Information, "Information", "Información", "Information");
    add(DialogText::Confirm, "Confirm", "Confirmar", "Confirm");
    add(DialogText::Yes, "&Yes", "&Sí", "&Yes");
    add(DialogText::No, "&No", "&No", "&No");
    add(DialogText::OK, "OK", "OK", "OK");
    add(DialogText::Cancel, "Cancel", "Cancelar", "Cancel");
    add(DialogText::Abort, "&Abort", "&Abortar", "&Abort");
    add(DialogText::Retry, "&Retry", "&Reintente", "&Retry");
    add(DialogText::Ignore, "&Ignore", "&Pasar por alto", "&Ignore");
    add(DialogText::All, "&All", "&Todo", "&All");
    add(DialogText::NoToAll, "N&o to All", "N&o a todo", "N&o to All");
    add(DialogText::YesToAll, "Yes to &All", "Sí &a todo", "Yes to &All");
    add(DialogText::Help, "&Help", "&Ayudar", "&Help");
}

QString StringTable::text(const QString& key, Property property, int language) const {
    // The first entry with this key and property answers. A language outside its list, 0 included,
    // yields a null string.
    for (const Entry& e : entries_)
        if (e.key == key && e.property == property)
            return e.texts.value(language - 1);
    return {};
}

void StringTable::setDispatcher(LanguageDispatcher* dispatcher) {
    // The old link goes first, so that only one dispatcher drives the table. Unlinking leaves the
    // texts in the language applied last.
    if (link_)
        disconnect(link_);
    dispatcher_ = dispatcher;
    if (!dispatcher)
        return;
    link_ = connect(dispatcher, &LanguageDispatcher::languageChanged, this, &StringTable::setLanguage);
    // The signal comes only on a change, so the language already active has to be applied here.
    setLanguage(dispatcher->activeLanguage());
}

void StringTable::setLanguage(int language) {
    language_ = language;
    apply();
}

void StringTable::apply() {
    for (const auto& [which, texts] : dialogTexts_) {
        const QString t = texts.value(language_ - 1);
        // Null means no text for this language and keeps the present one; an empty but non-null
        // text is applied.
        if (!t.isNull())
            setDialogText(which, t);
    }
    if (!form_)
        return;
    // The search is recursive but leaves out the form itself, which is matched by class name
    // instead.
    const QList<QObject*> components = form_->findChildren<QObject*>();
    // Entries run in the order they were added, so of two for the same property of an object the
    // later one stays. One key may match the form's class and several components of the same name.
    for (const Entry& e : entries_) {
        const QString t = e.texts.value(language_ - 1);
        if (t.isNull())
            continue;
        if (derivesFrom(form_, e.key))
            applyTo(form_, e, t);
        for (QObject* c : components)
            if (c->objectName() == e.key)
                applyTo(c, e, t);
    }
}

void StringTable::applyTo(QObject* object, const Entry& entry, const QString& text) const {
    const char* property = "toolTip";
    if (entry.property == Property::Caption) {
        // The form is tested first, so its caption goes to the window title even if its class has
        // a "text" property. For the others "text" comes before "title": a button stops at the
        // first, a group box reaches the second.
        if (object == form_)
            property = "windowTitle";
        else if (hasProperty(object, "text"))
            property = "text";
        else if (hasProperty(object, "title"))
            property = "title";
        else
            property = "windowTitle";
    }
    // setProperty() on an undeclared name would add a dynamic property that shows nothing, so such
    // objects are passed over.
    if (hasProperty(object, property))
        object->setProperty(property, text);
}

} // namespace corvanta::i18n
