/*
 * Implements Oracle's functions, implicit conversions and arithmetic as SQL functions, aggregates
 * and a collation of a SQLite connection; registerSqliteFunctions installs them. A call reads its
 * arguments through the conversion helpers (dateOf, qtextOf, numberOf, decimalArg) and returns
 * through resultText, resultNumber or resultDecimal, which apply the limits on text and numbers.
 * Dates travel as text in a stored form, so a date differs from other text only in that this form
 * parses. Nested arithmetic passes exact values as marked text, and number masks and compiled
 * patterns are kept in SQLite's auxiliary data between rows.
 */
#include <corvanta/db/dialect/dialect.h>

#include "decimal.h"
#include "oracle_format.h"
#include "oracle_regex.h"

#include <corvanta/core/format.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace corvanta::db::dialect {

namespace {

using namespace oracle;

// Empty for nulls as well as for numbers and blobs, so a caller that owes null for null has to
// test for it first; otherwise the null would be reported as not being a date. A text counts as a
// date as soon as parseStoredDate accepts its bytes, whatever it was meant to be.
std::optional<DateTime> dateOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return parseStoredDate(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Oracle's implicit conversion of a value to text.
std::string textOf(sqlite3_value* v) {
    // Numbers go through numberText rather than SQLite's own conversion to text. Null becomes the
    // empty string, which resultText turns back into null.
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
    // Lengths and positions taken from the result count UTF-16 units, not bytes, while the limit
    // in resultText is measured in UTF-8 bytes.
    if (sqlite3_value_type(v) == SQLITE_TEXT || sqlite3_value_type(v) == SQLITE_BLOB)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    return QString::fromStdString(textOf(v));
}

// Oracle's implicit conversion of text to a number (decimal character ",", or "." in a text without ",").
bool numberOf(sqlite3_value* v, double& out) {
    // False means either null or a text that is no number, and the two are not told apart, so
    // callers test for null first and treat false as an error. For a null, out is left untouched;
    // for a bad text it is set to 0.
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
    // The size is in UTF-8 bytes, so 2,001 two-byte letters (4,002 bytes) are refused although
    // they are far fewer than 4,000 characters. SQLITE_TRANSIENT makes SQLite copy the bytes
    // during the call, because the string belongs to the caller and may be gone right after it.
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
    // Whole values below 9.0e15 are returned as integers, so 6.0 comes back as 6 and the integer
    // paths of oraMod and oraCalc can take it later. The bound lies just under 2^53 (about
    // 9.007e15), up to which a double holds whole numbers exactly; beyond it the double is
    // returned as it is.
    if (v == std::floor(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

// ORA-01722 naming the text that is no number, as the server does in its message.
void invalidNumber(sqlite3_context* ctx, sqlite3_value* v = nullptr) {
    std::string msg = "ORA-01722: invalid number";
    // The text is quoted up to 60 characters, which keeps the message short. Callers that pass no
    // value get the bare message.
    if (v && sqlite3_value_type(v) == SQLITE_TEXT)
        msg += ": '" + qtextOf(v).left(60).toStdString() + "'";
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

void notADate(sqlite3_context* ctx, sqlite3_value* v, const QString& mask, const std::string& error) {
    // An empty error means that parseDate gave no reason of its own; the general ORA-01858 is used
    // then. The mask is added so that the reader sees what the text was read against.
    const std::string msg = (error.empty() ? std::string("ORA-01858: a non-numeric character was found where "
                                                         "a numeric was expected")
                                           : error) +
                            ": '" + qtextOf(v).left(60).toStdString() + "' (" + mask.toStdString() + ")";
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

void yearOutOfRange(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0", -1);
}

bool anyNull(int argc, sqlite3_value** argv) {
    // Optional arguments are covered too: a null mask, count or fill text makes the whole call
    // null, just as a null first argument does.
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
    // The Power test keeps argv[1] unread for EXP, which is registered with one argument. After a
    // failure the first operand is converted again just to choose which text the message quotes.
    if (!numberOf(argv[0], a) || (Power && !numberOf(argv[1], b))) {
        invalidNumber(ctx, !numberOf(argv[0], a) ? argv[0] : argv[1]);
        return;
    }
    const double r = Power ? std::pow(a, b) : std::exp(a);
    // pow and exp report failure in their value, so both tests are needed: POWER(-8, 0.5) gives
    // NaN and becomes ORA-01428, while EXP(1000) gives infinity and becomes ORA-01426. POWER(0,
    // -1) is infinite too and so takes the overflow message.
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
    // Room for the 19 characters of a date with its time and the terminating zero. Buffer and
    // timestamp are thread_local, so threads do not overwrite each other's text and no lock is
    // needed.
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
    // The callback sits in the function's user data, where registerSqliteFunctions put a heap
    // copy. An unset callback gives an empty name, which resultText turns into null.
    auto* fn = static_cast<std::function<QString()>*>(sqlite3_user_data(ctx));
    resultText(ctx, (*fn) ? (*fn)() : QString());
}

void oraConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i) {
        sqlite3_value* v = argv[i];
        const int type = sqlite3_value_type(v);
        // A null counts as an empty text in Oracle's concatenation, so it is skipped and does not
        // make the result null: 'A', null and 7 give A7. If nothing is left at the end, resultText
        // returns null.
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
    // Shortcut for number columns: once a mask has been parsed for an earlier row, it is found in
    // the auxiliary data of argument 1 and the mask text is not even read. A mask found here has
    // already passed checkNumberMask.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        if (auto* parsed = static_cast<NumberMask*>(sqlite3_get_auxdata(ctx, 1))) {
            resultText(ctx, formatNumber(sqlite3_value_double(v), *parsed));
            return;
        }
    }
    const QString mask = qtextOf(argv[1]);
    // The date test comes before the numeric one, so a text in the stored date form is formatted
    // with a date mask. Other texts fall through and must convert to a number.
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
    // The number is formatted before the mask is handed over, because sqlite3_set_auxdata may run
    // the destructor at once and m must not be touched afterwards. SQLite keeps the object between
    // rows when the mask argument is constant; a varying mask is parsed again for each row.
    resultText(ctx, formatNumber(x, *m));
    sqlite3_set_auxdata(ctx, 1, m, [](void* p) { delete static_cast<NumberMask*>(p); });
}

void oraToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // With one argument, a value already in the stored form is passed on through storedDate. With
    // a mask the same text is parsed by that mask instead, so the mask given in the SQL decides
    // what the digits mean.
    if (auto d = dateOf(argv[0]); d && argc == 1) {
        resultText(ctx, storedDate(*d));
        return;
    }
    const QString mask = argc > 1 ? qtextOf(argv[1]) : defaultDateMask();
    std::string error;
    if (auto d = parseDate(qtextOf(argv[0]), mask, &error))
        resultText(ctx, storedDate(*d));
    else
        notADate(ctx, argv[0], mask, error);
}

// A value of unknown type where a date is due: a date stays, a text is read with the session format.
void oraAsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Numbers are refused before the text paths, since qtextOf would turn 20240115 into a text
    // that a mask might then accept as a date.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", -1);
        return;
    }
    if (auto d = dateOf(argv[0])) {
        resultText(ctx, storedDate(*d));
        return;
    }
    // The mask matters just for texts that are not in the stored form, because that form was tried
    // first.
    const QString mask = qtextOf(argv[1]);
    std::string error;
    if (auto d = parseDate(qtextOf(argv[0]), mask, &error))
        resultText(ctx, storedDate(*d));
    else
        notADate(ctx, argv[0], mask, error);
}

// Oracle's implicit conversion to a number: a number stays, a text must be one (ORA-01722 naming it).
void oraNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // The value itself is returned, so an integer stays an integer and its digits do not pass
        // through a double.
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

// Declared ahead of its definition because oraToNumber needs it. The default arguments stand here
// and must not be repeated in the definition. inexact marks a value that was already rounded,
// inner a result that goes to an enclosing chain.
void resultDecimal(sqlite3_context* ctx, const Decimal& d, bool inexact = false, bool inner = false);

// TO_NUMBER without a mask reads the session's decimal character, and only that one.
void oraToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString t = qtextOf(argv[0]).trimmed();
    std::optional<Decimal> d;
    // A point is refused and at most one comma is allowed, so '1.234' and '1,2,3' end in
    // ORA-01722, while '1234,5' is rewritten as 1234.5 for parseDecimal. Using Decimal and not a
    // double leaves it to resultDecimal whether the digits can be stored exactly.
    if (!t.contains(QLatin1Char('.')) && t.count(QLatin1Char(',')) <= 1)
        d = parseDecimal(QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
    if (!d)
        invalidNumber(ctx, argv[0]);
    else
        resultDecimal(ctx, *d);
}

// SQRT and LN outside their domain are Oracle's ORA-01428, not null.
template <bool Sqrt> void oraSqrtLn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double x = 0;
    if (!numberOf(argv[0], x)) {
        invalidNumber(ctx, argv[0]);
        return;
    }
    // Zero is allowed for SQRT but not for LN, which has no finite value there. Testing before the
    // computation lets the message show the argument and keeps NaN and infinity away from
    // resultNumber.
    if (Sqrt ? x < 0 : x <= 0) {
        const std::string msg = "ORA-01428: argument '" + numberText(x) + "' is out of range";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    resultNumber(ctx, Sqrt ? std::sqrt(x) : std::log(x));
}

// ROUND and TRUNC of Oracle's decimal NUMBER: on the value its 15 significant digits write.
double scaleRound(double v, int places, bool truncate) {
    if (!truncate)
        return core::roundDecimal(v, places);
    // decimal15 removes binary noise before the cut: 0.29 * 100 is 28.999999999999996 as a double
    // and would be cut to 28, giving 0.28 for TRUNC(0.29, 2). Places may be negative: TRUNC(1234,
    // -2) has f = 0.01, so 12.34 is cut to 12 and divided back to 1200.
    const double f = std::pow(10.0, places);
    return std::trunc(core::decimal15(v * f)) / f;
}

void oraTruncRound(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool truncate) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // In a stored date of 19 bytes the first 10 are the day, so the other 9 can be overwritten
    // with midnight: 2024-05-17 13:45:10 becomes 2024-05-17 00:00:00. parseStoredDate must still
    // accept the text first, since any 19-character text arrives here as well.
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
    // The type is not known in advance, so the value decides: a text in the stored date form is a
    // date and argument 2 its format, anything else is a number and argument 2 its decimal places.
    // The date test has to come first, because the numeric path would refuse a date with
    // ORA-01722.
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
    // An integer has no decimals to drop. Returning it directly keeps large values out of the
    // double below, which is exact for whole numbers just up to 2^53.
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
    // Unlike oraTruncRound, this has no numeric fallback: the translation has settled that the
    // value is a date, so one that is not in the stored form is an error.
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
    // Integers are their own floor and ceiling, and passing them through keeps those beyond 2^53
    // from losing digits in a double.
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
    // Position 0 finds nothing and gives 0, but an occurrence below 1 is an error even then, so
    // occ is tested first inside.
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
        // The next search starts one character after the start of a match, not after its end, so
        // overlapping matches count: INSTR('AAA', 'AA', 1, 2) finds offsets 0 and 1 and returns 2.
        qsizetype from = qsizetype(pos - 1);
        while (found < occ && from <= s.size()) {
            at = s.indexOf(sub, from);
            if (at < 0)
                break;
            ++found;
            from = at + 1;
        }
    } else {
        // Position -1 is the last character. INSTR('BANANA', 'A', -1, 2) starts at 6 - 1 = 5,
        // finds 5, goes on from 4, finds 3 and returns 4. The loop has to stop at a negative from,
        // because lastIndexOf counts a negative start from the end and would find the same matches
        // again.
        qsizetype from = s.size() + qsizetype(pos);
        while (found < occ && from >= 0) {
            at = s.lastIndexOf(sub, from);
            if (at < 0)
                break;
            ++found;
            from = at - 1;
        }
    }
    // A search that ran out can leave at on the last match it found, so found has to equal occ
    // before the offset counts. Offsets start at 0 and Oracle's positions at 1.
    sqlite3_result_int64(ctx, found == occ && at >= 0 ? at + 1 : 0);
}
void oraTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    oraTruncRound(ctx, argc, argv, true);
}
void oraRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    oraTruncRound(ctx, argc, argv, false);
}

