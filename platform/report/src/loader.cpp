/*
 * Builds a Report's page setup, bands, groups and components from an XML definition. Report::load
 * reads the file and passes its bytes to loadFromData, which empties the report and runs one
 * Loader over them. The reader's position is the state the Loader's methods share: an element's
 * attributes must be taken before the reader moves on, and its content is consumed up to the end
 * tag before control returns to the parent. Fonts travel down as arguments, from report to band to
 * component, each level overriding what it names. A rejected definition ends in a ReportError and
 * leaves the report empty.
 */
#include <corvanta/report/report.h>

#include <corvanta/report/error.h>

#include "report_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <optional>

namespace corvanta::report {

namespace {

// Accepted on the report, on bands and on components that show text. A group does not take them,
// so its bands inherit straight from the report.
const QStringList fontProperties{QStringLiteral("fontName"), QStringLiteral("fontSize"),
                                 QStringLiteral("fontStyle"), QStringLiteral("fontColor")};

// Reads one definition. Every element and attribute is checked, so that a misspelt name fails here
// instead of printing a page that silently lacks something.
class Loader {
public:
    // Keeps a reference to the report, so a Loader must not outlive it. The source name only
    // labels errors; the base directory resolves relative image paths.
    Loader(Report& report, const QString& source, const QString& baseDir)
        : r_(report), source_(source), baseDir_(baseDir) {}
    void read(const QByteArray& xml);

private:
    // Being noreturn, it lets alignment() and boolean() end without a return, and lets a chain of
    // tag tests leave its result unset in the failing branch. The line is the reader's current
    // one, so a check made before moving on points at the element concerned.
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("%1:%2: %3").arg(source_).arg(xml_.lineNumber()).arg(what));
    }
    void checkAttributes(const QStringList& allowed);
    QString text(const QString& name, const QString& fallback = {}) const;
    QString required(const QString& name);
    double number(const QString& name, double fallback);
    bool boolean(const QString& name, bool fallback);
    QColor color(const QString& name, const QColor& fallback, bool noneAllowed);
    Font font(const Font& inherited);
    Alignment alignment();
    void checkName(const QString& name, QSet<QString>& names, const char* what);
    std::unique_ptr<Band> readBand(Band::Kind kind, const Font& inherited);
    std::unique_ptr<Component> readComponent(const Font& inherited);
    void readGroup(const Font& inherited);
    void skipToEnd();

    Report& r_;
    QString source_;
    QString baseDir_;
    QXmlStreamReader xml_;
    // Lower-cased names seen so far in the whole definition, so bands in different groups cannot
    // share a name either.
    QSet<QString> bandNames_;
    QSet<QString> componentNames_;
    // Tags of the bands already met directly under the report. Groups are not entered here, which
    // is why they may repeat.
    QSet<QString> singleBands_;
};

// Matching is case-sensitive, so "Width" is refused where "width" is allowed. Since this runs
// before an element's values are read, later code may read an attribute the element does not
// support and simply get the fallback.
void Loader::checkAttributes(const QStringList& allowed) {
    for (const QXmlStreamAttribute& a : xml_.attributes()) {
        const QString n = a.name().toString();
        if (allowed.contains(n))
            continue;
        // The prefix only selects a clearer message; both paths fail.
        if (n.startsWith(QLatin1String("font")))
            fail(QStringLiteral("unknown font property '%1' of <%2>").arg(n, xml_.name().toString()));
        fail(QStringLiteral("unknown property '%1' of <%2>").arg(n, xml_.name().toString()));
    }
}

// The fallback stands in for a missing attribute, not for an empty one: align="" yields an empty
// string, which alignment() then rejects.
QString Loader::text(const QString& name, const QString& fallback) const {
    const QXmlStreamAttributes a = xml_.attributes();
    return a.hasAttribute(name) ? a.value(name).toString() : fallback;
}

// A value made only of spaces counts as missing, but an accepted value is returned untrimmed.
QString Loader::required(const QString& name) {
    const QString v = text(name);
    if (v.trimmed().isEmpty())
        fail(QStringLiteral("<%1> needs '%2'").arg(xml_.name().toString(), name));
    return v;
}

// Parses in the C locale whatever the user's settings, so "12.5" is read and "12,5" fails. Zero is
// accepted, negatives are not, and the fallback is returned unchecked.
double Loader::number(const QString& name, double fallback) {
    if (!xml_.attributes().hasAttribute(name))
        return fallback;
    bool ok = false;
    const double v = text(name).trimmed().toDouble(&ok);
    if (!ok || v < 0)
        fail(QStringLiteral("'%1' of <%2> is not a number of millimetres or points: '%3'")
                 .arg(name, xml_.name().toString(), text(name)));
    return v;
}

