/*
 * Turns calls for elements, attributes and texts into UTF-8 XML, gathered in memory blocks that
 * flush() joins onto the caller's byte array. A start tag stays open after writeStartElement(), so
 * that attributes and namespaces can still be added; the next content, child or end tag closes it
 * through finishStartElement(). Three stacks move together: open tags, their qualified names and
 * the namespace declarations, each tag remembering how far the other two reached before it. All
 * output passes through room(), which guarantees contiguous space at the write position.
 */
#include "xmlwriter_p.h"

#include <corvanta/soap/remotable.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace corvanta::soap::wire {

namespace {

[[noreturn]] void refuse(char32_t c) {
    // Padded to four hexadecimal digits: character 1 is shown as U+0001.
    throw SoapError(QStringLiteral("O texto tem o caractere U+%1, que o XML não aceita")
                        .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
}

// What a character below 0x80 is written as, or null when it is written as itself.
const char* escapeOf(char16_t c, bool attribute) {
    switch (c) {
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    case '"':
        return "&quot;";
    case '\r':
        return "&#13;";
    // A parser turns a raw tab or line feed in an attribute value into a space, so there they go
    // out as references; in element text they survive as they are.
    case '\t':
        return attribute ? "&#9;" : nullptr;
    case '\n':
        return attribute ? "&#10;" : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

char* XmlWriter::room(size_t extra) {
    if (size_t(m_end - m_pos) >= extra)
        return m_pos;
    // The old block's fill is recorded now, while m_pos still points into it; its unused tail is
    // left behind and never copied out.
    close();
    // Blocks grow from a few kilobytes (a request) to 2 MB (a page of contracts), those in pages of 2 MB
    // where the system offers them: a few page faults for each instead of one every 4 kB.
    constexpr size_t huge = size_t(2) << 20;
    // A request larger than the next planned block gets a block of its own size: a first piece of
    // 8192 characters asks for 49152 bytes although 4096 were planned.
    size_t size = std::max(extra, m_nextBlock);
    m_nextBlock = std::min(m_nextBlock * 2, huge);
    char* data;
    if (size >= huge) {
        // aligned_alloc wants a size that is a multiple of the alignment, so 5 MB becomes 6 MB.
        size = (size + huge - 1) & ~(huge - 1);
        data = static_cast<char*>(std::aligned_alloc(huge, size));
#ifdef MADV_HUGEPAGE
        if (data)
            madvise(data, size, MADV_HUGEPAGE);
#endif
    } else {
        data = static_cast<char*>(std::malloc(size));
    }
    if (!data)
        throw std::bad_alloc();
    m_blocks.push_back({std::unique_ptr<char, Free>(data), 0});
    m_pos = data;
    m_end = m_pos + size;
    return m_pos;
}

void XmlWriter::close() {
    if (!m_blocks.empty())
        m_blocks.back().size = size_t(m_pos - m_blocks.back().data.get());
}

// Open elements and declarations are kept, so writing can go on afterwards: with both pointers
// null, the next byte starts a new block.
void XmlWriter::flush() {
    close();
    size_t total = 0;
    for (const Block& b : m_blocks)
        total += b.size;
    m_out.reserve(m_out.size() + qsizetype(total));
#ifdef MADV_HUGEPAGE
    // A large document is copied into fresh memory: in pages of 2 MB where the system offers them, the
    // copy costs a few page faults instead of one every 4 kB.
    if (total >= (size_t(8) << 20)) {
        constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
        // The start is rounded up and the end down, so that the advice covers only whole 2 MB
        // pages inside the array's own buffer; a span without one is skipped.
        const auto from =
            (reinterpret_cast<std::uintptr_t>(m_out.data() + m_out.size()) + huge - 1) & ~(huge - 1);
        const auto to = reinterpret_cast<std::uintptr_t>(m_out.data() + m_out.capacity()) & ~(huge - 1);
        if (to > from)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
#endif
    for (const Block& b : m_blocks)
        m_out.append(b.data.get(), qsizetype(b.size));
    m_blocks.clear();
    m_pos = m_end = nullptr;
}

// Elements still open are not ended here; only writeEndDocument() does that.
XmlWriter::~XmlWriter() {
    flush();
}

void XmlWriter::escape(QStringView text, bool attribute) {
    // In pieces, so that a long text does not make room for its worst case at once; a piece does not end
    // between the two halves of a surrogate pair.
    constexpr qsizetype piece = 8192;
    while (text.size() > piece) {
        // The extra unit exists because the loop runs only while more than 8192 remain.
        const qsizetype n = QChar::isHighSurrogate(text[piece - 1].unicode()) ? piece + 1 : piece;
        escapePiece(text.first(n), attribute);
        text = text.sliced(n);
    }
    escapePiece(text, attribute);
}

// m_pos moves only at the end, so a refused character leaves nothing of its piece in the output,
// though earlier pieces stay.
void XmlWriter::escapePiece(QStringView text, bool attribute) {
    // Room for six bytes a character ("&quot;"), the most one takes; what is not used stays free.
    char* d = room(size_t(text.size()) * 6);
    const char16_t* s = text.utf16();
    const char16_t* end = s + text.size();
    while (s < end) {
        const char16_t c = *s++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '<' && c != '>' && c != '&' && c != '"') {
                *d++ = char(c);
                continue;
            }
            if (const char* e = escapeOf(c, attribute)) {
                while (*e)
                    *d++ = *e++;
                continue;
            }
            // Only tab and line feed in element text come this far and are accepted; the other
            // control characters are refused.
            if (c == '\t' || c == '\n') {
                *d++ = char(c);
                continue;
            }
            refuse(c);
        }
        // Two bytes: U+00E9 becomes C3 A9.
        if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
            continue;
        }
        // A high half must be followed at once by a low one; a lone half is refused. D83D DE00
        // gives 10000 + F400 + 200 = 1F600 (hexadecimal), written as F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c >= 0xDC00 || s >= end || *s < 0xDC00 || *s > 0xDFFF)
                refuse(c);
            const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*s++) - 0xDC00);
            *d++ = char(0xF0 | (u >> 18));
            *d++ = char(0x80 | ((u >> 12) & 0x3F));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
            continue;
        }
        if (c == 0xFFFE || c == 0xFFFF)
            refuse(c);
        *d++ = char(0xE0 | (c >> 12));
        *d++ = char(0x80 | ((c >> 6) & 0x3F));
        *d++ = char(0x80 | (c & 0x3F));
    }
    m_pos = d;
}