// Mode 0 is UPPER, 1 is LOWER and any other value INITCAP. Qt's conversion also covers accented
// letters, which SQLite's built-in upper and lower leave unchanged by default.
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
        // A character is raised when the one before it is neither a letter nor a digit: "d'ávila
        // 2nd" becomes "D'Ávila 2nd", where the n stays small because it follows a digit.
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
    // Position 0 is read as 1 and a negative one counts from the end: for 'ABCDE', -3, 2 the start
    // becomes 5 - 3 + 1 = 3 and the result is CD. A start that is still outside the text, such as
    // -9, is not moved to the edge but gives null, as does a length below 1.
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
    // anyNull would be wrong here, because a null source alone makes the result null. A null
    // search text leaves the source unchanged, and a null or absent replacement removes what was
    // found.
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
    // An empty padding has to leave here: fill would not grow and the loop below would not end.
    if (width < 1 || padding.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    // A text that is already wide enough keeps its left part in LPAD as well as in RPAD.
    if (s.size() >= width) {
        resultText(ctx, s.left(width));
        return;
    }
    QString fill;
    // The filler is built from whole repeats and then cut to the missing width: LPAD('x', 4, 'ab')
    // needs 3 characters, grows fill to abab, keeps aba and returns abax.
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
    // Integers are handled without doubles. A zero divisor returns the dividend, as Oracle's MOD
    // does. The divisor -1 is answered directly, because the smallest 64-bit integer % -1
    // overflows, which is undefined in C++ and stops the program on common processors.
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
    // For MOD(5.3, 0.5) the quotient 10.6 is cut to 10 and 5.3 - 5 leaves about
    // 0.2999999999999998; floor(log10(5.3)) is 0, so rounding to 14 places gives 0.3. Cutting the
    // quotient toward zero gives the result the sign of the dividend: MOD(-7.5, 2) is -7.5 + 6 =
    // -1.5. A zero divisor has already returned, so the logarithm is taken of a positive number.
    const double r = a - b * std::trunc(core::decimal15(a / b));
    const double scale = std::max(std::fabs(a), std::fabs(b));
    resultNumber(ctx, core::roundDecimal(r, 14 - int(std::floor(std::log10(scale)))));
}

