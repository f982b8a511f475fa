#!/usr/bin/env python3
"""Oracle's NUMBER answers for the dialect test, from Python's decimal module (38 digits, half away from
zero), written as Oracle's TO_CHAR without a mask writes them (decimal comma, no zero before it).

Input lines (tab-separated):   EXPR <tab> expression     one value
                               SUM <tab> v1 v2 ...       SUM and AVG of the values
                               CMP <tab> a <tab> op <tab> b
Output: one line per input line. A value that the embedded database cannot hold exactly is written as
the rule of the dialect's README says: cut after 15 significant digits when Oracle itself rounded it,
else LIMIT; ORA-01476 for a division by zero.
"""
import decimal
import re
import sys
from decimal import Decimal

CTX = decimal.Context(prec=38, rounding=decimal.ROUND_HALF_UP, Emax=999999, Emin=-999999,
                      traps=[decimal.DivisionByZero, decimal.InvalidOperation])
NUM = re.compile(r"(?<![\w.])(\d+(?:\.\d*)?|\.\d+)")


def oracle_text(d):
    """TO_CHAR without a mask: up to 40 characters in positional notation, else scientific."""
    d = d.normalize(CTX)
    if d == 0:
        return "0"
    sign = "-" if d < 0 else ""
    s = format(abs(d), "f")
    if "." in s:
        whole, frac = s.split(".")
        s = ("" if whole == "0" else whole) + "," + frac
    if len(s) > 40:
        digits = "".join(str(x) for x in abs(d).as_tuple().digits)
        exponent = abs(d).adjusted()
        s = digits[0] + ("," + digits[1:] if len(digits) > 1 else "") + "E%+03d" % exponent
    return sign + s


def stored(d):
    """True when the embedded database keeps d exactly: a 64-bit integer, or at most 15 significant
    digits (a double)."""
    if d == d.to_integral_value() and abs(d) < 2**63:
        return True
    return len(d.normalize(CTX).as_tuple().digits) <= 15


def answer(value, inexact):
    if abs(value) >= Decimal("1e126"):
        return "ORA-01426"
    if stored(value):
        return oracle_text(value)
    if inexact:
        return oracle_text(decimal.Context(prec=15, rounding=decimal.ROUND_DOWN).plus(value))
    return "LIMIT"


def evaluate(expr):
    code = NUM.sub(lambda m: "Decimal('%s')" % m.group(1), expr)
    with decimal.localcontext(CTX) as ctx:  # a copy of CTX: its own flags
        ctx.clear_flags()
        value = +eval(code, {"Decimal": Decimal})
        return value, bool(ctx.flags[decimal.Inexact])


def main():
    for line in sys.stdin:
        kind, _, rest = line.rstrip("\n").partition("\t")
        try:
            if kind == "EXPR":
                print(answer(*evaluate(rest)))
            elif kind == "SUM":
                values = [Decimal(v) for v in rest.split()]
                CTX.clear_flags()
                total = Decimal(0)
                for v in values:
                    total = CTX.add(total, v)
                s = answer(total, bool(CTX.flags[decimal.Inexact]))
                avg = CTX.divide(total, Decimal(len(values)))
                print(s + " " + answer(avg, bool(CTX.flags[decimal.Inexact])))
            elif kind == "CMP":
                a, op, b = rest.split("\t")
                x, _ = evaluate(a)
                y, _ = evaluate(b)
                r = {"=": x == y, "<": x < y, ">": x > y, "<>": x != y, "<=": x <= y, ">=": x >= y}[op]
                print("Y" if r else "N")
            else:
                print("?")
        except (decimal.DivisionByZero, decimal.InvalidOperation):  # x / 0, and 0 / 0
            print("ORA-01476")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
