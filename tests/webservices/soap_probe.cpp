// The C++ side of the check against zeep (soap_zeep_check.py):
//   soap_probe envelopes DIR   writes DIR/<I>.wsdl and, for every operation and value variant, our request
//                              envelope DIR/<I>.<Op>.v<N>.xml, its parameters generated from the registries;
//                              and the envelopes that send every member of every enumeration the requests
//                              reach, DIR/<I>.<Op>.e<N>.xml;
//   soap_probe call URL DIR [CALLS]
//                              calls every operation at URL (the loopback server of the check), then sends
//                              the enumeration envelopes, then calls an operation again until it was called
//                              as often as the CALLS file asks ("<I> <Op> <count>" lines); the K-th call of
//                              an operation writes its decoded result, serialised again, to
//                              DIR/<I>.<Op>.k<K>.result.xml (or .error).
#include "webservices/registrations.h"

#include <corvanta/soap/client.h>
#include <corvanta/soap/wsdl.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <climits>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

using namespace corvanta::soap;

namespace {

// Deterministic values: every choice turns on a counter, so a run writes the same envelopes every time.
class Generator {
public:
    // The variant shifts the number sequence, so the same fields get other values in another
    // variant.
    explicit Generator(int variant) : m_variant(variant) {}

    // Decides for each field whether to omit it, make it nil or give it a value. Of four choices,
    // 0 omits the field unless the class always stores its fields, 1 makes it nil if that is
    // allowed, and the rest set it.
    void fill(Remotable& object, int depth) {
        const RemotableClass* cls = object.remotableClass();
        const bool always = cls->storedPolicy() == RemotableClass::StoredPolicy::AlwaysStored;
        for (int i = 0; i < cls->fieldCount(); ++i) {
            const FieldInfo& f = cls->field(i);
            const int choice = next() % 4;
            if (choice == 0 && !always)
                continue; // left unset: omitted
            // From depth 3 on, a nillable field that was not omitted becomes nil whatever the
            // choice.
            if ((choice == 1 || depth >= 3) && (f.flags() & FlagNillable)) {
                object.setNil(i);
                continue;
            }
            // Ends the recursion for classes that contain themselves: no further objects or arrays
            // are made at this depth. Decimals and dates are let through because set() builds them
            // directly, without going deeper.
            if (depth >= 3 && (f.valueKind() == ValueKind::Object || f.valueKind() == ValueKind::Array) &&
                f.type() != XSDecimal::staticClass() && f.type() != XSDateTime::staticClass()) {
                continue;
            }
            set(object, i, f.type(), depth);
        }
    }

    void set(Remotable& object, int i, const TypeInfo* type, int depth) {
        const int n = next();
        // Decimals and dates must be caught before the switch, which would otherwise treat them as
        // plain objects and fill them field by field.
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
            // For example, n = 0 gives INT_MIN, n = 21 gives INT_MAX and n = 7 gives 7 itself.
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
            // Uses a counter of its own for each enumeration instead of n, so three members come
            // out as 0, 1, 2, 0 and none is passed over.
            object.setEnumeration(i, m_enumTurns[e]++ % e->memberCount());
            break;
        }
        case ValueKind::Variant:
            object.setVariant(i, n % 2 ? QVariant(n) : QVariant(QStringLiteral("qualquer")));
            break;
        case ValueKind::Bytes:
            // The length is given because the data starts with a zero byte; without it QByteArray
            // would stop there and be empty.
            object.setBytes(i, QByteArray("\x00\x01 bin\xc3\xa1rio", 11));
            break;
        case ValueKind::Object: {
            auto child = static_cast<const RemotableClass*>(type)->createInstance();
            // Only stepping into an object adds to the depth. An array passes its depth on
            // unchanged, and its object items add one.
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
        // The variant is added once more here because next() adds it times 3, which vanishes
        // modulo 3. With the counter at 0, variant 0 gives no items and variant 2 gives three.
        const int size = sizes[(next() + m_variant) % 3];
        RemotableArrayPtr items = RemotableArray::create(type, size);
        const TypeInfo* item = type->itemType();
        for (int j = 0; j < size; ++j) {
            const bool nillable = item->valueKind() == ValueKind::Object ||
                                  item->valueKind() == ValueKind::Text ||
                                  item->valueKind() == ValueKind::Variant;
            // Only arrays of three items reach index 1, so those carry a nil between two values.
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
            // Items of other kinds keep whatever RemotableArray::create gave them.
            default:
                break;
            }
        }
        return items;
    }

