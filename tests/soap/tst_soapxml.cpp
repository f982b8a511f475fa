/*
 * Checks that typed objects survive the trip to XML and back, that bad input is refused with a
 * reason, path and line, and that a service call builds the right request and sorts its answers.
 * The tests share one registered model, built once before the first of them, because the reader,
 * the writer and the client look types and operations up in process-wide registries. Decoding
 * tests feed XML straight to objectFromXml and often write the result again with objectToXml. Call
 * tests go through ServiceClient with a transport that returns a prepared response and records the
 * request, so no network is used.
 */
#include <corvanta/soap/client.h>
#include <corvanta/soap/registry.h>
#include <corvanta/soap/remotable.h>
#include <corvanta/soap/xml.h>

#include <QTest>
#include <QTimeZone>

#include <climits>
#include <limits>

using namespace corvanta::soap;

namespace {

// Passed to each define call of this model as the unit its types belong to.
const QString unit = QStringLiteral("tst_soapxml");
const QString ns = QStringLiteral("urn:t");
// Ends in a slash because the SOAPAction template is appended to it directly: "urn:s/" plus
// "IPedidos/Gravar" gives urn:s/IPedidos/Gravar.
const QString serviceNs = QStringLiteral("urn:s/");

// A small registered model: an order with items, in one namespace, and an interface with one operation.
struct Model {
    // Members are initialized in the order they are declared, so item has to stay above items,
    // whose definition takes the item pointer.
    const EnumType* colour = EnumType::define(QStringLiteral("Cor"), {"Azul", "Verde"}, unit);
    RemotableClass* item = RemotableClass::define(QStringLiteral("Item"), nullptr, unit);
    RemotableClass* order = RemotableClass::define(QStringLiteral("Pedido"), nullptr, unit);
    const ArrayType* items = ArrayType::define(QStringLiteral("ArrayOfItem"), item, unit);
    InterfaceType* iface = InterfaceType::define(QStringLiteral("IPedidos"), QUuid::createUuid(), unit);

