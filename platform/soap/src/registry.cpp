/*
 * Holds what units register about their interfaces and types, and answers the lookups made when
 * messages are written and read. Interface entries are found by scanning a list and sit on the
 * heap, so pointers to them survive later registrations. Type entries sit in registration order,
 * with two indexes from XML name and from type to a position; the first registration wins in both.
 * An interface must be registered before its actions, options, methods and parameters can be
 * described. Two helpers at the end write and read the bracketed text that carries extra names.
 */
#include "state_p.h"

#include <corvanta/soap/registry.h>

namespace corvanta::soap {

namespace {
// Namespace and name stay separate parts of the key, so "a" with "bc" differs from "ab" with "c".
QPair<QString, QString> lookupKey(QStringView nameSpace, QStringView xmlName) {
    return {nameSpace.toString(), xmlName.toString()};
}
} // namespace

// Null is a normal answer: parameters have entries only once registerParamInfo() named them, and
// callers fall back to defaults.
const ParamEntry* MethodEntry::param(QStringView paramName) const {
    for (const ParamEntry& p : params) {
        if (p.name == paramName)
            return &p;
    }
    return nullptr;
}

const MethodEntry* InterfaceEntry::method(QStringView methodName) const {
    for (const MethodEntry& m : methods) {
        if (m.name == methodName)
            return &m;
    }
    return nullptr;
}

InvokableClassRegistry::InvokableClassRegistry() = default;
InvokableClassRegistry::~InvokableClassRegistry() = default;

// Registering the same type again replaces these four texts but keeps its methods, SOAP action and
// options.
void InvokableClassRegistry::registerInterface(const InterfaceType* type, const QString& nameSpace,
                                               const QString& wsdlEncoding, const QString& documentation,
                                               const QString& externalName) {
    if (!type)
        throw SoapError(QStringLiteral("RegisterInterface needs an interface"));
    InterfaceEntry* target = nullptr;
    for (auto& e : m_entries) {
        if (e->type == type)
            target = e.get();
    }
    if (!target) {
        m_entries.push_back(std::make_unique<InterfaceEntry>());
        target = m_entries.back().get();
        target->type = type;
        // Method names are copied once, at the first registration, so operations must be added to
        // the type before that.
        for (const MethodType& m : type->methods()) {
            MethodEntry method;
            method.name = m.name;
            target->methods.push_back(std::move(method));
        }
    }
    target->nameSpace = nameSpace;
    target->wsdlEncoding = wsdlEncoding;
    target->documentation = documentation;
    target->externalName = externalName;
}

// Gives write access for the register functions and throws for an interface not registered yet. A
// null type ends up here too, since null is never stored.
InterfaceEntry& InvokableClassRegistry::entry(const InterfaceType* type) {
    for (auto& e : m_entries) {
        if (e->type == type)
            return *e;
    }
    throw SoapError(QStringLiteral("Interface %1 is not registered").arg(type ? type->name() : QString()));
}

// The action may contain %operationName%; it is stored as given and filled in by soapAction().
void InvokableClassRegistry::registerDefaultSoapAction(const InterfaceType* type, const QString& action) {
    entry(type).soapAction = action;
}

void InvokableClassRegistry::registerInvokeOptions(const InterfaceType* type, InvokeOptions options) {
    entry(type).options = options;
}

namespace {
// Throws instead of adding an entry, so that a misspelt operation name shows up at registration.
MethodEntry& methodOf(InterfaceEntry& e, const QString& method) {
    for (MethodEntry& m : e.methods) {
        if (m.name == method)
            return m;
    }
    throw SoapError(QStringLiteral("Interface %1 has no operation %2").arg(e.type->name(), method));
}
} // namespace

void InvokableClassRegistry::registerMethodInfo(const InterfaceType* type, const QString& method,
                                                const QString& externalName, const QString& info, int flags) {
    MethodEntry& m = methodOf(entry(type), method);
    // Tells a method described here from one that merely got its name from the interface.
    m.registered = true;
    m.externalName = externalName;
    m.info = info;
    m.flags = flags;
}

void InvokableClassRegistry::registerParamInfo(const InterfaceType* type, const QString& method,
                                               const QString& param, const QString& externalName,
                                               const QString& info, int flags) {
    MethodEntry& m = methodOf(entry(type), method);
    // Keeps one entry per parameter name: param() returns the first match, so a second entry would
    // never be seen.
    for (ParamEntry& p : m.params) {
        if (p.name == param) {
            p.externalName = externalName;
            p.info = info;
            p.flags = flags;
            return;
        }
    }
    m.params.push_back(ParamEntry{param, externalName, info, flags});
}

// The list is a copy in registration order, but its pointers lead to the registry's own entries
// and end with unregisterTypes().
std::vector<const InterfaceEntry*> InvokableClassRegistry::interfaces() const {
    std::vector<const InterfaceEntry*> result;
    result.reserve(m_entries.size());
    for (const auto& e : m_entries)
        result.push_back(e.get());
    return result;
}

// Compares the type's own name, not its external name; of two interfaces with the same name, the
// one registered first is found.
const InterfaceEntry* InvokableClassRegistry::findInterface(QStringView name) const {
    for (const auto& e : m_entries) {
        if (e->type->name() == name)
            return e.get();
    }
    return nullptr;
}

const InterfaceEntry* InvokableClassRegistry::findInterface(const QUuid& guid) const {
    for (const auto& e : m_entries) {
        if (e->type->guid() == guid)
            return e.get();
    }
    return nullptr;
}

// Gives a null string for an interface that is not registered, instead of throwing as entry()
// does.
QString InvokableClassRegistry::soapAction(const InterfaceType* type, QStringView method) const {
    for (const auto& e : m_entries) {
        if (e->type == type) {
            QString action = e->soapAction;
            // Works on a copy, so the stored template serves the next operation too:
            // "ICTe/%operationName%" with BuscarCTes gives "ICTe/BuscarCTes".
            return action.replace(QLatin1String("%operationName%"), method.toString());
        }
    }
    return QString();
}

// Destroys the entries, so pointers handed out for these interfaces end here; those of the
// remaining interfaces stay valid.
void InvokableClassRegistry::unregisterTypes(const QSet<const TypeInfo*>& types) {
    std::erase_if(m_entries, [&](const auto& e) { return types.contains(e->type); });
}

RemotableTypeRegistry::RemotableTypeRegistry() = default;
RemotableTypeRegistry::~RemotableTypeRegistry() = default;

// The two indexes are filled independently. If one type is registered as A at position 0 and as B
// at position 1, find() gives entry 1 for B, while entryOf() gives entry 0 for the type.
void RemotableTypeRegistry::remember(const QPair<QString, QString>& key, const TypeInfo* type, int index) {
    // Only the first registration of a name or a type answers lookups.
    if (!m_firstByXmlName.contains(key))
        m_firstByXmlName.insert(key, index);
    if (!m_firstByType.contains(type))
        m_firstByType.insert(type, index);
}

void RemotableTypeRegistry::registerXSClass(const RemotableClass* cls, const QString& nameSpace,
                                            const QString& name, const QString& externalName, bool isScalar,
                                            MultiRefOption multiRef) {
    if (!cls)
        throw SoapError(QStringLiteral("RegisterXSClass needs a class"));
    TypeEntry e{cls, nameSpace, name, externalName, isScalar, multiRef};
    // The size before the append is the position the entry is about to take.
    const int index = int(m_entries.size());
    // Comes before the append, because the move empties e while its XML name is still needed here.
    remember(lookupKey(nameSpace, e.xmlName()), cls, index);
    m_entries.push_back(std::move(e));
}

void RemotableTypeRegistry::registerXSInfo(const TypeInfo* type, const QString& nameSpace,
                                           const QString& name, const QString& externalName) {
    // Interfaces belong to the other registry. Classes are accepted here as well and get the
    // default multi-reference option.
    if (!type || type->kind() == TypeKind::Interface)
        throw SoapError(QStringLiteral("RegisterXSInfo needs a type"));
    TypeEntry e{
        type, nameSpace, name, externalName, type->kind() == TypeKind::Scalar, MultiRefOption::Default};
    const int index = int(m_entries.size());
    remember(lookupKey(nameSpace, e.xmlName()), type, index);
    m_entries.push_back(std::move(e));
}

void RemotableTypeRegistry::registerExternalPropName(const RemotableClass* cls, const QString& property,
                                                     const QString& externalName) {
    if (!cls || cls->fieldIndex(property) < 0) {
        throw SoapError(
            QStringLiteral("Class %1 has no property %2").arg(cls ? cls->name() : QString(), property));
    }
    // Appends without looking for an earlier name of the same property; externalPropName() returns
    // the first, so a later one does not replace it.
    m_propNames[cls].emplace_back(property, externalName);
}

void RemotableTypeRegistry::unregisterTypes(const QSet<const TypeInfo*>& types) {
    std::erase_if(m_entries, [&](const TypeEntry& e) { return types.contains(e.type); });
    // erase() already returns the following position, so the iterator advances by itself only when
    // nothing was removed.
    for (auto it = m_propNames.begin(); it != m_propNames.end();) {
        if (types.contains(it.key()))
            it = m_propNames.erase(it);
        else
            ++it;
    }
    // The lookups point at positions; those after a removed entry moved.
    m_firstByXmlName.clear();
    m_firstByType.clear();
    // Replays the remaining entries in their old order, which keeps the first-registration rule. A
    // name or type whose first entry was removed is now answered by its next one.
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const TypeEntry& e = m_entries[size_t(i)];
        remember(lookupKey(e.nameSpace, e.xmlName()), e.type, i);
    }
}

