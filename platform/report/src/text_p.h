#pragma once

#include <corvanta/report/page.h>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QStringList>

namespace corvanta::report {

//! The Qt font of a report font; the same for measuring and drawing, so both agree.
QFont toQFont(const Font& font);

//! Measures texts in millimetres at a fixed high resolution, independent of the screen.
class TextMeasurer {
public:
    TextMeasurer();
    double width(const Font& font, const QString& text);
    double lineHeight(const Font& font);
    //! Breaks text into lines no wider than widthMm, at blanks; empty lines are kept, and a word wider
    //! than the box is cut where it must be so that nothing is lost.
    QStringList wrap(const Font& font, const QString& text, double widthMm);

private:
    const QFontMetricsF& metrics(const Font& font);
    QImage device_;
    QHash<QString, QFontMetricsF> cache_;
    // Texts come in runs of one font: the last one found skips building its key.
    Font lastFont_;
    const QFontMetricsF* last_ = nullptr;
};

} // namespace corvanta::report
