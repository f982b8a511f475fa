#pragma once

// Runs one command line of the reference host in this process and keeps what it wrote.

#include <host_commands.h>

#include <QString>
#include <QStringList>
#include <QTextStream>

struct Resultado {
    int rc;
    QString out;
    QString err;
};

inline Resultado roda(const QStringList& args) {
    Resultado r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.rc = corvanta::host::run(args, out, err);
    out.flush();
    err.flush();
    return r;
}
