#pragma once

#include <corvanta/xlsx/workbook.h>

#include <xlsxwriter.h>

#include <vector>

namespace corvanta::xlsx {

class WorkbookPrivate {
public:
    //! Throws XlsxError naming what failed when err is not LXW_NO_ERROR.
    void check(lxw_error err, const QString& what) const {
        if (err != LXW_NO_ERROR)
            fail(err, what);
    }
    //! The same for the cells, whose description is made only on failure.
    void checkCell(lxw_error err, const Worksheet& sheet, int row, int col) const {
        if (err != LXW_NO_ERROR)
            failCell(err, sheet, row, col);
    }
    [[noreturn]] void fail(lxw_error err, const QString& what) const;
    [[noreturn]] void failCell(lxw_error err, const Worksheet& sheet, int row, int col) const;
    lxw_format* dateFormat(bool withTime);

    QString fileName;
    QByteArray fileNameUtf8;
    Workbook::Mode mode = Workbook::Mode::Streaming;
    lxw_workbook* book = nullptr;
    std::vector<std::unique_ptr<Worksheet>> sheets;
    lxw_format* dateOnly = nullptr;
    lxw_format* dateTime = nullptr;
};

} // namespace corvanta::xlsx