    // Adds the fields before the registrations that refer to them, such as the external name of
    // Itens. Tests reach the fields of Item by position, so Codigo must stay at index 0 and Nome
    // at index 1; those of Pedido are looked up by name.
    Model() {
        item->addField(QStringLiteral("Codigo"), ScalarType::builtIn(ScalarKind::Int), FlagOptional);
        item->addField(QStringLiteral("Nome"), ScalarType::builtIn(ScalarKind::Text),
                       FlagOptional | FlagNillable);
        // Optional but not nillable: this field can be left out of a document, and a test relies
        // on it staying unset when nothing stores it.
        order->addField(QStringLiteral("Ativo"), ScalarType::builtIn(ScalarKind::Boolean), FlagOptional);
        order->addField(QStringLiteral("Cor"), colour, FlagOptional);
        order->addField(QStringLiteral("Data"), XSDateTime::staticClass(), FlagOptional);
        order->addField(QStringLiteral("Extra"), ScalarType::builtIn(ScalarKind::Variant),
                        FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Itens"), items, FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Nome"), ScalarType::builtIn(ScalarKind::Text),
                        FlagOptional | FlagNillable);
        // Both flags are needed here, since tests send Numero as a value, as an explicit nil and
        // not at all.
        order->addField(QStringLiteral("Numero"), ScalarType::builtIn(ScalarKind::Int),
                        FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Valor"), XSDecimal::staticClass(), FlagOptional);
        RemotableTypeRegistry& types = remotableTypeRegistry();
        types.registerXSInfo(colour, ns, colour->name(), QString());
        types.registerXSInfo(items, ns, items->name(), QString());
        types.registerXSClass(item, ns, item->name(), QString());
        types.registerXSClass(order, ns, order->name(), QString());
        // Sets the element name of the array's entries, so the content of Itens is a run of Item
        // elements.
        types.registerExternalPropName(order, QStringLiteral("Itens"),
                                       QStringLiteral("[ArrayItemName=\"Item\"]"));
        // Declares Gravar with the parameters pedido and codigo and an order as its result. The
        // parameter names matter: they become element names in the request and the keys that
        // OperationCall looks up.
        iface->addMethod({QStringLiteral("Gravar"),
                          {{QStringLiteral("pedido"), order},
                           {QStringLiteral("codigo"), ScalarType::builtIn(ScalarKind::Int)}},
                          order});
        InvokableClassRegistry& invokable = invokableRegistry();
        invokable.registerInterface(iface, serviceNs, QStringLiteral("utf-8"), QString(), QString());
        // The placeholder is replaced by the operation's name when a call is made, so Gravar is
        // sent with the action urn:s/IPedidos/Gravar.
        invokable.registerDefaultSoapAction(iface, serviceNs + QStringLiteral("IPedidos/%operationName%"));
        invokable.registerInvokeOptions(iface, InvokeOption::Document);
        // ReturnName makes the result travel in an element called GravarResult, which is the one
        // the prepared response in the call test contains.
        invokable.registerMethodInfo(iface, QStringLiteral("Gravar"), QString(),
                                     QStringLiteral("[ReturnName=\"GravarResult\"]"), 5);
        // Ties the pedido parameter to the contract namespace urn:t, while the operation itself
        // lives in urn:s/. The call test checks that both namespaces end up in the right place.
        invokable.registerParamInfo(iface, QStringLiteral("Gravar"), QStringLiteral("pedido"), QString(),
                                    infoText({{QStringLiteral("Namespace"), ns}}), 4);
    }
};

// The static local runs the definitions and registrations once, on the first call. Later calls
// return the same object, so tests can compare class pointers such as model().item with what the
// decoder produced.
Model& model() {
    static Model m;
    return m;
}

QByteArray orderXml(const QByteArray& fields) {
    return "<Pedido xmlns=\"urn:t\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" + fields +
           "</Pedido>";
}

// A transport double: answers what the test set and keeps the last request.
class Answering : public Transport {
public:
    // Must be filled before the call, because post returns it as it is at that moment.
    HttpResponse response;
    HttpRequest last;
    HttpResponse post(const HttpRequest& request, const TransportOptions&) override {
        // Keeps a copy, so headers and body can still be examined after the client has finished
        // with its request.
        last = request;
        return response;
    }
};

// Wraps the body in the SOAP 1.1 envelope namespace; the row that tests another envelope version
// therefore writes its own document instead.
QByteArray envelope(const QByteArray& body) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + body +
           "</s:Body></s:Envelope>";
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot with the same name without that ending.
class TestSoapXml : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots. The call tests name the interface only by the string IPedidos,
    // so it must already be registered when they create their client.
    void initTestCase() { model(); }
    void readerAcceptsNilOmissionAndUnknownElements();
    void writtenThenReadIsTheSame();
    void anyTypeKeepsItsType_data();
    void anyTypeKeepsItsType();
    void anyTypeHoldsAContract();
    void decodeErrors_data();
    void decodeErrors();
    void callSendsActionAndDecodesResult();
    void callErrors_data();
    void callErrors();
};

