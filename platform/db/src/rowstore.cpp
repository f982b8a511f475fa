/*
 * Turns rows of variants into bytes and back. A row is first encoded whole into a scratch buffer,
 * then copied into the last block, and its block number and offset go into an index that reading
 * uses to find it. Block numbers keep counting while blocks are dropped at the front, so index
 * entries stay valid without being rewritten. Encoder and decoder share one unchecked layout, so a
 * change to one side needs the same change in the other.
 */
#include "rowstore_p.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace corvanta::db::detail {

namespace {

// Big enough that a block holds hundreds of rows, small enough that a forward-only walk holds little.
constexpr size_t kBlockBytes = 64 * 1024;

enum Tag : char {
    Null,
    Integer,
    Float,
    Text,
    LocalDateTime, // milliseconds since the epoch, read back in local time
    OtherDateTime, // ISO text with its offset: any zone kind but local time
    InvalidDateTime,
    Bytes,
};

// Writes n seven bits at a time, lowest first, with the high bit set on each byte but the last:
// 300 becomes 0xAC 0x02. A 64-bit value takes at most 10 bytes, which out must have room for.
int countBytes(quint64 n, char* out) {
    int k = 0;
    while (n >= 0x80) {
        out[k++] = char(n | 0x80);
        n >>= 7;
    }
    out[k++] = char(n);
    return k;
}

void putCount(QByteArray& out, quint64 n) {
    char bytes[10];
    out.append(bytes, countBytes(n, bytes));
}

quint64 getCount(const char*& p) {
    quint64 n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        n |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return n;
    }
}

template <typename T> void putRaw(QByteArray& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Values lie at whatever offset the previous ones left, so they are copied out with memcpy rather
// than read through a possibly misaligned pointer.
template <typename T> T getRaw(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

void putText(QByteArray& out, const QString& s) {
    // UTF-8 straight into the row's bytes, after room for its length, which is then moved up to it.
    QStringEncoder utf8(QStringEncoder::Utf8);
    const qsizetype at = out.size();
    constexpr qsizetype lengthRoom = 10;
    out.resize(at + lengthRoom + utf8.requiredSpace(s.size()));
    char* data = out.data() + at + lengthRoom;
    const qsizetype n = utf8.appendToBuffer(data, s) - data;
    const int k = countBytes(quint64(n), out.data() + at);
    // The two ranges can overlap, hence memmove. For "abc" the length takes one byte, so the text
    // moves from at + 10 to at + 1 and the row ends at at + 4.
    std::memmove(out.data() + at + k, data, size_t(n));
    out.resize(at + k + n);
}

} // namespace

void RowStore::append(const QVector<core::Variant>& row) {
    QByteArray& out = scratch_;
    // Unlike clear(), resize(0) keeps the allocation, so later rows reuse it.
    out.resize(0);
    putCount(out, quint64(row.size()));
    for (const core::Variant& v : row) {
        switch (v.type()) {
        case core::Variant::Type::Null:
            out.append(char(Null));
            break;
        case core::Variant::Type::Integer:
            out.append(char(Integer));
            putRaw(out, v.toInt());
            break;
        case core::Variant::Type::Float:
            out.append(char(Float));
            putRaw(out, v.toDouble());
            break;
        case core::Variant::Type::Text:
            out.append(char(Text));
            putText(out, v.toString());
            break;
        case core::Variant::Type::DateTime: {
            const QDateTime dt = v.toDateTime();
            // An invalid date-time has a tag of its own, so it does not come back as a Null.
            if (!dt.isValid()) {
                out.append(char(InvalidDateTime));
            } else if (dt.timeSpec() == Qt::LocalTime) {
                out.append(char(LocalDateTime));
                putRaw(out, dt.toMSecsSinceEpoch());
            } else {
                out.append(char(OtherDateTime));
                putText(out, dt.toString(Qt::ISODateWithMs));
            }
            break;
        }
        case core::Variant::Type::Bytes: {
            const QByteArray b = v.toBytes();
            out.append(char(Bytes));
            putCount(out, quint64(b.size()));
            out.append(b);
            break;
        }
        }
    }
    const size_t n = size_t(out.size());
    // A row is never split between blocks: with 536 bytes free, a 600-byte row starts a new one. A
    // row larger than kBlockBytes gets a block reserved at its own size.
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < n) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlockBytes, n));
    }
    std::vector<char>& block = blocks_.back();
    // Recorded before the insert, while block.size() is still the offset where this row starts.
    rows_.push_back(Where{firstBlock_ + std::uint32_t(blocks_.size() - 1), std::uint32_t(block.size())});
    block.insert(block.end(), out.constData(), out.constData() + n);
}

