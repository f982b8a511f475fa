/*
 * Turns the bytes of an XML 1.0 document into a stream of tokens by moving one cursor, m_p,
 * forward through the buffer. The first next() runs start(), which passes the byte order mark and
 * the declaration, converts Latin-1 input and checks the remaining bytes in one pass, so that the
 * scanning code need not think about encodings. next() then looks at the byte under the cursor and
 * hands over to startTag(), endTag(), characters() or cdata(), or skips a comment or processing
 * instruction. Open elements and their namespace declarations lie on two stacks, which startTag()
 * grows and pop() cuts back. Text and attribute values are checked while scanned but decoded only
 * when text() or value() asks. Faults leave as exceptions through fail() or incomplete().
 */
#include "xmlreader_p.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace corvanta::soap::wire {

namespace {

constexpr std::string_view xmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view xmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Bits, because a byte may belong to several classes: a carriage return is both Space and
// TextStop.
enum : std::uint8_t { NameStart = 1, NameChar = 2, TextStop = 4, Space = 8 };

constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] = NameStart | NameChar;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[size_t(c)] = NameStart | NameChar;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = NameChar;
    // The colon counts as a plain name character here; startTag() splits prefix from local name
    // afterwards.
    t['_'] = t[':'] = NameStart | NameChar;
    t['-'] = t['.'] = NameChar;
    // Past ASCII every character is taken as a name character: the bytes were checked to be UTF-8 already.
    for (int c = 0x80; c < 0x100; ++c)
        t[size_t(c)] = NameStart | NameChar;
    // The bytes at which characters() must stop and look: the end of the text, a reference, a line
    // end to normalise, and a possible "]]>".
    t['<'] = t['&'] = t['\r'] = t[']'] = TextStop;
    t[' '] = t['\t'] = t['\n'] = Space;
    // Added with |= since the carriage return already has TextStop; a plain assignment would lose
    // it.
    t['\r'] |= Space;
    return t;
}

constexpr std::array<std::uint8_t, 256> classes = makeClasses();

// The cast matters where char is signed: a byte from 0x80 up would otherwise give a negative
// index.
inline bool is(char c, std::uint8_t what) {
    return classes[std::uint8_t(c)] & what;
}

bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a code point no greater than 0x10FFFF; callers pass either a checked reference or a
// single byte. For example 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The offset of the first byte that does not begin a character XML 1.0 allows, in well-formed UTF-8; n when
// all do. Words of eight ASCII bytes none of which is a control character are passed at once.
size_t firstInvalid(const unsigned char* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            // The first test finds a byte with its high bit set, the second a byte below 0x20:
            // 0x0A - 0x20 wraps to 0xEA and sets the high bit, while 0x41 - 0x20 is 0x21 and does
            // not. Tabs and line ends also stop the fast loop, and the code below judges them one
            // at a time. The word is only tested as a whole, so byte order does not matter.
            if ((w & 0x8080808080808080ull) || ((w - 0x2020202020202020ull) & ~w & 0x8080808080808080ull))
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned c = s[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return i;
            ++i;
            continue;
        }
        // Checks the bound before reading, so a character cut off by the end of the buffer is
        // refused without reading past it.
        const auto cont = [&](size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
        char32_t cp;
        size_t len;
        // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only encode ASCII in two bytes.
        // They fall to the last branch, as do stray continuation bytes.
        if (c >= 0xC2 && c < 0xE0) {
            if (!cont(1))
                return i;
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if (c >= 0xE0 && c < 0xF0) {
            if (!cont(1) || !cont(2))
                return i;
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            // Refuses overlong forms, which spell a small code point in too many bytes: E0 80 80
            // would give 0.
            if (cp < 0x800)
                return i;
            len = 3;
        } else if (c >= 0xF0 && c < 0xF5) {
            if (!cont(1) || !cont(2) || !cont(3))
                return i;
            cp =
                ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            if (cp < 0x10000)
                return i;
            len = 4;
        } else {
            return i;
        }
        // Also catches what the lead byte ranges let through: surrogates (ED A0 80 gives 0xD800)
        // and values past the end of Unicode (F4 90 80 80 gives 0x110000).
        if (!isXmlChar(cp))
            return i;
        i += len;
    }
    return n;
}

// Caps what a message quotes from the document at 60 bytes. The cut may fall inside a character,
// which fromUtf8 then shows as a replacement character.
QString show(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(std::min<size_t>(s.size(), 60)));
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// Common prefix of the well-formedness messages. An incomplete document, a DTD and too deep
// nesting are reported without it.
QString invalid(const QString& what) {
    return QStringLiteral("XML inválido: ") + what;
}

} // namespace

