#include "xmlwriter_p.h"

#include <corvanta/soap/remotable.h>

#include <algorithm>
#include <cstring>

namespace corvanta::soap::wire {

namespace {

[[noreturn]] void refuse(char32_t c) {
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
    case '\t':
        return attribute ? "&#9;" : nullptr;
    case '\n':
        return attribute ? "&#10;" : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

char* XmlWriter::reserve(qsizetype extra) {
    const qsizetype size = m_out.size();
    if (m_out.capacity() - size < extra)
        m_out.reserve(std::max(size + extra, m_out.capacity() * 2));
    m_out.resize(size + extra);
    return m_out.data() + size;
}

void XmlWriter::escape(QStringView text, bool attribute) {
    // At most six bytes a character ("&quot;"); the unused end is cut off after.
    char* d = reserve(text.size() * 6);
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
            if (c == '\t' || c == '\n') {
                *d++ = char(c);
                continue;
            }
            refuse(c);
        }
        if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
            continue;
        }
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
    m_out.resize(d - m_out.constData());
}

void XmlWriter::escape(std::string_view utf8, bool attribute) {
    const char* s = utf8.data();
    const char* end = s + utf8.size();
    while (s < end) {
        const char* plain = s;
        while (s < end && (std::uint8_t(*s) >= 0x80 || !escapeOf(char16_t(*s), attribute)))
            ++s;
        append({plain, size_t(s - plain)});
        if (s < end)
            m_out.append(escapeOf(char16_t(*s++), attribute));
    }
}

bool XmlWriter::finishStartElement(bool contents) {
    const bool hadSomethingWritten = m_wroteSomething;
    m_wroteSomething = contents;
    if (!m_inStartElement)
        return hadSomethingWritten;
    m_out.append('>');
    m_inStartElement = false;
    m_lastDeclaration = m_declarations.size();
    return hadSomethingWritten;
}

int XmlWriter::findNamespace(std::string_view uri, bool writeDeclaration, bool noDefault) {
    for (size_t i = m_declarations.size(); i-- > 0;) {
        const Declaration& d = m_declarations[i];
        if (d.uri == uri && (!noDefault || !d.prefix.empty()))
            return int(i);
    }
    if (uri.empty())
        return -1;
    std::string prefix;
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
    m_out.append('"');
}

void XmlWriter::indent(size_t level) {
    m_out.append('\n');
    for (size_t i = 0; i < level; ++i)
        append("    ");
}

void XmlWriter::writeStartDocument() {
    finishStartElement(false);
    append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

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
    const int declaration = findNamespace(ns, false, false);
    m_out.append('<');
    tag.qname = m_out.size();
    if (declaration >= 0 && !m_declarations[size_t(declaration)].prefix.empty()) {
        append(m_declarations[size_t(declaration)].prefix);
        m_out.append(':');
    }
    append(name);
    tag.length = std::uint32_t(m_out.size() - tag.qname);
    m_inStartElement = m_lastWasStartElement = true;
    for (size_t i = m_lastDeclaration; i < m_declarations.size(); ++i)
        writeDeclaration(m_declarations[i]);
    tag.declarations = std::uint32_t(m_lastDeclaration);
    m_tags.push_back(tag);
}

void XmlWriter::writeAttribute(std::string_view ns, std::string_view name, std::string_view value) {
    const int declaration = findNamespace(ns, true, true);
    m_out.append(' ');
    if (declaration >= 0) {
        append(m_declarations[size_t(declaration)].prefix);
        m_out.append(':');
    }
    append(name);
    append("=\"");
    escape(value, true);
    m_out.append('"');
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
    if (m_inStartElement) {
        append("/>");
        m_lastWasStartElement = m_inStartElement = false;
        m_lastDeclaration = m_tags.back().declarations;
        m_declarations.resize(m_lastDeclaration);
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
    char* d = reserve(qsizetype(tag.length) + 3);
    // After reserve(): the name is copied from where the buffer is now.
    *d++ = '<';
    *d++ = '/';
    std::memcpy(d, m_out.constData() + tag.qname, tag.length);
    d[tag.length] = '>';
}

void XmlWriter::writeEndDocument() {
    while (!m_tags.empty())
        writeEndElement();
    m_out.append('\n');
}

} // namespace corvanta::soap::wire
