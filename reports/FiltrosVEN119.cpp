#include "reports/FiltrosVEN119.h"

#include <corvanta/core/outputfile.h>
#include <corvanta/core/regularfile.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace corvanta::reports {

QString pastaTemporariaUsuario() {
    const QString pasta = QDir::tempPath() + QStringLiteral("/corvanta-%1").arg(geteuid());
    const QByteArray nativo = QFile::encodeName(pasta);
    if (::mkdir(nativo.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st {};
    if (::lstat(nativo.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QString();
    return pasta + QLatin1Char('/');
}

std::optional<FiltrosSalvos> FiltrosSalvos::ler(const QString& arquivo, QString* erro) {
    QByteArray texto;
    QString problema;
    bool ausente = false;
    if (arquivo.isEmpty() ||
        !core::readRegularFile(arquivo, core::kSmallFileLimit, &texto, &problema, &ausente)) {
        if (erro)
            *erro = ausente ? QString() : problema;
        return std::nullopt;
    }
    if (erro)
        erro->clear();
    return deTexto(texto);
}

FiltrosSalvos FiltrosSalvos::deTexto(const QByteArray& texto) {
    FiltrosSalvos f;
    f.linhas_ = QString::fromUtf8(texto).split(QLatin1Char('\n'));
    for (QString& linha : f.linhas_)
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
    return f;
}

QString FiltrosSalvos::valor(const QString& chave) const {
    const QString prefixo = chave + QLatin1Char('=');
    for (const QString& linha : linhas_)
        if (linha.startsWith(prefixo, Qt::CaseInsensitive))
            return linha.mid(prefixo.size());
    return QString();
}

namespace {

// "[nome]" with blanks allowed around it.
bool ehSecao(const QString& linha, QString* nome) {
    const QString t = linha.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *nome = t.mid(1, t.size() - 2).trimmed();
    return true;
}

QString chaveDaLinha(const QString& linha) {
    const qsizetype igual = linha.indexOf(QLatin1Char('='));
    return igual < 0 ? QString() : linha.left(igual).trimmed();
}

// A value spans one line: a line break in it would start a line of its own.
QString umaLinha(QString valor) {
    valor.replace(QLatin1Char('\r'), QLatin1Char(' '));
    valor.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return valor;
}

} // namespace

void gravarSecaoIni(const QString& arquivo, const QString& secao,
                    const QList<QPair<QString, QString>>& valores) {
    // The file is handled as bytes: only the lines of the section written are read as text, so the other
    // sections keep every byte (another encoding, CR LF ends) as they were.
    QList<QByteArray> linhas;
    QByteArray antigo;
    QString problema;
    bool ausente = false;
    if (!core::readRegularFile(arquivo, core::kSmallFileLimit, &antigo, &problema, &ausente) && !ausente)
        throw core::FileError(problema);
    const bool terminaComQuebra = antigo.endsWith('\n');
    if (terminaComQuebra)
        antigo.chop(1);
    // A file of one empty line is a line too, and is kept.
    if (!antigo.isEmpty() || terminaComQuebra)
        linhas = antigo.split('\n');
    const auto texto = [](const QByteArray& linha) { return QString::fromUtf8(linha); };

    // Where the section starts and where its last key line is.
    qsizetype inicio = -1;
    qsizetype fim = -1;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QString nome;
        if (ehSecao(texto(linhas[i]), &nome)) {
            if (inicio >= 0)
                break;
            if (nome.compare(secao, Qt::CaseInsensitive) == 0)
                inicio = fim = i;
        } else if (inicio >= 0 && !linhas[i].trimmed().isEmpty()) {
            fim = i;
        }
    }
    if (inicio < 0) {
        if (!linhas.isEmpty() && !linhas.last().trimmed().isEmpty())
            linhas << QByteArray(linhas.last().endsWith('\r') ? "\r" : "");
        linhas << (QLatin1Char('[') + secao + QLatin1Char(']')).toUtf8();
        inicio = fim = linhas.size() - 1;
    }
    // New lines end as the section's own line does.
    const QByteArray fimDeLinha = linhas[inicio].endsWith('\r') ? QByteArray("\r") : QByteArray();
    for (const auto& [chave, valor] : valores) {
        const QByteArray linha = (chave + QLatin1Char('=') + umaLinha(valor)).toUtf8() + fimDeLinha;
        bool trocada = false;
        for (qsizetype i = inicio + 1; i <= fim; ++i) {
            if (chaveDaLinha(texto(linhas[i])).compare(chave, Qt::CaseInsensitive) == 0) {
                linhas[i] = linha;
                trocada = true;
                break;
            }
        }
        if (!trocada) {
            linhas.insert(fim + 1, linha);
            ++fim;
        }
    }
    core::OutputFile::write(arquivo, linhas.join('\n') + '\n');
}

} // namespace corvanta::reports
