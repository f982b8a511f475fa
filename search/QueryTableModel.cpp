/*
 * Feeds a grid view from a db::Query, keeping in shown_ the number of rows the view has been told
 * of. The query may hold more fetched rows than that; fetchMore() and buscarTudo() close the gap
 * through sincronizar(). Reads and ticks go through resultColumn(), which turns a view column into
 * a result column or -1. Reopening the query belongs inside reabrir(), so that the view drops its
 * rows before they change.
 */
#include "search/QueryTableModel.h"

#include <corvanta/db/query.h>

namespace corvanta::search {

QueryTableModel::QueryTableModel(db::Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {}

void QueryTableModel::reabrir(const std::function<void()>& f) {
    beginResetModel();
    shown_ = 0;
    try {
        f();
    } catch (...) {
        // The reset begun above must be ended before the exception goes on, or the view would stay
        // in mid-reset.
        shown_ = query_.isActive() ? query_.fetchedCount() : 0;
        endResetModel();
        throw;
    }
    shown_ = query_.isActive() ? query_.fetchedCount() : 0;
    endResetModel();
}

void QueryTableModel::sincronizar() {
    const int fetched = query_.isActive() ? query_.fetchedCount() : 0;
    if (fetched > shown_) {
        // The last index is inclusive: with 64 shown and 100 fetched, rows 64 to 99 are announced.
        // shown_ grows between the begin and end calls, where Qt expects the row count to change.
        beginInsertRows({}, shown_, fetched - 1);
        shown_ = fetched;
        endInsertRows();
    }
}

void QueryTableModel::buscarTudo() {
    if (!query_.isActive())
        return;
    while (query_.fetchMore(4096) > 0) {
    }
    sincronizar();
}

void QueryTableModel::setBindings(const QVector<int>& bindings) {
    beginResetModel();
    bindings_ = bindings;
    titles_.clear();
    endResetModel();
}

int QueryTableModel::resultColumn(int c) const {
    if (bindings_.isEmpty())
        return c >= 0 && c < query_.fieldCount() ? c : -1;
    const int r = c >= 0 && c < bindings_.size() ? bindings_[c] : -1;
    // A -1 from the bindings passes through; an index past the query's fields also becomes -1, so
    // callers test one value.
    return r < query_.fieldCount() ? r : -1;
}

void QueryTableModel::setCheckColumn(int c) {
    checkColumn_ = c;
}

void QueryTableModel::setHeaderTitle(int c, const QString& title) {
    titles_.insert(c, title);
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void QueryTableModel::colunaAlterada(int c) {
    if (shown_ > 0)
        emit dataChanged(index(0, c), index(shown_ - 1, c));
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    if (!bindings_.isEmpty())
        return int(bindings_.size());
    return query_.isActive() ? query_.fieldCount() : 0;
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int col = resultColumn(index.column());
    if (col < 0)
        return {};
    const core::Variant& v = query_.valueAt(index.row(), col);
    if (index.column() == checkColumn_) {
        if (role == Qt::CheckStateRole)
            return v.toString() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
        // No text for the check column, or its 1 or 0 would be drawn beside the box.
        return {};
    }
    if (role == Qt::DisplayRole)
        return v.toString();
    return {};
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int col = resultColumn(index.column());
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != checkColumn_ || col < 0)
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    query_.setValueAt(index.row(), col, core::Variant(qint64(ticked ? 1 : 0)));
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && index.column() == checkColumn_ && resultColumn(index.column()) >= 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Presence in titles_ decides, not the text, so an empty title blanks the heading instead of
    // falling back to the field name.
    if (const auto it = titles_.constFind(section); it != titles_.constEnd())
        return *it;
    const int col = resultColumn(section);
    return col >= 0 ? query_.field(col).fieldName() : QString();
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && query_.isActive() &&
           (query_.fetchedCount() > shown_ || query_.canFetchMore());
}

void QueryTableModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    // Rows fetched but not yet shown count towards the lot: with 10 waiting, 54 more are asked
    // for; with 64 or more, none.
    if (query_.fetchedCount() - shown_ < kLote)
        query_.fetchMore(kLote - (query_.fetchedCount() - shown_));
    sincronizar();
}

} // namespace corvanta::search
