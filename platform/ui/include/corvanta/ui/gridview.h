#pragma once

#include <corvanta/ui/guard.h>

#include <QTableView>

#include <memory>

namespace corvanta::ui {

class GridViewPrivate;

//! The grid of every window of the library and the host: a table view over a model that fetches its
//! rows as the view scrolls (canFetchMore/fetchMore). More rows are asked for whenever the last row read
//! reaches into the view, whatever column is hidden. End and Ctrl+End go to the last row, and so does
//! dragging the scroll bar to its bottom: the rest is read first, with the busy cursor and, when it
//! takes a while, a progress line under the rows that Esc stops. "Select all" reads every row first.
//! Every handler runs inside the application's guard. Columns take the width of the rows read (each new set
//! of columns once, and again while no row had been read), sharing the window when they do not fit; the last
//! column stretches.
class GridView : public Guarded<QTableView> {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    void setModel(QAbstractItemModel* model) override;

    //! Reads every row the model still holds. False when Esc stopped it or the model was reset while
    //! reading; the rows read so far stay.
    bool fetchToEnd();
    //! True while fetchToEnd() reads.
    bool isFetching() const;

    //! Sizes the columns the user may resize to the contents of the rows read and to their titles;
    //! when they do not fit the window together, the widest give way, never below their floor.
    void fitColumns();
    //! A floor for the width of column c (its layout's width): fitColumns() never goes below it.
    void setColumnMinimumWidth(int column, int width);
    //! Whether the columns fit themselves after the model changes (on by default).
    void setAutoFitColumns(bool on);

public slots:
    //! Reads every row before selecting them all (nothing changes when Esc stops the reading).
    void selectAll() override;

signals:
    //! Enter on the current row or a double click on a row. Enter is taken only when something
    //! listens; otherwise it goes on to the window, as in any view.
    void chosen(const QModelIndex& index);
    //! fitColumns() has sized the columns.
    void columnsFitted();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void verticalScrollbarValueChanged(int value) override;
    bool guardedEventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleFetch();
    void fetchVisible();
    void afterModelChange();
    void toBottom();
    std::unique_ptr<GridViewPrivate> d;
};

} // namespace corvanta::ui