// Only the exact words count: "True", "1" and an empty value all fail instead of quietly becoming
// false.
bool Loader::boolean(const QString& name, bool fallback) {
    if (!xml_.attributes().hasAttribute(name))
        return fallback;
    const QString v = text(name);
    if (v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("false"))
        return false;
    fail(QStringLiteral("'%1' of <%2> must be true or false, not '%3'").arg(name, xml_.name().toString(), v));
}

// An invalid QColor is the result for "none", and the painting code takes it as nothing to draw.
// Where noneAllowed is false, the word falls through to the colour parser and fails like any other
// unknown name.
QColor Loader::color(const QString& name, const QColor& fallback, bool noneAllowed) {
    if (!xml_.attributes().hasAttribute(name))
        return fallback;
    const QString v = text(name);
    if (noneAllowed && v == QLatin1String("none"))
        return QColor();
    const QColor c(v);
    if (!c.isValid())
        fail(QStringLiteral("'%1' of <%2> is not a colour: '%3'").arg(name, xml_.name().toString(), v));
    return c;
}

Font Loader::font(const Font& inherited) {
    Font f = inherited;
    f.name = text(QStringLiteral("fontName"), f.name);
    f.size = number(QStringLiteral("fontSize"), f.size);
    f.color = color(QStringLiteral("fontColor"), f.color, false);
    if (xml_.attributes().hasAttribute(QStringLiteral("fontStyle"))) {
        // A given style replaces the inherited one as a whole: under a bold band,
        // fontStyle="italic" gives italic without bold, and "regular" gives neither. Name, size
        // and colour are each inherited separately.
        f.bold = f.italic = f.underline = f.strikeOut = false;
        for (const QString& word :
             text(QStringLiteral("fontStyle")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word == QLatin1String("bold"))
                f.bold = true;
            else if (word == QLatin1String("italic"))
                f.italic = true;
            else if (word == QLatin1String("underline"))
                f.underline = true;
            else if (word == QLatin1String("strikeout"))
                f.strikeOut = true;
            else if (word != QLatin1String("regular"))
                fail(QStringLiteral("unknown font style '%1' (bold, italic, underline, strikeout, regular)")
                         .arg(word));
        }
    }
    return f;
}

Alignment Loader::alignment() {
    const QString v = text(QStringLiteral("align"), QStringLiteral("left"));
    if (v == QLatin1String("left"))
        return Alignment::Left;
    if (v == QLatin1String("center"))
        return Alignment::Center;
    if (v == QLatin1String("right"))
        return Alignment::Right;
    fail(QStringLiteral("unknown alignment '%1' (left, center, right)").arg(v));
}

// Unnamed items are let through and may repeat. Keys are lower-cased, so "Total" and "total"
// clash; Page::itemsOf looks components up without regard to case and could not tell them apart.
void Loader::checkName(const QString& name, QSet<QString>& names, const char* what) {
    if (name.isEmpty())
        return;
    const QString key = name.toLower();
    if (names.contains(key))
        fail(QStringLiteral("duplicate %1 name '%2'").arg(QLatin1String(what), name));
    names.insert(key);
}

// For elements that may not have children. Moves the reader to the end tag, passing over text and
// comments; the first child element fails. Malformed XML also ends the loop, and read() reports it
// later.
void Loader::skipToEnd() {
    while (xml_.readNextStartElement())
        fail(QStringLiteral("unexpected <%1>").arg(xml_.name().toString()));
}

