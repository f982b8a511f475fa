#pragma once

#include <corvanta/report/page.h>

#include <QAbstractScrollArea>

#include <memory>

namespace corvanta::report {

class Report;

//! The "Screen" device: shows the pages of a report one at a time, zoomed to the page width, the whole
//! page or a percentage, scrolled with its scroll bars. Pages are numbered from 1.
class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    //! An empty viewer at page width.
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    //! The report rendered here on its "Screen" device; not owned. Also attaches this viewer to it.
    Report* report() const { return report_; }
    void setReport(Report* report);
    //! Shows a document laid out beforehand and goes to page 1. Throws ReportError during generate().
    void setDocument(Document document);
    //! The pages shown.
    const Document& document() const { return doc_; }

    //! Lays the attached report out into this viewer (what its "Screen" device does), dropping the pages
    //! shown before. Page 1 is shown as soon as it is laid out (pageChanged is emitted then, the moment a
    //! user first sees the report); while the rest is laid out the status reads "Gerando página n...",
    //! the busy cursor shows and the window is repainted now and then, with user input held back until
    //! the end. Then the status is "Página 1 de m". Throws ReportError without a report, and when this
    //! viewer or the report is already generating; a failure of the run (a data source error, a
    //! ReportError) leaves no pages ("Nenhuma página") and reaches the caller unchanged. The report must
    //! outlive the call.
    void generate();
    //! The same with another report than the attached one.
    void generate(Report& report);
    //! Whether generate() is running.
    bool isGenerating() const { return generating_; }

    //! Pages of the document shown; during generate(), the pages laid out so far.
    int pageCount() const { return doc_.pageCount(); }
    //! The page shown; 0 when there is none.
    int absolutePageNo() const { return page_; }
    //! Goes to a page, held within 1..pageCount.
    void gotoPage(int page);
    //! First, previous, next and last page.
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(page_ - 1); }
    void nextPage() { gotoPage(page_ + 1); }
    void lastPage() { gotoPage(pageCount()); }

    //! Default: page width.
    ZoomSetting zoomSetting() const { return zoom_; }
    void setZoomSetting(ZoomSetting z);
    //! The percentage of the Percentage setting (default 100); setting it selects that setting.
    int zoomPercentage() const { return percent_; }
    void setZoomPercentage(int percent);
    //! Screen pixels per millimetre of the page at the current zoom.
    double scale() const;
    //! Blank space around the page in pixels; default 30.
    int pageMargin() const { return margin_; }
    void setPageMargin(int px);

    //! "Página n de m", or what the viewer is doing.
    QString statusText() const { return status_; }

    //! Prints the report on the printer, with the print dialog. Throws as Report::print does, and
    //! ReportError during generate().
    bool print();

signals:
    //! The page shown changed.
    void pageChanged();
    //! The status text changed.
    void statusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Feed;
    void updateScrollBars();
    void setStatus(const QString& text);
    QString pageStatus() const;
    void refuseDuringGeneration(const char* what) const;
    QSizeF pageSizeMm() const;

    Report* report_ = nullptr;
    Document doc_;
    int page_ = 0;
    ZoomSetting zoom_ = ZoomSetting::PageWidth;
    int percent_ = 100;
    int margin_ = 30;
    QString status_;
    bool generating_ = false;
};

} // namespace corvanta::report
