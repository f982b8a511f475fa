/*
 * Converts numbers and dates to text and back by Oracle masks, and does date arithmetic.
 * parseDateMask splits a date mask into elements, which formatDate prints and parseDate reads in
 * mask order; parseNumberMask fills a NumberMask that formatNumber can use for many values. The
 * check functions return the part of a mask or unit they don't accept, or an empty string when
 * there is none. parseStoredDate and storedDate link DateTime with the text form of stored dates.
 * Month and day names are Portuguese, and numberText writes a decimal comma.
 */
#include "oracle_format.h"

#include "decimal.h"

#include <corvanta/core/format.h>

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace corvanta::db::dialect::oracle {

namespace {

const char* const kMonths[12] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                 "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMon[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                              "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kDays[7] = {"SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA",
                              "SEXTA-FEIRA",   "SÁBADO",      "DOMINGO"};
const char* const kDy[7] = {"SEG", "TER", "QUA", "QUI", "SEX", "SÁB", "DOM"};

// The elements of a date mask, longest first so that "HH24" wins over "HH".
const char* const kDateElements[] = {"MONTH", "YYYY", "RRRR", "HH24", "HH12", "YY", "RR", "MM",
                                     "MON",   "DDD",  "DD",   "DY",   "DAY",  "HH", "MI", "SS",
                                     "AM",    "PM",   "FM",   "WW",   "Q",    "D"};

struct DateElement {
    QString name;    // upper case element, or empty for literal text
    QString literal; // text printed as is
    QString written; // as written, for the letter case of names
};

// Splits a mask from left to right and stops at the first piece it doesn't know, which goes to bad
// if the caller asked for it: XYZ for DDXYZ. Elements found before that stay in out, so out counts
// only when the result is true. An empty mask is accepted and gives no elements.
bool parseDateMask(const QString& mask, std::vector<DateElement>& out, QString* bad) {
    int i = 0;
    while (i < mask.size()) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('"')) {
            const int end = mask.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote, the rest of the mask is the bad part.
            if (end < 0) {
                if (bad)
                    *bad = mask.mid(i);
                return false;
            }
            out.push_back({QString(), mask.mid(i + 1, end - i - 1), QString()});
            i = end + 1;
            continue;
        }
        // Punctuation stands for itself, one element per character. Letters and digits outside
        // quotes have to form a known element.
        if (!c.isLetter() && !c.isDigit()) {
            out.push_back({QString(), QString(c), QString()});
            ++i;
            continue;
        }
        bool found = false;
        // The first match wins, so in kDateElements an element has to come before its own
        // prefixes. With DD ahead of DDD, the mask DDD would be read as DD followed by D.
        for (const char* e : kDateElements) {
            const QString el = QString::fromLatin1(e);
            if (mask.mid(i, el.size()).compare(el, Qt::CaseInsensitive) == 0) {
                out.push_back({el, QString(), mask.mid(i, el.size())});
                i += int(el.size());
                found = true;
                break;
            }
        }
        if (!found) {
            if (bad) {
                int j = i;
                while (j < mask.size() && mask.at(j).isLetterOrNumber())
                    ++j;
                *bad = mask.mid(i, j - i);
            }
            return false;
        }
    }
    return true;
}

// The first two letters as written choose the case: Mon gives Jan, mon gives jan and MON gives
// JAN. It expects name in upper case, as the tables hold it.
QString caseLike(const QString& written, const QString& name) {
    if (written.size() >= 2 && written.at(0).isUpper() && written.at(1).isLower())
        return name.left(1) + name.mid(1).toLower();
    if (!written.isEmpty() && written.at(0).isLower())
        return name.toLower();
    return name;
}

// 5 in width 2 gives 05, or just 5 with fm.
QString pad(int v, int width, bool fm) {
    return fm ? QString::number(v) : QString::number(v).rightJustified(width, QLatin1Char('0'));
}

} // namespace

std::string numberText(long long v) {
    return std::to_string(v);
}