// Marks a chain's exact result handed to the chain around it as text (see oraCalc).
constexpr char kExactMark = '\x01';

// A number argument as a decimal: integers and doubles as SQLite holds them, a text as Oracle reads it.
// False (after setting ORA-01722) when a text is no number.
bool decimalArg(sqlite3_context* ctx, sqlite3_value* v, Decimal& out, bool* inexact = nullptr) {
    // Callers deal with nulls before they call this; the switch has no case for them.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = decimalOf(static_cast<long long>(sqlite3_value_int64(v)));
        return true;
    case SQLITE_FLOAT:
        if (auto d = decimalOf(sqlite3_value_double(v))) {
            out = *d;
            return true;
        }
        sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
        return false;
    default: {
        const char* raw = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int len = sqlite3_value_bytes(v);
        // Marked text is the mark, one character and the digits: '~' says that the value was
        // already rounded, '=' that it is exact. A '~' raises inexact for the enclosing chain, so
        // a loss in an inner step is still known when the outermost result is stored. The flag is
        // raised here but not cleared, so one rounded operand marks the whole chain.
        if (len > 1 && raw[0] == kExactMark) {
            const bool cut = raw[1] == '~';
            if (auto d = parseDecimal(std::string_view(raw + 2, size_t(len - 2)))) {
                if (cut && inexact)
                    *inexact = true;
                out = *d;
                return true;
            }
        }
        const QString t = qtextOf(v).trimmed();
        std::optional<Decimal> d;
        // parseNumber just decides whether the text is a number at all. Its digits are then read
        // again by parseDecimal, with the comma turned into a point, so that they do not pass
        // through a double.
        if (parseNumber(t))
            d = parseDecimal(QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
        if (!d) {
            invalidNumber(ctx, v);
            return false;
        }
        out = *d;
        return true;
    }
    }
}

