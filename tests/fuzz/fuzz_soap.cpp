// The SOAP response decoder on arbitrary answers, through the client a host calls: a small registered model
// with every kind of member (text, numbers, boolean, enumeration, date, decimal, any-typed value, bytes,
// arrays of contracts). Every input either decodes or raises a SOAP error; and what decodes, written and
// read again, is written the same the second time.

#include "fuzz_check.h"

#include <corvanta/soap/client.h>
#include <corvanta/soap/registry.h>
#include <corvanta/soap/remotable.h>
#include <corvanta/soap/xml.h>

#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace corvanta::soap;

namespace {

// The model's member initialisers read these constants; the model itself is built at the first
// input, after they have been initialised.
const QString unit = QStringLiteral("fuzz_soap");
const QString ns = QStringLiteral("urn:t");
const QString serviceNs = QStringLiteral("urn:s/");

// Building the model fills the registries shared by the whole process, which is why the target
// keeps a single static instance.
struct Model {
    const EnumType* colour = EnumType::define(QStringLiteral("Cor"), {"Azul", "Verde", "Vermelho"}, unit);
    RemotableClass* item = RemotableClass::define(QStringLiteral("Item"), nullptr, unit);
    RemotableClass* order = RemotableClass::define(QStringLiteral("Pedido"), nullptr, unit);
    // Members are initialised in the order they are declared, so item has to stay above this array
    // type that is built from it.
    const ArrayType* items = ArrayType::define(QStringLiteral("ArrayOfItem"), item, unit);
    InterfaceType* iface = InterfaceType::define(QStringLiteral("IPedidos"), QUuid::createUuid(), unit);

    // Codigo, Peso and Byte carry FlagOptional alone while the other fields are also FlagNillable,
    // so the decoder meets both combinations.
    Model() {
        item->addField(QStringLiteral("Codigo"), ScalarType::builtIn(ScalarKind::Int), FlagOptional);
        item->addField(QStringLiteral("Nome"), ScalarType::builtIn(ScalarKind::Text),
                       FlagOptional | FlagNillable);
        item->addField(QStringLiteral("Peso"), ScalarType::builtIn(ScalarKind::Double), FlagOptional);
        order->addField(QStringLiteral("Ativo"), ScalarType::builtIn(ScalarKind::Boolean),
                        FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Cor"), colour, FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Data"), XSDateTime::staticClass(), FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Extra"), ScalarType::builtIn(ScalarKind::Variant),
                        FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Itens"), items, FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Nome"), ScalarType::builtIn(ScalarKind::Text),
                        FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Numero"), ScalarType::builtIn(ScalarKind::Long),
                        FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Valor"), XSDecimal::staticClass(), FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Byte"), ScalarType::builtIn(ScalarKind::Byte), FlagOptional);
        RemotableTypeRegistry& types = remotableTypeRegistry();
        types.registerXSInfo(colour, ns, colour->name(), QString());
        types.registerXSInfo(items, ns, items->name(), QString());
        types.registerXSClass(item, ns, item->name(), QString());
        types.registerXSClass(order, ns, order->name(), QString());
        // The elements inside Itens are named Item, the name of the contract they hold.
        types.registerExternalPropName(order, QStringLiteral("Itens"),
                                       QStringLiteral("[ArrayItemName=\"Item\"]"));
        // Gravar returns an order, so an answer to it decodes into the same class that the target
        // later passes to objectFromXml.
        iface->addMethod({QStringLiteral("Gravar"),
                          {{QStringLiteral("pedido"), order},
                           {QStringLiteral("codigo"), ScalarType::builtIn(ScalarKind::Int)}},
                          order});
        InvokableClassRegistry& invokable = invokableRegistry();
        invokable.registerInterface(iface, serviceNs, QStringLiteral("utf-8"), QString(), QString());
        // serviceNs already ends in a slash, so the template reads urn:s/IPedidos/%operationName%.
        invokable.registerDefaultSoapAction(iface, serviceNs + QStringLiteral("IPedidos/%operationName%"));
        invokable.registerInvokeOptions(iface, InvokeOption::Document);
        invokable.registerMethodInfo(iface, QStringLiteral("Gravar"), QString(),
                                     QStringLiteral("[ReturnName=\"GravarResult\"]"), 5);
        // The parameter names urn:t, where the contracts are registered, as its namespace; the
        // interface itself is registered under urn:s/.
        invokable.registerParamInfo(iface, QStringLiteral("Gravar"), QStringLiteral("pedido"), QString(),
                                    infoText({{QStringLiteral("Namespace"), ns}}), 4);
    }
};

// The decoder is what is fuzzed: nothing is ever sent.
class NoNetwork : public Transport {
public:
    // The client is constructed with a transport, but the target hands its bytes straight to
    // decodeResponse, so this empty response is just a placeholder.
    HttpResponse post(const HttpRequest&, const TransportOptions&) override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // These statics are initialised in order on the first input and then reused: the model must be
    // registered before the client is given the interface name, and the client must exist before
    // it is asked for the operation.
    static Model model;
    static ServiceClient client(QStringLiteral("IPedidos"), QStringLiteral("http://127.0.0.1:9/p"),
                                std::make_shared<NoNetwork>());
    static OperationCall call = client.operation(QStringLiteral("Gravar"));
    // The same limits object is passed to the second decode below, so both readings work under
    // this depth of 24.
    client.limits().maxDepth = 24;

    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<Remotable> result;
    try {
        // A SoapError is an accepted answer to arbitrary bytes. An exception of another type is
        // not caught here and ends the run as a crash.
        result = client.decodeResponse(call, body);
    } catch (const SoapError&) {
        return 0;
    }
    // An answer can decode without giving an object, and then there is nothing to write back.
    if (!result)
        return 0;
    // The input may spell a value in ways the writer would not, so the comparison is between two
    // writings and never with the input itself.
    const QByteArray once = objectToXml(result.get(), ns, QStringLiteral("Pedido"));
    std::unique_ptr<Remotable> again;
    try {
        // Here a SoapError is a failure, unlike in the first decode, because the XML came from our
        // own writer.
        again = objectFromXml(once, model.order, client.limits());
    } catch (const SoapError& e) {
        std::fprintf(stderr, "%s\n%s\n", once.constData(), e.what());
        // A string literal is never null, so its negation is false: the check always fails here
        // and prints the text as its message.
        FUZZ_CHECK(!"what we wrote reads back");
    }
    // Has to come before the next check, which writes the object behind this pointer.
    FUZZ_CHECK(again);
    FUZZ_CHECK(objectToXml(again.get(), ns, QStringLiteral("Pedido")) == once);
    return 0;
}