// Writes a decimal comma and no zero before it: 12.5 is 12,5 and 0.05 is ,05. decimalOf supplies
// at most 15 significant digits, so 0.1 + 0.2 prints as ,3.
std::string numberText(double v) {
    if (std::isnan(v))
        return "Nan";
    if (std::isinf(v))
        return v < 0 ? "-Inf" : "Inf";
    // Whole numbers below 10^15 go out as integers. This also takes care of zero, and -0.0 prints
    // as 0.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    // The decimal the value's shortest text writes: every arithmetic here is decimal, so no binary noise
    // reaches a value, and a 16th or 17th digit is the value's own.
    const std::optional<Decimal> dec = decimalOf(std::fabs(v));
    // Exponent 0 makes decimalText return the bare digits. exp is then the power of ten of the
    // first one: 125 × 10^-1 gives -1 + 3 - 1 = 1, so two digits stand before the comma.
    std::string digits = decimalText(Decimal{dec->coef, 0, false});
    const int exp = dec->exp + int(digits.size()) - 1;
    std::string out;
    if (exp >= 0) {
        std::string ip = digits.substr(0, std::min<size_t>(digits.size(), size_t(exp) + 1));
        while (ip.size() < size_t(exp) + 1)
            ip += '0';
        std::string fp = digits.size() > size_t(exp) + 1 ? digits.substr(size_t(exp) + 1) : std::string();
        out = fp.empty() ? ip : ip + "," + fp;
    } else {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal plus a temporary string.
        out.assign(1, ',');
        out.append(size_t(-exp - 1), '0');
        out += digits;
    }
    // Beyond 40 characters the text becomes one digit, a comma, the rest and an exponent of at
    // least two digits: 1.5 × 10^45 gives 1,5E+45. The sign is added later and isn't counted.
    if (out.size() > 40) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) {
            out += ',';
            out.append(digits, 1);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%+03d", exp);
        out += e;
    }
    return v < 0 ? "-" + out : out;
}

// FM and the sign are taken off in the same order as in parseNumberMask. The two have to stay in
// step, because the parser does no checking of its own.
QString checkNumberMask(const QString& maskIn) {
    QString mask = maskIn.toUpper();
    if (mask.startsWith(QLatin1String("FM")))
        mask = mask.mid(2);
    if (mask.startsWith(QLatin1Char('S')))
        mask = mask.mid(1);
    else if (mask.endsWith(QLatin1String("MI")))
        mask.chop(2);
    else if (mask.endsWith(QLatin1Char('S')))
        mask.chop(1);
    // FM or a sign alone is no mask. An empty answer would mean valid, so an empty input is
    // reported as a pair of quotes.
    if (mask.isEmpty())
        return maskIn.isEmpty() ? QStringLiteral("''") : maskIn;
    bool decimal = false;
    for (const QChar c : mask) {
        if (c == QLatin1Char('9') || c == QLatin1Char('0'))
            continue;
        if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (decimal)
                return QString(c);
            decimal = true;
            continue;
        }
        // Group separators are accepted only before the decimal sign, which may appear once.
        if ((c == QLatin1Char(',') || c == QLatin1Char('G')) && !decimal)
            continue;
        return QString(c);
    }
    return {};
}