// The result points into the entry list, so look it up again after types have been registered or
// unregistered.
const TypeEntry* RemotableTypeRegistry::find(QStringView nameSpace, QStringView xmlName) const {
    const auto it = m_firstByXmlName.constFind(lookupKey(nameSpace, xmlName));
    return it == m_firstByXmlName.constEnd() ? nullptr : &m_entries[size_t(*it)];
}

// An enumeration and a class may share an XML name. When the first registration is not a class,
// the entries are scanned for the first class under that name.
const RemotableClass* RemotableTypeRegistry::findClass(QStringView nameSpace, QStringView xmlName) const {
    const TypeEntry* first = find(nameSpace, xmlName);
    if (first && first->type->kind() == TypeKind::Class)
        return static_cast<const RemotableClass*>(first->type);
    for (const TypeEntry& e : m_entries) {
        if (e.type->kind() == TypeKind::Class && e.nameSpace == nameSpace && e.xmlName() == xmlName)
            return static_cast<const RemotableClass*>(e.type);
    }
    return nullptr;
}

const TypeEntry* RemotableTypeRegistry::entryOf(const TypeInfo* type) const {
    const auto it = m_firstByType.constFind(type);
    return it == m_firstByType.constEnd() ? nullptr : &m_entries[size_t(*it)];
}