XmlPullReader::XmlPullReader(std::string_view bytes, int maxDepth)
    : m_begin(bytes.data()), m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_maxDepth(maxDepth) {}

// The pointer must lie in the current buffer, since the reported offset is its distance from
// m_begin.
void XmlPullReader::fail(const QString& reason, const char* at) const {
    throw XmlSyntaxError{reason, size_t(at - m_begin)};
}

// Called wherever input runs out in the middle of something. The flag it sets lets a caller tell a
// document cut short from a malformed one.
void XmlPullReader::incomplete() const {
    throw XmlSyntaxError{QStringLiteral("Documento XML incompleto"), size_t(m_end - m_begin), true};
}

void XmlPullReader::start() {
    const auto starts = [&](std::string_view s) {
        return size_t(m_end - m_p) >= s.size() && std::memcmp(m_p, s.data(), s.size()) == 0;
    };
    if (starts("\xEF\xBB\xBF"))
        m_p += 3;
    else if (starts("\xFE\xFF") || starts("\xFF\xFE"))
        fail(invalid(QStringLiteral("documento em UTF-16; só UTF-8 é aceito")), m_p);
    // White space must follow, so that a target such as "<?xml-stylesheet" is left to
    // skipProcessingInstruction().
    if (starts("<?xml") && m_end - m_p > 5 && is(m_p[5], Space))
        readDeclaration();
    // Must come after the declaration is read: Latin-1 bytes are not valid UTF-8 until
    // readDeclaration() has converted them.
    const size_t bad = firstInvalid(reinterpret_cast<const unsigned char*>(m_p), size_t(m_end - m_p));
    if (bad < size_t(m_end - m_p))
        fail(invalid(QStringLiteral("caractere que o XML não aceita ou UTF-8 inválido")), m_p + bad);
}

