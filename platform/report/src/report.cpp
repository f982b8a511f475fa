/*
 * Holds a report's definition and settings, and sends it to the chosen output. Bands and groups
 * are owned by ReportPrivate, while callers get plain pointers that stay good until the definition
 * is cleared or the report destroyed. print() picks the viewer, a PDF file or a printer from the
 * device type. During a run, fieldValue(), pageNumber() and printDateTime() read the run's state
 * from the same private object.
 */
#include <corvanta/report/report.h>

#include <corvanta/report/datasource.h>
#include <corvanta/report/device.h>
#include <corvanta/report/error.h>
#include <corvanta/report/viewer.h>

#include "report_p.h"

#include <corvanta/ui/printdialog.h>

#include <QPrinter>

namespace corvanta::report {

// Takes ownership and sets the link back to the band; the component must not be null. The returned
// pointer survives later additions, because the vector moves only the owning pointers.
Component* Band::addComponent(std::unique_ptr<Component> c) {
    c->band_ = this;
    components_.push_back(std::move(c));
    return components_.back().get();
}

// Drops the definition only: the data source, device settings, viewer and run state stay. Bands
// and groups go together because they point at each other.
void ReportPrivate::clear() {
    name.clear();
    setup = PageSetup();
    bands.clear();
    groups.clear();
    groupBands.clear();
}

Report::Report() : d(std::make_unique<ReportPrivate>()) {}

Report::~Report() {
    // The viewer pointer is null if the viewer died first, and the viewer may have moved on to
    // another report, which must be left alone.
    if (d->viewer && d->viewer->report() == this)
        d->viewer->setReport(nullptr);
}

QString Report::name() const {
    return d->name;
}
void Report::setName(const QString& name) {
    d->name = name;
}
PageSetup Report::pageSetup() const {
    return d->setup;
}
void Report::setPageSetup(const PageSetup& s) {
    d->setup = s;
}

Band* Report::addBand(std::unique_ptr<Band> band) {
    d->bands.push_back(std::move(band));
    return d->bands.back().get();
}

// Header and footer are each optional. They are linked with the group both ways and kept in
// groupBands, apart from the bands added by addBand().
Group* Report::addGroup(std::unique_ptr<Group> group, std::unique_ptr<Band> header,
                        std::unique_ptr<Band> footer) {
    // Taken before the group is moved into the list, after which the parameter is null.
    Group* g = group.get();
    if (header) {
        header->group_ = g;
        g->header_ = header.get();
        d->groupBands.push_back(std::move(header));
    }
    if (footer) {
        footer->group_ = g;
        g->footer_ = footer.get();
        d->groupBands.push_back(std::move(footer));
    }
    d->groups.push_back(std::move(group));
    return g;
}

// Ordinary bands come before group bands, so when two share a name findBand() returns the ordinary
// one.
QList<Band*> Report::bands() const {
    QList<Band*> out;
    for (const auto& b : d->bands)
        out << b.get();
    for (const auto& b : d->groupBands)
        out << b.get();
    return out;
}

QList<Group*> Report::groups() const {
    QList<Group*> out;
    for (const auto& g : d->groups)
        out << g.get();
    return out;
}

Band* Report::findBand(const QString& name) const {
    for (Band* b : bands())
        if (b->name().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

Component* Report::findComponent(const QString& name) const {
    for (Band* b : bands())
        for (const auto& c : b->components())
            if (c->name().compare(name, Qt::CaseInsensitive) == 0)
                return c.get();
    return nullptr;
}

// For callers that cannot go on without the band: an unknown name throws here, where findBand()
// returns null.
Band* Report::band(const QString& name) const {
    if (Band* b = findBand(name))
        return b;
    throw ReportError(QStringLiteral("Report '%1' has no band '%2'").arg(d->name, name));
}

Component* Report::component(const QString& name) const {
    if (Component* c = findComponent(name))
        return c;
    throw ReportError(QStringLiteral("Report '%1' has no component '%2'").arg(d->name, name));
}

DataSource* Report::dataSource() const {
    return d->source;
}
void Report::setDataSource(DataSource* source) {
    d->source = source;
}

// The pages gather in a local document, so a run that throws hands back no partial result.
Document Report::generate() {
    Document doc;
    generate(doc);
    return doc;
}

bool Report::isGenerating() const {
    return d->generating;
}

// Gives an empty value when there is no current row, the field is unknown, or its column lies
// beyond the row. Names are matched in lower case, as the keys of columns are kept.
core::Variant Report::fieldValue(const QString& field) const {
    if (!d->row)
        return {};
    const int i = d->columns.value(field.toLower(), -1);
    return i >= 0 && i < d->row->size() ? d->row->at(i) : core::Variant();
}

int Report::pageNumber() const {
    return d->pageNumber;
}
QDateTime Report::printDateTime() const {
    return d->printDateTime;
}

QString Report::deviceType() const {
    return d->deviceType;
}

// Stores the spelling from the list, since print() compares exactly: "pdffile" is kept as
// "PDFFile". An unknown type throws and leaves the previous one in place.
void Report::setDeviceType(const QString& type) {
    static const QStringList known{QStringLiteral("Screen"), QStringLiteral("Printer"),
                                   QStringLiteral("PDFFile")};
    for (const QString& k : known) {
        if (k.compare(type, Qt::CaseInsensitive) == 0) {
            d->deviceType = k;
            return;
        }
    }
    throw ReportError(
        QStringLiteral("Report '%1': unknown device '%2' (Screen, Printer or PDFFile)").arg(d->name, type));
}

QString Report::textFileName() const {
    return d->textFileName;
}
void Report::setTextFileName(const QString& path) {
    d->textFileName = path;
}
bool Report::showPrintDialog() const {
    return d->showPrintDialog;
}
void Report::setShowPrintDialog(bool on) {
    d->showPrintDialog = on;
}
bool Report::allowPrintToFile() const {
    return d->allowPrintToFile;
}
void Report::setAllowPrintToFile(bool on) {
    d->allowPrintToFile = on;
}
ReportViewer* Report::viewer() const {
    return d->viewer;
}
void Report::setViewer(ReportViewer* viewer) {
    d->viewer = viewer;
}

// Returns false only when execPrintDialog() does; failures are thrown.
bool Report::print() {
    // Before any print dialog: the run would be refused after the user answered it.
    if (d->generating)
        throw ReportError(QStringLiteral("Report '%1' is already being generated").arg(d->name));
    if (d->deviceType == QLatin1String("Screen")) {
        if (!d->viewer)
            throw ReportError(QStringLiteral("Report '%1': the screen device has no viewer").arg(d->name));
        d->viewer->generate(*this);
        return true;
    }
    if (d->deviceType == QLatin1String("PDFFile")) {
        // An empty file name makes the PdfDevice constructor throw before anything is generated.
        // allowPrintToFile plays no part on this path.
        PdfDevice pdf(d->textFileName, d->name);
        generate(pdf);
        return true;
    }
    // Only "Printer" is left here, as setDeviceType() admits just three types.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(d->name);
    if (!d->textFileName.isEmpty() && d->allowPrintToFile)
        printer.setOutputFileName(d->textFileName);
    if (d->showPrintDialog) {
        QWidget* parent = d->viewer ? d->viewer->window() : nullptr;
        if (!ui::execPrintDialog(printer, parent, true, d->allowPrintToFile))
            return false;
    }
    // Has to follow the dialog, which is given the printer and may set an output file on it.
    if (!d->allowPrintToFile && !printer.outputFileName().isEmpty())
        printer.setOutputFileName(QString());
    PrinterDevice device(printer);
    generate(device);
    return true;
}

} // namespace corvanta::report
