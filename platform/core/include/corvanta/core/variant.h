#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <utility>
#include <variant>

namespace corvanta::core {

//! A value that may be absent: null, integer, float, text, date-time or bytes.
//! Conversions follow the process's format settings (see format.h); a null converts to 0, "" or an
//! invalid date-time, as the ERP's variants read.
class Variant {
public:
    enum class Type { Null, Integer, Float, Text, DateTime, Bytes };

    Variant() = default;
    Variant(qint64 v) : v_(v) {}
    Variant(int v) : v_(qint64(v)) {}
    Variant(double v) : v_(v) {}
    Variant(const QString& v) : v_(v) {}
    Variant(const char* v) : v_(QString::fromUtf8(v)) {}
    Variant(const QDateTime& v) : v_(v) {}
    Variant(const QByteArray& v) : v_(v) {}

    Type type() const { return Type(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Float; }

    //! Integer value; floats are rounded, texts parsed with the process's format (0 when not a number).
    qint64 toInt() const;
    double toDouble() const;
    //! Text as the ERP shows it: floats in general format with the decimal separator, dates in the
    //! short date format (with the time when it is not midnight).
    QString toString() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;

    bool operator==(const Variant& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, qint64, double, QString, QDateTime, QByteArray> v_;
};

//! The local date-time of a date and a clock time. A time the clock skipped when it moved forward for
//! daylight saving (midnight, in some zones) is taken as that much past the jump, so a date never turns
//! into an invalid value.
QDateTime localDateTime(QDate date, QTime time);
//! Parses "yyyy-MM-dd HH:mm:ss" (the form dates travel in on the database) or "yyyy-MM-dd"; an invalid
//! value otherwise.
QDateTime parseIsoDateTime(QStringView text);

//! Day count since 30/12/1899 with the time as fraction, as the ERP's date-time values travel.
double toDayCount(const QDateTime& dt);
QDateTime fromDayCount(double days);
//! The calendar day and the clock time a day count stands for, before they are made a local date-time.
std::pair<QDate, QTime> dayCountParts(double days);

} // namespace corvanta::core
