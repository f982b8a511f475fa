/*
 * Writes the WSDL 1.1 description of one registered interface, with a document/literal SOAP
 * binding over HTTP. WsdlWriter::write() first lets Walk follow every parameter and result type to
 * learn the namespaces, item names and types involved, then assigns prefixes, and only then
 * writes. That order matters, because the root element declares all prefixes and the type
 * references rely on them. The schemas come first, followed by messages, port type, binding and
 * service, which refer to each other by names built from the interface and operation names. A name
 * changed in one section has to change in the sections that refer to it.
 */
#include <corvanta/soap/remotable.h>
#include <corvanta/soap/wsdl.h>
#include <corvanta/soap/xml.h>

#include <QMap>
#include <QSet>
#include <QXmlStreamWriter>

#include <vector>

namespace corvanta::soap {

namespace {

const QString wsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString soapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");

// What the operations of one interface reach, grouped by namespace in first-reached order.
class Walk {
public:
    std::vector<const TypeInfo*> types; // contracts, enumerations, arrays, in first-reached order
    // A schema type has one definition, so an array type can have only one item name, however many
    // fields use it.
    QHash<const ArrayType*, QString> itemNames;
    QStringList namespaces;

    // Goes depth first through item types and fields. Scalars, XSDecimal and XSDateTime are left
    // out because typeRef() maps them to XML Schema's own types, which need no definition.
    void reach(const TypeInfo* type, const QString& itemName = {}) {
        if (type->kind() == TypeKind::Scalar || type == XSDecimal::staticClass() ||
            type == XSDateTime::staticClass())
            return;
        if (type->kind() == TypeKind::Array) {
            const auto* array = static_cast<const ArrayType*>(type);
            // Done before the test for types already seen, so an array first reached without an
            // item name can still get one from a later field. The first name that is not empty
            // wins.
            if (!itemName.isEmpty() && !itemNames.contains(array))
                itemNames.insert(array, itemName);
        }
        if (m_seen.contains(type))
            return;
        // Marked before going deeper, so a class that has a field of its own type, directly or
        // through others, does not recurse without end.
        m_seen.insert(type);
        const QString ns = xmlNamespaceOf(type);
        if (!namespaces.contains(ns))
            namespaces << ns;
        types.push_back(type);
        if (type->kind() == TypeKind::Array) {
            const auto* array = static_cast<const ArrayType*>(type);
            // A byte array is written as base64 text, so its item type never appears in the
            // schema.
            if (!array->isByteStream())
                reach(array->itemType());
        } else if (type->kind() == TypeKind::Class) {
            const auto* cls = static_cast<const RemotableClass*>(type);
            for (int i = 0; i < cls->fieldCount(); ++i) {
                const FieldInfo& f = cls->field(i);
                // The item name is looked up for every field, whatever its type; reach() uses it
                // only for arrays.
                reach(f.type(),
                      infoValue(remotableTypeRegistry().externalPropName(cls, f.name()), u"ArrayItemName"));
            }
        }
    }

private:
    QSet<const TypeInfo*> m_seen;
};

// Serves one write() call, which fills m_walk and m_prefixes for the helpers to read. It keeps
// references to the stream and the entry, so both must outlive it.
class WsdlWriter {
public:
    WsdlWriter(QXmlStreamWriter& writer, const InterfaceEntry& entry) : w(writer), m_entry(entry) {}

    void write(const QString& url);

private:
    // Gives an empty string for a namespace without a prefix, so m_prefixes must be filled before
    // any type reference is written.
    QString prefix(const QString& ns) const { return m_prefixes.value(ns); }
    QString typeRef(const TypeInfo* type) const;
    void element(const QString& name, const TypeInfo* type, int flags, bool many = false);
    void writeType(const TypeInfo* type);
    QString itemName(const ArrayType* array) const;

