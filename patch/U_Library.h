#pragma once

#include <corvanta/ui/application.h>

#include <search/C_PesquisaGlobal.h>
#include <search/C_PesquisaGlobal2.h>
#include <search/C_PesquisaGlobal5.h>
#include <search/C_PesquisaGlobal5Report.h>

#include <QObject>

#include <exception>

namespace corvanta::library {

class TDataModule_Library;
class TF_Erro;

//! Module-level references, each empty until set; all owned by the library's application object.
//! The search dialogs' references (F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
//! F_PesquisaGlobal5Report) live beside their classes in search/.
extern ui::Application* Application;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;

//! The library's main block: builds what lives from load to LibExit. Idempotent while loaded.
void CarregarBiblioteca();
//! A failure of the main block, kept for the host (DBSync reports it); null when the load went well.
std::exception_ptr FalhaCarga();
//! Frees the forms and the data module in creation order and empties the references.
void LiberarBiblioteca();

} // namespace corvanta::library
