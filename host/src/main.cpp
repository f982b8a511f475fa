// corvanta-host: the reference host. It loads libcorvanta_patch.so as the ERP does, hands it its
// connection and parameters, and offers the library's features and a few tools on the command line.

#include "desktop.h"
#include "host_commands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char** argv) {
    // Commands that show no window must run without a display too.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvanta-host"));
    // Qt's own dialogs (print, files, buttons) speak the plants' language from the start.
    corvanta::host::instalaTraducoesQt(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    const int rc = corvanta::host::run(args, out, err);
    out.flush();
    err.flush();
    return rc;
}
