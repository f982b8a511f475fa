// The ESC/P encoder on arbitrary jobs: set-up, positions, styles and texts taken from the input. Every
// character of a text reaches the printer as one printable ASCII byte.

#include "fuzz_check.h"

#include <corvanta/textprint/escp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace corvanta::textprint;

namespace {

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    bool empty() const { return n == 0; }
    std::uint8_t byte() {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    quint16 word() { return quint16(byte() | (byte() << 8)); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    Document doc;
    doc.setup.TamanhoQteLinhas = 1 + in.byte();
    doc.setup.TamanhoQteColunas = 1 + in.byte() % 250;
    doc.setup.TamanhoQteLPP = in.byte() & 1 ? LinesPerInch::Oito : LinesPerInch::Seis;
    static const FontPitch pitches[] = {FontPitch::S05cpp, FontPitch::S10cpp, FontPitch::S12cpp,
                                        FontPitch::S15cpp, FontPitch::S17cpp, FontPitch::S20cpp};
    doc.setup.FonteTamanhoPadrao = pitches[in.byte() % 6];
    doc.setup.FonteEstiloPadrao = in.word();
    doc.pages.append(Page{});
    while (!in.empty()) {
        const std::uint8_t kind = in.byte();
        if (kind == 0xFF) {
            doc.pages.append(Page{});
            continue;
        }
        PlacedText t;
        // Positions count from 1, as the text printer places them; past the page's lines and columns
        // is part of what the encoder must take.
        t.line = 1 + int(in.byte());
        t.column = 1 + int(in.word() % 600);
        t.style = in.word();
        const std::size_t length = std::min<std::size_t>(in.byte(), in.n);
        t.text = QString::fromUtf8(reinterpret_cast<const char*>(in.p), qsizetype(length));
        in.p += length;
        in.n -= length;
        for (const QChar c : t.text) {
            const char b = EscpDevice::transliterate(c);
            FUZZ_CHECK(b >= 0x20 && b <= 0x7E);
        }
        doc.pages.last().texts.append(t);
    }
    EscpDevice::encode(doc);
    return 0;
}
