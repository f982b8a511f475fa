/*
 * Decimal arithmetic on a 128-bit coefficient and a power of ten, with conversions from integers,
 * doubles and text and back. Addition and multiplication stay inside 128 bits while the operands
 * allow it and go digit by digit otherwise, ending in rounded or fromDigits. Both strip trailing
 * zeros through normalize, the form storedNumber relies on to recognise whole numbers. The inexact
 * flags are raised but not cleared, so one flag can serve a chain of calls, while div writes its
 * exact flag both ways.
 */
#include "decimal.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace corvanta::db::dialect::oracle {

namespace {

using U = unsigned __int128;

// Powers of ten from 10^0 to 10^38. The last is the largest below 2^128, about 3.4 × 10^38, so 38
// is the highest index p10 accepts.
struct Pow10 {
    U v[39];
    constexpr Pow10() : v{} {
        v[0] = 1;
        for (int i = 1; i < 39; ++i)
            v[i] = v[i - 1] * 10;
    }
};
constexpr Pow10 kPow10;
constexpr const U* p10 = kPow10.v;

// Zero counts as one digit, so code that wants none for it tests zero first. The n < 39 bound
// keeps the lookup inside the table for values of 10^38 and more.
int digitsOf(U x) {
    int n = 1;
    while (n < 39 && x >= p10[n])
        ++n;
    return n;
}

// Moves trailing zeros into the exponent: 1200 × 10^0 becomes 12 × 10^2, so each value has one
// form. Zero must return early, because 0 % 10 is 0 and the loop would not end.
void normalize(Decimal& d) {
    if (d.coef == 0) {
        d.exp = 0;
        d.neg = false;
        return;
    }
    while (d.coef % 10 == 0) {
        d.coef /= 10;
        ++d.exp;
    }
}

// Digits most significant first, for the rare operations whose exact result exceeds 128 bits.
using Digits = std::vector<unsigned char>;

Digits digitsVector(U x) {
    Digits d;
    do {
        d.push_back(static_cast<unsigned char>(x % 10));
        x /= 10;
    } while (x);
    std::reverse(d.begin(), d.end());
    return d;
}

// The exact digits × 10^exp rounded half away from zero to 38 digits.
Decimal fromDigits(const Digits& digits, int exp, bool neg, bool* inexact) {
    size_t first = 0;
    while (first < digits.size() && digits[first] == 0)
        ++first;
    Decimal r;
    if (first == digits.size())
        return r;
    const size_t n = digits.size() - first;
    const size_t keep = std::min<size_t>(n, Decimal::kDigits);
    for (size_t i = 0; i < keep; ++i)
        r.coef = r.coef * 10 + digits[first + i];
    r.exp = exp + int(n - keep);
    if (inexact && std::any_of(digits.begin() + long(first + keep), digits.end(), [](auto c) { return c; }))
        *inexact = true;
    // The first digit left out settles the rounding alone, since 5 or more is at least half. 38
    // nines rounded up give 10^38, a digit too many, so it is kept as 10^37 with the exponent
    // raised.
    if (keep < n && digits[first + keep] >= 5) {
        ++r.coef;
        if (r.coef == p10[Decimal::kDigits]) {
            r.coef /= 10;
            ++r.exp;
        }
    }
    r.neg = neg;
    normalize(r);
    return r;
}

// coef < 2×10^38 rounded to 38 digits.
Decimal rounded(U coef, int exp, bool neg, bool* inexact) {
    Decimal r;
    r.neg = neg;
    // The bound on coef means at most 39 digits, so dropping one is enough.
    if (coef >= p10[Decimal::kDigits]) {
        const unsigned last = unsigned(coef % 10);
        if (inexact && last)
            *inexact = true;
        coef /= 10;
        ++exp;
        if (last >= 5)
            ++coef;
        if (coef >= p10[Decimal::kDigits]) { // 99..9 rounded up
            coef /= 10;
            ++exp;
        }
    }
    r.coef = coef;
    r.exp = exp;
    normalize(r);
    return r;
}

// |a| + |b| or |a| - |b| digit by digit, aligned at the smaller exponent.
Decimal addSlow(const Decimal& a, const Decimal& b, bool subtract, bool* inexact) {
    const int lo = std::min(a.exp, b.exp);
    const Digits da = digitsVector(a.coef), db = digitsVector(b.coef);
    // One place more than the longer operand, for the final carry. 12 × 10^2 and 5 × 10^0 give lo
    // 0 and len 5: 0 1 2 0 0 and 0 0 0 0 5.
    const size_t len = std::max(da.size() + size_t(a.exp - lo), db.size() + size_t(b.exp - lo)) + 1;
    auto place = [&](const Digits& d, int exp) {
        Digits out(len, 0);
        const size_t shift = size_t(exp - lo);
        for (size_t i = 0; i < d.size(); ++i)
            out[len - shift - d.size() + i] = d[i];
        return out;
    };
    Digits x = place(da, a.exp), y = place(db, b.exp);
    bool neg = a.neg;
    // The larger must come first so that no borrow is left at the end. With subtract the signs
    // differ, so flipping the sign of a gives that of b.
    if (subtract && x < y) { // same length: lexicographic is numeric
        std::swap(x, y);
        neg = !neg;
    }
    int carry = 0;
    for (size_t i = len; i-- > 0;) {
        int v = subtract ? x[i] - y[i] - carry : x[i] + y[i] + carry;
        carry = 0;
        if (v < 0) {
            v += 10;
            carry = 1;
        } else if (v >= 10) {
            v -= 10;
            carry = 1;
        }
        x[i] = static_cast<unsigned char>(v);
    }
    return fromDigits(x, lo, neg, inexact);
}

Decimal addSigned(const Decimal& a, const Decimal& b, bool negateB, bool* inexact) {
    if (b.isZero())
        return a;
    const bool bNeg = negateB ? !b.neg : b.neg;
    if (a.isZero()) {
        Decimal r = b;
        r.neg = bNeg;
        return r;
    }
    const bool subtract = a.neg != bNeg;
    const Decimal& hi = a.exp >= b.exp ? a : b;
    const Decimal& lo = a.exp >= b.exp ? b : a;
    const int shift = hi.exp - lo.exp;
    // The operand with the larger exponent is scaled to the other's: 5 × 10^2 plus 3 becomes 500 +
    // 3. If it still fits 38 digits, the sum stays below 2 × 10^38, as rounded requires.
    if (digitsOf(hi.coef) + shift <= Decimal::kDigits) {
        const U x = hi.coef * p10[shift];
        const U aa = &hi == &a ? x : lo.coef, bb = &hi == &a ? lo.coef : x;
        if (!subtract)
            return rounded(aa + bb, lo.exp, a.neg, inexact);
        return aa >= bb ? rounded(aa - bb, lo.exp, a.neg, inexact) : rounded(bb - aa, lo.exp, bNeg, inexact);
    }
    Decimal bb = b;
    bb.neg = bNeg;
    return addSlow(a, bb, subtract, inexact);
}

} // namespace

