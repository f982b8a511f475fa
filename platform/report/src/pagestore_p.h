#pragma once

#include <corvanta/report/page.h>

#include <QByteArray>
#include <QHash>

#include <vector>

namespace corvanta::report {

//! Laid-out pages kept compactly for a preview: each page is a run of bytes (a byte of kind and flags per
//! primitive, its texts in UTF-8, fonts, colours, component names and pictures as numbers into tables the
//! pages share), turned back into a Page when it is shown. A long report held this way takes a tenth of
//! its primitives' size.
class PageStore {
public:
    void clear();
    int count() const { return int(pages_.size()); }
    void add(const Page& page);
    //! The page (from 0) as it was added.
    Page page(int index) const;
    QSizeF size(int index) const { return pages_.at(size_t(index)).size; }
    //! Bytes the pages take (for measures).
    qsizetype bytesHeld() const;

private:
    struct Stored {
        QByteArray bytes;
        QSizeF size;
        int number = 0;
        int items = 0;
    };
    int fontIndex(const Font& f);
    int colorIndex(const QColor& c);
    int componentIndex(const QString& name);
    int imageIndex(const QImage& image);

    std::vector<Stored> pages_;
    std::vector<Font> fonts_;
    QHash<QString, std::vector<int>> fontsByName_;
    std::vector<QColor> colors_;
    QStringList components_;
    QHash<QString, int> componentsByName_;
    std::vector<QImage> images_;
};

} // namespace corvanta::report
