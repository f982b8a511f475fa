/*
 * Answers the soap command: lists what the registries hold, describes one interface or type,
 * exports a WSDL, or calls an operation. soapCommand looks at the first argument and hands the
 * rest to one function, which writes to the given streams and returns the exit code: 0 for
 * success, 2 for bad arguments or unknown names, 1 for a call that failed once under way. The call
 * path parses its options, fills the parameters through setSimpleParameter or from XML files, and
 * only then sends or prints the request. The service browser shares soapCommand,
 * isSimpleParameter, setSimpleParameter and resultXml, so changes to their texts or rules show
 * there too.
 */
#include "soap_command.h"

#include <corvanta/soap/client.h>
#include <corvanta/soap/registry.h>
#include <corvanta/soap/wsdl.h>

#include <QFile>
#include <QMap>

#include <algorithm>
#include <optional>

namespace corvanta::host {

namespace {

using namespace corvanta::soap;

const char usage[] =
    "Uso: corvanta-host soap [--interface NOME | --type NAMESPACE NOME-XML]\n"
    "     corvanta-host soap wsdl --interface NOME --url URL\n"
    "     corvanta-host soap call --interface NOME --operation OPERACAO --url URL [--param nome=valor]...\n"
    "                             [--param-xml nome=@arquivo.xml]... [--timeout S] [--dry-run]\n";

// Totals for one unit. Classes are split by parentClass: those without a parent go to
// complexTypes, those with one to elements, and itemNames grows only with the former.
struct UnitCounts {
    int complexTypes = 0;
    int elements = 0;
    int enumerations = 0;
    int arrays = 0;
    int itemNames = 0;
};

// Two passes: the interfaces give the units of interest, then the type registry is counted for
// those units alone.
int summary(QTextStream& out) {
    const auto interfaces = invokableRegistry().interfaces();
    QStringList bindingUnits;
    out << "Interfaces registradas: " << interfaces.size() << "\n";
    for (const InterfaceEntry* e : interfaces) {
        out << "  " << e->type->name() << " (" << e->type->unitName() << "): " << e->methods.size()
            << " operações\n";
        bindingUnits << e->type->unitName();
    }
    QMap<QString, UnitCounts> counts;
    // The map sorts its keys, so this list keeps the order in which the registry first names each
    // unit, and the output follows it.
    QStringList order;
    const RemotableTypeRegistry& registry = remotableTypeRegistry();
    for (const TypeEntry& e : registry.entries()) {
        const QString unit = e.type->unitName();
        // Types of units without a registered interface are not counted.
        if (!bindingUnits.contains(unit))
            continue;
        if (!order.contains(unit))
            order << unit;
        UnitCounts& c = counts[unit];
        switch (e.type->kind()) {
        case TypeKind::Class: {
            const auto* cls = static_cast<const RemotableClass*>(e.type);
            if (cls->parentClass()) {
                ++c.elements;
            } else {
                ++c.complexTypes;
                c.itemNames += int(registry.externalPropNames(cls).size());
            }
            break;
        }
        case TypeKind::Enumeration:
            ++c.enumerations;
            break;
        case TypeKind::Array:
            ++c.arrays;
            break;
        // Such a type adds to no total, yet its unit is already in the list and gets a line, with
        // zeros if it has nothing else.
        default:
            break;
        }
    }
    out << "Tipos registrados por unidade:\n";
    for (const QString& unit : order) {
        const UnitCounts& c = counts[unit];
        // The first number is the sum of the two in brackets: 3 classes without a parent and 2
        // with one print "5 classes (3 + 2)".
        out << "  " << unit << ": " << c.complexTypes + c.elements << " classes (" << c.complexTypes << " + "
            << c.elements << "), " << c.enumerations << " enumerações, " << c.arrays << " arrays, "
            << c.itemNames << " nomes de itens\n";
    }
    return 0;
}

QString flagsText(int flags) {
    return QStringLiteral("flags %1").arg(flags);
}

// Joins two sources: the type information gives the declared methods and parameters, the registry
// entry gives the texts and flags registered for them.
int showInterface(const QString& name, QTextStream& out, QTextStream& err) {
    const InterfaceEntry* e = invokableRegistry().findInterface(name);
    if (!e) {
        err << "Interface desconhecida: " << name << "\n";
        return 2;
    }
    out << e->type->name() << " (" << e->type->unitName() << ") "
        << e->type->guid().toString(QUuid::WithBraces).toUpper() << "\n";
    out << "  namespace: " << e->nameSpace << "\n";
    out << "  codificação: " << e->wsdlEncoding << "\n";
    out << "  ação SOAP: " << e->soapAction << "\n";
    QStringList options;
    if (e->options.testFlag(InvokeOption::Document))
        options << QStringLiteral("document");
    if (e->options.testFlag(InvokeOption::Literal))
        options << QStringLiteral("literal");
    out << "  opções: " << options.join(QStringLiteral(", ")) << "\n";
    out << "  operações: " << e->methods.size() << "\n";
    int number = 0;
    for (const MethodType& m : e->type->methods()) {
        const MethodEntry* info = e->method(m.name);
        out << ++number << ". " << m.name << "  " << info->info << "  " << flagsText(info->flags) << "\n";
        for (const ParameterType& p : m.parameters) {
            out << "     " << p.name << ": " << xmlNameOf(p.type) << "  ";
            // Two different gaps are told apart: "(sem texto)" is a registered parameter with
            // empty text, "(sem registro)" a declared one that the registry does not have.
            if (const ParamEntry* reg = info->param(p.name))
                out << (reg->info.isEmpty() ? QStringLiteral("(sem texto)") : reg->info) << "  "
                    << flagsText(reg->flags);
            else
                out << "(sem registro)";
            out << "\n";
        }
        out << "     resultado: " << xmlNameOf(m.resultType) << "\n";
        // The loop above starts from declared parameters, so it misses registrations under a name
        // the method does not declare. They are listed here, after the result.
        for (const ParamEntry& reg : info->params) {
            const bool declared = std::any_of(m.parameters.begin(), m.parameters.end(),
                                              [&](const ParameterType& p) { return p.name == reg.name; });
            if (!declared)
                out << "     " << reg.name << "  " << reg.info << "  " << flagsText(reg.flags) << "\n";
        }
    }
    return 0;
}

// The first registration for the namespace (a full URI, or a path the URI ends with) and the XML name.
const TypeEntry* findType(const QString& nameSpace, const QString& xmlName) {
    const RemotableTypeRegistry& registry = remotableTypeRegistry();
    // An exact namespace wins over any suffix match, whatever the order of registration.
    if (const TypeEntry* exact = registry.find(nameSpace, xmlName))
        return exact;
    // The slash makes the match start at a path segment: "b/c" finds a URI ending in "/b/c" but
    // not one ending in "/ab/c".
    const QString suffix = QLatin1Char('/') + nameSpace;
    QStringList tried;
    for (const TypeEntry& e : registry.entries()) {
        // Many types can share a namespace; remembering those tried avoids repeating the same
        // lookup for each of them.
        if (!e.nameSpace.endsWith(suffix) || tried.contains(e.nameSpace))
            continue;
        tried << e.nameSpace;
        // A namespace that matches but lacks the name does not end the search; the next matching
        // one is tried.
        if (const TypeEntry* found = registry.find(e.nameSpace, xmlName))
            return found;
    }
    return nullptr;
}

// Prints the lines common to all kinds, then those of its own kind. Scalars and interfaces have no
// more to show.
int showType(const QString& nameSpace, const QString& xmlName, QTextStream& out, QTextStream& err) {
    const TypeEntry* e = findType(nameSpace, xmlName);
    if (!e) {
        err << "Tipo desconhecido: " << xmlName << " em " << nameSpace << "\n";
        return 2;
    }
    const TypeInfo* type = e->type;
    // Indexed by the numeric value of TypeKind: the texts must follow the order of that enum, and
    // a new kind needs a text here.
    static const char* const kinds[] = {"Tipo básico", "Enumeração", "Array", "Classe", "Interface"};
    out << kinds[int(type->kind())] << " " << type->name() << " (unidade " << type->unitName() << ")\n";
    out << "  nome XML: " << e->xmlName() << "\n";
    out << "  namespace: " << e->nameSpace << "\n";
    switch (type->kind()) {
    case TypeKind::Enumeration: {
        const auto* enumeration = static_cast<const EnumType*>(type);
        out << "  membros (" << enumeration->memberCount()
            << "): " << enumeration->members().join(QStringLiteral(", ")) << "\n";
        break;
    }
    case TypeKind::Array:
        out << "  itens: " << xmlNameOf(static_cast<const ArrayType*>(type)->itemType()) << "\n";
        break;
    case TypeKind::Class: {
        const auto* cls = static_cast<const RemotableClass*>(type);
        if (cls->parentClass())
            out << "  deriva de: " << cls->parentClass()->name() << "\n";
        out << "  campos ("
            << (cls->storedPolicy() == RemotableClass::StoredPolicy::AlwaysStored
                    ? "sempre gravados"
                    : "gravados quando especificados")
            << "): " << cls->fieldCount() << "\n";
        for (int i = 0; i < cls->fieldCount(); ++i) {
            const FieldInfo& f = cls->field(i);
            out << "    " << f.name() << ": " << xmlNameOf(f.type()) << "  " << flagsText(f.flags());
            const QString ext = remotableTypeRegistry().externalPropName(cls, f.name());
            // The external name is printed only when one is registered for the field.
            if (!ext.isEmpty())
                out << "  " << ext;
            out << "\n";
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// The options of "soap wsdl" and "soap call"; values may repeat for --param and --param-xml.
struct CallOptions {
    QString interfaceName, operation, url;
    QStringList params, paramXml;
    // In seconds; 0 means the option was not given.
    double timeout = 0;
    bool dryRun = false;
};

// Reads options in any order. A repeated single option keeps its last value, while --param and
// --param-xml add up. Which options are required is left to the caller, since wsdl and call
// differ.
bool parseCallOptions(const QStringList& args, CallOptions& o, QTextStream& err) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // The one option without a value, so it must be handled before the check that a value
        // follows.
        if (a == QLatin1String("--dry-run")) {
            o.dryRun = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            err << "Falta o valor de " << a << ".\n";
            return false;
        }
        // Moves past the value, whatever it looks like: in "--url --dry-run" the second word
        // becomes the URL and no dry run is set.
        const QString& v = args.at(++i);
        if (a == QLatin1String("--interface")) {
            o.interfaceName = v;
        } else if (a == QLatin1String("--operation")) {
            o.operation = v;
        } else if (a == QLatin1String("--url")) {
            o.url = v;
        } else if (a == QLatin1String("--param")) {
            o.params << v;
        } else if (a == QLatin1String("--param-xml")) {
            o.paramXml << v;
        } else if (a == QLatin1String("--timeout")) {
            bool ok = false;
            o.timeout = v.toDouble(&ok);
            // The upper limit is one day. In milliseconds that is 86,400,000, which still fits the
            // int used by callCommand.
            if (!ok || o.timeout <= 0 || o.timeout > 86400) {
                err << "Tempo limite inválido: " << v << "\n";
                return false;
            }
        } else {
            err << "Opção desconhecida: " << a << "\n";
            return false;
        }
    }
    return true;
}

// Shares the parser with call, so the options that mean nothing here have to be refused by hand. A
// parsing error prints its own message first and the usage after it.
int wsdlCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CallOptions o;
    if (!parseCallOptions(args, o, err) || o.interfaceName.isEmpty() || o.url.isEmpty() ||
        !o.operation.isEmpty() || !o.params.isEmpty() || !o.paramXml.isEmpty() || o.dryRun || o.timeout) {
        err << usage;
        return 2;
    }
    const InterfaceEntry* e = invokableRegistry().findInterface(o.interfaceName);
    if (!e) {
        err << "Interface desconhecida: " << o.interfaceName << "\n";
        return 2;
    }
    out << QString::fromUtf8(exportWsdl(*e, o.url));
    return 0;
}

// Works in two stages with different exit codes: problems while preparing the call give 2, and
// problems while calling the service give 1.
int callCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CallOptions o;
    // A dry run sends nothing, so it is the one case in which the URL may be missing.
    if (!parseCallOptions(args, o, err) || o.interfaceName.isEmpty() || o.operation.isEmpty() ||
        (o.url.isEmpty() && !o.dryRun)) {
        err << usage;
        return 2;
    }
    // Declared outside the try blocks because both stages use them. The client comes first, so it
    // outlives the call made from it.
    std::unique_ptr<ServiceClient> client;
    std::optional<OperationCall> call;
    try {
        client = std::make_unique<ServiceClient>(o.interfaceName, o.url);
        call.emplace(client->operation(o.operation));
        for (const QString& p : std::as_const(o.params)) {
            // Splits at the first equals sign: "a=b=c" sets a to "b=c". The test below refuses
            // both a missing sign (-1) and an empty name (0), while "a=" passes an empty value.
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            if (eq <= 0)
                throw SoapError(QStringLiteral("Parâmetro sem nome=valor: %1").arg(p));
            setSimpleParameter(*call, p.left(eq), p.mid(eq + 1));
        }
        // Applied after all the --param values, whatever their order on the command line.
        for (const QString& p : std::as_const(o.paramXml)) {
            // For "P=@f.xml" the index is 1: the name is the 1 character before it and the file
            // name starts at 3, past both signs.
            const qsizetype eq = p.indexOf(QStringLiteral("=@"));
            if (eq <= 0)
                throw SoapError(QStringLiteral("Parâmetro sem nome=@arquivo: %1").arg(p));
            QFile file(p.mid(eq + 2));
            if (!file.open(QIODevice::ReadOnly))
                throw SoapError(
                    QStringLiteral("Não foi possível ler %1: %2").arg(file.fileName(), file.errorString()));
            call->setParameterXml(p.left(eq), file.readAll());
        }
    } catch (const SoapError& e) {
        err << QString::fromUtf8(e.what()) << "\n";
        return 2;
    }
    // Fractions of a second count: 2.5 becomes 2500 ms. Without the option the client keeps its
    // own limit.
    if (o.timeout > 0)
        client->options().totalTimeoutMs = int(o.timeout * 1000);
    // Parameters are already set and checked here, so a dry run reports the same argument errors
    // as a real call, then prints the request instead of sending it.
    if (o.dryRun) {
        out << "POST " << o.url << "\nSOAPAction: \"" << client->soapAction(*call) << "\"\n\n"
            << QString::fromUtf8(client->requestXml(*call)) << "\n";
        return 0;
    }
    try {
        const std::unique_ptr<Remotable> result = client->call(*call);
        out << resultXml(*call, result.get());
        return 0;
    } catch (const SoapFault& e) {
        err << QString::fromUtf8(e.what()) << "\n";
        if (!e.detail().isEmpty())
            err << "Detalhe: " << e.detail() << "\n";
    } catch (const SoapError& e) {
        err << QString::fromUtf8(e.what()) << "\n";
    }
    // Reached only from the two handlers above, since success returns inside the try.
    return 1;
}

} // namespace

// Tells whether a parameter can be written as one piece of text: enumerations, scalars other than
// variants, and the two classes XSDecimal and XSDateTime. The index must be a valid field index;
// it is not checked here.
bool isSimpleParameter(const OperationCall& call, int index) {
    const TypeInfo* type = call.parameters().remotableClass()->field(index).type();
    return type->kind() == TypeKind::Enumeration ||
           (type->kind() == TypeKind::Scalar && type->valueKind() != ValueKind::Variant) ||
           type == XSDecimal::staticClass() || type == XSDateTime::staticClass();
}

// Converts the text to the type of the parameter and stores it. An unknown name, a parameter that
// is not simple or a text that does not convert throws SoapError, and a rejected text is never
// stored.
void setSimpleParameter(OperationCall& call, const QString& name, const QString& value) {
    Remotable& params = call.parameters();
    const int index = params.remotableClass()->fieldIndex(name);
    if (index < 0)
        throw SoapError(
            QStringLiteral("A operação %1 não tem o parâmetro %2").arg(call.qualifiedName(), name));
    if (!isSimpleParameter(call, index))
        throw SoapError(QStringLiteral("O parâmetro %1 não é simples: use --param-xml").arg(name));
    const TypeInfo* type = params.remotableClass()->field(index).type();
    // One message for each kind of conversion failure, with the parameter, its XML type and the
    // text given.
    const auto bad = [&] {
        return SoapError(QStringLiteral("Valor inválido para %1 (%2): %3").arg(name, xmlNameOf(type), value));
    };
    bool ok = true;
    // These two are objects rather than plain values, so they are handled before the switch. Their
    // own parsing errors are replaced by the message that names the parameter.
    if (type == XSDecimal::staticClass()) {
        try {
            params.setObject(index, std::make_unique<XSDecimal>(value));
        } catch (const SoapError&) {
            throw bad();
        }
        return;
    }
    if (type == XSDateTime::staticClass()) {
        auto d = std::make_unique<XSDateTime>();
        try {
            // Parsed before it is handed over, so the parameter keeps its earlier state when the
            // text is refused.
            d->setText(value);
        } catch (const SoapError&) {
            throw bad();
        }
        params.setObject(index, std::move(d));
        return;
    }
    switch (type->valueKind()) {
    case ValueKind::Text:
        params.setText(index, value);
        break;
    case ValueKind::Int: {
        // A number outside the int range clears ok: "3000000000" is refused here but accepted for
        // a Long.
        const int n = value.toInt(&ok);
        if (ok)
            params.setInteger(index, n);
        break;
    }
    case ValueKind::Long: {
        const qint64 n = value.toLongLong(&ok);
        if (ok)
            params.setLongInteger(index, n);
        break;
    }
    case ValueKind::Double: {
        const double n = value.toDouble(&ok);
        if (ok)
            params.setDouble(index, n);
        break;
    }
    case ValueKind::Boolean:
        // Only these two spellings pass; "True" and "1" are refused.
        ok = value == QLatin1String("true") || value == QLatin1String("false");
        if (ok)
            params.setBoolean(index, value == QLatin1String("true"));
        break;
    case ValueKind::Enumeration: {
        // The text must be a member's name, as the browser's combo box offers it; a negative index
        // means there is no such member.
        const int ordinal = static_cast<const EnumType*>(type)->memberIndex(value);
        ok = ordinal >= 0;
        if (ok)
            params.setEnumeration(index, ordinal);
        break;
    }
    default:
        // Value kinds without a case above are reported as an invalid value instead of being
        // dropped silently.
        ok = false;
    }
    if (!ok)
        throw bad();
}

// The root element takes the ReturnName registered for the method. Without one, or without a
// registry entry, it is the method's name plus "Result": "Soma" gives "SomaResult".
QString resultXml(const OperationCall& call, const Remotable* result) {
    const MethodEntry* entry = call.interfaceEntry().method(call.method().name);
    QString name = entry ? infoValue(entry->info, u"ReturnName") : QString();
    if (name.isEmpty())
        name = call.method().name + QStringLiteral("Result");
    return QString::fromUtf8(objectToXml(result, call.interfaceEntry().nameSpace, name, true));
}

// The empty list, --interface and --type forms are also the ones the browser stores in its tree
// items, so they must keep their shape.
int soapCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty())
        return summary(out);
    if (args.at(0) == QLatin1String("wsdl"))
        return wsdlCommand(args.mid(1), out, err);
    if (args.at(0) == QLatin1String("call"))
        return callCommand(args.mid(1), out, err);
    // The count must match exactly: an extra or missing word falls through to the error below.
    if (args.at(0) == QLatin1String("--interface") && args.size() == 2)
        return showInterface(args.at(1), out, err);
    if (args.at(0) == QLatin1String("--type") && args.size() == 3)
        return showType(args.at(1), args.at(2), out, err);
    err << "Argumentos inválidos.\n" << usage;
    return 2;
}

} // namespace corvanta::host