Decimal decimalOf(long long v) {
    Decimal d;
    d.neg = v < 0;
    // -v would overflow for LLONG_MIN, so 1 is added before negating and given back in unsigned
    // arithmetic.
    d.coef = d.neg ? U(-(v + 1)) + 1 : U(v);
    normalize(d);
    return d;
}

std::optional<Decimal> decimalOf(double v) {
    // NaN differs from itself, and an infinity minus itself is NaN, which differs from 0.
    if (v != v || v - v != 0)
        return std::nullopt;
    // Quick path for the usual values (prices, weights: a few decimals): m / 10^k is correctly rounded,
    // so when it gives v back, m × 10^-k is the decimal of at most 15 digits that v stands for.
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (int k = 0; k < 9; ++k) {
        const double x = v * kScale[k];
        if (!(x > -1e15 && x < 1e15))
            break;
        const double m = std::nearbyint(x);
        // 12.5 fails at k = 0 and passes at k = 1, where 125 / 10 gives it back. 0.1 + 0.2 passes
        // at no k, because 0.3 is another double, and is read from the 15-digit text below.
        if (m / kScale[k] == v) {
            Decimal d = decimalOf(static_cast<long long>(m));
            d.exp -= k;
            normalize(d);
            return d;
        }
    }
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    return parseDecimal(std::string_view(buf, size_t(r.ptr - buf)));
}

