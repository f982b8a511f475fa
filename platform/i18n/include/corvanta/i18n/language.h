#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace corvanta::i18n {

//! The language dispatcher: languages numbered from 1 ("Portuguese", "Spanish", "English" by default),
//! one active; linked translation tables follow it through languageChanged().
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);
    ~LanguageDispatcher() override;

    //! The live dispatcher of this process whose object name is name; nullptr when none.
    static LanguageDispatcher* find(const QString& name);

    QStringList languageNames() const { return names_; }
    void setLanguageNames(const QStringList& names) { names_ = names; }
    //! 1-based number of the active language.
    int activeLanguage() const { return active_; }
    //! A number outside 1..count falls back to 1.
    void setActiveLanguage(int language);
    QString activeLanguageName() const { return names_.value(active_ - 1); }

signals:
    void languageChanged(int language);

private:
    QStringList names_;
    int active_ = 1;
};

} // namespace corvanta::i18n
