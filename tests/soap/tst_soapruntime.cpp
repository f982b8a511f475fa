/*
 * Checks the SOAP runtime's type descriptions, the objects made from them and the registries that
 * tie them to XML names. Most tests take their classes from one shared fixture, create an
 * instance, set fields by index through typed setters, and read back the value and its stored,
 * specified or nil state. Ownership is checked by counting live objects against a number taken at
 * the start of the test, so that number must be read before the objects under test are made. The
 * registry tests use a local registry where they can; the test of unregistering works on the
 * global ones and compares their sizes before and after.
 */
#include <corvanta/soap/registry.h>
#include <corvanta/soap/remotable.h>

#include <QTest>
#include <QTimeZone>

using namespace corvanta::soap;

namespace {

// Counts the objects alive so that the tests see what a destructor freed.
class Counted : public Remotable {
public:
    // Only objects made through makeCounted are counted. XSDecimal and XSDateTime values are
    // created directly and never change the number.
    explicit Counted(const RemotableClass* cls) : Remotable(cls) { ++alive; }
    ~Counted() override { --alive; }
    // One counter for the whole process, so a test must compare with the value it read at its
    // start and not with zero.
    static inline int alive = 0;
};

// The class is passed through rather than fixed here, so one factory serves both items and orders
// and the instance still reports the class that was asked for.
Remotable* makeCounted(const RemotableClass* cls) {
    return new Counted(cls);
}

// The unit name given to the fixture's definitions. unregisteredUnitLeavesTheOthers uses a second
// name for the types that it takes out again.
const QString unit = QStringLiteral("tst_soapruntime");

// A small fixture: an order with an item class, every kind of field, and a class without specified flags.
struct Fixture {
    // Members are numbered from 0 in this order, so "Poupança" is 2 and 3 is the first index out
    // of range. Its "ç" also shows that a non-ASCII name survives the conversion to QString.
    const EnumType* colour = EnumType::define(QStringLiteral("Cor"), {"Azul", "Verde", "Poupança"}, unit);
    RemotableClass* item = RemotableClass::define(QStringLiteral("Item"), nullptr, unit);
    RemotableClass* order = RemotableClass::define(QStringLiteral("Pedido"), nullptr, unit);
    // Members are initialised in the order of declaration, so order must stand above this line.
    // The base has no fields yet at this point; they are added in the constructor body, and
    // elementClassInheritsFields expects the derived class to see them all the same.
    RemotableClass* orderElement = RemotableClass::define(QStringLiteral("Pedido2"), order, unit);
    // The only fixture class with this policy; its fields count as stored without being set.
    RemotableClass* fixed = RemotableClass::define(QStringLiteral("Fixo"), nullptr, unit,
                                                   RemotableClass::StoredPolicy::AlwaysStored);
    // The array types need their item type at definition, so they come after item. order then
    // takes them as field types in the constructor body.
    const ArrayType* items = ArrayType::define(QStringLiteral("ArrayOfItem"), item, unit);
    const ArrayType* texts =
        ArrayType::define(QStringLiteral("ArrayOfstring"), ScalarType::builtIn(ScalarKind::Text), unit);