std::optional<Decimal> parseDecimal(std::string_view t) {
    size_t i = 0, n = t.size();
    while (i < n && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    while (n > i && (t[n - 1] == ' ' || t[n - 1] == '\t'))
        --n;
    Decimal d;
    if (i < n && (t[i] == '-' || t[i] == '+'))
        d.neg = t[i++] == '-';
    int kept = 0, dropped = 0, fracDigits = 0;
    bool any = false, dot = false, roundUp = false, firstDropped = true;
    for (; i < n; ++i) {
        const char c = t[i];
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        any = true;
        if (dot)
            ++fracDigits;
        // Leading zeros use none of the 38 places but still count as fraction digits: 0.001 gives
        // coefficient 1 and exponent -3.
        if (kept == 0 && c == '0')
            continue;
        if (kept < Decimal::kDigits) {
            d.coef = d.coef * 10 + U(c - '0');
            ++kept;
        } else {
            if (firstDropped)
                roundUp = c >= '5';
            firstDropped = false;
            ++dropped;
        }
    }
    if (!any)
        return std::nullopt;
    long long e = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (t[i] == '-' || t[i] == '+'))
            eneg = t[i++] == '-';
        if (i >= n)
            return std::nullopt;
        // The cap keeps a long run of exponent digits from overflowing.
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i)
            e = std::min(e * 10 + (t[i] - '0'), 1000000LL);
        if (eneg)
            e = -e;
    }
    if (i != n)
        return std::nullopt;
    // Each digit past the 38th raises the exponent, which cancels its count if it stood in the
    // fraction.
    d.exp = int(e) - fracDigits + dropped;
    if (roundUp) {
        ++d.coef;
        if (d.coef == p10[Decimal::kDigits]) {
            d.coef /= 10;
            ++d.exp;
        }
    }
    normalize(d);
    return d;
}

Decimal add(const Decimal& a, const Decimal& b, bool* inexact) {
    return addSigned(a, b, false, inexact);
}
Decimal sub(const Decimal& a, const Decimal& b, bool* inexact) {
    return addSigned(a, b, true, inexact);
}

