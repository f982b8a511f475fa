/*
 * Turns remotable objects into XML text and back, driven by the registry's type information.
 * WireCache flattens a class into UTF-8 field names and namespaces, and Writer and Reader both
 * work from that form, so the two directions agree. Writer recurses from an object through its
 * fields, arrays and variants, keeping a stack of the namespaces declared by the open elements.
 * Reader pulls tokens, matches element names to fields, and keeps a path of entered elements that
 * serves both error texts and the depth limit. objectToXml and objectFromXml each start with a
 * fresh cache and make one pass.
 */
#include "state_p.h"
#include "wire_p.h"

#include <corvanta/soap/registry.h>

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace corvanta::soap {

namespace {

// The UTF-16 constant is converted once, on the first call, and the same string is handed out by
// reference afterwards.
const QString& xsNs() {
    static const QString ns = QString::fromUtf16(xmlSchemaNamespace);
    return ns;
}

} // namespace

// The message joins reason and place, such as "... (elemento /Order/Qty, linha 3, coluna 14)",
// while the parts are also kept in members so that a handler need not take the text apart.
DecodeError::DecodeError(const QString& reason, const QString& path, qint64 line, qint64 column)
    : SoapError(
          QStringLiteral("%1 (elemento %2, linha %3, coluna %4)").arg(reason, path).arg(line).arg(column)),
      m_reason(reason), m_path(path), m_line(line), m_column(column) {}

// A scalar goes by its own name without asking the registry. For a class with no entry the search
// climbs the parents until one is registered; if none is, the topmost parent's own type name is
// the result.
QString xmlNameOf(const TypeInfo* type) {
    if (type->kind() == TypeKind::Scalar)
        return type->name();
    const TypeEntry* e = remotableTypeRegistry().entryOf(type);
    if (!e && type->kind() == TypeKind::Class) {
        // An element class is registered under its own entry; an unregistered class takes its parent's.
        if (const RemotableClass* parent = static_cast<const RemotableClass*>(type)->parentClass())
            return xmlNameOf(parent);
    }
    return e ? e->xmlName() : type->name();
}

// Climbs the parents just as xmlNameOf does, so that an element's name and namespace come from the
// same registry entry. A type with no entry to fall back on has an empty namespace.
QString xmlNamespaceOf(const TypeInfo* type) {
    if (type->kind() == TypeKind::Scalar)
        return xsNs();
    const TypeEntry* e = remotableTypeRegistry().entryOf(type);
    if (!e && type->kind() == TypeKind::Class) {
        if (const RemotableClass* parent = static_cast<const RemotableClass*>(type)->parentClass())
            return xmlNamespaceOf(parent);
    }
    return e ? e->nameSpace : QString();
}

namespace wire {

QString defaultItemName(const ArrayType* type) {
    return xmlNameOf(type->itemType());
}

// The UTF-8 copies are what Writer emits and Reader compares against, while the QString forms
// serve error paths. Run this again after changing a name, or the two forms drift apart.
void finish(FieldWire& field) {
    field.name8 = utf8(field.name);
    field.itemName8 = utf8(field.itemName);
    field.itemNs8 = utf8(field.itemNs);
}

// A linear scan that returns the first match, or -1 for an unknown name. Reader::readChildren
// avoids it when elements arrive in field order.
int ClassWire::indexOf(std::string_view name) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name8 == name)
            return int(i);
    }
    return -1;
}

// Builds the wire form of a class on first use and returns the cached one later. Callers keep the
// returned reference while nested objects add further classes, so the map must not move its
// entries when it grows.
const ClassWire& WireCache::of(const RemotableClass* cls) {
    auto it = m_classes.find(cls);
    if (it != m_classes.end())
        return it->second;
    ClassWire wire;
    wire.ns = xmlNamespaceOf(cls);
    wire.ns8 = utf8(wire.ns);
    const RemotableTypeRegistry& registry = remotableTypeRegistry();
    const int count = cls->fieldCount();
    wire.fields.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const FieldInfo& info = cls->field(i);
        FieldWire field;
        field.name = info.name();
        // Only a pointer is kept, so the class's field information has to outlive the cache.
        field.info = &info;
        if (info.valueKind() == ValueKind::Array) {
            const auto* array = static_cast<const ArrayType*>(info.type());
            // An item name set on the property in the registry wins; without one, items are named
            // after their type.
            field.itemName = infoValue(registry.externalPropName(cls, info.name()), u"ArrayItemName");
            if (field.itemName.isEmpty())
                field.itemName = defaultItemName(array);
            // Items are qualified by the array type's namespace, not by that of the item type.
            // Writer and Reader both take it from here.
            field.itemNs = xmlNamespaceOf(array);
        }
        finish(field);
        wire.fields.push_back(std::move(field));
    }
    return m_classes.emplace(cls, std::move(wire)).first->second;
}

