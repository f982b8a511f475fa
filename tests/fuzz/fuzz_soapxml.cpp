// The SOAP runtime's own XML reader on arbitrary bytes, against QXmlStreamReader: every input is read to
// its end or refused with a place inside it; what ours reads, Qt's reads with the same events. Ours may
// refuse what Qt takes (a DTD, a declaration repeated, deeper nesting than its cap), and takes any
// character past ASCII in a name, which Qt may refuse; on ASCII documents the two must agree.

#include "fuzz_check.h"
#include "soap_xml_events.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using corvanta::soap::wire::XmlPullReader;
using corvanta::soap::wire::XmlSyntaxError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList ours;
    try {
        ours = soaptest::ourEvents(xml, 64);
    } catch (const XmlSyntaxError& e) {
        FUZZ_CHECK(!e.reason.isEmpty());
        // Within the bytes read: a Latin-1 document is read converted to UTF-8, at most twice its size.
        FUZZ_CHECK(e.offset <= 2 * size);
        return 0;
    }
    QString qtError;
    const QStringList qt = soaptest::qtEvents(xml, &qtError);
    if (qtError.isEmpty()) {
        if (ours != qt) {
            std::fprintf(stderr, "ours:\n%s\nQt:\n%s\n", qPrintable(ours.join(u'\n')),
                         qPrintable(qt.join(u'\n')));
            FUZZ_CHECK(!"the same events as Qt's reader");
        }
        return 0;
    }
    const bool ascii = std::all_of(xml.begin(), xml.end(), [](char c) { return std::uint8_t(c) < 0x80; });
    if (ascii)
        std::fprintf(stderr, "Qt refuses it: %s\n", qPrintable(qtError));
    FUZZ_CHECK(!ascii);
    return 0;
}
