#pragma once
// Oracle's regular expressions (POSIX ERE with Oracle's extensions) read into QRegularExpression (PCRE2).
// What PCRE2 would read otherwise is refused by name, never run with another meaning.

#include <QRegularExpression>
#include <QString>

namespace corvanta::db::dialect::oracle {

enum class RegexUse { Test, Position }; // REGEXP_LIKE; REGEXP_SUBSTR, REGEXP_INSTR, REGEXP_REPLACE

struct Regex {
    QRegularExpression re;
    int groups = 0;
    //! Empty when usable; else Oracle's error ("ORA-12725: ...") or "Construção SQL não suportada ...".
    QString error;
};

//! Reads an Oracle pattern with its match parameter ("icnm"; empty for the default: case-sensitive).
Regex compileRegex(const QString& pattern, const QString& matchParam, RegexUse use);

} // namespace corvanta::db::dialect::oracle