Decimal mul(const Decimal& a, const Decimal& b, bool* inexact) {
    const bool neg = a.neg != b.neg;
    if (a.isZero() || b.isZero())
        return {};
    if (digitsOf(a.coef) + digitsOf(b.coef) <= Decimal::kDigits)
        return rounded(a.coef * b.coef, a.exp + b.exp, neg, inexact);
    // Schoolbook on digits: up to 76 of them.
    const Digits x = digitsVector(a.coef), y = digitsVector(b.coef);
    // Digits i and j, counted from the left, add to place i + j + 1; place 0 gets only the last
    // carry. A place sums at most 38 products of 81, so carries can wait for the second pass.
    std::vector<unsigned> acc(x.size() + y.size(), 0);
    for (size_t i = x.size(); i-- > 0;)
        for (size_t j = y.size(); j-- > 0;)
            acc[i + j + 1] += unsigned(x[i]) * y[j];
    for (size_t k = acc.size(); k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    Digits out(acc.begin(), acc.end());
    return fromDigits(out, a.exp + b.exp, neg, inexact);
}

Decimal div(const Decimal& a, const Decimal& b, int digits, bool* exact, bool round) {
    Decimal q;
    if (exact)
        *exact = true;
    if (a.isZero() || b.isZero())
        return q;
    q.neg = a.neg != b.neg;
    U quot = a.coef / b.coef, rem = a.coef % b.coef;
    int exp = a.exp - b.exp;
    int n = quot ? digitsOf(quot) : 0;
    bool up = false;
    // The integer quotient is already too long, so the part cut off here settles the rounding, not
    // the remainder.
    if (n > digits) {
        const U cut = p10[n - digits], dropped = quot % cut;
        up = dropped * 2 >= cut;
        if (dropped != 0)
            rem = 1; // only whether something was cut matters from here
        quot /= cut;
        exp += n - digits;
    }
    // One more digit per step; 10 × remainder can pass 128 bits when the divisor has 38 digits, so that
    // case adds the remainder ten times instead.
    const bool wide = b.coef >= p10[37];
    // Zeros before the first digit don't count. 1 / 8 goes 1, 12, 125 with exponent -3 and
    // remainder 0, so it is exact.
    while (rem != 0 && (quot == 0 || digitsOf(quot) < digits)) {
        unsigned digit = 0;
        if (!wide) {
            rem *= 10;
            digit = unsigned(rem / b.coef);
            rem %= b.coef;
        } else {
            // t and rem are both below b.coef, so their sum stays under 2 × 10^38. Each
            // subtraction is one unit of the next digit.
            U t = 0;
            for (int k = 0; k < 10; ++k) {
                t += rem;
                if (t >= b.coef) {
                    t -= b.coef;
                    ++digit;
                }
            }
            rem = t;
        }
        quot = quot * 10 + digit;
        --exp;
    }
    if (exact)
        *exact = rem == 0;
    if (n <= digits)
        up = rem * 2 >= b.coef && rem != 0; // 2 × remainder < 2 × 10^38 fits
    // All nines become a power of ten, which normalize reduces to 1.
    if (round && up)
        ++quot;
    q.coef = quot;
    q.exp = exp;
    normalize(q);
    return q;
}

Decimal quotient38(const Decimal& a, const Decimal& b, bool* inexact) {
    bool exact = true;
    const Decimal q = div(a, b, Decimal::kDigits, &exact, true);
    if (!exact && inexact)
        *inexact = true;
    return q;
}

Decimal roundTo(const Decimal& v, int digits, bool* inexact) {
    const int n = significantDigits(v);
    if (v.isZero() || n <= digits)
        return v;
    const U cut = p10[n - digits];
    const U rem = v.coef % cut;
    Decimal r = v;
    // 12345 to 3 digits has cut 100 and remainder 45, below 50, and gives 123 × 10^2.
    r.coef = v.coef / cut + (rem >= cut / 2 ? 1 : 0);
    r.exp += n - digits;
    if (rem && inexact)
        *inexact = true;
    normalize(r);
    return r;
}

Decimal cutTo(const Decimal& v, int digits) {
    const int n = significantDigits(v);
    if (v.isZero() || n <= digits)
        return v;
    Decimal r = v;
    r.coef /= p10[n - digits];
    r.exp += n - digits;
    normalize(r);
    return r;
}

// Rounding keeps the leading digit of the difference, so unequal values never compare as equal.
int compare(const Decimal& a, const Decimal& b) {
    const Decimal d = sub(a, b);
    return d.isZero() ? 0 : d.neg ? -1 : 1;
}

bool overflows(const Decimal& v) {
    // The sum places the leading digit: 10^126 gives 126 + 1 = 127 and overflows, 999 × 10^123
    // gives 126 and doesn't.
    return !v.isZero() && v.exp + digitsOf(v.coef) > Decimal::kMaxMagnitude;
}

int significantDigits(const Decimal& v) {
    return v.isZero() ? 1 : digitsOf(v.coef);
}

std::string decimalText(const Decimal& v) {
    if (v.isZero())
        return "0";
    std::string digits;
    for (U c = v.coef; c; c /= 10)
        digits.push_back(char('0' + int(c % 10)));
    std::reverse(digits.begin(), digits.end());
    std::string out = v.neg ? "-" : "";
    if (v.exp >= 0)
        return out + digits + std::string(size_t(v.exp), '0');
    // Digits before the point: 125 × 10^-1 has 2 and prints 12.5, while 1 × 10^-3 has -2 and gets
    // two zeros after "0.", so 0.001.
    const int intLen = int(digits.size()) + v.exp;
    if (intLen > 0)
        return out + digits.substr(0, size_t(intLen)) + "." + digits.substr(size_t(intLen));
    return out + "0." + std::string(size_t(-intLen), '0') + digits;
}

std::optional<StoredNumber> storedNumber(const Decimal& v) {
    StoredNumber s;
    if (v.isZero()) {
        s.isInt = true;
        return s;
    }
    const int nd = digitsOf(v.coef);
    // The bound keeps the product below 10^19. Input has to be normalized: 50 × 10^-1 would not be
    // seen as the integer 5.
    if (v.exp >= 0 && nd + v.exp <= 19) {
        const U m = v.coef * p10[v.exp];
        // Negatives reach 2^63, whose magnitude no long long holds, so that one is returned as
        // LLONG_MIN directly.
        const U limit = v.neg ? U(LLONG_MAX) + 1 : U(LLONG_MAX);
        if (m <= limit) {
            s.isInt = true;
            s.i = v.neg ? (m == limit ? LLONG_MIN : -static_cast<long long>(m)) : static_cast<long long>(m);
            return s;
        }
    }
    if (nd > 15)
        return std::nullopt;
    // A double holds every decimal of up to 15 digits in its range, and gives it back as decimalOf reads it.
    char buf[64];
    char* p = buf;
    if (v.neg)
        *p++ = '-';
    for (U c = v.coef, div = p10[nd - 1]; div; div /= 10) {
        *p++ = char('0' + int(c / div));
        c %= div;
    }
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof buf, v.exp).ptr;
    const auto r = std::from_chars(buf, p, s.d);
    if (r.ec != std::errc() || s.d - s.d != 0 || s.d == 0 || std::abs(v.exp + nd) > 300)
        return std::nullopt;
    return s;
}

} // namespace corvanta::db::dialect::oracle
