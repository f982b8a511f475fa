#include <corvanta/core/outputfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanta::core {

namespace {

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& path, int error) {
    throw FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason(error)));
}

// Every byte or the error of the call that stopped short; a short write on a full disk is followed by
// one that says why.
int writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

int closeChecked(int fd) {
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// Opens a device or a pipe for writing; it is never created nor truncated.
int openStream(const QString& target, int* error) {
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    *error = fd < 0 ? errno : 0;
    return fd;
}

// A new temporary file in folder, named after name; its descriptor, open for writing.
int makeTemporary(const QString& folder, const QString& name, QString* path, int* error) {
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    *error = fd < 0 ? errno : 0;
    if (fd >= 0)
        *path = QFile::decodeName(pattern);
    return fd;
}

mode_t modeFor(const QByteArray& target) {
    struct stat st {};
    if (::stat(target.constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::OutputFile(const QString& path) : OutputFile(path, true) {}

OutputFile::OutputFile(const QString& path, bool temporaryForStream) : path_(path) {
    if (path.isEmpty())
        throw FileError(QStringLiteral("Não foi informado o arquivo a gravar"));
    const QFileInfo info(path);
    // Writing through a link replaces the file it points to, not the link.
    target_ = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    struct stat st {};
    if (::stat(QFile::encodeName(target_).constData(), &st) == 0) {
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))
            stream_ = true;
        else if (S_ISDIR(st.st_mode))
            throw FileError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": é uma pasta").arg(path));
        else if (!S_ISREG(st.st_mode))
            throw FileError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": não é um arquivo comum").arg(path));
    } else if (errno != ENOENT) {
        fail(path, errno);
    }
    if (stream_ && !temporaryForStream)
        return;
    const QFileInfo target(target_);
    int error = 0;
    const int fd = makeTemporary(stream_ ? QDir::tempPath() : target.absolutePath(), target.fileName(),
                                 &temporary_, &error);
    if (fd < 0)
        fail(path, error);
    ::close(fd);
}

OutputFile::~OutputFile() {
    if (!temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
}

void OutputFile::commit() {
    if (done_)
        return;
    done_ = true;
    const QByteArray temporary = QFile::encodeName(temporary_);
    const QByteArray target = QFile::encodeName(target_);
    int error = 0;
    if (stream_) {
        QFile written(temporary_);
        if (!written.open(QIODevice::ReadOnly))
            fail(path_, EIO);
        done_ = false;
        commit(written.readAll());
        return;
    }
    const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(path_, errno);
    error = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = closeChecked(fd);
    if (error || closed)
        fail(path_, error ? error : closed);
    if (::chmod(temporary.constData(), modeFor(target)) != 0 ||
        ::rename(temporary.constData(), target.constData()) != 0)
        fail(path_, errno);
    temporary_.clear();
}

void OutputFile::commit(const QByteArray& data) {
    if (done_)
        return;
    int error = 0;
    if (stream_) {
        done_ = true;
        const int fd = openStream(target_, &error);
        if (fd < 0)
            fail(path_, error);
        error = writeAll(fd, data.constData(), data.size());
        const int closed = closeChecked(fd);
        if (error || closed)
            fail(path_, error ? error : closed);
        return;
    }
    const int fd = ::open(QFile::encodeName(temporary_).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        fail(path_, errno);
    error = writeAll(fd, data.constData(), data.size());
    const int closed = closeChecked(fd);
    if (error || closed)
        fail(path_, error ? error : closed);
    commit();
}

void OutputFile::write(const QString& path, const QByteArray& data) {
    OutputFile(path, false).commit(data);
}

} // namespace corvanta::core