// The tag decides both the kind and the attributes allowed. Properties common to the kinds are set
// first, then those of the one kind, and the element's content is consumed last because the
// attributes are gone once the reader advances.
std::unique_ptr<Component> Loader::readComponent(const Font& inherited) {
    static const QStringList common{QStringLiteral("name"),   QStringLiteral("left"),
                                    QStringLiteral("top"),    QStringLiteral("width"),
                                    QStringLiteral("height"), QStringLiteral("visible")};
    static const QStringList textual = common + fontProperties + QStringList{QStringLiteral("align")};
    const QString tag = xml_.name().toString();
    using K = Component::Kind;
    K kind;
    QStringList allowed;
    if (tag == QLatin1String("label")) {
        kind = K::Label;
        allowed = textual + QStringList{QStringLiteral("caption")};
    } else if (tag == QLatin1String("dbText")) {
        kind = K::DBText;
        allowed = textual + QStringList{QStringLiteral("dataField"), QStringLiteral("format")};
    } else if (tag == QLatin1String("memo")) {
        kind = K::Memo;
        allowed = textual + QStringList{QStringLiteral("dataField"), QStringLiteral("format"),
                                        QStringLiteral("stretch")};
    } else if (tag == QLatin1String("systemVariable")) {
        kind = K::SystemVariable;
        allowed = textual + QStringList{QStringLiteral("variable"), QStringLiteral("format")};
    } else if (tag == QLatin1String("line")) {
        kind = K::Line;
        allowed = common + QStringList{QStringLiteral("position"), QStringLiteral("weight"),
                                       QStringLiteral("color"), QStringLiteral("parentHeight")};
    } else if (tag == QLatin1String("shape")) {
        kind = K::Shape;
        allowed = common + QStringList{QStringLiteral("fill"), QStringLiteral("outline"),
                                       QStringLiteral("weight"), QStringLiteral("parentHeight")};
    } else if (tag == QLatin1String("image")) {
        kind = K::Image;
        allowed = common + QStringList{QStringLiteral("source"), QStringLiteral("stretch"),
                                       QStringLiteral("center"), QStringLiteral("keepAspect")};
    } else {
        fail(
            QStringLiteral("unknown component <%1> (label, dbText, memo, systemVariable, line, shape, image)")
                .arg(tag));
    }
    checkAttributes(allowed);
    auto c = std::make_unique<Component>(kind, text(QStringLiteral("name")));
    checkName(c->name(), componentNames_, "component");
    c->setGeometry(QRectF(number(QStringLiteral("left"), 0), number(QStringLiteral("top"), 0),
                          number(QStringLiteral("width"), 0), number(QStringLiteral("height"), 0)));
    c->setVisible(boolean(QStringLiteral("visible"), true));
    // The presence of "align" in the allowed list marks the kinds that show text; lines, shapes
    // and images keep the component's own font.
    if (allowed.contains(QStringLiteral("align"))) {
        c->setFont(font(inherited));
        c->setAlignment(alignment());
    }
    // Safe to ask for on each kind: where the allowed list lacks these attributes they were
    // refused above, so the result is empty.
    c->setCaption(text(QStringLiteral("caption")));
    c->setDisplayFormat(text(QStringLiteral("format")));
    switch (kind) {
    case K::DBText:
        c->setDataField(required(QStringLiteral("dataField")));
        break;
    case K::Memo:
        // Optional here, unlike for dbText, because a memo can carry fixed text instead.
        c->setDataField(text(QStringLiteral("dataField")));
        c->setStretch(boolean(QStringLiteral("stretch"), true));
        break;
    case K::SystemVariable: {
        const QString v = required(QStringLiteral("variable"));
        if (v == QLatin1String("pageNumber"))
            c->setVariable(Component::Variable::PageNumber);
        else if (v == QLatin1String("printDateTime"))
            c->setVariable(Component::Variable::PrintDateTime);
        else if (v == QLatin1String("printDate"))
            c->setVariable(Component::Variable::PrintDate);
        else
            fail(
                QStringLiteral("unknown system variable '%1' (pageNumber, printDateTime, printDate)").arg(v));
        break;
    }
    case K::Line: {
        const QString pos = text(QStringLiteral("position"), QStringLiteral("top"));
        static const QStringList positions{QStringLiteral("top"), QStringLiteral("bottom"),
                                           QStringLiteral("left"), QStringLiteral("right")};
        if (!positions.contains(pos))
            fail(QStringLiteral("unknown line position '%1' (top, bottom, left, right)").arg(pos));
        // The index is cast straight to the enum, so the list must keep the enumerators' order:
        // "right" is at index 3 and becomes the enumerator with value 3.
        c->setLinePosition(Component::LinePosition(positions.indexOf(pos)));
        // The component's current pen serves as fallback, so the default width and colour are
        // defined in Component and not repeated here.
        c->setPenWidth(number(QStringLiteral("weight"), c->penWidth()));
        c->setPenColor(color(QStringLiteral("color"), c->penColor(), false));
        c->setParentHeight(boolean(QStringLiteral("parentHeight"), false));
        break;
    }
    case K::Shape:
        // Without a fill attribute the shape is hollow. The outline differs: it falls back to the
        // component's pen and disappears only with "none".
        c->setFillColor(color(QStringLiteral("fill"), QColor(), true));
        c->setPenColor(color(QStringLiteral("outline"), c->penColor(), true));
        c->setPenWidth(number(QStringLiteral("weight"), c->penWidth()));
        c->setParentHeight(boolean(QStringLiteral("parentHeight"), false));
        break;
    case K::Image: {
        c->setStretch(boolean(QStringLiteral("stretch"), true));
        c->setCenter(boolean(QStringLiteral("center"), true));
        c->setKeepAspect(boolean(QStringLiteral("keepAspect"), true));
        const QString src = text(QStringLiteral("source"));
        if (!src.isEmpty()) {
            // Relative paths count from the definition's folder, not the working directory: with a
            // base of /srv/reports, "img/logo.png" becomes /srv/reports/img/logo.png. A leading
            // ':' is a Qt resource path and stays as written.
            const QString path = QFileInfo(src).isRelative() && !src.startsWith(QLatin1Char(':'))
                                     ? QDir(baseDir_).filePath(src)
                                     : src;
            QImage img(path);
            if (img.isNull())
                fail(QStringLiteral("cannot read the image '%1'").arg(path));
            c->setImage(img);
        }
        break;
    }
    case K::Label:
        break;
    }
    // A memo bound to a field takes the other branch, where any text inside the element is passed
    // over.
    if (kind == K::Memo && c->dataField().isEmpty() && c->caption().isEmpty()) {
        // A memo's fixed text may stand as the element's content, line breaks kept.
        c->setCaption(xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed());
        // readElementText reports a child element or broken XML through the reader's error state,
        // not by throwing, so it is checked while the line number still fits.
        if (xml_.hasError())
            fail(xml_.errorString());
    } else {
        skipToEnd();
    }
    return c;
}

