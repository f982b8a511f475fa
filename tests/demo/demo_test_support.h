#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

#include <initializer_list>
#include <stdexcept>

// Raw SQLite access for the demo database tests: rows as QVariant lists, errors as texts.
namespace demotest {

inline QVariant columnValue(sqlite3_stmt* s, int c) {
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, c));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                          sqlite3_column_bytes(s, c)));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c)));
    default:
        return QVariant();
    }
}

//! Runs sql with the values bound in order; the rows, or throws with SQLite's message.
inline QList<QVariantList> rows(sqlite3* db, const QString& sql,
                                std::initializer_list<QVariant> values = {}) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int i = 1;
    for (const QVariant& v : values) {
        if (v.isNull())
            sqlite3_bind_null(s, i);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(s, i, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(s, i, v.toDouble());
        else {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        ++i;
    }
    QList<QVariantList> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            row << columnValue(s, c);
        out << row;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return out;
}

//! The first column of the first row (invalid when there is none).
inline QVariant value(sqlite3* db, const QString& sql, std::initializer_list<QVariant> values = {}) {
    const auto r = rows(db, sql, values);
    return r.isEmpty() ? QVariant() : r.first().value(0);
}

//! The error text sql fails with; empty when it succeeds.
inline QString error(sqlite3* db, const QString& sql, std::initializer_list<QVariant> values = {}) {
    try {
        rows(db, sql, values);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

//! A digest of every row of every table except those named in skip, in key order.
inline QByteArray contentChecksum(sqlite3* db, const QStringList& skip) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto tables =
        rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                 "ORDER BY name");
    for (const auto& t : tables) {
        const QString name = t.value(0).toString();
        if (skip.contains(name))
            continue;
        hash.addData(name.toUtf8());
        for (const auto& row : rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(name))) {
            for (const QVariant& v : row) {
                hash.addData(QByteArray::number(v.typeId()));
                hash.addData(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
                hash.addData(QByteArray(1, '\x1f'));
            }
        }
    }
    return hash.result().toHex();
}

} // namespace demotest