void XmlPullReader::readDeclaration() {
    m_p += 5;
    std::string_view version, encoding;
    int order = 0; // version, encoding, standalone: each at most once, in that order
    for (;;) {
        // Remembers the cursor to see whether white space was passed. Each item needs some before
        // it, but "?>" is tested first and may follow a value directly.
        const char* before = m_p;
        skipSpace();
        if (m_end - m_p < 2)
            incomplete();
        if (m_p[0] == '?' && m_p[1] == '>') {
            m_p += 2;
            break;
        }
        if (m_p == before)
            fail(invalid(QStringLiteral("declaração XML mal formada")), m_p);
        const std::string_view name = readName();
        skipSpace();
        if (m_p >= m_end || *m_p != '=')
            fail(invalid(QStringLiteral("declaração XML mal formada")), m_p);
        ++m_p;
        skipSpace();
        if (m_p >= m_end)
            incomplete();
        const char quote = *m_p;
        if (quote != '"' && quote != '\'')
            fail(invalid(QStringLiteral("declaração XML mal formada")), m_p);
        const char* value = ++m_p;
        // Stopping at angle brackets keeps a missing closing quote from swallowing the rest of the
        // document.
        while (m_p < m_end && *m_p != quote && *m_p != '<' && *m_p != '>')
            ++m_p;
        if (m_p >= m_end)
            incomplete();
        if (*m_p != quote)
            fail(invalid(QStringLiteral("declaração XML mal formada")), m_p);
        const std::string_view text(value, size_t(m_p - value));
        ++m_p;
        const int which = name == "version" ? 1 : name == "encoding" ? 2 : name == "standalone" ? 3 : 0;
        // An unknown name gives 0 and a repeated or late one gives a number not above order, so
        // both are refused. The second test makes version come first: encoding at the start has
        // which 2 and order 0. Leaving out encoding is fine, as standalone goes from 1 to 3.
        if (which <= order || (which > 1 && order == 0))
            fail(invalid(QStringLiteral("declaração XML mal formada: %1").arg(show(name))), value);
        order = which;
        if (which == 1)
            version = text;
        else if (which == 2)
            encoding = text;
        else if (text != "yes" && text != "no")
            fail(invalid(QStringLiteral("declaração XML mal formada: standalone=\"%1\"").arg(show(text))),
                 value);
    }
    // Only 1.0: a document that says 1.1 may hold what 1.0 does not (control characters, other line ends).
    if (version != "1.0")
        fail(invalid(QStringLiteral("versão XML \"%1\" não aceita").arg(show(version))), m_p);
    if (encoding.empty() || equalsIgnoringCase(encoding, "utf-8") || equalsIgnoringCase(encoding, "utf8") ||
        equalsIgnoringCase(encoding, "us-ascii") || equalsIgnoringCase(encoding, "ascii"))
        return;
    if (equalsIgnoringCase(encoding, "iso-8859-1") || equalsIgnoringCase(encoding, "latin1") ||
        equalsIgnoringCase(encoding, "latin-1") || equalsIgnoringCase(encoding, "iso_8859-1")) {
        // Each byte is the character of that code: the document is read converted to UTF-8.
        const size_t at = size_t(m_p - m_begin);
        // An eighth more is only a starting size; each byte from 0x80 up takes two, and the string
        // grows if there are many.
        m_converted.reserve(size_t(m_end - m_begin) + size_t(m_end - m_begin) / 8);
        for (const char* p = m_begin; p < m_end; ++p)
            appendUtf8(m_converted, char32_t(std::uint8_t(*p)));
        // The pointers are taken only once the last byte is appended, since growth could have
        // moved the string's storage.
        m_begin = m_converted.data();
        m_end = m_begin + m_converted.size();
        m_p = m_begin + at; // the declaration is ASCII, so its end is where it was
        return;
    }
    fail(invalid(QStringLiteral("codificação \"%1\" não aceita (só UTF-8)").arg(show(encoding))), m_p);
}

void XmlPullReader::skipSpace() {
    while (m_p < m_end && is(*m_p, Space))
        ++m_p;
}

std::string_view XmlPullReader::readName() {
    const char* s = m_p;
    if (m_p >= m_end)
        incomplete();
    if (!is(*m_p, NameStart))
        fail(invalid(QStringLiteral("nome esperado")), m_p);
    ++m_p;
    while (m_p < m_end && is(*m_p, NameChar))
        ++m_p;
    // A name that touches the end of input may go on, so it counts as incomplete. Callers rely on
    // this: after readName() returns, *m_p can be read without a bounds check.
    if (m_p >= m_end)
        incomplete();
    return {s, size_t(m_p - s)};
}

