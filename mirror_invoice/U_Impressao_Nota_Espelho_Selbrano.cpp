#include "EspelhoNota.h"

#include <stdexcept>

namespace corvanta::patch {

void ImprimeEspelhoSelbrano(TF_Espelho_Nota_Saida*&) {
    throw std::runtime_error(
        "A impressão do espelho da nota no layout Selbrano ainda não está disponível nesta versão.");
}

} // namespace corvanta::patch
