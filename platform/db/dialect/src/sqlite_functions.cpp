#include <corvanta/db/dialect/dialect.h>

#include "oracle_format.h"

#include <corvanta/core/format.h>

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

namespace corvanta::db::dialect {

namespace {

using namespace oracle;

std::optional<DateTime> dateOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return parseStoredDate(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Oracle's implicit conversion of a value to text.
std::string textOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return numberText(static_cast<long long>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    case SQLITE_NULL:
        return {};
    default: // a text stays as it is, whatever it looks like: dates are converted by their type
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                           size_t(sqlite3_value_bytes(v)));
    }
}

// Text of a value without date formatting (for functions that take a character argument).
QString qtextOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT || sqlite3_value_type(v) == SQLITE_BLOB)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    return QString::fromStdString(textOf(v));
}

// Oracle's implicit conversion of text to a number (decimal character ",", or "." in a text without ",").
bool numberOf(sqlite3_value* v, double& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_NULL:
        return false;
    default: {
        const std::optional<double> x = parseNumber(qtextOf(v));
        out = x.value_or(0);
        return x.has_value();
    }
    }
}

// Oracle's VARCHAR2 in SQL holds 4,000 bytes; a longer text result is an error there, and here.
constexpr size_t kMaxText = 4000;

void textTooLong(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too long (4000 bytes)", -1);
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    if (s.empty())
        sqlite3_result_null(ctx); // Oracle has no empty text: it is null
    else if (s.size() > kMaxText)
        textTooLong(ctx);
    else
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}
void resultText(sqlite3_context* ctx, const QString& s) {
    resultText(ctx, s.toStdString());
}

void resultNumber(sqlite3_context* ctx, double v) {
    if (v == std::floor(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

// ORA-01722 naming the text that is no number, as the server does in its message.
void invalidNumber(sqlite3_context* ctx, sqlite3_value* v = nullptr) {
    std::string msg = "ORA-01722: invalid number";
    if (v && sqlite3_value_type(v) == SQLITE_TEXT)
        msg += ": '" + qtextOf(v).left(60).toStdString() + "'";
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

void notADate(sqlite3_context* ctx, sqlite3_value* v, const QString& mask) {
    const std::string msg = "ORA-01858: a non-numeric character was found where a numeric was expected: '" +
                            qtextOf(v).left(60).toStdString() + "' (" + mask.toStdString() + ")";
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

void yearOutOfRange(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0", -1);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// POWER and EXP: a result beyond the double's range is Oracle's numeric overflow, never Inf.
template <bool Power> void oraPowerExp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    double a = 0, b = 0;
    if (!numberOf(argv[0], a) || (Power && !numberOf(argv[1], b))) {
        invalidNumber(ctx, !numberOf(argv[0], a) ? argv[0] : argv[1]);
        return;
    }
    const double r = Power ? std::pow(a, b) : std::exp(a);
    if (std::isnan(r)) {
        sqlite3_result_error(ctx, "ORA-01428: argument is out of range", -1);
        return;
    }
    if (std::isinf(r)) {
        sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
        return;
    }
    resultNumber(ctx, r);
}

void oraSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    // Cached per second: the report calls it once per row.
    thread_local std::time_t cachedAt = 0;
    thread_local char cached[20];
    const std::time_t now = std::time(nullptr);
    if (now != cachedAt) {
        std::tm tm{};
        localtime_r(&now, &tm);
        std::strftime(cached, sizeof cached, "%Y-%m-%d %H:%M:%S", &tm);
        cachedAt = now;
    }
    sqlite3_result_text(ctx, cached, 19, SQLITE_TRANSIENT);
}

void oraUser(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* fn = static_cast<std::function<QString()>*>(sqlite3_user_data(ctx));
    resultText(ctx, (*fn) ? (*fn)() : QString());
}

void oraConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i) {
        sqlite3_value* v = argv[i];
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL)
            continue;
        if (type == SQLITE_TEXT) {
            out.append(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
        } else {
            out += textOf(v);
        }
    }
    resultText(ctx, out);
}

void oraToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (argc == 1) {
        resultText(ctx, textOf(v));
        return;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        if (auto* parsed = static_cast<NumberMask*>(sqlite3_get_auxdata(ctx, 1))) {
            resultText(ctx, formatNumber(sqlite3_value_double(v), *parsed));
            return;
        }
    }
    const QString mask = qtextOf(argv[1]);
    if (auto d = dateOf(v)) {
        if (!checkDateMask(mask).isEmpty()) {
            sqlite3_result_error(ctx, "ORA-01821: date format not recognized", -1);
            return;
        }
        resultText(ctx, formatDate(*d, mask));
        return;
    }
    double x = 0;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        x = sqlite3_value_double(v);
    else if (!numberOf(v, x)) {
        invalidNumber(ctx);
        return;
    }
    // The mask is nearly always a literal: take it apart once per statement.
    auto* parsed = static_cast<NumberMask*>(sqlite3_get_auxdata(ctx, 1));
    if (parsed) {
        resultText(ctx, formatNumber(x, *parsed));
        return;
    }
    if (!checkNumberMask(mask).isEmpty()) {
        sqlite3_result_error(ctx, "ORA-01481: invalid number format model", -1);
        return;
    }
    auto* m = new NumberMask(parseNumberMask(mask.toStdString()));
    resultText(ctx, formatNumber(x, *m));
    sqlite3_set_auxdata(ctx, 1, m, [](void* p) { delete static_cast<NumberMask*>(p); });
}

void oraToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (auto d = dateOf(argv[0]); d && argc == 1) {
        resultText(ctx, storedDate(*d));
        return;
    }
    const QString mask = argc > 1 ? qtextOf(argv[1]) : defaultDateMask();
    if (auto d = parseDate(qtextOf(argv[0]), mask))
        resultText(ctx, storedDate(*d));
    else
        notADate(ctx, argv[0], mask);
}

