/*
 * Paints document pages through QPainter at any resolution and prints them with Qt's printer
 * support. The form's size in inches is the common measure: it sets the page layout, the scale
 * onto the paper and the width at which text is cut. PrinterDevice::output() sets the layout
 * before the painter begins, reads back what the printer accepted, fits the form into the
 * printable area and then paints page by page.
 */
#include <corvanta/textprint/device.h>

#include "paint_p.h"
#include "runs_p.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace corvanta::textprint {

namespace detail {

QSizeF formSizeInches(const Document& doc) {
    const double grid = doc.setup.TamanhoQteColunas / charsPerInch(doc.setup.FonteTamanhoPadrao);
    // The width never falls below the column grid. 80 columns at 10 per inch make 8 inches; text
    // reaching 9.5 inches widens the form to 9.5, while text beyond the wide carriage stops there
    // unless the grid itself is wider.
    const double width = std::max(grid, std::min(textExtentInches(doc), std::max(grid, wideCarriageInches)));
    return QSizeF(width, double(doc.setup.TamanhoQteLinhas) / int(doc.setup.TamanhoQteLPP));
}

QPageLayout formPageLayout(const QSizeF& s) {
    const bool landscape = s.width() > s.height();
    // The size is described upright and the orientation turns it: a form 14 wide by 11 high
    // becomes an 11 by 14 page in landscape.
    const QSizeF portrait = landscape ? s.transposed() : s;
    const QPageSize size(portrait, QPageSize::Inch, QStringLiteral("Formulário"), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

namespace {

QColor textColor(quint32 c) {
    // Any value with its high byte set is not a plain colour and prints black. The others hold red
    // in the lowest byte, so 0x0000FF is pure red.
    if (c == clNone || (c & 0xFF000000u) != 0)
        return Qt::black;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

void paintPage(QPainter& painter, const Document& doc, int pageIndex, double dpiX, double dpiY,
               double paperWidth) {
    const double lineHeight = dpiY / int(doc.setup.TamanhoQteLPP);
    QFont base;
    base.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Courier New"), QStringLiteral("monospace")});
    base.setStyleHint(QFont::TypeWriter);
    base.setFixedPitch(true);
    // At 600 dpi and 6 lines per inch a line is 100 units high, the font 75 pixels and the first
    // baseline at 78. The minimum of 1 matters at tiny scales, where the product truncates to 0, a
    // size Qt rejects.
    base.setPixelSize(std::max(1, int(lineHeight * 0.75)));
    const QList<QList<Run>> lines = pageRuns(doc, pageIndex, paperWidth);
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const double baseline = l * lineHeight + lineHeight * 0.78;
        for (const Run& r : lines.at(l)) {
            QFont f = base;
            f.setBold(r.format.bold);
            f.setItalic(r.format.italic);
            f.setUnderline(r.format.underline);
            // Measured for the painter's own device, so that the advance and the cell below are in
            // the same units.
            const QFontMetricsF fm(f, painter.device());
            const double natural = fm.horizontalAdvance(QLatin1Char('M'));
            const double cell = dpiX / r.format.charsPerInch();
            painter.save();
            // Moving to the run's start before scaling keeps its position out of the stretch. With
            // a cell of 60 units and a natural advance of 45, glyphs widen by 4/3 from that point;
            // the save and restore keep this from adding up over runs.
            painter.translate(r.x * dpiX, baseline);
            if (natural > 0)
                painter.scale(cell / natural, 1.0); // every glyph exactly one cell of its pitch wide
            painter.setFont(f);
            painter.setPen(textColor(r.color));
            painter.drawText(QPointF(0, 0), r.text);
            painter.restore();
        }
    }
}

QTransform formOnPaper(const QSizeF& formPixels, const QRectF& paperPixels, const QMarginsF& minimumMargins) {
    const QRectF area = paperPixels.marginsRemoved(minimumMargins);
    // One factor for both directions keeps the proportions. A form of 4800 by 6600 in an area of
    // 4900 by 6400 is limited by height: 6400 / 6600, about 0.97.
    const double scale =
        std::min({1.0, area.width() / formPixels.width(), area.height() / formPixels.height()});
    QTransform t;
    t.translate(area.left(), area.top());
    t.scale(scale, scale);
    return t;
}

} // namespace detail

PrinterDevice::PrinterDevice(QString printerName) : printerName_(std::move(printerName)) {}

void PrinterDevice::output(const Document& doc) {
    const QPrinterInfo info =
        printerName_.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName_);
    if (info.isNull())
        throw TextPrintError(
            printerName_.isEmpty()
                ? QStringLiteral("Nenhuma impressora padrão está configurada.")
                : QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(printerName_));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(doc.setup.jobTitle);
    printer.setCopyCount(doc.setup.NumerodeCopias);
    // Puts the painter's origin at the paper's corner, so the margins are added once, by
    // formOnPaper().
    printer.setFullPage(true);
    const QSizeF inches = detail::formSizeInches(doc);
    printer.setPageLayout(detail::formPageLayout(inches)); // kept as the printer has it when refused
    // Declared after the printer so that it is destroyed first, also when an exception leaves the
    // function while painting.
    QPainter painter;
    if (!painter.begin(&printer))
        throw TextPrintError(QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\".")
                                 .arg(info.printerName()));
    const double dpi = printer.resolution();
    // What a laser printer cannot reach at the paper's edges would cut the form's first line and column.
    QPageLayout alcance = printer.pageLayout();
    // Works on a copy: the margins are set to the minimum only to read them in pixels, and the
    // printer's own layout stays full page.
    alcance.setMode(QPageLayout::StandardMode);
    alcance.setMargins(alcance.minimumMargins());
    painter.setTransform(detail::formOnPaper(inches * dpi, printer.pageLayout().fullRectPixels(int(dpi)),
                                             QMarginsF(alcance.marginsPixels(int(dpi)))));
    for (int i = 0; i < doc.pages.size(); ++i) {
        // begin() has already opened the first page; asking for a new one there would print a
        // blank sheet.
        if (i > 0 && !printer.newPage())
            throw TextPrintError(QStringLiteral("A impressão foi interrompida na página %1.").arg(i + 1));
        detail::paintPage(painter, doc, i, dpi, dpi, inches.width());
    }
    if (!painter.end())
        throw TextPrintError(
            QStringLiteral("A impressão na impressora \"%1\" falhou.").arg(info.printerName()));
}

} // namespace corvanta::textprint
