#pragma once

#include <QString>

#include <stdexcept>

namespace corvanta::report {

//! A report that cannot be loaded, laid out or printed: a bad definition, a data field the data lacks,
//! a device that cannot start. what() names the report, the place and the problem.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace corvanta::report
