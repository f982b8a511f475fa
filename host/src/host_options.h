#pragma once

#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace corvanta::host {

//! Options of one command line: "--name value" pairs, repeated ones kept in order, and the rest.
//! Only the options a command names as repeatable may be given twice; any other one given again is an
//! error, rather than the last one silently winning.
struct Options {
    QMultiMap<QString, QString> values;
    QStringList positional;
    QString error;

    QString value(const QString& name, const QString& def = QString()) const {
        return values.value(name, def);
    }
    bool has(const QString& name) const { return values.contains(name); }
    QStringList all(const QString& name) const {
        QStringList l = values.values(name);
        std::reverse(l.begin(), l.end());
        return l;
    }
};

inline Options parse(const QStringList& args, const QStringList& known,
                     const QStringList& repeatable = {QStringLiteral("param")}) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2);
            if (!known.contains(name)) {
                o.error = QStringLiteral("Opção desconhecida: %1").arg(a);
                return o;
            }
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("A opção %1 exige um valor").arg(a);
                return o;
            }
            if (o.values.contains(name) && !repeatable.contains(name)) {
                o.error = QStringLiteral("A opção %1 foi informada mais de uma vez").arg(a);
                return o;
            }
            o.values.insert(name, args[++i]);
        } else {
            o.positional << a;
        }
    }
    return o;
}

} // namespace corvanta::host