    // Fields are added in the body because the types refer to each other and to themselves, so all
    // the pointers must exist first. Field indexes follow the order of the addField calls: in
    // item, Codigo is 0 and Sub is 1, and the tests use those numbers directly. Inserting a field
    // before them would break these tests.
    Fixture() {
        item->setFactory(&makeCounted);
        order->setFactory(&makeCounted);
        item->addField(QStringLiteral("Codigo"), ScalarType::builtIn(ScalarKind::Int), FlagOptional);
        // An item can hold another item, which lets the tests build chains to check recursive
        // freeing.
        item->addField(QStringLiteral("Sub"), item, FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Nome"), ScalarType::builtIn(ScalarKind::Text),
                        FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Quantidade"), ScalarType::builtIn(ScalarKind::Int), FlagOptional);
        order->addField(QStringLiteral("Protocolo"), ScalarType::builtIn(ScalarKind::Long), FlagOptional);
        order->addField(QStringLiteral("Peso"), ScalarType::builtIn(ScalarKind::Double), FlagOptional);
        order->addField(QStringLiteral("Ativo"), ScalarType::builtIn(ScalarKind::Boolean), FlagOptional);
        order->addField(QStringLiteral("Cor"), colour, FlagOptional);
        order->addField(QStringLiteral("Extra"), ScalarType::builtIn(ScalarKind::Variant),
                        FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Principal"), item, FlagOptional | FlagNillable);
        // Decimals and dates are objects of built-in classes and not scalars, so these two fields
        // are filled with setObject.
        order->addField(QStringLiteral("Valor"), XSDecimal::staticClass(), FlagOptional);
        order->addField(QStringLiteral("Data"), XSDateTime::staticClass(), FlagOptional);
        order->addField(QStringLiteral("Itens"), items, FlagOptional | FlagNillable);
        order->addField(QStringLiteral("Textos"), texts, FlagOptional | FlagNillable);
        // Neither field of this class has FlagOptional. alwaysStoredClass compares the flags
        // exactly, so a flag added here must be added there too.
        fixed->addField(QStringLiteral("Nome"), ScalarType::builtIn(ScalarKind::Text), FlagNillable);
        fixed->addField(QStringLiteral("Numero"), ScalarType::builtIn(ScalarKind::Int), 0);
    }
};

// Built on the first call, which comes from a running test, so the namespace-scope unit string is
// already initialised. The types are defined once and shared by all tests; a test that added
// fields to them would change what later tests see.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Field 0 is Codigo. The code lets a test tell which item it got back, and each call raises
// Counted::alive by one until the item is freed.
std::unique_ptr<Remotable> itemWithCode(int code) {
    auto item = fixture().item->createInstance();
    item->setInteger(0, code);
    return item;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot with the suffix
// _data first, to fill the rows for the test of the same name.
class TestSoapRuntime : public QObject {
    Q_OBJECT

private slots:
    void builtInTypes_data();
    void builtInTypes();
    void storedBeforeAndAfterSet_data();
    void storedBeforeAndAfterSet();
    void alwaysStoredClass();
    void elementClassInheritsFields();
    void wrongKindThrows();
    void enumerationValues();
    void setObjectHandsBackPrevious();
    void destroyFreesRecursively();
    void sharedArrayFreesEachItemOnce();
    void arrayReleasedAloneFreesItsItems();
    void objectOfWrongClassRefused();
    void decimalText_data();
    void decimalText();
    void decimalRejects_data();
    void decimalRejects();
    void dateTimeText_data();
    void dateTimeText();
    void dateTimeRejects();
    void dateTimeParts();
    void nilStates();
    void nilArrayItems();
    void firstRegistrationWins();
    void methodAndParamInfo();
    void unknownOperationThrows();
    void unregisteredUnitLeavesTheOthers();
    void infoTexts_data();
    void infoTexts();
};

// The last two rows differ from the rest: decimal and dateTime are described by classes, and the
// name of the type is not the XML name.
void TestSoapRuntime::builtInTypes_data() {
    QTest::addColumn<QString>("xmlName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("string") << "string" << int(TypeKind::Scalar) << "string";
    QTest::newRow("int") << "int" << int(TypeKind::Scalar) << "int";
    QTest::newRow("long") << "long" << int(TypeKind::Scalar) << "long";
    QTest::newRow("double") << "double" << int(TypeKind::Scalar) << "double";
    QTest::newRow("boolean") << "boolean" << int(TypeKind::Scalar) << "boolean";
    QTest::newRow("anyType") << "anyType" << int(TypeKind::Scalar) << "anyType";
    QTest::newRow("decimal") << "decimal" << int(TypeKind::Class) << "XSDecimal";
    QTest::newRow("dateTime") << "dateTime" << int(TypeKind::Class) << "XSDateTime";
}

void TestSoapRuntime::builtInTypes() {
    QFETCH(QString, xmlName);
    QFETCH(int, kind);
    QFETCH(QString, typeName);
    // The first use of either accessor makes both registries with the built-in types in them.
    invokableRegistry();
    // The lookup key is the namespace together with the XML name; the name of the type itself is
    // compared separately below.
    const TypeEntry* e = remotableTypeRegistry().find(QString::fromUtf16(xmlSchemaNamespace), xmlName);
    QVERIFY(e);
    QCOMPARE(int(e->type->kind()), kind);
    QCOMPARE(e->type->name(), typeName);
    // This must hold for the two class-backed rows as well, so the flag cannot be replaced by a
    // test for TypeKind::Scalar.
    QVERIFY(e->isScalar);
}

// Each row sets a field to the value it would read as when empty, such as 0 or false. Comparing
// values could not show that the field was set; only the record made by the setter can.
void TestSoapRuntime::storedBeforeAndAfterSet_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("text set to empty") << "Nome";
    QTest::newRow("int set to 0") << "Quantidade";
    QTest::newRow("long set to 0") << "Protocolo";
    QTest::newRow("double set to 0") << "Peso";
    QTest::newRow("boolean set to false") << "Ativo";
    QTest::newRow("enumeration set to first member") << "Cor";
    QTest::newRow("variant set to null") << "Extra";
    QTest::newRow("object set to none") << "Principal";
    QTest::newRow("array set to none") << "Itens";
}

void TestSoapRuntime::storedBeforeAndAfterSet() {
    QFETCH(QString, field);
    auto order = fixture().order->createInstance();
    // A new object has nothing to write: all its fields are optional and none was set.
    for (int i = 0; i < order->fieldCount(); ++i) {
        QVERIFY(!order->isSpecified(i));
        QVERIFY(!order->isStored(i));
    }
    const int f = order->field(field);
    // The field's own kind selects the setter, because a setter of another kind throws, as
    // wrongKindThrows shows.
    switch (fixture().order->field(f).valueKind()) {
    case ValueKind::Text:
        order->setText(f, QString());
        break;
    case ValueKind::Int:
        order->setInteger(f, 0);
        break;
    case ValueKind::Long:
        order->setLongInteger(f, 0);
        break;
    case ValueKind::Double:
        order->setDouble(f, 0.0);
        break;
    case ValueKind::Boolean:
        order->setBoolean(f, false);
        break;
    case ValueKind::Enumeration:
        order->setEnumeration(f, 0);
        break;
    case ValueKind::Variant:
        order->setVariant(f, QVariant());
        break;
    case ValueKind::Object:
        // setObject returns the object held before, and there was none. Setting none still marks
        // the field as specified, which is checked after the switch.
        QVERIFY(!order->setObject(f, nullptr));
        break;
    case ValueKind::Array:
        order->setArray(f, nullptr);
        break;
    case ValueKind::Bytes:
        QFAIL("no byte field in the fixture");
    }
    QVERIFY(order->isSpecified(f));
    QVERIFY(order->isStored(f));
    // The mark belongs to one field: setting Nome must not make Quantidade stored.
    for (int i = 0; i < order->fieldCount(); ++i) {
        if (i != f)
            QVERIFY(!order->isStored(i));
    }
}

void TestSoapRuntime::alwaysStoredClass() {
    auto fixed = fixture().fixed->createInstance();
    QCOMPARE(fixed->fieldCount(), 2);
    // Stored and specified are separate states. The policy makes both fields stored although no
    // setter was called, and the first one still reports that it was not specified.
    QVERIFY(fixed->isStored(0));
    QVERIFY(fixed->isStored(1));
    QVERIFY(!fixed->isSpecified(0));
    QCOMPARE(fixed->remotableClass()->field(0).flags(), int(FlagNillable));
    QCOMPARE(fixed->remotableClass()->field(1).flags(), 0);
}

void TestSoapRuntime::elementClassInheritsFields() {
    const Fixture& f = fixture();
    QCOMPARE(f.orderElement->fieldCount(), f.order->fieldCount());
    // Inherited fields keep their indexes, so code that looked up an index in the base class can
    // use it on an instance of the derived one.
    QCOMPARE(f.orderElement->fieldIndex(u"Itens"), f.order->fieldIndex(u"Itens"));
    QVERIFY(f.orderElement->inherits(f.order));
    QVERIFY(!f.order->inherits(f.orderElement));
    auto element = f.orderElement->createInstance();
    // The instance must report the class it was created from and not the base that supplied its
    // fields.
    QCOMPARE(element->remotableClass(), f.orderElement);
    element->setText(element->field(u"Nome"), QStringLiteral("x"));
    QVERIFY(element->isStored(element->field(u"Nome")));
}

void TestSoapRuntime::wrongKindThrows() {
    auto order = fixture().order->createInstance();
    QVERIFY_THROWS_EXCEPTION(SoapError, order->setText(order->field(u"Quantidade"), QStringLiteral("1")));
    // An enumeration field has its own setter; the integer setter refuses it even though 1 would
    // be a valid member index.
    QVERIFY_THROWS_EXCEPTION(SoapError, order->setInteger(order->field(u"Cor"), 1));
    // An index past the last field throws instead of returning a default value.
    QVERIFY_THROWS_EXCEPTION(SoapError, order->integer(99));
    QVERIFY_THROWS_EXCEPTION(SoapError, order->field(u"Inexistente"));
    // The refused setText must not leave a mark behind, or the field would be written with a value
    // nobody gave it.
    QVERIFY(!order->isSpecified(order->field(u"Quantidade")));
}

void TestSoapRuntime::enumerationValues() {
    auto order = fixture().order->createInstance();
    const int f = order->field(u"Cor");
    order->setEnumeration(f, 2);
    QCOMPARE(order->enumeration(f), 2);
    QCOMPARE(order->enumerationName(f), QStringLiteral("Poupança"));
    QCOMPARE(fixture().colour->memberIndex(u"Poupança"), 2);
    // With three members the valid indexes are 0 to 2, so this tries the nearest value on each
    // side. After both refusals the field still holds 2.
    QVERIFY_THROWS_EXCEPTION(SoapError, order->setEnumeration(f, 3));
    QVERIFY_THROWS_EXCEPTION(SoapError, order->setEnumeration(f, -1));
    QCOMPARE(order->enumeration(f), 2);
}

void TestSoapRuntime::setObjectHandsBackPrevious() {
    const int before = Counted::alive;
    {
        auto order = fixture().order->createInstance();
        const int f = order->field(u"Principal");
        // The first call finds the field empty and returns null. The second hands item 1 back to
        // the caller, who then owns it.
        QVERIFY(!order->setObject(f, itemWithCode(1)));
        std::unique_ptr<Remotable> previous = order->setObject(f, itemWithCode(2));
        QVERIFY(previous);
        QCOMPARE(previous->integer(0), 1);
        QCOMPARE(order->object(f)->integer(0), 2);
        // The three are the order, item 2 inside it and item 1 held by previous. Had setObject
        // freed the old item, the count would be two and previous would dangle.
        QCOMPARE(Counted::alive, before + 3);
    }
    QCOMPARE(Counted::alive, before);
}

// Builds an order with nested items, arrays with empty slots and built-in class values, then lets
// the block end. Destroying the order must free the whole tree and cope with the slots that hold
// nothing.
void TestSoapRuntime::destroyFreesRecursively() {
    const int before = Counted::alive;
    {
        auto order = fixture().order->createInstance();
        auto a = itemWithCode(1);
        auto b = itemWithCode(2);
        // The chain is built from the inside out, because moving b into a gives up the test's
        // pointer to b. The result is item 1 holding item 2, which holds item 3.
        b->setObject(1, itemWithCode(3));
        a->setObject(1, std::move(b));
        order->setObject(order->field(u"Principal"), std::move(a));
        auto list = RemotableArray::create(fixture().items, 3);
        list->setObject(0, itemWithCode(4));
        list->setObject(2, itemWithCode(5));
        order->setArray(order->field(u"Itens"), list);
        // Gives up the test's own share, so the order is the last holder of the array when it is
        // destroyed.
        list.reset();
        order->setObject(order->field(u"Valor"), std::make_unique<XSDecimal>(QStringLiteral("12.50")));
        order->setObject(order->field(u"Data"),
                         std::make_unique<XSDateTime>(QDateTime(QDate(2024, 3, 1), QTime(8, 30))));
        auto texts = RemotableArray::create(fixture().texts, 2);
        texts->setText(1, QStringLiteral("b"));
        order->setArray(order->field(u"Textos"), texts);
        // Follows Principal to item 1, then Sub twice to item 3, and reads its code.
        QCOMPARE(order->object(order->field(u"Principal"))->object(1)->object(1)->integer(0), 3);
        // One order, three items in the chain and two in the array make six. The decimal, the date
        // and the texts are not counted.
        QCOMPARE(Counted::alive, before + 6);
    }
    QCOMPARE(Counted::alive, before);
}

// Two orders hold the same array through shared pointers. Destroying the first one frees the items
// although the second still refers to the array, so an order's destruction empties its arrays
// whoever else holds them. The array itself lives on until its last holder lets go.
void TestSoapRuntime::sharedArrayFreesEachItemOnce() {
    const int before = Counted::alive;
    auto first = fixture().order->createInstance();
    auto second = fixture().order->createInstance();
    auto list = RemotableArray::create(fixture().items, 2);
    list->setObject(0, itemWithCode(1));
    list->setObject(1, itemWithCode(2));
    const int f = first->field(u"Itens");
    first->setArray(f, list);
    second->setArray(f, list);
    QCOMPARE(first->array(f).get(), second->array(f).get());
    // Two orders and two items; sharing the array does not copy the items.
    QCOMPARE(Counted::alive, before + 4);
    first.reset();
    // The slots were cleared before their objects were freed, so the other holder sees empty slots.
    QCOMPARE(Counted::alive, before + 1);
    // The slots are emptied and not removed, so the other holder's indexes stay in range.
    QCOMPARE(list->size(), 2);
    QVERIFY(!list->object(0));
    QVERIFY(!list->object(1));
    second.reset();
    QCOMPARE(Counted::alive, before);
    // Both orders have given up their share, and only the test's pointer is left.
    QCOMPARE(list.use_count(), 1);
}

// No order is involved here, so the array's own destruction has to free the items.
void TestSoapRuntime::arrayReleasedAloneFreesItsItems() {
    const int before = Counted::alive;
    {
        auto list = RemotableArray::create(fixture().items, 2);
        list->setObject(1, itemWithCode(5));
        // Growing keeps the item at index 1 and adds an empty slot at index 2. The count stays at
        // one, so growing neither copies nor frees the item.
        list->resize(3);
        QCOMPARE(list->object(1)->integer(0), 5);
        QVERIFY(!list->object(2));
        QCOMPARE(Counted::alive, before + 1);
    }
    QCOMPARE(Counted::alive, before);
}

void TestSoapRuntime::objectOfWrongClassRefused() {
    auto order = fixture().order->createInstance();
    const int before = Counted::alive;
    // The setter took the object, so a refused one is freed rather than lost.
    QVERIFY_THROWS_EXCEPTION(SoapError, order->setObject(order->field(u"Valor"), itemWithCode(1)));
    QCOMPARE(Counted::alive, before);
    // The array is checked by its item type: an array of texts does not fit a field declared as an
    // array of items.
    QVERIFY_THROWS_EXCEPTION(
        SoapError, order->setArray(order->field(u"Itens"), RemotableArray::create(fixture().texts)));
    auto list = RemotableArray::create(fixture().items, 1);
    // The slots follow the same rule as fields: another class is refused, and so is a setter of
    // another kind.
    QVERIFY_THROWS_EXCEPTION(SoapError, list->setObject(0, std::make_unique<XSDecimal>()));
    QVERIFY_THROWS_EXCEPTION(SoapError, list->setText(0, QStringLiteral("x")));
    QVERIFY(!order->isSpecified(order->field(u"Valor")));
}

// Canonical text drops a plus sign, needless zeros and a bare dot, puts a 0 before a leading dot
// and gives zero no sign: "+3." becomes "3" and "-0.0" becomes "0". The two long rows have more
// digits than a double can hold, so they fail if the text is ever produced by way of a double.
void TestSoapRuntime::decimalText_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("canonical");
    QTest::addColumn<double>("number");
    QTest::newRow("trailing zero") << "12.50"
                                   << "12.5" << 12.5;
    QTest::newRow("leading zeros") << "007"
                                   << "7" << 7.0;
    QTest::newRow("negative zero") << "-0.0"
                                   << "0" << 0.0;
    QTest::newRow("fraction only") << ".5"
                                   << "0.5" << 0.5;
    QTest::newRow("plus and dot") << "+3."
                                  << "3" << 3.0;
    QTest::newRow("negative") << "-1234.5600"
                              << "-1234.56" << -1234.56;
    QTest::newRow(".NET decimal maximum")
        << "79228162514264337593543950335"
        << "79228162514264337593543950335" << 79228162514264337593543950335.0;
    QTest::newRow("minus zero, integer") << "-0"
                                         << "0" << 0.0;
    QTest::newRow("zero") << "0"
                          << "0" << 0.0;
    QTest::newRow("negative fraction") << "-0.05"
                                       << "-0.05" << -0.05;
    QTest::newRow("round ten") << "10"
                               << "10" << 10.0;
    QTest::newRow("zero fraction") << "1.0"
                                   << "1" << 1.0;
    QTest::newRow("zero before zero") << "00.5"
                                      << "0.5" << 0.5;
    QTest::newRow("spaces") << " 2.5 "
                            << "2.5" << 2.5;
    QTest::newRow("beyond double") << "12345678901234567890.123456789"
                                   << "12345678901234567890.123456789" << 12345678901234567890.123456789;
}

void TestSoapRuntime::decimalText() {
    QFETCH(QString, input);
    QFETCH(QString, canonical);
    QFETCH(double, number);
    XSDecimal d(input);
    QCOMPARE(d.text(), canonical);
    // QCOMPARE compares doubles with a tolerance, so this checks the size of the number; the exact
    // digits are checked by the text above.
    QCOMPARE(d.toDouble(), number);
    QCOMPARE(d.remotableClass(), XSDecimal::staticClass());
}

// A value needs at least one digit, so a sign, a dot or both together are refused. So is an
// exponent, which a parser for doubles would accept but xs:decimal does not have.
void TestSoapRuntime::decimalRejects_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("empty") << "";
    QTest::newRow("sign only") << "-";
    QTest::newRow("dot only") << ".";
    QTest::newRow("exponent") << "1e5";
    QTest::newRow("comma") << "1,5";
    QTest::newRow("two dots") << "1.2.3";
    QTest::newRow("minus dot") << "-.";
    QTest::newRow("two minus") << "--1";
    QTest::newRow("letter after digits") << "12a";
}

void TestSoapRuntime::decimalRejects() {
    QFETCH(QString, input);
    // The braces matter: as a statement, XSDecimal(input) would declare a new variable called
    // input, and nothing would be parsed.
    QVERIFY_THROWS_EXCEPTION(SoapError, XSDecimal{input});
    XSDecimal d(QStringLiteral("4.2"));
    // The setter must check the whole text before it changes anything, so that the old value 4.2
    // survives a refusal.
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(input));
    QCOMPARE(d.text(), QStringLiteral("4.2"));
}

// The text must come back with its zone as written: no suffix, Z and +00:00 are three different
// results. Fractions keep up to seven digits and lose trailing zeros, so .250 becomes .25.
void TestSoapRuntime::dateTimeText_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("no zone") << "2024-03-01T08:30:00"
                             << "2024-03-01T08:30:00";
    QTest::newRow("utc") << "2024-03-01T08:30:00Z"
                         << "2024-03-01T08:30:00Z";
    QTest::newRow("offset") << "2024-03-01T08:30:00-03:00"
                            << "2024-03-01T08:30:00-03:00";
    // The services write fractions to 100 ns without trailing zeros.
    QTest::newRow("milliseconds") << "2024-12-31T23:59:59.250"
                                  << "2024-12-31T23:59:59.25";
    QTest::newRow(".NET maximum") << "9999-12-31T23:59:59.9999999"
                                  << "9999-12-31T23:59:59.9999999";
    QTest::newRow("seven digits and offset") << "2024-03-01T08:30:00.1234567-03:00"
                                             << "2024-03-01T08:30:00.1234567-03:00";
    // Rounding the eighth digit up would carry through the seconds and the date into year 10000,
    // which the type refuses.
    QTest::newRow("eighth digit dropped, not rounded") << "9999-12-31T23:59:59.99999999Z"
                                                       << "9999-12-31T23:59:59.9999999Z";
    QTest::newRow("first day") << "0001-01-01T00:00:00"
                               << "0001-01-01T00:00:00";
    QTest::newRow("largest offset") << "2024-03-01T08:30:00+14:00"
                                    << "2024-03-01T08:30:00+14:00";
    QTest::newRow("zero offset kept apart from Z") << "2024-03-01T08:30:00+00:00"
                                                   << "2024-03-01T08:30:00+00:00";
}

