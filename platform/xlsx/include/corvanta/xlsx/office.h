#pragma once

#include <QString>

namespace corvanta::xlsx {

//! Opens fileName in the office program (LibreOffice: "libreoffice", else "soffice", found on PATH),
//! without waiting for it. False when neither can be started.
bool openInOfficeProgram(const QString& fileName);

//! Opens fileName in the desktop's default program for its type through "xdg-open", without
//! waiting. False when xdg-open cannot be started.
bool openWithDesktopDefault(const QString& fileName);

} // namespace corvanta::xlsx
