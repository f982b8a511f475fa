/*
 * Keeps a process-wide list that dispatchers join on construction and leave on destruction, so
 * that find() can look one up by object name. setActiveLanguage() announces real changes only.
 */
#include <corvanta/i18n/language.h>

#include <algorithm>
#include <vector>

namespace corvanta::i18n {

namespace {
std::vector<LanguageDispatcher*>& dispatchers() {
    static std::vector<LanguageDispatcher*> list;
    return list;
}
} // namespace

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent), names_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                              QStringLiteral("English")} {
    dispatchers().push_back(this);
}

LanguageDispatcher::~LanguageDispatcher() {
    auto& list = dispatchers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

LanguageDispatcher* LanguageDispatcher::find(const QString& name) {
    for (LanguageDispatcher* d : dispatchers())
        if (d->objectName() == name)
            return d;
    return nullptr;
}

void LanguageDispatcher::setActiveLanguage(int language) {
    // With three names, 5 becomes 1; if 1 is already active, nothing is emitted.
    if (language < 1 || language > names_.size())
        language = 1;
    if (language == active_)
        return;
    // Stored before the signal, so that a slot calling activeLanguage() reads the new number.
    active_ = language;
    emit languageChanged(active_);
}

} // namespace corvanta::i18n
