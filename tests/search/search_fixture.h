#pragma once

// A small product table on the library's database alias, the dialogs made as the library makes them,
// and a driver that acts on the next modal window as a user would.

#include <corvanta/db/database.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/messagebox.h>

#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

//! Runs f once on the next modal window that shows, after making it the active window.
class NaJanela {
public:
    explicit NaJanela(std::function<void(QWidget*)> f) : f_(std::move(f)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || ran_)
                return;
            ran_ = true;
            timer_.stop();
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w))
                qWarning("janela não ficou ativa");
            f_(w);
        });
        timer_.start(5);
    }
    bool ran() const { return ran_; }

private:
    std::function<void(QWidget*)> f_;
    QTimer timer_;
    bool ran_ = false;
};

class SearchFixture {
public:
    QStringList erros;  // messages the application's exception handler received
    QStringList caixas; // texts of the message boxes shown
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<corvanta::db::Connection> conn;
    std::unique_ptr<corvanta::db::Database> database;

    void init(const char* extraSql = "") {
        erros.clear();
        caixas.clear();
        corvanta::ui::Application::instance().setExceptionHandler(
            [this](std::exception_ptr e) { erros.append(corvanta::ui::exceptionMessage(e)); });
        corvanta::ui::setMessageBoxResponder([this](const corvanta::ui::MessageBoxRequest& r) {
            caixas.append(r.text);
            return corvanta::ui::ModalResult::Ok;
        });
        dir = std::make_unique<QTemporaryDir>();
        conn = corvanta::db::openSqlite(&corvanta::db::Session::defaultSession(), dir->filePath("t.db"),
                                        corvanta::db::SqliteOpen::Create);
        exec("CREATE TABLE QUENO__PRODUTO (CODIGO INTEGER, DESCRICAO VARCHAR2(60), ATIVO INTEGER, CADASTRO "
             "DATE);"
             "INSERT INTO QUENO__PRODUTO VALUES (1,'Alcatra',1,'2026-01-10 "
             "00:00:00'),(2,'Picanha',1,'2026-02-11 00:00:00'),"
             "(3,'Cupim',0,'2026-03-12 00:00:00'),(4,'ação bovina',1,'2026-04-13 00:00:00'),"
             "(5,'AÇÃO SUÍNA',0,'2026-05-14 00:00:00'),(6,'Filé 100% ''O''Brien''',1,'2026-06-15 00:00:00'),"
             "(7,NULL,1,NULL),(8,'Acém',1,'2026-08-17 00:00:00');"
             "CREATE TABLE X (N INTEGER);");
        exec(extraSql);
        database = std::make_unique<corvanta::db::Database>(QStringLiteral("Data_Base"));
        database->attach(conn.get());
    }

    void cleanup() {
        corvanta::ui::setMessageBoxResponder({});
        database.reset();
        conn.reset();
        dir.reset();
    }

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(corvanta::db::sqlite::nativeHandle(conn.get()), sql, nullptr, nullptr, &err) !=
            SQLITE_OK) {
            const QString e = QString::fromUtf8(err);
            sqlite3_free(err);
            QFAIL(qPrintable(e));
        }
    }

    //! A table of n rows (CODIGO 1..n, DESCRICAO 'Item n', ATIVO alternating).
    void tabelaGrande(int n) {
        const QByteArray sql =
            "CREATE TABLE QUENO__GRANDE AS WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x+1 "
            "FROM s WHERE x < " +
            QByteArray::number(n) +
            ") SELECT x AS CODIGO, 'Item ' || x AS DESCRICAO, x % 2 AS ATIVO, 0 AS SEL FROM s;";
        exec(sql.constData());
    }
};
