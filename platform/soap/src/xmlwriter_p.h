#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::soap::wire {

// Writes XML as UTF-8 straight into a byte array. Namespaces are declared as the Qt stream writer declares
// them (the same calls give the same prefixes, "n1", "n2"... for the ones not named), so a document reads
// the same whichever wrote it; texts are escaped as XML 1.0 needs (a carriage return as a reference, so that
// it is read back as written), and a character XML 1.0 cannot carry is refused with a SoapError.
class XmlWriter {
public:
    // What is written reaches out at writeEndDocument() or flush(), and at the latest when the writer goes.
    explicit XmlWriter(QByteArray& out) : m_out(out) {}
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    void setAutoFormatting(bool on) { m_autoFormatting = on; }
    void writeStartDocument();
    // Declares uri with prefix (an automatic one when empty) on the element just started, else on the next.
    void writeNamespace(std::string_view uri, std::string_view prefix = {});
    void writeDefaultNamespace(std::string_view uri);
    void writeStartElement(std::string_view ns, std::string_view name);
    void writeAttribute(std::string_view ns, std::string_view name, std::string_view value);
    void writeCharacters(QStringView text);
    // UTF-8 known to hold only characters XML allows (read from a checked document).
    void writeCharacters(std::string_view utf8);
    // Text that needs no escaping: numbers, base64, names.
    void writeAscii(std::string_view text);
    void writeEndElement();
    // Closes what is open, ends the document with a line feed and flushes.
    void writeEndDocument();
    void flush();

private:
    struct Declaration {
        std::string prefix;
        std::string uri;
    };
    struct Tag {
        size_t qname;               // where its qualified name starts in m_names, for the end tag
        std::uint32_t declarations; // declarations in scope before it
    };
    // The output is gathered in blocks and copied into the byte array once: a growing array would be
    // copied and its new memory touched again at each doubling.
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    struct Block {
        std::unique_ptr<char, Free> data;
        size_t size;
    };

    bool finishStartElement(bool contents);
    int findNamespace(std::string_view uri, bool writeDeclaration, bool noDefault);
    void writeDeclaration(const Declaration& d);
    void indent(size_t level);
    void append(std::string_view s) {
        if (s.empty()) // before the first block there is no room to point at
            return;
        char* d = room(s.size());
        std::memcpy(d, s.data(), s.size());
        m_pos = d + s.size();
    }
    void put(char c) {
        if (m_pos == m_end)
            room(1);
        *m_pos++ = c;
    }
    // At least extra bytes of room at m_pos (in a new block if the current one has less).
    char* room(size_t extra);
    void close();
    void escape(QStringView text, bool attribute);
    void escapePiece(QStringView text, bool attribute);
    void escape(std::string_view utf8, bool attribute);

    QByteArray& m_out;
    std::vector<Block> m_blocks;
    char* m_pos = nullptr;
    char* m_end = nullptr;
    size_t m_nextBlock = 4096;
    std::string m_names; // the qualified names of the open elements, one after the other
    std::vector<Declaration> m_declarations;
    std::vector<Tag> m_tags;
    size_t m_lastDeclaration = 0;
    int m_prefixCount = 0;
    bool m_autoFormatting = false;
    bool m_inStartElement = false;
    bool m_lastWasStartElement = false;
    bool m_wroteSomething = false;
};

} // namespace corvanta::soap::wire