// A decimal result back into SQLite: exactly; a result Oracle itself rounded (a quotient that does not
// end, digits beyond 38) cut after its 15th significant digit; else Oracle's overflow or an error naming
// the limit. `inner` hands the exact value to the arithmetic around it instead.
void resultDecimal(sqlite3_context* ctx, const Decimal& d, bool inexact, bool inner) {
    if (overflows(d)) {
        sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
        return;
    }
    std::optional<StoredNumber> s = storedNumber(d);
    // An inner chain postpones the decision and hands on its digits as text, so (1 / 3) * 3
    // continues from the 38-digit quotient and not from one cut to 15 digits.
    if (!s && inner) {
        const std::string text = std::string(1, kExactMark) + (inexact ? "~" : "=") + decimalText(d);
        sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    // Cutting is allowed for a result that was rounded anyway: 1 / 3 is stored as
    // 0.333333333333333. An exact value that does not fit is refused below, so that no digits
    // disappear unnoticed.
    if (!s && inexact)
        s = storedNumber(cutTo(d, 15));
    if (!s) {
        const std::string msg = "Construção SQL não suportada na base embutida: número de mais de 15 dígitos "
                                "significativos que a base embutida não guarda exato (" +
                                decimalText(d) + ")";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    if (s->isInt)
        sqlite3_result_int64(ctx, s->i);
    else
        sqlite3_result_double(ctx, s->d);
}

// ORA_CALC('+-*/', x1, x2, ...): a chain of one precedence, left to right, in decimal, rounded to 38 digits
// at each step as Oracle's NUMBER is. ORA_CALC_IN is a chain that is an operand of another chain: it hands
// over the value it could not store as marked text, so only the outermost result is cut or refused.
template <bool Inner> void oraCalc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const char* ops = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // Each operator is one byte and joins two operands, so there is one operator fewer than
    // operands; argc also counts the operator text, which makes argc - 2. ORA_CALC('+-', 10, 3, 4)
    // has argc 4 and two operators, and gives 13 - 4 = 9.
    if (!ops || sqlite3_value_bytes(argv[0]) != argc - 2) {
        sqlite3_result_error(ctx, "ORA_CALC: operadores e operandos não correspondem", -1);
        return;
    }
    bool allInt = true;
    // All operands are searched for nulls before any arithmetic, so a null gives null even where
    // an earlier step would overflow or divide by zero.
    for (int i = 1; i < argc; ++i) {
        const int t = sqlite3_value_type(argv[i]);
        if (t == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        allInt = allInt && t == SQLITE_INTEGER;
    }
    // After an overflow or a division acc holds a wrapped or partial value, so the decimal path
    // does not continue from it but starts again at argv[1]. For 7 * 2 / 4 this loop reaches 14,
    // stops at the division, and the decimal loop computes 3.5 from the beginning.
    if (allInt) {
        sqlite3_int64 acc = sqlite3_value_int64(argv[1]);
        bool over = false;
        for (int i = 2; i < argc && !over; ++i) {
            const sqlite3_int64 b = sqlite3_value_int64(argv[i]);
            switch (ops[i - 2]) {
            case '+':
                over = __builtin_add_overflow(acc, b, &acc);
                break;
            case '-':
                over = __builtin_sub_overflow(acc, b, &acc);
                break;
            case '*':
                over = __builtin_mul_overflow(acc, b, &acc);
                break;
            default:
                over = true; // a quotient goes the decimal way
            }
        }
        if (!over) {
            sqlite3_result_int64(ctx, acc);
            return;
        }
    }
    bool inexact = false;
    Decimal acc;
    if (!decimalArg(ctx, argv[1], acc, &inexact))
        return;
    for (int i = 2; i < argc; ++i) {
        Decimal x;
        if (!decimalArg(ctx, argv[i], x, &inexact))
            return;
        switch (ops[i - 2]) {
        case '+':
            acc = add(acc, x, &inexact);
            break;
        case '-':
            acc = sub(acc, x, &inexact);
            break;
        case '*':
            acc = mul(acc, x, &inexact);
            break;
        default:
            if (x.isZero()) {
                sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
                return;
            }
            acc = quotient38(acc, x, &inexact);
        }
        // Tested after each step, so a product too large for Oracle's NUMBER fails even if a later
        // division would bring it back into range.
        if (overflows(acc)) {
            sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
            return;
        }
    }
    resultDecimal(ctx, acc, inexact, Inner);
}

// The value of a subquery used as one value: Oracle fails on its second row.
struct OneRow {
    // An owned copy made with sqlite3_value_dup and freed in oneRowFinal. The argument of a step
    // is valid just during that step, so its pointer cannot be kept.
    sqlite3_value* value;
    long long rows;
};

void oneRowStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQLite fills this block with zeros when it creates it and returns the same block on later
    // calls, so rows starts at 0 and value at null.
    auto* acc = static_cast<OneRow*>(sqlite3_aggregate_context(ctx, sizeof(OneRow)));
    if (!acc)
        return;
    // A second row leaves before the copy is made, so one copy at most exists, and oneRowFinal can
    // still free it.
    if (++acc->rows > 1) {
        sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
        return;
    }
    acc->value = sqlite3_value_dup(argv[0]);
}

void oneRowFinal(sqlite3_context* ctx) {
    // Size 0 asks for the existing block without creating one. Over no rows there is none and the
    // result is null, as for an Oracle subquery without rows. After a second row no result is set,
    // which leaves the error of oneRowStep in place, but the copy is still freed.
    auto* acc = static_cast<OneRow*>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || !acc->value) {
        sqlite3_result_null(ctx);
        return;
    }
    if (acc->rows == 1)
        sqlite3_result_value(ctx, acc->value);
    sqlite3_value_free(acc->value);
    acc->value = nullptr;
}

// SUM and AVG accumulate in decimal; as analytic functions a row leaving the frame is subtracted exactly.
struct DecimalSum {
    Decimal sum;
    // Counts the rows that are not null. AVG divides by it, and 0 makes the result null.
    long long count = 0;
    // Raised when an addition had to round; resultDecimal may then cut the result to 15 digits.
    bool inexact = false;
};

// SQLite's aggregate memory is aligned for 8 bytes; the 128-bit coefficient wants 16.
DecimalSum* sumContext(sqlite3_context* ctx, bool create) {
    // The block is asked for with one alignment step to spare, and its start is rounded up inside
    // it: with an alignment of 16, an address ending in 8 moves up by 8 bytes. SQLite returns the
    // same block for the whole aggregate, so each call arrives at the same address.
    constexpr std::uintptr_t align = alignof(DecimalSum);
    void* p = sqlite3_aggregate_context(ctx, create ? int(sizeof(DecimalSum) + align) : 0);
    if (!p)
        return nullptr;
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(p) + align - 1) & ~(align - 1);
    // No constructor or destructor runs on this memory, so DecimalSum must be valid when filled
    // with zeros and must not own anything that needs freeing.
    return reinterpret_cast<DecimalSum*>(at); // zero-filled by SQLite: a sum of 0 over no rows
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Nulls leave before the context is created, so a group that holds nothing but nulls gives
    // null and not 0.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    DecimalSum* acc = sumContext(ctx, true);
    Decimal x;
    if (!acc || !decimalArg(ctx, argv[0], x))
        return;
    acc->sum = add(acc->sum, x, &acc->inexact);
    ++acc->count;
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The nulls that sumStep skipped have to be skipped here too, or sum and count would no longer
    // match the rows in the frame.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    DecimalSum* acc = sumContext(ctx, true);
    Decimal x;
    if (!acc || !decimalArg(ctx, argv[0], x))
        return;
    acc->sum = sub(acc->sum, x);
    --acc->count;
}

