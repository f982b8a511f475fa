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

//! A printer that cannot print: none installed, or the chosen one refuses the job.
class PrinterError : public ReportError {
public:
    using ReportError::ReportError;
};

//! A file the report cannot be written to (PDF): the message names the file and the system's reason.
class OutputFileError : public ReportError {
public:
    using ReportError::ReportError;
};

} // namespace corvanta::report
