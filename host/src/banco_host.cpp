#include "banco_host.h"

#include <corvanta/db/backend.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

namespace corvanta::host {

namespace {

// Tables the host itself writes or reads before the library is bound.
const char* const kTabelas[] = {"QUENO__QUENO_SESSION", "QUENO__CLAUSULA_IN", "QUENO_FIS__EMPRESA",
                                "QUENO_VEN__NOTA_SAIDA"};

QStringList tabelasFaltando(const QString& path, QString* erro) {
    sqlite3* db = nullptr;
    QStringList faltando;
    // Read-only and without the create flag: looking never makes or changes a file.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        *erro = QString::fromUtf8(db ? sqlite3_errmsg(db) : "sem memória");
        sqlite3_close(db);
        return faltando;
    }
    // Another process's write lock is waited out here too, as every connection of the host does.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1",
                           -1, &st, nullptr) != SQLITE_OK) {
        *erro = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return faltando;
    }
    for (const char* tabela : kTabelas) {
        sqlite3_bind_text(st, 1, tabela, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) {
            faltando << QString::fromLatin1(tabela);
        } else if (rc != SQLITE_ROW) {
            *erro = QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return faltando;
}

} // namespace

QString problemaDoBanco(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral(
                   "Banco de dados não encontrado: %1. Crie-o com: corvanta-host init-demo --db %1")
            .arg(path);
    if (!info.isFile())
        return QStringLiteral("%1 não é um arquivo de banco de dados.").arg(path);
    QFile arquivo(path);
    if (!arquivo.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler o banco de dados %1: %2")
            .arg(path, arquivo.errorString());
    const QByteArray cabecalho = arquivo.read(16);
    arquivo.close();
    if (cabecalho != QByteArray("SQLite format 3", 16))
        return QStringLiteral("O arquivo %1 não é um banco de dados SQLite.").arg(path);
    if (!info.isWritable())
        return QStringLiteral("O banco de dados %1 é somente leitura: o sistema precisa gravar nele "
                              "(parâmetros da sessão e notas escolhidas).")
            .arg(path);
    if (!QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("A pasta %1 não permite gravação: o banco de dados precisa criar ali o seu "
                              "diário.")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    QString erro;
    const QStringList faltando = tabelasFaltando(info.absoluteFilePath(), &erro);
    if (!erro.isEmpty())
        return QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, erro);
    if (!faltando.isEmpty())
        return QStringLiteral("O banco de dados %1 não é do Corvanta (faltam as tabelas %2).")
            .arg(path, faltando.join(QStringLiteral(", ")));
    return QString();
}

void cursorOcupadoAoEsperar(db::Connection* conexao) {
    if (!conexao)
        return;
    conexao->setWaitCallback([] {
        static bool mostrando = false;
        if (mostrando || !qobject_cast<QApplication*>(QCoreApplication::instance()) ||
            QThread::currentThread() != qApp->thread())
            return;
        mostrando = true;
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // No events are processed while the statement runs (the connection is in use), so the zero
        // timer fires once control is back in the event loop, that is when the wait is over.
        QTimer::singleShot(0, qApp, [] {
            mostrando = false;
            QApplication::restoreOverrideCursor();
        });
    });
}

} // namespace corvanta::host