template <bool Avg> void sumValue(sqlite3_context* ctx) {
    DecimalSum* acc = sumContext(ctx, false);
    // The count is tested as well as the pointer, because a window frame can become empty again
    // after rows were added; the answer is null then, not 0.
    if (!acc || acc->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // Works on a copy of the flag, since SQLite may call this many times for one window. An
    // average such as 10 / 3 is rounded, but that must not mark the running sum as rounded for
    // later rows.
    bool inexact = acc->inexact;
    const Decimal v = Avg ? quotient38(acc->sum, decimalOf(acc->count), &inexact) : acc->sum;
    resultDecimal(ctx, v, inexact);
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
    // The second operand decides what a subtraction means: a text in the stored date form gives
    // the difference in days, anything else is a number of days to take off.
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
    // The range is tested in doubles before addDays sees the number, and the negated form rejects
    // a NaN as well.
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
    // 120,000 months are 10,000 years, so a shift of that size leaves the years 1 to 9999 from any
    // start. The test also keeps the conversion to int below within range.
    if (!(std::fabs(n) < 120000)) {
        yearOutOfRange(ctx);
        return;
    }
    // A fraction of n is dropped. addMonths shortens the day where the target month is shorter, so
    // 31 January plus 1 gives the last day of February.
    QDate r = d.addMonths(int(std::trunc(n)));
    if (r.year() < 1 || r.year() > 9999) {
        yearOutOfRange(ctx);
        return;
    }
    // This step matters when the target month is longer: 30 April plus 1 month is 30 May from
    // addMonths and is moved to 31 May. The test looks at the start date, not at the result.
    if (d.day() == d.daysInMonth()) // Oracle: the last day of a month stays the last day
        r = QDate(r.year(), r.month(), r.daysInMonth());
    resultText(ctx, storedDate({r.year(), r.month(), r.day(), a->hour, a->minute, a->second}));
}

// EXTRACT(YEAR|MONTH|DAY FROM date): the field as a number.
void oraExtract(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto d = dateOf(argv[1]);
    if (!d) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE", -1);
        return;
    }
    const int field = sqlite3_value_int(argv[0]);
    // Code 0 selects the year, 1 the month and any other number the day.
    sqlite3_result_int(ctx, field == 0 ? d->year : field == 1 ? d->month : d->day);
}

// CAST(x AS NUMBER(p, s)): x rounded half away from zero to s decimals; ORA-01438 when it needs more than
// p - s digits before the decimal point.
void oraCastNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Decimal v;
    if (!decimalArg(ctx, argv[0], v))
        return;
    const int p = sqlite3_value_int(argv[1]);
    const int s = sqlite3_value_int(argv[2]);
    // The value is coef * 10^exp, so digits are dropped just when exp is below -s. For CAST(12.345
    // AS NUMBER(4, 2)) coef is 12345 and exp -3, so k = 1 and f = 10; the quotient is 1234, the
    // rest 5 reaches f / 2, and coef becomes 1235, that is 12.35.
    if (v.exp < -s) {
        const int k = -s - v.exp; // digits to drop
        // Dropping more digits than a coefficient can have leaves zero. The shortcut also keeps f
        // within 128 bits, where 10^38 fits and 10^39 does not.
        if (k > Decimal::kDigits) {
            v = Decimal{};
        } else {
            unsigned __int128 f = 1;
            for (int i = 0; i < k; ++i)
                f *= 10;
            unsigned __int128 q = v.coef / f;
            if (v.coef % f >= f / 2)
                ++q;
            v.coef = q;
            v.exp = -s;
        }
        // A small negative number can round to nothing; -0.001 with s = 2 would otherwise stay a
        // negative zero.
        if (v.coef == 0)
            v.neg = false;
    }
    // The limit is checked after rounding, because rounding can add a digit: 99.996 as NUMBER(4,
    // 2) becomes 100.00, reaches 10^(4 - 2) = 100 and is refused. The sign is removed first, so
    // -100 fails in the same way.
    Decimal limit;
    limit.coef = 1;
    limit.exp = p - s;
    Decimal mag = v;
    mag.neg = false;
    if (compare(mag, limit) >= 0) {
        sqlite3_result_error(ctx, "ORA-01438: value larger than specified precision allowed for this column",
                             -1);
        return;
    }
    resultDecimal(ctx, v);
}

// CAST(x AS VARCHAR2(n) | CHAR(n)): a text longer than n is cut, as Oracle's CAST does; a number or a date
// that does not fit is ORA-25137. CHAR pads with blanks to n. Lengths in bytes, or in characters.
void oraCastText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = qtextOf(argv[0]);
    const int n = sqlite3_value_int(argv[1]);
    const bool chars = sqlite3_value_int(argv[2]) != 0;
    const bool strict = sqlite3_value_int(argv[3]) != 0;
    const bool pad = sqlite3_value_int(argv[4]) != 0;
    // In bytes 'ção' has length 5, in characters 3, so the same n can cut one and keep the other.
    auto length = [&](const QString& t) { return chars ? int(t.size()) : int(t.toUtf8().size()); };
    QString out = text;
    if (length(out) > n) {
        if (strict) {
            sqlite3_result_error(ctx, "ORA-25137: Data value out of range", -1);
            return;
        }
        while (length(out) > n)
            out.chop(1); // never half a character
    }
    // Padding comes after the cut, because a cut can end short of n: 'ção' as CHAR(3) in bytes is
    // cut to 'ç', which takes 2 bytes, and gets one blank. A blank is one byte and one character,
    // so the count holds in both units.
    if (pad)
        out += QString(n - length(out), QLatin1Char(' '));
    resultText(ctx, out);
}

