#include <corvanta/i18n/language.h>

namespace corvanta::i18n {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent), names_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                              QStringLiteral("English")} {}

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language < 1 || language > names_.size())
        language = 1;
    if (language == active_)
        return;
    active_ = language;
    emit languageChanged(active_);
}

} // namespace corvanta::i18n
