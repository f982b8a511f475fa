// The saved-filters reader and writer of the price tables report on arbitrary files, and one property:
// saving the section never changes a byte of the lines before the first line that could start a
// section (whatever their encoding), and the saved value reads back when no earlier line holds its key.

#include "fuzz_check.h"

#include <reports/FiltrosVEN119.h>

#include <corvanta/core/outputfile.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace corvanta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray texto(reinterpret_cast<const char*>(data), qsizetype(size));
    const reports::FiltrosSalvos lidos = reports::FiltrosSalvos::deTexto(texto);
    lidos.valor(QStringLiteral("TABELA1"));

    static QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("FILTROS_VEN119.ini"));
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(texto);
    }
    try {
        reports::gravarSecaoIni(arquivo, QStringLiteral("FILTROS_VEN119"),
                                {{QStringLiteral("ORDEM_FUZZ"), QStringLiteral("7")}});
    } catch (const core::FileError&) {
        return 0;
    }
    QFile f(arquivo);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    const QByteArray gravado = f.readAll();

    QByteArray intocado;
    const QList<QByteArray> linhas = texto.split('\n');
    qsizetype i = 0;
    for (; i < linhas.size() && !linhas[i].contains('['); ++i)
        intocado += linhas[i] + '\n';
    if (i == linhas.size()) // no section at all: the whole file, whose last line gains its line end
        intocado = texto.endsWith('\n') || texto.isEmpty() ? texto : texto + '\n';
    FUZZ_CHECK(gravado.startsWith(intocado));
    if (!texto.toUpper().contains("ORDEM_FUZZ"))
        FUZZ_CHECK(reports::FiltrosSalvos::deTexto(gravado).valor(QStringLiteral("ORDEM_FUZZ")) ==
                   QStringLiteral("7"));
    return 0;
}
