#include "state_p.h"
#include "wire_p.h"

#include <corvanta/soap/registry.h>

#include <QBuffer>
#include <QDateTime>

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace corvanta::soap {

namespace {

const QString& xsiNs() {
    static const QString ns = QString::fromUtf16(xmlSchemaInstanceNamespace);
    return ns;
}

const QString& xsNs() {
    static const QString ns = QString::fromUtf16(xmlSchemaNamespace);
    return ns;
}

} // namespace

DecodeError::DecodeError(const QString& reason, const QString& path, qint64 line, qint64 column)
    : SoapError(
          QStringLiteral("%1 (elemento %2, linha %3, coluna %4)").arg(reason, path).arg(line).arg(column)),
      m_reason(reason), m_path(path), m_line(line), m_column(column) {}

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

const ClassWire& WireCache::of(const RemotableClass* cls) {
    auto it = m_classes.constFind(cls);
    if (it != m_classes.constEnd())
        return *it;
    ClassWire wire;
    wire.ns = xmlNamespaceOf(cls);
    const RemotableTypeRegistry& registry = remotableTypeRegistry();
    const int count = cls->fieldCount();
    wire.fields.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const FieldInfo& info = cls->field(i);
        FieldWire field;
        field.name = info.name();
        field.info = &info;
        if (info.valueKind() == ValueKind::Array) {
            const auto* array = static_cast<const ArrayType*>(info.type());
            field.itemName = infoValue(registry.externalPropName(cls, info.name()), u"ArrayItemName");
            if (field.itemName.isEmpty())
                field.itemName = defaultItemName(array);
            field.itemNs = xmlNamespaceOf(array);
        }
        wire.byName.insert(field.name, i);
        wire.fields.push_back(std::move(field));
    }
    return *m_classes.insert(cls, std::move(wire));
}

void WireCache::add(const RemotableClass* cls, ClassWire wire) {
    m_classes.insert(cls, std::move(wire));
}

QString doubleText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString floatText(float value) {
    if (std::isnan(value) || std::isinf(value))
        return doubleText(value);
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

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

void Writer::writeNil() {
    w.writeAttribute(xsiNs(), QStringLiteral("nil"), QStringLiteral("true"));
}

void Writer::writeObject(const QString& ns, const QString& name, const Remotable* object) {
    w.writeStartElement(ns, name);
    if (!object) {
        writeNil();
    } else if (object->remotableClass() == XSDecimal::staticClass()) {
        w.writeCharacters(static_cast<const XSDecimal*>(object)->text());
    } else if (object->remotableClass() == XSDateTime::staticClass()) {
        w.writeCharacters(static_cast<const XSDateTime*>(object)->text());
    } else {
        const bool declared = declare(m_cache.of(object->remotableClass()).ns);
        writeFields(*object);
        w.writeEndElement();
        undo(declared);
        return;
    }
    w.writeEndElement();
}

bool Writer::declare(const QString& ns) {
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
        if (object.isStored(i))
            writeField(object, i, wire.fields[size_t(i)], wire.ns);
    }
}