    // Variant 0 yields 0, 7, 14, 21 and variant 2 yields 6, 13, 20. Since 7 shares no factor with
    // 2, 3, 4 or 5, successive numbers run through every remainder the callers use.
    int next() { return m_counter++ * 7 + m_variant * 3; }

    // Every member of every enumeration comes out in turn, across the run.
    QHash<const EnumType*, int> m_enumTurns;

private:
    int m_variant;
    int m_counter = 0;
};

bool writeFile(const QString& path, const QByteArray& data) {
    // Opening with WriteOnly empties an existing file, so a second run replaces the earlier
    // output.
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
            // Nillable parameters at even positions are sent as nil; the others stay unset, so
            // both forms occur where an operation has several nillable parameters.
            if (f.flags() & FlagNillable && i % 2 == 0)
                params.setNil(i);
            continue;
        }
        // Calls set() directly, not fill(), so no parameter is omitted or made nil at the top
        // level; those choices begin inside its objects.
        gen.set(params, i, f.type(), 0);
    }
}

// The shortest way from an operation's parameters down to a field (or array item) of one enumeration: the
// parameter's index, then a field index in each class on the way.
struct EnumPath {
    int operation = -1;
    // {2, 0, 4} means parameter 2, field 0 of its class, then field 4 of the class found there. An
    // array on the way adds no index for its items.
    std::vector<int> fields;
    bool throughArray = false;
};

// Breadth first from every operation's parameters; a way through an array is preferred, since all the
// enumeration's members then fit in one envelope, one per item.
std::map<const EnumType*, EnumPath> enumPaths(const std::vector<OperationCall>& calls) {
    // One class reached by the search, with the way that led to it and whether that way has passed
    // through an array.
    struct Node {
        int operation;
        const RemotableClass* cls;
        std::vector<int> fields;
        bool array;
    };
    std::map<const EnumType*, EnumPath> best;
    // The flag is part of the key because a class first reached directly must be searched again
    // when it is reached through an array, or the preferred way would be missed. The set also
    // stops classes that refer to each other from looping for ever.
    std::set<std::pair<const RemotableClass*, bool>> visited;
    std::deque<Node> queue;
    // Every operation starts in the queue, so the shortest way is sought across the whole
    // interface, and between equal ways the earlier operation wins.
    for (int op = 0; op < int(calls.size()); ++op)
        queue.push_back({op, calls[size_t(op)].parameters().remotableClass(), {}, false});
    const auto offer = [&](const EnumType* e, const Node& from, int field, bool array) {
        auto it = best.find(e);
        // The first way found is the shortest of its kind and stays, except that a way through an
        // array replaces one without, even if it is longer.
        if (it != best.end() && (it->second.throughArray || !array))
            return;
        EnumPath path{from.operation, from.fields, array};
        path.fields.push_back(field);
        best[e] = std::move(path);
    };
    while (!queue.empty()) {
        Node node = std::move(queue.front());
        queue.pop_front();
        if (!visited.insert({node.cls, node.array}).second)
            continue;
        for (int f = 0; f < node.cls->fieldCount(); ++f) {
            const TypeInfo* type = node.cls->field(f).type();
            // A copy for this field alone: writing to node.array would mark the fields after it as
            // lying inside an array too.
            bool array = node.array;
            // A byte stream keeps its array type here, so neither branch below follows it.
            if (type->kind() == TypeKind::Array && !static_cast<const ArrayType*>(type)->isByteStream()) {
                type = static_cast<const ArrayType*>(type)->itemType();
                array = true;
            }
            if (type->kind() == TypeKind::Enumeration) {
                offer(static_cast<const EnumType*>(type), node, f, array);
            } else if (type->kind() == TypeKind::Class && type != XSDecimal::staticClass() &&
                       type != XSDateTime::staticClass()) {
                Node child{node.operation, static_cast<const RemotableClass*>(type), node.fields, array};
                child.fields.push_back(f);
                queue.push_back(std::move(child));
            }
        }
    }
    // An enumeration that no operation's parameters lead to has no entry.
    return best;
}

// Sets what an object made on the way must carry to be valid: its required fields, and every field of a
// class without specified flags.
void prepare(Generator& gen, Remotable& object) {
    const RemotableClass* cls = object.remotableClass();
    const bool always = cls->storedPolicy() == RemotableClass::StoredPolicy::AlwaysStored;
    for (int i = 0; i < cls->fieldCount(); ++i) {
        const FieldInfo& f = cls->field(i);
        // Where the class has specified flags, an optional field can stay unset and the envelope
        // stays small.
        if (!always && (f.flags() & FlagOptional))
            continue;
        if (f.flags() & FlagNillable)
            object.setNil(i);
        else
            gen.set(object, i, f.type(), 3);
    }
}