// Unknown elements are skipped and the known siblings after them still match, also out of order.
void TestSoapXml::readerAcceptsNilOmissionAndUnknownElements() {
    // Novo holds a Nome of its own, in the right namespace but at the wrong depth, to show that
    // skipping covers the whole subtree. The prefix d on Extra is declared after the attribute
    // that uses it, which XML allows because declarations hold for the entire tag.
    const QByteArray xml =
        orderXml("<Novo><Nome>não é o campo</Nome></Novo>"
                 "<Ativo>true</Ativo><Cor>Verde</Cor>"
                 "<Itens><Item><Codigo>1</Codigo><Extra>x</Extra><Nome>um</Nome></Item>"
                 "<Item i:nil=\"true\"/><Outro/><Item><Nome i:nil=\"true\"/></Item></Itens>"
                 "<Nome xmlns=\"urn:outro\">outro namespace</Nome>"
                 "<Numero i:nil=\"true\"/><Extra i:type=\"d:int\" "
                 "xmlns:d=\"http://www.w3.org/2001/XMLSchema\">5</Extra>"
                 "<Valor>79228162514264337593543950335</Valor>"
                 "<Data>9999-12-31T23:59:59.9999999</Data>");
    auto order = objectFromXml(xml, model().order);
    const Remotable& o = *order;
    QCOMPARE(o.boolean(o.field(u"Ativo")), true);
    QCOMPARE(o.enumerationName(o.field(u"Cor")), QStringLiteral("Verde"));
    QVERIFY(!o.isStored(o.field(u"Nome"))); // the element of another namespace is not the field
    // Nil is a state of its own, distinct from the absent Nome checked above.
    QVERIFY(o.isNil(o.field(u"Numero")));
    QCOMPARE(o.variant(o.field(u"Extra")), QVariant(5));
    // This is 2^96 - 1, with 29 digits. A double keeps about 17 of them, so the exact text shows
    // that the value never passed through floating point.
    QCOMPARE(static_cast<XSDecimal*>(o.object(o.field(u"Valor")))->text(),
             QStringLiteral("79228162514264337593543950335"));
    // Seven fractional digits are finer than the milliseconds a QDateTime holds, so the text must
    // be kept in full.
    QCOMPARE(static_cast<XSDateTime*>(o.object(o.field(u"Data")))->text(),
             QStringLiteral("9999-12-31T23:59:59.9999999"));
    const RemotableArrayPtr items = o.array(o.field(u"Itens"));
    // The nil Item takes a place in the array, but the unknown Outro between the items does not:
    // value, nil, value makes 3.
    QCOMPARE(items->size(), 3);
    QCOMPARE(items->object(0)->integer(0), 1);
    QCOMPARE(items->object(0)->text(1), QStringLiteral("um"));
    QVERIFY(items->isNil(1));
    // The last item has no Codigo element, so index 0 stays unset, while its Nome was sent as nil,
    // so index 1 is stored as nil.
    QVERIFY(!items->object(2)->isStored(0));
    QVERIFY(items->object(2)->isNil(1));
}

// Builds an order that mixes nil, empty, unset and nested values, then writes, reads and writes it
// again. Equal bytes from both writes cover every field at once, and the checks after that look at
// the states that are easiest to confuse.
void TestSoapXml::writtenThenReadIsTheSame() {
    auto order = model().order->createInstance();
    order->setNil(order->field(u"Numero"));
    // A null QString set as text counts as an empty text, not as nil; the checks after reading
    // expect the field stored and not nil.
    order->setText(order->field(u"Nome"), QString());
    order->setVariant(order->field(u"Extra"), QVariant(QStringLiteral("texto <&>")));
    auto items = RemotableArray::create(model().items, 2);
    // Leaves the second entry nil, so the array must write a placeholder element to keep its size
    // of 2.
    items->setNil(1);
    auto first = model().item->createInstance();
    first->setInteger(0, -7);
    // Ownership of the item moves into the array, so first must not be used after this line.
    items->setObject(0, std::move(first));
    order->setArray(order->field(u"Itens"), items);
    auto date = std::make_unique<XSDateTime>();
    // Combines seven fractional digits with an offset from UTC, both of which have to come back
    // unchanged for the bytes to match.
    date->setText(QStringLiteral("2024-03-01T08:30:00.1234567-03:00"));
    order->setObject(order->field(u"Data"), std::move(date));
    const QByteArray xml = objectToXml(order.get(), ns, QStringLiteral("Pedido"));
    auto again = objectFromXml(xml, model().order);
    QCOMPARE(objectToXml(again.get(), ns, QStringLiteral("Pedido")), xml);
    QVERIFY(again->isNil(again->field(u"Numero")));
    QVERIFY(again->isStored(again->field(u"Nome")));
    QVERIFY(!again->isNil(again->field(u"Nome")));
    // Ativo was never set, so it must be left out of the document and not be written with a
    // default such as false.
    QVERIFY(!again->isStored(again->field(u"Ativo")));
    QVERIFY(xml.contains("i:nil=\"true\""));
    QVERIFY(xml.contains("texto &lt;&amp;&gt;"));
}