// Puts a ready-made layout in place, so that of() returns it instead of building one from the
// registry. An entry already held is overwritten, which ends any views into its strings; don't
// call this while a Writer is inside an element of that class.
void WireCache::add(const RemotableClass* cls, ClassWire wire) {
    m_classes.insert_or_assign(cls, std::move(wire));
}

// Names stand in declaration order, so a position in the list is the enumeration's value: Writer
// indexes with the value and Reader stores the position it found. Reordering the list would change
// the meaning on both sides.
const std::vector<std::string>& WireCache::membersOf(const EnumType* type) {
    auto it = m_members.find(type);
    if (it != m_members.end())
        return it->second;
    std::vector<std::string> names;
    names.reserve(size_t(type->memberCount()));
    for (const QString& member : type->members())
        names.push_back(utf8(member));
    return m_members.emplace(type, std::move(names)).first->second;
}

// NaN and the infinities need the spellings of XML Schema, which parseDouble takes back. Other
// values get the shortest digits that still read back as the same double.
QString doubleText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Formatted as a float rather than widened first: 0.1f gives "0.1", whereas its double value would
// come out as 0.10000000149011612. Only the special values go through doubleText, where the width
// makes no difference.
QString floatText(float value) {
    if (std::isnan(value) || std::isinf(value))
        return doubleText(value);
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

// The special spellings are matched exactly, before the general conversion. On failure value may
// already have been overwritten, so it counts only when the result is true.
bool parseDouble(QStringView text, double& value) {
    if (text == u"NaN") {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (text == u"INF" || text == u"-INF") {
        value = text.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity();
        return true;
    }
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// Takes exactly the four forms of XML Schema, in lower case and without surrounding white space.
// For other text value stays untouched.
bool parseBoolean(QStringView text, bool& value) {
    if (text == u"true" || text == u"1") {
        value = true;
        return true;
    }
    if (text == u"false" || text == u"0") {
        value = false;
        return true;
    }
    return false;
}

namespace {

// Strips just the four characters XML counts as white space. The result is a view into the same
// text and may be empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// An integer of the C locale's form, white space around it allowed: an optional sign and decimal digits.
template <typename T> bool parseInteger(std::string_view text, T& value) {
    text = trimmed(text);
    // std::from_chars refuses a leading plus sign, so it is dropped first. It does accept a minus,
    // which is why "+-5" has to be turned down here; otherwise it would read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    if (text.empty())
        return false;
    // Range and completeness are both checked: for a 32-bit int "2147483648" reports an error, and
    // "12a" stops before the end. In the second case value already holds 12, so use it only when
    // the result is true.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string_view latin1(const char* s) {
    return s;
}

} // namespace

// Adds an attribute, so it must come right after the start tag, before any content of the element.
void Writer::writeNil() {
    w.writeAttribute(xsiNamespace8, "nil", "true");
}

void Writer::writeInteger(qint64 value) {
    // The longest qint64, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    w.writeAscii({buffer, size_t(end - buffer)});
}

// The XML writer's error does not say where it happened, so the element's name is added before it
// is passed on. Free text from fields, items and variants goes through here for that reason.
void Writer::writeText(QStringView text, std::string_view element) {
    try {
        w.writeCharacters(text);
    } catch (const SoapError& e) {
        throw SoapError(
            QStringLiteral("%1 (elemento %2)").arg(QString::fromUtf8(e.what()), fromUtf8(element)));
    }
}

// Writes the whole element, start and end tag included. A null object becomes a nil element,
// decimals and date-times become plain text, and other classes are written field by field. ns
// qualifies the element itself and may differ from the namespace of the object's class.
void Writer::writeObject(std::string_view ns, std::string_view name, const Remotable* object) {
    w.writeStartElement(ns, name);
    if (!object) {
        writeNil();
    } else if (object->remotableClass() == XSDecimal::staticClass()) {
        w.writeCharacters(static_cast<const XSDecimal*>(object)->text());
    } else if (object->remotableClass() == XSDateTime::staticClass()) {
        w.writeCharacters(static_cast<const XSDateTime*>(object)->text());
    } else {
        // The class's namespace is declared on this element, ahead of its fields, so that children
        // in it need no declaration of their own. The result tells undo whether this call pushed
        // an entry that must be taken off again.
        const bool declared = declare(m_cache.of(object->remotableClass()).ns8);
        writeFields(*object);
        w.writeEndElement();
        undo(declared);
        return;
    }
    w.writeEndElement();
}

// Searches from the innermost element outwards and writes a declaration only if the namespace is
// not in scope yet. True means the caller owes an undo after the end tag. The stack holds views,
// so the string behind ns must live until then.
bool Writer::declare(std::string_view ns) {
    for (auto it = m_declared.rbegin(); it != m_declared.rend(); ++it) {
        if (*it == ns)
            return false;
    }
    w.writeNamespace(ns);
    m_declared.push_back(ns);
    return true;
}

void Writer::writeFields(const Remotable& object) {
    const ClassWire& wire = m_cache.of(object.remotableClass());
    for (int i = 0; i < int(wire.fields.size()); ++i) {
        // A field that is not stored leaves no element at all, unlike a nil one, which writeField
        // writes as an empty element marked nil.
        if (object.isStored(i))
            writeField(object, i, wire.fields[size_t(i)], wire.ns8);
    }
}

// Writes xsi:type and the content into an element the caller has just opened and will close.
// Nothing may have been written inside it yet, since namespaces and attributes belong to the start
// tag.
void Writer::writeVariant(const QVariant& value, std::string_view element) {
    const char* type = nullptr;
    QString text;
    const int id = value.typeId();
    if (id == qMetaTypeId<RemotablePtr>()) {
        const RemotablePtr object = value.value<RemotablePtr>();
        if (!object) {
            writeNil();
            return;
        }
        const RemotableClass* cls = object->remotableClass();
        // These two classes stand for XML Schema's own types, so they are named with the xs prefix
        // and written as text instead of as an object with fields.
        if (cls == XSDecimal::staticClass() || cls == XSDateTime::staticClass()) {
            const bool decimal = cls == XSDecimal::staticClass();
            w.writeNamespace(xsNamespace8, "xs");
            w.writeAttribute(xsiNamespace8, "type", decimal ? "xs:decimal" : "xs:dateTime");
            w.writeCharacters(decimal ? static_cast<const XSDecimal*>(object.get())->text()
                                      : static_cast<const XSDateTime*>(object.get())->text());
            return;
        }
        // The contract's namespace gets its own prefix here, so that xsi:type can name it.
        const ClassWire& wire = m_cache.of(cls);
        w.writeNamespace(wire.ns8, "t");
        w.writeAttribute(xsiNamespace8, "type", "t:" + utf8(xmlNameOf(cls)));
        // Pushed by hand because the declaration above did not go through declare. With it on the
        // stack, nested objects and arrays in the same namespace don't declare it again.
        m_declared.push_back(wire.ns8);
        writeFields(*object);
        m_declared.pop_back();
        return;
    }
    std::string typeName;
    // An XSValue carries its schema type name and its text, so both go out unchanged.
    // Reader::readVariant makes such values for types it has no closer match for, which lets them
    // survive a round trip.
    if (id == qMetaTypeId<XSValue>()) {
        const XSValue v = value.value<XSValue>();
        typeName = utf8(v.type);
        text = v.text;
    } else {
        switch (id) {
        case QMetaType::Int:
            type = "int";
            text = QString::number(value.toInt());
            break;
        case QMetaType::Short:
            type = "short";
            text = QString::number(value.toInt());
            break;
        case QMetaType::SChar:
        case QMetaType::Char:
            type = "byte";
            text = QString::number(value.toInt());
            break;
        case QMetaType::UChar:
            type = "unsignedByte";
            text = QString::number(value.toUInt());
            break;
        case QMetaType::UShort:
            type = "unsignedShort";
            text = QString::number(value.toUInt());
            break;
        case QMetaType::UInt:
            type = "unsignedInt";
            text = QString::number(value.toUInt());
            break;
        case QMetaType::LongLong:
        case QMetaType::Long:
            type = "long";
            text = QString::number(value.toLongLong());
            break;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            type = "unsignedLong";
            text = QString::number(value.toULongLong());
            break;
        case QMetaType::Double:
            type = "double";
            text = doubleText(value.toDouble());
            break;
        case QMetaType::Float:
            type = "float";
            text = floatText(value.toFloat());
            break;
        case QMetaType::Bool:
            type = "boolean";
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case QMetaType::QDateTime: {
            type = "dateTime";
            XSDateTime d(value.toDateTime());
            text = d.text();
            break;
        }
        case QMetaType::QByteArray:
            type = "base64Binary";
            text = QString::fromLatin1(value.toByteArray().toBase64());
            break;
        // Types with no case of their own are written as strings, using whatever text QVariant can
        // convert them to.
        default:
            type = "string";
            text = value.toString();
            break;
        }
        typeName = latin1(type);
    }
    w.writeNamespace(xsNamespace8, "xs");
    w.writeAttribute(xsiNamespace8, "type", "xs:" + typeName);
    writeText(text, element);
}

void Writer::writeArray(std::string_view ns, std::string_view name, const FieldWire& field,
                        const RemotableArray* items) {
    w.writeStartElement(ns, name);
    // A null array becomes a nil element, while an empty one becomes an element without items, so
    // the two stay distinct for the reader.
    if (!items) {
        writeNil();
        w.writeEndElement();
        return;
    }
    const bool declared = declare(field.itemNs8);
    const auto* itemType = items->type()->itemType();
    const ValueKind kind = itemType->valueKind();
    for (int i = 0; i < items->size(); ++i) {
        // writeObject opens the item's element and handles a null item itself, so object items
        // must not reach the start tag below.
        if (kind == ValueKind::Object) {
            writeObject(field.itemNs8, field.itemName8, items->object(i));
            continue;
        }
        w.writeStartElement(field.itemNs8, field.itemName8);
        if (items->isNil(i)) {
            writeNil();
        } else {
            switch (kind) {
            case ValueKind::Text:
                writeText(items->text(i), field.itemName8);
                break;
            case ValueKind::Int:
                writeInteger(items->integer(i));
                break;
            case ValueKind::Enumeration:
                // The checked access throws for a value outside the member list, so no wrong name
                // is written.
                w.writeCharacters(m_cache.membersOf(static_cast<const EnumType*>(itemType))
                                      .at(size_t(items->enumeration(i))));
                break;
            case ValueKind::Variant:
                writeVariant(items->variant(i), field.itemName8);
                break;
            // Only text, int, enumeration, variant and object items are supported, the same kinds
            // Reader::readArray takes. Adding a kind means changing both.
            default:
                throw SoapError(
                    QStringLiteral("Itens de %1 não podem ser escritos").arg(items->type()->name()));
            }
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    undo(declared);
}

void Writer::writeField(const Remotable& object, int index, const FieldWire& field, std::string_view ns) {
    const FieldInfo& info = *field.info;
    // Nil is settled first, so that the value is not asked for when there is none.
    if (object.isNil(index)) {
        w.writeStartElement(ns, field.name8);
        writeNil();
        w.writeEndElement();
        return;
    }
    // Objects and arrays write their own start and end tags, so they leave before the common start
    // tag; opening it for them too would nest the element in itself.
    switch (info.valueKind()) {
    case ValueKind::Object:
        writeObject(ns, field.name8, object.object(index));
        return;
    case ValueKind::Array:
        writeArray(ns, field.name8, field, object.array(index).get());
        return;
    default:
        break;
    }
    w.writeStartElement(ns, field.name8);
    switch (info.valueKind()) {
    case ValueKind::Text:
        writeText(object.text(index), field.name8);
        break;
    case ValueKind::Int:
        writeInteger(object.integer(index));
        break;
    case ValueKind::Long:
        writeInteger(object.longInteger(index));
        break;
    case ValueKind::Double:
        w.writeCharacters(doubleText(object.doubleValue(index)));
        break;
    case ValueKind::Boolean:
        w.writeAscii(object.boolean(index) ? "true" : "false");
        break;
    case ValueKind::Enumeration:
        w.writeCharacters(m_cache.membersOf(static_cast<const EnumType*>(info.type()))
                              .at(size_t(object.enumeration(index))));
        break;
    case ValueKind::Variant: {
        const QVariant value = object.variant(index);
        // An invalid QVariant is the variant's way of being empty and is written as nil, not as an
        // untyped empty string.
        if (value.isValid())
            writeVariant(value, field.name8);
        else
            writeNil();
        break;
    }
    case ValueKind::Bytes: {
        const QByteArray base64 = object.bytes(index).toBase64();
        w.writeAscii({base64.constData(), size_t(base64.size())});
        break;
    }
    default:
        break;
    }
    w.writeEndElement();
}

// All token reading in Reader goes through here, so that a syntax error gains the element path and
// has its byte offset turned into line and column.
Reader::Token Reader::next() {
    try {
        return r.next();
    } catch (const XmlSyntaxError& e) {
        qint64 line = 0, column = 0;
        r.position(e.offset, line, column);
        throw DecodeError(e.reason, path(), line, column);
    }
}

// Joins the entered elements from the root down. Item numbers start at 1, and 0 means the step is
// not an array item: Order, then Lines, then Line with item 2 gives "/Order/Lines/Line[2]". With
// nothing entered the result is "/".
QString Reader::path() const {
    QString out;
    for (const Step& step : m_path) {
        out += QLatin1Char('/') + (step.name.isEmpty() ? fromUtf8(step.raw) : step.name);
        if (step.item)
            out += QStringLiteral("[%1]").arg(step.item);
    }
    return out.isEmpty() ? QStringLiteral("/") : out;
}

// Does not return. The position is where the parser stands now, so for a bad value it is just past
// the text that was read, not at its start.
void Reader::fail(const QString& reason) const {
    qint64 line = 0, column = 0;
    r.position(r.offset(), line, column);
    throw DecodeError(reason, path(), line, column);
}

// Runs after the step was pushed, so the error path includes the element that went too deep. With
// a limit of 3, the fourth step fails.
void Reader::checkDepth() {
    if (int(m_path.size()) > m_limits.maxDepth)
        fail(QStringLiteral("Aninhamento além de %1 níveis").arg(m_limits.maxDepth));
}

void Reader::enter(const QString& name, int item) {
    m_path.push_back({name, {}, item});
    checkDepth();
}

// Keeps a view instead of making a QString, for elements whose names matter only if an error is
// reported. path() converts it when needed.
void Reader::enterRaw(std::string_view name) {
    m_path.push_back({QString(), name, 0});
    checkDepth();
}

void Reader::leave() {
    m_path.pop_back();
}

// Moves to the next child and stops on its start tag; false means the parent's end tag, or the
// document's end, has been consumed. The caller must read or skip a child up to its end tag before
// calling again, or the child's content would be taken for siblings.
bool Reader::nextChild() {
    for (;;) {
        switch (next()) {
        case Token::StartElement:
            return true;
        case Token::EndElement:
        case Token::EndDocument:
            return false;
        case Token::Characters:
            if (!r.isWhitespace())
                fail(QStringLiteral("Texto inesperado entre elementos"));
            break;
        default:
            break;
        }
    }
}

// Expects to stand on a start tag and consumes through the matching end tag. The element itself is
// pushed first, so for one child inside it the path grows by 1, then 2, then shrinks back to its
// starting size, which ends the loop.
void Reader::skip() {
    // Counted here so that the depth cap also holds inside what is skipped.
    const size_t base = m_path.size();
    enterRaw(r.name());
    while (m_path.size() > base) {
        switch (next()) {
        case Token::StartElement:
            enterRaw(r.name());
            break;
        case Token::EndElement:
            leave();
            break;
        case Token::EndDocument:
            fail(QStringLiteral("Documento XML incompleto"));
        default:
            break;
        }
    }
}

// Collects the text at every depth: with "x", a child holding "y", then "z", the result is "xyz".
// The outer element was not entered here, so its end tag returns without a leave.
QString Reader::readElementText() {
    std::string text;
    int depth = 0;
    for (;;) {
        switch (next()) {
        case Token::Characters:
            text += r.text();
            break;
        case Token::StartElement:
            enterRaw(r.name());
            ++depth;
            break;
        case Token::EndElement:
            if (depth == 0)
                return fromUtf8(text);
            leave();
            --depth;
            break;
        default:
            fail(QStringLiteral("Documento XML incompleto"));
        }
    }
}

// Writes the current element's content anew from the tokens instead of cutting it out of the
// source. Prefixes declared inside the content are declared again in the copy, and white space at
// both ends is dropped.
QString Reader::innerXml() {
    QByteArray out;
    XmlWriter writer(out);
    int depth = 0;
    for (;;) {
        switch (next()) {
        case Token::Characters:
            writer.writeCharacters(r.text());
            break;
        case Token::StartElement:
            enterRaw(r.name());
            ++depth;
            // As the Qt writer copies an element: its own name first, then what it declares.
            writer.writeStartElement(r.namespaceUri(), r.name());
            for (const XmlPullReader::NamespaceDeclaration& d : r.namespaceDeclarations())
                writer.writeNamespace(d.uri, d.prefix);
            for (const XmlPullReader::Attribute& a : r.attributes())
                writer.writeAttribute(a.ns, a.local, r.value(a));
            break;
        case Token::EndElement:
            if (depth == 0) {
                // The writer must hand over what it still holds before the buffer is read.
                writer.flush();
                return QString::fromUtf8(out).trimmed();
            }
            leave();
            --depth;
            writer.writeEndElement();
            break;
        default:
            fail(QStringLiteral("Documento XML incompleto"));
        }
    }
}

// Looks only at the current start tag, so it has to be asked before the next token is read. It
// consumes nothing; on true the caller still has to skip the element.
bool Reader::isNil() {
    std::string_view nil;
    return r.attribute(xsiNamespace8, "nil", nil) && (nil == "true" || nil == "1");
}

// Reads a simple value through its end tag and refuses child elements. The view may point into
// m_text, which the next call reuses, so convert or copy it before reading on. An element without
// text gives an empty view.
std::string_view Reader::readTextView() {
    std::string_view first;
    bool many = false;
    for (;;) {
        switch (next()) {
        case Token::Characters:
            // Mostly one piece, a view into the document; pieces are joined only when there are several.
            if (first.data() == nullptr) {
                // A null data pointer means that no piece was seen yet. An empty piece is
                // therefore given a non-null pointer, so that it counts as the first.
                first = r.text();
                if (first.data() == nullptr)
                    first = std::string_view("", 0);
            } else {
                if (!many) {
                    m_text.assign(first);
                    many = true;
                }
                m_text += r.text();
            }
            break;
        case Token::EndElement:
            return many ? std::string_view(m_text) : first;
        case Token::StartElement:
            fail(QStringLiteral("Elemento inesperado dentro de um valor simples"));
        default:
            break;
        }
    }
}

// Reads the value by its xsi:type and consumes through the end tag. The caller has already entered
// the element, so this neither enters nor leaves. Without a type the value is plain text.
QVariant Reader::readVariant() {
    std::string_view typeName;
    r.attribute(xsiNamespace8, "type", typeName);
    QString local;
    QString ns;
    bool xs = true;
    if (!typeName.empty()) {
        const size_t colon = typeName.find(':');
        const std::string_view prefix =
            colon == std::string_view::npos ? std::string_view() : typeName.substr(0, colon);
        local = fromUtf8(colon == std::string_view::npos ? typeName : typeName.substr(colon + 1));
        // A prefix no element in scope declares names one of the XML Schema's own types, as lenient
        // stacks take it.
        std::string_view uri;
        // With "t:Order" and t bound to a contract's namespace, ns and local pick a class from the
        // registry. With "xs:int" the namespace is the schema's own, so xs stays true and the text
        // is converted below.
        if (r.resolve(prefix, uri) && !uri.empty() && uri != xsNamespace8) {
            ns = fromUtf8(uri);
            xs = false;
        }
    }
    if (!local.isEmpty() && !xs) {
        const RemotableClass* cls = remotableTypeRegistry().findClass(ns, local);
        if (!cls)
            fail(QStringLiteral("Tipo {%1}%2 desconhecido").arg(ns, local));
        RemotablePtr object(cls->createInstance());
        // The element is already on the path, so the children are read directly; readFields would
        // enter it a second time.
        readChildren(*object);
        return QVariant::fromValue(object);
    }
    const QString text = readText();
    if (local.isEmpty() || local == QLatin1String("string"))
        return text;
    bool ok = true;
    QVariant value;
    // Parses in 64 bits and then checks the range, because the cast to the narrow type would wrap
    // silently. As a byte, "300" gives 300 and clears ok; the wrapped value is never returned,
    // since the check at the end fails first.
    const auto ranged = [&](qint64 low, qint64 high) {
        const qint64 n = text.toLongLong(&ok);
        ok = ok && n >= low && n <= high;
        return n;
    };
    if (local == QLatin1String("int")) {
        value = text.toInt(&ok);
    } else if (local == QLatin1String("short")) {
        value = QVariant::fromValue(short(ranged(SHRT_MIN, SHRT_MAX)));
    } else if (local == QLatin1String("byte")) {
        value = QVariant::fromValue(qint8(ranged(-128, 127)));
    } else if (local == QLatin1String("unsignedByte")) {
        value = QVariant::fromValue(quint8(ranged(0, 255)));
    } else if (local == QLatin1String("unsignedShort")) {
        value = QVariant::fromValue(quint16(ranged(0, USHRT_MAX)));
    } else if (local == QLatin1String("unsignedInt")) {
        value = QVariant::fromValue(quint32(ranged(0, UINT_MAX)));
    } else if (local == QLatin1String("long")) {
        value = text.toLongLong(&ok);
    } else if (local == QLatin1String("unsignedLong")) {
        value = text.toULongLong(&ok);
    } else if (local == QLatin1String("double") || local == QLatin1String("float")) {
        double d = 0;
        ok = parseDouble(text, d);
        value = local == QLatin1String("float") ? QVariant(float(d)) : QVariant(d);
    } else if (local == QLatin1String("boolean")) {
        bool b = false;
        ok = parseBoolean(text, b);
        value = b;
    } else if (local == QLatin1String("dateTime")) {
        // A tick is 100 nanoseconds, so 10,000 make a millisecond. Noon plus .1234567 s is
        // 432,001,234,567 ticks, with a remainder of 4567, so it stays text; plus .123 s the
        // remainder is 0 and a QDateTime holds it exactly.
        XSDateTime d;
        try {
            d.setText(text);
        } catch (const SoapError&) {
            ok = false;
        }
        // A QDateTime holds milliseconds; a finer value keeps its text.
        if (d.ticksOfDay() % 10'000 == 0)
            value = d.dateTime();
        else
            value = QVariant::fromValue(XSValue{local, d.text()});
    } else if (local == QLatin1String("decimal")) {
        try {
            // Kept as text so that no digits are lost to a double. Passing it through XSDecimal
            // checks the form first.
            value = QVariant::fromValue(XSValue{local, XSDecimal(text).text()});
        } catch (const SoapError&) {
            ok = false;
        }
    } else if (local == QLatin1String("base64Binary")) {
        auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        ok = bool(decoded);
        value = *decoded;
    } else {
        // Other schema types are not checked; name and text are kept together so that writeVariant
        // can write them back.
        value = QVariant::fromValue(XSValue{local, text});
    }
    if (!ok)
        fail(QStringLiteral("Valor \"%1\" não é um %2").arg(text, local));
    return value;
}

// Consumes the element and returns null for nil. Nil is tested before entering because skip puts
// the element on the path itself.
std::unique_ptr<Remotable> Reader::readObject(const RemotableClass* cls, const QString& name, int item) {
    if (isNil()) {
        skip();
        return nullptr;
    }
    if (cls == XSDecimal::staticClass() || cls == XSDateTime::staticClass()) {
        enter(name, item);
        const QString text = readText();
        std::unique_ptr<Remotable> value = cls->createInstance();
        try {
            if (cls == XSDecimal::staticClass())
                static_cast<XSDecimal*>(value.get())->setText(text);
            else
                static_cast<XSDateTime*>(value.get())->setText(text);
        } catch (const SoapError& e) {
            // The value class knows only its text; failing here, while the element is still on the
            // path, adds where it stood.
            fail(QString::fromUtf8(e.what()));
        }
        leave();
        return value;
    }
    std::unique_ptr<Remotable> object = cls->createInstance();
    readFields(*object, name, item);
    return object;
}

void Reader::readFields(Remotable& object, const QString& name, int item) {
    enter(name, item);
    readChildren(object);
    leave();
}

// Accepts fields in any order and leaves absent ones as the object had them. Elements with an
// unknown name or a foreign namespace are skipped.
void Reader::readChildren(Remotable& object) {
    const ClassWire& wire = m_cache.of(object.remotableClass());
    int expected = 0;
    while (nextChild()) {
        const std::string_view name = r.name();
        // Fields mostly come in element order: try the next one before the lookup.
        const int index = expected < int(wire.fields.size()) && wire.fields[size_t(expected)].name8 == name
                              ? expected
                              : wire.indexOf(name);
        if (index < 0 || r.namespaceUri() != wire.ns8) {
            skip();
            continue;
        }
        readField(object, index, wire.fields[size_t(index)]);
        // With fields A, B, C and elements A, C, B: A matches at 0, C is not the expected 1 and is
        // looked up as 2, then B is looked up as 1. Order only affects speed.
        expected = index + 1;
    }
}

// The caller has entered the array's element; this consumes its end tag. Elements that are not
// items are skipped and take no slot or number.
RemotableArrayPtr Reader::readArray(const FieldWire& field) {
    const auto* type = static_cast<const ArrayType*>(field.info->type());
    RemotableArrayPtr items = RemotableArray::create(type);
    const TypeInfo* itemType = type->itemType();
    const ValueKind kind = itemType->valueKind();
    int count = 0;
    while (nextChild()) {
        if (r.name() != field.itemName8 || r.namespaceUri() != field.itemNs8) {
            skip();
            continue;
        }
        // Count is the item's number in error paths, starting at 1, while i is its slot, starting
        // at 0. The slot is made before the value is read, so a nil item still holds its place.
        ++count;
        const int i = items->size();
        items->resize(i + 1);
        if (kind == ValueKind::Object) {
            items->setObject(i,
                             readObject(static_cast<const RemotableClass*>(itemType), field.itemName, count));
            continue;
        }
        if (isNil()) {
            skip();
            items->setNil(i);
            continue;
        }
        enter(field.itemName, count);
        switch (kind) {
        case ValueKind::Text:
            items->setText(i, readText());
            break;
        case ValueKind::Int: {
            const std::string_view text = readTextView();
            int value = 0;
            if (!parseInteger(text, value))
                fail(QStringLiteral("Valor \"%1\" não é um int").arg(fromUtf8(text)));
            items->setInteger(i, value);
            break;
        }
        case ValueKind::Enumeration: {
            const std::string_view text = readTextView();
            const std::vector<std::string>& members =
                m_cache.membersOf(static_cast<const EnumType*>(itemType));
            const auto it = std::find(members.begin(), members.end(), text);
            if (it == members.end())
                fail(QStringLiteral("\"%1\" não é um membro de %2").arg(fromUtf8(text), xmlNameOf(itemType)));
            items->setEnumeration(i, int(it - members.begin()));
            break;
        }
        case ValueKind::Variant:
            items->setVariant(i, readVariant());
            break;
        default:
            fail(QStringLiteral("Itens de %1 não podem ser lidos").arg(xmlNameOf(type)));
        }
        leave();
    }
    return items;
}

void Reader::readField(Remotable& object, int index, const FieldWire& field) {
    const FieldInfo& info = *field.info;
    // Tested before the field is entered, since skip adds the element to the path itself.
    if (isNil()) {
        // A nil where the contract allows none is read as an omission.
        if (info.flags() & FlagNillable)
            object.setNil(index);
        skip();
        return;
    }
    switch (info.valueKind()) {
    case ValueKind::Object:
        object.setObject(index, readObject(static_cast<const RemotableClass*>(info.type()), field.name));
        return;
    case ValueKind::Array: {
        // readArray adds only the items to the path, so the array's own element is entered and
        // left around it.
        enter(field.name);
        object.setArray(index, readArray(field));
        leave();
        return;
    }
    default:
        break;
    }
    enter(field.name);
    // Must come before the text is read: the type attribute is on the current start tag, and a
    // variant may hold child elements, which readTextView refuses.
    if (info.valueKind() == ValueKind::Variant) {
        object.setVariant(index, readVariant());
        leave();
        return;
    }
    // The view stays valid through the switch because nothing more is read until the value is
    // stored or the error is raised.
    const std::string_view text = readTextView();
    bool ok = true;
    switch (info.valueKind()) {
    case ValueKind::Text:
        object.setText(index, fromUtf8(text));
        break;
    case ValueKind::Int: {
        int value = 0;
        ok = parseInteger(text, value);
        if (ok)
            object.setInteger(index, value);
        break;
    }
    case ValueKind::Long: {
        qint64 value = 0;
        ok = parseInteger(text, value);
        if (ok)
            object.setLongInteger(index, value);
        break;
    }
    case ValueKind::Double: {
        double value = 0;
        // White space is trimmed first so that the exact comparison with NaN and INF in
        // parseDouble can match.
        ok = parseDouble(fromUtf8(trimmed(text)), value);
        if (ok)
            object.setDouble(index, value);
        break;
    }
    case ValueKind::Boolean: {
        const std::string_view t = trimmed(text);
        ok = t == "true" || t == "1" || t == "false" || t == "0";
        if (ok)
            object.setBoolean(index, t == "true" || t == "1");
        break;
    }
    case ValueKind::Enumeration: {
        const std::vector<std::string>& members =
            m_cache.membersOf(static_cast<const EnumType*>(info.type()));
        const auto it = std::find(members.begin(), members.end(), trimmed(text));
        if (it == members.end())
            fail(QStringLiteral("\"%1\" não é um membro de %2").arg(fromUtf8(text), xmlNameOf(info.type())));
        object.setEnumeration(index, int(it - members.begin()));
        break;
    }
    case ValueKind::Bytes: {
        // Decoding stops at the first invalid character, so damaged data is reported instead of
        // being stored in part.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        ok = bool(decoded);
        if (ok)
            object.setBytes(index, *decoded);
        break;
    }
    default:
        break;
    }
    // The scalar cases only set ok, so that the message is built in one place. The field has not
    // been set when this fails.
    if (!ok)
        fail(QStringLiteral("Valor \"%1\" não é um %2").arg(fromUtf8(text), xmlNameOf(info.type())));
    leave();
}

} // namespace wire

// The object is rendered to a complete document first and then parsed again, so the cost is two
// passes over the text.
void writeObjectElement(QXmlStreamWriter& writer, const QString& ns, const QString& name,
                        const Remotable* object) {
    // Written by our own writer, then handed over token by token: the caller's writer keeps its namespaces.
    QByteArray out;
    wire::XmlWriter xml(out);
    xml.writeNamespace(wire::xsiNamespace8, "i");
    wire::WireCache cache;
    wire::Writer(xml, cache).writeObject(wire::utf8(ns), wire::utf8(name), object);
    xml.writeEndDocument();
    QXmlStreamReader reader(out);
    while (!reader.atEnd()) {
        // The start and end of the inner document are dropped, because the element goes into a
        // document the caller already has under way.
        if (reader.readNext() != QXmlStreamReader::StartDocument &&
            reader.tokenType() != QXmlStreamReader::EndDocument)
            writer.writeCurrentToken(reader);
    }
}

QByteArray objectToXml(const Remotable* object, const QString& ns, const QString& name, bool indent) {
    QByteArray out;
    wire::XmlWriter writer(out);
    writer.setAutoFormatting(indent);
    // Declared before the root is opened, since nil and type attributes deep in the tree are
    // written in this namespace.
    writer.writeNamespace(wire::xsiNamespace8, "i");
    wire::WireCache cache;
    wire::Writer(writer, cache).writeObject(wire::utf8(ns), wire::utf8(name), object);
    writer.writeEndDocument();
    // The buffer grew by doubling: what it holds beyond the document goes back.
    out.squeeze();
    return out;
}

// Returns null when the root element is nil, and throws DecodeError for malformed or unsuitable
// input. The root's name is not compared with anything; it only starts the error path.
std::unique_ptr<Remotable> objectFromXml(const QByteArray& xml, const RemotableClass* cls,
                                         const XmlLimits& limits) {
    wire::WireCache cache;
    wire::Reader in(std::string_view(xml.constData(), size_t(xml.size())), cache, limits);
    // Checked before the first token is read, so an oversized document is refused without parsing
    // its content.
    if (xml.size() > limits.maxBytes)
        in.fail(QStringLiteral("Documento de %1 bytes, além do limite de %2")
                    .arg(xml.size())
                    .arg(limits.maxBytes));
    if (!in.nextChild())
        in.fail(QStringLiteral("Documento sem elemento"));
    std::unique_ptr<Remotable> object = in.readObject(cls, wire::fromUtf8(in.xml().name()));
    // Reads on to the end, so that a syntax error after the root element is still reported instead
    // of passing unseen.
    while (in.next() != wire::Reader::Token::EndDocument) {
    }
    return object;
}

} // namespace corvanta::soap
