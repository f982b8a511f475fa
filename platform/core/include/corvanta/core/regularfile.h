#pragma once

#include <QByteArray>
#include <QString>

namespace corvanta::core {

//! The system's reason for errno error in Portuguese ("Não há espaço livre no dispositivo" for ENOSPC),
//! whatever the process's locale; the C library's text for an error without a translation here.
QString errnoText(int error);

//! Reads a small file that the system keeps (settings, saved filters, translations): it must be a
//! regular file of at most maxBytes. The open never blocks (a FIFO at the path is refused, not waited
//! on), and a device, a folder or a file over the limit is refused without reading it.
//! On failure returns false and sets *error to a Portuguese message naming the file and the cause;
//! *missing (when given) tells that nothing is at the path, which callers may take as "no file".
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* error,
                     bool* missing = nullptr);

//! The limit for settings, saved filters and translation files: far above any real one.
constexpr qint64 kSmallFileLimit = 4 * 1024 * 1024;

} // namespace corvanta::core