// An anyType value reads back as the type its xsi:type names, and is written again with that type and text.
void TestSoapXml::anyTypeKeepsItsType_data() {
    // The expected value is a QVariant whose exact type is part of the expectation. Types that Qt
    // can hold without loss come as that Qt type, others as an XSValue made of the schema type's
    // name and its text.
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("written"); // the text written again, when it is not the one read
    QTest::newRow("decimal") << QByteArray("decimal") << QByteArray("79228162514264337593543950335")
                             << QVariant::fromValue(XSValue{"decimal", "79228162514264337593543950335"})
                             << QByteArray();
    // The value is stored in canonical form: the plus sign, the leading zero and the trailing zero
    // of +012.50 go, leaving 12.5, and that is also the text written back.
    QTest::newRow("decimal, not canonical")
        << QByteArray("decimal") << QByteArray("+012.50") << QVariant::fromValue(XSValue{"decimal", "12.5"})
        << QByteArray("12.5");
    QTest::newRow("int") << QByteArray("int") << QByteArray("-2147483648") << QVariant(INT_MIN)
                         << QByteArray();
    // The narrow integer types keep their own width and do not widen to int, or the type written
    // back would change to int. Each integer row uses a limit of its type.
    QTest::newRow("short") << QByteArray("short") << QByteArray("-32768")
                           << QVariant::fromValue(short(-32768)) << QByteArray();
    QTest::newRow("byte") << QByteArray("byte") << QByteArray("-128") << QVariant::fromValue(qint8(-128))
                          << QByteArray();
    QTest::newRow("unsignedByte") << QByteArray("unsignedByte") << QByteArray("255")
                                  << QVariant::fromValue(quint8(255)) << QByteArray();
    QTest::newRow("unsignedInt") << QByteArray("unsignedInt") << QByteArray("4294967295")
                                 << QVariant::fromValue(quint32(4294967295u)) << QByteArray();
    QTest::newRow("unsignedLong") << QByteArray("unsignedLong") << QByteArray("18446744073709551615")
                                  << QVariant::fromValue(Q_UINT64_C(18446744073709551615)) << QByteArray();
    QTest::newRow("long") << QByteArray("long") << QByteArray("9223372036854775807")
                          << QVariant::fromValue(LLONG_MAX) << QByteArray();
    // A float must be printed with float precision. Widened to double first, 1.1f would come out
    // as 1.10000002384185791 and no longer match the text.
    QTest::newRow("float") << QByteArray("float") << QByteArray("1.1") << QVariant(1.1f) << QByteArray();
    // XML Schema spells negative infinity -INF, which differs from what the usual number
    // formatting gives.
    QTest::newRow("double") << QByteArray("double") << QByteArray("-INF")
                            << QVariant(-std::numeric_limits<double>::infinity()) << QByteArray();
    QTest::newRow("boolean") << QByteArray("boolean") << QByteArray("true") << QVariant(true) << QByteArray();
    // Three fractional digits fit a QDateTime exactly, so that type is used; the row after this
    // one has seven digits and stays an XSValue instead.
    QTest::newRow("dateTime, milliseconds")
        << QByteArray("dateTime") << QByteArray("2024-03-01T08:30:00.123Z")
        << QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 30, 0, 123), QTimeZone::utc())) << QByteArray();
    QTest::newRow("dateTime, 100 ns")
        << QByteArray("dateTime") << QByteArray("9999-12-31T23:59:59.9999999")
        << QVariant::fromValue(XSValue{"dateTime", "9999-12-31T23:59:59.9999999"}) << QByteArray();
    // AAE= decodes to the bytes 00 and 01. The length is given explicitly because the array would
    // otherwise end at the first zero byte.
    QTest::newRow("base64Binary") << QByteArray("base64Binary") << QByteArray("AAE=")
                                  << QVariant(QByteArray("\x00\x01", 2)) << QByteArray();
    QTest::newRow("date") << QByteArray("date") << QByteArray("2024-02-29")
                          << QVariant::fromValue(XSValue{"date", "2024-02-29"}) << QByteArray();
    // Looks like a number, yet the declared type decides: it stays a string and does not become a
    // decimal.
    QTest::newRow("string") << QByteArray("string") << QByteArray("12.5") << QVariant(QStringLiteral("12.5"))
                            << QByteArray();
}

