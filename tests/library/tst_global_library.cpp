/*
 * Checks the library's helper functions against a demo SQLite database that every test opens anew.
 * The helpers take no connection: they reach it through a database object registered as Data_Base,
 * which init() attaches to the test's own connection. Rows and the current company are set
 * directly on that connection, then the helper is called and its answer compared. The tests of the
 * connect handler drop that object first, so that the name leads to the data module's Database1
 * instead. The text and clock comparisons need no data and run from tables of cases.
 */
#include "demo_fixture.h"

#include <library/U_Datamodule_Library.h>
#include <library/U_Global_Library.h>

#include <corvanta/core/variant.h>
#include <corvanta/db/database.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/db/sqlite.h>

#include <QBuffer>
#include <QImage>

#include <sqlite3.h>

using namespace corvanta;
using namespace corvanta::library;

class TestGlobalLibrary : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests; init() then asks the same fixture for a path before each one.
    void initTestCase() { demo_.make(); }
    void init();
    void cleanup();

    void nomeEmpresa_data();
    void nomeEmpresa();
    void logotipo();
    void buscaValor();
    void buscaValorKeepsValueOutOfSql();
    void parametroConfig();
    void empresaAtualAndServerClock();
    void ramoAtividade();
    void helpersRunAgainWhileCallerReads();
    void helperAfterFailure();
    void substituiTexto_data();
    void substituiTexto();
    void juntaLinhas_data();
    void juntaLinhas();
    void relogios_data();
    void relogios();
    void leParametrosSessao();
    void afterConnect_data();
    void afterConnect();
    void afterConnectWrongRolePassword();

private:
    // Goes straight to conn_, not through dataBase_, so it works whatever the database object is
    // attached to. The returned cursor is dropped, which suits statements that yield no rows.
    void exec(const QString& sql, const QVector<db::BoundParam>& params = {}) { conn_->execute(sql, params); }
    DemoFixture demo_;
    QString path_;
    // Declared before dataBase_, so it is destroyed after it: the database object only borrows
    // this connection.
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Database> dataBase_;
};

// Company 901 is the row most tests rely on. Its name mixes capitals, small letters and accents,
// which nomeEmpresa() needs.
void TestGlobalLibrary::init() {
    path_ = demo_.fresh();
    conn_ = db::openSqlite(&db::Session::defaultSession(), path_);
    dataBase_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    // Hands over a bare pointer; conn_ keeps the ownership and has to outlive the attachment.
    dataBase_->attach(conn_.get());
    exec(QStringLiteral("insert into QUENO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE) "
                        "values (901, 'Frigorífico São João ltda', 'ABATE DE BOVINOS')"));
}

// The database object goes first because it still points to the connection. Tests that have
// already reset it are no problem, as resetting an empty pointer does nothing.
void TestGlobalLibrary::cleanup() {
    dataBase_.reset();
    conn_.reset();
}

void TestGlobalLibrary::nomeEmpresa_data() {
    QTest::addColumn<double>("codigo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all companies for zero") << 0.0 << "<Todas>";
    QTest::newRow("all companies for negative") << -1.0 << "<Todas>";
    // Only the letters a to z are raised: "São" becomes "SãO", with the ã left as stored. A
    // Unicode-aware toUpper() would give "SÃO" and fail here.
    QTest::newRow("accented letters stay lower case") << 901.0 << "FRIGORíFICO SãO JOãO LTDA";
    // An unknown code is no error; it yields an empty text.
    QTest::newRow("unknown company") << 99999.0 << "";
}

void TestGlobalLibrary::nomeEmpresa() {
    QFETCH(double, codigo);
    QFETCH(QString, expected);
    QCOMPARE(NomeEmpresa(codigo), expected);
}

// The helper takes no company code, so the test makes 901 the current company on the connection
// before asking for its logo.
void TestGlobalLibrary::logotipo() {
    // Width and height differ, so a size with the two swapped would not pass.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    QVERIFY(img.save(&buf, "BMP"));
    exec(QStringLiteral("update QUENO_FIS.EMPRESA set LOGOTIPO = :logo where CODIGO_EMPRESA = 901"),
         {db::BoundParam{QStringLiteral("logo"), core::Variant(bmp)}});
    exec(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:e); END;"),
         {db::BoundParam{QStringLiteral("e"), 901.0}});
    auto logo = LogotipoEmpresa();
    QVERIFY(logo);
    QCOMPARE(logo->size(), QSize(4, 3));

    // Not a bitmap, and no logo at all: nothing, and no error.
    exec(QStringLiteral("update QUENO_FIS.EMPRESA set LOGOTIPO = :logo where CODIGO_EMPRESA = 901"),
         {db::BoundParam{QStringLiteral("logo"), core::Variant(QByteArray("not an image"))}});
    QVERIFY(!LogotipoEmpresa());
    exec(QStringLiteral("update QUENO_FIS.EMPRESA set LOGOTIPO = null where CODIGO_EMPRESA = 901"));
    QVERIFY(!LogotipoEmpresa());
    // A lost connection is no error either.
    dataBase_->detach();
    // With no parameters there is nothing to open a new connection from, so the helper really
    // meets a database it can't reach.
    dataBase_->setParams({});
    QVERIFY(!LogotipoEmpresa());
}

