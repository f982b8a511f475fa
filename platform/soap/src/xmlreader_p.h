#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvanta::soap::wire {

// A well-formedness fault of the bytes: what and where (a byte offset into the document).
struct XmlSyntaxError {
    QString reason;
    size_t offset;
    bool incomplete = false; // the document ends before its root element does
};

// A pull reader of XML 1.0 with namespaces over UTF-8 bytes held by the caller. Names, namespace URIs and
// texts are views into those bytes; only a text or attribute value that holds a reference (or a raw carriage
// return, normalised as XML requires) is decoded, into a buffer of the reader. No DTD is accepted, so no
// entity but the five predefined ones is ever known; character references must name a character XML
// allows. Comments and processing instructions are skipped. Every fault throws XmlSyntaxError.
class XmlPullReader {
public:
    enum class Token : std::uint8_t { None, StartElement, EndElement, Characters, EndDocument };

    struct Attribute {
        std::string_view qname;
        std::string_view prefix;
        std::string_view local;
        std::string_view ns;
        std::string_view raw; // the value as written, between the quotes
        bool decode = false;  // raw holds a reference or white space to normalise
    };

    struct NamespaceDeclaration {
        std::string_view prefix; // empty for the default namespace
        std::string_view uri;
    };

    // maxDepth bounds the element nesting (a backstop: the decoder checks its own, with the element path).
    // Nothing is read before the first next(), so that a fault of the prolog is thrown from there too.
    XmlPullReader(std::string_view bytes, int maxDepth);

    Token next();
    Token token() const { return m_token; }

    // The current start or end element.
    std::string_view name() const { return m_elements.back().local; }
    std::string_view qualifiedName() const { return m_elements.back().qname; }
    std::string_view namespaceUri() const { return m_elements.back().ns; }
    int depth() const { return int(m_elements.size()); }

    // The current start element's attributes (namespace declarations apart) and its declarations.
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    std::vector<NamespaceDeclaration> namespaceDeclarations() const;
    // The value of the attribute {ns}local of the current start element; false when it has none.
    bool attribute(std::string_view ns, std::string_view local, std::string_view& value);
    // An attribute's value, decoded when it must be (valid until the next call of value() or text()).
    std::string_view value(const Attribute& attribute);

    // The current characters, decoded (valid until the next token).
    std::string_view text();
    bool isWhitespace() const;

    // The namespace a prefix stands for at the current element ("" for none); false when undeclared.
    bool resolve(std::string_view prefix, std::string_view& ns) const;

    // Where the reader is: the byte offset after the current token, and its line and column (from 1).
    size_t offset() const { return size_t(m_p - m_begin); }
    void position(size_t offset, qint64& line, qint64& column) const;

private:
    struct Element {
        std::string_view qname;
        std::string_view local;
        std::string_view ns;
        std::uint32_t nsBase; // namespace declarations in scope before this element
        std::uint32_t ownedBase;
    };

    [[noreturn]] void fail(const QString& reason, const char* at) const;
    [[noreturn]] void incomplete() const;
    void start();
    void readDeclaration();
    Token startTag();
    Token endTag();
    void skipComment();
    void skipProcessingInstruction();
    Token cdata();
    Token characters();
    std::string_view readName();
    void skipSpace();
    bool isSpace(char c) const { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
    // Checks the reference at p ('&'); returns the byte after its ';' and the character it stands for.
    const char* reference(const char* p, char32_t& c) const;
    enum class Kind { Text, CData, Attribute };
    void decodeInto(std::string& out, std::string_view raw, Kind kind) const;
    void checkDuplicates(const char* at);
    void pop();

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    int m_maxDepth;
    Token m_token = Token::None;
    bool m_emptyElement = false; // the start element just read ended with "/>"
    bool m_popPending = false;
    bool m_rootDone = false;
    bool m_started = false;
    // The current characters.
    std::string_view m_raw;
    bool m_rawDecode = false;
    bool m_rawCData = false;
    std::string m_text;
    std::string m_value;
    std::vector<Element> m_elements;
    std::vector<Attribute> m_attributes;
    std::vector<NamespaceDeclaration> m_namespaces;
    // Declarations of the current tag in m_namespaces start here.
    std::uint32_t m_tagNamespaces = 0;
    // Decoded namespace URIs (rare: a reference in a URI), kept while in scope; a deque keeps them in place.
    std::deque<std::string> m_owned;
    std::vector<std::string_view> m_seen;
    std::vector<std::pair<std::string_view, std::string_view>> m_expanded;
    // The document converted to UTF-8 when it declared another encoding the reader knows.
    std::string m_converted;
};

} // namespace corvanta::soap::wire
