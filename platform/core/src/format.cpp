#include <corvanta/core/format.h>

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvanta::core {

FormatSettings& formatSettings() {
    static FormatSettings settings;
    return settings;
}

namespace {

// Decimal digits of |value| rounded half up to `decimals` places, taken from its 15 significant
// digits, so that amounts such as 2.675 round the way a clerk expects and not by binary accident.
struct Digits {
    QString integer;  // no leading zeros; "0" for zero
    QString fraction; // exactly `decimals` digits
};

Digits decimalDigits(double value, int decimals) {
    value = std::fabs(value);
    Digits d;
    if (!std::isfinite(value)) {
        d.integer = QStringLiteral("0");
        d.fraction = QString(decimals, QLatin1Char('0'));
        return d;
    }
    // Every amount a page prints comes through here: the digits are worked on as bytes, not as strings.
    // printf's "%.14e" digits, without its locale and format parsing.
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14).ptr = '\0';
    // buf: "d.dddddddddddddde[+-]XX"
    QVarLengthArray<char, 64> all;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            all.append(*p);
    const int exp = *p == 'e' ? std::atoi(p + 1) : 0;
    // Value = 0.mant * 10^(exp+1); the decimal point sits after pointPos digits of mant.
    qsizetype pointPos = exp + 1;
    if (pointPos < 0) {
        all.insert(all.begin(), -pointPos, '0');
        pointPos = 0;
    }
    if (pointPos > all.size())
        all.insert(all.end(), pointPos - all.size(), '0');
    const qsizetype fraction = all.size() - pointPos;
    if (fraction < decimals)
        all.insert(all.end(), decimals - fraction, '0');
    const bool roundUp = fraction > decimals && all[pointPos + decimals] >= '5';
    all.resize(pointPos + decimals);
    if (roundUp) {
        qsizetype i = all.size() - 1;
        while (i >= 0) {
            if (all[i] == '9') {
                all[i] = '0';
                --i;
            } else {
                ++all[i];
                break;
            }
        }
        if (i < 0) {
            all.insert(all.begin(), '1');
            ++pointPos;
        }
    }
    qsizetype start = 0;
    while (start + 1 < pointPos && all[start] == '0')
        ++start;
    d.integer =
        pointPos > 0 ? QString::fromLatin1(all.data() + start, pointPos - start) : QStringLiteral("0");
    d.fraction = QString::fromLatin1(all.data() + pointPos, decimals);
    return d;
}

QStringList splitSections(const QString& mask) {
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

struct SectionInfo {
    bool hasPlaceholder = false;
    bool grouping = false;
    int minInt = 0;      // placeholders from the first '0' to the decimal point
    int decimals = 0;    // placeholders after the point
    int minDecimals = 0; // up to the last '0' after the point
};

SectionInfo analyse(const QString& s) {
    SectionInfo info;
    QChar quote;
    bool afterPoint = false;
    bool seenZero = false;
    int intPlaceholdersFromZero = 0;
    int decPos = 0;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            info.hasPlaceholder = true;
            if (afterPoint) {
                ++decPos;
                info.decimals = decPos;
                if (c == QLatin1Char('0'))
                    info.minDecimals = decPos;
            } else {
                if (c == QLatin1Char('0'))
                    seenZero = true;
                if (seenZero)
                    ++intPlaceholdersFromZero;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            info.grouping = true;
        }
    }
    info.minInt = intPlaceholdersFromZero;
    return info;
}

QString group(const QString& digits, QChar sep) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += sep;
    }
    return out;
}

QString render(const QString& section, const SectionInfo& info, const Digits& d, const FormatSettings& fs) {
    QString intDigits = d.integer;
    if (intDigits == QLatin1String("0") && info.minInt == 0)
        intDigits.clear();
    if (intDigits.size() < info.minInt)
        intDigits = QString(info.minInt - intDigits.size(), QLatin1Char('0')) + intDigits;
    if (info.grouping)
        intDigits = group(intDigits, fs.thousandSeparator);
    QString frac = d.fraction;
    while (frac.size() > info.minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    QString out;
    QChar quote;
    bool afterPoint = false;
    bool intEmitted = false;
    int fracIndex = 0;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (!afterPoint) {
            if (placeholder) {
                if (!intEmitted) {
                    out += intDigits;
                    intEmitted = true;
                }
            } else if (c == QLatin1Char('.')) {
                if (!intEmitted) {
                    out += intDigits;
                    intEmitted = true;
                }
                afterPoint = true;
                if (!frac.isEmpty())
                    out += fs.decimalSeparator;
            } else if (c != QLatin1Char(',')) {
                out += c;
            }
        } else {
            if (placeholder) {
                if (fracIndex < frac.size())
                    out += frac[fracIndex];
                ++fracIndex;
            } else if (c != QLatin1Char(',')) {
                out += c;
            }
        }
    }
    return out;
}

} // namespace