// Expects a mask that checkNumberMask accepts. S999G990D00 sets signLead, intMask 999G990,
// fracMask 00, a decimal comma, nInt 6, firstZero 5 and width 11.
NumberMask parseNumberMask(const std::string& maskIn) {
    NumberMask m;
    std::string mask;
    for (char c : maskIn)
        mask += char(std::toupper(static_cast<unsigned char>(c)));
    if (mask.rfind("FM", 0) == 0) {
        m.fm = true;
        mask.erase(0, 2);
    }
    if (!mask.empty() && mask.front() == 'S') {
        m.signLead = true;
        mask.erase(0, 1);
    } else if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, "MI") == 0) {
        m.mi = true;
        mask.resize(mask.size() - 2);
    } else if (!mask.empty() && mask.back() == 'S') {
        m.signTrail = true;
        mask.pop_back();
    }
    const size_t dec = mask.find_first_of(".D");
    m.intMask = dec == std::string::npos ? mask : mask.substr(0, dec);
    if (dec != std::string::npos) {
        m.hasDec = true;
        m.decChar = mask[dec] == 'D' ? ',' : '.';
        m.fracMask = mask.substr(dec + 1);
    }
    for (char c : m.intMask)
        if (c == '9' || c == '0') {
            // firstZero counts digit places and not characters, so in 9G990 it is 3.
            if (c == '0' && m.firstZero < 0)
                m.firstZero = m.nInt;
            ++m.nInt;
        }
    // The terms cancel out to the length of the mask without its sign plus one column for the
    // sign, in each sign form: 999D99 gives 7.
    m.width = int(mask.size()) + 1 + (m.mi ? 1 : 0) - ((m.signLead || m.signTrail || m.mi) ? 1 : 0) +
              ((m.signLead || m.signTrail) ? 1 : 0);
    return m;
}

// Rounds the value, writes its digits with snprintf and lays them over the places of the mask,
// aligned to the right. The sign goes in last, because its position depends on the blanks before
// the digits.
std::string formatNumber(double v, const NumberMask& m) {
    const int nFrac = int(m.fracMask.size());
    // The common "FM000000" of codes: plain zero padding of a whole number that fits.
    if (m.fm && !m.hasDec && !m.signLead && !m.signTrail && !m.mi && m.firstZero == 0 &&
        m.intMask.find_first_not_of('0') == std::string::npos && v >= 0 && v == std::floor(v) &&
        m.nInt < 18 && v < std::pow(10.0, m.nInt)) {
        // FM000000 turns 123 into 000123. Fewer than 18 places keep the value within long long.
        char out[32];
        const int n = std::snprintf(out, sizeof out, "%0*lld", m.nInt, static_cast<long long>(v));
        return std::string(out, size_t(n));
    }
    // Oracle's NUMBER is decimal: round the value its 15 significant digits write, half away from zero.
    v = core::roundDecimal(v, nFrac);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", nFrac, std::fabs(v));
    const char* dot = std::strchr(buf, '.');
    std::string intDigits(buf, dot ? size_t(dot - buf) : std::strlen(buf));
    const std::string fracDigits = dot ? std::string(dot + 1) : std::string();
    // A negative value that rounds to zero loses its minus, as no digit from 1 to 9 is left in the
    // text.
    const bool negative = v < 0 && std::strpbrk(buf, "123456789") != nullptr;
    // The lone 0 is dropped so that 0.5 under 99D9 shows ,5. A zero before the decimal sign
    // appears only if the mask has a 0 place.
    if (intDigits == "0")
        intDigits.clear();
    // Too many integer digits fill the whole width: 1234 under 999 gives ####.
    if (int(intDigits.size()) > m.nInt)
        return std::string(size_t(m.width), '#');
    std::string body;
    int k = 0;
    bool printedAny = false;
    const int start = m.nInt - int(intDigits.size());
    // Without a 0 place and without decimals, zero would print nothing at all, so the last place
    // shows it.
    const bool zeroOnly = intDigits.empty() && m.firstZero < 0 && nFrac == 0;
    for (char c : m.intMask) {
        if (c == '9' || c == '0') {
            // A place prints once the number reaches it or from the first 0 of the mask on. 42
            // under 9990 has start 2 and gives two blanks and 42; 5 under 0999 has start 3 and
            // gives 0005.
            const bool printed =
                k >= start || (m.firstZero >= 0 && k >= m.firstZero) || (zeroOnly && k == m.nInt - 1);
            if (printed) {
                body += k >= start ? intDigits[size_t(k - start)] : '0';
                printedAny = true;
            } else {
                body += ' ';
            }
            ++k;
        } else {
            // Before the first digit a separator becomes a blank, which keeps the column: 5 under
            // 9G999 shows no stray point.
            body += printedAny ? (c == 'G' ? '.' : ',') : ' ';
        }
    }
    if (m.hasDec) {
        body += m.decChar;
        size_t keep = fracDigits.size();
        // FM drops trailing zeros in 9 places and stops at a 0 place: 12.5 gives 12,5 under
        // FM990D99 and 12,50 under FM990D00. The decimal sign stays even when no digit follows it.
        if (m.fm)
            while (keep > 0 && m.fracMask[keep - 1] == '9' && fracDigits[keep - 1] == '0')
                --keep;
        body.append(fracDigits, 0, keep);
    }
    std::string out;
    if (m.mi || m.signTrail) {
        out = body + (negative ? '-' : (m.signTrail ? '+' : ' '));
    } else {
        // The sign stands right before the first printed character and not at the left edge: -42
        // under 999 is one blank and then -42.
        const size_t first = body.find_first_not_of(' ');
        const size_t at = first == std::string::npos ? body.size() : first;
        out = body.substr(0, at) + (negative ? '-' : (m.signLead ? '+' : ' ')) + body.substr(at);
    }
    if (m.fm) {
        const size_t b = out.find_first_not_of(' '), e = out.find_last_not_of(' ');
        out = b == std::string::npos ? std::string() : out.substr(b, e - b + 1);
    }
    return out;
}