    QXmlStreamWriter& w;
    const InterfaceEntry& m_entry;
    Walk m_walk;
    QHash<QString, QString> m_prefixes;
};

// Builds the qualified name as plain text, since the stream writer does not resolve prefixes
// inside attribute values. The prefix must therefore be one that write() declares on the root: a
// type Order in the namespace with prefix q2 becomes q2:Order. A scalar's name is used as it is
// and so has to be a name XML Schema knows.
QString WsdlWriter::typeRef(const TypeInfo* type) const {
    if (type->kind() == TypeKind::Scalar)
        return QStringLiteral("xs:") + type->name();
    if (type == XSDecimal::staticClass())
        return QStringLiteral("xs:decimal");
    if (type == XSDateTime::staticClass())
        return QStringLiteral("xs:dateTime");
    return prefix(xmlNamespaceOf(type)) + QLatin1Char(':') + xmlNameOf(type);
}

// The name recorded by the walk goes first; without one, items are called after their type.
QString WsdlWriter::itemName(const ArrayType* array) const {
    const QString name = m_walk.itemNames.value(array);
    return name.isEmpty() ? xmlNameOf(array->itemType()) : name;
}

// Writes one element declaration. Where minOccurs or maxOccurs is left out, XML Schema takes 1, so
// flags of 0 without many mean exactly one element that may not be nil.
void WsdlWriter::element(const QString& name, const TypeInfo* type, int flags, bool many) {
    w.writeEmptyElement(QString::fromUtf16(xmlSchemaNamespace), QStringLiteral("element"));
    if (flags & FlagOptional)
        w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    if (many)
        w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    w.writeAttribute(QStringLiteral("name"), name);
    if (flags & FlagNillable)
        w.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
    w.writeAttribute(QStringLiteral("type"), typeRef(type));
}

// Writes one named definition. Scalars and interfaces have none and fall to the default branch.
void WsdlWriter::writeType(const TypeInfo* type) {
    const QString xs = QString::fromUtf16(xmlSchemaNamespace);
    const QString name = xmlNameOf(type);
    switch (type->kind()) {
    case TypeKind::Enumeration: {
        w.writeStartElement(xs, QStringLiteral("simpleType"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeStartElement(xs, QStringLiteral("restriction"));
        w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
        for (const QString& member : static_cast<const EnumType*>(type)->members()) {
            w.writeEmptyElement(xs, QStringLiteral("enumeration"));
            w.writeAttribute(QStringLiteral("value"), member);
        }
        w.writeEndElement();
        w.writeEndElement();
        break;
    }
    case TypeKind::Array: {
        const auto* array = static_cast<const ArrayType*>(type);
        // A byte array is a single base64 value, so it becomes a simple type instead of a sequence
        // of items.
        if (array->isByteStream()) {
            w.writeStartElement(xs, QStringLiteral("simpleType"));
            w.writeAttribute(QStringLiteral("name"), name);
            w.writeEmptyElement(xs, QStringLiteral("restriction"));
            w.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:base64Binary"));
            w.writeEndElement();
            break;
        }
        // Only items that can be missing as a value may be nil: objects, texts and variants. An
        // array of Int thus gets items with minOccurs 0 and no nillable attribute, an array of
        // Text gets both.
        const ValueKind kind = array->itemType()->valueKind();
        const bool nillable =
            kind == ValueKind::Object || kind == ValueKind::Text || kind == ValueKind::Variant;
        w.writeStartElement(xs, QStringLiteral("complexType"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeStartElement(xs, QStringLiteral("sequence"));
        element(itemName(array), array->itemType(), FlagOptional | (nillable ? FlagNillable : 0), true);
        w.writeEndElement();
        w.writeEndElement();
        break;
    }
    case TypeKind::Class: {
        const auto* cls = static_cast<const RemotableClass*>(type);
        w.writeStartElement(xs, QStringLiteral("complexType"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeStartElement(xs, QStringLiteral("sequence"));
        // fieldCount() and field() include the ancestors, so inherited fields are written out
        // here, first, and no schema extension refers to the parent. A parent with two fields and
        // a subclass with three give five elements.
        for (int i = 0; i < cls->fieldCount(); ++i) {
            const FieldInfo& f = cls->field(i);
            element(f.name(), f.type(), f.flags());
        }
        w.writeEndElement();
        w.writeEndElement();
        break;
    }
    default:
        break;
    }
}

// Produces the whole document in one pass over the stream, so every start element needs its
// matching end in the right order.
void WsdlWriter::write(const QString& url) {
    const QString xs = QString::fromUtf16(xmlSchemaNamespace);
    const QString& tns = m_entry.nameSpace;
    const QString iface = m_entry.type->name();
    for (const MethodType& m : m_entry.type->methods()) {
        // The registry may have no entry for an operation or a parameter; both lookups then fall
        // back to defaults instead of failing.
        const MethodEntry* reg = m_entry.method(m.name);
        for (const ParameterType& p : m.parameters) {
            const ParamEntry* preg = reg ? reg->param(p.name) : nullptr;
            m_walk.reach(p.type, preg ? infoValue(preg->info, u"ArrayItemName") : QString());
        }
        // Passes no item name, so an array seen only as a result has its items called after their
        // type.
        m_walk.reach(m.resultType);
    }
    QStringList all = m_walk.namespaces;
    all.removeAll(tns);
    // The service's own namespace has the fixed prefix tns and is taken out before numbering. With
    // two others, A and B, reached in that order, A gets q1 and B gets q2.
    m_prefixes.insert(tns, QStringLiteral("tns"));
    for (int i = 0; i < all.size(); ++i)
        m_prefixes.insert(all.at(i), QStringLiteral("q%1").arg(i + 1));

    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Namespaces written before a start element are declared on that element, here the root, so
    // the prefixes hold in the whole document.
    w.writeNamespace(wsdlNs, QStringLiteral("wsdl"));
    w.writeNamespace(soapNs, QStringLiteral("soap"));
    w.writeNamespace(xs, QStringLiteral("xs"));
    w.writeNamespace(tns, QStringLiteral("tns"));
    for (const QString& ns : all)
        w.writeNamespace(ns, prefix(ns));
    w.writeStartElement(wsdlNs, QStringLiteral("definitions"));
    w.writeAttribute(QStringLiteral("name"), m_entry.type->unitName());
    w.writeAttribute(QStringLiteral("targetNamespace"), tns);

    w.writeStartElement(wsdlNs, QStringLiteral("types"));
    // The service's own schema: the wrapper elements of every operation.
    w.writeStartElement(xs, QStringLiteral("schema"));
    w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    w.writeAttribute(QStringLiteral("targetNamespace"), tns);
    // The imports give no schemaLocation, because the imported schemas stand in this same
    // document.
    for (const QString& ns : all) {
        w.writeEmptyElement(xs, QStringLiteral("import"));
        w.writeAttribute(QStringLiteral("namespace"), ns);
    }
    for (const MethodType& m : m_entry.type->methods()) {
        const MethodEntry* reg = m_entry.method(m.name);
        w.writeStartElement(xs, QStringLiteral("element"));
        w.writeAttribute(QStringLiteral("name"), m.name);
        w.writeStartElement(xs, QStringLiteral("complexType"));
        w.writeStartElement(xs, QStringLiteral("sequence"));
        for (const ParameterType& p : m.parameters) {
            const ParamEntry* preg = reg ? reg->param(p.name) : nullptr;
            // Every parameter may be left out; whether it may be nil depends on its registered
            // flags, and an unregistered one may not.
            element(p.name, p.type, FlagOptional | (preg ? preg->flags & FlagNillable : 0));
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        // Without a registered ReturnName, the operation GetOrder returns an element named
        // GetOrderResult.
        QString resultName = reg ? infoValue(reg->info, u"ReturnName") : QString();
        if (resultName.isEmpty())
            resultName = m.name + QStringLiteral("Result");
        const ParamEntry* rreg = reg ? reg->param(resultName) : nullptr;
        w.writeStartElement(xs, QStringLiteral("element"));
        // The output message below refers to this element by the same Response suffix.
        w.writeAttribute(QStringLiteral("name"), m.name + QStringLiteral("Response"));
        w.writeStartElement(xs, QStringLiteral("complexType"));
        w.writeStartElement(xs, QStringLiteral("sequence"));
        // The default is the reverse of the parameters': a result that is not registered may be
        // nil, a registered one only when its flags say so.
        element(resultName, m.resultType, FlagOptional | (rreg ? rreg->flags & FlagNillable : FlagNillable));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    // One schema per namespace of the types reached.
    for (const QString& ns : all) {
        w.writeStartElement(xs, QStringLiteral("schema"));
        w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
        w.writeAttribute(QStringLiteral("targetNamespace"), ns);
        // Each schema imports all the others in the list without checking which it uses, so a
        // field may refer to a type in any of them.
        for (const QString& other : all) {
            if (other == ns)
                continue;
            w.writeEmptyElement(xs, QStringLiteral("import"));
            w.writeAttribute(QStringLiteral("namespace"), other);
        }
        // Filtering the full list for each namespace keeps the types in the order in which the
        // walk reached them.
        for (const TypeInfo* type : m_walk.types) {
            if (xmlNamespaceOf(type) == ns)
                writeType(type);
        }
        w.writeEndElement();
    }
    w.writeEndElement(); // types

    // Each operation gets two messages. For GetOrder on IOrders these are
    // IOrders_GetOrder_InputMessage, whose part is the element tns:GetOrder, and
    // IOrders_GetOrder_OutputMessage with tns:GetOrderResponse.
    for (const MethodType& m : m_entry.type->methods()) {
        for (const char* const direction : {"Input", "Output"}) {
            const bool in = direction[0] == 'I';
            w.writeStartElement(wsdlNs, QStringLiteral("message"));
            w.writeAttribute(QStringLiteral("name"),
                             QStringLiteral("%1_%2_%3Message").arg(iface, m.name, direction));
            w.writeEmptyElement(wsdlNs, QStringLiteral("part"));
            w.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
            w.writeAttribute(QStringLiteral("element"),
                             QStringLiteral("tns:") + m.name + (in ? QString() : QStringLiteral("Response")));
            w.writeEndElement();
        }
    }
    // The message names are put together again here and must match those written just above.
    w.writeStartElement(wsdlNs, QStringLiteral("portType"));
    w.writeAttribute(QStringLiteral("name"), iface);
    for (const MethodType& m : m_entry.type->methods()) {
        w.writeStartElement(wsdlNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), m.name);
        w.writeEmptyElement(wsdlNs, QStringLiteral("input"));
        w.writeAttribute(QStringLiteral("message"),
                         QStringLiteral("tns:%1_%2_InputMessage").arg(iface, m.name));
        w.writeEmptyElement(wsdlNs, QStringLiteral("output"));
        w.writeAttribute(QStringLiteral("message"),
                         QStringLiteral("tns:%1_%2_OutputMessage").arg(iface, m.name));
        w.writeEndElement();
    }
    w.writeEndElement();

    // Shared by the binding and the service's port, which refers to it with the tns prefix.
    const QString bindingName = QStringLiteral("BasicHttpBinding_") + iface;
    w.writeStartElement(wsdlNs, QStringLiteral("binding"));
    w.writeAttribute(QStringLiteral("name"), bindingName);
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + iface);
    w.writeEmptyElement(soapNs, QStringLiteral("binding"));
    w.writeAttribute(QStringLiteral("transport"), QStringLiteral("http://schemas.xmlsoap.org/soap/http"));
    for (const MethodType& m : m_entry.type->methods()) {
        w.writeStartElement(wsdlNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), m.name);
        w.writeEmptyElement(soapNs, QStringLiteral("operation"));
        // Asks the registry for the action rather than building it here, so the document states
        // what the registry holds for this operation.
        w.writeAttribute(QStringLiteral("soapAction"), invokableRegistry().soapAction(m_entry.type, m.name));
        // With document style and literal use, the SOAP body holds the wrapper element exactly as
        // the schema declares it.
        w.writeAttribute(QStringLiteral("style"), QStringLiteral("document"));
        for (const char* const direction : {"input", "output"}) {
            w.writeStartElement(wsdlNs, QString::fromLatin1(direction));
            w.writeEmptyElement(soapNs, QStringLiteral("body"));
            w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    // Joins the binding to the address the caller gave; the url is not checked, only escaped as an
    // attribute value.
    w.writeStartElement(wsdlNs, QStringLiteral("service"));
    w.writeAttribute(QStringLiteral("name"), m_entry.type->unitName());
    w.writeStartElement(wsdlNs, QStringLiteral("port"));
    w.writeAttribute(QStringLiteral("name"), bindingName);
    w.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:") + bindingName);
    w.writeEmptyElement(soapNs, QStringLiteral("address"));
    w.writeAttribute(QStringLiteral("location"), url);
    w.writeEndElement();
    w.writeEndElement();

    w.writeEndElement(); // definitions
    w.writeEndDocument();
}

} // namespace

// The writer works straight into out, and the temporary WsdlWriter lasts for this one call, so
// each export starts with an empty walk and no prefixes.
QByteArray exportWsdl(const InterfaceEntry& entry, const QString& url) {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    WsdlWriter(writer, entry).write(url);
    return out;
}

} // namespace corvanta::soap
