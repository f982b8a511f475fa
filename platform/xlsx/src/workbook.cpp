/*
 * Writes .xlsx files through libxlsxwriter and turns its error codes into XlsxError. A Workbook
 * starts the library's workbook in its constructor, addWorksheet hands out Worksheet objects, and
 * these write their cells through the shared WorkbookPrivate, which checks results and keeps the
 * date formats. save() closes the library's workbook and gives up the pointer, so all sheets and
 * cells have to be written before it.
 */
#include "workbook_p.h"

#include <corvanta/core/variant.h>

namespace corvanta::xlsx {

void WorkbookPrivate::fail(lxw_error err, const QString& what) const {
    // The three values go in with one arg call, so a "%1" inside a file name stays plain text and
    // is not taken for a placeholder.
    throw XlsxError(QStringLiteral("Erro ao gravar %1 no arquivo '%2': %3")
                        .arg(what, fileName, QString::fromUtf8(lxw_strerror(err)))
                        .toStdString());
}

void WorkbookPrivate::failCell(lxw_error err, const Worksheet& sheet, int row, int col) const {
    fail(err, QStringLiteral("a célula (%1, %2) da planilha '%3'").arg(row).arg(col).arg(sheet.name()));
}

lxw_format* WorkbookPrivate::dateFormat(bool withTime) {
    // A reference to the member, so the format made below is kept: a workbook gets at most one
    // format of each kind, on first use.
    lxw_format*& f = withTime ? dateTime : dateOnly;
    if (!f) {
        f = workbook_add_format(book);
        // check throws here, so the null format never reaches format_set_num_format.
        if (!f)
            check(LXW_ERROR_MEMORY_MALLOC_FAILED, QStringLiteral("um formato de data"));
        format_set_num_format(f, withTime ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy");
    }
    return f;
}

Worksheet::Worksheet(WorkbookPrivate* book, void* sheet, const QString& name)
    : book_(book), sheet_(sheet), name_(name) {}

QString Worksheet::name() const {
    return name_;
}

void Worksheet::writeText(int row, int col, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    book_->checkCell(worksheet_write_string(static_cast<lxw_worksheet*>(sheet_), lxw_row_t(row),
                                            lxw_col_t(col), utf8.constData(), nullptr),
                     *this, row, col);
}

void Worksheet::writeNumber(int row, int col, double value) {
    book_->checkCell(worksheet_write_number(static_cast<lxw_worksheet*>(sheet_), lxw_row_t(row),
                                            lxw_col_t(col), value, nullptr),
                     *this, row, col);
}

void Worksheet::writeDateTime(int row, int col, const QDateTime& value) {
    if (!value.isValid())
        return;
    // Excel's serial date counts days from the same 30/12/1899 as the ERP's date-times.
    const bool withTime = value.time() != QTime(0, 0);
    // The cell holds a plain number that only its format shows as a date: noon on 01/01/2000 is
    // 36526.5 and gets the format with the time.
    book_->checkCell(worksheet_write_number(static_cast<lxw_worksheet*>(sheet_), lxw_row_t(row),
                                            lxw_col_t(col), core::toDayCount(value),
                                            book_->dateFormat(withTime)),
                     *this, row, col);
}

double Worksheet::columnWidth(int col) const {
    const auto it = widths_.find(col);
    return it == widths_.end() ? defaultColumnWidth : it->second;
}

void Worksheet::setColumnWidth(int col, double width) {
    book_->check(worksheet_set_column(static_cast<lxw_worksheet*>(sheet_), lxw_col_t(col), lxw_col_t(col),
                                      width, nullptr),
                 QStringLiteral("a largura da coluna %1 da planilha '%2'").arg(col).arg(name_));
    // Recorded only once the library has accepted the width; after a failure columnWidth still
    // answers with the earlier one.
    widths_[col] = width;
}

Workbook::Workbook(const QString& fileName, Mode mode) : d(std::make_unique<WorkbookPrivate>()) {
    d->fileName = fileName;
    d->fileNameUtf8 = fileName.toUtf8();
    d->mode = mode;
    lxw_workbook_options options{};
    options.constant_memory = mode == Mode::Streaming ? LXW_TRUE : LXW_FALSE;
    d->book = workbook_new_opt(d->fileNameUtf8.constData(), &options);
    if (!d->book)
        d->check(LXW_ERROR_MEMORY_MALLOC_FAILED, QStringLiteral("a pasta de trabalho"));
}

Workbook::~Workbook() {
    // Freed without closing: an unsaved workbook must not touch its file.
    if (d->book)
        lxw_workbook_free(d->book);
}

QString Workbook::fileName() const {
    return d->fileName;
}

Worksheet& Workbook::addWorksheet(const QString& name) {
    if (!d->book)
        throw XlsxError(
            QStringLiteral("A pasta de trabalho '%1' já foi gravada").arg(d->fileName).toStdString());
    const QByteArray utf8 = name.toUtf8();
    // Checked before the sheet is added because the validation returns a specific error code,
    // while a failed add gives only a null pointer.
    if (!name.isEmpty())
        d->check(workbook_validate_sheet_name(d->book, utf8.constData()),
                 QStringLiteral("o nome de planilha '%1'").arg(name));
    lxw_worksheet* sheet = workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : utf8.constData());
    if (!sheet)
        d->check(LXW_ERROR_PARAMETER_VALIDATION, QStringLiteral("a planilha '%1'").arg(name));
    // Read back from the library, since for an empty name it is the library that picks the
    // default.
    const QString actual = sheet->name ? QString::fromUtf8(sheet->name) : name;
    // The sheets are held by pointer, so references handed out earlier stay valid when the vector
    // grows. The constructor is private, hence the plain new instead of make_unique.
    d->sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(d.get(), sheet, actual)));
    return *d->sheets.back();
}

int Workbook::worksheetCount() const {
    return int(d->sheets.size());
}

Worksheet& Workbook::worksheet(int index) {
    if (index < 0 || index >= worksheetCount())
        throw XlsxError(QStringLiteral("A pasta de trabalho '%1' não tem a planilha %2")
                            .arg(d->fileName)
                            .arg(index)
                            .toStdString());
    return *d->sheets[size_t(index)];
}

void Workbook::save() {
    if (!d->book)
        throw XlsxError(
            QStringLiteral("A pasta de trabalho '%1' já foi gravada").arg(d->fileName).toStdString());
    // The member is cleared before the close, so when check throws the destructor finds null and
    // does not free the workbook again.
    lxw_workbook* book = d->book;
    d->book = nullptr; // closing frees it, whatever the outcome
    d->check(workbook_close(book), QStringLiteral("a pasta de trabalho"));
}

} // namespace corvanta::xlsx
