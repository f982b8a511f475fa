#pragma once
// Oracle's NUMBER arithmetic, exact in decimal: a coefficient of up to 38 digits and a power of ten. The
// embedded database keeps numbers as its integers and doubles; a result goes back to it only when one of
// those holds it exactly (see the README), so every digit it shows is the decimal answer's.

#include <optional>
#include <string>
#include <string_view>

namespace corvanta::db::dialect::oracle {

struct Decimal {
    unsigned __int128 coef = 0; // < 10^38
    int exp = 0;                // value = ±coef × 10^exp
    bool neg = false;
    static constexpr int kDigits = 38;
    //! Oracle's largest magnitude is just under 10^126.
    static constexpr int kMaxMagnitude = 126;
    bool isZero() const { return coef == 0; }
};

Decimal decimalOf(long long v);
//! The decimal of the double's 15 significant digits, as Oracle's client library turns a double into a
//! NUMBER (0.1 + 0.2 in binary is 0.3); nullopt for NaN and infinities.
std::optional<Decimal> decimalOf(double v);
//! "[-+]digits[.digits][e[-+]digits]" with "." as the decimal point, blanks around allowed; rounded to
//! 38 digits. nullopt when the text is no such number.
std::optional<Decimal> parseDecimal(std::string_view text);

//! Sum, difference and product rounded half away from zero to 38 digits; *inexact set when that
//! dropped a digit other than 0.
Decimal add(const Decimal& a, const Decimal& b, bool* inexact = nullptr);
Decimal sub(const Decimal& a, const Decimal& b, bool* inexact = nullptr);
Decimal mul(const Decimal& a, const Decimal& b, bool* inexact = nullptr);
//! Quotient rounded half away from zero to 38 digits; b must not be zero.
Decimal quotient38(const Decimal& a, const Decimal& b, bool* inexact = nullptr);
//! Rounded half away from zero, or cut, to `digits` significant digits.
Decimal roundTo(const Decimal& v, int digits, bool* inexact = nullptr);
Decimal cutTo(const Decimal& v, int digits);
//! Quotient to `digits` (at most 38) significant digits, cut after the last or, with `round`, rounded
//! half away from zero; b must not be zero. `exact` tells whether nothing was dropped.
Decimal div(const Decimal& a, const Decimal& b, int digits, bool* exact = nullptr, bool round = false);
int compare(const Decimal& a, const Decimal& b);

//! True when |v| ≥ 10^126: Oracle's numeric overflow.
bool overflows(const Decimal& v);
int significantDigits(const Decimal& v);
//! Plain text with "." ("-12.5", "0.001", "1000"), no exponent.
std::string decimalText(const Decimal& v);

//! The value as SQLite keeps numbers: an integer when it is one of 64 bits, else a double when it has at
//! most 15 significant digits (decimalOf gives it back). nullopt when neither holds it exactly.
struct StoredNumber {
    bool isInt = false;
    long long i = 0;
    double d = 0;
};
std::optional<StoredNumber> storedNumber(const Decimal& v);

} // namespace corvanta::db::dialect::oracle