void TestSoapRuntime::dateTimeText() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    XSDateTime d;
    // A value that was never set gives empty text and not some default date.
    QVERIFY(d.text().isEmpty());
    d.setText(input);
    QCOMPARE(d.text(), output);
}

// Starts from a valid value and tries texts that each break one rule: the form, the month, a
// missing time, the year range 0001 to 9999, the hour, the offset limit of 14:00 and the length of
// February. The first value must still be there at the end.
void TestSoapRuntime::dateTimeRejects() {
    XSDateTime d(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(QStringLiteral("01/03/2024")));
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(QStringLiteral("2024-13-01T00:00:00")));
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(QStringLiteral("2024-03-01")));
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(QStringLiteral("10000-01-01T00:00:00")));
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(QStringLiteral("0000-01-01T00:00:00")));
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(QStringLiteral("-0001-01-01T00:00:00")));
    // XML Schema lets 24:00:00 stand for the end of a day; this type does not take it.
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(QStringLiteral("2024-03-01T24:00:00")));
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(QStringLiteral("2024-03-01T08:30:00+14:30")));
    QVERIFY_THROWS_EXCEPTION(SoapError, d.setText(QStringLiteral("2024-02-30T08:30:00")));
    QCOMPARE(d.text(), QStringLiteral("2020-01-02T03:04:05"));
    // The year limit holds for a QDateTime as well as for text, and this refusal also leaves the
    // old value alone.
    QVERIFY_THROWS_EXCEPTION(SoapError,
                             d.setDateTime(QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc())));
    QCOMPARE(d.text(), QStringLiteral("2020-01-02T03:04:05"));
}