// Arguments are the table, the column to return, the key column and the key value, then optionally
// a further condition. Company 901 exists, but its RAMO_ATIVIDADE is not 'X', so with that
// condition the result is null.
void TestGlobalLibrary::buscaValor() {
    QCOMPARE(BuscaValor(QStringLiteral("QUENO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                        QStringLiteral("CODIGO_EMPRESA"), core::Variant(901))
                 .toString(),
             QStringLiteral("Frigorífico São João ltda"));
    // The filter is the caller's own condition, in a second line.
    QVERIFY(BuscaValor(QStringLiteral("QUENO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                       QStringLiteral("CODIGO_EMPRESA"), core::Variant(901),
                       QStringLiteral("RAMO_ATIVIDADE = 'X'"))
                .isNull());
    // A numeric column has to come back as a number, not as its text; toInt() alone might not tell
    // the two apart.
    const core::Variant type =
        BuscaValor(QStringLiteral("QUENO_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
                   QStringLiteral("CODIGO_EMPRESA"), core::Variant(901));
    QVERIFY(type.isNumber());
    QCOMPARE(type.toInt(), 901);
}

// Pasted between quotes, this value would read RAZAO_SOCIAL = 'x' or '1'='1', which is true for
// every row and would return some name. Compared as a plain value it equals no company name, so
// the result is null.
void TestGlobalLibrary::buscaValorKeepsValueOutOfSql() {
    const core::Variant v =
        BuscaValor(QStringLiteral("QUENO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                   QStringLiteral("RAZAO_SOCIAL"), core::Variant(QStringLiteral("x' or '1'='1")));
    QVERIFY(v.isNull());
}

// The argument names a column of the configuration table. With the table empty, a column that
// exists gives null, while one that doesn't still throws, so a misspelt name can't pass for a
// missing setting.
void TestGlobalLibrary::parametroConfig() {
    const core::Variant v = ParametroConfig(QStringLiteral("calculo_faturamento"));
    QVERIFY(!v.isNull());
    exec(QStringLiteral("delete queno.config_queno"));
    QVERIFY(ParametroConfig(QStringLiteral("calculo_faturamento")).isNull());
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, ParametroConfig(QStringLiteral("coluna_que_nao_existe")));
}

void TestGlobalLibrary::empresaAtualAndServerClock() {
    exec(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:e); END;"),
         {db::BoundParam{QStringLiteral("e"), 901.0}});
    const core::Variant e = EmpresaAtual();
    // The company was bound as the double 901.0, yet it must come back as an integer.
    QCOMPARE(e.type(), core::Variant::Type::Integer);
    QCOMPARE(e.toInt(), 901);
    const double now = core::toDayCount(QDateTime::currentDateTime());
    // Both values count days, so 10.0 / 86400 allows ten seconds between the two clock readings.
    QVERIFY(qAbs(DataHoraServidor() - now) < 10.0 / 86400);
}

void TestGlobalLibrary::ramoAtividade() {
    QCOMPARE(RamoAtividade(901), QStringLiteral("ABATE DE BOVINOS"));
    QCOMPARE(RamoAtividade(99999), QString());
}

// Keeps a query of the caller open on Data_Base while the helpers run on the same connection. A
// helper that disturbed the caller's cursor, or answered from an earlier result, would change the
// list compared at the end.
void TestGlobalLibrary::helpersRunAgainWhileCallerReads() {
    exec(QStringLiteral("insert into QUENO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE) "
                        "values (902, 'Outra', 'ABATE DE SUÍNOS')"));
    db::Query caller(QStringLiteral("Data_Base"));
    caller.setSql(QStringLiteral("select CODIGO_EMPRESA from QUENO_FIS.EMPRESA "
                                 "where CODIGO_EMPRESA in (901, 902) order by CODIGO_EMPRESA"));
    caller.open();
    QStringList read;
    // volta numbers the passes, so the text written differs each time: "RAMO 1" for company 901,
    // then "RAMO 2" for 902. The order by in the query fixes which comes first.
    for (int volta = 1; !caller.eof(); caller.next(), ++volta) {
        const double codigo = caller.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
        // Each call reads the database as it is now, not what an earlier call found.
        exec(QStringLiteral("update QUENO_FIS.EMPRESA set RAMO_ATIVIDADE = :r where CODIGO_EMPRESA = :c"),
             {db::BoundParam{QStringLiteral("r"), core::Variant(QStringLiteral("RAMO %1").arg(volta))},
              db::BoundParam{QStringLiteral("c"), core::Variant(codigo)}});
        // Moves the current company along with the row, so EmpresaAtual() has to answer 901 and
        // then 902.
        exec(QStringLiteral("BEGIN QUENO.PKG_QUENO.SET_EMPRESA(:e); END;"),
             {db::BoundParam{QStringLiteral("e"), core::Variant(codigo)}});
        read << RamoAtividade(codigo) << QString::number(EmpresaAtual().toInt());
        // A lookup that finds nothing, placed between two that do: neither the previous text may
        // show up here nor the empty one in the next pass.
        QCOMPARE(RamoAtividade(99999), QString());
        read << NomeEmpresa(codigo);
    }
    // Three entries for each pass. 'ABATE DE SUÍNOS', inserted for 902, must not appear, because
    // the update comes before the helper reads.
    QCOMPARE(read, (QStringList{"RAMO 1", "901", "FRIGORíFICO SãO JOãO LTDA", "RAMO 2", "902", "OUTRA"}));
}

void TestGlobalLibrary::helperAfterFailure() {
    // A call that fails leaves the next one, on a connection attached again, as sound as the first.
    dataBase_->detach();
    dataBase_->setParams({});
    // Unlike LogotipoEmpresa(), which returns nothing without a connection, these helpers let the
    // error through.
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, RamoAtividade(901));
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, DataHoraServidor());
    // Detaching left conn_ open, so the very same connection can be attached again.
    dataBase_->attach(conn_.get());
    QCOMPARE(RamoAtividade(901), QStringLiteral("ABATE DE BOVINOS"));
    const double now = core::toDayCount(QDateTime::currentDateTime());
    QVERIFY(qAbs(DataHoraServidor() - now) < 10.0 / 86400);
}

void TestGlobalLibrary::substituiTexto_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("procurado");
    QTest::addColumn<QString>("substituto");
    QTest::addColumn<QString>("expected");
    // Matches are taken left to right without overlap: "aaaa" holds "aa" at 0 and at 2, each
    // becoming "a", which gives "aa". Searching the result again would shrink it to "a".
    QTest::newRow("no rescanning") << "aaaa"
                                   << "aa"
                                   << "a"
                                   << "aa";
    QTest::newRow("line feeds removed") << "um\ndois\n"
                                        << "\n"
                                        << ""
                                        << "umdois";
    // An empty search text matches nothing, and the text comes back unchanged.
    QTest::newRow("empty search") << "abc"
                                  << ""
                                  << "x"
                                  << "abc";
    QTest::newRow("case-sensitive") << "Aa"
                                    << "a"
                                    << "b"
                                    << "Ab";
    // The search goes on behind the inserted text. Were it to look at the inserted "aa" too, it
    // would find "a" again and never finish.
    QTest::newRow("inserted text not searched") << "ab"
                                                << "a"
                                                << "aa"
                                                << "aab";
}

void TestGlobalLibrary::substituiTexto() {
    QFETCH(QString, texto);
    QFETCH(QString, procurado);
    QFETCH(QString, substituto);
    QFETCH(QString, expected);
    QCOMPARE(SubstituiTexto(texto, procurado, substituto), expected);
}

void TestGlobalLibrary::juntaLinhas_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("expected");
    // The lines are " A ", "" and "B ". Trimmed and joined with one blank each they give "A",
    // blank, nothing, blank, "B", hence two blanks. A CR LF pair counts as one break; counted as
    // two it would leave four blanks.
    QTest::newRow("empty middle line keeps two blanks") << " A \r\n\r\nB "
                                                        << "A  B";
    // A lone CR and a lone LF each end a line.
    QTest::newRow("mixed breaks") << "um\rdois\nquatro"
                                  << "um dois quatro";
    QTest::newRow("control characters trimmed") << "\tx\t\ny"
                                                << "x y";
    QTest::newRow("empty") << ""
                           << "";
}