QString formatNumber(double v, const QString& mask) {
    return QString::fromStdString(formatNumber(v, parseNumberMask(mask.toStdString())));
}

// Recognises a date mask by pieces that number masks don't have. MI means minutes in a date but a
// trailing sign in 999MI, so by itself it counts only when the mask doesn't end in it; HH24:MI
// still passes through HH.
bool isDateMask(const QString& mask) {
    const QString m = mask.toUpper();
    static const char* const marks[] = {"YY", "RR", "MM",  "DD", "HH", "MON",
                                        "SS", "DY", "DAY", "AM", "PM", "/"};
    for (const char* x : marks)
        if (m.contains(QLatin1String(x)))
            return true;
    return m.contains(QLatin1String("MI")) && !m.endsWith(QLatin1String("MI"));
}

QString checkDateMask(const QString& mask) {
    std::vector<DateElement> els;
    QString bad;
    if (!parseDateMask(mask, els, &bad))
        return bad.isEmpty() ? mask : bad;
    return {};
}

// Takes exactly the 10 characters of 2024-03-05 or the 19 of 2024-03-05 14:30:00. The length is
// tested before num runs, because num reads t with no bound of its own. The day is compared with
// 31 whatever the month, so a caller can't take the result for a calendar date.
std::optional<DateTime> parseStoredDate(const char* t, int len) {
    auto num = [&](int at, int n, int& v) {
        v = 0;
        for (int i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            v = v * 10 + (t[i] - '0');
        }
        return true;
    };
    DateTime d;
    if (len != 10 && len != 19)
        return std::nullopt;
    if (!num(0, 4, d.year) || t[4] != '-' || !num(5, 2, d.month) || t[7] != '-' || !num(8, 2, d.day))
        return std::nullopt;
    if (len == 19 && (t[10] != ' ' || !num(11, 2, d.hour) || t[13] != ':' || !num(14, 2, d.minute) ||
                      t[16] != ':' || !num(17, 2, d.second)))
        return std::nullopt;
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59 ||
        d.second > 59)
        return std::nullopt;
    return d;
}

// With a four-digit year this is the 19-character form that parseStoredDate reads back.
std::string storedDate(const DateTime& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return buf;
}

