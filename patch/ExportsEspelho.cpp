/*
 * Gives the host one C entry point for each of five mirror invoice layouts. Each takes the address
 * of the host's form variable, turns it into a reference through VariavelDaForma and hands it to
 * the matching print routine; a null address raises an error before any printing.
 */
#include "mirror_invoice/EspelhoNota.h"

#include <corvanta/exports.h>

#include <stdexcept>

// extern "C" keeps the names unmangled and default visibility keeps them exported, so the host can
// find them by name.
#define CORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using corvanta::TF_Espelho_Nota_Saida;

// The host passes the address of its variable that holds the form; the routines read the form through it.
TF_Espelho_Nota_Saida*& VariavelDaForma(void* referencia) {
    if (!referencia)
        throw std::runtime_error("O formulário de impressão do espelho das notas não foi informado.");
    return *static_cast<TF_Espelho_Nota_Saida**>(referencia);
}

} // namespace

CORVANTA_EXPORT void ex_impressao_nota_espelho_morvine(void* forma) {
    corvanta::patch::ImprimeEspelhoMorvine(VariavelDaForma(forma));
}
CORVANTA_EXPORT void ex_impressao_nota_espelho_perusa(void* forma) {
    corvanta::patch::ImprimeEspelhoPerusa(VariavelDaForma(forma));
}
CORVANTA_EXPORT void ex_impressao_nota_espelho_calvendo(void* forma) {
    corvanta::patch::ImprimeEspelhoCalvendo(VariavelDaForma(forma));
}
CORVANTA_EXPORT void ex_impressaonotaespelhotivoro(void* forma) {
    corvanta::patch::ImprimeEspelhoTivoro(VariavelDaForma(forma));
}
CORVANTA_EXPORT void ex_impressao_nota_espelho_selbrano(void* forma) {
    corvanta::patch::ImprimeEspelhoSelbrano(VariavelDaForma(forma));
}
