#include "text_p.h"

namespace corvanta::report {

namespace {
constexpr int measureDpi = 1200;
constexpr double mmPerDot = 25.4 / measureDpi;
} // namespace

QFont toQFont(const Font& font) {
    QFont f(font.name);
    f.setPointSizeF(font.size > 0 ? font.size : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMeasurer::TextMeasurer() : device_(1, 1, QImage::Format_ARGB32) {
    const int dotsPerMeter = qRound(measureDpi / 0.0254);
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

const QFontMetricsF& TextMeasurer::metrics(const Font& font) {
    if (last_ && font == lastFont_)
        return *last_;
    const QString key = QStringLiteral("%1|%2|%3%4%5%6")
                            .arg(font.name)
                            .arg(font.size)
                            .arg(int(font.bold))
                            .arg(int(font.italic))
                            .arg(int(font.underline))
                            .arg(int(font.strikeOut));
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.insert(key, QFontMetricsF(toQFont(font), &device_));
    lastFont_ = font;
    last_ = &*it;
    return *it;
}

double TextMeasurer::width(const Font& font, const QString& text) {
    return metrics(font).horizontalAdvance(text) * mmPerDot;
}

double TextMeasurer::lineHeight(const Font& font) {
    return metrics(font).height() * mmPerDot;
}

QStringList TextMeasurer::wrap(const Font& font, const QString& text, double widthMm) {
    const QFontMetricsF& fm = metrics(font);
    const double limit = widthMm / mmPerDot;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& paragraph : normalized.split(QLatin1Char('\n'))) {
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            lines << QString();
            continue;
        }
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line.clear();
            // A word that cannot fit on a line of its own is cut, keeping at least one character a line.
            while (fm.horizontalAdvance(word) > limit && word.size() > 1) {
                qsizetype n = 1;
                while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= limit)
                    ++n;
                lines << word.left(n);
                word = word.mid(n);
            }
            line = word;
        }
        lines << line;
    }
    return lines;
}

} // namespace corvanta::report