// A mask that parseDateMask refuses gives a null string. The month has to be 1 to 12, since MON
// and MONTH use it as an index into the name tables.
QString formatDate(const DateTime& d, const QString& mask) {
    std::vector<DateElement> els;
    if (!parseDateMask(mask, els, nullptr))
        return {};
    const QDate date(d.year, d.month, d.day);
    // Qt numbers Monday 1, while kDays and kDy have it at 0. A date that is not in the calendar
    // falls back to entry 0, which keeps the index in range.
    const int dow = date.isValid() ? date.dayOfWeek() - 1 : 0;
    QString out;
    // FM works as a switch: each one in the mask turns padding off, or on again, for the elements
    // after it.
    bool fm = false;
    // Worked values: August is quarter 7 / 3 + 1 = 3, January 8 is in week 7 / 7 + 1 = 2, Sunday
    // as D is 7 % 7 + 1 = 1, and both 0 and 12 hours print as 12 under HH.
    for (const DateElement& e : els) {
        const QString& n = e.name;
        if (n.isEmpty())
            out += e.literal;
        else if (n == QLatin1String("FM"))
            fm = !fm;
        else if (n == QLatin1String("YYYY") || n == QLatin1String("RRRR"))
            out += pad(d.year, 4, fm);
        else if (n == QLatin1String("YY") || n == QLatin1String("RR"))
            out += pad(d.year % 100, 2, fm);
        else if (n == QLatin1String("MM"))
            out += pad(d.month, 2, fm);
        else if (n == QLatin1String("DD"))
            out += pad(d.day, 2, fm);
        else if (n == QLatin1String("DDD"))
            out += pad(date.dayOfYear(), 3, fm);
        else if (n == QLatin1String("D")) // the Brazilian week starts on Sunday
            out += QString::number(date.dayOfWeek() % 7 + 1);
        else if (n == QLatin1String("Q"))
            out += QString::number((d.month - 1) / 3 + 1);
        else if (n == QLatin1String("WW")) // weeks from January 1st
            out += pad((date.dayOfYear() - 1) / 7 + 1, 2, fm);
        else if (n == QLatin1String("HH24"))
            out += pad(d.hour, 2, fm);
        else if (n == QLatin1String("HH") || n == QLatin1String("HH12"))
            out += pad(d.hour % 12 == 0 ? 12 : d.hour % 12, 2, fm);
        else if (n == QLatin1String("MI"))
            out += pad(d.minute, 2, fm);
        else if (n == QLatin1String("SS"))
            out += pad(d.second, 2, fm);
        else if (n == QLatin1String("AM") || n == QLatin1String("PM"))
            out += caseLike(e.written, d.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        else if (n == QLatin1String("MON"))
            out += caseLike(e.written, QString::fromUtf8(kMon[d.month - 1]));
        else if (n == QLatin1String("MONTH")) {
            // 9 is the length of FEVEREIRO, the longest month name; DAY is padded to 13 for
            // SEGUNDA-FEIRA in the same way.
            QString m = caseLike(e.written, QString::fromUtf8(kMonths[d.month - 1]));
            out += fm ? m : m.leftJustified(9);
        } else if (n == QLatin1String("DY"))
            out += caseLike(e.written, QString::fromUtf8(kDy[dow]));
        else if (n == QLatin1String("DAY")) {
            QString m = caseLike(e.written, QString::fromUtf8(kDays[dow]));
            out += fm ? m : m.leftJustified(13);
        }
    }
    return out;
}

// Reads the text along the mask, with i as the position that skipPunct, readInt and the name
// matching all move. Elements that formatDate prints but this can't read, such as DAY, Q or WW,
// are refused. error may be null.
std::optional<DateTime> parseDate(const QString& text, const QString& mask, std::string* error) {
    // Oracle's own error for each way a text fails its mask.
    auto fail = [&](const char* why) -> std::optional<DateTime> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    std::vector<DateElement> els;
    if (!parseDateMask(mask, els, nullptr))
        return fail("ORA-01821: date format not recognized");
    DateTime d;
    // Fields that the mask leaves out keep these values, so a mask of hours and minutes alone
    // gives the first day of the current month.
    d.year = QDate::currentDate().year();
    d.month = QDate::currentDate().month();
    d.day = 1;
    bool pm = false, twelve = false;
    int i = 0;
    // Punctuation and blanks are skipped without comparing them to the mask, so 5-3-2024 reads
    // under DD/MM/YYYY.
    auto skipPunct = [&] {
        while (i < text.size() && !text.at(i).isLetterOrNumber())
            ++i;
    };
    const char* readError = nullptr;
    // Takes at most maxDigits, so 20240305 splits into 4, 2 and 2 digits under YYYYMMDD, and fewer
    // digits will do. readError is set when no digit is found, and the callers then return with it
    // at once.
    auto readInt = [&](int maxDigits, int& v) {
        skipPunct();
        int n = 0;
        v = 0;
        while (i < text.size() && n < maxDigits && text.at(i).isDigit()) {
            v = v * 10 + text.at(i).digitValue();
            ++i;
            ++n;
        }
        if (n == 0)
            readError = i >= text.size() ? "ORA-01840: input value not long enough for date format"
                                         : "ORA-01858: a non-numeric character was found where a numeric "
                                           "was expected";
        return n > 0;
    };
    for (const DateElement& e : els) {
        const QString& n = e.name;
        if (n.isEmpty() || n == QLatin1String("FM"))
            continue;
        int v = 0;
        if (n == QLatin1String("YYYY") || n == QLatin1String("RRRR")) {
            if (!readInt(4, v))
                return fail(readError);
            // Under RRRR a year below 100 gets a century: 24 is 2024 and 75 is 1975. YYYY takes 24
            // as the year 24.
            d.year = v < 100 && n == QLatin1String("RRRR") ? (v < 50 ? 2000 + v : 1900 + v) : v;
        } else if (n == QLatin1String("YY") || n == QLatin1String("RR")) {
            if (!readInt(2, v))
                return fail(readError);
            // RR has the same pivot of 50. YY keeps the century already in d.year, the current one
            // unless an earlier element changed it.
            d.year = n == QLatin1String("RR") ? (v < 50 ? 2000 + v : 1900 + v) : (d.year / 100) * 100 + v;
        } else if (n == QLatin1String("MM")) {
            if (!readInt(2, d.month))
                return fail(readError);
            if (d.month < 1 || d.month > 12) // each field is checked as it is read, as Oracle does
                return fail("ORA-01843: not a valid month");
        } else if (n == QLatin1String("DD")) {
            if (!readInt(2, d.day))
                return fail(readError);
            if (d.day < 1 || d.day > 31)
                return fail("ORA-01847: day of month must be between 1 and last day of month");
        } else if (n == QLatin1String("HH24")) {
            if (!readInt(2, d.hour))
                return fail(readError);
            if (d.hour > 23)
                return fail("ORA-01850: hour must be between 0 and 23");
        } else if (n == QLatin1String("HH") || n == QLatin1String("HH12")) {
            if (!readInt(2, d.hour))
                return fail(readError);
            // The range check and the conversion wait until the whole mask is read, because AM or
            // PM may come after the hour.
            twelve = true;
        } else if (n == QLatin1String("MI")) {
            if (!readInt(2, d.minute))
                return fail(readError);
            if (d.minute > 59)
                return fail("ORA-01851: minutes must be between 0 and 59");
        } else if (n == QLatin1String("SS")) {
            if (!readInt(2, d.second))
                return fail(readError);
            if (d.second > 59)
                return fail("ORA-01852: seconds must be between 0 and 59");
        } else if (n == QLatin1String("AM") || n == QLatin1String("PM")) {
            skipPunct();
            pm = text.mid(i, 2).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
            i += 2;
        } else if (n == QLatin1String("MON") || n == QLatin1String("MONTH")) {
            skipPunct();
            bool ok = false;
            for (int m = 0; m < 12 && !ok; ++m) {
                const QString full = QString::fromUtf8(kMonths[m]), abbr = QString::fromUtf8(kMon[m]);
                // The full name goes first, for MON as well as MONTH. Otherwise MAR would match
                // the start of MARÇO and leave ÇO behind as extra text.
                if (text.mid(i, full.size()).compare(full, Qt::CaseInsensitive) == 0) {
                    d.month = m + 1;
                    i += int(full.size());
                    ok = true;
                } else if (text.mid(i, 3).compare(abbr, Qt::CaseInsensitive) == 0) {
                    d.month = m + 1;
                    i += 3;
                    ok = true;
                }
            }
            if (!ok)
                return fail(i >= text.size() ? "ORA-01840: input value not long enough for date format"
                                             : "ORA-01843: not a valid month");
        } else {
            return fail("ORA-01821: date format not recognized");
        }
    }
    skipPunct();
    if (i < text.size())
        return fail("ORA-01830: date format picture ends before converting entire input string");
    if (twelve) {
        if (d.hour < 1 || d.hour > 12)
            return fail("ORA-01849: hour must be between 1 and 12");
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
        d.hour = d.hour % 12 + (pm ? 12 : 0);
    }
    // Has to come before the QDate test, which also refuses year 0 but would blame the day of the
    // month.
    if (d.year == 0)
        return fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    if (d.month < 1 || d.month > 12)
        return fail("ORA-01843: not a valid month");
    if (d.day < 1 || d.day > 31)
        return fail("ORA-01847: day of month must be between 1 and last day of month");
    // Day, month and year can come in any order, so only here can they be checked together: 31/02
    // passes each field check and fails this one.
    if (!QDate(d.year, d.month, d.day).isValid())
        return fail("ORA-01839: date not valid for month specified");
    if (d.hour > 23)
        return fail("ORA-01850: hour must be between 0 and 23");
    if (d.minute > 59)
        return fail("ORA-01851: minutes must be between 0 and 59");
    if (d.second > 59)
        return fail("ORA-01852: seconds must be between 0 and 59");
    return d;
}

// Works in seconds, so fractions of a day count. UTC has no daylight saving changes, which keeps
// each day at 86400 seconds, and rounding stops a binary fraction such as 1.0 / 24 from costing a
// second.
DateTime addDays(const DateTime& d, double days) {
    const QDateTime base(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second), Qt::UTC);
    const QDateTime r = base.addSecs(qint64(std::llround(days * 86400.0)));
    return {r.date().year(), r.date().month(),  r.date().day(),
            r.time().hour(), r.time().minute(), r.time().second()};
}