std::unique_ptr<Band> Loader::readBand(Band::Kind kind, const Font& inherited) {
    checkAttributes(QStringList{QStringLiteral("name"), QStringLiteral("height"), QStringLiteral("visible")} +
                    fontProperties);
    auto band = std::make_unique<Band>(kind, text(QStringLiteral("name")));
    checkName(band->name(), bandNames_, "band");
    band->setHeight(number(QStringLiteral("height"), 0));
    band->setVisible(boolean(QStringLiteral("visible"), true));
    // Must be worked out before the loop, since the first readNextStartElement replaces the band's
    // attributes with those of its child.
    const Font f = font(inherited);
    while (xml_.readNextStartElement())
        band->addComponent(readComponent(f));
    return band;
}

// Header and footer are both optional and may come in either order. The inherited font is handed
// on unchanged.
void Loader::readGroup(const Font& inherited) {
    checkAttributes(
        QStringList{QStringLiteral("name"), QStringLiteral("breakOn"), QStringLiteral("newPage")});
    auto group = std::make_unique<Group>(text(QStringLiteral("name")));
    group->setBreakField(required(QStringLiteral("breakOn")));
    group->setNewPage(boolean(QStringLiteral("newPage"), false));
    std::unique_ptr<Band> header, footer;
    while (xml_.readNextStartElement()) {
        const QString tag = xml_.name().toString();
        // A second groupHeader fails this test because header is already set, and so reaches the
        // "has one" message below instead of being taken for an unknown band.
        if (tag == QLatin1String("groupHeader") && !header)
            header = readBand(Band::Kind::GroupHeader, inherited);
        else if (tag == QLatin1String("groupFooter") && !footer)
            footer = readBand(Band::Kind::GroupFooter, inherited);
        else if (tag == QLatin1String("groupHeader") || tag == QLatin1String("groupFooter"))
            fail(QStringLiteral("a group has one <%1>").arg(tag));
        else
            fail(QStringLiteral("unknown band <%1> in a group (groupHeader, groupFooter)").arg(tag));
    }
    // Ownership of all three passes to the report. A band that was not given arrives as a null
    // pointer.
    r_.addGroup(std::move(group), std::move(header), std::move(footer));
}

