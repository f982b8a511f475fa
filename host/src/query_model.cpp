/*
 * Holds the rows of a database query for a Qt table view, either a batch at a time or all at once
 * up to a limit. Both loaders first read the header, which fills the column names and sets display
 * formats, and then copy each row into two parallel lists: raw values and ready texts. The view
 * reads only these copies, never the query. In lazy mode the query stays open inside the model and
 * fetchMore continues from where the last batch stopped.
 */
#include "query_model.h"

namespace corvanta::host {

ModeloConsulta::ModeloConsulta(QObject* parent) : QAbstractTableModel(parent) {}

ModeloConsulta::~ModeloConsulta() = default;

// Titles and formats are kept, so the next query opened here still uses them.
void ModeloConsulta::limpa() {
    beginResetModel();
    query_.reset();
    nomes_.clear();
    valores_.clear();
    textos_.clear();
    endResetModel();
}

// Must run before the first leLinha, because displayText is taken there with the format set here.
// Names are upper-cased, so keys in formatos_ and titulos_ match only in upper case.
void ModeloConsulta::leCabecalho(db::Query& q) {
    nomes_.clear();
    for (const QString& n : q.fieldNames())
        nomes_ << n.toUpper();
    for (int i = 0; i < q.fieldCount(); ++i)
        if (formatos_.contains(nomes_[i]))
            q.field(i).setDisplayFormat(formatos_.value(nomes_[i]));
}

void ModeloConsulta::leLinha(db::Query& q) {
    QVector<core::Variant> valores;
    QStringList textos;
    valores.reserve(q.fieldCount());
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field& f = q.field(i);
        valores << f.value();
        QString texto = f.displayText();
        // Line breaks become spaces in the text only; the raw value keeps them. The pair goes
        // first, so that it gives one space and leaves no stray carriage return.
        texto.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        textos << texto;
    }
    valores_ << valores;
    textos_ << textos;
}

void ModeloConsulta::abrePreguicoso(std::unique_ptr<db::Query> q, int lote) {
    beginResetModel();
    valores_.clear();
    textos_.clear();
    // A batch of zero would read nothing while canFetchMore kept answering true.
    lote_ = qMax(1, lote);
    query_ = std::move(q);
    query_->setUnidirectional(true);
    leCabecalho(*query_);
    for (int i = 0; i < lote_ && !query_->eof(); ++i) {
        leLinha(*query_);
        query_->next();
    }
    endResetModel();
}

bool ModeloConsulta::carregaTudo(db::Query& q, int limite) {
    beginResetModel();
    query_.reset();
    valores_.clear();
    textos_.clear();
    leCabecalho(q);
    for (int i = 0; i < limite && !q.eof(); ++i) {
        leLinha(q);
        q.next();
    }
    // Taken before the close. With limite 500, a result of 500 rows gives false and one of 501
    // gives true.
    const bool sobrou = !q.eof();
    q.close();
    endResetModel();
    return sobrou;
}

core::Variant ModeloConsulta::valor(int linha, const QString& nome) const {
    const int c = coluna(nome);
    if (c < 0 || linha < 0 || linha >= valores_.size())
        return {};
    return valores_[linha][c];
}

int ModeloConsulta::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(valores_.size());
}

int ModeloConsulta::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(nomes_.size());
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= textos_.size())
        return {};
    if (role == Qt::DisplayRole)
        return textos_[index.row()].value(index.column());
    if (role == Qt::TextAlignmentRole) {
        const core::Variant& v = valores_[index.row()][index.column()];
        const bool numero = v.isNumber();
        return QVariant::fromValue(
            Qt::Alignment((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return {};
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString nome = nomes_.value(section);
    return titulos_.value(nome, nome);
}

bool ModeloConsulta::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && query_ && query_->isActive() && !query_->eof();
}

void ModeloConsulta::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // Read first, then announce: the view must be told exactly the rows that came.
    const int inicio = int(valores_.size());
    for (int i = 0; i < lote_ && !query_->eof(); ++i) {
        leLinha(*query_);
        query_->next();
    }
    const int fim = int(valores_.size());
    if (fim == inicio)
        return;
    // The new rows are taken out again so that rowCount still gives the old size when
    // beginInsertRows is called. With 100 rows held and 30 read, the lists shrink back to 100,
    // rows 100 to 129 are announced, and then they are appended.
    const auto valores = valores_.mid(inicio);
    const auto textos = textos_.mid(inicio);
    valores_.resize(inicio);
    textos_.resize(inicio);
    beginInsertRows(QModelIndex(), inicio, fim - 1);
    valores_ += valores;
    textos_ += textos;
    endInsertRows();
}

} // namespace corvanta::host