// Gives a minus b: positive when a is the later one, and 1.5 for 36 hours.
double daysBetween(const DateTime& a, const DateTime& b) {
    const QDateTime x(QDate(a.year, a.month, a.day), QTime(a.hour, a.minute, a.second), Qt::UTC);
    const QDateTime y(QDate(b.year, b.month, b.day), QTime(b.hour, b.minute, b.second), Qt::UTC);
    return double(y.secsTo(x)) / 86400.0;
}

namespace {

enum class Unit { None, Year, Quarter, Month, Day, Hour, Minute, IsoWeek };

// Ignores case and outer blanks. Empty text means Day, and None stands for a text that is no known
// unit, which checkDateUnit then hands back.
Unit dateUnit(const QString& unitIn) {
    const QString u = unitIn.trimmed().toUpper();
    static const QStringList years = {QStringLiteral("SYYYY"), QStringLiteral("YYYY"), QStringLiteral("YEAR"),
                                      QStringLiteral("SYEAR"), QStringLiteral("YYY"),  QStringLiteral("YY"),
                                      QStringLiteral("Y"),     QStringLiteral("RRRR"), QStringLiteral("RR")};
    if (u.isEmpty() || u == QLatin1String("DD") || u == QLatin1String("DDD") || u == QLatin1String("J"))
        return Unit::Day;
    if (years.contains(u))
        return Unit::Year;
    if (u == QLatin1String("Q"))
        return Unit::Quarter;
    if (u == QLatin1String("MM") || u == QLatin1String("MON") || u == QLatin1String("MONTH") ||
        u == QLatin1String("RM"))
        return Unit::Month;
    if (u == QLatin1String("HH") || u == QLatin1String("HH12") || u == QLatin1String("HH24"))
        return Unit::Hour;
    if (u == QLatin1String("MI"))
        return Unit::Minute;
    if (u == QLatin1String("IW"))
        return Unit::IsoWeek;
    return Unit::None;
}

DateTime fromQt(const QDate& d) {
    return {d.year(), d.month(), d.day(), 0, 0, 0};
}

} // namespace

