#pragma once

#include <corvanta/core/variant.h>
#include <corvanta/db/query.h>

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <memory>

namespace corvanta::host {

//! The rows of one query for a grid. Lazy: rows are read in batches as the view scrolls
//! (canFetchMore/fetchMore), so a large result shows at once. Eager: every row up to a limit is read
//! and the query is closed, so no statement stays open on the connection.
class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloConsulta(QObject* parent = nullptr);
    ~ModeloConsulta() override;

    //! Takes q, already open, and reads its first batch of lote rows; the rest as the view asks.
    void abrePreguicoso(std::unique_ptr<db::Query> q, int lote = 100);
    //! Reads every row of q (open) up to limite and closes it; true when rows were left unread.
    bool carregaTudo(db::Query& q, int limite);
    //! Forgets the rows and the query.
    void limpa();

    //! Column titles shown instead of the query's names, by name; unknown names keep theirs.
    void setTitulos(const QHash<QString, QString>& titulos) { titulos_ = titulos; }
    //! Display formats of columns, by name ("dd/mm/yyyy", "#,0.00"), for the queries opened afterwards.
    void setFormatos(const QHash<QString, QString>& formatos) { formatos_ = formatos; }
    //! The value of a column of a fetched row; a null variant when there is no such column.
    core::Variant valor(int linha, const QString& coluna) const;
    int coluna(const QString& nome) const { return nomes_.indexOf(nome.toUpper()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void leCabecalho(db::Query& q);
    void leLinha(db::Query& q);

    std::unique_ptr<db::Query> query_;
    int lote_ = 100;
    QStringList nomes_;
    QHash<QString, QString> titulos_;
    QHash<QString, QString> formatos_;
    QVector<QVector<core::Variant>> valores_;
    QVector<QStringList> textos_;
};

} // namespace corvanta::host
