#pragma once

#include <corvanta/core/variant.h>

#include <QByteArray>
#include <QDateTime>
#include <QVector>

#include <cstdint>
#include <deque>
#include <vector>

namespace corvanta::db::detail {

//! Fetched rows kept compactly: each row is encoded in a few bytes of a shared block (a tag per value,
//! numbers in 8 bytes, texts in UTF-8), so that a grid scrolled through a million rows holds tens of
//! megabytes, not a value object per cell. Rows are appended at the back and may be dropped at the
//! front (a forward-only walk keeps none behind it); blocks no row uses any more are freed.
class RowStore {
public:
    //! Rows held.
    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    void append(const QVector<core::Variant>& row);
    //! Decodes row i (0-based among those held) into out, resized to the row's value count.
    void read(int i, QVector<core::Variant>& out) const;
    //! Drops the first n rows held.
    void dropFront(int n);
    void clear();
    //! Bytes of the blocks held (for tests and measures).
    qsizetype bytesHeld() const;

private:
    struct Where {
        std::uint32_t block; // counted from the first block ever made since the last clear
        std::uint32_t offset;
    };
    std::deque<std::vector<char>> blocks_;
    std::uint32_t firstBlock_ = 0; // number of blocks_.front()
    std::deque<Where> rows_;
    QByteArray scratch_;
    // The local date-time last decoded: the rows of a result mostly share their dates, and making a local
    // date-time asks the time zone.
    mutable qint64 lastLocalMSecs_ = 0;
    mutable QDateTime lastLocal_;
};

} // namespace corvanta::db::detail