// MONTHS_BETWEEN: whole months when both dates are the same day of the month or both the last day of one;
// else the rest in days of a 31-day month, times of day included.
void oraMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto a = dateOf(argv[0]);
    const auto b = dateOf(argv[1]);
    if (!a || !b) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE", -1);
        return;
    }
    const long long months = (a->year - b->year) * 12LL + (a->month - b->month);
    const bool lastA = a->day == QDate(a->year, a->month, 1).daysInMonth();
    const bool lastB = b->day == QDate(b->year, b->month, 1).daysInMonth();
    // Times of day play no part in this branch. 29 February and 31 January 2024 are both last days
    // of their month and give exactly 1.
    if (a->day == b->day || (lastA && lastB)) {
        sqlite3_result_int64(ctx, months);
        return;
    }
    constexpr long long kMonth = 31LL * 86400;
    // The whole difference is put in seconds over one divisor, so a single division does the
    // rounding. From 31 January to 15 March 2024 it is 2 months less 16 days: (62 - 16) / 31,
    // about 1.4839.
    const long long seconds = months * kMonth + (a->day - b->day) * 86400LL + (a->hour - b->hour) * 3600LL +
                              (a->minute - b->minute) * 60LL + (a->second - b->second);
    bool inexact = false;
    const Decimal r = quotient38(decimalOf(seconds), decimalOf(kMonth), &inexact);
    resultDecimal(ctx, r, inexact);
}

// NEXT_DAY(date, day name in the session's language): the first such weekday after the date, same time.
void oraNextDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto d = dateOf(argv[0]);
    if (!d) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE", -1);
        return;
    }
    const std::optional<int> wd = weekdayOf(qtextOf(argv[1]));
    if (!wd) {
        const std::string msg =
            "ORA-01846: not a valid day of the week: '" + qtextOf(argv[1]).left(60).toStdString() + "'";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    const QDate from(d->year, d->month, d->day);
    // QDate numbers the days from 1 (Monday) to 7 (Sunday). Adding 7 keeps the remainder from
    // being negative: from a Wednesday to the next Monday it is (1 - 3 + 7) % 7 = 5. The same
    // weekday gives 0 and becomes 7, because the answer must lie after the date.
    int ahead = (*wd - from.dayOfWeek() + 7) % 7;
    if (ahead == 0)
        ahead = 7;
    const QDate r = from.addDays(ahead);
    if (r.year() > 9999) {
        yearOutOfRange(ctx);
        return;
    }
    resultText(ctx, storedDate({r.year(), r.month(), r.day(), d->hour, d->minute, d->second}));
}

// TRANSLATE(text, from, to): each character of `from` becomes the one at its place in `to`, or goes.
void oraTranslate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = qtextOf(argv[0]), from = qtextOf(argv[1]), to = qtextOf(argv[2]);
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The first place counts when a character is repeated in from. With from '-A' and to '/',
        // the text 2024-A becomes 2024/: the dash has place 0, while A has place 1, which to does
        // not reach, and is dropped.
        const qsizetype k = from.indexOf(c);
        if (k < 0)
            out += c;
        else if (k < to.size())
            out += to[k];
    }
    resultText(ctx, out);
}

// ---------------------------------------------------------------------------------------------- REGEXP_*

// A compiled pattern with the match parameter it was compiled for.
struct CachedRegex {
    // Compared before reuse, because SQLite files the object under the pattern argument alone; a
    // match parameter that changes from row to row would otherwise get the wrong pattern.
    QString matchParam;
    Regex regex;
};

void freeRegex(void* p) {
    delete static_cast<CachedRegex*>(p);
}

// The pattern of argument `pat` with the match parameter of argument `param`, compiled once per statement
// when the pattern is a constant: a new compilation is handed to SQLite at the end of the call, never
// before (SQLite may free it at once).
class RegexArg {
public:
    // Afterwards one of three states holds: regex is set, null is true, or an error is set on ctx
    // and failed() is true. Callers test failed() first and must not use regex while null is true.
    RegexArg(sqlite3_context* ctx, sqlite3_value** argv, int argc, int pat, int param, RegexUse use)
        : ctx_(ctx), pat_(pat) {
        if (pat >= argc) {
            sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
            return;
        }
        if (sqlite3_value_type(argv[pat]) == SQLITE_NULL) {
            null = true;
            return;
        }
        const QString mp =
            param < argc && sqlite3_value_type(argv[param]) != SQLITE_NULL ? qtextOf(argv[param]) : QString();
        // On a hit fresh_ stays empty, so the destructor has nothing to hand over and SQLite keeps
        // the object it already owns.
        if (auto* c = static_cast<const CachedRegex*>(sqlite3_get_auxdata(ctx, pat));
            c && c->matchParam == mp) {
            regex = &c->regex;
            return;
        }
        fresh_.reset(new CachedRegex{mp, compileRegex(qtextOf(argv[pat]), mp, use)});
        if (!fresh_->regex.error.isEmpty()) {
            sqlite3_result_error(ctx, fresh_->regex.error.toStdString().c_str(), -1);
            fresh_.reset();
            return;
        }
        regex = &fresh_->regex;
    }
    // Callers declare their RegexArg first, so this runs after their last use of the pattern.
    // Ownership passes to SQLite, which frees it through freeRegex.
    ~RegexArg() {
        if (fresh_)
            sqlite3_set_auxdata(ctx_, pat_, fresh_.release(), freeRegex);
    }
    RegexArg(const RegexArg&) = delete;
    RegexArg& operator=(const RegexArg&) = delete;

    bool failed() const { return !regex && !null; }
    const Regex* regex = nullptr;
    bool null = false; // a null pattern

private:
    sqlite3_context* ctx_;
    int pat_;
    std::unique_ptr<CachedRegex> fresh_;
};

