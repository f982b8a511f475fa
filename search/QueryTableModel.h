#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

#include <functional>

namespace corvanta::db {
class Query;
}

namespace corvanta::search {

//! The rows of a db::Query as a read-only table for a grid view. Rows come from the query only as the
//! view asks for them (canFetchMore/fetchMore), so a large result shows at once. View columns map to
//! result columns (by default one each); one view column can be a check box over a column holding
//! "1" or "0", whose ticks change the query's local copy only (the query needs cached updates).
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    //! Rows fetched per request of the view.
    static constexpr int kLote = 64;

    explicit QueryTableModel(db::Query& query, QObject* parent = nullptr);

    db::Query& query() const { return query_; }

    //! Runs f, which closes and reopens the query, with the view told to forget the rows; the view
    //! is in order again also when f throws (then it shows no rows).
    void reabrir(const std::function<void()>& f);
    //! Shows the rows the query fetched by itself since the view last asked (after moving it in code).
    void sincronizar();
    //! Fetches every remaining row of the query and shows them.
    void buscarTudo();

    //! View column i shows result column bindings[i] (-1: unbound, empty). Empty list: one view column
    //! per result column. Forgets the titles of setHeaderTitle().
    void setBindings(const QVector<int>& bindings);
    //! The result column behind view column c; -1 when unbound.
    int resultColumn(int c) const;
    //! The view column shown as a check box (-1 for none).
    void setCheckColumn(int c);
    int checkColumn() const { return checkColumn_; }
    //! A title of its own for a view column (an empty one blanks it); a bound column shows its name.
    void setHeaderTitle(int c, const QString& title);
    //! Tells the view that view column c changed in every row shown.
    void colunaAlterada(int c);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    db::Query& query_;
    QVector<int> bindings_;
    QHash<int, QString> titles_;
    int checkColumn_ = -1;
    int shown_ = 0;
};

} // namespace corvanta::search