void Writer::writeVariant(const QVariant& value) {
    QString type;
    QString text;
    const int id = value.typeId();
    if (id == qMetaTypeId<RemotablePtr>()) {
        const RemotablePtr object = value.value<RemotablePtr>();
        if (!object) {
            writeNil();
            return;
        }
        const RemotableClass* cls = object->remotableClass();
        if (cls == XSDecimal::staticClass() || cls == XSDateTime::staticClass()) {
            const bool decimal = cls == XSDecimal::staticClass();
            w.writeNamespace(xsNs(), QStringLiteral("xs"));
            w.writeAttribute(xsiNs(), QStringLiteral("type"),
                             decimal ? QStringLiteral("xs:decimal") : QStringLiteral("xs:dateTime"));
            w.writeCharacters(decimal ? static_cast<const XSDecimal*>(object.get())->text()
                                      : static_cast<const XSDateTime*>(object.get())->text());
            return;
        }
        // The contract's namespace gets its own prefix here, so that xsi:type can name it.
        const ClassWire& wire = m_cache.of(cls);
        w.writeNamespace(wire.ns, QStringLiteral("t"));
        w.writeAttribute(xsiNs(), QStringLiteral("type"), QStringLiteral("t:") + xmlNameOf(cls));
        m_declared.push_back(wire.ns);
        writeFields(*object);
        m_declared.pop_back();
        return;
    }
    if (id == qMetaTypeId<XSValue>()) {
        const XSValue v = value.value<XSValue>();
        type = v.type;
        text = v.text;
    } else {
        switch (id) {
        case QMetaType::Int:
            type = QStringLiteral("int");
            text = QString::number(value.toInt());
            break;
        case QMetaType::Short:
            type = QStringLiteral("short");
            text = QString::number(value.toInt());
            break;
        case QMetaType::SChar:
        case QMetaType::Char:
            type = QStringLiteral("byte");
            text = QString::number(value.toInt());
            break;
        case QMetaType::UChar:
            type = QStringLiteral("unsignedByte");
            text = QString::number(value.toUInt());
            break;
        case QMetaType::UShort:
            type = QStringLiteral("unsignedShort");
            text = QString::number(value.toUInt());
            break;
        case QMetaType::UInt:
            type = QStringLiteral("unsignedInt");
            text = QString::number(value.toUInt());
            break;
        case QMetaType::LongLong:
        case QMetaType::Long:
            type = QStringLiteral("long");
            text = QString::number(value.toLongLong());
            break;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            type = QStringLiteral("unsignedLong");
            text = QString::number(value.toULongLong());
            break;
        case QMetaType::Double:
            type = QStringLiteral("double");
            text = doubleText(value.toDouble());
            break;
        case QMetaType::Float:
            type = QStringLiteral("float");
            text = floatText(value.toFloat());
            break;
        case QMetaType::Bool:
            type = QStringLiteral("boolean");
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case QMetaType::QDateTime: {
            type = QStringLiteral("dateTime");
            XSDateTime d(value.toDateTime());
            text = d.text();
            break;
        }
        case QMetaType::QByteArray:
            type = QStringLiteral("base64Binary");
            text = QString::fromLatin1(value.toByteArray().toBase64());
            break;
        default:
            type = QStringLiteral("string");
            text = value.toString();
            break;
        }
    }
    w.writeNamespace(xsNs(), QStringLiteral("xs"));
    w.writeAttribute(xsiNs(), QStringLiteral("type"), QStringLiteral("xs:") + type);
    w.writeCharacters(text);
}