void TestSoapRuntime::dateTimeParts() {
    XSDateTime d;
    d.setText(QStringLiteral("9999-12-31T23:59:59.9999999-03:00"));
    QCOMPARE(d.date(), QDate(9999, 12, 31));
    // A tick is 100 ns, so a day has 864,000,000,000 of them and 23:59:59.9999999 is the last one,
    // counted from 0.
    QCOMPARE(d.ticksOfDay(), XSDateTime::ticksPerDay - 1);
    QCOMPARE(d.zone(), XSDateTime::Zone::Offset);
    QCOMPARE(d.offsetSeconds(), -3 * 3600);
    // To the millisecond for Qt, never carried into year 10000.
    QCOMPARE(d.dateTime().date().year(), 9999);
    // QTime stops at milliseconds, so 59.9999999 seconds is cut to 59.999. Rounding would give
    // midnight of the next day.
    QCOMPARE(d.dateTime().time(), QTime(23, 59, 59, 999));
    QCOMPARE(d.dateTime().offsetFromUtc(), -3 * 3600);
    // The same object is used again on purpose: the new text must replace the old zone and its
    // offset.
    d.setText(QStringLiteral("2024-03-01T08:30:00Z"));
    QCOMPARE(d.zone(), XSDateTime::Zone::Utc);
    QCOMPARE(d.dateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 30), QTimeZone::utc()));
    // A QDateTime built without a zone is local time. It is taken as having no zone, so the text
    // gets no offset from the machine that runs the test.
    XSDateTime local(QDateTime(QDate(2024, 3, 1), QTime(8, 30, 0, 5)));
    QCOMPARE(local.zone(), XSDateTime::Zone::None);
    QCOMPARE(local.text(), QStringLiteral("2024-03-01T08:30:00.005"));
}

