/*
 * Answers small lookups from the database, each giving one value of the first row, and adds a few
 * pure text and clock helpers. Lookups with a fixed text statement share a static Instrucao that
 * keeps the query between calls; the logo and the lookups whose SQL is built from arguments make a
 * new query each time. Each sets its SQL, binds what it needs, opens, and reads before the query
 * closes. Database errors reach the caller, except in LogotipoEmpresa.
 */
#include "U_Global_Library.h"

#include <corvanta/core/variant.h>
#include <corvanta/db/query.h>

#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <mutex>

namespace corvanta::library {

namespace {
const QString kDataBase = QStringLiteral("Data_Base");

// Accented letters are left alone: "São" becomes "SãO".
QString upperAsciiOnly(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}
// A helper's fixed statement, kept from call to call so that a print of many invoices does not build it
// again for each; only the statement is kept, every call runs it and reads what it returns now. A call
// that finds it in use (another thread, or a call made from within one) runs a query of its own.
class Instrucao {
public:
    explicit Instrucao(QStringList sql) : sql_(std::move(sql)) {}

    // Passes leitura a query with its SQL set but not open; leitura binds, opens and reads, and
    // must return a value that does not depend on the query staying open.
    template <class Leitura> auto executa(Leitura&& leitura) {
        std::unique_lock<std::mutex> vez(emUso_, std::try_to_lock);
        if (!vez.owns_lock()) {
            db::Query propria(kDataBase);
            propria.setSql(sql_);
            return leitura(propria);
        }
        if (!query_) {
            query_ = std::make_unique<db::Query>(kDataBase);
            query_->setSql(sql_);
        }
        // Closed on every way out: a kept query holds no cursor of the connection between calls.
        struct Fecha {
            db::Query& q;
            ~Fecha() { q.close(); }
        } fecha{*query_};
        // The result is computed first, then fecha closes the cursor, and only then does vez,
        // declared earlier, release the lock.
        return leitura(*query_);
    }

private:
    // Constant after construction, so the branch without the lock can read it too.
    const QStringList sql_;
    std::mutex emUso_;
    // Created at the first call and touched only while emUso_ is held.
    std::unique_ptr<db::Query> query_;
};
} // namespace

QString NomeEmpresa(double codigo) {
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    static Instrucao instrucao(
        {QStringLiteral("select RAZAO_SOCIAL NOME from QUENO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    return instrucao.executa([&](db::Query& q) {
        // Bound anew on each call: the static keeps the statement, not the company.
        q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
        q.open();
        if (q.isEmpty())
            return QString();
        return upperAsciiOnly(q.field(0).asString());
    });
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
        // Data that does not decode gives a null pointer too, so the caller never receives an
        // empty image.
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
    // The parentheses keep an OR inside filtro from escaping the key condition.
    if (!filtro.isEmpty())
        sql << QStringLiteral("AND (") + filtro + QStringLiteral(")");
    q.setSql(sql);
    // Bound as text whatever its type; against a numeric or date column the server has to convert.
    q.paramByName(QStringLiteral("1")).setAsString(valor.toString());
    q.open();
    if (q.isEmpty())
        return core::Variant();
    return q.field(0).value();
}

// coluna is both SQL text and the field name looked up afterwards, so it must be a plain column
// name.
core::Variant ParametroConfig(const QString& coluna) {
    db::Query q(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM QUENO.CONFIG_QUENO"));
    q.open();
    if (q.isEmpty())
        return core::Variant();
    return q.fieldByName(coluna).value();
}

core::Variant EmpresaAtual() {
    static Instrucao instrucao({QStringLiteral("select QUENO.PKG_QUENO.Get_Empresa EMPRESA from dual")});
    return instrucao.executa([](db::Query& q) {
        // No test for an empty result: a plain select from DUAL gives one row.
        q.open();
        return core::Variant(qint64(qint32(q.field(0).asInteger())));
    });
}

double DataHoraServidor() {
    static Instrucao instrucao({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    return instrucao.executa([](db::Query& q) {
        q.open();
        const core::Variant v = q.field(0).value();
        return v.isNull() ? 0.0 : core::toDayCount(v.toDateTime());
    });
}

// Unlike NomeEmpresa, codes of 0 or less are looked up like any other.
QString RamoAtividade(double codigo) {
    static Instrucao instrucao({QStringLiteral("SELECT RAMO_ATIVIDADE FROM QUENO_FIS.EMPRESA "),
                                QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ")});
    return instrucao.executa([&](db::Query& q) {
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigo);
        q.open();
        if (q.isEmpty())
            return QString();
        return q.field(0).asString();
    });
}

QString SubstituiTexto(const QString& texto, const QString& procurado, const QString& substituto) {
    // An empty search text would match without moving on, and the loop would not end.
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
        // Continues after the match in the source: "aaa" with "aa" replaced by "b" gives "ba".
        from = at + procurado.size();
    }
}

namespace {
bool blankOrControl(QChar c) {
    return c == QLatin1Char(' ') || c.unicode() < 0x20;
}
} // namespace

QString JuntaLinhas(const QString& texto) {
    // CR LF is tried first so that it counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = texto.split(lineBreak);
    // A final line break ends the last line; it does not open another.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    // Each line adds its text and a blank, so an empty line in the middle leaves two: "a", "", "b"
    // gives "a  b".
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
    // Removes the blank after the last line and those left by empty lines at either end.
    qsizetype b = 0, e = result.size();
    while (b < e && result[b] == QLatin1Char(' '))
        ++b;
    while (e > b && result[e - 1] == QLatin1Char(' '))
        --e;
    return result.mid(b, e - b);
}

// Exactly 3 hours still agrees: 100.5 against 100.625 is false, against 100.75 true.
bool RelogiosDivergem(double servidor, double local) {
    return servidor - 0.125 > local || servidor + 0.125 < local;
}

} // namespace corvanta::library
