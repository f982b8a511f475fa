// The C++ side of the check against zeep (soap_zeep_check.py):
//   soap_probe envelopes DIR   writes DIR/<I>.wsdl and, for every operation and value variant, our request
//                              envelope DIR/<I>.<Op>.v<N>.xml, its parameters generated from the registries;
//   soap_probe call URL DIR    calls every operation at URL (the loopback server of the check) and writes the
//                              decoded result, serialised again, to DIR/<I>.<Op>.result.xml (or .error).
#include "webservices/registrations.h"

#include <corvanta/soap/client.h>
#include <corvanta/soap/wsdl.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <climits>
#include <cstdio>

using namespace corvanta::soap;

namespace {

// Deterministic values: every choice turns on a counter, so a run writes the same envelopes every time.
class Generator {
public:
    explicit Generator(int variant) : m_variant(variant) {}

    void fill(Remotable& object, int depth) {
        const RemotableClass* cls = object.remotableClass();
        const bool always = cls->storedPolicy() == RemotableClass::StoredPolicy::AlwaysStored;
        for (int i = 0; i < cls->fieldCount(); ++i) {
            const FieldInfo& f = cls->field(i);
            const int choice = next() % 4;
            if (choice == 0 && !always)
                continue; // left unset: omitted
            if ((choice == 1 || depth >= 3) && (f.flags() & FlagNillable)) {
                object.setNil(i);
                continue;
            }
            if (depth >= 3 && (f.valueKind() == ValueKind::Object || f.valueKind() == ValueKind::Array) &&
                f.type() != XSDecimal::staticClass() && f.type() != XSDateTime::staticClass()) {
                continue;
            }
            set(object, i, f.type(), depth);
        }
    }

    void set(Remotable& object, int i, const TypeInfo* type, int depth) {
        const int n = next();
        if (type == XSDecimal::staticClass()) {
            static const char* const decimals[] = {"79228162514264337593543950335", "-0.0000001", "12.5",
                                                   "0"};
            object.setObject(i, std::make_unique<XSDecimal>(QString::fromLatin1(decimals[n % 4])));
            return;
        }
        if (type == XSDateTime::staticClass()) {
            static const char* const dates[] = {"9999-12-31T23:59:59.9999999", "0001-01-01T00:00:00Z",
                                                "2024-03-01T08:30:00.1234567-03:00",
                                                "2024-02-29T23:00:00+14:00"};
            auto d = std::make_unique<XSDateTime>();
            d->setText(QString::fromLatin1(dates[n % 4]));
            object.setObject(i, std::move(d));
            return;
        }
        switch (type->valueKind()) {
        case ValueKind::Text: {
            static const char* const texts[] = {"texto ção <&> \"aspas\"", "", "  espaços  ", "Ünïcode ✓"};
            object.setText(i, QString::fromUtf8(texts[n % 4]));
            break;
        }
        case ValueKind::Int:
            object.setInteger(i, n % 5 == 0 ? INT_MIN : n % 5 == 1 ? INT_MAX : n);
            break;
        case ValueKind::Long:
            object.setLongInteger(i, n % 2 ? LLONG_MAX : -n);
            break;
        case ValueKind::Double:
            object.setDouble(i, n % 3 == 0 ? 1.5 : n % 3 == 1 ? -0.25 : 1e300);
            break;
        case ValueKind::Boolean:
            object.setBoolean(i, n % 2);
            break;
        case ValueKind::Enumeration: {
            const auto* e = static_cast<const EnumType*>(type);
            object.setEnumeration(i, m_enumTurns[e]++ % e->memberCount());
            break;
        }
        case ValueKind::Variant:
            object.setVariant(i, n % 2 ? QVariant(n) : QVariant(QStringLiteral("qualquer")));
            break;
        case ValueKind::Bytes:
            object.setBytes(i, QByteArray("\x00\x01 bin\xc3\xa1rio", 11));
            break;
        case ValueKind::Object: {
            auto child = static_cast<const RemotableClass*>(type)->createInstance();
            fill(*child, depth + 1);
            object.setObject(i, std::move(child));
            break;
        }
        case ValueKind::Array:
            object.setArray(i, array(static_cast<const ArrayType*>(type), depth));
            break;
        }
    }