void TestSoapRuntime::nilStates() {
    // Defined once, in a static, like the fixture's types. The indexes used below follow the
    // addField calls: 0 Numero, 1 Ativo, 2 Cor, 3 Item, 4 Nome.
    static RemotableClass* nullable = [] {
        RemotableClass* cls = RemotableClass::define(QStringLiteral("Anulavel"), nullptr, unit);
        cls->addField(QStringLiteral("Numero"), ScalarType::builtIn(ScalarKind::Int),
                      FlagOptional | FlagNillable);
        cls->addField(QStringLiteral("Ativo"), ScalarType::builtIn(ScalarKind::Boolean), FlagOptional);
        cls->addField(QStringLiteral("Cor"), fixture().colour, FlagOptional | FlagNillable);
        cls->addField(QStringLiteral("Item"), fixture().item, FlagOptional | FlagNillable);
        cls->addField(QStringLiteral("Nome"), ScalarType::builtIn(ScalarKind::Text),
                      FlagOptional | FlagNillable);
        return cls;
    }();
    auto object = nullable->createInstance();
    // A field that was never set is not nil; it is simply absent.
    for (int i = 0; i < object->fieldCount(); ++i)
        QVERIFY(!object->isNil(i));
    object->setNil(0);
    QVERIFY(object->isNil(0));
    // Nil is something to write, so it makes the field stored just as a value does.
    QVERIFY(object->isStored(0));
    // Setting a value ends the nil state even when the value is 0, so nil cannot be worked out
    // from the value.
    object->setInteger(0, 0);
    QVERIFY(!object->isNil(0));
    QCOMPARE(object->integer(0), 0);
    // A boolean without "?" cannot be nil.
    QVERIFY_THROWS_EXCEPTION(SoapError, object->setNil(1));
    // The refused setNil must not mark the field as stored.
    QVERIFY(!object->isStored(1));
    object->setEnumeration(2, 2);
    object->setNil(2);
    QVERIFY(object->isNil(2));
    // Nil also clears the old value: the field held 2 and now reads as 0.
    QCOMPARE(object->enumeration(2), 0);
    // Nil drops the object the field held.
    const int before = Counted::alive;
    object->setObject(3, itemWithCode(7));
    QCOMPARE(Counted::alive, before + 1);
    object->setNil(3);
    QCOMPARE(Counted::alive, before);
    QVERIFY(object->isNil(3));
    // A null QString is still a text and does not mean nil; only setNil makes this field nil.
    object->setText(4, QString());
    QVERIFY(!object->isNil(4));
    object->setNil(4);
    QVERIFY(object->isNil(4));
}

