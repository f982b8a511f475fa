#include "soap_command.h"

#include <corvanta/soap/registry.h>

#include <QMap>

#include <algorithm>

namespace corvanta::host {

namespace {

using namespace corvanta::soap;

const char usage[] = "Uso: corvanta-host soap [--interface NOME | --type NAMESPACE NOME-XML]\n";

QString xmlNameOf(const TypeInfo* type) {
    if (type->kind() == TypeKind::Scalar)
        return type->name();
    const TypeEntry* e = remotableTypeRegistry().entryOf(type);
    return e ? e->xmlName() : type->name();
}

struct UnitCounts {
    int complexTypes = 0;
    int elements = 0;
    int enumerations = 0;
    int arrays = 0;
    int itemNames = 0;
};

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
    QStringList order;
    const RemotableTypeRegistry& registry = remotableTypeRegistry();
    for (const TypeEntry& e : registry.entries()) {
        const QString unit = e.type->unitName();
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
        default:
            break;
        }
    }
    out << "Tipos registrados por unidade:\n";
    for (const QString& unit : order) {
        const UnitCounts& c = counts[unit];
        out << "  " << unit << ": " << c.complexTypes + c.elements << " classes (" << c.complexTypes << " + "
            << c.elements << "), " << c.enumerations << " enumerações, " << c.arrays << " arrays, "
            << c.itemNames << " nomes de itens\n";
    }
    return 0;
}

QString flagsText(int flags) {
    return QStringLiteral("flags %1").arg(flags);
}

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
            if (const ParamEntry* reg = info->param(p.name))
                out << (reg->info.isEmpty() ? QStringLiteral("(sem texto)") : reg->info) << "  "
                    << flagsText(reg->flags);
            else
                out << "(sem registro)";
            out << "\n";
        }
        out << "     resultado: " << xmlNameOf(m.resultType) << "\n";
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
    if (const TypeEntry* exact = registry.find(nameSpace, xmlName))
        return exact;
    const QString suffix = QLatin1Char('/') + nameSpace;
    QStringList tried;
    for (const TypeEntry& e : registry.entries()) {
        if (!e.nameSpace.endsWith(suffix) || tried.contains(e.nameSpace))
            continue;
        tried << e.nameSpace;
        if (const TypeEntry* found = registry.find(e.nameSpace, xmlName))
            return found;
    }
    return nullptr;
}

int showType(const QString& nameSpace, const QString& xmlName, QTextStream& out, QTextStream& err) {
    const TypeEntry* e = findType(nameSpace, xmlName);
    if (!e) {
        err << "Tipo desconhecido: " << xmlName << " em " << nameSpace << "\n";
        return 2;
    }
    const TypeInfo* type = e->type;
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

} // namespace

int soapCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty())
        return summary(out);
    if (args.at(0) == QLatin1String("--interface") && args.size() == 2)
        return showInterface(args.at(1), out, err);
    if (args.at(0) == QLatin1String("--type") && args.size() == 3)
        return showType(args.at(1), args.at(2), out, err);
    err << "Argumentos inválidos.\n" << usage;
    return 2;
}

} // namespace corvanta::host