void Writer::writeArray(const QString& ns, const QString& name, const FieldWire& field,
                        const RemotableArray* items) {
    w.writeStartElement(ns, name);
    if (!items) {
        writeNil();
        w.writeEndElement();
        return;
    }
    const bool declared = declare(field.itemNs);
    const auto* itemType = items->type()->itemType();
    const ValueKind kind = itemType->valueKind();
    for (int i = 0; i < items->size(); ++i) {
        if (kind == ValueKind::Object) {
            writeObject(field.itemNs, field.itemName, items->object(i));
            continue;
        }
        w.writeStartElement(field.itemNs, field.itemName);
        if (items->isNil(i)) {
            writeNil();
        } else {
            switch (kind) {
            case ValueKind::Text:
                w.writeCharacters(items->text(i));
                break;
            case ValueKind::Int:
                w.writeCharacters(QString::number(items->integer(i)));
                break;
            case ValueKind::Enumeration:
                w.writeCharacters(
                    static_cast<const EnumType*>(itemType)->members().at(items->enumeration(i)));
                break;
            case ValueKind::Variant:
                writeVariant(items->variant(i));
                break;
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

void Writer::writeField(const Remotable& object, int index, const FieldWire& field, const QString& ns) {
    const FieldInfo& info = *field.info;
    if (object.isNil(index)) {
        w.writeStartElement(ns, field.name);
        writeNil();
        w.writeEndElement();
        return;
    }
    switch (info.valueKind()) {
    case ValueKind::Object:
        writeObject(ns, field.name, object.object(index));
        return;
    case ValueKind::Array:
        writeArray(ns, field.name, field, object.array(index).get());
        return;
    default:
        break;
    }
    w.writeStartElement(ns, field.name);
    switch (info.valueKind()) {
    case ValueKind::Text:
        w.writeCharacters(object.text(index));
        break;
    case ValueKind::Int:
        w.writeCharacters(QString::number(object.integer(index)));
        break;
    case ValueKind::Long:
        w.writeCharacters(QString::number(object.longInteger(index)));
        break;
    case ValueKind::Double:
        w.writeCharacters(doubleText(object.doubleValue(index)));
        break;
    case ValueKind::Boolean:
        w.writeCharacters(object.boolean(index) ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case ValueKind::Enumeration:
        w.writeCharacters(object.enumerationName(index));
        break;
    case ValueKind::Variant: {
        const QVariant value = object.variant(index);
        if (value.isValid())
            writeVariant(value);
        else
            writeNil();
        break;
    }
    case ValueKind::Bytes:
        w.writeCharacters(QString::fromLatin1(object.bytes(index).toBase64()));
        break;
    default:
        break;
    }
    w.writeEndElement();
}

QXmlStreamReader::TokenType Reader::next() {
    const QXmlStreamReader::TokenType token = r.readNext();
    if (token == QXmlStreamReader::Invalid) {
        if (r.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            fail(QStringLiteral("Documento XML incompleto"));
        fail(QStringLiteral("XML inválido: %1").arg(r.errorString()));
    }
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        fail(QStringLiteral("DTD e entidades não são aceitos"));
    return token;
}

QString Reader::path() const {
    QString out;
    for (const Step& step : m_path) {
        out += QLatin1Char('/') + step.name;
        if (step.item)
            out += QStringLiteral("[%1]").arg(step.item);
    }
    return out.isEmpty() ? QStringLiteral("/") : out;
}

void Reader::fail(const QString& reason) const {
    throw DecodeError(reason, path(), r.lineNumber(), r.columnNumber());
}

void Reader::enter(const QString& name, int item) {
    m_path.push_back({name, item});
    if (r.tokenType() == QXmlStreamReader::StartElement) {
        QXmlStreamNamespaceDeclarations declarations = r.namespaceDeclarations();
        if (!declarations.isEmpty())
            m_scopes.emplace_back(m_path.size(), std::move(declarations));
    }
    if (int(m_path.size()) > m_limits.maxDepth)
        fail(QStringLiteral("Aninhamento além de %1 níveis").arg(m_limits.maxDepth));
}

void Reader::leave() {
    if (!m_scopes.empty() && m_scopes.back().first == m_path.size())
        m_scopes.pop_back();
    m_path.pop_back();
}

bool Reader::resolve(QStringView prefix, QString& ns) const {
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        for (const QXmlStreamNamespaceDeclaration& d : it->second) {
            if (d.prefix() == prefix) {
                ns = d.namespaceUri().toString();
                return true;
            }
        }
    }
    return false;
}

bool Reader::nextChild() {
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
            return false;
        case QXmlStreamReader::Characters:
            if (!r.isWhitespace())
                fail(QStringLiteral("Texto inesperado entre elementos"));
            break;
        default:
            break;
        }
    }
}

void Reader::skip() {
    // Counted here rather than by skipCurrentElement() so that the depth cap also holds inside what is
    // skipped.
    const size_t base = m_path.size();
    enter(r.name().toString());
    while (m_path.size() > base) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            enter(r.name().toString());
            break;
        case QXmlStreamReader::EndElement:
            leave();
            break;
        case QXmlStreamReader::EndDocument:
            fail(QStringLiteral("Documento XML incompleto"));
        default:
            break;
        }
    }
}

bool Reader::isNil() const {
    const QStringView nil = r.attributes().value(xsiNs(), QLatin1String("nil"));
    return nil == u"true" || nil == u"1";
}

QString Reader::readText() {
    QString text;
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::Characters:
            // Mostly one piece: taken at its size, where appending would leave room to grow in every value.
            if (text.isEmpty())
                text = r.text().toString();
            else
                text += r.text();
            break;
        case QXmlStreamReader::EndElement:
            if (text.capacity() > text.size())
                text.squeeze();
            return text;
        case QXmlStreamReader::StartElement:
            fail(QStringLiteral("Elemento inesperado dentro de um valor simples"));
        default:
            break;
        }
    }
}

QVariant Reader::readVariant() {
    const QStringView typeName = r.attributes().value(xsiNs(), QLatin1String("type"));
    QString local;
    QString ns;
    if (!typeName.isEmpty()) {
        const qsizetype colon = typeName.indexOf(u':');
        const QStringView prefix = colon < 0 ? QStringView() : typeName.left(colon);
        local = (colon < 0 ? typeName : typeName.mid(colon + 1)).toString();
        // A prefix no element in scope declares names one of the XML Schema's own types, as lenient
        // stacks take it.
        if (!resolve(prefix, ns))
            ns = xsNs();
    }
    if (!local.isEmpty() && ns != xsNs()) {
        const RemotableClass* cls = remotableTypeRegistry().findClass(ns, local);
        if (!cls)
            fail(QStringLiteral("Tipo {%1}%2 desconhecido").arg(ns, local));
        RemotablePtr object(cls->createInstance());
        readChildren(*object);
        return QVariant::fromValue(object);
    }
    const QString text = readText();
    if (local.isEmpty() || local == QLatin1String("string"))
        return text;
    bool ok = true;
    QVariant value;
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
        value = QVariant::fromValue(XSValue{local, text});
    }
    if (!ok)
        fail(QStringLiteral("Valor \"%1\" não é um %2").arg(text, local));
    return value;
}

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