    RemotableArrayPtr array(const ArrayType* type, int depth) {
        static const int sizes[] = {0, 1, 3};
        const int size = sizes[(next() + m_variant) % 3];
        RemotableArrayPtr items = RemotableArray::create(type, size);
        const TypeInfo* item = type->itemType();
        for (int j = 0; j < size; ++j) {
            const bool nillable = item->valueKind() == ValueKind::Object ||
                                  item->valueKind() == ValueKind::Text ||
                                  item->valueKind() == ValueKind::Variant;
            if (j == 1 && nillable) {
                items->setNil(j);
                continue;
            }
            switch (item->valueKind()) {
            case ValueKind::Text:
                items->setText(j, QStringLiteral("item %1").arg(j));
                break;
            case ValueKind::Int:
                items->setInteger(j, j - 1);
                break;
            case ValueKind::Enumeration: {
                const auto* e = static_cast<const EnumType*>(item);
                items->setEnumeration(j, m_enumTurns[e]++ % e->memberCount());
                break;
            }
            case ValueKind::Variant:
                items->setVariant(j, QVariant(j));
                break;
            case ValueKind::Object: {
                auto child = static_cast<const RemotableClass*>(item)->createInstance();
                fill(*child, depth + 1);
                items->setObject(j, std::move(child));
                break;
            }
            default:
                break;
            }
        }
        return items;
    }

    int next() { return m_counter++ * 7 + m_variant * 3; }

    // Every member of every enumeration comes out in turn, across the run.
    QHash<const EnumType*, int> m_enumTurns;

private:
    int m_variant;
    int m_counter = 0;
};

bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    return true;
}

// Variant 0 sets every parameter, variant 1 leaves them unset or nil, variant 2 sets them with other values.
void fillParameters(OperationCall& call, Generator& gen, int variant) {
    Remotable& params = call.parameters();
    for (int i = 0; i < params.fieldCount(); ++i) {
        const FieldInfo& f = params.remotableClass()->field(i);
        if (variant == 1) {
            if (f.flags() & FlagNillable && i % 2 == 0)
                params.setNil(i);
            continue;
        }
        gen.set(params, i, f.type(), 0);
    }
}

int envelopes(const QString& dir) {
    QDir().mkpath(dir);
    int count = 0;
    for (const InterfaceEntry* e : invokableRegistry().interfaces()) {
        const QString name = e->type->name();
        if (!writeFile(dir + QLatin1Char('/') + name + QStringLiteral(".wsdl"),
                       exportWsdl(*e, QStringLiteral("http://127.0.0.1:9/") + name)))
            return 1;
        ServiceClient client(name, QString());
        for (int variant = 0; variant < 3; ++variant) {
            Generator gen(variant);
            for (const MethodType& m : e->type->methods()) {
                OperationCall call = client.operation(m.name);
                fillParameters(call, gen, variant);
                const QString base = QStringLiteral("%1/%2.%3.v%4").arg(dir, name, m.name).arg(variant);
                if (!writeFile(base + QStringLiteral(".xml"), client.requestXml(call)) ||
                    !writeFile(base + QStringLiteral(".action"), client.soapAction(call).toUtf8()))
                    return 1;
                ++count;
            }
        }
    }
    std::printf("%d envelopes\n", count);
    return 0;
}

int callAll(const QString& url, const QString& dir) {
    QDir().mkpath(dir);
    int failures = 0;
    for (const InterfaceEntry* e : invokableRegistry().interfaces()) {
        const QString name = e->type->name();
        ServiceClient client(name, url + QLatin1Char('/') + name);
        Generator gen(0);
        for (const MethodType& m : e->type->methods()) {
            OperationCall call = client.operation(m.name);
            fillParameters(call, gen, 0);
            const QString base = QStringLiteral("%1/%2.%3").arg(dir, name, m.name);
            const MethodEntry* reg = e->method(m.name);
            try {
                const std::unique_ptr<Remotable> result = client.call(call);
                writeFile(base + QStringLiteral(".result.xml"),
                          objectToXml(result.get(), e->nameSpace, infoValue(reg->info, u"ReturnName")));
            } catch (const SoapError& error) {
                writeFile(base + QStringLiteral(".error"), error.what());
                ++failures;
            }
        }
    }
    std::printf("%d failures\n", failures);
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    corvanta::webservices::registerBindings();
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("envelopes"))
        return envelopes(args.at(2));
    if (args.size() == 4 && args.at(1) == QLatin1String("call"))
        return callAll(args.at(2), args.at(3));
    std::fprintf(stderr, "usage: soap_probe envelopes DIR | call URL DIR\n");
    return 2;
}