// Used twice on the same reference: the scanners call it to validate and step over, and
// decodeInto() later calls it for the character. It leaves the cursor alone.
const char* XmlPullReader::reference(const char* p, char32_t& c) const {
    const char* q = p + 1;
    if (q < m_end && *q == '#') {
        ++q;
        // Only a lower case x introduces hexadecimal; with "&#X41;" no digit is found and the
        // reference is refused.
        const bool hex = q < m_end && *q == 'x';
        if (hex)
            ++q;
        const char* digits = q;
        char32_t v = 0;
        for (; q < m_end; ++q) {
            int d;
            if (*q >= '0' && *q <= '9')
                d = *q - '0';
            else if (hex && *q >= 'a' && *q <= 'f')
                d = *q - 'a' + 10;
            else if (hex && *q >= 'A' && *q <= 'F')
                d = *q - 'A' + 10;
            else
                break;
            // Holding the value at 0x110000 keeps a long run of digits from overflowing and
            // wrapping round to an allowed character; the cap itself is refused by isXmlChar().
            // For "&#x41;" v goes 4, then 4 * 16 + 1 = 65, the letter A.
            v = std::min<char32_t>(v * (hex ? 16 : 10) + char32_t(d), 0x110000);
        }
        if (q >= m_end)
            incomplete();
        if (q == digits || *q != ';')
            fail(invalid(QStringLiteral("referência de caractere mal formada")), p);
        if (!isXmlChar(v))
            fail(invalid(QStringLiteral("a referência %1 não é de um caractere que o XML aceita")
                             .arg(show(std::string_view(p, size_t(q + 1 - p))))),
                 p);
        c = v;
        return q + 1;
    }
    while (q < m_end && is(*q, NameChar))
        ++q;
    if (q >= m_end)
        incomplete();
    const std::string_view name(p + 1, size_t(q - p - 1));
    if (*q != ';' || name.empty())
        fail(invalid(QStringLiteral("referência mal formada")), p);
    if (name == "lt")
        c = '<';
    else if (name == "gt")
        c = '>';
    else if (name == "amp")
        c = '&';
    else if (name == "apos")
        c = '\'';
    else if (name == "quot")
        c = '"';
    else
        fail(invalid(QStringLiteral("entidade &%1; não declarada").arg(show(name))), p);
    return q + 1;
}

// raw must be a view into the document buffer, because reference() is bounded by m_end and not by
// the end of raw.
void XmlPullReader::decodeInto(std::string& out, std::string_view raw, Kind kind) const {
    const bool attribute = kind == Kind::Attribute;
    out.clear();
    // Enough for the whole result: the shortest reference to any character is longer than its
    // UTF-8 form, and the other steps never add bytes.
    out.reserve(raw.size());
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        const char c = *p;
        if (c == '&' && kind != Kind::CData) {
            char32_t ch = 0;
            p = reference(p, ch);
            // A character from a reference is appended as it is, past the white space rules below:
            // "&#10;" in an attribute stays a line feed, while a raw line feed there becomes a
            // space.
            appendUtf8(out, ch);
            continue;
        }
        // The pair "\r\n" is taken as one line end and so gives one character, not two.
        if (c == '\r') {
            // A line ends in "\n" whatever ended it; in an attribute, white space is a space.
            if (p + 1 < end && p[1] == '\n')
                ++p;
            out += attribute ? ' ' : '\n';
        } else if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
        } else {
            out += c;
        }
        ++p;
    }
}

std::string_view XmlPullReader::text() {
    if (!m_rawDecode)
        return m_raw;
    decodeInto(m_text, m_raw, m_rawCData ? Kind::CData : Kind::Text);
    return m_text;
}

// Looks at the raw text, so white space written as a reference, such as "&#32;", counts as
// content. Empty text, as from an empty CDATA section, counts as white space.
bool XmlPullReader::isWhitespace() const {
    return std::all_of(m_raw.begin(), m_raw.end(), [](char c) { return is(c, Space); });
}

std::string_view XmlPullReader::value(const Attribute& attribute) {
    if (!attribute.decode)
        return attribute.raw;
    decodeInto(m_value, attribute.raw, Kind::Attribute);
    return m_value;
}

// Leaves out untouched when nothing matches. A decoded value lives in m_value, so a second lookup
// may overwrite the view given by the first.
bool XmlPullReader::attribute(std::string_view ns, std::string_view local, std::string_view& out) {
    for (const Attribute& a : m_attributes) {
        if (a.local == local && a.ns == ns) {
            out = value(a);
            return true;
        }
    }
    return false;
}

