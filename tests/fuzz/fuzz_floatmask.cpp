// The float-mask formatter with arbitrary masks and values (NaN and infinities included), and the
// number reader on arbitrary text.

#include <corvanta/core/format.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    const QString mask = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    corvanta::core::formatFloat(mask, value);
    corvanta::core::strToFloat(mask);
    corvanta::core::strToInt(mask);
    return 0;
}
