/*
 * Reads a whole regular file into memory under a size limit set by the caller, and turns errno
 * values into Portuguese messages. The reader opens the path first and then checks type and size
 * on the open descriptor, so the checks and the reads concern the same file even if the path is
 * replaced in between. A failure is reported as a false return with a message and empty content,
 * and the content is handed over only once the read has reached end of file.
 */
#include <corvanta/core/regularfile.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanta::core {

namespace {

// The result is false in every case, so a caller can set the message and its own result in one
// expression. error must not be null.
bool refuse(const QString& path, const QString& why, QString* error) {
    *error = QStringLiteral("O arquivo \"%1\" não pôde ser lido: %2").arg(path, why);
    return false;
}

} // namespace

QString errnoText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Não há espaço livre no dispositivo");
    case EDQUOT:
        return QStringLiteral("A cota de disco do usuário foi excedida");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permissão negada");
    case EROFS:
        return QStringLiteral("O sistema de arquivos é somente leitura");
    case ENOENT:
        return QStringLiteral("Arquivo ou pasta não encontrado");
    case ENOTDIR:
        return QStringLiteral("Um componente do caminho não é uma pasta");
    case EISDIR:
        return QStringLiteral("É uma pasta");
    case EEXIST:
        return QStringLiteral("O arquivo já existe");
    case ELOOP:
        return QStringLiteral("Há links simbólicos demais no caminho");
    case ENAMETOOLONG:
        return QStringLiteral("O nome do arquivo é longo demais");
    case EFBIG:
        return QStringLiteral("O arquivo é grande demais");
    case EIO:
        return QStringLiteral("Erro de entrada/saída");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Arquivos abertos demais");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("O arquivo está em uso");
    case ENXIO:
        return QStringLiteral("O dispositivo não está disponível");
    case EPIPE:
        return QStringLiteral("O leitor do canal foi fechado");
    case EAGAIN:
        return QStringLiteral("O recurso está temporariamente indisponível");
    case EXDEV:
        return QStringLiteral("O arquivo está em outro sistema de arquivos");
    default:
        // Codes without a case get the system's own text, which comes in the locale's encoding.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// content and error must not be null, while missing may be. missing becomes true only when the
// open fails with ENOENT, and error is left untouched on success.
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* error,
                     bool* missing) {
    content->clear();
    if (missing)
        *missing = false;
    if (path.isEmpty())
        return refuse(path, QStringLiteral("nome vazio"), error);
    // Non-blocking, so that a FIFO's open returns at once and fstat below can refuse it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Kept before anything else runs, because later calls may change errno.
        const int e = errno;
        if (missing)
            *missing = e == ENOENT;
        return refuse(path, errnoText(e), error);
    }
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) != 0) {
        refuse(path, errnoText(errno), error);
    } else if (S_ISDIR(st.st_mode)) {
        refuse(path, QStringLiteral("é uma pasta"), error);
    } else if (!S_ISREG(st.st_mode)) {
        refuse(path, QStringLiteral("não é um arquivo comum"), error);
    } else if (st.st_size > maxBytes) {
        refuse(
            path,
            QStringLiteral("é grande demais (%1 bytes; o limite é %2 bytes)").arg(st.st_size).arg(maxBytes),
            error);
    } else {
        // The file may grow while read: never more than the limit is taken.
        QByteArray data;
        // The spare byte lets an unchanged file reach end of file without enlarging the buffer:
        // for 10 bytes the buffer holds 11, one read can return 10 and the next returns 0.
        data.resize(qsizetype(st.st_size) + 1);
        qint64 got = 0;
        ok = true;
        for (;;) {
            if (got == data.size()) {
                // A full buffer larger than the limit proves that the file is too big. With a
                // limit of 100 and a reported size of 60, the buffer grows from 61 to 101, not
                // 123; a file of exactly 100 bytes still passes.
                if (data.size() > maxBytes) {
                    ok = refuse(path, QStringLiteral("é grande demais (o limite é %1 bytes)").arg(maxBytes),
                                error);
                    break;
                }
                data.resize(qMin<qint64>(maxBytes + 1, data.size() * 2 + 1));
            }
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ok = refuse(path, errnoText(errno), error);
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (ok) {
            data.truncate(qsizetype(got));
            *content = std::move(data);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace corvanta::core
