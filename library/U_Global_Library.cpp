#include "U_Global_Library.h"

#include <corvanta/core/variant.h>
#include <corvanta/db/query.h>

#include <QRegularExpression>

#include <cmath>

namespace corvanta::library {

namespace {
const QString kDataBase = QStringLiteral("Data_Base");

QString upperAsciiOnly(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}
} // namespace

QString NomeEmpresa(double codigo) {
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(kDataBase);
    q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from QUENO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    q.open();
    if (q.isEmpty())
        return QString();
    return upperAsciiOnly(q.fieldByName(QStringLiteral("NOME")).asString());
}

std::unique_ptr<QImage> LogotipoEmpresa() {
    try {
        db::Query q(kDataBase);
        q.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM QUENO_FIS.EMPRESA"),
                             QStringLiteral(" WHERE CODIGO_EMPRESA = QUENO.PKG_QUENO.GET_EMPRESA")});
        q.open();
        if (q.isEmpty() || q.fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(q.fieldByName(QStringLiteral("LOGOTIPO")).asBytes(), "BMP"))
            return nullptr;
        return image;
    } catch (...) {
        // A missing logo never stops a report.
        return nullptr;
    }
}

core::Variant BuscaValor(const QString& tabela, const QString& campo, const QString& chave,
                         const core::Variant& valor, const QString& filtro) {
    db::Query q(QStringLiteral("data_base"));
    QStringList sql{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
                    QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1")};
    if (!filtro.isEmpty())
        sql << QStringLiteral("AND (") + filtro + QStringLiteral(")");
    q.setSql(sql);
    q.paramByName(QStringLiteral("1")).setAsString(valor.toString());
    q.open();
    if (q.isEmpty())
        return core::Variant();
    return q.field(0).value();
}

core::Variant ParametroConfig(const QString& coluna) {
    db::Query q(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM QUENO.CONFIG_QUENO"));
    q.open();
    if (q.isEmpty())
        return core::Variant();
    return q.fieldByName(coluna).value();
}

core::Variant EmpresaAtual() {
    db::Query q(kDataBase);
    q.setSql(QStringLiteral("select QUENO.PKG_QUENO.Get_Empresa EMPRESA from dual"));
    q.open();
    return core::Variant(qint64(qint32(q.fieldByName(QStringLiteral("EMPRESA")).asInteger())));
}

double DataHoraServidor() {
    db::Query q(kDataBase);
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    const core::Variant v = q.fieldByName(QStringLiteral("Data")).value();
    return v.isNull() ? 0.0 : core::toDayCount(v.toDateTime());
}

QString RamoAtividade(double codigo) {
    db::Query q(kDataBase);
    q.setSql(QStringList{QStringLiteral("SELECT RAMO_ATIVIDADE FROM QUENO_FIS.EMPRESA "),
                         QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ")});
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigo);
    q.open();
    if (q.isEmpty())
        return QString();
    return q.fieldByName(QStringLiteral("RAMO_ATIVIDADE")).asString();
}

QString SubstituiTexto(const QString& texto, const QString& procurado, const QString& substituto) {
    if (procurado.isEmpty())
        return texto;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = texto.indexOf(procurado, from, Qt::CaseSensitive);
        if (at < 0) {
            result += QStringView(texto).mid(from);
            return result;
        }
        result += QStringView(texto).mid(from, at - from);
        result += substituto;
        from = at + procurado.size();
    }
}

namespace {
bool blankOrControl(QChar c) {
    return c == QLatin1Char(' ') || c.unicode() < 0x20;
}
} // namespace

QString JuntaLinhas(const QString& texto) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = texto.split(lineBreak);
    // A final line break ends the last line; it does not open another.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QString result;
    for (const QString& line : lines) {
        qsizetype b = 0, e = line.size();
        while (b < e && blankOrControl(line[b]))
            ++b;
        while (e > b && blankOrControl(line[e - 1]))
            --e;
        result += QStringView(line).mid(b, e - b);
        result += QLatin1Char(' ');
    }
    qsizetype b = 0, e = result.size();
    while (b < e && result[b] == QLatin1Char(' '))
        ++b;
    while (e > b && result[e - 1] == QLatin1Char(' '))
        --e;
    return result.mid(b, e - b);
}

bool RelogiosDivergem(double servidor, double local) {
    return servidor - 0.125 > local || servidor + 0.125 < local;
}

} // namespace corvanta::library
