#pragma once

// A PDF's text as poppler reads it back, laid out as on the page; a marker when it cannot be read.

#include <QProcess>
#include <QString>

inline QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What `qpdf --check` finds wrong with a PDF's structure: empty when it is clean, a marker when qpdf is
// missing or cannot run.
inline QString pdfStructureFaults(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    if (!p.waitForFinished(60000))
        return QStringLiteral("<qpdf failed>");
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !out.contains(QLatin1String("No syntax or stream encoding errors found")))
        return out.isEmpty() ? QStringLiteral("<qpdf failed>") : out;
    return {};
}

// The fonts `pdffonts` lists that are not embedded as subsets (the "emb" and "sub" columns "yes", the name
// with its subset tag); a marker when pdffonts cannot run or lists no font.
inline QStringList pdfFontsNotEmbeddedAsSubsets(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("<pdffonts failed>")};
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    if (lines.isEmpty())
        return {QStringLiteral("<no fonts>")};
    QStringList bad;
    for (const QString& line : lines) {
        // name type [type] encoding emb sub uni object ID: "emb" is the fifth column from the end
        const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cols.size() < 7 || cols.at(cols.size() - 5) != QLatin1String("yes") ||
            cols.at(cols.size() - 4) != QLatin1String("yes") || !cols.at(0).contains(QLatin1Char('+')))
            bad << line;
    }
    return bad;
}
