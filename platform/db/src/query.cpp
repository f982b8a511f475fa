/*
 * Runs a SQL text with named parameters and lets the caller move through its rows. open() executes
 * through the Database found by name in the session, builds the fields and reads one row;
 * navigation then fetches more rows only as they are needed. Rows are numbered from 0 for the
 * whole result, while the row store holds those from rowBase_ on, because a unidirectional query
 * discards the rows it has passed. Edits are kept as whole changed rows beside the fetched ones,
 * and close() resets the state and unregisters from the database.
 */
#include <corvanta/core/format.h>
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>

#include "rowstore_p.h"
#include "sqlscan_p.h"

#include <QSet>

#include <algorithm>

namespace corvanta::db {

// Empty text is stored as NULL, which is how Oracle treats an empty string.
void Param::setAsString(const QString& v) {
    value_ = v.isEmpty() ? core::Variant() : core::Variant(v);
}

// Applies the same rule to text only; an empty byte value stays as it is.
void Param::setValue(const core::Variant& v) {
    if (v.type() == core::Variant::Type::Text && v.toString().isEmpty())
        value_ = core::Variant();
    else
        value_ = v;
}

core::Variant Field::value() const {
    return q_->currentRef(index_);
}

// A page reads thousands of fields by their type: read in place, not copied first.
core::Variant::Type Field::dataType() const {
    return q_->currentRef(index_).type();
}
bool Field::isNull() const {
    return q_->currentRef(index_).isNull();
}
QString Field::asString() const {
    return q_->currentRef(index_).toString();
}
double Field::asFloat() const {
    return q_->currentRef(index_).toDouble();
}
qint64 Field::asInteger() const {
    return q_->currentRef(index_).toInt();
}
QDateTime Field::asDateTime() const {
    return q_->currentRef(index_).toDateTime();
}
QByteArray Field::asBytes() const {
    return q_->currentRef(index_).toBytes();
}

// Writes to the row the query stands on, and throws unless cached updates are on.
void Field::setValue(const core::Variant& v) {
    q_->setValueAt(q_->pos_, index_, v);
}

// The format is used for numbers and dates only. NULL, text and bytes give their plain string even
// when a format is set.
QString Field::displayText() const {
    const core::Variant v = value();
    if (displayFormat_.isEmpty() || v.isNull())
        return v.toString();
    if (v.isNumber())
        return core::formatFloat(displayFormat_, v.toDouble());
    if (v.type() == core::Variant::Type::DateTime)
        return core::formatDateTime(displayFormat_, v.toDateTime());
    return v.toString();
}

// The range runs from the colon to just past the name, so ":Cod" gives "cod". A name used twice is
// listed twice, once per marker.
QStringList parameterNames(const QString& sql) {
    QStringList names;
    detail::scanParameters(
        sql, [&](qsizetype start, qsizetype end) { names << sql.mid(start + 1, end - start - 1).toLower(); });
    return names;
}

Query::Query(const QString& databaseName, Session* session)
    : dbName_(databaseName), session_(session ? session : &Session::defaultSession()),
      rows_(std::make_unique<detail::RowStore>()) {}

// Closing also removes this query from its database's list, which would otherwise keep a pointer
// to a destroyed object.
Query::~Query() {
    close();
}

void Query::setDatabaseName(const QString& name) {
    close();
    dbName_ = name;
}

// paramOrder_ has one entry per occurrence and params_ one per distinct name: "a = :x OR b = :x"
// gives x, x and a single Param. A Param whose name is gone from the new text is destroyed, so
// pointers to it must not be kept.
void Query::setSql(const QStringList& lines) {
    close();
    sql_ = lines;
    paramOrder_ = parameterNames(sqlText());
    // Values of parameters that keep their name survive a change of text.
    std::vector<std::unique_ptr<Param>> old = std::move(params_);
    params_.clear();
    for (const QString& name : paramOrder_) {
        if (findParam(name))
            continue;
        std::unique_ptr<Param> p;
        for (auto& o : old)
            if (o && o->name().compare(name, Qt::CaseInsensitive) == 0)
                p = std::move(o);
        if (!p)
            p = std::make_unique<Param>(name);
        params_.push_back(std::move(p));
    }
}

// Goes through setSql(), so each added line closes the query and parses the whole text again.
void Query::addSql(const QString& line) {
    QStringList l = sql_;
    l << line;
    setSql(l);
}

// Accepts the name with or without its leading colon.
Param* Query::findParam(const QString& name) {
    QStringView n = name;
    if (n.startsWith(QLatin1Char(':')))
        n = n.mid(1);
    for (auto& p : params_)
        if (p->name().compare(n, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Param& Query::paramByName(const QString& name) {
    if (Param* p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

Database* Query::database() const {
    Database* db = session_->findDatabase(dbName_);
    if (!db)
        throw DatabaseError(QStringLiteral("Alias de banco de dados desconhecido: '%1'").arg(dbName_));
    return db;
}

// Repeats the value for each occurrence, in the order of the text, as the positional markers of
// the backend require.
QVector<BoundParam> Query::boundParams() const {
    QVector<BoundParam> out;
    out.reserve(paramOrder_.size());
    for (const QString& name : paramOrder_) {
        for (auto& p : params_)
            if (p->name().compare(name, Qt::CaseInsensitive) == 0) {
                out.push_back(BoundParam{name, p->value()});
                break;
            }
    }
    return out;
}

void Query::open() {
    close();
    Database* db = database();
    Connection* conn = db->connection();
    // Runs before any field or registration exists, so a failing statement leaves the query simply
    // closed.
    std::unique_ptr<Cursor> cursor = conn->execute(sqlText(), boundParams());
    if (cursor->columnCount() == 0)
        throw DatabaseError(QStringLiteral("A instrução não devolve linhas; use execSql"));
    cursor_ = std::move(cursor);
    for (int i = 0; i < cursor_->columnCount(); ++i) {
        fields_.push_back(std::unique_ptr<Field>(new Field(this, cursor_->columnName(i), i)));
        // Only the first of names equal but for case: a lookup by name finds that one.
        if (QString folded = fields_.back()->fieldName().toCaseFolded();
            !fieldByFoldedName_.contains(folded)) {
            fieldByFoldedName_.insert(std::move(folded), i);
            fieldByExactName_.insert(fields_.back()->fieldName(), i);
        }
    }
    attachedTo_ = db;
    // Registered so that Database::close() can close this query before its connection goes away.
    db->registerQuery(this);
    active_ = true;
    exhausted_ = false;
    try {
        // One row is read ahead so that eof_ is already right on return: with an empty result,
        // both bof_ and eof_ are true.
        fetchOne();
    } catch (...) {
        close();
        throw;
    }
    pos_ = 0;
    rowBase_ = 0;
    bof_ = true;
    eof_ = rows_->empty();
}

void Query::execSql() {
    close();
    Database* db = database();
    std::unique_ptr<Cursor> cursor = db->connection()->execute(sqlText(), boundParams());
    QVector<core::Variant> row;
    // Rows, if there are any, are read to the end and thrown away, so an error raised while
    // fetching still reaches the caller.
    while (cursor->fetch(row)) {
    }
}

// May be called at any time, also on a query already closed. It destroys the fields, so Field
// references taken earlier become invalid.
void Query::close() {
    cursor_.reset();
    changed_.clear();
    fields_.clear();
    fieldByExactName_.clear();
    fieldByFoldedName_.clear();
    rows_->clear();
    for (Decoded& d : decoded_) {
        // Marks the slot as holding no row. A leftover number would let rowAt() return values of
        // the previous result.
        d.row = -1;
        d.values.clear();
    }
    rowBase_ = 0;
    pos_ = 0;
    active_ = false;
    eof_ = bof_ = true;
    exhausted_ = true;
    if (attachedTo_) {
        attachedTo_->unregisterQuery(this);
        attachedTo_ = nullptr;
    }
}

// Adds one row to the store without moving the position. At the end of the result the cursor is
// released at once, while the rows already stored stay readable.
bool Query::fetchOne() {
    if (exhausted_ || !cursor_)
        return false;
    QVector<core::Variant> row;
    if (!cursor_->fetch(row)) {
        exhausted_ = true;
        cursor_.reset();
        return false;
    }
    rows_->append(row);
    // The row just read is the one most often asked for next: it is kept as its values too.
    const int fetched = fetchedCount() - 1;
    // Rows whose numbers differ by a multiple of the slot count share a slot; d.row tells which
    // one is in it now.
    Decoded& d = decoded_[size_t(fetched) % decoded_.size()];
    d.row = fetched;
    d.values = std::move(row);
    return true;
}

int Query::fetchedCount() const {
    // Includes rows already discarded: with 10 dropped and 5 held the result is 15.
    return rowBase_ + rows_->size();
}

// Discards rows before the current one. With rowBase_ 0 and pos_ 3, three rows go and row 3
// becomes local row 0. Row numbers do not change, so the decoded slots remain valid, but edits of
// discarded rows are removed.
void Query::dropPassedRows() {
    const int passed = pos_ - rowBase_;
    if (passed <= 0)
        return;
    rows_->dropFront(passed);
    rowBase_ = pos_;
    for (auto it = changed_.begin(); it != changed_.end();)
        it = it.key() < rowBase_ ? changed_.erase(it) : std::next(it);
}

bool Query::isEmpty() const {
    return rows_->empty() && exhausted_ && rowBase_ == 0;
}

void Query::first() {
    if (!active_)
        return;
    // Going back to the start is still allowed while no row has been discarded.
    if (unidirectional_ && rowBase_ > 0)
        throw DatabaseError(QStringLiteral("Operação não permitida em um conjunto unidirecional"));
    pos_ = 0;
    bof_ = true;
    eof_ = rows_->empty();
}

void Query::next() {
    if (!active_ || eof_)
        return;
    const int local = pos_ - rowBase_;
    // fetchOne() is called only when the next row is not stored yet. At the end pos_ stays on the
    // last row and only eof_ changes: with 3 rows it remains 2.
    if (local + 1 < rows_->size() || fetchOne()) {
        ++pos_;
        bof_ = false;
        if (unidirectional_)
            dropPassedRows();
    } else {
        eof_ = true;
    }
}

void Query::prior() {
    if (!active_)
        return;
    if (unidirectional_)
        throw DatabaseError(QStringLiteral("Operação não permitida em um conjunto unidirecional"));
    if (pos_ > 0) {
        --pos_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void Query::last() {
    if (!active_)
        return;
    while (fetchOne()) {
        if (unidirectional_) {
            // The position must advance before the drop, which discards only what lies before
            // pos_. This way a long result never piles up in memory.
            pos_ = fetchedCount() - 1;
            dropPassedRows();
        }
    }
    pos_ = std::max(0, fetchedCount() - 1);
    if (unidirectional_)
        dropPassedRows();
    eof_ = true;
    bof_ = rows_->empty();
}

// Reads ahead without moving the position; a result below count means that the rows ran out.
int Query::fetchMore(int count) {
    int got = 0;
    while (got < count && fetchOne())
        ++got;
    return got;
}

// Takes a number from 1. With 3 rows, setRecNo(2) gives pos_ 1, while setRecNo(5) stops at pos_ 2
// and sets eof_.
void Query::setRecNo(int n) {
    if (!active_ || isEmpty())
        return;
    if (n < 1)
        n = 1;
    while (fetchedCount() < n && fetchOne()) {
    }
    if (n - 1 < rowBase_)
        throw DatabaseError(QStringLiteral("Operação não permitida em um conjunto unidirecional"));
    pos_ = qMin(n, fetchedCount()) - 1;
    bof_ = pos_ == 0;
    eof_ = n > fetchedCount();
}

// An edited row takes precedence over the fetched one. The pointer is short-lived: reading another
// row that falls in the same slot overwrites the values it points to.
const QVector<core::Variant>* Query::rowAt(int row) const {
    const int local = row - rowBase_;
    if (!active_ || local < 0 || local >= rows_->size())
        return nullptr;
    if (!changed_.isEmpty())
        if (const auto it = changed_.constFind(row); it != changed_.constEnd())
            return &it.value();
    Decoded& d = decoded_[size_t(row) % decoded_.size()];
    if (d.row != row) {
        rows_->read(local, d.values);
        d.row = row;
    }
    return &d.values;
}

// Outside the result it refers to a shared NULL, so reading from a closed or empty query gives
// NULL and no error.
const core::Variant& Query::valueRef(int row, int col) const {
    static const core::Variant nulo;
    const QVector<core::Variant>* r = rowAt(row);
    return r && col >= 0 && col < r->size() ? r->at(col) : nulo;
}

core::Variant Query::valueAt(int row, int col) const {
    return valueRef(row, col);
}

// Turning it off throws away the edits made so far.
void Query::setCachedUpdates(bool on) {
    if (!on)
        cancelUpdates();
    cachedUpdates_ = on;
}

void Query::setValueAt(int row, int col, const core::Variant& v) {
    if (!cachedUpdates_)
        throw DatabaseError(
            QStringLiteral("A consulta não aceita alterações: atualizações em cache desligadas"));
    // The first edit of a row copies all its values, since rowAt() afterwards serves that copy in
    // place of the fetched row.
    const QVector<core::Variant>* fetched = rowAt(row);
    if (!fetched || col < 0 || col >= fieldCount())
        throw DatabaseError(QStringLiteral("Linha %1 ou campo %2 fora do resultado").arg(row + 1).arg(col));
    // The fetched bytes stay as they came; the changed row lives beside them until cancelled.
    auto it = changed_.find(row);
    if (it == changed_.end())
        it = changed_.insert(row, *fetched);
    if (it->size() < fieldCount())
        it->resize(fieldCount());
    (*it)[col] = v;
}

void Query::cancelUpdates() {
    changed_.clear();
}

// Has to fetch all remaining rows to count them, which is slow and fills memory on a large result.
// The position does not move.
int Query::recordCount() {
    if (!active_)
        return 0;
    while (fetchOne()) {
    }
    return fetchedCount();
}

Field& Query::field(int i) {
    if (i < 0 || i >= int(fields_.size()))
        throw DatabaseError(QStringLiteral("Campo de índice %1 não existe").arg(i));
    return *fields_[size_t(i)];
}

// Tries the exact spelling first, then the case-folded one, and returns nullptr when neither
// matches. The pointer is valid until close().
Field* Query::findField(const QString& name) {
    // Fields are looked up by name on every row; the result's own spelling is found without a scan.
    if (const auto it = fieldByExactName_.constFind(name); it != fieldByExactName_.constEnd())
        return fields_[size_t(it.value())].get();
    const auto it = fieldByFoldedName_.constFind(name.toCaseFolded());
    if (it == fieldByFoldedName_.constEnd())
        return nullptr;
    // The same spelling is asked again on the next row: found at once from then on.
    // Copied: a name written as a literal in a library lives only while the library is loaded.
    fieldByExactName_.insert(QString(name.constData(), name.size()), it.value());
    return fields_[size_t(it.value())].get();
}

Field& Query::fieldByName(const QString& name) {
    if (Field* f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

QStringList Query::fieldNames() const {
    QStringList names;
    for (auto& f : fields_)
        names << f->fieldName();
    return names;
}

} // namespace corvanta::db
