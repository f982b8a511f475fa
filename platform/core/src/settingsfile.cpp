/*
 * Parses INI-style text into a flat map and answers lookups by section and key. Parsing and
 * lookups build the map key with the same function, so names match whatever their case and
 * surrounding blanks. Lines that can't be understood are skipped without a report, and a file that
 * can't be read gives empty settings.
 */
#include <corvanta/core/settingsfile.h>

#include <corvanta/core/regularfile.h>

namespace corvanta::core {

namespace {

// Lines are split at newlines, so a parsed name can't contain the separator: section "a" with key
// "bc" stays distinct from section "ab" with key "c".
QString keyOf(const QString& section, const QString& key) {
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

// The value of a "key=value" line from just after the '='.
QString valueOf(QStringView rest) {
    rest = rest.trimmed();
    if (rest.size() < 2 || rest.front() != QLatin1Char('"'))
        return rest.toString();
    QString unquoted;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const QChar c = rest[i];
        // A backslash escapes only a quote or another backslash; before other characters it is
        // kept, so "C:\temp" needs no doubling.
        if (c == QLatin1Char('\\') && i + 1 < rest.size() &&
            (rest[i + 1] == QLatin1Char('"') || rest[i + 1] == QLatin1Char('\\'))) {
            unquoted += rest[++i];
        } else if (c == QLatin1Char('"')) {
            // Only a quote that ends the line closes the value.
            return i == rest.size() - 1 ? unquoted : rest.toString();
        } else {
            unquoted += c;
        }
    }
    // Without a closing quote the text is taken literally, with its opening quote and backslashes.
    return rest.toString();
}

} // namespace

SettingsFile SettingsFile::parse(const QByteArray& text) {
    SettingsFile settings;
    QString section;
    const QString all = QString::fromUtf8(text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text);
    for (QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.front() == QLatin1Char(';') || trimmed.front() == QLatin1Char('#'))
            continue;
        if (trimmed.front() == QLatin1Char('[')) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // A header without ']' is ignored, and the previous section stays in force.
            if (close > 0)
                section = trimmed.mid(1, close - 1).toString();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.left(eq).trimmed().isEmpty())
            continue;
        // Of repeated keys, the last one counts.
        settings.values_.insert(keyOf(section, line.left(eq).toString()), valueOf(line.mid(eq + 1)));
    }
    return settings;
}

SettingsFile SettingsFile::read(const QString& path) {
    QString error;
    // The message is dropped here, so an unreadable file looks like an empty one.
    return read(path, &error);
}

SettingsFile SettingsFile::read(const QString& path, QString* error, bool* missing) {
    QByteArray text;
    error->clear();
    if (!readRegularFile(path, kSmallFileLimit, &text, error, missing))
        return {};
    return parse(text);
}

QString SettingsFile::value(const QString& section, const QString& key, const QString& def) const {
    return values_.value(keyOf(section, key), def);
}

bool SettingsFile::contains(const QString& section, const QString& key) const {
    return values_.contains(keyOf(section, key));
}

} // namespace corvanta::core
