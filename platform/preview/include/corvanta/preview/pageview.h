#pragma once

#include <QAbstractScrollArea>
#include <QSizeF>

class QPainter;

namespace corvanta::preview {

//! The pages a preview shows, whatever made them: sizes in millimetres, each page painted on demand.
class PageSource {
public:
    virtual ~PageSource() = default;
    //! Pages there are now; a source may grow while it is shown (PageView::pagesChanged).
    virtual int pageCount() const = 0;
    //! The size of a page (from 0) in millimetres; for index -1, the size pages will have.
    virtual QSizeF pageSize(int index) const = 0;
    //! Paints a page (from 0) with its top-left corner at the painter's origin.
    virtual void paintPage(QPainter& painter, int index, double pixelsPerMm) const = 0;
};

//! Shows the pages of a source one at a time on a desk, zoomed to the page width, the whole page or a
//! percentage of the page's true size, scrolled with its scroll bars. Pages are numbered from 1.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    //! An empty view at page width, 30 pixels around the page.
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    //! The pages shown; not owned, and must outlive the view or be replaced first. Goes to page 1.
    const PageSource* source() const { return source_; }
    void setSource(const PageSource* source);

    //! Pages of the source (0 without one).
    int pageCount() const;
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
    //! The percentage of the Percentage setting (default 100, at least 1); setting it selects that setting.
    int zoomPercentage() const { return percent_; }
    void setZoomPercentage(int percent);
    //! Screen pixels per millimetre of the page at the current zoom.
    double scale() const;
    //! Blank space around the page in pixels; default 30.
    int pageMargin() const { return margin_; }
    void setPageMargin(int px);
    //! Where the page shown lies in the viewport now (empty without a page).
    QRect pageRect() const;

    //! "Página n de m", "..." without pages, or what the view's owner says it is doing.
    QString statusText() const { return status_; }

signals:
    //! The page shown changed.
    void pageChanged();
    //! The status text changed.
    void statusChanged();
    //! The zoom setting or percentage changed.
    void zoomChanged();

protected:
    //! The status for the page shown; a source that is still growing says so here.
    virtual QString pageStatus() const;
    void setStatus(const QString& text);
    //! The source's pages were added or replaced: redraws, and with reset shows no page (0) until
    //! gotoPage is called.
    void pagesChanged(bool reset);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    QSizeF pageSizeMm() const;

    const PageSource* source_ = nullptr;
    int page_ = 0;
    ZoomSetting zoom_ = ZoomSetting::PageWidth;
    int percent_ = 100;
    int margin_ = 30;
    QString status_;
};

} // namespace corvanta::preview
