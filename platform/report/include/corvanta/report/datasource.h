#pragma once

#include <corvanta/core/variant.h>

#include <QList>
#include <QStringList>
#include <QVector>

namespace corvanta::db {
class Query;
}

namespace corvanta::report {

//! The rows a report walks: a cursor over named columns, read forward once per run.
class DataSource {
public:
    virtual ~DataSource() = default;
    //! Moves to the first row, opening the source when needed; may throw the source's own error.
    virtual void first() = 0;
    virtual void next() = 0;
    //! True when there is no current row (past the last one, or no rows at all).
    virtual bool eof() const = 0;
    //! The column names; valid after first().
    virtual QStringList fieldNames() const = 0;
    //! The value of a column of the current row.
    virtual core::Variant value(int column) const = 0;
};

//! Rows held in memory, for reports built from values the program already has.
class RowsDataSource : public DataSource {
public:
    //! No rows yet, with these column names.
    explicit RowsDataSource(const QStringList& fieldNames = {}) : names_(fieldNames) {}
    void setFieldNames(const QStringList& names) { names_ = names; }
    //! Appends a row; missing trailing values read as null.
    void addRow(const QVector<core::Variant>& values) { rows_.push_back(values); }
    //! Drops the rows, keeping the column names.
    void clear() { rows_.clear(); }
    int rowCount() const { return int(rows_.size()); }

    void first() override { pos_ = 0; }
    void next() override;
    bool eof() const override { return pos_ >= rows_.size(); }
    QStringList fieldNames() const override { return names_; }
    core::Variant value(int column) const override;

private:
    QStringList names_;
    QList<QVector<core::Variant>> rows_;
    qsizetype pos_ = 0;
};

//! The data pipeline over a database query: opens it when it is not active, walks it from its first
//! row and leaves it open after the last. Over a forward-only query (db::Query::setUnidirectional) the
//! rows are read as the layout takes them and none is kept behind, so a report of any length holds one
//! row; a run after the query has moved opens it again. The query is not owned.
class QueryDataSource : public DataSource {
public:
    //! A pipeline over query, which must outlive it.
    explicit QueryDataSource(db::Query& query) : query_(query) {}
    db::Query& query() const { return query_; }

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override;
    core::Variant value(int column) const override;

private:
    db::Query& query_;
};

} // namespace corvanta::report
