#include <corvanta/core/outputfile.h>
#include <corvanta/core/regularfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanta::core {

namespace {

QString reason(int error) {
    return errnoText(error);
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

mode_t modeFor(const QByteArray& target) {
    struct stat st {};
    if (::stat(target.constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Our temporary files are ".NAME" + kMark + six random characters; only these are ever cleaned up.
const QString kMark = QStringLiteral(".corvanta-tmp-");

QByteArray temporaryName(const QString& folder, const QString& name) {
    return QFile::encodeName(folder + QStringLiteral("/.") + name + kMark + QStringLiteral("XXXXXX"));
}

// A temporary file that a killed writer left in folder: ours by name and owner, and no live writer holds
// its lock (a writer keeps its temporary file locked until it is gone or in place).
void removeStaleTemporaries(const QString& folder) {
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".*") + kMark + QStringLiteral("??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// A file this process holds open, named through /proc (an outer writer's unnamed temporary file, a
// redirected standard output): its link names no path that could be replaced.
bool isOpenFileLink(const QString& path) {
    return path.startsWith(QStringLiteral("/proc/self/fd/")) ||
           path.startsWith(QStringLiteral("/proc/%1/fd/").arg(::getpid()));
}

// Follows a chain of links to the file it ends at (which may not exist yet).
QString finalTarget(const QString& path, int* error) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        if (isOpenFileLink(current))
            return current;
        const QByteArray native = QFile::encodeName(current);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(native.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size()) {
            *error = n < 0 ? errno : ENAMETOOLONG;
            return QString();
        }
        const QString next = QFile::decodeName(link.left(n));
        current = QDir::cleanPath(
            QDir::isAbsolutePath(next) ? next : QFileInfo(current).absolutePath() + '/' + next);
    }
    *error = ELOOP;
    return QString();
}

} // namespace

OutputFile::OutputFile(const QString& path) : OutputFile(path, true) {}

OutputFile::OutputFile(const QString& path, bool temporaryForStream) : path_(path) {
    if (path.isEmpty())
        throw FileError(QStringLiteral("Não foi informado o arquivo a gravar"));
    int error = 0;
    // Writing through links replaces the file the last one points to, not a link.
    target_ = finalTarget(path, &error);
    if (target_.isEmpty())
        fail(path, error);
    struct stat st {};
    if (::stat(QFile::encodeName(target_).constData(), &st) == 0) {
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || (S_ISREG(st.st_mode) && isOpenFileLink(target_)))
            stream_ = true;
        else if (S_ISDIR(st.st_mode))
            throw FileError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": é uma pasta").arg(path));
        else if (!S_ISREG(st.st_mode))
            throw FileError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": não é um arquivo comum").arg(path));
        else if ((st.st_mode & 0222) == 0 || ::access(QFile::encodeName(target_).constData(), W_OK) != 0)
            // Replacing it would override its owner's choice.
            throw FileError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": o arquivo é somente leitura")
                    .arg(path));
    } else if (errno != ENOENT) {
        fail(path, errno);
    }
    if (stream_ && !temporaryForStream)
        return;
    const QString folder = stream_ ? QDir::tempPath() : QFileInfo(target_).absolutePath();
    removeStaleTemporaries(folder);
    // A file without a name vanishes with the process, whenever it dies; it gets a name only at commit.
    fd_ = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        temporary_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
        named_ = false;
    } else {
        // A file system without unnamed files: a named one, locked while in use so that a later writer can
        // tell it from one a killed writer left.
        QByteArray pattern = temporaryName(folder, QFileInfo(target_).fileName());
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0)
            fail(path, errno);
        temporary_ = QFile::decodeName(pattern);
        named_ = true;
    }
    ::flock(fd_, LOCK_EX);
}

OutputFile::~OutputFile() {
    if (named_ && !temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
    if (fd_ >= 0)
        ::close(fd_);
}

void OutputFile::commit() {
    if (done_)
        return;
    done_ = true;
    const QByteArray target = QFile::encodeName(target_);
    if (stream_) {
        QByteArray data;
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            fail(path_, errno);
        data.resize(qsizetype(st.st_size));
        qint64 got = 0;
        while (got < data.size()) {
            const ssize_t n = ::pread(fd_, data.data() + got, size_t(data.size() - got), got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail(path_, n < 0 ? errno : EIO);
            got += n;
        }
        done_ = false;
        commit(data);
        return;
    }
    if (::fsync(fd_) != 0 || ::fchmod(fd_, modeFor(target)) != 0)
        fail(path_, errno);
    QByteArray named = QFile::encodeName(temporary_);
    if (!named_) {
        // The unnamed file gets a name beside the target only for the rename that puts it in place.
        const QByteArray self = QFile::encodeName(temporary_);
        const QString folder = QFileInfo(target_).absolutePath();
        for (int attempt = 0;; ++attempt) {
            QByteArray candidate = temporaryName(folder, QFileInfo(target_).fileName());
            const int probe = ::mkstemp(candidate.data()); // reserves a unique name ...
            if (probe < 0)
                fail(path_, errno);
            ::close(probe);
            ::unlink(candidate.constData()); // ... that the link then takes
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) ==
                0) {
                named = candidate;
                break;
            }
            if (errno != EEXIST || attempt > 10)
                fail(path_, errno);
        }
    }
    if (::rename(named.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(named.constData());
        fail(path_, error);
    }
    temporary_.clear();
    named_ = false;
    ::close(fd_);
    fd_ = -1;
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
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
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        fail(path_, errno);
    error = writeAll(fd_, data.constData(), data.size());
    if (error) {
        done_ = true;
        fail(path_, error);
    }
    commit();
}

void OutputFile::write(const QString& path, const QByteArray& data) {
    OutputFile(path, false).commit(data);
}

} // namespace corvanta::core