std::vector<XmlPullReader::NamespaceDeclaration> XmlPullReader::namespaceDeclarations() const {
    // The innermost open element's declarations are the tail of m_namespaces, from its nsBase on,
    // since pop() has removed those of its closed children.
    const std::uint32_t from = m_elements.empty() ? 0 : m_elements.back().nsBase;
    return {m_namespaces.begin() + from, m_namespaces.end()};
}

bool XmlPullReader::resolve(std::string_view prefix, std::string_view& ns) const {
    // Searched from the newest declaration back, so an inner one hides an outer one of the same
    // prefix.
    for (auto it = m_namespaces.rbegin(); it != m_namespaces.rend(); ++it) {
        if (it->prefix == prefix) {
            ns = it->uri;
            return true;
        }
    }
    // With no default declaration in scope, an unprefixed name is simply in no namespace, which is
    // not an error.
    if (prefix.empty()) {
        ns = {};
        return true;
    }
    if (prefix == "xml") {
        ns = xmlNamespace;
        return true;
    }
    return false;
}

void XmlPullReader::position(size_t offset, qint64& line, qint64& column) const {
    const char* at = m_begin + std::min(offset, size_t(m_end - m_begin));
    line = 1;
    const char* lineStart = m_begin;
    for (const char* p = m_begin; p < at; ++p) {
        // In "\r\n" only the line feed counts, so the pair is one line; a carriage return alone
        // counts too.
        if (*p == '\n' || (*p == '\r' && (p + 1 >= m_end || p[1] != '\n'))) {
            ++line;
            lineStart = p + 1;
        }
    }
    column = 1;
    for (const char* p = lineStart; p < at; ++p) {
        // Continuation bytes are passed over, so columns count characters and not bytes.
        if ((std::uint8_t(*p) & 0xC0) != 0x80)
            ++column;
    }
}

// Needs an open element; both places that set m_popPending make sure of one. Declarations go
// before the owned strings, as their URIs may be views into those strings.
void XmlPullReader::pop() {
    const Element& e = m_elements.back();
    m_namespaces.resize(e.nsBase);
    while (m_owned.size() > e.ownedBase)
        m_owned.pop_back();
    m_elements.pop_back();
    if (m_elements.empty())
        m_rootDone = true;
}

XmlPullReader::Token XmlPullReader::next() {
    if (!m_started) {
        m_started = true;
        start();
    }
    // The element stays on the stack while its EndElement is current, so that name(),
    // namespaceUri() and resolve() still answer for it. It is dropped only here, on the following
    // call.
    if (m_popPending) {
        m_popPending = false;
        pop();
    }
    // An empty tag gives two tokens: for "<a/>" startTag() returned StartElement, and this call
    // returns EndElement without moving the cursor.
    if (m_emptyElement) {
        m_emptyElement = false;
        m_popPending = true;
        return m_token = Token::EndElement;
    }
    for (;;) {
        if (m_p >= m_end) {
            // m_rootDone is set when the root is popped, so an unclosed element and a document
            // with no element both end up here as incomplete.
            if (!m_rootDone)
                incomplete();
            return m_token = Token::EndDocument;
        }
        if (*m_p != '<') {
            if (!m_elements.empty())
                return m_token = characters();
            skipSpace();
            if (m_p < m_end && *m_p != '<')
                fail(invalid(QStringLiteral("texto fora do elemento raiz")), m_p);
            continue;
        }
        if (m_end - m_p < 2)
            incomplete();
        const char c = m_p[1];
        if (c == '/')
            return m_token = endTag();
        if (c == '?') {
            skipProcessingInstruction();
            continue;
        }
        if (c != '!')
            return m_token = startTag();
        const std::string_view rest(m_p, size_t(m_end - m_p));
        const auto opens = [&](std::string_view s) {
            // If all that is left is the beginning of the marker, as in "<!DOC", the document was
            // cut short; without this it would be reported as unknown markup.
            if (rest.size() < s.size() && s.substr(0, rest.size()) == rest)
                incomplete();
            return rest.substr(0, s.size()) == s;
        };
        if (opens("<!--")) {
            skipComment();
            continue;
        }
        if (opens("<![CDATA[")) {
            if (m_elements.empty())
                fail(invalid(QStringLiteral("seção CDATA fora do elemento raiz")), m_p);
            return m_token = cdata();
        }
        if (opens("<!DOCTYPE"))
            fail(QStringLiteral("DTD e entidades não são aceitos"), m_p);
        fail(invalid(QStringLiteral("marcação \"<!\" desconhecida")), m_p);
    }
}

