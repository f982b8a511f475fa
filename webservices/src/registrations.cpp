/*
 * Turns the constant binding tables into live SOAP type descriptions and registry entries. For
 * each binding, registerBinding first builds the enumerations, classes, arrays and interface, then
 * enters them in the invokable and remotable-type registries. Table entries refer to each other by
 * index, and resolve maps such an index to the type built for the current binding, so a type must
 * be built before it is looked up. One mutex covers registration and unregistration, and a counter
 * per binding decides which calls do real work. The types a binding made are kept in a set, which
 * is what unregistration hands back to the library.
 */
#include "webservices/registrations.h"

#include "binding_tables.h"

#include <corvanta/soap/registry.h>
#include <corvanta/soap/remotable.h>

#include <QSet>

#include <algorithm>
#include <mutex>
#include <vector>

namespace corvanta::webservices {

namespace {

using namespace tables;
using soap::RemotableClass;
using soap::TypeInfo;

// Texts converted during one registerBindings() call: a text the bindings share is converted once, and every
// registration holds the same copy.
std::vector<QString>* converted = nullptr;

// Callable only while registerBindings has set converted, since the cache exists just for that
// call. The cache slot is chosen by id, not by content.
QString text(Str id) {
    const char* utf8 = pool + textOffsets[id];
    // Empty texts leave before the cache is touched, so a null slot below can only mean "not
    // converted yet".
    if (!*utf8)
        return QString();
    QString& s = (*converted)[id];
    if (s.isNull())
        s = QString::fromUtf8(utf8);
    return s;
}

// The types one binding made, by index of the shared tables; null where the binding does not carry one.
struct BindingTypes {
    // Each vector is as long as the shared table, not the binding's own list, so a table index
    // works here without translation.
    std::vector<const TypeInfo*> enums;
    std::vector<const TypeInfo*> arrays;
    std::vector<RemotableClass*> complexClasses;
};

const TypeInfo* builtin(std::uint16_t index) {
    switch (static_cast<Builtin>(index)) {
    case Builtin::String:
        return soap::ScalarType::builtIn(soap::ScalarKind::Text);
    case Builtin::Int:
        return soap::ScalarType::builtIn(soap::ScalarKind::Int);
    case Builtin::Long:
        return soap::ScalarType::builtIn(soap::ScalarKind::Long);
    case Builtin::Double:
        return soap::ScalarType::builtIn(soap::ScalarKind::Double);
    case Builtin::Boolean:
        return soap::ScalarType::builtIn(soap::ScalarKind::Boolean);
    case Builtin::Decimal:
        return soap::XSDecimal::staticClass();
    case Builtin::DateTime:
        return soap::XSDateTime::staticClass();
    case Builtin::AnyType:
        return soap::ScalarType::builtIn(soap::ScalarKind::Variant);
    case Builtin::Byte:
        return soap::ScalarType::builtIn(soap::ScalarKind::Byte);
    }
    // Reached only for an index outside the enumeration; resolve turns the null into an exception.
    return nullptr;
}

// Maps a table reference to a type of this binding; a Contract reference yields the complex-type
// class, never the element class. It does not return null.
const TypeInfo* resolve(const BindingTypes& types, TypeRef ref) {
    const TypeInfo* type = nullptr;
    switch (ref.kind) {
    case RefKind::Builtin:
        type = builtin(ref.index);
        break;
    case RefKind::Enumeration:
        type = types.enums[ref.index];
        break;
    case RefKind::Array:
        type = types.arrays[ref.index];
        break;
    case RefKind::Contract:
        type = types.complexClasses[ref.index];
        break;
    }
    // Null means either that the binding lacks the type or that it has not been built yet, so the
    // order of the steps in registerBinding matters here.
    if (!type)
        throw soap::SoapError(QStringLiteral("A binding refers to a type it does not carry"));
    return type;
}

// Registers one binding; every type it makes goes into made, for its unregistration.
void registerBinding(const BindingDef& binding, QSet<const TypeInfo*>& made) {
    const QString unit = text(binding.unit);
    BindingTypes types;
    types.enums.resize(enumCount);
    types.arrays.resize(arrayCount);
    types.complexClasses.resize(contractCount);

    // elementClasses follows the position in the binding's class list, while complexClasses
    // follows the contract index. If the first class names contract 7, its pair is
    // elementClasses[0] and types.complexClasses[7].
    const BindingClassDef* const classes = bindingClasses + binding.firstClass;
    std::vector<RemotableClass*> elementClasses(binding.classCount);
    for (std::uint32_t i = 0; i < binding.enumCount; ++i) {
        const BindingTypeDef& def = bindingEnums[binding.firstEnum + i];
        const EnumDef& e = enums[def.index];
        QStringList names;
        names.reserve(e.memberCount);
        // An enumeration's members are one run of the shared list: firstMember 10 with memberCount
        // 3 reads members[10] to members[12].
        for (std::uint32_t m = 0; m < e.memberCount; ++m)
            names.append(text(members[e.firstMember + m]));
        types.enums[def.index] = soap::EnumType::define(text(def.name), names, unit);
        made.insert(types.enums[def.index]);
    }
    // Classes are defined without fields at first. Arrays can then use them as items, and
    // contracts can refer to themselves or to each other whatever their order.
    for (std::uint32_t i = 0; i < binding.classCount; ++i) {
        const ContractDef& c = contracts[classes[i].contract];
        const auto policy = c.alwaysStored ? RemotableClass::StoredPolicy::AlwaysStored
                                           : RemotableClass::StoredPolicy::SpecifiedFlags;
        RemotableClass* complex = RemotableClass::define(text(classes[i].complexName), nullptr, unit, policy);
        types.complexClasses[classes[i].contract] = complex;
        elementClasses[i] = RemotableClass::define(text(classes[i].elementName), complex, unit);
        made.insert(complex);
        made.insert(elementClasses[i]);
    }
    // Items may be enumerations or classes, which all exist by now. An array whose item is another
    // array must come after it in the binding's list, or resolve throws.
    for (std::uint32_t i = 0; i < binding.arrayCount; ++i) {
        const BindingTypeDef& def = bindingArrays[binding.firstArray + i];
        types.arrays[def.index] =
            soap::ArrayType::define(text(def.name), resolve(types, arrays[def.index].item), unit);
        made.insert(types.arrays[def.index]);
    }
    // Fields come last because they may refer to any enumeration, class or array of the binding.
    // Only the complex class receives them.
    for (std::uint32_t i = 0; i < binding.classCount; ++i) {
        const ContractDef& c = contracts[classes[i].contract];
        RemotableClass* complex = types.complexClasses[classes[i].contract];
        complex->reserveFields(c.fieldCount);
        for (std::uint32_t f = 0; f < c.fieldCount; ++f) {
            const FieldDef& field = fields[c.firstField + f];
            complex->addField(text(field.name), resolve(types, field.type), field.flags);
        }
    }

    soap::InterfaceType* iface =
        soap::InterfaceType::define(text(binding.interfaceName), QUuid::fromString(text(binding.guid)), unit);
    made.insert(iface);
    for (std::uint32_t i = 0; i < binding.methodCount; ++i) {
        const MethodDef& m = methods[binding.firstMethod + i];
        soap::MethodType method;
        method.name = text(m.name);
        // The result is a plain contract index, not a TypeRef, so it bypasses the null check in
        // resolve; the table must name a contract this binding carries.
        method.resultType = types.complexClasses[m.result];
        for (std::uint32_t p = 0; p < m.paramCount; ++p) {
            const ParamDef& param = params[m.firstParam + p];
            method.parameters.push_back({text(param.name), resolve(types, param.type)});
        }
        iface->addMethod(std::move(method));
    }

    // The interface has all its methods before it is registered; the method and parameter details
    // that follow are attached by method name.
    soap::InvokableClassRegistry& invokable = soap::invokableRegistry();
    const QString serviceNamespace = text(binding.nameSpace);
    invokable.registerInterface(iface, serviceNamespace, text(binding.wsdlEncoding), QString(), QString());
    invokable.registerDefaultSoapAction(iface, text(binding.soapAction));
    invokable.registerInvokeOptions(iface, soap::InvokeOption::Document);
    for (std::uint32_t i = 0; i < binding.methodCount; ++i) {
        const MethodDef& m = methods[binding.firstMethod + i];
        const QString name = text(m.name);
        invokable.registerMethodInfo(iface, name, QString(), text(m.info), m.flags);
        for (std::uint32_t p = 0; p < m.paramInfoCount; ++p) {
            const ParamInfoDef& info = paramInfos[m.firstParamInfo + p];
            invokable.registerParamInfo(iface, name, text(info.name), QString(), text(info.info), info.flags);
        }
    }

    soap::RemotableTypeRegistry& registry = soap::remotableTypeRegistry();
    for (std::uint32_t i = 0; i < binding.enumCount; ++i) {
        const BindingTypeDef& def = bindingEnums[binding.firstEnum + i];
        registry.registerXSInfo(types.enums[def.index], text(enums[def.index].nameSpace), text(def.name),
                                text(def.externalName));
    }
    for (std::uint32_t i = 0; i < binding.arrayCount; ++i) {
        const BindingTypeDef& def = bindingArrays[binding.firstArray + i];
        registry.registerXSInfo(types.arrays[def.index], text(arrays[def.index].nameSpace), text(def.name),
                                text(def.externalName));
    }
    for (std::uint32_t i = 0; i < binding.classCount; ++i) {
        const BindingClassDef& def = classes[i];
        const ContractDef& c = contracts[def.contract];
        const QString nameSpace = text(c.nameSpace);
        RemotableClass* complex = types.complexClasses[def.contract];
        registry.registerXSClass(complex, nameSpace, text(def.complexName), text(def.complexExternalName));
        for (std::uint32_t f = 0; f < c.fieldCount; ++f) {
            const FieldDef& field = fields[c.firstField + f];
            // Only array fields need an extra entry: the name of their item element, taken from
            // the shared array definition.
            if (field.type.kind != RefKind::Array)
                continue;
            const QString itemName = text(arrays[field.type.index].itemName);
            registry.registerExternalPropName(complex, text(field.name),
                                              soap::infoText({{QStringLiteral("ArrayItemName"), itemName}}));
        }
        registry.registerXSClass(elementClasses[i], nameSpace, text(def.elementName),
                                 text(def.elementExternalName));
    }
}

} // namespace

// One initialisation counter per binding unit, as the units keep them: only the first initialisation
// registers, and the finalisation that brings the counter back to zero unregisters.
namespace {
// Guards the counters, the type sets and the converted pointer.
std::mutex bindingsMutex;
// Two registrations bring a counter to 2; the first unregistration leaves 1 and changes nothing
// else, and the second reaches 0 and frees the types.
int initialisations[4] = {};
// The types each binding made, freed when it is unregistered.
QSet<const TypeInfo*> madeTypes[4];
} // namespace

void registerBindings() {
    std::lock_guard lock(bindingsMutex);
    // One slot per text id. The vector dies with this call, so converted is reset on both the
    // normal and the exception path to avoid a dangling pointer; strings already handed out share
    // their data and stay valid.
    std::vector<QString> texts(textCount);
    converted = &texts;
    try {
        // The limit of 4 keeps the index within the fixed-size counter and set arrays.
        for (std::uint32_t i = 0; i < bindingCount && i < 4; ++i) {
            if (initialisations[i]++ == 0)
                registerBinding(bindings[i], madeTypes[i]);
        }
    } catch (...) {
        converted = nullptr;
        throw;
    }
    converted = nullptr;
}

void unregisterBindings() {
    std::lock_guard lock(bindingsMutex);
    // Walks the bindings in reverse order of registration: with four it visits 3, 2, 1, 0, and
    // with none the body never runs.
    for (std::uint32_t i = std::min<std::uint32_t>(bindingCount, 4); i-- > 0;) {
        // The first test keeps a surplus call from driving the counter below zero, which would
        // stop the next registration from seeing 0.
        if (initialisations[i] > 0 && --initialisations[i] == 0) {
            soap::unregisterTypes(madeTypes[i]);
            // Drops the pointers to the released types, so a later registration starts with an
            // empty set.
            madeTypes[i].clear();
        }
    }
}

} // namespace corvanta::webservices
