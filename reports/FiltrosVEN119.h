#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvanta::reports {

//! The user's own temporary folder, ending in a separator: "corvanta-<uid>" inside the system's
//! temporary folder, made private (0700) on first use. Empty when it cannot be made, or when what is
//! there is not a private folder of this user (a link, someone else's, open to others): a file of
//! saved choices must never be read from or written through a place another user controls.
QString pastaTemporariaUsuario();

//! The saved filters of the price tables report, as the form restores them: the lines of the file,
//! where a key's value is the rest of the first line that starts with the key and "=" (the key
//! without regard to case, in whatever section).
class FiltrosSalvos {
public:
    //! The file's lines; nothing when it cannot be read. It must be a regular file of at most 4 MiB: a
    //! folder, a FIFO or a device is refused without waiting on it. *erro (when given) tells why, naming
    //! the file; it stays empty when there is no file at all.
    static std::optional<FiltrosSalvos> ler(const QString& arquivo, QString* erro = nullptr);
    //! From text already read (UTF-8).
    static FiltrosSalvos deTexto(const QByteArray& texto);
    //! The value of key; empty when no line holds it.
    QString valor(const QString& chave) const;

private:
    QStringList linhas_;
};

//! Writes key=value lines into [secao] of the INI file at arquivo: a key already in the section is
//! replaced where it stands, a new one is added at the end of the section, a missing section is added
//! at the end of the file; every other line keeps every byte it had (whatever its encoding). The new file
//! replaces the old one only once complete (an old file stays intact on failure). Throws core::FileError,
//! also when the file there is no regular file (a folder, a FIFO) or cannot be read.
void gravarSecaoIni(const QString& arquivo, const QString& secao,
                    const QList<QPair<QString, QString>>& valores);

} // namespace corvanta::reports
