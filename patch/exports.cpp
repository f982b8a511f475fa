/*
 * Builds the library's application object, search dialogs, error dialog and data module when the
 * host loads it, and offers the host its C entry points. A failure while loading is kept rather
 * than thrown, and exigirCarregada raises it again at the start of DBSync and
 * Ex_F_RTabelaPrecoMultiplas. DBSync ties the data module to the host's connection. LibExit takes
 * these objects down, after which those two calls are refused.
 */
#include "U_Library.h"

#include "library/U_Datamodule_Library.h"
#include "library/U_Erro.h"
#include "library/U_Global_Library.h"
#include "reports/U_RTabelaPrecoMultiplas.h"

#include <corvanta/core/format.h>
#include <corvanta/db/backend.h>
#include <corvanta/db/error.h>
#include <corvanta/db/query.h>
#include <corvanta/exports.h>

#include <webservices/registrations.h>

#include <type_traits>

#define CORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

namespace corvanta::library {

ui::Application* Application = nullptr;
TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;

namespace {
std::exception_ptr g_falhaCarga;
// Set once registerBindings has returned, so LiberarBiblioteca undoes only a registration that
// took place.
bool g_vinculosRegistrados = false;
} // namespace

std::exception_ptr FalhaCarga() {
    return g_falhaCarga;
}

void CarregarBiblioteca() {
    if (Application)
        return;
    try {
        // The service bindings register first; LibExit unregisters them, as their units' finalisation
        // does, so that loading the library again does not register them twice.
        webservices::registerBindings();
        g_vinculosRegistrados = true;
        Application = &ui::Application::instance();
        // The dialogs are windows: they need the GUI application (made here when the host has none).
        if (ui::Application::ensureGuiApplication()) {
            auto criar = [](auto*& ref) {
                ref = new std::remove_reference_t<decltype(*ref)>(nullptr);
                Application->adopt(ref);
            };
            criar(::F_PesquisaGlobal);
            criar(::F_PesquisaGlobal2);
            criar(::F_PesquisaGlobal5);
            criar(::F_PesquisaGlobal5Report);
            F_Erro = new TF_Erro(nullptr);
            Application->adopt(F_Erro);
        }
        // Stands outside the GUI test: the data module is made with or without windows, and
        // exigirCarregada requires it.
        DataModule_Library = new TDataModule_Library(nullptr);
        Application->adopt(DataModule_Library);
        core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    } catch (...) {
        g_falhaCarga = std::current_exception();
    }
}

void LiberarBiblioteca() {
    auto liberar = [](auto*& ref) {
        auto* o = ref;
        // Emptied before the delete, so code that runs during the destruction finds null and not
        // an object half gone.
        ref = nullptr;
        delete o;
    };
    liberar(::F_PesquisaGlobal);
    liberar(::F_PesquisaGlobal2);
    liberar(::F_PesquisaGlobal5);
    liberar(::F_PesquisaGlobal5Report);
    TF_Erro* erro = F_Erro;
    F_Erro = nullptr;
    delete erro;
    TDataModule_Library* dm = DataModule_Library;
    DataModule_Library = nullptr;
    delete dm;
    // Whatever else the application object still owns (non-modal report forms) goes with it.
    Application = nullptr;
    ui::Application::destroyInstance();
    // The bindings were registered first and go last, after the objects created later are gone.
    if (g_vinculosRegistrados) {
        g_vinculosRegistrados = false;
        webservices::unregisterBindings();
    }
}

namespace {
// Runs when the host loads the library.
__attribute__((constructor)) void aoCarregar() {
    CarregarBiblioteca();
}

void exigirCarregada() {
    // Checked first: a failed load may also leave DataModule_Library null, and the second message
    // would then hide the real cause.
    if (g_falhaCarga)
        std::rethrow_exception(g_falhaCarga);
    if (!Application || !DataModule_Library)
        throw std::runtime_error("A biblioteca não está carregada (LibExit já foi chamado)");
}
} // namespace

} // namespace corvanta::library

using namespace corvanta;
using namespace corvanta::library;

CORVANTA_EXPORT void DBSync(void*, void* hostHandle, void*) {
    exigirCarregada();
    db::Connection* handle = db::Connection::fromHandle(hostHandle);
    if (!handle)
        throw db::DatabaseError(QStringLiteral("Handle de banco de dados inválido"));
    ui::Application::ensureGuiApplication();
    // The error dialog takes every exception of the library's windows.
    Application->setExceptionHandler([](std::exception_ptr e) {
        // Looked up when an exception arrives: F_Erro stays null when loading found no GUI
        // application, and the application object then shows the error.
        if (F_Erro)
            F_Erro->Translate(nullptr, e);
        else
            Application->showException(e);
    });
    db::Database& d = DataModule_Library->Database1;
    d.close();
    d.attach(handle);
    // The handle is attached once to read the session's parameters, then detached so that they are
    // set before the attach that stays.
    const QString params = DataModule_Library->LeParametrosSessao();
    d.detach();
    d.setParamsText(params);
    d.attach(handle);
    // LANGUAGE text that is not a whole number gives nullopt, and language 1 is used.
    const auto language = core::strToInt(d.paramValue(QStringLiteral("LANGUAGE")));
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language ? int(*language) : 1);
}

CORVANTA_EXPORT void LibExit() {
    LiberarBiblioteca();
}

CORVANTA_EXPORT void Ex_F_RTabelaPrecoMultiplas(void*, unsigned char Modal) {
    exigirCarregada();
    Ex_F_RTabelaPrecoMultiplas_Impl(Modal != 0);
}
