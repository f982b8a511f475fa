#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

#include <optional>

namespace corvanta::core {

//! The process-wide format settings the ERP took from the operating system's regional settings.
//! Defaults: short date "dd/mm/yyyy", decimal ",", thousands "." (the plants' settings).
struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
};

//! The settings in force; not thread-safe, as the system runs on one thread.
FormatSettings& formatSettings();

//! Formats a number with a float mask: "0" digit, "#" optional digit, "." decimal point, "," grouping,
//! quoted or other characters literal, up to three sections "positive;negative;zero". The output uses
//! the separators of the settings.
QString formatFloat(const QString& mask, double value, const FormatSettings& fs = formatSettings());

//! General format with up to 15 significant digits and the settings' decimal separator ("7", "1,5").
QString floatToStr(double value, const FormatSettings& fs = formatSettings());

//! value rounded half away from zero to `decimals` places (negative: to tens, hundreds...), taken from
//! its 15 significant digits as every formatter here does, so 2.675 gives 2.68.
double roundDecimal(double value, int decimals);
//! value as the decimal number its 15 significant digits write (1.15 * 100 gives 115, not 114.999...).
double decimal15(double value);

//! Parses a number written with the settings' decimal separator (no grouping); nullopt when not a number.
std::optional<double> strToFloat(const QString& text, const FormatSettings& fs = formatSettings());
//! Parses a whole number (optional sign, decimal digits, surrounding blanks allowed); nullopt otherwise.
std::optional<qint64> strToInt(const QString& text);

//! Formats a date-time with the ERP's specifiers: d dd ddd dddd ddddd (short date) m mm mmm mmmm
//! yy yyyy h hh n nn s ss z zzz am/pm, "/" and ":" as the settings' separators, quoted text literal.
//! An "m" right after an hour specifier means minutes; am/pm and a/p print in the case the mask writes them.
QString formatDateTime(const QString& format, const QDateTime& dt,
                       const FormatSettings& fs = formatSettings());
//! As above, for a calendar day and a clock time as they stand: no time zone is asked about them.
QString formatDateTime(const QString& format, QDate date, QTime time,
                       const FormatSettings& fs = formatSettings());
//! Short date, plus the long time when the time is not midnight.
QString dateTimeToStr(const QDateTime& dt, const FormatSettings& fs = formatSettings());
//! Parses a date in the short date format (day, month, year in its order); nullopt when not a date.
std::optional<QDate> strToDate(const QString& text, const FormatSettings& fs = formatSettings());

} // namespace corvanta::core
