#pragma once

#include <corvanta/preview/pageview.h>
#include <corvanta/report/page.h>

#include <memory>

namespace corvanta::report {

class PageStore;
class Report;

//! The "Screen" device: a page view (zoom to the page width, the whole page or a percentage, scroll
//! bars, page numbers from 1) over the pages of a report as they are laid out. The pages are kept
//! compactly and drawn from that form when shown; they are freed, and the memory given back to the
//! system, when the viewer goes or a new run starts.
class ReportViewer : public preview::PageView {
    Q_OBJECT
public:
    //! An empty viewer at page width.
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    //! The report rendered here on its "Screen" device; not owned. Also attaches this viewer to it.
    Report* report() const { return report_; }
    void setReport(Report* report);
    //! Shows a document laid out beforehand and goes to page 1. Throws ReportError during generate().
    void setDocument(Document document);
    //! A page shown (from 0; it must exist), as it was laid out.
    Page page(int index) const;
    //! The set-up of the pages shown.
    PageSetup pageSetup() const { return setup_; }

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

    //! Prints the report on the printer, with the print dialog. Throws as Report::print does, and
    //! ReportError during generate().
    bool print();

protected:
    QString pageStatus() const override;

private:
    class Feed;
    class Pages;
    void refuseDuringGeneration(const char* what) const;
    //! Drops the pages shown and gives their memory back.
    void dropPages();

    Report* report_ = nullptr;
    PageSetup setup_;
    std::unique_ptr<PageStore> store_;
    std::unique_ptr<Pages> pages_;
    bool generating_ = false;
};

} // namespace corvanta::report