void TestGlobalLibrary::juntaLinhas() {
    QFETCH(QString, texto);
    QFETCH(QString, expected);
    QCOMPARE(JuntaLinhas(texto), expected);
}

// The limit of three hours, 10800 seconds, still counts as agreement in both directions; one
// second more is a divergence.
void TestGlobalLibrary::relogios_data() {
    QTest::addColumn<double>("offsetSeconds");
    QTest::addColumn<bool>("diverge");
    QTest::newRow("same") << 0.0 << false;
    QTest::newRow("exactly 3 hours ahead") << 10800.0 << false;
    QTest::newRow("exactly 3 hours behind") << -10800.0 << false;
    QTest::newRow("one second more ahead") << 10801.0 << true;
    QTest::newRow("one second more behind") << -10801.0 << true;
}

void TestGlobalLibrary::relogios() {
    QFETCH(double, offsetSeconds);
    QFETCH(bool, diverge);
    // Starting from noon keeps both shifted times, near 09:00 and 15:00, within the same day.
    // Three hours are 0.125 of a day.
    const double local = core::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)));
    const double server =
        core::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)).addSecs(qint64(offsetSeconds)));
    QCOMPARE(RelogiosDivergem(server, local), diverge);
}

void TestGlobalLibrary::leParametrosSessao() {
    auto row = [&](const QString& name, const QString& value, int pos) {
        exec(QStringLiteral("insert into queno.queno_session (NAME, C_VALUE, N_VALUE) values (:n, :v, :p)"),
             {db::BoundParam{QStringLiteral("n"), core::Variant(name)},
              db::BoundParam{QStringLiteral("v"), value.isEmpty() ? core::Variant() : core::Variant(value)},
              db::BoundParam{QStringLiteral("p"), core::Variant(pos)}});
    };
    // The first two rows go in against their N_VALUE order, so the expected text shows that the
    // result is sorted by it.
    row(QStringLiteral("*BDE*USER NAME"), QStringLiteral("QUENO"), 2);
    row(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("ORCL"), 1);
    // Here the marker stands inside the name, not at its start, so the row is not a session
    // parameter and must stay in the table.
    row(QStringLiteral("X*BDE*LATER"), QStringLiteral("fica"), 3);
    // Every marker is removed, not just the leading one: "*BDE*A*BDE*B" becomes "AB".
    row(QStringLiteral("*BDE*A*BDE*B"), QString(), 4);
    TDataModule_Library dm(nullptr, ConfiguracaoInstalacao{});
    dm.Database1.attach(conn_.get());
    QCOMPARE(dm.LeParametrosSessao(), QStringLiteral("SERVER NAME=ORCL\r\nUSER NAME=QUENO\r\nAB=\r\n"));
    // Reading also deletes the rows taken. dataBase_ and Database1 share conn_ here, so the count
    // looks at the same data whichever of them the name finds.
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select NAME from queno.queno_session"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("X*BDE*LATER"));
    // Nothing left: an empty text.
    exec(QStringLiteral("delete queno.queno_session"));
    QCOMPARE(dm.LeParametrosSessao(), QString());
}