void RowStore::read(int i, QVector<core::Variant>& out) const {
    const Where w = rows_[size_t(i)];
    const char* p = blocks_[w.block - firstBlock_].data() + w.offset;
    const auto count = qsizetype(getCount(p));
    out.resize(count);
    for (qsizetype c = 0; c < count; ++c) {
        const char tag = *p++;
        switch (tag) {
        case Integer:
            out[c] = core::Variant(getRaw<qint64>(p));
            break;
        case Float:
            out[c] = core::Variant(getRaw<double>(p));
            break;
        case Text:
        case OtherDateTime: {
            const auto n = qsizetype(getCount(p));
            const QString s = QString::fromUtf8(p, n);
            p += n;
            out[c] =
                tag == Text ? core::Variant(s) : core::Variant(QDateTime::fromString(s, Qt::ISODateWithMs));
            break;
        }
        case LocalDateTime: {
            const qint64 msecs = getRaw<qint64>(p);
            // The validity test keeps the initial lastLocalMSecs_ of 0 from matching a real value
            // at the epoch.
            if (!lastLocal_.isValid() || msecs != lastLocalMSecs_) {
                lastLocal_ = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
                lastLocalMSecs_ = msecs;
            }
            out[c] = core::Variant(lastLocal_);
            break;
        }
        case InvalidDateTime:
            out[c] = core::Variant(QDateTime());
            break;
        case Bytes: {
            const auto n = qsizetype(getCount(p));
            out[c] = core::Variant(QByteArray(p, n));
            p += n;
            break;
        }
        // Null has no payload, so nothing past its tag is consumed.
        default:
            out[c] = core::Variant();
            break;
        }
    }
}

void RowStore::dropFront(int n) {
    if (n <= 0)
        return;
    if (n >= size()) {
        clear();
        return;
    }
    rows_.erase(rows_.begin(), rows_.begin() + n);
    // At least one row remains here, so front() is valid. If firstBlock_ is 3 and the first
    // remaining row is in block 5, blocks 3 and 4 go and firstBlock_ becomes 5.
    while (blocks_.size() > 1 && firstBlock_ < rows_.front().block) {
        blocks_.pop_front();
        ++firstBlock_;
    }
}

void RowStore::clear() {
    rows_.clear();
    rows_.shrink_to_fit();
    // A forward-only walk empties the store at every row: its last block is kept for the next ones.
    while (blocks_.size() > 1)
        blocks_.pop_front();
    if (!blocks_.empty()) {
        // A block enlarged for one big row is freed rather than kept.
        if (blocks_.front().capacity() > kBlockBytes)
            blocks_.clear();
        else
            blocks_.front().clear();
    }
    // Numbering can restart because no index entry is left to refer to the old numbers.
    firstBlock_ = 0;
}

// Counts reserved capacity, not bytes in use, and leaves out the row index and the scratch buffer.
qsizetype RowStore::bytesHeld() const {
    qsizetype n = 0;
    for (const auto& b : blocks_)
        n += qsizetype(b.capacity());
    return n;
}

} // namespace corvanta::db::detail
