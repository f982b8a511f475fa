/*
 * Feeds the layout engine through one cursor, first, eof, value and next, over rows held in memory
 * or straight over a database query.
 */
#include <corvanta/report/datasource.h>

#include <corvanta/db/query.h>

namespace corvanta::report {

void RowsDataSource::next() {
    if (pos_ < rows_.size())
        ++pos_;
}

core::Variant RowsDataSource::value(int column) const {
    if (eof() || column < 0)
        return {};
    const QVector<core::Variant>& row = rows_.at(pos_);
    // A row shorter than the column asked for gives null there, as does any read at the end of the
    // rows.
    return column < row.size() ? row.at(column) : core::Variant();
}

void QueryDataSource::first() {
    // A forward-only query keeps no row it passed: a second run reads the statement again.
    if (!query_.isActive() || (query_.isUnidirectional() && query_.recNo() > 1))
        query_.open();
    query_.first();
}

void QueryDataSource::next() {
    query_.next();
}

bool QueryDataSource::eof() const {
    return !query_.isActive() || query_.eof();
}

QStringList QueryDataSource::fieldNames() const {
    return query_.fieldNames();
}

core::Variant QueryDataSource::value(int column) const {
    return query_.field(column).value();
}

} // namespace corvanta::report