// Follows path from fields[pos] in object, making what is missing, and sets the enumeration there to member,
// or (member < 0) to every member in turn, one per item of the first array on the way.
void applyPath(Generator& gen, Remotable& object, const std::vector<int>& fields, size_t pos,
               const EnumType* e, int member) {
    const int f = fields[pos];
    const TypeInfo* type = object.remotableClass()->field(f).type();
    const bool last = pos + 1 == fields.size();
    if (type->kind() == TypeKind::Enumeration) {
        // A member below 0 must not arrive here, so callers pass -1 only for ways that go through
        // an array.
        object.setEnumeration(f, member);
        return;
    }
    if (type->kind() == TypeKind::Class) {
        // An object already made for another enumeration is used again, so several enumerations
        // can be set in one envelope without wiping each other out.
        Remotable* child = object.object(f);
        if (!child) {
            auto made = static_cast<const RemotableClass*>(type)->createInstance();
            prepare(gen, *made);
            // The plain pointer is taken before ownership moves to the parent, because the
            // recursion below still needs the object.
            child = made.get();
            object.setObject(f, std::move(made));
        }
        applyPath(gen, *child, fields, pos + 1, e, member);
        return;
    }
    const auto* arrayType = static_cast<const ArrayType*>(type);
    RemotableArrayPtr items = object.array(f);
    if (!items) {
        items = RemotableArray::create(arrayType);
        // The field and this function share the array, so the items added below show up in the
        // field.
        object.setArray(f, items);
    }
    // Only the first array on the way expands to all members. The items below receive a member of
    // 0 or more, so an array nested deeper gains one item for each call.
    const int count = member < 0 ? e->memberCount() : 1;
    for (int k = 0; k < count; ++k) {
        const int m = member < 0 ? k : member;
        // Items are added at the end, which leaves those from an earlier path in place.
        const int at = items->size();
        items->resize(at + 1);
        if (last) {
            items->setEnumeration(at, m);
            continue;
        }
        auto item = static_cast<const RemotableClass*>(arrayType->itemType())->createInstance();
        // Required fields are filled first, and the enumeration is then written over whatever
        // value or nil they were given.
        prepare(gen, *item);
        applyPath(gen, *item, fields, pos + 1, e, m);
        items->setObject(at, std::move(item));
    }
}

// The enumeration envelopes of an interface, in a fixed order: for each operation, one envelope per
// enumeration reached through an array (its members as items), then the enumerations reached without one,
// member N of each in envelope N.
class EnumSweep {
public:
    EnumSweep(const InterfaceEntry& entry, const ServiceClient& client) {
        for (const MethodType& m : entry.type->methods())
            m_calls.push_back(client.operation(m.name));
        // Each enumeration has one path for the whole interface, so it is swept under a single
        // operation and not repeated for the others.
        for (const auto& [e, path] : enumPaths(m_calls))
            (path.throughArray ? m_arrays : m_single)[path.operation].push_back({e, path});
    }

    // Calls f(operation index, call) for each envelope.
    template <typename F> void forEach(const ServiceClient& client, F f) {
        for (int op = 0; op < int(m_calls.size()); ++op) {
            const QString name = m_calls[size_t(op)].method().name;
            for (const auto& [e, path] : m_arrays[op]) {
                OperationCall call = client.operation(name);
                // A new call and a new generator for each envelope keep its contents independent
                // of the envelopes before it.
                Generator gen(0);
                applyPath(gen, call.parameters(), path.fields, 0, e, -1);
                f(op, call);
            }
            // The largest enumeration sets the number of envelopes: with enumerations of 2 and 5
            // members there are five, and the smaller one takes part only in the first two.
            int rounds = 0;
            for (const auto& [e, path] : m_single[op])
                rounds = std::max(rounds, e->memberCount());
            for (int member = 0; member < rounds; ++member) {
                OperationCall call = client.operation(name);
                Generator gen(0);
                for (const auto& [e, path] : m_single[op]) {
                    if (member < e->memberCount())
                        applyPath(gen, call.parameters(), path.fields, 0, e, member);
                }
                f(op, call);
            }
        }
    }

private:
    // The position in this list is the operation number used by the paths and by both maps below.
    std::vector<OperationCall> m_calls;
    std::map<int, std::vector<std::pair<const EnumType*, EnumPath>>> m_arrays;
    std::map<int, std::vector<std::pair<const EnumType*, EnumPath>>> m_single;
};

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
            // One generator serves all operations of a variant, so adding or moving a method
            // changes the values in the envelopes that come after it.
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
        std::map<QString, int> numbers;
        // The callback cannot return from this function, so it notes a failure here. After the
        // first failed write the && skips the remaining writes, and the check after the sweep
        // gives the error code.
        bool written = true;
        EnumSweep(*e, client).forEach(client, [&](int, const OperationCall& call) {
            const QString op = call.method().name;
            // Numbered per operation from 0, running on from the array envelopes to those without
            // arrays.
            const QString base = QStringLiteral("%1/%2.%3.e%4").arg(dir, name, op).arg(numbers[op]++);
            written = written && writeFile(base + QStringLiteral(".xml"), client.requestXml(call)) &&
                      writeFile(base + QStringLiteral(".action"), client.soapAction(call).toUtf8());
            ++count;
        });
        if (!written)
            return 1;
    }
    std::printf("%d envelopes\n", count);
    return 0;
}