QString checkDateUnit(const QString& unit) {
    return dateUnit(unit) == Unit::None ? unit : QString();
}

std::optional<DateTime> truncDate(const DateTime& d, const QString& unit) {
    // Starts from midnight of the same day, so each case only resets or restores what differs from
    // that.
    DateTime r{d.year, d.month, d.day, 0, 0, 0};
    switch (dateUnit(unit)) {
    case Unit::None:
        return std::nullopt;
    case Unit::Year:
        r.month = 1;
        r.day = 1;
        return r;
    case Unit::Quarter:
        // Integer division finds the first month of the quarter: August gives 7 / 3 * 3 + 1 = 7.
        r.month = (d.month - 1) / 3 * 3 + 1;
        r.day = 1;
        return r;
    case Unit::Month:
        r.day = 1;
        return r;
    case Unit::Day:
        return r;
    case Unit::Hour:
        r.hour = d.hour;
        return r;
    case Unit::Minute:
        r.hour = d.hour;
        r.minute = d.minute;
        return r;
    case Unit::IsoWeek: {
        const QDate q(d.year, d.month, d.day);
        // Back to Monday, which is 1 in Qt: a Wednesday moves by 1 - 3 = -2 days, across the end
        // of a month or year if need be.
        return fromQt(q.addDays(1 - q.dayOfWeek()));
    }
    }
    return std::nullopt;
}