void TestSoapRuntime::nilArrayItems() {
    auto list = RemotableArray::create(fixture().items, 3);
    list->setObject(0, itemWithCode(1));
    QVERIFY(!list->isNil(0));
    QVERIFY(list->isNil(1)); // an empty object slot is nil
    // In an array of texts nil is kept apart from the content: slot 0 is nil because of setNil,
    // while slot 1 holds an empty text and is not.
    auto texts = RemotableArray::create(fixture().texts, 2);
    texts->setNil(0);
    texts->setText(1, QString());
    QVERIFY(texts->isNil(0));
    QVERIFY(!texts->isNil(1));
    // As with fields, setting a value ends the nil state.
    texts->setText(0, QStringLiteral("a"));
    QVERIFY(!texts->isNil(0));
    QVERIFY_THROWS_EXCEPTION(SoapError, texts->isNil(2));
}

void TestSoapRuntime::firstRegistrationWins() {
    // A registry of its own keeps these clashing names out of the global one.
    RemotableTypeRegistry registry;
    const QString ns = QStringLiteral("urn:tst:first");
    RemotableClass* a = RemotableClass::define(QStringLiteral("Caixa2"), nullptr, unit);
    RemotableClass* b = RemotableClass::define(QStringLiteral("Caixa"), a, unit);
    RemotableClass* c = RemotableClass::define(QStringLiteral("Caixa3"), nullptr, unit);
    // The last argument is the XML name, and an empty one means that the class name is used. So a,
    // b and c all ask for "Caixa" in the same namespace, and a came first.
    registry.registerXSClass(a, ns, a->name(), QStringLiteral("Caixa"));
    registry.registerXSClass(b, ns, b->name(), QString());
    registry.registerXSClass(c, ns, c->name(), QStringLiteral("Caixa"));
    QCOMPARE(registry.findClass(ns, u"Caixa"), a);
    QCOMPARE(registry.find(ns, u"Caixa")->name, QStringLiteral("Caixa2"));
    // The loser of the name is still registered: its entry can be found by type and keeps its XML
    // name.
    QCOMPARE(registry.entryOf(b)->xmlName(), QStringLiteral("Caixa"));
    // The lookup goes by XML name only. Caixa2 is the class name of a, which was registered as
    // "Caixa".
    QVERIFY(!registry.find(ns, u"Caixa2"));
    QVERIFY(!registry.find(QStringLiteral("urn:tst:other"), u"Caixa"));
    registry.registerXSInfo(fixture().colour, ns, QStringLiteral("Cor2"), QStringLiteral("Cor"));
    QCOMPARE(registry.find(ns, u"Cor")->type, fixture().colour);
    // findClass gives null for a name that belongs to another kind of type, here an enumeration.
    QVERIFY(!registry.findClass(ns, u"Cor"));
    // The field must exist before its text is registered; the last check shows that an unknown
    // field name throws.
    a->addField(QStringLiteral("Lista"), fixture().texts, FlagOptional | FlagNillable);
    registry.registerExternalPropName(a, QStringLiteral("Lista"),
                                      QStringLiteral("[ArrayItemName=\"string\"]"));
    // b gets the text from its base class a when asked for one field, while the list for b holds
    // only what was registered on b itself.
    QCOMPARE(registry.externalPropName(b, u"Lista"), QStringLiteral("[ArrayItemName=\"string\"]"));
    QVERIFY(registry.externalPropNames(b).empty());
    QVERIFY_THROWS_EXCEPTION(SoapError,
                             registry.registerExternalPropName(a, QStringLiteral("Nada"), QString()));
}

