#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace corvanta::core {

//! An installation settings file (corvanta.ini): "[section]" lines and "key=value" lines, UTF-8.
//! A comment is a line of its own whose first non-blank character is ';' or '#'. A value is the whole
//! rest of its line after the first '=', without the blanks around it, so ';', '#' and quotes inside
//! it belong to it (a password may hold any of them). A value written in double quotes keeps its
//! blanks, with \" standing for a quote and \\ for a backslash; text after the closing quote, or a
//! quote never closed, makes the value the literal rest of the line. Sections and keys are matched
//! without regard to case; a key given twice keeps its last value; lines of no other form are ignored.
class SettingsFile {
public:
    SettingsFile() = default;
    //! The settings in text.
    static SettingsFile parse(const QByteArray& text);
    //! The settings of the file at path; empty when it cannot be read.
    static SettingsFile read(const QString& path);
    //! The same, telling why the file could not be read in *error (empty when it was read): it must be
    //! a regular file of at most 4 MiB (a FIFO or a device is refused, never waited on). *missing, when
    //! given, tells that nothing is at the path.
    static SettingsFile read(const QString& path, QString* error, bool* missing = nullptr);

    //! The value of key in section, or def when it is absent.
    QString value(const QString& section, const QString& key, const QString& def = QString()) const;
    //! True when key is given in section (even with an empty value).
    bool contains(const QString& section, const QString& key) const;

private:
    QHash<QString, QString> values_; // by "section\nkey", lower case
};

} // namespace corvanta::core
