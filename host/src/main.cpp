// corvanta-host: the reference host. It loads libcorvanta_patch.so as the ERP does, hands it its
// connection and parameters, and offers the library's features and a few tools on the command line.

#include "desktop.h"
#include "host_commands.h"

#include <corvanta/core/regularfile.h>
#include <corvanta/ui/guardedapplication.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    // No exception a window's handler lets escape may end the host: it goes to the error dialog.
    corvanta::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvanta-host"));
    // Qt's own dialogs (print, files, buttons) speak the plants' language from the start.
    corvanta::host::instalaTraducoesQt(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    int rc = corvanta::host::run(args, out, err);
    // What was written but could not reach the standard output (a full disk, a closed pipe) fails the run.
    errno = 0;
    out.flush();
    if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno ? errno : EIO;
        err << QStringLiteral("Não foi possível escrever na saída padrão: %1\n")
                   .arg(corvanta::core::errnoText(error));
        if (rc == 0)
            rc = 1;
    }
    err.flush();
    return rc;
}