// Truncates first and then moves one unit forward if d lies in its upper half. IW gives nullopt
// here although truncDate accepts it, so a unit that passes checkDateUnit may still have no
// rounding.
std::optional<DateTime> roundDate(const DateTime& d, const QString& unit) {
    std::optional<DateTime> r = truncDate(d, unit);
    if (!r)
        return r;
    const QDate q(r->year, r->month, r->day);
    switch (dateUnit(unit)) {
    case Unit::Year:
        if (d.month >= 7)
            return fromQt(q.addYears(1));
        return r;
    case Unit::Quarter:
        // The turning point is the 16th of the second month: August 16 goes to October 1, August
        // 15 back to July 1.
        if (d.month - r->month == 2 || (d.month - r->month == 1 && d.day >= 16))
            return fromQt(q.addMonths(3));
        return r;
    case Unit::Month:
        if (d.day >= 16)
            return fromQt(q.addMonths(1));
        return r;
    case Unit::Day:
        if (d.hour >= 12)
            return fromQt(q.addDays(1));
        return r;
    case Unit::Hour:
        // addDays carries over midnight, so 23:30 becomes 0:00 of the next day.
        if (d.minute >= 30)
            return addDays(*r, 1.0 / 24);
        return r;
    case Unit::Minute:
        if (d.second >= 30)
            return addDays(*r, 1.0 / 1440);
        return r;
    case Unit::IsoWeek:
    case Unit::None:
        break;
    }
    return std::nullopt;
}

// Keeps the time of day. The month length is looked up from day 1, so the day in d has no
// influence; February 2024 gives 29.
DateTime lastDay(const DateTime& d) {
    DateTime r = d;
    r.day = QDate(d.year, d.month, 1).daysInMonth();
    return r;
}

// A comma is taken as the decimal sign, so 12,5 is 12.5. With a thousands point, as in 1.234,56,
// two points result and the answer is nullopt.
std::optional<double> parseNumber(const QString& textIn) {
    QString t = textIn.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.contains(QLatin1Char(',')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Compares only the three-letter beginning, so SEG and segunda-feira both give 1. The result runs
// from Monday 1 to Sunday 7, as in QDate::dayOfWeek. Accents count: Saturday has to begin with
// SÁB.
std::optional<int> weekdayOf(const QString& name) {
    const QString up = name.toUpper();
    for (int i = 0; i < 7; ++i)
        if (up.startsWith(QString::fromUtf8(kDy[i])))
            return i + 1;
    return std::nullopt;
}

QString defaultDateMask() {
    return QStringLiteral("DD/MM/YYYY");
}

} // namespace corvanta::db::dialect::oracle
