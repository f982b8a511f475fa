#pragma once

#include <corvanta/core/variant.h>
#include <corvanta/report/page.h>

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace corvanta::report {

class Band;
class DataSource;
class Group;
class ReportPrivate;
class ReportViewer;

//! A printable element of a band, placed in millimetres from the band's top-left corner. One class for
//! every kind; the properties a kind does not use are ignored. Owned by its band.
class Component {
public:
    enum class Kind { Label, DBText, Memo, Line, Shape, Image, SystemVariable };
    //! Which edge of its box a line is drawn on.
    enum class LinePosition { Top, Bottom, Left, Right };
    //! What a system variable prints.
    enum class Variable { PageNumber, PrintDateTime, PrintDate };

    //! A component of the kind; name may be empty, else unique in its report.
    Component(Kind kind, const QString& name) : kind_(kind), name_(name) {}

    //! What the component prints.
    Kind kind() const { return kind_; }
    //! Name used by lookups and by the primitives it produces.
    QString name() const { return name_; }
    //! The band that owns it; nullptr until added to one.
    Band* band() const { return band_; }

    //! Box in millimetres; a text whose height is 0 takes its font's line height.
    QRectF geometry() const { return geometry_; }
    void setGeometry(const QRectF& r) { geometry_ = r; }
    //! An invisible component prints nothing; default visible.
    bool isVisible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }
    //! Font of a text component.
    Font font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    //! Horizontal alignment of a text in its box; default left.
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; }

    //! Label text; memo text when the memo has no data field.
    QString caption() const { return caption_; }
    void setCaption(const QString& text) { caption_ = text; }
    //! Column a data text or memo prints (matched without regard to case).
    QString dataField() const { return dataField_; }
    void setDataField(const QString& f) { dataField_ = f; }
    //! Float mask ("#,0.00;-#,0.00") for numbers, date-time format ("dd/mm/yyyy h:nn") for dates;
    //! empty: the value's own text.
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& f) { displayFormat_ = f; }
    //! Memo: grows with its text (and its band with it); otherwise lines past its box are not printed.
    //! Image: scaled to its box.
    bool isStretch() const { return stretch_; }
    void setStretch(bool on) { stretch_ = on; }
    //! Line and shape: take the band's printed height from their top down (grid rules).
    bool isParentHeight() const { return parentHeight_; }
    void setParentHeight(bool on) { parentHeight_ = on; }

    //! Line: the edge of its box it is drawn on; default top.
    LinePosition linePosition() const { return linePosition_; }
    void setLinePosition(LinePosition p) { linePosition_ = p; }
    //! Line or outline width in points; default 0.75.
    double penWidth() const { return penWidth_; }
    void setPenWidth(double points) { penWidth_ = points; }
    //! Line or outline colour; invalid: no outline. Default black.
    QColor penColor() const { return penColor_; }
    void setPenColor(const QColor& c) { penColor_ = c; }
    //! Shape fill; invalid: not filled (the default).
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& c) { fillColor_ = c; }

    //! Image: the picture; a null image prints nothing.
    QImage image() const { return image_; }
    void setImage(const QImage& img) { image_ = img; }
    //! Image: keep the picture's proportions when stretched; default on.
    bool keepAspect() const { return keepAspect_; }
    void setKeepAspect(bool on) { keepAspect_ = on; }
    //! Image: centre the picture in its box; default on.
    bool isCenter() const { return center_; }
    void setCenter(bool on) { center_ = on; }

    //! System variable: what it prints; default the page number.
    Variable variable() const { return variable_; }
    void setVariable(Variable v) { variable_ = v; }

    //! Free number for the program's own use (a "done once" flag, say); 0 by default.
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    //! Runs each time the component is about to print, after its band's handler; may change it.
    std::function<void()> beforePrint;

private:
    friend class Band;
    Kind kind_;
    QString name_;
    Band* band_ = nullptr;
    QRectF geometry_;
    bool visible_ = true;
    Font font_;
    Alignment alignment_ = Alignment::Left;
    QString caption_;
    QString dataField_;
    QString displayFormat_;
    bool stretch_ = false;
    bool parentHeight_ = false;
    LinePosition linePosition_ = LinePosition::Top;
    double penWidth_ = 0.75;
    QColor penColor_ = Qt::black;
    QColor fillColor_;
    QImage image_;
    bool keepAspect_ = true;
    bool center_ = true;
    Variable variable_ = Variable::PageNumber;
    int tag_ = 0;
};

//! A horizontal strip of the report printed at one moment of the run. Owns its components.
class Band {
public:
    enum class Kind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

    //! A band of the kind; name may be empty, else unique in its report.
    Band(Kind kind, const QString& name) : kind_(kind), name_(name) {}

    //! When the band prints.
    Kind kind() const { return kind_; }
    //! Name used by lookups.
    QString name() const { return name_; }
    //! Height in millimetres; stretching memos make the printed band taller.
    double height() const { return height_; }
    void setHeight(double mm) { height_ = mm; }
    //! An invisible band prints nothing and takes no room; groups still break on it.
    bool isVisible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }
    //! The group of a group header or footer; nullptr for other bands.
    Group* group() const { return group_; }

    //! Takes ownership; the name must be unique in the report (checked by the loader).
    Component* addComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    //! Runs each time the band is about to print, before its components' handlers; may hide it.
    std::function<void()> beforePrint;