// Covers names registered on cls itself, not on its parents, and returns a copy that is empty when
// there are none.
std::vector<std::pair<QString, QString>>
RemotableTypeRegistry::externalPropNames(const RemotableClass* cls) const {
    return m_propNames.value(cls);
}

// Searches from cls up through its parents, so a name given on a derived class hides the parent's
// name for the same property.
QString RemotableTypeRegistry::externalPropName(const RemotableClass* cls, QStringView property) const {
    for (const RemotableClass* c = cls; c; c = c->parentClass()) {
        const auto it = m_propNames.constFind(c);
        if (it == m_propNames.constEnd())
            continue;
        for (const auto& [prop, ext] : *it) {
            if (prop == property)
                return ext;
        }
    }
    return QString();
}

// The pairs ReturnName, X and ArrayItemName, Y become [ReturnName="X", ArrayItemName="Y"], and no
// pairs give a null string, not empty brackets. Values are written unescaped and must not contain
// a double quote, which infoValue() takes as the end of the value.
QString infoText(const std::vector<std::pair<QString, QString>>& pairs) {
    if (pairs.empty())
        return QString();
    QString text = QStringLiteral("[");
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i)
            text += QLatin1String(", ");
        text += pairs[i].first + QLatin1String("=\"") + pairs[i].second + QLatin1Char('"');
    }
    return text + QLatin1Char(']');
}

// Finds ArrayItemName in [ReturnName="X", ArrayItemName="Y"] at position 17; the pattern is 15
// long, so the value runs from 32 up to the quote at 33 and is Y. An absent key gives a null
// string.
QString infoValue(QStringView info, QStringView key) {
    const QString pattern = key.toString() + QLatin1String("=\"");
    qsizetype at = 0;
    while ((at = info.indexOf(pattern, at)) >= 0) {
        // A key counts only right after the opening bracket or after a comma and a space. Without
        // this, the key Name would match inside ReturnName and return its value.
        const bool atPairStart = at == 1 || (at >= 2 && info.mid(at - 2, 2) == QLatin1String(", "));
        const qsizetype start = at + pattern.size();
        if (atPairStart) {
            const qsizetype end = info.indexOf(QLatin1Char('"'), start);
            if (end >= 0)
                return info.mid(start, end - start).toString();
        }
        // Goes on behind a rejected match, since the real pair may come later; moving forward also
        // makes the loop end.
        at = start;
    }
    return QString();
}

} // namespace corvanta::soap
