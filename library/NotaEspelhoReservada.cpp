/*
 * Exports five mirror-invoice routines that ignore their argument and throw a std::runtime_error
 * naming the layout, so a host that calls one gets a message for the user.
 */
#include <corvanta/exports.h>

#include <stdexcept>

// C linkage keeps the names unmangled and default visibility exports them, as a lookup by exact
// name needs.
#define CORVANTA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
[[noreturn]] void indisponivel(const char* layout) {
    throw std::runtime_error(std::string("A impressão do espelho da nota no layout ") + layout +
                             " ainda não está disponível nesta versão.");
}
} // namespace

CORVANTA_EXPORT void ex_impressao_nota_espelho_morvine(void*) {
    indisponivel("Morvine");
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
