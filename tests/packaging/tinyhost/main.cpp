// A host built only from the installed package: opens a database, hands the library its connection
// with DBSync, reads what the library left in the session table, and unloads it with LibExit.
#include <corvanta/db/backend.h>
#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/exports.h>

#include <QApplication>

#include <dlfcn.h>

#include <cstdio>
#include <exception>

using namespace corvanta;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: tinyhost BANCO\n");
        return 2;
    }
    try {
        auto conn = db::openSqlite(&db::Session::defaultSession(), QString::fromLocal8Bit(argv[1]));
        db::Database base(QStringLiteral("HOST"));
        base.attach(conn.get());
        db::Query q(QStringLiteral("HOST"));
        q.setSql(QStringLiteral("insert into queno.queno_session (NAME, C_VALUE, N_VALUE) "
                                "values ('*BDE*LANGUAGE', '3', 1)"));
        q.execSql();
        void* lib = dlopen(PATCH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            return 1;
        }
        auto dbSync = reinterpret_cast<DBSyncProc>(dlsym(lib, "DBSync"));
        auto libExit = reinterpret_cast<LibExitProc>(dlsym(lib, "LibExit"));
        if (!dbSync || !libExit) {
            std::fprintf(stderr, "exportações ausentes\n");
            return 1;
        }
        dbSync(nullptr, conn.get(), nullptr);
        // DBSync takes the host's parameters over: none may be left behind.
        q.setSql(QStringLiteral("select count(*) N from queno.queno_session where name like '*BDE*%'"));
        q.open();
        const auto left = q.fieldByName(QStringLiteral("N")).asInteger();
        q.close();
        libExit();
        dlclose(lib);
        std::printf("vinculado; parâmetros restantes: %lld\n", static_cast<long long>(left));
        return left == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
}
