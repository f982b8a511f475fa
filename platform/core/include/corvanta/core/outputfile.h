#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace corvanta::core {

//! A file the system could not write; the message (UTF-8, Portuguese) names the file and the system's
//! reason ("No space left on device").
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

//! A file written for the user (an export, a PDF, text pages). What the path names decides how:
//! - a regular file or a new path: the content goes to a temporary file beside it, which replaces the
//!   target only once complete and on disk (links are followed: the file the last one points to is
//!   replaced). The temporary file has no name until it is put in place, so a process killed meanwhile
//!   leaves nothing; where the file system cannot make unnamed files it is ".NAME.corvanta-tmp-XXXXXX",
//!   and such files that a killed writer left are removed by the next write into that folder;
//! - a regular file the user may not write (read-only): refused;
//! - a character device or a pipe (/dev/stdout, /dev/lp0, a FIFO): written directly as a stream, never
//!   replaced;
//! - anything else (a folder, a block device, a socket): refused.
//! Every write, the flush and the close are checked; a failure throws FileError and leaves no partial
//! file behind (an earlier file at the path stays as it was). Not copyable; an object that was not
//! committed removes its temporary file.
class OutputFile {
public:
    //! Prepares the output; throws FileError for a refused path or when no temporary file can be made.
    explicit OutputFile(const QString& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    //! The file to write the content to, for code that writes by file name (libraries): a temporary
    //! file, empty and closed, beside the target (or in the temporary folder for a stream).
    QString temporaryPath() const { return temporary_; }
    //! True when the target is a device or a pipe written as a stream.
    bool isStream() const { return stream_; }
    //! Puts what the temporary file holds in place; throws FileError when it cannot. Once only.
    void commit();
    //! Puts data in place (the temporary file's content is replaced by it); throws FileError.
    void commit(const QByteArray& data);

    //! Writes data to path as described above.
    static void write(const QString& path, const QByteArray& data);

private:
    OutputFile(const QString& path, bool temporaryForStream);

    QString path_;       // as the caller named it, for messages
    QString target_;     // what is written: the file a link points to
    QString temporary_;  // empty for a stream written by write(); /proc/self/fd/N for an unnamed file
    int fd_ = -1;        // the temporary file, open and locked while this object holds it
    bool named_ = false; // the temporary file has a name in its folder (no unnamed files there)
    bool stream_ = false;
    bool done_ = false;
};

} // namespace corvanta::core
