// A stand-in for libcorvanta_patch.so that only writes down, one line each, which exports the host
// called (to the file named by CORVANTA_FAKE_LOG): what the tests of the host's lifetime count.

#include <cstdio>
#include <cstdlib>

namespace {
void registra(const char* nome) {
    const char* arquivo = std::getenv("CORVANTA_FAKE_LOG");
    if (!arquivo)
        return;
    if (FILE* f = std::fopen(arquivo, "a")) {
        std::fprintf(f, "%s\n", nome);
        std::fclose(f);
    }
}
} // namespace

extern "C" {
__attribute__((visibility("default"))) void DBSync(void*, void*, void*) {
    registra("DBSync");
}
__attribute__((visibility("default"))) void LibExit() {
    registra("LibExit");
}
__attribute__((visibility("default"))) void Ex_F_RTabelaPrecoMultiplas(void*, unsigned char modal) {
    registra(modal ? "Ex_F_RTabelaPrecoMultiplas modal" : "Ex_F_RTabelaPrecoMultiplas");
}
}
