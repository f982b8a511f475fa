/*
 * Keeps the state behind Application, with owned objects held weakly so that outside deletion is
 * noticed.
 */
#pragma once

#include <corvanta/ui/application.h>

#include <QPointer>
#include <QString>

#include <vector>

namespace corvanta::ui {

class ApplicationPrivate {
public:
    ExceptionHandler handler;
    std::vector<QPointer<QObject>> owned;
    QString title;
};

} // namespace corvanta::ui
