// The settings-file reader on arbitrary files, and one property: a value line keeps its whole value,
// whatever characters it holds (a password with ';' or '#' is not cut).

#include "fuzz_check.h"

#include <corvanta/core/settingsfile.h>

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

using corvanta::core::SettingsFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const SettingsFile any = SettingsFile::parse(text);
    any.value(QStringLiteral("database"), QStringLiteral("role_password"));

    // The first line of the input as the value of a key.
    QByteArray line = text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n'));
    line.replace('\r', ' ');
    // Decoded after other text, as in the file: a byte order mark there is a character of the value.
    const QString expected = QString::fromUtf8("=" + line).mid(1).trimmed();
    const SettingsFile one = SettingsFile::parse("[database]\nrole_password=" + line + "\n");
    FUZZ_CHECK(one.contains(QStringLiteral("DATABASE"), QStringLiteral("Role_Password")));
    // A value in quotes follows the quoting rules; every other value is the line as written.
    if (!expected.startsWith(QLatin1Char('"')))
        FUZZ_CHECK(one.value(QStringLiteral("database"), QStringLiteral("role_password")) == expected);
    return 0;
}
