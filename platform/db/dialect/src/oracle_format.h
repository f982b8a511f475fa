#pragma once
// Oracle's conversions between numbers, dates and text, shared by the translation (which checks literal
// masks before a statement runs) and by the ORA_* functions (which apply them).

#include <QString>

#include <optional>
#include <string>

namespace corvanta::db::dialect::oracle {

//! Oracle's implicit number-to-text conversion (TO_CHAR without mask): integral values without decimal
//! part, decimal character ",", no leading zero before it (",5"), at most 15 significant digits so that
//! binary noise of a double never shows.
std::string numberText(double v);
std::string numberText(long long v);

//! Checks a number mask ("09", "FM000000", "9G999D99"...); empty when supported, else the element that
//! is not.
QString checkNumberMask(const QString& mask);
//! A number mask taken apart once, to format many values.
struct NumberMask {
    bool fm = false, signLead = false, signTrail = false, mi = false, hasDec = false;
    char decChar = '.';
    std::string intMask, fracMask;
    int nInt = 0, firstZero = -1, width = 0;
};
NumberMask parseNumberMask(const std::string& mask);
//! Formats v with a number mask as Oracle's TO_CHAR does ("#" filled when it does not fit).
std::string formatNumber(double v, const NumberMask& mask);
QString formatNumber(double v, const QString& mask);

//! Checks a date mask ("DD/MM/YYYY", "HH24:MI:SS"...); empty when supported, else the element that is not.
QString checkDateMask(const QString& mask);
//! True when mask looks like a date mask rather than a number mask.
bool isDateMask(const QString& mask);

//! A date as SQLite carries it: "YYYY-MM-DD HH:MM:SS" (a bare "YYYY-MM-DD" is accepted).
struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
std::optional<DateTime> parseStoredDate(const char* text, int len);
std::string storedDate(const DateTime& d);
//! TO_CHAR(date, mask).
QString formatDate(const DateTime& d, const QString& mask);
//! TO_DATE(text, mask); nullopt when the text does not fit the mask, with Oracle's error for it in *error
//! ("ORA-01847: day of month must be between 1 and last day of month").
std::optional<DateTime> parseDate(const QString& text, const QString& mask, std::string* error = nullptr);
//! Adds a (possibly fractional) number of days.
DateTime addDays(const DateTime& d, double days);
//! a - b in days.
double daysBetween(const DateTime& a, const DateTime& b);
//! Checks a unit of ROUND/TRUNC of a date: empty when supported, else the unit. Units: the year
//! (SYYYY YYYY YEAR SYEAR YYY YY Y RRRR RR), Q, the month (MONTH MON MM RM), the day (DDD DD J), the hour
//! (HH HH12 HH24), MI, and IW (TRUNC only: the Monday of the ISO week).
QString checkDateUnit(const QString& unit);
//! TRUNC(date, unit) ("DD" when empty); nullopt for a unit checkDateUnit() refuses.
std::optional<DateTime> truncDate(const DateTime& d, const QString& unit);
//! ROUND(date, unit) ("DD" when empty): the year from July 1st, the quarter from the 16th of its second
//! month, the month from the 16th, the day from noon, the hour from :30, the minute from :30 seconds.
std::optional<DateTime> roundDate(const DateTime& d, const QString& unit);
//! LAST_DAY(date): the last day of its month, same time.
DateTime lastDay(const DateTime& d);
//! Oracle's implicit text-to-number conversion (decimal character ",", or "." in a text without ",");
//! nullopt when the text is no number.
std::optional<double> parseNumber(const QString& text);
//! The day of the week (1 Monday ... 7 Sunday) a name in the session's language stands for: its
//! abbreviation ("SEG") and whatever follows it ("SEGUNDA-FEIRA", "segunda"), as NEXT_DAY reads it.
std::optional<int> weekdayOf(const QString& name);
//! The date mask used where Oracle applies its session date format.
QString defaultDateMask();

} // namespace corvanta::db::dialect::oracle
