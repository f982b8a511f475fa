/*
 * Converts the values a Variant holds from one type to another, with the date arithmetic this
 * needs. Dates map to day counts: toDayCount turns a local date-time into whole days from
 * 1899-12-30 plus the fraction of the clock's day, and dayCountParts and fromDayCount reverse it.
 * Parsed and computed local times go through localDateTime, which deals with clock jumps. Null and
 * unreadable text give zero or an invalid QDateTime instead of an error.
 */
#include <corvanta/core/format.h>
#include <corvanta/core/variant.h>

#include <cmath>

namespace corvanta::core {

namespace {
const QDateTime& dayZero() {
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}
} // namespace

// Where the clock jumps from 00:00 to 01:00 and the day before was at -03:00, 00:00 becomes 03:00
// UTC, which reads as 01:00 local. An invalid date or time gives an invalid result.
QDateTime localDateTime(QDate date, QTime time) {
    QDateTime dt(date, time);
    if (dt.isValid() || !date.isValid() || !time.isValid())
        return dt;
    // In the gap: the same instant the clock before the jump would have named.
    const int before = QDateTime(date.addDays(-1), time).offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, before).toLocalTime();
}

QDateTime parseIsoDateTime(QStringView text) {
    auto number = [&text](qsizetype at, qsizetype n, int* out) {
        int v = 0;
        for (qsizetype i = at; i < at + n; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        *out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Only these two lengths pass, so the fixed positions read below, up to 18, stay inside the
    // text. A date alone gets midnight.
    if (text.size() != 10 && text.size() != 19)
        return QDateTime();
    if (!number(0, 4, &y) || text[4] != u'-' || !number(5, 2, &mo) || text[7] != u'-' || !number(8, 2, &d))
        return QDateTime();
    if (text.size() == 19 && (text[10] != u' ' || !number(11, 2, &h) || text[13] != u':' ||
                              !number(14, 2, &mi) || text[16] != u':' || !number(17, 2, &s)))
        return QDateTime();
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return localDateTime(date, time);
}

// 1899-12-31 06:00 gives 1.25 and 1899-12-29 06:00 gives -1.25. An invalid date-time gives 0.0,
// the same as day zero itself.
double toDayCount(const QDateTime& dt) {
    if (!dt.isValid())
        return 0.0;
    const qint64 days = dayZero().date().daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day zero the fraction still counts forward in time, as the ERP's date-time does.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

std::pair<QDate, QTime> dayCountParts(double days) {
    // Truncation mirrors toDayCount's sign rule: -1.25 splits into day -1 and 0.25, which is
    // 1899-12-29 06:00. Rounding down would give day -2.
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    qint64 msecs = qint64(std::llround(frac * 86400000.0));
    QDate date = dayZero().date().addDays(qint64(whole));
    // A fraction just under 1 can round up to 86400000, which is no valid QTime, so it becomes
    // midnight of the next day.
    if (msecs >= 86400000) {
        date = date.addDays(1);
        msecs -= 86400000;
    }
    // The fraction is the clock's time of day, as toDayCount takes it: not time elapsed since midnight,
    // which differs on the days the clock moves for daylight saving.
    return {date, QTime::fromMSecsSinceStartOfDay(int(msecs))};
}

QDateTime fromDayCount(double days) {
    const auto [date, time] = dayCountParts(days);
    return localDateTime(date, time);
}

qint64 Variant::toInt() const {
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Integer:
        return std::get<qint64>(v_);
    case Type::Float:
        return qint64(std::llround(std::get<double>(v_)));
    case Type::Text: {
        const QString& s = std::get<QString>(v_);
        // An integer text is returned without the rounding step; other numbers round half away
        // from zero, so 2.5 gives 3.
        if (auto i = strToInt(s))
            return *i;
        if (auto f = strToFloat(s.trimmed()))
            return qint64(std::llround(*f));
        return 0;
    }
    case Type::DateTime:
        // The time of day is cut off, not rounded: 18:00 still counts as the same day.
        return qint64(std::trunc(toDayCount(std::get<QDateTime>(v_))));
    case Type::Bytes:
        return 0;
    }
    return 0;
}

double Variant::toDouble() const {
    switch (type()) {
    case Type::Null:
        return 0.0;
    case Type::Integer:
        return double(std::get<qint64>(v_));
    case Type::Float:
        return std::get<double>(v_);
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed();
        if (auto f = strToFloat(s))
            return *f;
        // Texts written by the database use a full stop whatever the regional settings.
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? d : 0.0;
    }
    case Type::DateTime:
        return toDayCount(std::get<QDateTime>(v_));
    case Type::Bytes:
        return 0.0;
    }
    return 0.0;
}

QString Variant::toString() const {
    switch (type()) {
    case Type::Null:
        return QString();
    case Type::Integer:
        return QString::number(std::get<qint64>(v_));
    case Type::Float:
        return floatToStr(std::get<double>(v_));
    case Type::Text:
        return std::get<QString>(v_);
    case Type::DateTime:
        return dateTimeToStr(std::get<QDateTime>(v_));
    case Type::Bytes:
        return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return QString();
}

QDateTime Variant::toDateTime() const {
    switch (type()) {
    case Type::DateTime:
        return std::get<QDateTime>(v_);
    case Type::Integer:
    case Type::Float:
        return fromDayCount(toDouble());
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed();
        // Only a text as long as a full date-time is tried as ISO; if that fails, or the length
        // differs, strToDate decides and the time is midnight.
        if (s.size() == 19) {
            if (QDateTime iso = parseIsoDateTime(s); iso.isValid())
                return iso;
        }
        if (auto d = strToDate(s))
            return localDateTime(*d, QTime(0, 0));
        return QDateTime();
    }
    default:
        return QDateTime();
    }
}

QByteArray Variant::toBytes() const {
    switch (type()) {
    case Type::Bytes:
        return std::get<QByteArray>(v_);
    case Type::Null:
        return QByteArray();
    default:
        return toString().toUtf8();
    }
}

} // namespace corvanta::core