QString formatFloat(const QString& mask, double value, const FormatSettings& fs) {
    if (mask.isEmpty())
        return floatToStr(value, fs);
    QString positive = mask;
    QString negative;
    QString zero;
    if (mask.contains(QLatin1Char(';'))) {
        const QStringList sections = splitSections(mask);
        positive = sections.value(0);
        negative = sections.size() > 1 ? sections[1] : QString();
        zero = sections.size() > 2 ? sections[2] : QString();
    }

    const bool isNegative = value < 0;
    QString section = positive;
    bool addMinus = false;
    if (isNegative && !negative.isEmpty())
        section = negative;
    else if (isNegative)
        addMinus = true;

    SectionInfo info = analyse(section);
    Digits d = decimalDigits(value, info.decimals);
    const bool roundsToZero =
        d.integer == QLatin1String("0") &&
        std::all_of(d.fraction.cbegin(), d.fraction.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    if (roundsToZero && !zero.isEmpty()) {
        section = zero;
        info = analyse(section);
        d = decimalDigits(0.0, info.decimals);
        addMinus = false;
    }
    if (!info.hasPlaceholder)
        return render(section, info, d, fs);
    QString out = render(section, info, d, fs);
    if (addMinus && !roundsToZero)
        out.prepend(QLatin1Char('-'));
    return out;
}

double roundDecimal(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    if (decimals < 0) {
        const double scale = std::pow(10.0, -decimals);
        return roundDecimal(decimal15(value) / scale, 0) * scale;
    }
    const Digits d = decimalDigits(value, decimals);
    const QString text = d.fraction.isEmpty() ? d.integer : d.integer + QLatin1Char('.') + d.fraction;
    const double r = text.toDouble();
    return value < 0 ? -r : r;
}

double decimal15(double value) {
    if (!std::isfinite(value) || value == 0)
        return value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    return std::strtod(buf, nullptr);
}

QString floatToStr(double value, const FormatSettings& fs) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // "1.5e+20" -> "1,5E+20"
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const QChar sign = exp[0];
        exp = exp.mid(1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        s = mant + QLatin1Char('E') + sign + exp;
    }
    s.replace(QLatin1Char('.'), fs.decimalSeparator);
    return s;
}

std::optional<double> strToFloat(const QString& text, const FormatSettings& fs) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QString c;
    c.reserve(t.size());
    int i = 0;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        c += t[i++];
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch.isDigit() && ch.unicode() < 128) {
            c += ch;
            digits = true;
        } else if (ch == fs.decimalSeparator && !point) {
            c += QLatin1Char('.');
            point = true;
        } else if ((ch == QLatin1Char('e') || ch == QLatin1Char('E')) && digits) {
            c += QLatin1Char('e');
            ++i;
            if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
                c += t[i++];
            bool expDigits = false;
            for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
                c += t[i];
                expDigits = true;
            }
            if (!expDigits || i != t.size())
                return std::nullopt;
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<qint64> strToInt(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        const bool sign = i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'));
        if (!sign && !(c.isDigit() && c.unicode() < 128))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {
const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                   "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
const char* const kShortDays[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
const char* const kLongDays[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                 "sexta-feira",   "sábado",      "domingo"};

int runLength(const QString& f, int i) {
    const QChar c = f[i].toLower();
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}

QString pad(int v, int width) {
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}
} // namespace

QString formatDateTime(const QString& format, const QDateTime& dt, const FormatSettings& fs) {
    const QDate date = dt.date();
    const QTime time = dt.time();
    QString out;
    bool lastWasHour = false;
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        const int n = runLength(format, i);
        if (lc == QLatin1Char('d')) {
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += pad(date.day(), 2);
            else if (n == 3)
                out += QString::fromUtf8(kShortDays[date.dayOfWeek() - 1]);
            else if (n == 4)
                out += QString::fromUtf8(kLongDays[date.dayOfWeek() - 1]);
            else
                out += formatDateTime(fs.shortDateFormat, dt, fs);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            } else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += pad(date.month(), 2);
            else if (n == 3)
                out += QString::fromUtf8(kShortMonths[date.month() - 1]);
            else
                out += QString::fromUtf8(kLongMonths[date.month() - 1]);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            int h = time.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : pad(h, 2);
            i += n;
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += n == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            out += n >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
            i += n;
            lastWasHour = false;
        } else if (lc == QLatin1Char('c') && n == 1) {
            out += dateTimeToStr(dt, fs);
            i += 1;
        } else if (c == QLatin1Char('/')) {
            out += fs.dateSeparator;
            ++i;
        } else if (c == QLatin1Char(':')) {
            out += fs.timeSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString dateTimeToStr(const QDateTime& dt, const FormatSettings& fs) {
    if (!dt.isValid())
        return QString();
    QString s = formatDateTime(fs.shortDateFormat, dt, fs);
    if (dt.time() != QTime(0, 0))
        s += QLatin1Char(' ') + formatDateTime(fs.longTimeFormat, dt, fs);
    return s;
}

std::optional<QDate> strToDate(const QString& text, const FormatSettings& fs) {
    // The order of day, month and year follows the short date format.
    QString order;
    for (QChar c : fs.shortDateFormat.toLower()) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    }
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    const QStringList parts = text.trimmed().split(fs.dateSeparator);
    if (parts.size() != 3)
        return std::nullopt;
    int d = 0, m = 0, y = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        if (!ok || parts[i].trimmed().isEmpty())
            return std::nullopt;
        const QChar which = order[i];
        if (which == QLatin1Char('d'))
            d = v;
        else if (which == QLatin1Char('m'))
            m = v;
        else {
            y = v;
            if (parts[i].trimmed().size() <= 2)
                y += y < 50 ? 2000 : 1900;
        }
    }
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace corvanta::core