void XmlPullReader::skipComment() {
    // Searching after the opening four bytes keeps "<!-->" from passing as a whole comment.
    const std::string_view rest(m_p + 4, size_t(m_end - m_p - 4));
    const size_t dashes = rest.find("--");
    if (dashes == std::string_view::npos)
        incomplete();
    const char* at = rest.data() + dashes;
    if (at + 2 >= m_end)
        incomplete();
    if (at[2] != '>')
        fail(invalid(QStringLiteral("\"--\" dentro de um comentário")), at);
    m_p = at + 3;
}

void XmlPullReader::skipProcessingInstruction() {
    const char* s = m_p;
    m_p += 2;
    const std::string_view target = readName();
    if (equalsIgnoringCase(target, "xml"))
        fail(invalid(QStringLiteral("declaração XML fora do início do documento")), s);
    if (target.find(':') != std::string_view::npos)
        fail(invalid(QStringLiteral("instrução de processamento com \":\" no nome")), s);
    // After the target: white space, or the end at once.
    if (*m_p == '?' && (m_p + 1 >= m_end || m_p[1] != '>')) {
        if (m_p + 1 >= m_end)
            incomplete();
        fail(invalid(QStringLiteral("instrução de processamento mal formada")), m_p);
    }
    if (!is(*m_p, Space) && *m_p != '?')
        fail(invalid(QStringLiteral("instrução de processamento mal formada")), m_p);
    const std::string_view rest(m_p, size_t(m_end - m_p));
    const size_t end = rest.find("?>");
    if (end == std::string_view::npos)
        incomplete();
    m_p += end + 2;
}

// A section is a token of its own, and comments split text as well: "a<![CDATA[b]]>c" gives three
// Characters tokens, which a caller must join to get the whole text.
XmlPullReader::Token XmlPullReader::cdata() {
    const char* s = m_p + 9;
    const std::string_view rest(s, size_t(m_end - s));
    const size_t end = rest.find("]]>");
    if (end == std::string_view::npos)
        incomplete();
    m_raw = rest.substr(0, end);
    m_rawCData = true;
    // References mean nothing inside CDATA, so only a carriage return calls for decoding.
    m_rawDecode = m_raw.find('\r') != std::string_view::npos;
    m_p = s + end + 3;
    return Token::Characters;
}

XmlPullReader::Token XmlPullReader::characters() {
    const char* s = m_p;
    bool decode = false;
    for (;;) {
        while (m_p < m_end && !is(*m_p, TextStop))
            ++m_p;
        if (m_p >= m_end || *m_p == '<')
            break;
        if (*m_p == '&') {
            char32_t c;
            // The character is dropped here; the call is made so that a bad reference fails with
            // this token and not later in text().
            m_p = reference(m_p, c);
            decode = true;
            continue;
        }
        if (*m_p == '\r') {
            decode = true;
        } else if (m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>') {
            fail(invalid(QStringLiteral("\"]]>\" fora de uma seção CDATA")), m_p);
        }
        ++m_p;
    }
    m_raw = {s, size_t(m_p - s)};
    m_rawDecode = decode;
    m_rawCData = false;
    return Token::Characters;
}