// A value of unknown type where a date is due: a date stays, a text is read with the session format.
void oraAsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", -1);
        return;
    }
    if (auto d = dateOf(argv[0])) {
        resultText(ctx, storedDate(*d));
        return;
    }
    const QString mask = qtextOf(argv[1]);
    if (auto d = parseDate(qtextOf(argv[0]), mask))
        resultText(ctx, storedDate(*d));
    else
        notADate(ctx, argv[0], mask);
}

// Oracle's implicit conversion to a number: a number stays, a text must be one (ORA-01722 naming it).
void oraNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_value(ctx, argv[0]);
        return;
    default: {
        double x = 0;
        if (numberOf(argv[0], x))
            resultNumber(ctx, x);
        else
            invalidNumber(ctx, argv[0]);
    }
    }
}

void oraToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    double x = 0;
    if (!numberOf(argv[0], x))
        invalidNumber(ctx, argv[0]);
    else
        resultNumber(ctx, x);
}

// ROUND and TRUNC of Oracle's decimal NUMBER: on the value its 15 significant digits write.
double scaleRound(double v, int places, bool truncate) {
    if (!truncate)
        return core::roundDecimal(v, places);
    const double f = std::pow(10.0, places);
    return std::trunc(core::decimal15(v * f)) / f;
}

void oraTruncRound(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool truncate) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1 && truncate && sqlite3_value_type(argv[0]) == SQLITE_TEXT &&
        sqlite3_value_bytes(argv[0]) == 19) {
        // TRUNC(SYSDATE) runs once per row: keep it cheap.
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (parseStoredDate(t, 19)) {
            char out[20];
            std::memcpy(out, t, 10);
            std::memcpy(out + 10, " 00:00:00", 9);
            sqlite3_result_text(ctx, out, 19, SQLITE_TRANSIENT);
            return;
        }
    }
    if (auto d = dateOf(argv[0])) {
        const QString fmt = argc > 1 ? qtextOf(argv[1]) : QString();
        const std::optional<DateTime> r = truncate ? truncDate(*d, fmt) : roundDate(*d, fmt);
        if (!r) {
            sqlite3_result_error(ctx, "ORA-01898: too many precision specifiers", -1);
            return;
        }
        resultText(ctx, storedDate(*r));
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && argc == 1) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    double x = 0, n = 0;
    if (!numberOf(argv[0], x)) {
        invalidNumber(ctx, argv[0]);
        return;
    }
    if (argc > 1 && !numberOf(argv[1], n)) {
        invalidNumber(ctx, argv[1]);
        return;
    }
    resultNumber(ctx, scaleRound(x, int(std::trunc(n)), truncate));
}