int callAll(const QString& url, const QString& dir, const QString& callsPath) {
    QDir().mkpath(dir);
    // Without a CALLS file this stays empty, each count reads as 0 and no repeat calls are made.
    std::map<QString, int> wanted;
    if (!callsPath.isEmpty()) {
        QFile f(callsPath);
        if (!f.open(QIODevice::ReadOnly))
            return 2;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // Lines without exactly three parts, such as the empty one after the final newline,
            // are skipped. If an operation is listed twice, the last count holds.
            if (parts.size() == 3)
                wanted[QString::fromUtf8(parts[0] + '.' + parts[1])] = parts[2].toInt();
        }
    }
    int failures = 0;
    for (const InterfaceEntry* e : invokableRegistry().interfaces()) {
        const QString name = e->type->name();
        ServiceClient client(name, url + QLatin1Char('/') + name);
        std::map<QString, int> made;
        const auto send = [&](const OperationCall& call) {
            const QString op = call.method().name;
            const QString key = name + QLatin1Char('.') + op;
            // The number starts at 0 and runs on through all three rounds of calls. It goes up
            // before the call is made, so a failed call uses up a number too.
            const QString base = QStringLiteral("%1/%2.k%3").arg(dir, key).arg(made[key]++);
            try {
                const std::unique_ptr<Remotable> result = client.call(call);
                writeFile(
                    base + QStringLiteral(".result.xml"),
                    objectToXml(result.get(), e->nameSpace, infoValue(e->method(op)->info, u"ReturnName")));
            } catch (const SoapError& error) {
                writeFile(base + QStringLiteral(".error"), error.what());
                ++failures;
            }
        };
        // Same seed and same order of methods as variant 0 of envelopes(), so these calls send the
        // values of the v0 envelopes.
        Generator gen(0);
        for (const MethodType& m : e->type->methods()) {
            OperationCall call = client.operation(m.name);
            fillParameters(call, gen, 0);
            send(call);
        }
        EnumSweep(*e, client).forEach(client, [&](int, const OperationCall& call) { send(call); });
        for (const MethodType& m : e->type->methods()) {
            const QString key = name + QLatin1Char('.') + m.name;
            // Calls from the first two rounds count as well: if 5 are wanted and 3 were made, two
            // more follow. The loop ends because send() raises the count even when a call fails.
            while (made[key] < wanted[key]) {
                OperationCall call = client.operation(m.name);
                // Started afresh each time, so every repeat of an operation carries the same
                // parameters.
                Generator again(0);
                fillParameters(call, again, 0);
                send(call);
            }
        }
    }
    std::printf("%d failures\n", failures);
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must come before either mode, since both walk the registry; with no interfaces registered
    // they would do nothing and still report success.
    corvanta::webservices::registerBindings();
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("envelopes"))
        return envelopes(args.at(2));
    // value(4) gives an empty string when CALLS is left out, which callAll takes to mean that
    // there is no such file.
    if ((args.size() == 4 || args.size() == 5) && args.at(1) == QLatin1String("call"))
        return callAll(args.at(2), args.at(3), args.value(4));
    std::fprintf(stderr, "usage: soap_probe envelopes DIR | call URL DIR [CALLS]\n");
    // 2 stands for wrong arguments or an unreadable CALLS file, and 1 for failed writes or calls.
    return 2;
}