// An optional whole-number argument at least `min` (ORA-01428 otherwise); `def` when absent or null.
bool intArg(sqlite3_context* ctx, sqlite3_value** argv, int argc, int i, long long def, long long min,
            long long& out) {
    out = def;
    if (i >= argc || sqlite3_value_type(argv[i]) == SQLITE_NULL)
        return true;
    double x = 0;
    if (!numberOf(argv[i], x)) {
        invalidNumber(ctx, argv[i]);
        return false;
    }
    // The fraction is dropped before the range test, so 1.9 counts as 1, and 0.9 becomes 0 and
    // fails where min is 1. The upper bound keeps the conversion to long long within range.
    x = std::trunc(x);
    if (!(x >= double(min) && x < 1e15)) {
        const std::string msg = "ORA-01428: argument '" + numberText(x) + "' is out of range";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return false;
    }
    out = static_cast<long long>(x);
    return true;
}

// The n-th match (1-based) from character position pos (1-based); invalid when there is none.
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& text, long long pos,
                                 long long occurrence) {
    // A start past the last character gives no match, even for a pattern that could match an empty
    // text there. intArg has made sure that pos is at least 1, so the offset below is not
    // negative.
    if (pos > text.size())
        return {};
    auto it = re.globalMatch(text, qsizetype(pos - 1));
    QRegularExpressionMatch m;
    for (long long k = 0; k < occurrence; ++k) {
        if (!it.hasNext())
            return {};
        m = it.next();
    }
    return m;
}

// REGEXP_LIKE(text, pattern [, match]) as 1 or 0 (null with a null argument).
void oraRegexpLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const RegexArg ra(ctx, argv, argc, 1, 2, RegexUse::Test);
    if (ra.failed())
        return;
    const Regex* r = ra.regex;
    const bool null = ra.null;
    // With a null pattern r is a null pointer, so this test has to come before r is used.
    if (null || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, r->re.match(qtextOf(argv[0])).hasMatch() ? 1 : 0);
}

// REGEXP_SUBSTR(text, pattern [, position [, occurrence [, match [, group]]]]).
void oraRegexpSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const RegexArg ra(ctx, argv, argc, 1, 4, RegexUse::Position);
    if (ra.failed())
        return;
    const Regex* r = ra.regex;
    const bool null = ra.null;
    long long pos, occ, group;
    // These arguments are checked before nulls are answered, so a position of 0 is an error even
    // when the text is null.
    if (!intArg(ctx, argv, argc, 2, 1, 1, pos) || !intArg(ctx, argv, argc, 3, 1, 1, occ) ||
        !intArg(ctx, argv, argc, 5, 0, 0, group))
        return;
    if (group > 9) {
        sqlite3_result_error(ctx, "ORA-01428: argument is out of range", -1);
        return;
    }
    // The order of the tests matters: null is checked first, which keeps r->groups from being read
    // through a null pointer. A group that the pattern does not have gives null, not an error.
    if (null || sqlite3_value_type(argv[0]) == SQLITE_NULL || group > r->groups) {
        sqlite3_result_null(ctx);
        return;
    }
    const QRegularExpressionMatch m = nthMatch(r->re, qtextOf(argv[0]), pos, occ);
    if (!m.hasMatch()) {
        sqlite3_result_null(ctx);
        return;
    }
    // A group that took no part in the match is captured as empty, and resultText makes it null.
    resultText(ctx, m.captured(int(group)));
}

// REGEXP_INSTR(text, pattern [, position [, occurrence [, return option [, match [, group]]]]]).
void oraRegexpInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const RegexArg ra(ctx, argv, argc, 1, 5, RegexUse::Position);
    if (ra.failed())
        return;
    const Regex* r = ra.regex;
    const bool null = ra.null;
    long long pos, occ, after, group;
    if (!intArg(ctx, argv, argc, 2, 1, 1, pos) || !intArg(ctx, argv, argc, 3, 1, 1, occ) ||
        !intArg(ctx, argv, argc, 4, 0, 0, after) || !intArg(ctx, argv, argc, 6, 0, 0, group))
        return;
    if (after > 1 || group > 9) {
        sqlite3_result_error(ctx, "ORA-01428: argument is out of range", -1);
        return;
    }
    if (null || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QRegularExpressionMatch m = nthMatch(r->re, qtextOf(argv[0]), pos, occ);
    // A group that is not in the pattern, or took no part in the match and so starts at -1, counts
    // as not found.
    if (!m.hasMatch() || group > r->groups || m.capturedStart(int(group)) < 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Qt's offsets start at 0 and Oracle's positions at 1. For 'ab12' and [0-9]+ the match runs
    // from offset 2 to 4: return option 0 gives 3, the first digit, and option 1 gives 5, the
    // position after the match.
    sqlite3_result_int64(ctx, 1 + (after ? m.capturedEnd(int(group)) : m.capturedStart(int(group))));
}

// REGEXP_REPLACE(text, pattern [, replacement [, position [, occurrence [, match]]]]); \1 to \9 in the
// replacement stand for the groups; occurrence 0 replaces every match.
void oraRegexpReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const RegexArg ra(ctx, argv, argc, 1, 5, RegexUse::Position);
    if (ra.failed())
        return;
    const Regex* r = ra.regex;
    const bool null = ra.null;
    long long pos, occ;
    if (!intArg(ctx, argv, argc, 3, 1, 1, pos) || !intArg(ctx, argv, argc, 4, 0, 0, occ))
        return;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = qtextOf(argv[0]);
    if (null) { // a null pattern changes nothing
        resultText(ctx, text);
        return;
    }
    const QString repl =
        argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? qtextOf(argv[2]) : QString();
    // The replacement is checked before the search, so a wrong one is an error even if nothing
    // matches. A single backslash at the very end passes this loop and is copied as it is below.
    for (qsizetype i = 0; i + 1 < repl.size(); ++i)
        if (repl[i] == QLatin1Char('\\') && !(repl[i + 1].isDigit() && repl[i + 1] != QLatin1Char('0'))) {
            sqlite3_result_error(ctx,
                                 "Construção SQL não suportada na base embutida: '\\' sem número de grupo "
                                 "no texto de substituição de REGEXP_REPLACE",
                                 -1);
            return;
        }
    QString out;
    qsizetype done = 0;
    long long k = 0;
    if (pos <= text.size()) {
        auto it = r->re.globalMatch(text, qsizetype(pos - 1));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            ++k;
            // Skipped matches leave done where it is, so their text is copied later as part of the
            // gap.
            if (occ != 0 && k != occ)
                continue;
            // done is the end of the source text already written: the gap up to the match is
            // copied, then the replacement. For 'ab12', ([a-z])([0-9]) and \2\1 this writes a,
            // then 1 and b, and the remaining 2 follows after the loop: a1b2.
            out += text.mid(done, m.capturedStart() - done);
            for (qsizetype i = 0; i < repl.size(); ++i) {
                if (repl[i] == QLatin1Char('\\') && i + 1 < repl.size()) {
                    out += m.captured(repl[++i].digitValue());
                    continue;
                }
                out += repl[i];
            }
            done = m.capturedEnd();
            if (occ != 0)
                break;
        }
    }
    // With no match, or a position past the end, done is still 0 and the whole text is returned.
    out += text.mid(done);
    resultText(ctx, out);
}