void TestSoapRuntime::methodAndParamInfo() {
    InvokableClassRegistry registry;
    InterfaceType* iface = InterfaceType::define(QStringLiteral("ITeste"), QUuid::createUuid(), unit);
    // A method is described by its name, its parameters and its return type. This makes the
    // operation known to the interface, but carries no SOAP details yet.
    iface->addMethod({QStringLiteral("Buscar"),
                      {{QStringLiteral("codigo"), ScalarType::builtIn(ScalarKind::Int)}},
                      fixture().order});
    registry.registerInterface(iface, QStringLiteral("urn:svc/"), QStringLiteral("utf-8"), QString(),
                               QString());
    registry.registerDefaultSoapAction(iface, QStringLiteral("urn:svc/ITeste/%operationName%"));
    registry.registerInvokeOptions(iface, InvokeOption::Document);
    const InterfaceEntry* e = registry.findInterface(u"ITeste");
    QVERIFY(e);
    QCOMPARE(registry.findInterface(iface->guid()), e);
    // The entry exists as soon as the interface is registered, taken from the interface's own
    // methods. The registered flag stays false until registerMethodInfo is called for it.
    QVERIFY(!e->method(u"Buscar")->registered);
    registry.registerMethodInfo(iface, QStringLiteral("Buscar"), QString(),
                                QStringLiteral("[ReturnName=\"BuscarResult\"]"), 5);
    // The name here is the one that ReturnName gave to the result, and not a declared parameter.
    // Details of the result are kept in the same list as those of the parameters.
    registry.registerParamInfo(iface, QStringLiteral("Buscar"), QStringLiteral("BuscarResult"), QString(),
                               QStringLiteral("[Namespace=\"urn:x\"]"), 4);
    QVERIFY(e->method(u"Buscar")->registered);
    QCOMPARE(e->method(u"Buscar")->flags, 5);
    QCOMPARE(e->method(u"Buscar")->params.size(), size_t(1));
    QCOMPARE(e->method(u"Buscar")->param(u"BuscarResult")->flags, 4);
    // codigo is declared in the interface, but no details were registered for it, so the single
    // entry is the result's.
    QVERIFY(!e->method(u"Buscar")->param(u"codigo"));
    // The placeholder in the default action is replaced by the operation name, so one template
    // serves all the methods of an interface.
    QCOMPARE(registry.soapAction(iface, u"Buscar"), QStringLiteral("urn:svc/ITeste/Buscar"));
    QCOMPARE(e->options, InvokeOptions(InvokeOption::Document));
    // Options are kept exactly as given; Document does not bring Literal with it.
    QVERIFY(!e->options.testFlag(InvokeOption::Literal));
}

void TestSoapRuntime::unknownOperationThrows() {
    InvokableClassRegistry registry;
    InterfaceType* iface = InterfaceType::define(QStringLiteral("IOutra"), QUuid::createUuid(), unit);
    // The interface is defined but not yet registered, so there is no entry to attach the action
    // to. registerInterface has to come first.
    QVERIFY_THROWS_EXCEPTION(SoapError, registry.registerDefaultSoapAction(iface, QStringLiteral("x")));
    registry.registerInterface(iface, QStringLiteral("urn:svc/"), QStringLiteral("utf-8"), QString(),
                               QString());
    // Now the interface is known but has no methods, so a misspelt operation name fails at
    // registration instead of being added quietly.
    QVERIFY_THROWS_EXCEPTION(
        SoapError, registry.registerMethodInfo(iface, QStringLiteral("Nada"), QString(), QString(), 5));
    QVERIFY_THROWS_EXCEPTION(SoapError,
                             registry.registerParamInfo(iface, QStringLiteral("Nada"), QStringLiteral("p"),
                                                        QString(), QString(), 4));
}

