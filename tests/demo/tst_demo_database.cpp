/*
 * Builds one small demo database in a temporary directory and checks its creation rules, its
 * schema, its fixed rows and the SQL functions that stand in for server routines. The file is
 * created once in initTestCase and shared by the tests that follow, so a test that writes to it
 * takes its rows or views out again. Tests that query it get handles from connect(), which
 * registers the routines with a callback reading user_. After each test cleanup() closes the
 * handles and puts the default user back. Queries go through the demotest helpers: rows and value
 * throw on an SQL failure, while error returns its text.
 */
#include "demo_database.h"
#include "demo_test_support.h"
#include "password_hash.h"
#include "server_routines.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace corvanta::host::demo;
using demotest::error;
using demotest::rows;
using demotest::value;

namespace {
// Must hold lower-case letters: setRole_data upper-cases it and expects the result to be refused
// as a different password.
const QString kRolePassword = QStringLiteral("Cortes#2026-teste");
}

// Qt Test runs the private slots in declaration order. A slot whose name ends in _data fills a
// table for the slot of the same name, which then runs once per row, with cleanup() after each
// run. Handles and the chosen user therefore do not carry over from one row to the next.
class TstDemoDatabase : public QObject {
    Q_OBJECT

private:
    // Deletes the directory and the databases in it when the test object is destroyed, so the
    // shared file outlives the single tests but not the run.
    QTemporaryDir dir_;
    QString path_;
    // The user the routines see. The callback given to them captures this and reads the member at
    // the moment it is invoked, so a test that needs another user sets it before calling
    // connect().
    QString user_ = QStringLiteral("QUENO");
    // Owns the raw handles that cleanup() has to close. A handle opened without connect() must be
    // pushed here too, as seedIsDeterministic does.
    std::vector<sqlite3*> open_;

    // Opens one more independent connection to the shared file. The handle stays owned by open_,
    // so the caller must not close it: cleanup() would close it a second time.
    sqlite3* connect() {
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database in
        // which later queries would fail for misleading reasons.
        if (sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open the demo database");
        // SQL functions belong to the connection they are registered on, so every new handle needs
        // its own registration before a test can call them.
        registerServerRoutines(db, [this] { return user_; });
        open_.push_back(db);
        return db;
    }

private slots:
    void initTestCase() {
        // A failure inside initTestCase makes Qt Test skip the remaining tests, which could do
        // nothing without the database.
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("demo.db"));
        createDemoDatabase(path_, {Size::Small, kRolePassword});
        QVERIFY(QFile::exists(path_));
    }

    void cleanup() {
        // sqlite3_close answers SQLITE_BUSY while a prepared statement is still open, so this
        // comparison also reports a statement that a test or helper forgot to finalize.
        for (sqlite3* db : open_)
            QCOMPARE(sqlite3_close(db), SQLITE_OK);
        open_.clear();
        // permissaoEmpresa changes the user for each of its rows; the tests after it count on the
        // default again.
        user_ = QStringLiteral("QUENO");
    }

    // ---- creation -------------------------------------------------------------------------------------

    void refusesToOverwriteAnExistingFile() {
        // The target holds plain text and not a database, so the refusal has to come from the file
        // being there and not from its content.
        const QString other = dir_.filePath(QStringLiteral("existing.db"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        // Caught by hand because the message is checked as well as the type. If nothing is thrown,
        // QFAIL records the failure and leaves the slot.
        try {
            createDemoDatabase(other, {Size::Small, kRolePassword});
            QFAIL("an existing file was overwritten");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("já existe")), e.what());
        }
        // The same QFile object is reopened for reading, to show that the refused call left the
        // bytes as they were.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a database"));
    }

    void refusesAnEmptyRolePasswordAndLeavesNoFile() {
        const QString other = dir_.filePath(QStringLiteral("nopassword.db"));
        // Throwing is half of the rule; the check below adds that no file may remain, since a
        // leftover would make the next attempt at the same path fail as already existing.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, createDemoDatabase(other, {Size::Small, QString()}));
        QVERIFY(!QFile::exists(other));
    }

