#pragma once

#include <corvanta/core/variant.h>
#include <corvanta/db/backend.h>

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace corvanta::db {

class Database;
class Query;
class Session;
namespace detail {
class RowStore;
}

//! A named parameter of a query (":name" in its SQL, matched without regard to case; every
//! occurrence takes this one value). Typed by the setter last used; an empty text binds as null.
class Param {
public:
    explicit Param(const QString& name) : name_(name) {}
    QString name() const { return name_; }
    void setAsFloat(double v) { value_ = core::Variant(v); }
    void setAsInteger(qint64 v) { value_ = core::Variant(v); }
    void setAsString(const QString& v);
    void setAsDateTime(const QDateTime& v) { value_ = core::Variant(v); }
    void setValue(const core::Variant& v);
    void clear() { value_ = core::Variant(); }
    const core::Variant& value() const { return value_; }

private:
    QString name_;
    core::Variant value_;
};

//! A column of the current row.
class Field {
public:
    QString fieldName() const { return name_; }
    int index() const { return index_; }
    //! The type of the current value (Null for a null value).
    core::Variant::Type dataType() const;
    bool isNull() const;
    core::Variant value() const;
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    //! Changes the current row's local copy (cached updates only; see Query::setValueAt()).
    void setValue(const core::Variant& v);
    //! Text as a grid shows it; with a display format ("#,0.00", "dd/mm/yyyy") when one is set.
    QString displayText() const;
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& f) { displayFormat_ = f; }

private:
    friend class Query;
    Field(Query* q, const QString& name, int index) : q_(q), name_(name), index_(index) {}
    Query* q_;
    QString name_;
    int index_;
    QString displayFormat_;
};

//! A statement on a database named by alias, as the system writes it (Oracle SQL, lines of text).
//! Rows are fetched as the query moves, so a large result opens at once. A scrollable query (the
//! default) keeps the rows seen, compactly encoded, so it also moves back; a forward-only one
//! (setUnidirectional) keeps none behind its current row. Errors are DatabaseError naming the problem
//! with the database's message.
class Query {
public:
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"), Session* session = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QString databaseName() const { return dbName_; }
    void setDatabaseName(const QString& name);

    //! The SQL lines; changing them closes the query and rebuilds the parameter list.
    QStringList sql() const { return sql_; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text) { setSql(QStringList{text}); }
    void addSql(const QString& line);
    void clearSql() { setSql(QStringList{}); }
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

    int paramCount() const { return int(params_.size()); }
    Param& param(int i) { return *params_[size_t(i)]; }
    //! Throws DatabaseError "Parameter 'x' not found" when the SQL names no such parameter.
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);

    //! Runs a statement that returns rows and moves to the first row.
    void open();
    //! Runs a statement without a result.
    void execSql();
    void close();
    bool isActive() const { return active_; }

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const;
    //! 1-based number of the current row; 0 when there is none.
    int recNo() const { return isEmpty() ? 0 : pos_ + 1; }
    //! Reads every remaining row and gives the count.
    int recordCount();

    int fieldCount() const { return int(fields_.size()); }
    Field& field(int i);
    //! Throws DatabaseError "Field 'x' not found" when the result has no such column.
    Field& fieldByName(const QString& name);
    Field* findField(const QString& name);
    QStringList fieldNames() const;

    //! Rows fetched so far, counted from the first.
    int fetchedCount() const;
    //! True while the statement may still hold rows not fetched.
    bool canFetchMore() const { return active_ && !exhausted_; }
    //! Fetches up to count more rows without moving; returns how many came. A view calls it as it
    //! scrolls, so that only the rows shown are ever read.
    int fetchMore(int count);
    //! Moves to the 1-based row n, fetching up to it; past the last row it stops on the last and sets eof.
    void setRecNo(int n);
    //! The value of column col of the fetched row (0-based) without moving; null outside (and for rows
    //! a forward-only query has passed).
    core::Variant valueAt(int row, int col) const;

    //! With cached updates on, fetched rows can be changed in the query's local copy only: nothing
    //! is ever written to the database (there is no update object). Off by default; turning it off
    //! cancels the pending changes. Closing the query drops them.
    bool cachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool on);
    //! Changes column col of the fetched row (0-based) in the local copy. Throws DatabaseError
    //! without cached updates or outside the fetched rows.
    void setValueAt(int row, int col, const core::Variant& v);
    //! True when a local change is pending.
    bool updatesPending() const { return !changed_.isEmpty(); }
    //! Puts back the values the changed rows had when fetched.
    void cancelUpdates();

    //! Forward-only: rows already passed are dropped as the query moves, so a walk over a large result
    //! holds one row whatever its size; prior() and a first() after moving throw DatabaseError (open the
    //! query again to walk it again). For reports and exports; lookups and grids stay scrollable.
    void setUnidirectional(bool on) { unidirectional_ = on; }
    bool isUnidirectional() const { return unidirectional_; }

    Database* database() const;

private:
    friend class Field;
    friend class Database;
    //! A value in place (a null value outside the rows held): read at once, before the query moves.
    const core::Variant& valueRef(int row, int col) const;
    const core::Variant& currentRef(int col) const { return valueRef(pos_, col); }
    //! The values of a fetched row (0-based), decoded once and kept among the last sixteen asked for;
    //! nullptr outside the rows held.
    const QVector<core::Variant>* rowAt(int row) const;
    bool fetchOne();
    //! Forgets the rows before the current one (forward-only).
    void dropPassedRows();
    QVector<BoundParam> boundParams() const;

    QString dbName_;
    Session* session_;
    QStringList sql_;
    std::vector<std::unique_ptr<Param>> params_;
    QStringList paramOrder_; // occurrences, lower case
    std::vector<std::unique_ptr<Field>> fields_;
    QHash<QString, int> fieldByExactName_;  // the result's own spellings, and those asked for since
    QHash<QString, int> fieldByFoldedName_; // the first field of each name, whatever its case
    std::unique_ptr<Cursor> cursor_;
    std::unique_ptr<detail::RowStore> rows_;
    int rowBase_ = 0; // index of the first row held (forward-only walks drop earlier rows)
    // The rows last fetched or read, as their values, each in the slot of its number: a layout walks a
    // short result again (to count it, then to print it) without decoding it twice.
    struct Decoded {
        int row = -1;
        QVector<core::Variant> values;
    };
    mutable std::array<Decoded, 16> decoded_;
    int pos_ = 0;
    bool active_ = false;
    bool eof_ = true;
    bool bof_ = true;
    bool exhausted_ = true;
    bool unidirectional_ = false;
    bool cachedUpdates_ = false;
    QHash<int, QVector<core::Variant>> changed_; // rows changed locally, with their changes
    Database* attachedTo_ = nullptr;
};

//! Lists the parameter names of a statement in order of occurrence (lower case, without colon),
//! skipping quoted texts, quoted names and comments.
QStringList parameterNames(const QString& sql);

} // namespace corvanta::db
