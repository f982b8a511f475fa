/*
 * Exposes the C entry points that the host calls for the layouts. The Morvine one passes on the
 * host's own variable, not a copy of the pointer, so the run sees a change made to it meanwhile.
 * The other four ignore their argument and throw an error that names the layout.
 */
#include "EspelhoNota.h"

#include <corvanta/exports.h>

#include <stdexcept>

#define CORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using corvanta::TF_Espelho_Nota_Saida;

// The host passes the address of its variable that holds the form; the routines read the form through it.
TF_Espelho_Nota_Saida*& VariavelDaForma(void* referencia) {
    // Tests the address alone; a null form inside the variable is caught later, in ExecutaEspelho.
    if (!referencia)
        throw std::runtime_error("O formulário de impressão do espelho das notas não foi informado.");
    return *static_cast<TF_Espelho_Nota_Saida**>(referencia);
}

[[noreturn]] void indisponivel(const char* layout) {
    throw std::runtime_error(std::string("A impressão do espelho da nota no layout ") + layout +
                             " ainda não está disponível nesta versão.");
}

} // namespace

CORVANTA_EXPORT void ex_impressao_nota_espelho_morvine(void* forma) {
    corvanta::patch::ImprimeEspelhoMorvine(VariavelDaForma(forma));
}
CORVANTA_EXPORT void ex_impressao_nota_espelho_perusa(void*) {
    indisponivel("Perusa");
}
CORVANTA_EXPORT void ex_impressao_nota_espelho_calvendo(void*) {
    indisponivel("Calvendo");
}
CORVANTA_EXPORT void ex_impressaonotaespelhotivoro(void*) {
    indisponivel("Tivoro");
}
CORVANTA_EXPORT void ex_impressao_nota_espelho_selbrano(void*) {
    indisponivel("Selbrano");
}