// ROUND and TRUNC of a value the translation knows to be a date.
template <bool Truncate> void oraDateRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (Truncate && argc == 1 && sqlite3_value_bytes(argv[0]) == 19) {
        // TRUNC(SYSDATE) runs once per row: keep it cheap.
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (parseStoredDate(t, 19)) {
            char out[20];
            std::memcpy(out, t, 10);
            std::memcpy(out + 10, " 00:00:00", 9);
            sqlite3_result_text(ctx, out, 19, SQLITE_TRANSIENT);
            return;
        }
    }
    const auto d = dateOf(argv[0]);
    if (!d) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE", -1);
        return;
    }
    const QString fmt = argc > 1 ? qtextOf(argv[1]) : QString();
    const std::optional<DateTime> r = Truncate ? truncDate(*d, fmt) : roundDate(*d, fmt);
    if (!r) {
        const std::string msg = "ORA-01898: too many precision specifiers: '" + fmt.toStdString() + "'";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    resultText(ctx, storedDate(*r));
}

void oraLastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (const auto d = dateOf(argv[0]))
        resultText(ctx, storedDate(lastDay(*d)));
    else
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE", -1);
}

template <bool Floor> void oraFloorCeil(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    double x = 0;
    if (!numberOf(argv[0], x)) {
        invalidNumber(ctx, argv[0]);
        return;
    }
    const double v = core::decimal15(x); // 1.15 * 100 is 115 to Oracle, not 114.99999999999999
    resultNumber(ctx, Floor ? std::floor(v) : std::ceil(v));
}

// INSTR(s, sub, position, occurrence): a negative position searches backwards from the end.
void oraInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = qtextOf(argv[0]), sub = qtextOf(argv[1]);
    double p = 1, o = 1;
    if (!numberOf(argv[2], p) || (argc > 3 && !numberOf(argv[3], o))) {
        invalidNumber(ctx, !numberOf(argv[2], p) ? argv[2] : argv[3]);
        return;
    }
    const long long pos = static_cast<long long>(std::trunc(p));
    const long long occ = static_cast<long long>(std::trunc(o));
    if (pos == 0 || occ < 1) {
        if (occ < 1) {
            const std::string msg = "ORA-01428: argument '" + std::to_string(occ) + "' is out of range";
            sqlite3_result_error(ctx, msg.c_str(), -1);
        } else {
            sqlite3_result_int(ctx, 0);
        }
        return;
    }
    long long found = 0;
    qsizetype at = -1;
    if (pos > 0) {
        qsizetype from = qsizetype(pos - 1);
        while (found < occ && from <= s.size()) {
            at = s.indexOf(sub, from);
            if (at < 0)
                break;
            ++found;
            from = at + 1;
        }
    } else {
        qsizetype from = s.size() + qsizetype(pos);
        while (found < occ && from >= 0) {
            at = s.lastIndexOf(sub, from);
            if (at < 0)
                break;
            ++found;
            from = at - 1;
        }
    }
    sqlite3_result_int64(ctx, found == occ && at >= 0 ? at + 1 : 0);
}
void oraTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    oraTruncRound(ctx, argc, argv, true);
}
void oraRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    oraTruncRound(ctx, argc, argv, false);
}

template <int Mode> void oraCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString t = qtextOf(argv[0]);
    if (Mode == 0) {
        t = t.toUpper();
    } else if (Mode == 1) {
        t = t.toLower();
    } else {
        bool start = true;
        for (QChar& c : t) {
            c = start ? c.toUpper() : c.toLower();
            start = !c.isLetterOrNumber();
        }
    }
    resultText(ctx, t);
}

void oraSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = qtextOf(argv[0]);
    double p = 0, l = 0;
    if (!numberOf(argv[1], p) || (argc > 2 && !numberOf(argv[2], l))) {
        invalidNumber(ctx);
        return;
    }
    long long pos = static_cast<long long>(std::trunc(p));
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = s.size() + pos + 1;
    if (pos < 1 || pos > s.size() || (argc > 2 && l < 1)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, argc > 2 ? s.mid(pos - 1, qsizetype(std::trunc(l))) : s.mid(pos - 1));
}

void oraReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = qtextOf(argv[0]);
    if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        const QString from = qtextOf(argv[1]);
        const QString to =
            argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? qtextOf(argv[2]) : QString();
        s.replace(from, to);
    }
    resultText(ctx, s);
}

template <bool Left> void oraPad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = qtextOf(argv[0]);
    double n = 0;
    if (!numberOf(argv[1], n)) {
        invalidNumber(ctx);
        return;
    }
    if (n > double(kMaxText)) { // refused before a single character is built
        textTooLong(ctx);
        return;
    }
    const qsizetype width = qsizetype(std::trunc(n));
    const QString padding = argc > 2 ? qtextOf(argv[2]) : QStringLiteral(" ");
    if (width < 1 || padding.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (s.size() >= width) {
        resultText(ctx, s.left(width));
        return;
    }
    QString fill;
    while (fill.size() < width - s.size())
        fill += padding;
    fill.truncate(width - s.size());
    resultText(ctx, Left ? fill + s : s + fill);
}

void oraMod(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        sqlite3_result_int64(ctx, b == 0 ? a : (b == -1 ? 0 : a % b));
        return;
    }
    double a = 0, b = 0;
    if (!numberOf(argv[0], a) || !numberOf(argv[1], b)) {
        invalidNumber(ctx, !numberOf(argv[0], a) ? argv[0] : argv[1]);
        return;
    }
    if (b == 0) {
        resultNumber(ctx, a);
        return;
    }
    // Decimal arithmetic: the operands as written, the remainder to the 15 digits of the larger one.
    a = core::decimal15(a);
    b = core::decimal15(b);
    const double r = a - b * std::trunc(core::decimal15(a / b));
    const double scale = std::max(std::fabs(a), std::fabs(b));
    resultNumber(ctx, core::roundDecimal(r, 14 - int(std::floor(std::log10(scale)))));
}

void oraDiv(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    double a = 0, b = 0;
    if (!numberOf(argv[0], a) || !numberOf(argv[1], b)) {
        invalidNumber(ctx);
        return;
    }
    if (b == 0) {
        sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
        return;
    }
    resultNumber(ctx, a / b);
}

// date + number, date - number, date - date (days).
template <bool Add> void oraDateArith(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    auto a = dateOf(argv[0]);
    if (!a) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE", -1);
        return;
    }
    if (!Add) {
        if (auto b = dateOf(argv[1])) {
            resultNumber(ctx, daysBetween(*a, *b));
            return;
        }
    }
    double n = 0;
    if (!numberOf(argv[1], n)) {
        invalidNumber(ctx, argv[1]);
        return;
    }
    // Years 1 to 9999 only: 1 + 1e300 is no date.
    const double day = double(QDate(a->year, a->month, a->day).toJulianDay()) + (Add ? n : -n);
    if (!(day >= double(QDate(1, 1, 1).toJulianDay()) && day < double(QDate(10000, 1, 1).toJulianDay()))) {
        yearOutOfRange(ctx);
        return;
    }
    resultText(ctx, storedDate(addDays(*a, Add ? n : -n)));
}

void oraAddMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    auto a = dateOf(argv[0]);
    double n = 0;
    if (!a || !numberOf(argv[1], n)) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE", -1);
        return;
    }
    const QDate d(a->year, a->month, a->day);
    if (!(std::fabs(n) < 120000)) {
        yearOutOfRange(ctx);
        return;
    }
    QDate r = d.addMonths(int(std::trunc(n)));
    if (r.year() < 1 || r.year() > 9999) {
        yearOutOfRange(ctx);
        return;
    }
    if (d.day() == d.daysInMonth()) // Oracle: the last day of a month stays the last day
        r = QDate(r.year(), r.month(), r.daysInMonth());
    resultText(ctx, storedDate({r.year(), r.month(), r.day(), a->hour, a->minute, a->second}));
}

void oraSetRole(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::string msg = "role '" + qtextOf(argv[0]).toStdString() + "' does not exist";
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

void destroyUserName(void* p) {
    delete static_cast<std::function<QString()>*>(p);
}

} // namespace

void registerSqliteFunctions(sqlite3* db, std::function<QString()> userName) {
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Fn {
        const char* name;
        int nArg;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Fn deterministic[] = {
        {"ORA_CONCAT", -1, oraConcat},
        {"ORA_TO_CHAR", 1, oraToChar},
        {"ORA_TO_CHAR", 2, oraToChar},
        {"ORA_TO_DATE", 1, oraToDate},
        {"ORA_TO_DATE", 2, oraToDate},
        {"ORA_TO_NUMBER", 1, oraToNumber},
        {"ORA_TRUNC", 1, oraTrunc},
        {"ORA_TRUNC", 2, oraTrunc},
        {"ORA_ROUND", 1, oraRound},
        {"ORA_ROUND", 2, oraRound},
        {"ORA_UPPER", 1, oraCase<0>},
        {"ORA_LOWER", 1, oraCase<1>},
        {"ORA_INITCAP", 1, oraCase<2>},
        {"ORA_SUBSTR", 2, oraSubstr},
        {"ORA_SUBSTR", 3, oraSubstr},
        {"ORA_REPLACE", 2, oraReplace},
        {"ORA_REPLACE", 3, oraReplace},
        {"ORA_LPAD", 2, oraPad<true>},
        {"ORA_LPAD", 3, oraPad<true>},
        {"ORA_RPAD", 2, oraPad<false>},
        {"ORA_RPAD", 3, oraPad<false>},
        {"ORA_MOD", 2, oraMod},
        {"ORA_DIV", 2, oraDiv},
        {"ORA_DATE_ADD", 2, oraDateArith<true>},
        {"ORA_DATE_SUB", 2, oraDateArith<false>},
        {"ORA_ADD_MONTHS", 2, oraAddMonths},
        {"ORA_NUM", 1, oraNum},
        {"ORA_POWER", 2, oraPowerExp<true>},
        {"ORA_EXP", 1, oraPowerExp<false>},
        {"ORA_AS_DATE", 2, oraAsDate},
        {"ORA_TRUNC_DATE", 1, oraDateRound<true>},
        {"ORA_TRUNC_DATE", 2, oraDateRound<true>},
        {"ORA_ROUND_DATE", 1, oraDateRound<false>},
        {"ORA_ROUND_DATE", 2, oraDateRound<false>},
        {"ORA_LAST_DAY", 1, oraLastDay},
        {"ORA_FLOOR", 1, oraFloorCeil<true>},
        {"ORA_CEIL", 1, oraFloorCeil<false>},
        {"ORA_INSTR", 3, oraInstr},
        {"ORA_INSTR", 4, oraInstr},
    };
    for (const Fn& f : deterministic)
        sqlite3_create_function_v2(db, f.name, f.nArg, det, nullptr, f.fn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_SYSDATE", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, oraSysdate,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_USER", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                               new std::function<QString()>(std::move(userName)), oraUser, nullptr, nullptr,
                               destroyUserName);
    sqlite3_create_function_v2(db, "ORA_SET_ROLE", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, oraSetRole,
                               nullptr, nullptr, nullptr);
    // Oracle's LIKE tells upper from lower case, and a double-quoted name never falls back to a text
    // literal: a misspelt quoted column must fail as on the server, not compare with a constant.
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

} // namespace corvanta::db::dialect
