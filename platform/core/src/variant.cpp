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

double toDayCount(const QDateTime& dt) {
    if (!dt.isValid())
        return 0.0;
    const qint64 days = dayZero().date().daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day zero the fraction still counts forward in time, as the ERP's date-time does.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QDateTime fromDayCount(double days) {
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    const qint64 msecs = qint64(std::llround(frac * 86400000.0));
    QDateTime dt(dayZero().date().addDays(qint64(whole)), QTime(0, 0));
    return dt.addMSecs(msecs);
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
        if (auto i = strToInt(s))
            return *i;
        if (auto f = strToFloat(s.trimmed()))
            return qint64(std::llround(*f));
        return 0;
    }
    case Type::DateTime:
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
        QDateTime iso = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (iso.isValid())
            return iso;
        if (auto d = strToDate(s))
            return QDateTime(*d, QTime(0, 0));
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