// Reads one typed value, compares its type and content, writes the order, looks for the type name
// and text in the output, and reads that output once more to compare again.
void TestSoapXml::anyTypeKeepsItsType() {
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, text);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, written);
    // The prefix is declared on the element's parent, as some stacks write it.
    const QByteArray xml = "<Pedido xmlns=\"urn:t\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:d=\"http://www.w3.org/2001/XMLSchema\"><Extra i:type=\"d:" +
                           type + "\">" + text + "</Extra></Pedido>";
    auto order = objectFromXml(xml, model().order);
    const QVariant read = order->variant(order->field(u"Extra"));
    // Checked apart from the value because QVariant treats equal numbers of different types as
    // equal: a short 5 and an int 5 would pass the next comparison.
    QCOMPARE(read.metaType(), value.metaType());
    QCOMPARE(read, value);
    const QByteArray again = objectToXml(order.get(), ns, QStringLiteral("Pedido"));
    // The writer uses its own prefix xs whatever prefix was read. The closing "</" is included so
    // that a longer text starting with the expected one does not match.
    QVERIFY2(again.contains("i:type=\"xs:" + type + "\">" + (written.isEmpty() ? text : written) + "</"),
             again.constData());
    auto reread = objectFromXml(again, model().order);
    QCOMPARE(reread->variant(reread->field(u"Extra")), value);
}

// A contract in an anyType, named by xsi:type, is read as an object of its registered class.
void TestSoapXml::anyTypeHoldsAContract() {
    // The unknown Desconhecido comes first to show that skipping works inside the nested contract
    // too, and Numero follows Extra to show that the reader leaves the contract at the right
    // element.
    const QByteArray xml =
        orderXml("<Extra i:type=\"c:Item\" xmlns:c=\"urn:t\"><c:Desconhecido/>"
                 "<c:Codigo>3</c:Codigo><c:Nome i:nil=\"true\"/></Extra><Numero>4</Numero>");
    auto order = objectFromXml(xml, model().order);
    QCOMPARE(order->integer(order->field(u"Numero")), 4);
    const QVariant read = order->variant(order->field(u"Extra"));
    QCOMPARE(read.metaType(), QMetaType::fromType<RemotablePtr>());
    const RemotablePtr item = read.value<RemotablePtr>();
    QCOMPARE(item->remotableClass(), model().item);
    QCOMPARE(item->integer(0), 3);
    QVERIFY(item->isNil(1));
    const QByteArray again = objectToXml(order.get(), ns, QStringLiteral("Pedido"));
    auto reread = objectFromXml(again, model().order);
    const RemotablePtr item2 = reread->variant(reread->field(u"Extra")).value<RemotablePtr>();
    // Stops here with the XML as the message if the second reading gave no object, before the
    // pointer is used.
    QVERIFY2(item2, again.constData());
    QCOMPARE(item2->remotableClass(), model().item);
    QCOMPARE(item2->integer(0), 3);
    QVERIFY(item2->isNil(1));
    QCOMPARE(objectToXml(reread.get(), ns, QStringLiteral("Pedido")), again);
    // A type that is not registered is an error that names it.
    try {
        // The prefix c is resolved before the lookup, so the message names the type by its
        // namespace, {urn:t}Nada, and not by the prefix.
        objectFromXml(orderXml("<Extra i:type=\"c:Nada\" xmlns:c=\"urn:t\"/>"), model().order);
        QFAIL("an unknown type was accepted");
    } catch (const DecodeError& e) {
        QCOMPARE(e.reason(), QStringLiteral("Tipo {urn:t}Nada desconhecido"));
        QCOMPARE(e.path(), QStringLiteral("/Pedido/Extra"));
    }
}