// Copies runs that need no escape whole: "a<b" goes out as "a", "&lt;", "b". Bytes from 0x80 up
// are tested first, as escapeOf() knows only ASCII. Nothing is refused here, so the caller must
// pass valid characters.
void XmlWriter::escape(std::string_view utf8, bool attribute) {
    const char* s = utf8.data();
    const char* end = s + utf8.size();
    while (s < end) {
        const char* plain = s;
        while (s < end && (std::uint8_t(*s) >= 0x80 || !escapeOf(char16_t(*s), attribute)))
            ++s;
        append({plain, size_t(s - plain)});
        if (s < end)
            append(escapeOf(char16_t(*s++), attribute));
    }
}

// Returns whether text was the last thing written, and records whether text comes now. Callers
// indent only when it was not, since added blanks would change mixed content.
bool XmlWriter::finishStartElement(bool contents) {
    const bool hadSomethingWritten = m_wroteSomething;
    m_wroteSomething = contents;
    if (!m_inStartElement)
        return hadSomethingWritten;
    put('>');
    m_inStartElement = false;
    // Declarations up to here belong to the finished tag; later ones wait for the next element.
    m_lastDeclaration = m_declarations.size();
    return hadSomethingWritten;
}

// Returns an index, not a reference, because a later push_back may move the declarations; -1 means
// no namespace. The newest match wins. noDefault is for attributes, which a default namespace does
// not cover.
int XmlWriter::findNamespace(std::string_view uri, bool writeDeclaration, bool noDefault) {
    for (size_t i = m_declarations.size(); i-- > 0;) {
        const Declaration& d = m_declarations[i];
        if (d.uri == uri && (!noDefault || !d.prefix.empty()))
            return int(i);
    }
    if (uri.empty())
        return -1;
    std::string prefix;
    // The counter advances by one per new prefix, even when taken names are skipped: if "n1" was
    // declared by hand, the first automatic prefix is "n2".
    for (int n = ++m_prefixCount;; ++n) {
        prefix = 'n' + std::to_string(n);
        if (std::none_of(m_declarations.begin(), m_declarations.end(),
                         [&](const Declaration& d) { return d.prefix == prefix; }))
            break;
    }
    m_declarations.push_back({std::move(prefix), std::string(uri)});
    if (writeDeclaration)
        this->writeDeclaration(m_declarations.back());
    return int(m_declarations.size() - 1);
}

