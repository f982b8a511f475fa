// The installation settings file: a value is the whole rest of its line (a ';' in a password is part
// of it), comments are lines of their own, quoted values keep their blanks.

#include <corvanta/core/settingsfile.h>

#include <QTemporaryDir>
#include <QtTest>

using corvanta::core::SettingsFile;

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void value_data();
    void value();
    void missingFileIsEmpty();
};

void TestSettingsFile::value_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("present");

    // A value is the whole rest of the line
    QTest::newRow("plain") << QByteArray("[database]\nrole_password=abc123\n") << "abc123" << true;
    QTest::newRow("semicolon and quotes in a password")
        << QByteArray("[database]\nrole_password=Pw';\"--x\n") << "Pw';\"--x" << true;
    QTest::newRow("hash and a trailing comment-like text")
        << QByteArray("[database]\nrole_password=a#b ; not a comment\n") << "a#b ; not a comment" << true;
    // Blanks before the key, around the '=' and at the end of the line go, the one inside "x y"
    // stays, and the CR counts as part of the line end.
    QTest::newRow("blanks around are not part of it")
        << QByteArray("[database]\n  role_password =  x y  \r\n") << "x y" << true;
    QTest::newRow("an '=' inside the value")
        << QByteArray("[database]\nrole_password=a=b\n") << "a=b" << true;
    QTest::newRow("empty value") << QByteArray("[database]\nrole_password=\n") << "" << true;

    // Quoted values
    QTest::newRow("quoted keeps blanks")
        << QByteArray("[database]\nrole_password=\" a b \"\n") << " a b " << true;
    // In the file the value reads "q\"b\\s": a backslash before a quote gives the quote and two
    // give one, so q"b\s is left.
    QTest::newRow("quoted with escapes")
        << QByteArray("[database]\nrole_password=\"q\\\"b\\\\s\"\n") << "q\"b\\s" << true;
    // Quotes count only when the closing one ends the value; otherwise the whole text, quotes
    // included, is kept as it stands, so no part of a password is lost.
    QTest::newRow("text after the closing quote: literal")
        << QByteArray("[database]\nrole_password=\"a\" b\n") << "\"a\" b" << true;
    QTest::newRow("quote never closed: literal")
        << QByteArray("[database]\nrole_password=\"abc\n") << "\"abc" << true;

    // Comments, sections, case
    QTest::newRow("comment lines") << QByteArray(
                                          "; c\n[database]\n# role_password=no\n  ; x=y\nrole_password=si\n")
                                   << "si" << true;
    QTest::newRow("other section") << QByteArray("[outra]\nrole_password=no\n") << "" << false;
    // Starts with the UTF-8 byte order mark, which must not hide the section header behind it, and
    // ends its lines in CRLF.
    QTest::newRow("section and key in any case")
        << QByteArray("\xEF\xBB\xBF[DataBase]\r\nROLE_Password=x\r\n") << "x" << true;
    QTest::newRow("last one wins") << QByteArray("[database]\nrole_password=1\nrole_password=2\n") << "2"
                                   << true;
    QTest::newRow("accented value") << QByteArray("[database]\nrole_password=São;Ção\n") << "São;Ção" << true;
}

void TestSettingsFile::value() {
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QFETCH(bool, present);
    const SettingsFile s = SettingsFile::parse(text);
    // value() returns an empty text for a key that is absent as well as for an empty one, so
    // contains() is compared too.
    QCOMPARE(s.contains(QStringLiteral("database"), QStringLiteral("role_password")), present);
    QCOMPARE(s.value(QStringLiteral("database"), QStringLiteral("role_password")), expected);
}

void TestSettingsFile::missingFileIsEmpty() {
    QTemporaryDir dir;
    // A file that is not there is no error: reading it gives settings without any key, and value()
    // answers with the default passed as third argument.
    const SettingsFile s = SettingsFile::read(dir.filePath(QStringLiteral("nao.ini")));
    QVERIFY(!s.contains(QStringLiteral("database"), QStringLiteral("role_password")));
    QCOMPARE(s.value(QStringLiteral("database"), QStringLiteral("role_name"), QStringLiteral("QUENO_USER")),
             QStringLiteral("QUENO_USER"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
