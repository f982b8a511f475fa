// The dialect translator on arbitrary statement text: a translation or a DialectError, nothing else.

#include <corvanta/db/dialect/dialect.h>

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        corvanta::db::dialect::translateToSqlite(sql);
    } catch (const corvanta::db::dialect::DialectError&) {
        // A refusal with its message is the expected answer to most inputs.
    }
    return 0;
}
