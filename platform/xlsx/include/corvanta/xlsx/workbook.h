#pragma once

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <stdexcept>

namespace corvanta::xlsx {

class WorkbookPrivate;
class Workbook;

//! A failure to build or write a workbook; what() names the file or cell and the cause (UTF-8).
class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! A worksheet of a Workbook; owned by it and valid while it lives. Rows and columns count from 0.
//! In the workbook's streaming mode (the default) rows go out in ascending order: a cell written to
//! a row before the current one throws.
class Worksheet {
public:
    //! Width of a column that has none set, in characters.
    static constexpr double defaultColumnWidth = 8.43;

    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    QString name() const;
    //! Writes text (an empty text leaves the cell blank). Throws XlsxError beyond 32,767 characters.
    void writeText(int row, int col, const QString& text);
    void writeNumber(int row, int col, double value);
    //! A date-time cell: "dd/mm/yyyy", or "dd/mm/yyyy hh:mm:ss" when the time is not midnight. An invalid
    //! value leaves the cell blank.
    void writeDateTime(int row, int col, const QDateTime& value);

    //! Width of a column in characters (defaultColumnWidth when none was set).
    double columnWidth(int col) const;
    void setColumnWidth(int col, double width);

private:
    friend class Workbook;
    friend class WorkbookPrivate;
    Worksheet(WorkbookPrivate* book, void* sheet, const QString& name);
    WorkbookPrivate* book_;
    void* sheet_;
    QString name_;
    std::map<int, double> widths_;
};

//! An .xlsx workbook (the format of Excel 2007 and later) written to one file. Nothing reaches the
//! file before save(); a workbook destroyed unsaved writes nothing. Not copyable.
class Workbook {
public:
    //! How cells are kept until save(): Streaming keeps one row in memory (rows in ascending order);
    //! InMemory keeps every cell and accepts them in any order.
    enum class Mode { Streaming, InMemory };

    //! A workbook for fileName; throws XlsxError when the library cannot start one.
    explicit Workbook(const QString& fileName, Mode mode = Mode::Streaming);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QString fileName() const;
    //! Adds a worksheet after the others; an empty name takes the default ("Sheet1", "Sheet2"...).
    //! Throws XlsxError on a name Excel refuses (too long, "[]:*?/\", already used).
    Worksheet& addWorksheet(const QString& name = {});
    int worksheetCount() const;
    Worksheet& worksheet(int index);

    //! Writes the file. Throws XlsxError when it cannot be written (the file may then be partial;
    //! callers that replace a user's file write to a temporary one first). Once only.
    void save();

private:
    std::unique_ptr<WorkbookPrivate> d;
};

} // namespace corvanta::xlsx
