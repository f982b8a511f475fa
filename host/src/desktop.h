#pragma once

#include <corvanta/ui/messagebox.h>

#include <QStringList>
#include <QTextStream>

#include <functional>

namespace corvanta::host {

//! `corvanta-host --db F [...]`: with a display, opens the host's main window on F and runs until it
//! closes; without one (QT_QPA_PLATFORM offscreen or minimal), runs resumo (the binding summary) and
//! says how to open the window. A database that cannot be the host's is told on err (and in a box
//! when there is a display) without touching the file. Returns the exit code.
int executaDesktop(const QStringList& args, QTextStream& out, QTextStream& err,
                   const std::function<int()>& resumo);

//! True when windows can be shown to a person (not the offscreen or minimal platform).
bool temTela();

//! The name of a language number in the user's words ("Português", "Espanhol", "Inglês").
QString nomeIdioma(int idioma);

//! Loads Qt's own translations (buttons and dialogs) for a language number (1 Portuguese of Brazil,
//! 2 Spanish, 3 English), replacing the ones loaded before. False when the files are not installed.
bool instalaTraducoesQt(int idioma);

//! The caption of one of the host's own message boxes: "Informação", "Aviso", "Erro", "Confirmação".
QString tituloCaixaHost(ui::MsgType tipo);

//! Shows one of the host's own message boxes. The host speaks Portuguese, whatever language the library
//! was bound with, so its boxes carry Portuguese captions (tituloCaixaHost()); the library's boxes keep
//! theirs. Returns the button pressed.
ui::ModalResult caixaHost(const QString& texto, ui::MsgType tipo, QWidget* pai = nullptr,
                          ui::MsgButtons botoes = ui::MsgButton::OK);

} // namespace corvanta::host