void TestGlobalLibrary::afterConnect_data() {
    QTest::addColumn<QString>("defaultCompany");
    QTest::addColumn<int>("expected");
    // The company comes from the DEFAULT COMPANY parameter, and 1 stands in when it is missing or
    // not a number.
    QTest::newRow("company 7") << "7" << 7;
    QTest::newRow("not a number") << "sete" << 1;
    QTest::newRow("missing") << QString() << 1;
}

void TestGlobalLibrary::afterConnect() {
    QFETCH(QString, defaultCompany);
    QFETCH(int, expected);
    // Frees the name Data_Base, so that the helper below goes to dm.Database1 and not to the
    // connection of init().
    dataBase_.reset();
    ConfiguracaoInstalacao config;
    // The connect handler needs this password; afterConnectWrongRolePassword() shows the
    // connection failing without the right one.
    config.rolePassword = QString::fromLatin1(DemoFixture::kRolePassword);
    TDataModule_Library dm(nullptr, config);
    QStringList params{QStringLiteral("SERVER NAME=sqlite:") + path_};
    // Tests for null, not for empty, because the "missing" case must leave the parameter out
    // altogether.
    if (!defaultCompany.isNull())
        params << QStringLiteral("DEFAULT COMPANY=") + defaultCompany;
    dm.Database1.setParams(params);
    // The first query opens a connection of the library's own, which runs the connect handler.
    QCOMPARE(EmpresaAtual().toInt(), expected);
    QVERIFY(dm.Database1.isConnected());
    QVERIFY(dm.Database1.handle() != conn_.get());
}

void TestGlobalLibrary::afterConnectWrongRolePassword() {
    dataBase_.reset();
    ConfiguracaoInstalacao config;
    config.rolePassword = QStringLiteral("errada");
    TDataModule_Library dm(nullptr, config);
    dm.Database1.setParams({QStringLiteral("SERVER NAME=sqlite:") + path_});
    try {
        // Setting the parameters connects nothing yet; this first query does, and the handler's
        // failure has to come out of it.
        EmpresaAtual();
        QFAIL("connected with a wrong role password");
    } catch (const db::DatabaseError& e) {
        // The password is never part of what the user reads.
        QVERIFY(!e.message().contains(QStringLiteral("errada")));
    }
    // A failed handler must not leave a connection open that later queries would use without the
    // role.
    QVERIFY(!dm.Database1.isConnected());
}

QTEST_MAIN(TestGlobalLibrary)
#include "tst_global_library.moc"