// Oracle's blank-padded comparison of two CHAR values: the shorter is taken as padded with blanks.
int charCollation(void*, int na, const void* a, int nb, const void* b) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    // Running to the longer length makes 'AB' equal to 'AB  ' and puts it before 'ABC'. The bytes
    // are compared unsigned, so the UTF-8 bytes of accented letters sort after ASCII; as signed
    // characters they would sort before it.
    const int n = std::max(na, nb);
    for (int i = 0; i < n; ++i) {
        const unsigned char cx = i < na ? x[i] : ' ';
        const unsigned char cy = i < nb ? y[i] : ' ';
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return 0;
}

void oraSetRole(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The call fails with this message whatever it is given. argv[1] is not read and does not
    // appear in the message.
    const std::string msg = "role '" + qtextOf(argv[0]).toStdString() + "' does not exist";
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

void destroyUserName(void* p) {
    delete static_cast<std::function<QString()>*>(p);
}

} // namespace

// Has to run on each connection before translated SQL does, because functions, collation and the
// settings at the end belong to the connection and not to the database file.
void registerSqliteFunctions(sqlite3* db, std::function<QString()> userName) {
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Fn {
        const char* name;
        int nArg;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // One name with several argument counts is an overload, and SQLite refuses other counts; that
    // is why most functions test argc just for their optional arguments. A count of -1 accepts any
    // number, so RegexArg checks for the pattern itself and oraCalc compares operators with
    // operands.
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
        {"ORA_CALC", -1, oraCalc<false>},
        {"ORA_CALC_IN", -1, oraCalc<true>},
        {"ORA_DATE_ADD", 2, oraDateArith<true>},
        {"ORA_DATE_SUB", 2, oraDateArith<false>},
        {"ORA_ADD_MONTHS", 2, oraAddMonths},
        {"ORA_NUM", 1, oraNum},
        {"ORA_POWER", 2, oraPowerExp<true>},
        {"ORA_EXP", 1, oraPowerExp<false>},
        {"ORA_SQRT", 1, oraSqrtLn<true>},
        {"ORA_LN", 1, oraSqrtLn<false>},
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
        {"ORA_EXTRACT", 2, oraExtract},
        {"ORA_CAST_NUMBER", 3, oraCastNumber},
        {"ORA_CAST_TEXT", 5, oraCastText},
        {"ORA_MONTHS_BETWEEN", 2, oraMonthsBetween},
        {"ORA_NEXT_DAY", 2, oraNextDay},
        {"ORA_TRANSLATE", 3, oraTranslate},
        {"ORA_REGEXP_LIKE", -1, oraRegexpLike},
        {"ORA_REGEXP_SUBSTR", -1, oraRegexpSubstr},
        {"ORA_REGEXP_INSTR", -1, oraRegexpInstr},
        {"ORA_REGEXP_REPLACE", -1, oraRegexpReplace},
    };
    for (const Fn& f : deterministic)
        sqlite3_create_function_v2(db, f.name, f.nArg, det, nullptr, f.fn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORA_ONE_ROW", 1, det, nullptr, nullptr, oneRowStep, oneRowFinal, nullptr);
    // sumValue serves both as the final result and as the value for a window row; it can, because
    // it changes nothing in the context. sumInverse lets a row leave a sliding frame without the
    // sum being built again.
    sqlite3_create_window_function(db, "ORA_SUM", 1, det, nullptr, sumStep, sumValue<false>, sumValue<false>,
                                   sumInverse, nullptr);
    sqlite3_create_window_function(db, "ORA_AVG", 1, det, nullptr, sumStep, sumValue<true>, sumValue<true>,
                                   sumInverse, nullptr);
    // SYSDATE and USER are one value for the whole of a statement, as in Oracle: "deterministic" lets SQLite
    // compute them once per run of a statement instead of once per row.
    sqlite3_create_function_v2(db, "ORA_SYSDATE", 0, det, nullptr, oraSysdate, nullptr, nullptr, nullptr);
    // The callback is copied to the heap because it must outlive this call. SQLite releases it
    // through destroyUserName when the function is replaced or the connection closes.
    sqlite3_create_function_v2(db, "ORA_USER", 0, det, new std::function<QString()>(std::move(userName)),
                               oraUser, nullptr, nullptr, destroyUserName);
    // Not marked deterministic, unlike the others, and SQLITE_DIRECTONLY keeps it out of views,
    // triggers and other expressions in the schema.
    sqlite3_create_function_v2(db, "ORA_SET_ROLE", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, oraSetRole,
                               nullptr, nullptr, nullptr);
    // Takes effect where the SQL says COLLATE ORA_CHAR, which Printer::charCollated supplies for
    // CHAR values; other comparisons keep their usual collation.
    sqlite3_create_collation_v2(db, "ORA_CHAR", SQLITE_UTF8, nullptr, charCollation, nullptr);
    // Oracle's LIKE tells upper from lower case, and a double-quoted name never falls back to a text
    // literal: a misspelt quoted column must fail as on the server, not compare with a constant.
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    // Covers queries and data changes; SQLite has a separate setting for schema statements, which
    // stays as it was.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

} // namespace corvanta::db::dialect
