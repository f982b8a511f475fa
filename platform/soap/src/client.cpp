/*
 * Runs one operation of a registered interface as a blocking SOAP 1.1 exchange. operation() turns
 * the parameter list into a one-off class with a single object of it, so parameters are stored,
 * read and written like the fields of a contract. The caller fills that object, and call() then
 * writes it with requestXml(), posts it through the transport and hands the body to
 * decodeResponse(). parameterWire() gives the parameters their XML names for both writing requests
 * and setParameterXml(). A failure leaves as a SoapFault, a TransportError or a DecodeError,
 * depending on how far the exchange got.
 */
#include "wire_p.h"

#include <corvanta/soap/client.h>

namespace corvanta::soap {

namespace {

// The wire of an operation's parameter list: the wrapper's children are in the service namespace; array
// parameters carry their item names in their registration's information text.
wire::ClassWire parameterWire(const OperationCall& call) {
    wire::ClassWire wire;
    wire.ns = call.interfaceEntry().nameSpace;
    wire.ns8 = wire::utf8(wire.ns);
    // Null when the interface has no entry for the method; array items then get their default
    // names below.
    const MethodEntry* entry = call.interfaceEntry().method(call.method().name);
    const RemotableClass* cls = call.parameters().remotableClass();
    for (int i = 0; i < cls->fieldCount(); ++i) {
        const FieldInfo& info = cls->field(i);
        wire::FieldWire field;
        field.name = info.name();
        // Points into the call's own class, so the returned wire must not outlive that class.
        field.info = &info;
        if (info.valueKind() == ValueKind::Array) {
            const auto* array = static_cast<const ArrayType*>(info.type());
            const ParamEntry* reg = entry ? entry->param(info.name()) : nullptr;
            field.itemName = reg ? infoValue(reg->info, u"ArrayItemName") : QString();
            if (field.itemName.isEmpty())
                field.itemName = wire::defaultItemName(array);
            field.itemNs = xmlNamespaceOf(array);
        }
        wire::finish(field);
        // Fields are appended in class order, so position i here is field i of the class;
        // setParameterXml() indexes both with the same number.
        wire.fields.push_back(std::move(field));
    }
    return wire;
}

// Needs the reader on the Fault start element. The children are matched by local name in whatever
// order they come; an absent one leaves its text empty, and a repeated one overwrites the earlier
// text.
[[noreturn]] void throwFault(wire::Reader& in, const OperationCall& call, const QString& url) {
    QString code, string, detail;
    in.enter(QStringLiteral("Fault"));
    while (in.nextChild()) {
        const std::string_view name = in.xml().name();
        if (name == "faultcode") {
            in.enter(QStringLiteral("faultcode"));
            code = in.readElementText().trimmed();
            in.leave();
        } else if (name == "faultstring") {
            in.enter(QStringLiteral("faultstring"));
            string = in.readElementText();
            in.leave();
        } else if (name == "detail") {
            in.enter(QStringLiteral("detail"));
            // Kept as markup instead of text, because a detail may hold elements of the service's
            // own.
            detail = in.innerXml();
            in.leave();
        } else {
            in.skip();
        }
    }
    throw SoapFault(code, string, detail, call.qualifiedName(), url);
}

} // namespace

// The arguments go through a single arg() call, so a "%1" inside the server's fault text is not
// taken for a placeholder. The detail stays out of the message and is kept in its own member.
SoapFault::SoapFault(const QString& faultCode, const QString& faultString, const QString& detail,
                     const QString& operation, const QString& url)
    : SoapError(QStringLiteral("Falha SOAP ao chamar %1 em %2: %3: %4")
                    .arg(operation, url, faultCode, faultString)),
      m_code(faultCode), m_string(faultString), m_detail(detail) {}

OperationCall::OperationCall(OperationCall&&) noexcept = default;
OperationCall& OperationCall::operator=(OperationCall&&) noexcept = default;
OperationCall::~OperationCall() {
    // The parameters' objects go before the class they were made of.
    m_parameters.reset();
}

QString OperationCall::qualifiedName() const {
    return m_interface->type->name() + QLatin1Char('.') + m_method->name;
}

// For an array parameter this makes one item, not the array. The new object is not stored in the
// parameter; the caller owns it.
std::unique_ptr<Remotable> OperationCall::newObject(QStringView parameterName) const {
    const TypeInfo* type = m_class->field(parameter(parameterName)).type();
    if (type->kind() == TypeKind::Array)
        type = static_cast<const ArrayType*>(type)->itemType();
    if (type->kind() != TypeKind::Class)
        throw SoapError(QStringLiteral("O parâmetro %1 não é um contrato").arg(parameterName.toString()));
    return static_cast<const RemotableClass*>(type)->createInstance();
}

RemotableArrayPtr OperationCall::newArray(QStringView parameterName, int size) const {
    const TypeInfo* type = m_class->field(parameter(parameterName)).type();
    if (type->kind() != TypeKind::Array)
        throw SoapError(QStringLiteral("O parâmetro %1 não é um array").arg(parameterName.toString()));
    return RemotableArray::create(static_cast<const ArrayType*>(type), size);
}

// Reads the root element of xml as the value of one parameter. The root's name is not compared
// with the parameter's name.
void OperationCall::setParameterXml(QStringView parameterName, const QByteArray& xml,
                                    const XmlLimits& limits) {
    const int index = parameter(parameterName);
    wire::WireCache cache;
    // The parameter class is standalone and registered nowhere, so its XML names are put in the
    // cache by hand.
    cache.add(m_class.get(), parameterWire(*this));
    wire::Reader in(std::string_view(xml.constData(), size_t(xml.size())), cache, limits);
    // Checked after the reader is made, since the error is raised through it, but before the first
    // element is read.
    if (xml.size() > limits.maxBytes)
        in.fail(QStringLiteral("Documento de %1 bytes, além do limite de %2")
                    .arg(xml.size())
                    .arg(limits.maxBytes));
    if (!in.nextChild())
        in.fail(QStringLiteral("Documento sem elemento"));
    in.readInto(*m_parameters, index, cache.of(m_class.get()).fields[size_t(index)]);
    // Reads on past the root to the end of the document instead of stopping at the root's end tag.
    while (in.next() != wire::Reader::Token::EndDocument) {
    }
}

// The registry keeps interface entries on the heap, so m_interface stays valid while others are
// registered. It must not be used once its interface is unregistered.
ServiceClient::ServiceClient(const QString& interfaceName, const QString& url,
                             std::shared_ptr<Transport> transport)
    : m_interface(invokableRegistry().findInterface(interfaceName)), m_url(url),
      m_transport(std::move(transport)) {
    if (!m_interface)
        throw SoapError(QStringLiteral("Interface desconhecida: %1").arg(interfaceName));
    // A null transport means a CurlTransport of its own; passing one in lets several clients share
    // it.
    if (!m_transport)
        m_transport = std::make_shared<CurlTransport>();
}

// Builds an empty call: field i of its class is parameter i of the method. Without registration
// entries the parameters are still declared, merely without the nillable bit.
OperationCall ServiceClient::operation(const QString& name) const {
    const MethodType* method = m_interface->type->method(name);
    if (!method)
        throw SoapError(
            QStringLiteral("A interface %1 não tem a operação %2").arg(m_interface->type->name(), name));
    const MethodEntry* entry = m_interface->method(name);
    OperationCall call;
    call.m_interface = m_interface;
    call.m_method = method;
    call.m_class = RemotableClass::makeStandalone(name, m_interface->type->unitName());
    for (const ParameterType& p : method->parameters) {
        const ParamEntry* reg = entry ? entry->param(p.name) : nullptr;
        // Parameters are optional whatever was registered, and only the nillable bit is taken
        // over: registered flags 4 give 1 | 4 = 5, while 0 or a missing entry gives 1.
        call.m_class->addField(p.name, p.type, FlagOptional | (reg ? reg->flags & FlagNillable : 0));
    }
    // Made after the last addField(), because a class must have its fields before its first
    // object.
    call.m_parameters = std::make_unique<Remotable>(call.m_class.get());
    return call;
}

QString ServiceClient::soapAction(const OperationCall& call) const {
    return invokableRegistry().soapAction(m_interface->type, call.method().name);
}

QByteArray ServiceClient::requestXml(const OperationCall& call) const {
    QByteArray out;
    wire::XmlWriter w(out);
    w.writeStartDocument();
    w.writeNamespace(wire::envelopeNamespace8, "s");
    w.writeNamespace(wire::xsiNamespace8, "i");
    w.writeStartElement(wire::envelopeNamespace8, "Envelope");
    w.writeStartElement(wire::envelopeNamespace8, "Body");
    // The wrapper declares the service namespace as its default, as WCF writes it.
    w.writeStartElement({}, wire::utf8(call.method().name));
    w.writeDefaultNamespace(wire::utf8(m_interface->nameSpace));
    wire::WireCache cache;
    // The writer finds the parameters' names through this entry, as the class of a call is not in
    // the type registry.
    cache.add(call.parameters().remotableClass(), parameterWire(call));
    // Writes into the wrapper element still open on w, so the parameters become its direct
    // children.
    wire::Writer(w, cache).writeFields(call.parameters());
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Walks Envelope, Body, the response wrapper and the result. A wrapper without a result element
// gives null, whereas an envelope without a wrapper is an error.
std::unique_ptr<Remotable> ServiceClient::decodeResponse(const OperationCall& call,
                                                         const QByteArray& body) const {
    wire::WireCache cache;
    wire::Reader in(std::string_view(body.constData(), size_t(body.size())), cache, m_limits);
    wire::XmlPullReader& r = in.xml();
    if (body.size() > m_limits.maxBytes)
        in.fail(QStringLiteral("Resposta de %1 bytes, além do limite de %2")
                    .arg(body.size())
                    .arg(m_limits.maxBytes));
    // Expected names are converted to UTF-8 once, to be compared directly with the names the
    // reader yields.
    const std::string ns = wire::utf8(m_interface->nameSpace);
    const QString responseName = call.method().name + QStringLiteral("Response");
    const std::string responseName8 = wire::utf8(responseName);
    const MethodEntry* entry = m_interface->method(call.method().name);
    // A registered ReturnName takes precedence; otherwise the operation BuscarCTes is expected to
    // answer with BuscarCTesResult.
    QString resultName = entry ? infoValue(entry->info, u"ReturnName") : QString();
    if (resultName.isEmpty())
        resultName = call.method().name + QStringLiteral("Result");
    const std::string resultName8 = wire::utf8(resultName);
    if (!in.nextChild() || r.name() != "Envelope" || r.namespaceUri() != wire::envelopeNamespace8)
        in.fail(QStringLiteral("A resposta não é um envelope SOAP 1.1"));
    in.enter(QStringLiteral("Envelope"));
    std::unique_ptr<Remotable> result;
    bool answered = false;
    while (in.nextChild()) {
        // Skips a Header, and whatever else stands beside Body.
        if (r.name() != "Body" || r.namespaceUri() != wire::envelopeNamespace8) {
            in.skip();
            continue;
        }
        in.enter(QStringLiteral("Body"));
        while (in.nextChild()) {
            // Tested before the wrapper's name, as a Fault would otherwise be reported as an
            // unexpected element.
            if (r.name() == "Fault" && r.namespaceUri() == wire::envelopeNamespace8)
                throwFault(in, call, m_url);
            // Strict here, unlike in the wrapper below, where unknown elements are skipped:
            // another operation's answer must not pass as an empty result.
            if (r.name() != responseName8 || r.namespaceUri() != ns) {
                in.fail(QStringLiteral("Esperado {%1}%2, veio {%3}%4")
                            .arg(m_interface->nameSpace, responseName, wire::fromUtf8(r.namespaceUri()),
                                 wire::fromUtf8(r.name())));
            }
            answered = true;
            in.enter(responseName);
            while (in.nextChild()) {
                if (r.name() == resultName8 && r.namespaceUri() == ns)
                    result = in.readObject(static_cast<const RemotableClass*>(call.method().resultType),
                                           resultName);
                else
                    in.skip();
            }
            in.leave();
        }
        in.leave();
    }
    in.leave();
    // Tells an empty answer from none at all, since result is null in both cases.
    if (!answered)
        in.fail(QStringLiteral("O envelope não traz %1").arg(responseName));
    return result;
}

std::unique_ptr<Remotable> ServiceClient::call(const OperationCall& call) const {
    HttpRequest request;
    request.url = m_url;
    request.operation = call.qualifiedName();
    request.body = requestXml(call);
    // SOAP 1.1 wants the SOAPAction value in double quotes, so they are part of the header value.
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                       {"SOAPAction", '"' + soapAction(call).toUtf8() + '"'},
                       {"Accept", "text/xml"}};
    const HttpResponse response = m_transport->post(request, m_options);
    // Builds the error without throwing it. The message shows at most 200 bytes of the body with
    // white space collapsed, while the error object carries up to 512 bytes unchanged.
    const auto httpError = [&] {
        return TransportError(TransportError::Kind::HttpStatus,
                              QStringLiteral("HTTP %1: %2")
                                  .arg(response.status)
                                  .arg(QString::fromUtf8(response.body.left(200)).simplified()),
                              request, response.status, response.body.left(512));
    };
    // SOAP 1.1 sends faults with status 500, so that body is decoded like a 200. Other statuses,
    // such as 404 or 302, fail here without a look at the body.
    if (response.status != 200 && response.status != 500)
        throw httpError();
    try {
        // A SoapFault thrown in here is not a DecodeError, so it passes the handler below and
        // reaches the caller as it is.
        std::unique_ptr<Remotable> result = decodeResponse(call, response.body);
        // A 500 whose body decodes as a normal answer still counts as a failure.
        if (response.status == 500)
            throw httpError();
        return result;
    } catch (const DecodeError& e) {
        // A 500 often carries an HTML page; the HTTP status then says more than a complaint about
        // its markup.
        if (response.status == 500)
            throw httpError();
        // Raised anew to add the operation and the URL; path, line and column still point at the
        // original spot.
        throw DecodeError(
            QStringLiteral("%1 (resposta de %2 em %3)").arg(e.reason(), request.operation, m_url), e.path(),
            e.line(), e.column());
    }
}

} // namespace corvanta::soap