// Works on the global registries, because unregisterTypes takes only the list of types. The sizes
// are read first, since the built-in types and whatever else is registered must be left in place.
void TestSoapRuntime::unregisteredUnitLeavesTheOthers() {
    InvokableClassRegistry& interfaces = invokableRegistry();
    RemotableTypeRegistry& types = remotableTypeRegistry();
    const size_t interfacesBefore = interfaces.interfaces().size();
    const size_t typesBefore = types.entries().size();
    const QString ns = QStringLiteral("urn:tst:unload");
    // What a unit of a library registers at load.
    const QString loaded = QStringLiteral("UnidadeCarregada");
    RemotableClass* pedido = RemotableClass::define(QStringLiteral("Pedido"), nullptr, loaded);
    const ArrayType* lista = ArrayType::define(QStringLiteral("ListaPedido"), pedido, loaded);
    // The class has a field whose array type holds the same class, so the types being removed
    // refer to each other.
    pedido->addField(QStringLiteral("Itens"), lista, FlagOptional);
    InterfaceType* iface = InterfaceType::define(QStringLiteral("IPedidos"), QUuid::createUuid(), loaded);
    interfaces.registerInterface(iface, ns, QStringLiteral("utf-8"), QString(), QString());
    types.registerXSClass(pedido, ns, pedido->name(), QString());
    types.registerXSInfo(lista, ns, lista->name(), QString());
    types.registerExternalPropName(pedido, QStringLiteral("Itens"), QStringLiteral("[ArrayItemName=\"i\"]"));
    // Another unit registered after it, with a name of the first one's.
    RemotableClass* outro = RemotableClass::define(QStringLiteral("Pedido"), nullptr, unit);
    types.registerXSClass(outro, ns, QStringLiteral("Outro"), QStringLiteral("Pedido"));
    QCOMPARE(types.findClass(ns, u"Pedido"), pedido);

    // The built-in int is in the list on purpose: it must stay registered although it was named.
    unregisterTypes({pedido, lista, iface, ScalarType::builtIn(ScalarKind::Int)});
    QCOMPARE(interfaces.interfaces().size(), interfacesBefore);
    QVERIFY(!interfaces.findInterface(u"IPedidos"));
    // Three types were added, pedido, lista and outro, and two were taken out, which leaves one
    // more than before.
    QCOMPARE(types.entries().size(), typesBefore + 1);
    QVERIFY(!types.find(ns, u"ListaPedido"));
    // The lookups follow the entries that moved; the built-in types stay.
    QCOMPARE(types.findClass(ns, u"Pedido"), outro);
    // outro had lost the name "Pedido" to the first registration and takes it over once that entry
    // is gone. Its own name is unchanged.
    QCOMPARE(types.entryOf(outro)->name, QStringLiteral("Outro"));
    QVERIFY(types.find(QString::fromUtf16(xmlSchemaNamespace), u"int"));
    QCOMPARE(types.find(QString::fromUtf16(xmlSchemaNamespace), u"int")->type,
             ScalarType::builtIn(ScalarKind::Int));
}

// The text is a bracketed list of key="value" pairs, in which a backslash protects a quote inside
// a value. An absent key gives a null string, which the rows state as QString().
void TestSoapRuntime::infoTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("return name") << "[ReturnName=\"BuscarCTesResult\"]"
                                 << "ReturnName"
                                 << "BuscarCTesResult";
    QTest::newRow("second pair") << "[Namespace=\"urn:a\", ArrayItemName=\"CTe\"]"
                                 << "ArrayItemName"
                                 << "CTe";
    QTest::newRow("first pair") << "[Namespace=\"urn:a\", ArrayItemName=\"CTe\"]"
                                << "Namespace"
                                << "urn:a";
    QTest::newRow("absent") << "[Namespace=\"urn:a\"]"
                            << "ArrayItemName" << QString();
    // The key asked for appears twice where it must not match: as the start of Namespace and
    // inside the quoted value, followed by an escaped quote. A plain search for the key would find
    // either of them.
    QTest::newRow("key inside a value") << "[Namespace=\"Name=\\\"x\"]"
                                        << "Name" << QString();
    QTest::newRow("empty text") << ""
                                << "Namespace" << QString();
}

void TestSoapRuntime::infoTexts() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(infoValue(text, key), value);
    // QString treats null and empty as equal, so the comparison above cannot tell a missing key
    // from an empty value; this one does.
    QCOMPARE(infoValue(text, key).isNull(), value.isNull());
    // Writing is the reverse of reading: the pairs keep the order given and are joined by a comma
    // and a space. No pairs give empty text, without brackets.
    QCOMPARE(infoText({{QStringLiteral("Namespace"), QStringLiteral("urn:a")},
                       {QStringLiteral("ArrayItemName"), QStringLiteral("CTe")}}),
             QStringLiteral("[Namespace=\"urn:a\", ArrayItemName=\"CTe\"]"));
    QVERIFY(infoText({}).isEmpty());
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSoapRuntime)
#include "tst_soapruntime.moc"