private:
    friend class Report;
    Kind kind_;
    QString name_;
    double height_ = 0;
    bool visible_ = true;
    Group* group_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

//! Rows that share the value of a field: a header before them and a footer after them.
class Group {
public:
    //! A group without a break field yet.
    explicit Group(const QString& name) : name_(name) {}
    //! Name used in errors.
    QString name() const { return name_; }
    //! The column whose change of value ends the group (matched without regard to case).
    QString breakField() const { return breakField_; }
    void setBreakField(const QString& f) { breakField_ = f; }
    //! Start each group on a new page; default off.
    bool isNewPage() const { return newPage_; }
    void setNewPage(bool on) { newPage_ = on; }
    //! The header and footer bands; nullptr when the group has none.
    Band* header() const { return header_; }
    Band* footer() const { return footer_; }

private:
    friend class Report;
    QString name_;
    QString breakField_;
    bool newPage_ = false;
    Band* header_ = nullptr;
    Band* footer_ = nullptr;
};

//! A banded report: page header, groups (outermost first) with their headers and footers, detail,
//! summary and page footer over the rows of a data source. It is laid out into pages of primitives
//! (generate) that its device draws (print): "Screen" (the attached viewer), "Printer" or "PDFFile".
//! Needs a QGuiApplication (fonts are measured). Not copyable.
class Report {
public:
    //! An empty report: A4 portrait, no bands, device "Screen".
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    //! Reads a definition from a file or a Qt resource path (":/..."), replacing the current one.
    //! Throws ReportError naming the file, the line and the fault (unknown band, component, property
    //! or font property; a bad value; a duplicate name).
    void load(const QString& path);
    //! The same from XML text; sourceName names it in errors.
    void loadFromData(const QByteArray& xml, const QString& sourceName = QStringLiteral("<data>"));

    //! Name of the report (the PDF title, and errors name it).
    QString name() const;
    void setName(const QString& name);
    //! Paper, orientation and margins.
    PageSetup pageSetup() const;
    void setPageSetup(const PageSetup& s);

    //! Adds a band (the layout of the run follows the kind, not the order of adding); takes ownership.
    //! Group bands go through addGroup.
    Band* addBand(std::unique_ptr<Band> band);
    //! Adds a group inside those already added, with its header and footer bands (either may be null).
    Group* addGroup(std::unique_ptr<Group> group, std::unique_ptr<Band> header, std::unique_ptr<Band> footer);
    //! Every band, group bands included; the groups outermost first.
    QList<Band*> bands() const;
    QList<Group*> groups() const;

    //! Lookups by name, without regard to case; nullptr when missing.
    Band* findBand(const QString& name) const;
    Component* findComponent(const QString& name) const;
    //! Lookups by name that throw ReportError when missing.
    Band* band(const QString& name) const;
    Component* component(const QString& name) const;

    //! The rows; not owned. Without a source the report prints as on empty data.
    DataSource* dataSource() const;
    void setDataSource(DataSource* source);

    //! Runs once at the start of every generation, before any band.
    std::function<void()> beforePrint;

    //! Lays the report out, handing each finished page to sink. Throws ReportError when a component
    //! or group names a column the data lacks, and when the report is already being laid out (from a
    //! handler, or while a viewer shows the run); the data source's own errors pass through.
    void generate(PageSink& sink);
    //! Lays the report out into a document held in memory.
    Document generate();
    //! Whether a generation of this report is running.
    bool isGenerating() const;

    //! Value of a column in the row being printed (for handlers); null outside a run or when missing.
    core::Variant fieldValue(const QString& field) const;
    //! The page being laid out during a run; the last page count after it.
    int pageNumber() const;
    //! Date and time of the last generation, as printed by the print date-time variables.
    QDateTime printDateTime() const;

    //! "Screen" (the default), "Printer" or "PDFFile"; throws ReportError on any other name.
    QString deviceType() const;
    void setDeviceType(const QString& type);
    //! File of the "PDFFile" device (and of the printer when it prints to a file).
    QString textFileName() const;
    void setTextFileName(const QString& path);
    //! Whether "Printer" asks with the print dialog first; default on.
    bool showPrintDialog() const;
    void setShowPrintDialog(bool on);
    //! Whether the print dialog offers a file as destination; default off.
    bool allowPrintToFile() const;
    void setAllowPrintToFile(bool on);

    //! The viewer the "Screen" device renders into (set by ReportViewer::setReport); not owned.
    ReportViewer* viewer() const;
    void setViewer(ReportViewer* viewer);

    //! Prints on the current device. Returns false when the user cancelled the print dialog. "Screen"
    //! shows the pages in the viewer as they are laid out (ReportViewer::generate).
    //! Throws ReportError when the device cannot start (no viewer, no file name, no printer), and
    //! while the report is being generated.
    bool print();

private:
    friend class ReportPrivate;
    std::unique_ptr<ReportPrivate> d;
};

} // namespace corvanta::report