void Reader::readChildren(Remotable& object) {
    const ClassWire& wire = m_cache.of(object.remotableClass());
    int expected = 0;
    while (nextChild()) {
        int index = -1;
        const QStringView name = r.name();
        // Fields mostly come in element order: try the next one before the lookup.
        if (expected < int(wire.fields.size()) && wire.fields[size_t(expected)].name == name)
            index = expected;
        else
            index = wire.byName.value(name.toString(), -1);
        if (index < 0 || r.namespaceUri() != wire.ns) {
            skip();
            continue;
        }
        readField(object, index, wire.fields[size_t(index)]);
        expected = index + 1;
    }
}

RemotableArrayPtr Reader::readArray(const FieldWire& field) {
    const auto* type = static_cast<const ArrayType*>(field.info->type());
    RemotableArrayPtr items = RemotableArray::create(type);
    const TypeInfo* itemType = type->itemType();
    const ValueKind kind = itemType->valueKind();
    int count = 0;
    while (nextChild()) {
        if (r.name() != field.itemName || r.namespaceUri() != field.itemNs) {
            skip();
            continue;
        }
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
            bool ok = false;
            const QString text = readText();
            const int value = text.toInt(&ok);
            if (!ok)
                fail(QStringLiteral("Valor \"%1\" não é um int").arg(text));
            items->setInteger(i, value);
            break;
        }
        case ValueKind::Enumeration: {
            const QString text = readText();
            const int ordinal = static_cast<const EnumType*>(itemType)->memberIndex(text);
            if (ordinal < 0)
                fail(QStringLiteral("\"%1\" não é um membro de %2").arg(text, xmlNameOf(itemType)));
            items->setEnumeration(i, ordinal);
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
        enter(field.name);
        object.setArray(index, readArray(field));
        leave();
        return;
    }
    default:
        break;
    }
    enter(field.name);
    if (info.valueKind() == ValueKind::Variant) {
        object.setVariant(index, readVariant());
        leave();
        return;
    }
    const QString text = readText();
    bool ok = true;
    switch (info.valueKind()) {
    case ValueKind::Text:
        object.setText(index, text);
        break;
    case ValueKind::Int: {
        const int value = text.trimmed().toInt(&ok);
        if (ok)
            object.setInteger(index, value);
        break;
    }
    case ValueKind::Long: {
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (ok)
            object.setLongInteger(index, value);
        break;
    }
    case ValueKind::Double: {
        double value = 0;
        ok = parseDouble(QStringView(text).trimmed(), value);
        if (ok)
            object.setDouble(index, value);
        break;
    }
    case ValueKind::Boolean: {
        bool value = false;
        ok = parseBoolean(QStringView(text).trimmed(), value);
        if (ok)
            object.setBoolean(index, value);
        break;
    }
    case ValueKind::Enumeration: {
        const int ordinal = static_cast<const EnumType*>(info.type())->memberIndex(text.trimmed());
        if (ordinal < 0)
            fail(QStringLiteral("\"%1\" não é um membro de %2").arg(text, xmlNameOf(info.type())));
        object.setEnumeration(index, ordinal);
        break;
    }
    case ValueKind::Bytes: {
        auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        ok = bool(decoded);
        if (ok)
            object.setBytes(index, *decoded);
        break;
    }
    default:
        break;
    }
    if (!ok)
        fail(QStringLiteral("Valor \"%1\" não é um %2").arg(text, xmlNameOf(info.type())));
    leave();
}

} // namespace wire

void writeObjectElement(QXmlStreamWriter& writer, const QString& ns, const QString& name,
                        const Remotable* object) {
    wire::WireCache cache;
    wire::Writer(writer, cache).writeObject(ns, name, object);
}

QByteArray objectToXml(const Remotable* object, const QString& ns, const QString& name, bool indent) {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(indent);
    writer.writeNamespace(xsiNs(), QStringLiteral("i"));
    writeObjectElement(writer, ns, name, object);
    writer.writeEndDocument();
    return out;
}

std::unique_ptr<Remotable> objectFromXml(const QByteArray& xml, const RemotableClass* cls,
                                         const XmlLimits& limits) {
    wire::ByteSource source(xml);
    QXmlStreamReader reader(source.device());
    wire::WireCache cache;
    wire::Reader in(reader, cache, limits);
    if (xml.size() > limits.maxBytes)
        in.fail(QStringLiteral("Documento de %1 bytes, além do limite de %2")
                    .arg(xml.size())
                    .arg(limits.maxBytes));
    if (!in.nextChild())
        in.fail(QStringLiteral("Documento sem elemento"));
    std::unique_ptr<Remotable> object = in.readObject(cls, reader.name().toString());
    while (in.next() != QXmlStreamReader::EndDocument) {
    }
    return object;
}

} // namespace corvanta::soap
