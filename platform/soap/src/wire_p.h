#pragma once

#include "xmlreader_p.h"
#include "xmlwriter_p.h"

#include <corvanta/soap/xml.h>

#include <QStringDecoder>

#include <climits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvanta::soap::wire {

inline constexpr std::string_view xsiNamespace8 = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view xsNamespace8 = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view envelopeNamespace8 = "http://schemas.xmlsoap.org/soap/envelope/";

inline std::string utf8(const QString& s) {
    const QByteArray bytes = s.toUtf8();
    return {bytes.constData(), size_t(bytes.size())};
}

// A text of the document as it is: QString::fromUtf8 would drop a U+FEFF at its start, taking it for a
// byte order mark.
inline QString fromUtf8(std::string_view s) {
    if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(s.data(), qsizetype(s.size())));
    }
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// How the fields of one class go on the wire, worked out once per class from the registries. Names are kept
// as UTF-8 too, the form they are read and written in.
struct FieldWire {
    QString name;
    QString itemName; // array fields: the item element name
    QString itemNs;   // array fields: the namespace of the items (the array type's)
    std::string name8;
    std::string itemName8;
    std::string itemNs8;
    const FieldInfo* info = nullptr;
};

struct ClassWire {
    QString ns;
    std::string ns8;
    std::vector<FieldWire> fields;
    // The index of the field named so; -1 when none is.
    int indexOf(std::string_view name) const;
};

// The registry facts one call needs, gathered lazily; a cache lives for one document. What it hands out
// stays in place while it lives (its maps are node-based), so a reader may hold a class's wire while reading
// the classes inside it.
class WireCache {
public:
    const ClassWire& of(const RemotableClass* cls);
    // Registers the wire of a class the registries do not know (an operation's parameter list).
    void add(const RemotableClass* cls, ClassWire wire);
    // An enumeration's member names in UTF-8, by ordinal.
    const std::vector<std::string>& membersOf(const EnumType* type);

private:
    std::unordered_map<const RemotableClass*, ClassWire> m_classes;
    std::unordered_map<const EnumType*, std::vector<std::string>> m_members;
};

// Completes the UTF-8 names of a field worked out from the registries.
void finish(FieldWire& field);

// The item name and namespace of an array: its registered item name where known, else its item type's name.
QString defaultItemName(const ArrayType* type);

class Writer {
public:
    Writer(XmlWriter& writer, WireCache& cache) : w(writer), m_cache(cache) {}
    // Writes the fields of object that are stored, as children of the current element.
    void writeFields(const Remotable& object);
    // Writes one object element; a null object is written nil.
    void writeObject(std::string_view ns, std::string_view name, const Remotable* object);

private:
    void writeField(const Remotable& object, int index, const FieldWire& field, std::string_view ns);
    void writeArray(std::string_view ns, std::string_view name, const FieldWire& field,
                    const RemotableArray* items);
    void writeVariant(const QVariant& value, std::string_view element);
    void writeNil();
    void writeInteger(qint64 value);
    // A text value; a character XML cannot carry is refused naming the element.
    void writeText(QStringView text, std::string_view element);
    // Declares ns on the element just started unless an ancestor did; true when it declared it (undo() after
    // the element ends). Without it the writer would declare a namespace again on every sibling.
    bool declare(std::string_view ns);
    void undo(bool declared) {
        if (declared)
            m_declared.pop_back();
    }

    XmlWriter& w;
    std::vector<std::string_view> m_declared;
    WireCache& m_cache;
};

// Reads elements into objects; tracks the path for its errors.
class Reader {
public:
    using Token = XmlPullReader::Token;

    Reader(std::string_view bytes, WireCache& cache, const XmlLimits& limits)
        : r(bytes, limits.maxDepth < INT_MAX ? limits.maxDepth + 1 : INT_MAX), m_cache(cache),
          m_limits(limits) {}

    XmlPullReader& xml() { return r; }
    // Moves to the next start element within the current element; false at its end.
    bool nextChild();
    // On a start element: reads it as an object of cls (null when nil).
    // name is the element's (shared) name, for the path.
    std::unique_ptr<Remotable> readObject(const RemotableClass* cls, const QString& name, int item = 0);
    // On a start element: reads its children into object's fields.
    void readFields(Remotable& object, const QString& name, int item = 0);
    // On a start element: reads it as the value of one field of object.
    void readInto(Remotable& object, int index, const FieldWire& field) { readField(object, index, field); }
    // On a start element: skips it with all it holds.
    void skip();
    // True when the current start element says xsi:nil.
    bool isNil();
    // Pushes the current element on the path (checking the depth); leave() at its end.
    void enter(const QString& name, int item = 0);
    void leave();
    // After enter(): the text of the element, its children's included; its content as XML.
    QString readElementText();
    QString innerXml();
    // The error to throw for the current position.
    [[noreturn]] void fail(const QString& reason) const;
    // The next token; a fault of the XML is thrown as a DecodeError.
    Token next();
    QString path() const;

private:
    void enterRaw(std::string_view name);
    void checkDepth();
    void readField(Remotable& object, int index, const FieldWire& field);
    // Reads the children of the element already entered into object's fields.
    void readChildren(Remotable& object);
    RemotableArrayPtr readArray(const FieldWire& field);
    // The text of a simple value (valid until the next read).
    std::string_view readTextView();
    QString readText() { return fromUtf8(readTextView()); }
    QVariant readVariant();

    XmlPullReader r;
    WireCache& m_cache;
    XmlLimits m_limits;
    struct Step {
        QString name;         // shared with the wire, or empty for
        std::string_view raw; // an element read as it is named in the document
        int item;
    };
    std::vector<Step> m_path;
    std::string m_text;
};

// Canonical texts of the scalar values.
QString doubleText(double value);
QString floatText(float value);
bool parseDouble(QStringView text, double& value);
bool parseBoolean(QStringView text, bool& value);

} // namespace corvanta::soap::wire
