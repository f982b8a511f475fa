/*
 * Unpacks the archive in memory, then parses its XML parts in an order set by their references:
 * shared strings and styles first, then the sheet names, then each worksheet, since a cell may
 * hold just an index into the first two. read() is the entry point and uses unzip(), cellRef() and
 * textOf(); it returns plain Sheet values whose cells and widths count from 0. A missing required
 * part, a damaged archive and broken style or worksheet XML end in std::runtime_error.
 */
#pragma once

// Reads an .xlsx back for the tests: the zip container through zlib, the parts with
// QXmlStreamReader. Only what the workbook writer produces: stored or deflated entries, text cells
// inline or shared, numbers with their number format, column widths.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cmath>
#include <stdexcept>

namespace xlsxreader {

// Reads a little-endian unsigned number of up to four bytes, going from the last byte to the
// first: 34 12 gives 0x12, then 0x1234. The bounds check comes before the read, so the header
// fields below need no length checks of their own.
inline quint32 le(const QByteArray& b, qsizetype at, int bytes) {
    if (at < 0 || at + bytes > b.size())
        throw std::runtime_error("zip: truncated");
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

//! The entries of a zip archive by name, uncompressed. Throws on anything malformed.
inline QMap<QString, QByteArray> unzip(const QByteArray& zip) {
    // The closing record is at least 22 bytes and may end in an archive comment, so the search
    // starts at the last possible place and walks back. Input shorter than 22 bytes starts
    // negative and goes straight to the throw.
    qsizetype eocd = zip.size() - 22;
    while (eocd >= 0 && le(zip, eocd, 4) != 0x06054b50)
        --eocd;
    if (eocd < 0)
        throw std::runtime_error("zip: no end of central directory");
    const quint32 entries = le(zip, eocd + 10, 2);
    qsizetype at = le(zip, eocd + 16, 4);
    QMap<QString, QByteArray> out;
    for (quint32 n = 0; n < entries; ++n) {
        if (le(zip, at, 4) != 0x02014b50)
            throw std::runtime_error("zip: bad central directory entry");
        const quint32 method = le(zip, at + 10, 2);
        // Checksum and sizes come from the directory because a local header may hold zeros when
        // the entry was written as a stream.
        const quint32 crc = le(zip, at + 16, 4);
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLen = le(zip, at + 28, 2);
        const quint32 extraLen = le(zip, at + 30, 2);
        const quint32 commentLen = le(zip, at + 32, 2);
        const qsizetype local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        at += 46 + nameLen + extraLen + commentLen;
        if (le(zip, local, 4) != 0x04034b50)
            throw std::runtime_error("zip: bad local header");
        // The name and extra lengths are read again from the local header, as its extra field can
        // differ in length from the directory's.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + qsizetype(packed) > zip.size())
            throw std::runtime_error("zip: entry past the end");
        QByteArray bytes;
        if (method == 0) {
            bytes = zip.mid(data, packed);
        } else if (method == 8) {
            bytes.resize(size);
            z_stream z{};
            // Negative window bits select raw deflate data, as zip entries carry no zlib header.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                throw std::runtime_error("zip: inflateInit2");
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(bytes.data());
            z.avail_out = size;
            // The output buffer has the full size, so one call with Z_FINISH must reach the end of
            // the stream. inflateEnd runs before the check so that the throw does not leak zlib's
            // state.
            const int rc = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (rc != Z_STREAM_END || z.total_out != size)
                throw std::runtime_error("zip: inflate failed");
        } else {
            throw std::runtime_error("zip: unknown method");
        }
        if (crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())) != crc)
            throw std::runtime_error("zip: bad CRC");
        out.insert(name, bytes);
    }
    return out;
}

struct Cell {
    enum Kind { Text, Number } kind = Text;
    QString text;
    double number = 0;
    //! The number format of a number cell ("General" when none).
    QString format;
};

struct Sheet {
    QString name;
    //! Cells by (row, column), from 0.
    QMap<QPair<int, int>, Cell> cells;
    //! Column widths by column, from 0, as written.
    QMap<int, double> widths;
    // The highest used row plus one, not the number of filled rows: cells in rows 0 and 4 give 5,
    // no cells give 0.
    int rowCount() const {
        int rows = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            rows = qMax(rows, it.key().first + 1);
        return rows;
    }
    // Null means the file has no cell there, which differs from a cell with empty text. The
    // pointer leads into the map and must not outlive it.
    const Cell* cell(int row, int col) const {
        auto it = cells.find({row, col});
        return it == cells.end() ? nullptr : &it.value();
    }
};

