#pragma once

// A demo database made once per test program, copied fresh for each test.

#include <demo_database.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class DemoFixture {
public:
    static constexpr const char* kRolePassword = "senha-de-teste-do-papel";

    void make() {
        QVERIFY(dir_.isValid());
        const QString ini = dir_.filePath(QStringLiteral("corvanta.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[database]\nrole_name=QUENO_USER\nrole_password=") + kRolePassword + "\n");
        f.close();
        qputenv("CORVANTA_CONFIG", ini.toLocal8Bit());
        corvanta::host::demo::DemoOptions options;
        options.rolePassword = QString::fromLatin1(kRolePassword);
        corvanta::host::demo::createDemoDatabase(dir_.filePath(QStringLiteral("modelo.db")), options);
        corvanta::host::demo::installServerRoutines();
    }

    //! A fresh copy of the demo database for one test.
    QString fresh() {
        const QString path = dir_.filePath(QStringLiteral("teste%1.db").arg(++count_));
        QFile::copy(dir_.filePath(QStringLiteral("modelo.db")), path);
        return path;
    }

private:
    QTemporaryDir dir_;
    int count_ = 0;
};