void Loader::read(const QByteArray& xml) {
    xml_.addData(xml);
    // False both for input without any element and for input that is malformed before the root,
    // hence the two messages.
    if (!xml_.readNextStartElement())
        fail(xml_.hasError() ? xml_.errorString() : QStringLiteral("empty report definition"));
    if (xml_.name() != QLatin1String("report"))
        fail(QStringLiteral("the definition must start with <report>, not <%1>").arg(xml_.name().toString()));
    checkAttributes(QStringList{QStringLiteral("name"), QStringLiteral("paper"), QStringLiteral("paperWidth"),
                                QStringLiteral("paperHeight"), QStringLiteral("orientation"),
                                QStringLiteral("marginTop"), QStringLiteral("marginLeft"),
                                QStringLiteral("marginRight"), QStringLiteral("marginBottom")} +
                    fontProperties);
    r_.setName(text(QStringLiteral("name")));
    PageSetup s;
    // Checked even when paperWidth and paperHeight are given, so an unknown paper name fails
    // regardless. Leave it out for a custom size: A4 is then only the starting value that those
    // two replace.
    const QString paper = text(QStringLiteral("paper"), QStringLiteral("A4"));
    if (paper == QLatin1String("A4"))
        s.paperWidth = 210, s.paperHeight = 297;
    else if (paper == QLatin1String("Letter"))
        s.paperWidth = 215.9, s.paperHeight = 279.4;
    else
        fail(QStringLiteral("unknown paper '%1' (A4, Letter, or paperWidth and paperHeight)").arg(paper));
    // Each side can be overridden alone. Sizes are given for portrait; PageSetup::pageSize swaps
    // them for landscape.
    s.paperWidth = number(QStringLiteral("paperWidth"), s.paperWidth);
    s.paperHeight = number(QStringLiteral("paperHeight"), s.paperHeight);
    const QString orientation = text(QStringLiteral("orientation"), QStringLiteral("portrait"));
    if (orientation == QLatin1String("landscape"))
        s.orientation = PageSetup::Orientation::Landscape;
    else if (orientation != QLatin1String("portrait"))
        fail(QStringLiteral("unknown orientation '%1' (portrait, landscape)").arg(orientation));
    // QMarginsF takes left, top, right, bottom. With the defaults, A4 portrait keeps 210 - 12.7 =
    // 197.3 mm by 297 - 12.7 = 284.3 mm.
    s.margins =
        QMarginsF(number(QStringLiteral("marginLeft"), 6.35), number(QStringLiteral("marginTop"), 6.35),
                  number(QStringLiteral("marginRight"), 6.35), number(QStringLiteral("marginBottom"), 6.35));
    // Needs orientation and margins set first. Side margins of 105 mm each leave nothing of a
    // portrait A4 sheet but 87 mm of a landscape one. Paper of zero size is caught here too.
    if (s.printableRect().width() <= 0 || s.printableRect().height() <= 0)
        fail(QStringLiteral("the margins leave no room on the page"));
    r_.setPageSetup(s);
    // Read while the reader still stands on the root element; everything below inherits from it.
    const Font reportFont = font(Font());

    while (xml_.readNextStartElement()) {
        const QString tag = xml_.name().toString();
        if (tag == QLatin1String("group")) {
            readGroup(reportFont);
            continue;
        }
        Band::Kind kind;
        if (tag == QLatin1String("pageHeader"))
            kind = Band::Kind::PageHeader;
        else if (tag == QLatin1String("detail"))
            kind = Band::Kind::Detail;
        else if (tag == QLatin1String("summary"))
            kind = Band::Kind::Summary;
        else if (tag == QLatin1String("pageFooter"))
            kind = Band::Kind::PageFooter;
        else
            fail(QStringLiteral("unknown band <%1> (pageHeader, group, detail, summary, pageFooter)")
                     .arg(tag));
        // Tested before the band is read, so the error names the line of the second tag and not
        // one further down.
        if (singleBands_.contains(tag))
            fail(QStringLiteral("a report has one <%1>").arg(tag));
        singleBands_.insert(tag);
        r_.addBand(readBand(kind, reportFont));
    }
    // Malformed XML makes readNextStartElement return false just as an end tag does, so the nested
    // loops unwind as if their elements had closed. Without this check a truncated definition
    // would load as a shorter report.
    if (xml_.hasError())
        fail(xml_.errorString());
}

} // namespace

// Replaces whatever the report held. The source name need not be an existing file, but its
// directory part is where relative images are looked for.
void Report::loadFromData(const QByteArray& xml, const QString& sourceName) {
    d->clear();
    Loader loader(*this, sourceName, QFileInfo(sourceName).absolutePath());
    try {
        loader.read(xml);
    } catch (...) {
        d->clear();
        throw;
    }
}

// A file that cannot be opened throws before anything is cleared, so the report keeps its earlier
// content. Once loadFromData starts, that content is lost even if the definition is rejected.
void Report::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Cannot read the report definition '%1': %2").arg(path, file.errorString()));
    loadFromData(file.readAll(), path);
}

} // namespace corvanta::report