void XmlPullReader::checkDuplicates(const char* at) {
    // Few attributes are compared pairwise; many are sorted, so that no tag costs time by its square.
    if (m_seen.size() > 16) {
        std::sort(m_seen.begin(), m_seen.end());
        const auto dup = std::adjacent_find(m_seen.begin(), m_seen.end());
        if (dup != m_seen.end())
            fail(invalid(QStringLiteral("atributo %1 repetido").arg(show(*dup))), at);
        return;
    }
    for (size_t i = 0; i < m_seen.size(); ++i) {
        for (size_t j = i + 1; j < m_seen.size(); ++j) {
            if (m_seen[i] == m_seen[j])
                fail(invalid(QStringLiteral("atributo %1 repetido").arg(show(m_seen[i]))), at);
        }
    }
}

XmlPullReader::Token XmlPullReader::startTag() {
    const char* tag = m_p;
    if (m_rootDone)
        fail(invalid(QStringLiteral("mais de um elemento raiz")), m_p);
    ++m_p;
    Element element;
    element.qname = readName();
    // Both sizes are noted before any declaration of this tag is stored, so that pop() can cut the
    // stacks back to exactly this point.
    element.nsBase = std::uint32_t(m_namespaces.size());
    element.ownedBase = std::uint32_t(m_owned.size());
    m_tagNamespaces = element.nsBase;
    m_attributes.clear();
    m_seen.clear();
    // Accepts "local" or "prefix:local". Names such as ":a", "a:", "a:b:c" and "a:1b" are refused.
    const auto split = [&](std::string_view qname, std::string_view& prefix, std::string_view& local) {
        const size_t colon = qname.find(':');
        if (colon == std::string_view::npos) {
            prefix = {};
            local = qname;
            return;
        }
        prefix = qname.substr(0, colon);
        local = qname.substr(colon + 1);
        if (prefix.empty() || local.empty() || local.find(':') != std::string_view::npos ||
            !is(local[0], NameStart))
            fail(invalid(QStringLiteral("nome %1 mal formado").arg(show(qname))), tag);
    };
    for (;;) {
        const char* before = m_p;
        skipSpace();
        if (m_p >= m_end)
            incomplete();
        if (*m_p == '>') {
            ++m_p;
            break;
        }
        if (*m_p == '/') {
            if (m_end - m_p < 2)
                incomplete();
            if (m_p[1] != '>')
                fail(invalid(QStringLiteral("\"/>\" esperado")), m_p);
            m_p += 2;
            m_emptyElement = true;
            break;
        }
        // No white space was passed since the last item, as in a="1"b="2".
        if (m_p == before)
            fail(invalid(QStringLiteral("espaço esperado antes do atributo")), m_p);
        Attribute a;
        const char* at = m_p;
        a.qname = readName();
        skipSpace();
        if (m_p >= m_end)
            incomplete();
        if (*m_p != '=')
            fail(invalid(QStringLiteral("\"=\" esperado depois do atributo %1").arg(show(a.qname))), m_p);
        ++m_p;
        skipSpace();
        if (m_p >= m_end)
            incomplete();
        const char quote = *m_p;
        if (quote != '"' && quote != '\'')
            fail(invalid(QStringLiteral("valor do atributo %1 sem aspas").arg(show(a.qname))), m_p);
        const char* v = ++m_p;
        for (;;) {
            while (m_p < m_end && *m_p != quote && *m_p != '<' && *m_p != '&' && !is(*m_p, Space))
                ++m_p;
            if (m_p >= m_end)
                incomplete();
            const char c = *m_p;
            if (c == quote)
                break;
            if (c == '<')
                fail(invalid(QStringLiteral("\"<\" no valor do atributo %1").arg(show(a.qname))), m_p);
            if (c == '&') {
                char32_t ch;
                m_p = reference(m_p, ch);
                a.decode = true;
                continue;
            }
            // A plain space needs no change, so a value with only spaces is still returned as a
            // view; a tab or line end must be decoded to a space.
            if (c != ' ')
                a.decode = true;
            ++m_p;
        }
        a.raw = {v, size_t(m_p - v)};
        ++m_p;
        // Declarations are recorded too, so a prefix declared twice in one tag is caught as a
        // repeated attribute.
        m_seen.push_back(a.qname);
        split(a.qname, a.prefix, a.local);
        if (a.qname == "xmlns" || a.prefix == "xmlns") {
            NamespaceDeclaration d;
            d.prefix = a.prefix.empty() ? std::string_view() : a.local;
            if (a.decode) {
                // The string is placed in m_owned first and decoded there, so the view is taken of
                // its final home; a short string moved afterwards would leave the view behind.
                m_owned.emplace_back();
                decodeInto(m_owned.back(), a.raw, Kind::Attribute);
                d.uri = m_owned.back();
            } else {
                d.uri = a.raw;
            }
            // The prefix xml and its namespace may only be bound to each other, and neither the
            // prefix xmlns nor its namespace may be declared at all.
            if (d.prefix == "xmlns" || (d.prefix == "xml") != (d.uri == xmlNamespace) ||
                d.uri == xmlnsNamespace)
                fail(invalid(QStringLiteral("declaração de namespace %1 não permitida").arg(show(a.qname))),
                     at);
            if (!d.prefix.empty() && d.uri.empty())
                fail(invalid(QStringLiteral("o prefixo %1 declarado vazio").arg(show(d.prefix))), at);
            m_namespaces.push_back(d);
            continue;
        }
        m_attributes.push_back(a);
    }
    if (m_seen.size() > 1)
        checkDuplicates(tag);
    // Tested before the push: with a limit of 2, the third nested element is refused.
    if (int(m_elements.size()) >= m_maxDepth)
        fail(QStringLiteral("Aninhamento além de %1 níveis").arg(m_maxDepth), tag);
    std::string_view prefix;
    split(element.qname, prefix, element.local);
    // Names are resolved only after the whole tag is read, since a declaration may stand after the
    // attribute that uses its prefix, and applies to the element's own name too.
    if (!resolve(prefix, element.ns))
        fail(invalid(QStringLiteral("prefixo %1 não declarado").arg(show(prefix))), tag);
    for (Attribute& a : m_attributes) {
        // The default namespace does not apply to attributes, so one without a prefix keeps an
        // empty ns.
        if (a.prefix.empty())
            continue;
        if (!resolve(a.prefix, a.ns))
            fail(invalid(QStringLiteral("prefixo %1 não declarado").arg(show(a.prefix))), tag);
    }
    // Two attributes of the same expanded name under different prefixes.
    m_expanded.clear();
    for (const Attribute& a : m_attributes) {
        // Unprefixed attributes can be left out: a prefix never stands for an empty URI, so they
        // cannot clash with these. With a and b both bound to "u", a:x and b:x both give ("u",
        // "x") and are refused, though checkDuplicates() saw two different names.
        if (!a.prefix.empty())
            m_expanded.emplace_back(a.ns, a.local);
    }
    if (m_expanded.size() > 1) {
        std::sort(m_expanded.begin(), m_expanded.end());
        const auto dup = std::adjacent_find(m_expanded.begin(), m_expanded.end());
        if (dup != m_expanded.end())
            fail(invalid(QStringLiteral("atributo {%1}%2 repetido").arg(show(dup->first), show(dup->second))),
                 tag);
    }
    m_elements.push_back(element);
    return Token::StartElement;
}

XmlPullReader::Token XmlPullReader::endTag() {
    const char* tag = m_p;
    m_p += 2;
    const std::string_view qname = readName();
    skipSpace();
    if (m_p >= m_end)
        incomplete();
    if (*m_p != '>')
        fail(invalid(QStringLiteral("\">\" esperado")), m_p);
    ++m_p;
    if (m_elements.empty())
        fail(invalid(QStringLiteral("</%1> sem início").arg(show(qname))), tag);
    // Comparing the names as written is enough: the element's declarations are still in scope, so
    // the same prefix means the same namespace.
    if (qname != m_elements.back().qname)
        fail(invalid(QStringLiteral("</%1> não fecha <%2>").arg(show(qname), show(m_elements.back().qname))),
             tag);
    m_popPending = true;
    return Token::EndElement;
}

} // namespace corvanta::soap::wire
