/*
 * Keeps the private state behind Report: the owned definition, the output settings and the values
 * of the current run.
 */
#pragma once

#include <corvanta/core/variant.h>
#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>

#include <QHash>
#include <QPointer>
#include <QVector>

namespace corvanta::report {

using Row = QVector<core::Variant>;

class ReportPrivate {
public:
    // Gives code outside Report the private object, which stays owned by the report.
    static ReportPrivate& of(Report& r) { return *r.d; }
    void clear();

    QString name;
    PageSetup setup;
    std::vector<std::unique_ptr<Band>> bands;
    std::vector<std::unique_ptr<Group>> groups;
    // Owns group headers and footers; the groups only point to them.
    std::vector<std::unique_ptr<Band>> groupBands;
    DataSource* source = nullptr;

    QString deviceType = QStringLiteral("Screen");
    QString textFileName;
    bool showPrintDialog = true;
    bool allowPrintToFile = false;
    QPointer<ReportViewer> viewer;

    // State of a run, read by handlers through Report::fieldValue and Report::pageNumber.
    QDateTime printDateTime;
    QHash<QString, int> columns; // lower-case name -> index
    // Not owned; while null, Report::fieldValue() returns an empty value.
    const Row* row = nullptr;
    int pageNumber = 0;
    bool generating = false;
};

} // namespace corvanta::report
