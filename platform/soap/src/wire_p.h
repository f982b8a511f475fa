#pragma once

#include <corvanta/soap/xml.h>

#include <QBuffer>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

namespace corvanta::soap::wire {

// How the fields of one class go on the wire, worked out once per class from the registries.
struct FieldWire {
    QString name;
    QString itemName; // array fields: the item element name
    QString itemNs;   // array fields: the namespace of the items (the array type's)
    const FieldInfo* info = nullptr;
};

struct ClassWire {
    QString ns;
    std::vector<FieldWire> fields;
    QHash<QString, int> byName;
};

// The registry facts one call needs, gathered lazily; a cache lives for one document.
class WireCache {
public:
    const ClassWire& of(const RemotableClass* cls);
    // Registers the wire of a class the registries do not know (an operation's parameter list).
    void add(const RemotableClass* cls, ClassWire wire);

private:
    QHash<const RemotableClass*, ClassWire> m_classes;
};

// The item name and namespace of an array: its registered item name where known, else its item type's name.
QString defaultItemName(const ArrayType* type);

class Writer {
public:
    Writer(QXmlStreamWriter& writer, WireCache& cache) : w(writer), m_cache(cache) {}
    // Writes the fields of object that are stored, as children of the current element.
    void writeFields(const Remotable& object);
    // Writes one object element; a null object is written nil.
    void writeObject(const QString& ns, const QString& name, const Remotable* object);

private:
    void writeField(const Remotable& object, int index, const FieldWire& field, const QString& ns);
    void writeArray(const QString& ns, const QString& name, const FieldWire& field,
                    const RemotableArray* items);
    void writeVariant(const QVariant& value);
    void writeNil();
    // Declares ns on the element just started unless an ancestor did; true when it declared it (undo() after
    // the element ends). Without it the writer would declare a namespace again on every sibling.
    bool declare(const QString& ns);
    void undo(bool declared) {
        if (declared)
            m_declared.pop_back();
    }

    QXmlStreamWriter& w;
    std::vector<QString> m_declared;
    WireCache& m_cache;
};

// Reads elements into objects; tracks the path for its errors.
class Reader {
public:
    Reader(QXmlStreamReader& reader, WireCache& cache, const XmlLimits& limits)
        : r(reader), m_cache(cache), m_limits(limits) {}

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
    bool isNil() const;
    // Pushes the current element on the path (checking the depth); pop() at its end.
    void enter(const QString& name, int item = 0);
    void leave();
    // The error to throw for the current position.
    [[noreturn]] void fail(const QString& reason) const;
    // Fails on a reader error; refuses DTDs.
    QXmlStreamReader::TokenType next();
    QString path() const;

private:
    void readField(Remotable& object, int index, const FieldWire& field);
    // Reads the children of the element already entered into object's fields.
    void readChildren(Remotable& object);
    RemotableArrayPtr readArray(const FieldWire& field);
    QString readText();
    QVariant readVariant();
    // The namespace a prefix stands for at the current element; false when no element in scope declares it.
    bool resolve(QStringView prefix, QString& ns) const;

    QXmlStreamReader& r;
    WireCache& m_cache;
    XmlLimits m_limits;
    struct Step {
        QString name;
        int item;
    };
    std::vector<Step> m_path;
    // The namespace declarations of the entered elements that have some, with their depth: the reader does
    // not resolve prefixes in attribute values (xsi:type) itself.
    std::vector<std::pair<size_t, QXmlStreamNamespaceDeclarations>> m_scopes;
};

// Bytes held elsewhere, handed to a reader through a device: read so, in blocks, the reader does not hold
// the whole document converted to UTF-16 (twice its size) while decoding, and runs faster.
class ByteSource {
public:
    explicit ByteSource(const QByteArray& bytes) {
        m_buffer.setData(bytes);
        m_buffer.open(QIODevice::ReadOnly);
    }
    QIODevice* device() { return &m_buffer; }

private:
    QBuffer m_buffer;
};

// Canonical texts of the scalar values.
QString doubleText(double value);
QString floatText(float value);
bool parseDouble(QStringView text, double& value);
bool parseBoolean(QStringView text, bool& value);

} // namespace corvanta::soap::wire
