/*
 * Runs the accounting of one issued invoice on a SQLite demo database and reports a failure in one
 * of two ways. contabilCommand checks the arguments, opens the connection and attaches it under
 * kAlias; the queries reach the database by that name, so the attachment comes first.
 * contabilizaNotaSaida hands the failure back both as text and as an exception_ptr. With --janela
 * the exception goes to the loaded library's handler; without it, a CTB_ONLINE failure goes to
 * listarInconsistencias, which writes the records as text and clears them.
 */
#include "contabil_command.h"

#include "host_commands.h"
#include "library_loader.h"

#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/ui/application.h>

#include <demo_database.h>

#include <QFileInfo>
#include <QGuiApplication>

#include <memory>
#include <optional>

namespace corvanta::host {

const char* const kContabilUsage =
    "  corvanta-host contabilizar --db ARQUIVO --nota SEQUENCIAL [--janela] [--library ARQUIVO]\n"
    "      contabiliza on-line uma nota de saída (na demonstração a nota 13 falha com CTB_ONLINE);\n"
    "      lista e apaga as inconsistências registradas, ou, com --janela, entrega a falha à\n"
    "      biblioteca, que mostra o relatório de inconsistências\n";

namespace {

const QString kAlias = QStringLiteral("corvanta_host_contabil");
// Both steps travel in one block: the package's own reset and the deletion of the table's rows. It
// runs after a listing and also when the listing fails, so records do not stay behind for the next
// run.
const QString kLimpeza =
    QStringLiteral("BEGIN  QUENO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                   "QUENO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");

void executar(const QString& sql) {
    db::Query q(kAlias);
    q.setSql(sql);
    q.execSql();
}

// What the library's error dialog does on this road, with the report written as text.
void listarInconsistencias(QTextStream& out) {
    executar(QStringLiteral("BEGIN  QUENO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    try {
        db::Query q(kAlias);
        q.setSql(QStringList{
            QStringLiteral("select codigo_empresa, data, chave, especie, documento, descricao_erro"),
            QStringLiteral("  from queno_fis.inconsistencia_contabilizacao"),
            QStringLiteral(" order by data, especie")});
        q.open();
        const int total = q.recordCount();
        out << QStringLiteral("Inconsistências registradas: %1\n").arg(total);
        out << q.fieldNames().join(QLatin1Char('\t')) << "\n";
        for (q.first(); !q.eof(); q.next()) {
            // Tabs separate the columns, so a tab inside a value becomes a space; otherwise one
            // cell would read as two and shift the rest of the row.
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.field(i).asString().replace(QLatin1Char('\t'), QLatin1Char(' '));
            out << cells.join(QLatin1Char('\t')) << "\n";
        }
    } catch (...) {
        executar(kLimpeza);
        throw;
    }
    executar(kLimpeza);
    out << QStringLiteral("Inconsistências apagadas.\n");
}

} // namespace

// Only a db::DatabaseError from execSql becomes a return value; other exceptions pass through.
// falha must point to a real exception_ptr, and success leaves it untouched, so the caller starts
// with an empty one and tests it, not the text, to know the outcome.
QString contabilizaNotaSaida(const QString& alias, qint64 nota, std::exception_ptr* falha) {
    db::Query q(alias);
    q.setSql(QStringLiteral("BEGIN QUENO_FIS.PKG_CONTABILIZACAO.CONTABILIZA_NOTA_SAIDA(:nota); END;"));
    q.paramByName(QStringLiteral("nota")).setAsInteger(nota);
    try {
        q.execSql();
    } catch (const db::DatabaseError& e) {
        *falha = std::current_exception();
        return e.message();
    }
    return QString();
}

int contabilCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString arquivo, notaTexto, biblioteca;
    bool janela = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString* destino = a == QLatin1String("--db")        ? &arquivo
                           : a == QLatin1String("--nota")    ? &notaTexto
                           : a == QLatin1String("--library") ? &biblioteca
                                                             : nullptr;
        // A repeated option is recognised by its string no longer being null. With "--db a --db
        // b", the second --db finds arquivo holding "a" and the command returns 2.
        if ((a == QLatin1String("--janela") && janela) || (destino && !destino->isNull())) {
            err << QStringLiteral("A opção %1 foi informada mais de uma vez\n").arg(a) << "Uso:\n"
                << kContabilUsage;
            return 2;
        }
        if (a == QLatin1String("--janela")) {
            janela = true;
        } else if (destino && i + 1 < args.size()) {
            *destino = args[++i];
        } else {
            // Reached by an unknown word and also by a known option that comes last without its
            // value, such as a final --nota.
            err << QStringLiteral("Opção inválida: %1\n").arg(a) << "Uso:\n" << kContabilUsage;
            return 2;
        }
    }
    bool ok = false;
    const qint64 nota = notaTexto.toLongLong(&ok);
    if (arquivo.isEmpty() || !ok) {
        err << QStringLiteral("contabilizar exige --db ARQUIVO e --nota SEQUENCIAL\n") << "Uso:\n"
            << kContabilUsage;
        return 2;
    }
    if (janela && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The report window waits for a person to close it, and nobody can see it.
        err << QStringLiteral("contabilizar --janela precisa de uma tela (DISPLAY); sem ela, rode sem "
                              "--janela para listar as inconsistências\n");
        return 2;
    }
    if (!QFileInfo::exists(arquivo)) {
        err << QStringLiteral("Banco de dados não encontrado: %1\n").arg(arquivo);
        return 2;
    }
    demo::installServerRoutines();
    db::sqlite::setUserName(QStringLiteral("QUENO"));
    // Declared before database, sessao and lib, which are given its raw pointer: locals are
    // destroyed in reverse order, so the connection outlives them.
    auto conn = db::openSqlite(&db::Session::defaultSession(), QFileInfo(arquivo).absoluteFilePath());
    db::Database database(kAlias);
    database.attach(conn.get());

    // Filled only with --janela, but declared out here so that the parameters last beyond the
    // block below, until the library's handler has run.
    std::optional<SessionParameters> sessao;
    PatchLibrary lib;
    if (janela) {
        sessao.emplace(conn.get(), std::vector<std::pair<QString, QString>>{
                                       {QStringLiteral("USER NAME"), QStringLiteral("QUENO")},
                                       {QStringLiteral("LANGUAGE"), QStringLiteral("1")}});
        lib.load(libraryPath(biblioteca));
        lib.dbSync(conn.get());
    }
    std::exception_ptr falha;
    const QString bruta = contabilizaNotaSaida(kAlias, nota, &falha);
    if (!falha) {
        out << QStringLiteral("Nota %1 contabilizada sem inconsistências.\n").arg(nota);
        return 0;
    }
    // bruta is inserted last, so a "%1" inside the database's message is printed as it is and not
    // taken for a placeholder.
    out << QStringLiteral("A contabilização da nota %1 falhou: %2\n").arg(nota).arg(bruta);
    if (janela) {
        // The library's handler rides on this very connection: it records, shows and clears.
        ui::Application::instance().handleException(falha);
        lib.unload();
    } else if (bruta.contains(QLatin1String("CTB_ONLINE"))) {
        // Other failures are told by the line above alone, and the inconsistency table is not
        // touched.
        listarInconsistencias(out);
    }
    return 1;
}

} // namespace corvanta::host
