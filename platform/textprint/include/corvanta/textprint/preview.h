#pragma once

#include <corvanta/textprint/device.h>

#include <QDialog>

#include <functional>
#include <memory>

namespace corvanta::preview {
class PageView;
class PreviewFrame;
} // namespace corvanta::preview

namespace corvanta::textprint {

//! The preview window of a text-page job: the preview frame every preview shares (tool bar, page field
//! and its keys, zoom choices, status line, size within the screen) over the job's pages, one at a time.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    //! How the page is scaled: a percentage of its true size, the width of the window or the whole page.
    enum class ZoomMode { Percent, PageWidth, WholePage };

    //! Shows a copy of doc, starting on the first page, zoomed to the page width.
    explicit PreviewWindow(Document doc, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    //! The job shown.
    const Document& document() const { return doc_; }
    //! The frame around the pages.
    preview::PreviewFrame* frame() const { return frame_; }
    //! Pages of the job (at least one: an empty job shows one blank page).
    int pageCount() const;
    //! The page shown, from 0.
    int currentPage() const;
    //! Shows a page; an index outside the job is brought to the nearest page.
    void setCurrentPage(int index);
    //! The zoom mode; the fitting modes follow the window's size.
    ZoomMode zoomMode() const;
    //! Percentage of the page's true size now shown (whatever the mode).
    double zoomPercent() const;
    void setZoomMode(ZoomMode mode);
    //! Shows the page at percent of its true size (10 to 800).
    void setZoomPercent(double percent);
    //! "Página n de m".
    QString statusText() const;

public slots:
    //! Page navigation, as the tool bar's buttons; nothing happens past either end.
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

signals:
    //! The user asked to print the job shown.
    void printRequested();
    //! Another page is shown.
    void currentPageChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Pages;

    Document doc_;
    std::unique_ptr<Pages> pages_;
    preview::PageView* view_ = nullptr;
    preview::PreviewFrame* frame_ = nullptr;
};

//! Shows the job in a modal PreviewWindow and returns when the user closes it; its print button hands
//! the job to print, whose failures are shown to the user in a message box.
class PreviewDevice : public Device {
public:
    using PrintFunction = std::function<void(const Document&)>;
    explicit PreviewDevice(PrintFunction print);
    //! Throws TextPrintError when the process has no widget application.
    void output(const Document& doc) override;

private:
    PrintFunction print_;
};

} // namespace corvanta::textprint