// Each row gives a document, the depth limit and the reason, path and line expected. The limit is
// 64 except in the depth row, so that nesting plays no part in the others.
void TestSoapXml::decodeErrors_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("line");
    QTest::newRow("int") << orderXml("\n<Numero>12a</Numero>") << 64 << "Valor \"12a\" não é um int"
                         << "/Pedido/Numero" << 2;
    QTest::newRow("enumeration") << orderXml("<Cor>Roxo</Cor>") << 64 << "\"Roxo\" não é um membro de Cor"
                                 << "/Pedido/Cor" << 1;
    QTest::newRow("item of an array") << orderXml("<Itens><Item/><Item>\n\n<Codigo>x</Codigo></Item></Itens>")
                                      << 64 << "Valor \"x\" não é um int"
                                      << "/Pedido/Itens/Item[2]/Codigo" << 3;
    QTest::newRow("decimal") << orderXml("<Valor>1,5</Valor>") << 64 << "Not a decimal"
                             << "/Pedido/Valor" << 1;
    // The year is one past 9999, the last that the accepted range reaches in the reading test.
    QTest::newRow("year 10000") << orderXml("<Data>10000-01-01T00:00:00</Data>") << 64 << "Not a date-time"
                                << "/Pedido/Data" << 1;
    QTest::newRow("element in a simple value")
        << orderXml("<Numero><b>1</b></Numero>") << 64 << "Elemento inesperado"
        << "/Pedido/Numero" << 1;
    // Pedido is level 1, Novo 2, a 3 and b 4, so c at level 5 goes past the limit of 4. Skipped
    // elements count as well, so unknown content cannot nest without bound.
    QTest::newRow("depth, also inside what is skipped")
        << orderXml("<Novo><a><b><c>1</c></b></a></Novo>") << 4 << "Aninhamento além de 4 níveis"
        << "/Pedido/Novo/a/b/c" << 1;
    // If expanded, b would give five times ten letters. The refusal comes at the DOCTYPE, before
    // the root element is opened, which is why the path is only a slash.
    QTest::newRow("entity expansion")
        << QByteArray("<!DOCTYPE Pedido [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>") +
               orderXml("<Nome>&b;</Nome>")
        << 64 << "DTD e entidades não são aceitos"
        << "/" << 1;
    QTest::newRow("undeclared entity") << orderXml("<Nome>&x;</Nome>") << 64 << "XML inválido"
                                       << "/Pedido/Nome" << 1;
    // Nome is already closed when the input ends, so the path names Pedido, the element still
    // open.
    QTest::newRow("cut short") << QByteArray("<Pedido xmlns=\"urn:t\"><Nome>a</Nome>") << 64
                               << "Documento XML incompleto"
                               << "/Pedido" << 1;
}

void TestSoapXml::decodeErrors() {
    QFETCH(QByteArray, xml);
    QFETCH(int, maxDepth);
    QFETCH(QString, reason);
    QFETCH(QString, path);
    QFETCH(int, line);
    XmlLimits limits;
    limits.maxDepth = maxDepth;
    try {
        objectFromXml(xml, model().order, limits);
        QFAIL("decoded");
    } catch (const DecodeError& e) {
        QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
        QCOMPARE(e.path(), path);
        // The cast is needed because QCOMPARE takes two arguments of the same type, and the row
        // holds an int.
        QCOMPARE(e.line(), qint64(line));
        QVERIFY(e.column() > 0);
        // The place must also appear in the exception's text, since that may be all a log shows.
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("linha %1, coluna").arg(line)));
    }
}

