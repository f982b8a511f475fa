#pragma once

// What a user sees of a form with a tool bar, with the fonts at hand: every tool-bar button shows its
// caption whole and stands in the bar (none pushed behind the bar's extension arrow), every control
// of the work area lies inside the window, and shrinking the window as far as it goes keeps it so.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace controls {

// Whether inner, as placed in outer, lies wholly inside it.
inline bool inside(const QWidget* inner, const QWidget* outer) {
    const QRect r(inner->mapTo(outer, QPoint(0, 0)), inner->size());
    return outer->rect().contains(r);
}

inline void verifyShown(QWidget* form, QToolBar* bar, const QList<QWidget*>& placed) {
    QVERIFY2(inside(bar, form), qPrintable(form->objectName()));
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        if (!w || !a->isVisible())
            continue;
        const QString name = form->objectName() + "." + w->objectName();
        QVERIFY2(w->isVisible(), qPrintable(name + " is behind the extension arrow"));
        QVERIFY2(inside(w, bar),
                 qPrintable(QStringLiteral("%1 (%2x%3 at %4,%5) sticks out of the tool bar (%6x%7)")
                                .arg(name)
                                .arg(w->width())
                                .arg(w->height())
                                .arg(w->x())
                                .arg(w->y())
                                .arg(bar->width())
                                .arg(bar->height())));
        // A caption or a list item narrower or lower than the control cuts it.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) {
            const QSize need = w->sizeHint();
            QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                     qPrintable(QStringLiteral("%1 is %2x%3, its text needs %4x%5")
                                    .arg(name)
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(need.width())
                                    .arg(need.height())));
        }
    }
    for (QWidget* w : placed)
        QVERIFY2(inside(w, form), qPrintable(form->objectName() + "." + w->objectName() + " is cut off"));
}

// Shows form, checks it, shrinks it as far as it goes and checks it again.
inline void verifyEveryControlShows(QWidget* form, QToolBar* bar, const QList<QWidget*>& placed) {
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QApplication::processEvents();
    verifyShown(form, bar, placed);
    if (QTest::currentTestFailed())
        return;
    form->resize(10, 10);
    QApplication::processEvents();
    QVERIFY2(form->width() > 100 && form->height() > 50,
             qPrintable(QStringLiteral("shrunk to %1x%2").arg(form->width()).arg(form->height())));
    verifyShown(form, bar, placed);
}

} // namespace controls
