#pragma once

#include <corvanta/ui/application.h>

#include <QObject>

#include <exception>

namespace corvanta::library {

class TDataModule_Library;
class TF_Erro;

//! A form created at load whose own Part is not built yet: it exists, hidden, and is reused.
class TFormaReservada : public QObject {
    Q_OBJECT
public:
    TFormaReservada(const QString& name, QObject* owner) : QObject(owner) { setObjectName(name); }
};

//! Module-level references, each empty until set; all owned by the library's application object.
extern ui::Application* Application;
extern QObject* F_PesquisaGlobal;
extern QObject* F_PesquisaGlobal2;
extern QObject* F_PesquisaGlobal5;
extern QObject* F_PesquisaGlobal5Report;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;

//! The library's main block: builds what lives from load to LibExit. Idempotent while loaded.
void CarregarBiblioteca();
//! A failure of the main block, kept for the host (DBSync reports it); null when the load went well.
std::exception_ptr FalhaCarga();
//! Frees the forms and the data module in creation order and empties the references.
void LiberarBiblioteca();

} // namespace corvanta::library