void XmlWriter::writeDeclaration(const Declaration& d) {
    if (d.prefix.empty()) {
        append(" xmlns=\"");
    } else {
        append(" xmlns:");
        append(d.prefix);
        append("=\"");
    }
    escape(std::string_view(d.uri), true);
    put('"');
}

void XmlWriter::indent(size_t level) {
    put('\n');
    for (size_t i = 0; i < level; ++i)
        append("    ");
}

void XmlWriter::writeStartDocument() {
    finishStartElement(false);
    append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

// Without a prefix, a uri already in scope is reused and nothing is declared.
void XmlWriter::writeNamespace(std::string_view uri, std::string_view prefix) {
    if (prefix.empty()) {
        findNamespace(uri, m_inStartElement, false);
        return;
    }
    m_declarations.push_back({std::string(prefix), std::string(uri)});
    if (m_inStartElement)
        writeDeclaration(m_declarations.back());
}

void XmlWriter::writeDefaultNamespace(std::string_view uri) {
    m_declarations.push_back({std::string(), std::string(uri)});
    if (m_inStartElement)
        writeDeclaration(m_declarations.back());
}

void XmlWriter::writeStartElement(std::string_view ns, std::string_view name) {
    if (!finishStartElement(false) && m_autoFormatting)
        indent(m_tags.size());
    Tag tag;
    // Not written yet, since the tag has not begun; the loop below writes it after the name, with
    // the declarations that were waiting.
    const int declaration = findNamespace(ns, false, false);
    put('<');
    tag.qname = m_names.size();
    if (declaration >= 0 && !m_declarations[size_t(declaration)].prefix.empty()) {
        m_names += m_declarations[size_t(declaration)].prefix;
        m_names += ':';
    }
    m_names += name;
    append(std::string_view(m_names).substr(tag.qname));
    m_inStartElement = m_lastWasStartElement = true;
    for (size_t i = m_lastDeclaration; i < m_declarations.size(); ++i)
        writeDeclaration(m_declarations[i]);
    // The count before this element's own declarations, so that its end drops them too.
    tag.declarations = std::uint32_t(m_lastDeclaration);
    m_tags.push_back(tag);
}

void XmlWriter::writeAttribute(std::string_view ns, std::string_view name, std::string_view value) {
    // Must run before the name is written: a new prefix puts its xmlns declaration into the still
    // open start tag first. The call is valid only while that tag is open.
    const int declaration = findNamespace(ns, true, true);
    put(' ');
    if (declaration >= 0) {
        append(m_declarations[size_t(declaration)].prefix);
        put(':');
    }
    append(name);
    append("=\"");
    escape(value, true);
    put('"');
}

void XmlWriter::writeCharacters(QStringView text) {
    finishStartElement(true);
    escape(text, false);
}

void XmlWriter::writeCharacters(std::string_view utf8) {
    finishStartElement(true);
    escape(utf8, false);
}

void XmlWriter::writeAscii(std::string_view text) {
    finishStartElement(true);
    append(text);
}

void XmlWriter::writeEndElement() {
    if (m_tags.empty())
        return;
    // Nothing came after the start tag, so the element is written in its short form.
    if (m_inStartElement) {
        append("/>");
        m_lastWasStartElement = m_inStartElement = false;
        m_lastDeclaration = m_tags.back().declarations;
        m_declarations.resize(m_lastDeclaration);
        m_names.resize(m_tags.back().qname);
        m_tags.pop_back();
        return;
    }
    if (!finishStartElement(false) && !m_lastWasStartElement && m_autoFormatting)
        indent(m_tags.size() - 1);
    m_lastWasStartElement = false;
    const Tag tag = m_tags.back();
    m_tags.pop_back();
    m_lastDeclaration = tag.declarations;
    m_declarations.resize(m_lastDeclaration);
    const std::string_view qname = std::string_view(m_names).substr(tag.qname);
    // Three more bytes for "</" and ">".
    char* d = room(qname.size() + 3);
    *d++ = '<';
    *d++ = '/';
    std::memcpy(d, qname.data(), qname.size());
    d[qname.size()] = '>';
    m_pos = d + qname.size() + 1;
    // Trimmed last, because qname still looks into m_names until the copy is done.
    m_names.resize(tag.qname);
}

void XmlWriter::writeEndDocument() {
    while (!m_tags.empty())
        writeEndElement();
    put('\n');
    flush();
}

} // namespace corvanta::soap::wire