    void storesTheRolePasswordOnlyAsASaltedHash() {
        QFile f(path_);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Searches the raw bytes of the whole file and not one column, so a copy of the password
        // in any table or unused page would be found too.
        QVERIFY(!f.readAll().contains(kRolePassword.toUtf8()));
        sqlite3* db = connect();
        const auto r =
            rows(db, "SELECT ALGORITMO, ITERACOES, LENGTH(SALT), LENGTH(HASH_SENHA) FROM QUENO__PAPEL "
                     "WHERE NOME_PAPEL = 'QUENO_USER'");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][0].toString(), QStringLiteral("PBKDF2-HMAC-SHA256"));
        // A lower bound and not an exact number, so the iteration count can be raised without
        // touching this test.
        QVERIFY(r[0][1].toInt() >= 10000);
        QCOMPARE(r[0][2].toInt(), 16);
        // SHA-256 yields 256 bits, and 256 / 8 gives the 32 bytes expected here.
        QCOMPARE(r[0][3].toInt(), 32);
    }

    void pbkdf2MatchesTheReferenceVector() {
        // RFC 7914, section 11: PBKDF2-HMAC-SHA256 ("passwd", "salt", 1), first 32 bytes.
        QCOMPARE(pbkdf2Sha256("passwd", "salt", 1).toHex(),
                 QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
        // Beyond the fixed vector, this checks the round trip: the right password verifies against
        // the stored salt and hash, and a change of one letter's case is refused.
        const PasswordHash h = hashPassword(QStringLiteral("senha"));
        QVERIFY(verifyPassword(QStringLiteral("senha"), h));
        QVERIFY(!verifyPassword(QStringLiteral("Senha"), h));
        // Hashing the same password twice has to give two salts; a constant salt would pass the
        // two checks above and fail here.
        QVERIFY(hashPassword(QStringLiteral("senha")).salt != h.salt);
    }

    void seedIsDeterministic() {
        const QString second = dir_.filePath(QStringLiteral("second.db"));
        // Created with another role password on purpose: equal checksums then show that the
        // password reaches no table but the skipped one.
        createDemoDatabase(second, {Size::Small, QStringLiteral("outra-senha")});
        sqlite3* a = connect();
        // Opened directly because connect() is tied to path_. No server routines are registered on
        // this handle, so it can run plain SQL only.
        sqlite3* b = nullptr;
        QCOMPARE(sqlite3_open_v2(second.toUtf8().constData(), &b, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        open_.push_back(b);
        // The role's hash carries a random salt, so it is the one table left out.
        const QStringList skip{QStringLiteral("QUENO__PAPEL")};
        // The checksum covers table names, value types and values, with tables in name order and
        // rows in rowid order. A row inserted in a different order can therefore change it even
        // when the data is the same.
        QCOMPARE(demotest::contentChecksum(a, skip), demotest::contentChecksum(b, skip));
        QVERIFY(value(a, "SELECT SALT FROM QUENO__PAPEL") != value(b, "SELECT SALT FROM QUENO__PAPEL"));
        // Two empty databases would also have equal checksums, so this makes sure there was real
        // content to compare.
        QVERIFY(value(a, "SELECT COUNT(*) FROM QUENO_VEN__NOTA_SAIDA").toInt() > 200);
    }

    // ---- schema ---------------------------------------------------------------------------------------

    void schemaHasTheNamedColumns_data() {
        // Each row lists the columns that must exist; the test looks for them one by one, so a
        // table may have more columns and may hold them in another order.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // Splits the list at single spaces. Where a list runs over several literals, each piece
        // but the last must end in a space: without it TIPO_PRECO and CANCELADO would join into
        // one name that no table has. A doubled space would give an empty name, which fails as
        // well.
        auto row = [](const char* t, const char* cols) {
            QTest::newRow(t) << QString::fromLatin1(t) << QString::fromLatin1(cols).split(QLatin1Char(' '));
        };
        // session, configuration and selection
        row("QUENO__QUENO_SESSION", "NAME C_VALUE N_VALUE");
        row("QUENO__CLAUSULA_IN", "NUMERO CHAVE");
        row("QUENO__CONFIG_QUENO", "CALCULO_FATURAMENTO TABELA_PAUTA");
        // companies, errors and accounting
        row("QUENO_FIS__EMPRESA", "CODIGO_EMPRESA RAZAO_SOCIAL LOGOTIPO RAMO_ATIVIDADE");
        row("QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO",
            "CODIGO_EMPRESA DATA CHAVE ESPECIE DOCUMENTO DESCRICAO_ERRO");
        // price report
        row("QUENO_VEN__PARAMETROS",
            "CODIGO_EMPRESA ALMOXARIFADO_PADRAO FORMA_ESTOQUE_COMERCIAL IMPRIME_FRETE_NOTA "
            "PERCENTUAL_BASE UTILIZA_SELO_FISCAL IMPRIME_IPI_NOTA");
        row("QUENO_MAT__V_ALMOXARIFADO", "CODIGO_EMPRESA CODIGO_ALMOXARIFADO NOME");
        row("QUENO_VEN__TABELA_PRECO",
            "SEQUENCIAL_TABELA_PRECO CODIGO_EMPRESA NUMERO_TABELA DESCRICAO TIPO_PRECO "
            "CANCELADO SITUACAO");
        row("QUENO_VEN__ITEM_PRECO", "SEQUENCIAL_TABELA_PRECO SEQUENCIAL_PRODUTO PRECO");
        row("QUENO_VEN__PRODUTO", "SEQUENCIAL_PRODUTO CODIGO_PRODUTO ID_CLASSIFICACAO_FISCAL");
        row("QUENO_VEN__V_PRODUTO",
            "SEQUENCIAL_PRODUTO CODIGO_PRODUTO DESCRICAO CODIGO_LINHA DESCRICAO_LINHA "
            "CODIGO_GRUPO GRUPO CODIGO_FAMILIA FAMILIA CODIGO_MARCA CODIGO_UNIDADE_MEDIDA "
            "CODIGO_MATERIAL ATIVO");
        row("QUENO_MAT__MARCA", "CODIGO_MARCA DESCRICAO");
        row("QUENO_PCP__LOTE_ENTRADA", "SEQUENCIAL_PRODUTO CODIGO_ALMOXARIFADO PESO CANCELADO EXPEDIDO");
        // mirror invoices
        row("QUENO_VEN__ROMANEIO", "SEQUENCIAL_ROMANEIO CODIGO_MOTORISTA");
        row("QUENO_RH__FUNCIONARIO", "CODIGO_FUNCIONARIO NOME");
        row("QUENO_FIS__CLASSIFICACAO_FISCAL", "ID_CLASSIFICACAO_FISCAL CODIGO_CLASSIFICACAO CODIGO_NCM");
        row("QUENO_VEN__ITEM_SAIDA_PRODUTO",
            "SEQUENCIAL_NOTA_SAIDA SEQUENCIAL_PRODUTO TIPO DESCRICAO OBSERVACAO_CORPO "
            "CODIGO_SITUACAO_TRIBUTARIA CODIGO_UNIDADE_MEDIDA "
            "CODIGO_UNIDADE_MEDIDA_FATURAM QUANTIDADE PESO_LIQUIDO VALOR_UNITARIO "
            "TOTAL_ITEM ALIQUOTA_ICMS ALIQUOTA_IPI VALOR_IPI DESCONTO_SUFRAMA");
        row("QUENO_VEN__NOTA_SAIDA",
            "SEQUENCIAL_NOTA_SAIDA NOTA_SAIDA CODIGO_EMPRESA CODIGO_NATUREZA_OPERACAO "
            "DATA_EMISSAO DATA_SAIDA ORIGEM SEQUENCIAL_ROMANEIO ORDEM_CARREGAMENTO TIPO_FRETE "
            "OBSERVACOES_CORPO OBSERVACOES SELO_FISCAL BASE_ICMS IMPOSTO_ICMS "
            "BASE_ICMS_SUBSTITUICAO IMPOSTO_ICMS_SUBSTITUICAO TOTAL_PRODUTOS VALOR_TOTAL "
            "VALOR_TOTAL_IPI DESPESAS_ACESSORIAS FRETE QUANTIDADE_VOLUMES ESPECIE_VOLUMES "
            "PESO_BRUTO PESO_LIQUIDO");
        row("QUENO_VEN__CLIENTE",
            "CODIGO_CLIENTE NOME NOME_FANTASIA TIPO_PESSOA CGC INSCRICAO_ESTADUAL ENDERECO "
            "BAIRRO CEP CIDADE UF FONE SUFRAMA DATA_VALIDADE_SUFRAMA");
        row("QUENO_VEN__TRANSPORTADORA", "RAZAO_SOCIAL ENDERECO CIDADE UF CGC INSCRICAO_ESTADUAL");
        row("QUENO_FIS__RESUMO_ICMS_NOTA_SAIDA",
            "SEQUENCIAL_NOTA_SAIDA CODIGO_NATUREZA_OPERACAO BASE_CALCULO "
            "OBSERVACAO IMPOSTO_DEBITADO ALIQUOTA");
        row("QUENO_FIS__OBSERVACAO_NOTA_SAIDA", "SEQUENCIAL_NOTA_SAIDA OBSERVACAO");
        row("QUENO_VEN__PEDIDO",
            "SEQUENCIAL_PEDIDO DESCONTO_PROMOCIONAL DESCONTO_CONCEDIDO CODIGO_REPRESENTANTE");
        row("QUENO_VEN__CATEGORIA_PEDIDO", "DESTACA_ICMS CATEGORIA_SEROSA CALCULA_ICMS_SOBRE_FRETE");
    }

    void schemaHasTheNamedColumns() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        sqlite3* db = connect();
        QStringList present;
        for (const auto& r : rows(db, QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {table}))
            present << r[0].toString();
        QVERIFY2(!present.isEmpty(), qPrintable(table + QStringLiteral(" is missing")));
        for (const QString& c : columns)
            QVERIFY2(present.contains(c),
                     qPrintable(table + QLatin1Char('.') + c + QStringLiteral(" is missing")));
    }

    void dateColumnsAreDeclaredAsDates() {
        sqlite3* db = connect();
        // SQLite has no date storage type but keeps the declared type name, so code reading the
        // schema can still tell a date column from a text one.
        QCOMPARE(
            value(db,
                  "SELECT type FROM pragma_table_info('QUENO_VEN__NOTA_SAIDA') WHERE name = 'DATA_EMISSAO'")
                .toString(),
            QStringLiteral("DATE"));
        // Eleven characters take in the space after the ten of the date, so the check also
        // requires a time part to follow: a bare 2026-12-01 would fail.
        QCOMPARE(value(db, "SELECT DATA_EMISSAO FROM QUENO_VEN__NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1")
                     .toString()
                     .left(11),
                 QStringLiteral("2026-12-01 "));
    }

    // ---- known rows -----------------------------------------------------------------------------------

    void knownInvoicesHaveTheirItemCounts_data() {
        // The rows name fixed invoices by their key. Changing the seed for one of them means
        // changing its count here.
        QTest::addColumn<int>("sequencial");
        QTest::addColumn<int>("itens");
        QTest::newRow("3 items with discount") << 1 << 3;
        QTest::newRow("11 items") << 2 << 11;
        QTest::newRow("20 items") << 3 << 20;
        QTest::newRow("21 items") << 4 << 21;
        QTest::newRow("40 items") << 5 << 40;
        QTest::newRow("41 items") << 6 << 41;
        // The third row is the discount note, which has no product; the item count includes it, so
        // 2 + 1 = 3.
        QTest::newRow("suframa: 2 products and a note") << 8 << 3;
        QTest::newRow("guideline prices") << 11 << 14;
    }

    void knownInvoicesHaveTheirItemCounts() {
        QFETCH(int, sequencial);
        QFETCH(int, itens);
        sqlite3* db = connect();
        // Counts the item rows of every TIPO, so charges and notes count along with products.
        QCOMPARE(value(db,
                       "SELECT COUNT(*) FROM QUENO_VEN__ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = ?1",
                       {sequencial})
                     .toInt(),
                 itens);
    }

    // Checks single seeded rows that other tests do not reach, chosen by invoice key. In the first
    // query TOTAL() gives 0.0 for an invoice without product rows, where SUM() would give NULL and
    // let that invoice drop out of the comparison unseen. The tolerance of 0.005 is half a cent:
    // it absorbs rounding in the floating-point sum but still reports a difference of 0.01.
    void knownRowsCoverTheLayoutCases() {
        sqlite3* db = connect();
        // The invoice total is the sum of its product rows.
        QCOMPARE(
            value(db,
                  "SELECT COUNT(*) FROM QUENO_VEN__NOTA_SAIDA N WHERE ABS(N.TOTAL_PRODUTOS - (SELECT "
                  "TOTAL(TOTAL_ITEM) FROM QUENO_VEN__ITEM_SAIDA_PRODUTO I WHERE I.SEQUENCIAL_NOTA_SAIDA = "
                  "N.SEQUENCIAL_NOTA_SAIDA AND I.TIPO = 1)) > 0.005")
                .toInt(),
            0);
        // Foreign customer without tax number; free-trade-zone customers valid and expired.
        QCOMPARE(
            rows(
                db,
                "SELECT C.TIPO_PESSOA, C.UF, IFNULL(C.CGC, '') FROM QUENO_VEN__NOTA_SAIDA N JOIN "
                "QUENO_VEN__CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE WHERE SEQUENCIAL_NOTA_SAIDA = 7")
                .value(0),
            (QVariantList{"E", "EX", ""}));
        // The dates are text with the year first, so comparing them as text also orders them by
        // time. A NULL on either side, or a missing row, comes back as an invalid QVariant, which
        // reads as false and fails this check.
        QVERIFY(value(db, "SELECT DATA_VALIDADE_SUFRAMA >= DATA_EMISSAO FROM QUENO_VEN__NOTA_SAIDA N JOIN "
                          "QUENO_VEN__CLIENTE C USING (CODIGO_CLIENTE) WHERE SEQUENCIAL_NOTA_SAIDA = 8")
                    .toBool());
        QVERIFY(!value(db, "SELECT DATA_VALIDADE_SUFRAMA >= DATA_EMISSAO FROM QUENO_VEN__NOTA_SAIDA N JOIN "
                           "QUENO_VEN__CLIENTE C USING (CODIGO_CLIENTE) WHERE SEQUENCIAL_NOTA_SAIDA = 9")
                     .toBool());
        // The note row is found by its missing product. value(0) turns an empty result into an
        // empty list, so a missing row fails the comparison instead of reading past the end.
        QCOMPARE(rows(db,
                      "SELECT OBSERVACAO_CORPO, DESCONTO_SUFRAMA FROM QUENO_VEN__ITEM_SAIDA_PRODUTO WHERE "
                      "SEQUENCIAL_NOTA_SAIDA = 8 AND SEQUENCIAL_PRODUTO IS NULL")
                     .value(0),
                 (QVariantList{"Desconto Referente ICMS Suframa", 10.0}));
        // Loading lists with and without a driver.
        QCOMPARE(value(db, "SELECT COUNT(*) FROM QUENO_VEN__ROMANEIO R JOIN QUENO_VEN__NOTA_SAIDA N USING "
                           "(SEQUENCIAL_ROMANEIO) JOIN QUENO_RH__FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = "
                           "R.CODIGO_MOTORISTA WHERE N.SEQUENCIAL_NOTA_SAIDA = 1")
                     .toInt(),
                 1);
        // The join requires the loading list itself to exist. If it were missing there would be no
        // row, the value would be invalid and read as false, so this tells a list without a driver
        // from an invoice without a list.
        QVERIFY(
            value(db,
                  "SELECT R.CODIGO_MOTORISTA IS NULL FROM QUENO_VEN__ROMANEIO R JOIN QUENO_VEN__NOTA_SAIDA N "
                  "USING (SEQUENCIAL_ROMANEIO) WHERE N.SEQUENCIAL_NOTA_SAIDA = 2")
                .toBool());
        // Both freight types, and a carrier whose tax number is a single full stop.
        QCOMPARE(value(db, "SELECT COUNT(DISTINCT TIPO_FRETE) FROM QUENO_VEN__NOTA_SAIDA").toInt(), 2);
        QCOMPARE(value(db, "SELECT T.CGC FROM QUENO_VEN__NOTA_SAIDA N JOIN QUENO_VEN__TRANSPORTADORA T USING "
                           "(CODIGO_TRANSPORTADORA) WHERE SEQUENCIAL_NOTA_SAIDA = 14")
                     .toString(),
                 QStringLiteral("."));
        // A body observation of two lines.
        QVERIFY(
            value(db, "SELECT OBSERVACOES_CORPO FROM QUENO_VEN__NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 2")
                .toString()
                .contains(QStringLiteral("\r\n")));
        // Two invoices of one loading list, each with a charge row.
        QCOMPARE(
            rows(db, "SELECT ORDEM_CARREGAMENTO, (SELECT COUNT(*) FROM QUENO_VEN__ITEM_SAIDA_PRODUTO I WHERE "
                     "I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND I.TIPO = 3) FROM "
                     "QUENO_VEN__NOTA_SAIDA N WHERE SEQUENCIAL_NOTA_SAIDA IN (15, 16) ORDER BY 1"),
            (QList<QVariantList>{{1, 1}, {2, 1}}));
    }

    // Invoice 10 has to yield 11 different pairs of classification and NCM code. DISTINCT merges
    // products that share a classification, so adding more items of an existing one does not
    // change the count. The mixed-case column names work because SQLite compares identifiers
    // without regard to ASCII case.
    void invoiceWithElevenClassifications() {
        sqlite3* db = connect();
        // The statement the Selbrano layout runs, folded to this database's names.
        const auto r = rows(db,
                            " SELECT DISTINCT CF.Codigo_Classificacao Codigo_Classificacao, "
                            "        CF.CODIGO_NCM Classificacao_Fiscal "
                            "   FROM QUENO_FIS__CLASSIFICACAO_FISCAL CF, QUENO_VEN__PRODUTO P, "
                            "        QUENO_VEN__ITEM_SAIDA_PRODUTO NS "
                            "  WHERE CF.Id_Classificacao_Fiscal = P.Id_Classificacao_Fiscal "
                            "    AND P.Sequencial_Produto = NS.Sequencial_Produto "
                            "    AND NS.SEQUENCIAL_NOTA_SAIDA = ?1",
                            {10});
        QCOMPARE(r.size(), 11);
    }

    void companyLogos() {
        sqlite3* db = connect();
        const QByteArray logo =
            value(db, "SELECT LOGOTIPO FROM QUENO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1").toByteArray();
        QImage image;
        // Naming the format makes the load depend on the bytes being a BMP and not on Qt guessing
        // another type.
        QVERIFY(image.loadFromData(logo, "BMP"));
        QCOMPARE(image.size(), QSize(96, 48));
        // Company 3 has to exist with a null logo; if the row were missing, the value would be
        // invalid and the check would fail.
        QVERIFY(
            value(db, "SELECT LOGOTIPO IS NULL FROM QUENO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 3").toBool());
    }

    void priceTablesInEveryState() {
        sqlite3* db = connect();
        const auto r =
            rows(db, "SELECT DISTINCT TIPO_PRECO, SITUACAO, CANCELADO FROM QUENO_VEN__TABELA_PRECO "
                     "WHERE CODIGO_EMPRESA = 1 ORDER BY 1, 2, 3");
        // Six combinations of type, situation and cancelled flag must be present; others are
        // allowed. The 0 and 1 here are int while SQLite's integers arrive as qlonglong, which
        // works because QVariant compares numbers by value.
        for (const QVariantList& state : QList<QVariantList>{{"UN", "F", 0},
                                                             {"UN", "F", 1},
                                                             {"UN", "A", 0},
                                                             {"UN", "A", 1},
                                                             {"CX", "F", 0},
                                                             {"CX", "A", 1}})
            QVERIFY2(r.contains(state), qPrintable(state.value(0).toString() + state.value(1).toString()));
        // Product 5 has two prices in table 1; product 2 is in tables 1 and 3 but not 2.
        QCOMPARE(value(db,
                       "SELECT COUNT(*) FROM QUENO_VEN__ITEM_PRECO I JOIN QUENO_VEN__TABELA_PRECO T USING "
                       "(SEQUENCIAL_TABELA_PRECO) WHERE T.CODIGO_EMPRESA = 1 AND T.NUMERO_TABELA = 1 AND "
                       "I.SEQUENCIAL_PRODUTO = 5")
                     .toInt(),
                 2);
        // The numbers of the price tables that hold product 2 are joined into one text, so the gap
        // at table 2 shows directly in 1,3. Tables above 3 are left out and may hold the product
        // or not.
        QCOMPARE(
            value(db,
                  "SELECT GROUP_CONCAT(T.NUMERO_TABELA) FROM (SELECT T.NUMERO_TABELA FROM "
                  "QUENO_VEN__ITEM_PRECO I JOIN QUENO_VEN__TABELA_PRECO T USING (SEQUENCIAL_TABELA_PRECO) "
                  "WHERE T.CODIGO_EMPRESA = 1 AND T.NUMERO_TABELA <= 3 AND I.SEQUENCIAL_PRODUTO = 2 ORDER "
                  "BY 1) T")
                .toString(),
            QStringLiteral("1,3"));
    }

    // ---- server routines ------------------------------------------------------------------------------

    void currentCompanyIsKeptPerConnection() {
        // Two connections to the same file are needed to show that the company lives with the
        // connection and not in the database: each starts at 1, a goes to 7 and b to 3, and
        // neither change reaches the other.
        sqlite3* a = connect();
        sqlite3* b = connect();
        QCOMPARE(value(a, "SELECT QUENO__PKG_QUENO__GET_EMPRESA()").toInt(), 1);
        // The company is bound as a double, 7.0, so the setter has to accept a floating-point
        // number and the getter still has to answer 7.
        QVERIFY(value(a, "SELECT QUENO__PKG_QUENO__SET_EMPRESA(?1)", {7.0}).isNull());
        QCOMPARE(value(a, "SELECT QUENO__PKG_QUENO__GET_EMPRESA()").toInt(), 7);
        QCOMPARE(value(b, "SELECT QUENO__PKG_QUENO__GET_EMPRESA()").toInt(), 1);
        value(b, "SELECT QUENO__PKG_QUENO__SET_EMPRESA(3)");
        QCOMPARE(value(a, "SELECT QUENO__PKG_QUENO__GET_EMPRESA()").toInt(), 7);
        QCOMPARE(value(b, "SELECT QUENO__PKG_QUENO__GET_EMPRESA()").toInt(), 3);
        // A null or unreadable company is refused and the current one stays.
        QVERIFY(
            error(a, "SELECT QUENO__PKG_QUENO__SET_EMPRESA(NULL)").startsWith(QStringLiteral("ORA-20001")));
        QVERIFY(
            error(a, "SELECT QUENO__PKG_QUENO__SET_EMPRESA('x')").startsWith(QStringLiteral("ORA-01722")));
        // Both refused calls must leave the 7 set earlier, so the argument is checked before the
        // state is changed.
        QCOMPARE(value(a, "SELECT QUENO__PKG_QUENO__GET_EMPRESA()").toInt(), 7);
    }

    void sessionRoutinesRefuseToRunFromAView() {
        sqlite3* a = connect();
        // Creating the view has to succeed, since rows() throws otherwise; the refusal is expected
        // when the view is read.
        rows(a, "CREATE VIEW TROCA_EMPRESA AS SELECT QUENO__PKG_QUENO__SET_EMPRESA(9) X");
        const QString err = error(a, "SELECT X FROM TROCA_EMPRESA");
        // Dropped before the checks because a failing QVERIFY2 leaves the slot at once, and the
        // view would then stay in the file the other tests share.
        rows(a, "DROP VIEW TROCA_EMPRESA");
        QVERIFY2(!err.isEmpty(), "a view changed the current company");
        QCOMPARE(value(a, "SELECT QUENO__PKG_QUENO__GET_EMPRESA()").toInt(), 1);
    }

    void registeringAgainStartsTheSessionAfresh() {
        sqlite3* a = connect();
        value(a, "SELECT QUENO__PKG_QUENO__SET_EMPRESA(5)");
        // A second registration on the same handle replaces the functions together with their
        // state, so the company goes from 5 back to the starting 1.
        registerServerRoutines(a, [] { return QStringLiteral("QUENO"); });
        QCOMPARE(value(a, "SELECT QUENO__PKG_QUENO__GET_EMPRESA()").toInt(), 1);
    }

    void nlsParametersAreSetForTheSession() {
        sqlite3* a = connect();
        // Before the session is set up the parameter reads as NULL, which shows that the values
        // below come from the call that sets them and are not built in.
        QVERIFY(value(a, "SELECT QUENO__GET_NLS_PARAMETER('NLS_DATE_FORMAT')").isNull());
        QVERIFY(value(a, "SELECT QUENO__SET_NLS_PARAMETERS()").isNull());
        // Asked for in lower case on purpose: parameter names are matched without regard to case.
        QCOMPARE(value(a, "SELECT QUENO__GET_NLS_PARAMETER('nls_date_format')").toString(),
                 QStringLiteral("DD/MM/YYYY"));
        // The first character is the decimal separator and the second the group separator.
        QCOMPARE(value(a, "SELECT QUENO__GET_NLS_PARAMETER('NLS_NUMERIC_CHARACTERS')").toString(),
                 QStringLiteral(",."));
    }

    void mensagemErro_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        // Expected texts used by several rows, so that the wording of one kind of error is the
        // same whether it was raised with an ORA- code or by SQLite itself.
        const QString duplicado =
            QStringLiteral("Registro já cadastrado: já existe um registro com estes dados.");
        const QString bloqueado = QStringLiteral(
            "Registro bloqueado por outro usuário. Aguarde alguns instantes e tente novamente.");
        const QString conexao =
            QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.");
        QTest::newRow("oracle unique")
            << "ORA-00001: unique constraint (QUENO_VEN.PK_PRODUTO) violated" << duplicado;
        QTest::newRow("sqlite unique")
            << "UNIQUE constraint failed: QUENO_VEN__PRODUTO.CODIGO_PRODUTO" << duplicado;
        QTest::newRow("not null") << "NOT NULL constraint failed: QUENO_VEN__CLIENTE.NOME"
                                  << "Campo obrigatório não informado.";
        QTest::newRow("not found") << "ORA-01403: no data found"
                                   << "Registro não encontrado.";
        QTest::newRow("oracle lock") << "ORA-00054: resource busy and acquire with NOWAIT specified"
                                     << bloqueado;
        QTest::newRow("sqlite lock") << "database is locked" << bloqueado;
        QTest::newRow("connection lost") << "ORA-03113: end-of-file on communication channel" << conexao;
        // An application error keeps the message meant for the user but loses its code in front
        // and the ORA-06512 line behind it.
        QTest::newRow("application error keeps its text")
            << "ORA-20001: Cliente bloqueado para faturamento.\nORA-06512: at line 3"
            << "Cliente bloqueado para faturamento.";
        // The code stands on the second line, so the routine has to look beyond the start of the
        // text to find it.
        QTest::newRow("wrapped in context")
            << "Erro ao abrir a consulta\nORA-00054: resource busy" << bloqueado;
        QTest::newRow("unknown")
            << "something unexpected happened"
            << "Ocorreu um erro não previsto no banco de dados. Copie as informações técnicas "
               "(botão direito do mouse sobre a mensagem) e envie-as ao suporte.";
        // An empty text gets the same general message as an unknown one, so a caller is not left
        // with nothing to show.
        QTest::newRow("empty")
            << ""
            << "Ocorreu um erro não previsto no banco de dados. Copie as informações técnicas "
               "(botão direito do mouse sobre a mensagem) e envie-as ao suporte.";
    }

    void mensagemErro() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        sqlite3* db = connect();
        QCOMPARE(value(db, "SELECT QUENO__PKG_ERRO__MENSAGEM_ERRO(?1)", {raw}).toString(), expected);
    }

    void mensagemErroReadsItsTable() {
        sqlite3* db = connect();
        // Without this row the same error gives the built-in text for duplicates, as the first
        // case of mensagemErro_data shows. The row holds just the code, yet it has to match a
        // message that goes on after it.
        rows(db, "INSERT INTO QUENO__MENSAGEM_ERRO VALUES (1, 'ORA-00001', 'Código de produto repetido.')");
        const QString got =
            value(db, "SELECT QUENO__PKG_ERRO__MENSAGEM_ERRO('ORA-00001: unique constraint')").toString();
        // Removed before the comparison, since a failing QCOMPARE leaves the slot and the row
        // would go on changing messages in the shared file.
        rows(db, "DELETE FROM QUENO__MENSAGEM_ERRO WHERE SEQUENCIA = 1");
        QCOMPARE(got, QStringLiteral("Código de produto repetido."));
    }

    void permissaoEmpresa_data() {
        QTest::addColumn<QString>("user");
        // A QVariant column lets one table carry an int, a double and a null, and each is bound to
        // the statement with its own SQLite type.
        QTest::addColumn<QVariant>("empresa");
        QTest::addColumn<int>("expected");
        QTest::newRow("administrator, any company") << "QUENO" << QVariant(4) << 1;
        QTest::newRow("granted company") << "VENDAS" << QVariant(2) << 1;
        QTest::newRow("granted, as a float") << "VENDAS" << QVariant(5.0) << 1;
        QTest::newRow("user name in lower case") << "vendas" << QVariant(1) << 1;
        QTest::newRow("company not granted") << "VENDAS" << QVariant(3) << 0;
        QTest::newRow("other user, not granted") << "FISCAL" << QVariant(2) << 0;
        QTest::newRow("inactive user") << "INATIVO" << QVariant(1) << 0;
        QTest::newRow("unknown user") << "VISITANTE" << QVariant(1) << 0;
        // The null is refused even for the administrator, who otherwise gets any company, so a
        // missing company cannot pass as permission.
        QTest::newRow("null company") << "QUENO" << QVariant() << 0;
    }

    void permissaoEmpresa() {
        QFETCH(QString, user);
        QFETCH(QVariant, empresa);
        QFETCH(int, expected);
        // Set before connect(), so the session belongs to this user from its first call.
        user_ = user;
        sqlite3* db = connect();
        QCOMPARE(value(db, "SELECT QUENO__PERMISSAO_EMPRESA(?1)", {empresa}).toInt(), expected);
    }

    void stockBalance_data() {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<int>("almoxarifado");
        QTest::addColumn<int>("material");
        QTest::addColumn<QString>("data");
        QTest::addColumn<double>("peso");
        QTest::addColumn<double>("quantidade");
        // Warehouse 0 means all of them, so this row is the sum of the next two: 380 + 80 = 460 in
        // weight and 19 + 4 = 23 in quantity.
        QTest::newRow("every warehouse") << 2 << 0 << 50001 << "2026-12-15 00:00:00" << 460.0 << 23.0;
        QTest::newRow("warehouse 1") << 2 << 1 << 50001 << "2026-12-15 00:00:00" << 380.0 << 19.0;
        QTest::newRow("warehouse 2") << 2 << 2 << 50001 << "2026-12-15 00:00:00" << 80.0 << 4.0;
        // At this earlier date the stock is 500 and 25; what leaves by December is 40 in weight
        // and 2 in quantity, which gives the 460 and 23 above.
        QTest::newRow("before the exit") << 2 << 0 << 50001 << "2026-11-10 00:00:00" << 500.0 << 25.0;
        // The date is asked for at midnight, yet warehouse 1 already shows its December balance:
        // movements later on the same day are included.
        QTest::newRow("the whole day counts") << 2 << 1 << 50001 << "2026-11-15 00:00:00" << 380.0 << 19.0;
        // A later date takes in movements that lie ahead: 1460 - 460 = 1000 in weight and 73 - 23
        // = 50 in quantity.
        QTest::newRow("future movement") << 2 << 0 << 50001 << "2099-01-01 00:00:00" << 1460.0 << 73.0;
        QTest::newRow("other company") << 1 << 0 << 50001 << "2026-12-15 00:00:00" << 0.0 << 0.0;
        QTest::newRow("unknown material") << 2 << 0 << 99999999 << "2026-12-15 00:00:00" << 0.0 << 0.0;
    }

    void stockBalance() {
        QFETCH(int, empresa);
        QFETCH(int, almoxarifado);
        QFETCH(int, material);
        QFETCH(QString, data);
        QFETCH(double, peso);
        QFETCH(double, quantidade);
        sqlite3* db = connect();
        const auto r = rows(db,
                            "SELECT PESO, QUANTIDADE FROM "
                            "QUENO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(?1, ?2, ?3, ?4)",
                            {empresa, almoxarifado, material, data});
        // One row is expected even for an unknown material or a company without stock, with zeros
        // in it, so callers need not handle an empty result.
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][0].toDouble(), peso);
        QCOMPARE(r[0][1].toDouble(), quantidade);
    }

    void stockBalanceInACorrelatedSubquery() {
        sqlite3* db = connect();
        // The material comes from the outer row, so the table function has to be evaluated afresh
        // for each product. Product 1 gives the 460 of the every-warehouse case, and product 8
        // gives 0.0 and not NULL.
        const auto r =
            rows(db, "SELECT P.SEQUENCIAL_PRODUTO, (SELECT PESO FROM "
                     "QUENO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(2, 0, P.CODIGO_MATERIAL, "
                     "'2026-12-15 00:00:00')) FROM QUENO_VEN__PRODUTO P WHERE P.SEQUENCIAL_PRODUTO IN (1, 8) "
                     "ORDER BY 1");
        QCOMPARE(r, (QList<QVariantList>{{1, 460.0}, {8, 0.0}}));
        // With the date left out the call must fail with the error for wrong arguments instead of
        // returning a balance for some assumed date.
        QVERIFY(
            error(db, "SELECT PESO FROM QUENO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL(2, 0, 50001)")
                .contains(QStringLiteral("PLS-306")));
    }

    void setRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        // The code the error must start with; empty means the role has to be granted.
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("right password") << "QUENO_USER" << kRolePassword << "";
        QTest::newRow("role name in lower case") << "queno_user" << kRolePassword << "";
        // Double quotes around the password are taken as quoting and not as part of it.
        QTest::newRow("quoted password") << "QUENO_USER" << QStringLiteral("\"%1\"").arg(kRolePassword) << "";
        QTest::newRow("wrong password") << "QUENO_USER"
                                        << "errada"
                                        << "ORA-01979";
        QTest::newRow("password in other case") << "QUENO_USER" << kRolePassword.toUpper() << "ORA-01979";
        QTest::newRow("empty password") << "QUENO_USER"
                                        << ""
                                        << "ORA-01979";
        QTest::newRow("unknown role") << "QUENO_ADMIN" << kRolePassword << "ORA-01919";
    }

    void setRole() {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, expectedError);
        sqlite3* db = connect();
        const QString err = error(db, "SELECT ORA_SET_ROLE(?1, ?2)", {role, password});
        if (expectedError.isEmpty()) {
            QVERIFY2(err.isEmpty(), qPrintable(err));
            // The active role is reported in upper case even when it was requested in lower case.
            QCOMPARE(value(db, "SELECT QUENO__PAPEL_ATIVO()").toString(), QStringLiteral("QUENO_USER"));
        } else {
            QVERIFY2(err.startsWith(expectedError), qPrintable(err));
            // The error text must not repeat the password that was tried. Every string contains
            // the empty string, so for an empty password a control character that no message
            // should hold is searched instead.
            QVERIFY(!err.contains(password.isEmpty() ? QStringLiteral("\x01") : password));
            // The connection is new for each row, so a null here means that the refused call
            // activated nothing.
            QVERIFY(value(db, "SELECT QUENO__PAPEL_ATIVO()").isNull());
        }
    }

    // Follows the row count through two sessions. Registering keeps an entry in the session, GRAVA
    // writes that session's entries to the table and ZERA removes them, while the other session's
    // calls must change nothing.
    void inconsistenciesAreRecordedAndClearedPerSession() {
        sqlite3* a = connect();
        sqlite3* b = connect();
        const QString count = QStringLiteral("SELECT COUNT(*) FROM QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO");
        // Inserted by plain SQL, so it belongs to neither session and has to survive both ZERA
        // calls.
        rows(a, "INSERT INTO QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DESCRICAO_ERRO) "
                "VALUES (9, "
                "'registro de outra sessão')");
        value(a, "SELECT QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__REGISTRA_INCONSISTENCIA(1, '2026-12-01 "
                 "00:00:00', 77, "
                 "'NOTA FISCAL DE SAÍDA', 'NF 77', 'Conta contábil inexistente.')");
        // Session b has registered nothing, so its GRAVA must not write the entry waiting in a:
        // the count stays at 1, the row inserted by hand.
        value(b, "SELECT QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
        QCOMPARE(value(a, count).toInt(), 1);
        value(a, "SELECT QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
        // USUARIO is not among the arguments of the registering call; it is filled with the
        // session's user.
        QCOMPARE(rows(a,
                      "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO, USUARIO FROM "
                      "QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO WHERE CHAVE = 77"),
                 (QList<QVariantList>{{1, "2026-12-01 00:00:00", 77, "NOTA FISCAL DE SAÍDA", "NF 77",
                                       "Conta contábil inexistente.", "QUENO"}}));
        // The table now holds 2 rows. Clearing from b leaves both, and clearing from a takes away
        // its own and leaves 1.
        value(b, "SELECT QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()");
        QCOMPARE(value(a, count).toInt(), 2);
        value(a, "SELECT QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()");
        QCOMPARE(value(a, count).toInt(), 1);
        // Removes the row inserted by hand; the next test expects to find exactly one row in this
        // table after its own entry is written.
        rows(a, "DELETE FROM QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO");
    }

    void onlineAccountingRaisesTheAccountingMarker() {
        sqlite3* db = connect();
        const QString err = error(db, "SELECT QUENO_FIS__PKG_CONTABILIZACAO__CONTABILIZA_NOTA_SAIDA(13)");
        QVERIFY2(err.contains(QStringLiteral("CTB_ONLINE")), qPrintable(err));
        // The accounting call failed, yet the entry it registered is still held by the session and
        // can be written by a separate statement.
        value(db, "SELECT QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
        const auto r = rows(db, "SELECT CODIGO_EMPRESA, CHAVE, DOCUMENTO, DESCRICAO_ERRO FROM "
                                "QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][0].toInt(), 1);
        QCOMPARE(r[0][1].toInt(), 13);
        QCOMPARE(r[0][2].toString(), QStringLiteral("NF 1013"));
        QVERIFY(r[0][3].toString().contains(QStringLiteral("5949")));
        // Clears the entry from the table, so the count after the sound invoice starts from 0.
        value(db, "SELECT QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()");
        QCOMPARE(value(db, "SELECT COUNT(*) FROM QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO").toInt(), 0);
        // A sound invoice is accounted without complaint and leaves nothing to record.
        QVERIFY(error(db, "SELECT QUENO_FIS__PKG_CONTABILIZACAO__CONTABILIZA_NOTA_SAIDA(1)").isEmpty());
        value(db, "SELECT QUENO_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()");
        QCOMPARE(value(db, "SELECT COUNT(*) FROM QUENO_FIS__INCONSISTENCIA_CONTABILIZACAO").toInt(), 0);
        // An invoice that does not exist is reported as an application error, not passed over as
        // if it had been accounted.
        QVERIFY(error(db, "SELECT QUENO_FIS__PKG_CONTABILIZACAO__CONTABILIZA_NOTA_SAIDA(999999)")
                    .startsWith(QStringLiteral("ORA-20001")));
    }

    void dueDatesOfAnOrder() {
        sqlite3* db = connect();
        // The order is taken from invoice 1 instead of a fixed key. The dates come as one text,
        // day first and parted by a space; they lie 21 and 28 days after that invoice's date of 1
        // December.
        QCOMPARE(value(db, "SELECT QUENO_VEN__PKG_PEDIDO__DATAS_VENCIMENTO(SEQUENCIAL_PEDIDO) FROM "
                           "QUENO_VEN__NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1")
                     .toString(),
                 QStringLiteral("22/12/2026 29/12/2026"));
        // A null order gives null and no error, since value() would throw on one.
        QVERIFY(value(db, "SELECT QUENO_VEN__PKG_PEDIDO__DATAS_VENCIMENTO(NULL)").isNull());
    }
};

// The main function without a GUI is enough, because QImage can decode the logo without a GUI
// application object. The moc include has to follow the class, as Q_OBJECT is used in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TstDemoDatabase)
#include "tst_demo_database.moc"