void TestSoapXml::callSendsActionAndDecodesResult() {
    auto transport = std::make_shared<Answering>();
    transport->response.status = 200;
    // Puts an unknown element before the result and uses a prefix for the contract's namespace, so
    // the client must find GravarResult by name and resolve the prefix to reach Numero.
    transport->response.body = envelope(
        "<GravarResponse xmlns=\"urn:s/\"><Ignorado/><GravarResult xmlns:a=\"urn:t\"><a:Numero>9</a:Numero>"
        "</GravarResult></GravarResponse>");
    // The address is never contacted, because the transport passed in answers by itself.
    ServiceClient client(QStringLiteral("IPedidos"), QStringLiteral("http://127.0.0.1:9/p"), transport);
    OperationCall call = client.operation(QStringLiteral("Gravar"));
    auto order = call.newObject(u"pedido");
    order->setInteger(order->field(u"Numero"), 3);
    // The order moves into the call's parameters, so the local pointer must not be used
    // afterwards. The codigo parameter is deliberately not set.
    call.parameters().setObject(call.parameter(u"pedido"), std::move(order));
    const std::unique_ptr<Remotable> result = client.call(call);
    QVERIFY(result);
    QCOMPARE(result->integer(result->field(u"Numero")), 9);
    // Compares names exactly, including case. A missing header gives an empty array, which fails
    // the comparison below and shows up in its output.
    const auto header = [&](const QByteArray& name) {
        for (const auto& [k, v] : transport->last.headers) {
            if (k == name)
                return v;
        }
        return QByteArray();
    };
    // The quotes belong to the header value, as SOAP 1.1 sends the action as a quoted string.
    QCOMPARE(header("SOAPAction"), QByteArray("\"urn:s/IPedidos/Gravar\""));
    QCOMPARE(header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    QCOMPARE(transport->last.operation, QStringLiteral("IPedidos.Gravar"));
    // The unset int parameter is left out; the contract's members are in its own namespace, declared once
    // on the contract's element.
    QVERIFY2(transport->last.body.contains(
                 "<Gravar xmlns=\"urn:s/\"><pedido xmlns:n1=\"urn:t\"><n1:Numero>3</n1:Numero>"
                 "</pedido></Gravar>"),
             transport->last.body.constData());
    // Building the request without sending it must give the same bytes as the body that was
    // posted.
    QCOMPARE(client.requestXml(call), transport->last.body);
}

// The kind column says which exception class is expected: fault for SoapFault, http for
// TransportError and decode for DecodeError.
void TestSoapXml::callErrors_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QByteArray fault =
        envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>Falhou</faultstring>"
                 "<detail><E xmlns=\"urn:e\">1</E></detail></s:Fault>");
    // A fault in the body decides the outcome whatever the status: this row with 200 and the next
    // with 500 expect the same SoapFault.
    QTest::newRow("fault with 200") << 200 << fault << "fault"
                                    << "s:Server: Falhou";
    QTest::newRow("fault with 500") << 500 << fault << "fault"
                                    << "s:Server: Falhou";
    // With no fault to decode, the status becomes the error and the message carries the body's
    // text.
    QTest::newRow("500 without fault") << 500 << QByteArray("<html>erro</html>") << "http"
                                       << "HTTP 500: <html>erro</html>";
    QTest::newRow("404") << 404 << QByteArray("não achou") << "http"
                         << "HTTP 404";
    QTest::newRow("SOAP 1.2 envelope")
        << 200 << QByteArray("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"/>") << "decode"
        << "não é um envelope SOAP 1.1";
    // A well-formed envelope is not enough: the element in the body must be the response of the
    // operation called, in the service's namespace.
    QTest::newRow("another operation's answer")
        << 200 << envelope("<OutraResponse xmlns=\"urn:s/\"/>") << "decode"
        << "Esperado {urn:s/}GravarResponse";
    QTest::newRow("empty body") << 200 << envelope("") << "decode"
                                << "O envelope não traz GravarResponse";
}

// Makes the same call for every row and lets the exception's class select the catch block. Each
// block first compares kind, so an error of the wrong class fails even if its message would match.
void TestSoapXml::callErrors() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    auto transport = std::make_shared<Answering>();
    transport->response.status = status;
    transport->response.body = body;
    ServiceClient client(QStringLiteral("IPedidos"), QStringLiteral("http://127.0.0.1:9/p"), transport);
    OperationCall call = client.operation(QStringLiteral("Gravar"));
    try {
        // No parameters are set, as the outcome depends on the prepared response alone.
        client.call(call);
        QFAIL("no error");
    } catch (const SoapFault& e) {
        QCOMPARE(kind, QStringLiteral("fault"));
        QCOMPARE(e.faultCode(), QStringLiteral("s:Server"));
        // The detail's element, in its namespace (the prefix is the writer's).
        QVERIFY2(e.detail().contains(QStringLiteral("urn:e")) && e.detail().contains(QStringLiteral(":E>")) &&
                     e.detail().contains(QStringLiteral(">1<")),
                 qPrintable(e.detail()));
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    } catch (const TransportError& e) {
        QCOMPARE(kind, QStringLiteral("http"));
        QCOMPARE(e.kind(), TransportError::Kind::HttpStatus);
        QCOMPARE(e.httpStatus(), status);
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        // The message has to name both the operation and the endpoint, so that a failure can be
        // traced to its call.
        QVERIFY(
            QString::fromUtf8(e.what()).contains(QStringLiteral("IPedidos.Gravar em http://127.0.0.1:9/p")));
    } catch (const DecodeError& e) {
        QCOMPARE(kind, QStringLiteral("decode"));
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
}

// Runs the tests with a core application only, so no display is needed. The moc file is included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSoapXml)
#include "tst_soapxml.moc"