// Splits a reference such as AA10: the letters are base-26 digits from A = 1, so AA is 1 * 26 + 1
// = 27, and both parts drop by one to give row 9, column 26.
inline QPair<int, int> cellRef(const QString& ref) {
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, col - 1};
}

// Joins the t elements up to the closing tag named end, so a string split into formatted runs ab
// and c comes back as abc. The reader must stand inside that element and is left on its closing
// tag.
inline QString textOf(QXmlStreamReader& x, const QString& end) {
    QString t;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("t"))
            t += x.readElementText();
        else if (x.isEndElement() && x.name() == end)
            break;
    }
    return t;
}

//! The worksheets of a workbook, in order. Throws on a malformed file.
inline QList<Sheet> read(const QByteArray& file) {
    const auto parts = unzip(file);
    for (const char* required : {"[Content_Types].xml", "xl/workbook.xml", "xl/styles.xml"})
        if (!parts.contains(QString::fromLatin1(required)))
            throw std::runtime_error(std::string("xlsx: missing part ") + required);

    QStringList shared;
    if (parts.contains("xl/sharedStrings.xml")) {
        QXmlStreamReader x(parts["xl/sharedStrings.xml"]);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << textOf(x, QStringLiteral("si"));
        }
    }

    // Number formats of the cell styles: built-in 0 is General, 14 the short date.
    QHash<int, QString> formats{{0, "General"}, {14, "m/d/yyyy"}};
    // Format ids in the order of the xf elements; a cell's s attribute is an index into this list.
    QList<int> styleFormats;
    {
        QXmlStreamReader x(parts["xl/styles.xml"]);
        // cellStyleXfs can hold xf elements too, and counting those would shift the indexes.
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                formats.insert(x.attributes().value("numFmtId").toInt(),
                               x.attributes().value("formatCode").toString());
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
                styleFormats << x.attributes().value("numFmtId").toInt();
        }
        if (x.hasError())
            throw std::runtime_error("xlsx: bad styles.xml");
    }

    QList<Sheet> sheets;
    QXmlStreamReader wb(parts["xl/workbook.xml"]);
    while (!wb.atEnd()) {
        wb.readNext();
        if (wb.isStartElement() && wb.name() == QLatin1String("sheet")) {
            Sheet s;
            s.name = wb.attributes().value("name").toString();
            sheets << s;
        }
    }
    for (int n = 0; n < sheets.size(); ++n) {
        // Parts are matched by position, the first sheet to sheet1.xml, without following the
        // workbook's relationships.
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n + 1);
        if (!parts.contains(part))
            throw std::runtime_error("xlsx: missing worksheet part");
        QXmlStreamReader x(parts[part]);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("col")) {
                const auto a = x.attributes();
                // The file holds Excel's padded width (5 pixels over characters of 7); give back the
                // width in characters that was set.
                const double stored = a.value("width").toDouble();
                // A set width of 10 is stored as (10 * 7 + 5) / 7, about 10.71; back from 10.71
                // comes 9.9957, which rounding to hundredths turns into 10.
                const double width = std::round((stored * 7 - 5) / 7 * 100) / 100;
                // One col element covers an inclusive range counted from 1: min 2, max 4 fills
                // columns 1, 2 and 3.
                for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                    sheets[n].widths.insert(c - 1, width);
            } else if (x.name() == QLatin1String("c")) {
                const auto a = x.attributes();
                const auto ref = cellRef(a.value("r").toString());
                const QString t = a.value("t").toString();
                const int style = a.value("s").toInt();
                Cell cell;
                if (t == QLatin1String("inlineStr")) {
                    cell.text = textOf(x, QStringLiteral("c"));
                } else {
                    // Stays empty for a cell without a value; if it has no type either, it reads
                    // as number 0 with empty text.
                    QString v;
                    while (!x.atEnd()) {
                        x.readNext();
                        if (x.isStartElement() && x.name() == QLatin1String("v"))
                            v = x.readElementText();
                        else if (x.isEndElement() && x.name() == QLatin1String("c"))
                            break;
                    }
                    if (t == QLatin1String("s")) {
                        cell.text = shared.value(v.toInt());
                    } else if (t.isEmpty() || t == QLatin1String("n")) {
                        cell.kind = Cell::Number;
                        cell.number = v.toDouble();
                        cell.text = v;
                        // A style index past the list falls back to id 0, and an id absent from
                        // formats to General.
                        cell.format = formats.value(styleFormats.value(style), "General");
                    } else {
                        cell.text = v;
                    }
                }
                sheets[n].cells.insert(ref, cell);
            }
        }
        if (x.hasError())
            throw std::runtime_error("xlsx: bad worksheet XML");
    }
    return sheets;
}

} // namespace xlsxreader
