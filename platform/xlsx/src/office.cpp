#include <corvanta/xlsx/office.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace corvanta::xlsx {

namespace {

bool startDetached(const QStringList& programs, const QString& fileName) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    for (const QString& name : programs) {
        const QString program = QStandardPaths::findExecutable(name);
        // No shell: the file name reaches the program as one argument, whatever it holds.
        if (!program.isEmpty() && QProcess::startDetached(program, {path}))
            return true;
    }
    return false;
}

} // namespace

bool openInOfficeProgram(const QString& fileName) {
    return startDetached({QStringLiteral("libreoffice"), QStringLiteral("soffice")}, fileName);
}

bool openWithDesktopDefault(const QString& fileName) {
    return startDetached({QStringLiteral("xdg-open")}, fileName);
}

} // namespace corvanta::xlsx
