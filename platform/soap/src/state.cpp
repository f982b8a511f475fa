/*
 * Owns the type descriptions of the SOAP runtime and the two registries that refer to them. The
 * first use of instance(), directly or through the registry functions, registers the XML Schema
 * scalars and the decimal and date-time classes. Types added later are owned through adopt() and
 * leave through unregisterTypes().
 */
#include "state_p.h"

#include <corvanta/soap/remotable.h>

namespace corvanta::soap {

QString unitOfRuntime() {
    return QStringLiteral("corvanta::soap");
}

RuntimeState& RuntimeState::instance() {
    static RuntimeState state;
    static std::once_flag builtIns;
    // Runs after state is constructed and blocks other threads until the built-ins are in place.
    // Nothing called from registerBuiltIns() may call instance(), as that would re-enter
    // call_once.
    std::call_once(builtIns, [] { state.registerBuiltIns(); });
    return state;
}

void RuntimeState::adopt(std::unique_ptr<TypeInfo> type) {
    std::lock_guard lock(m_mutex);
    m_owned.push_back(std::move(type));
}

void RuntimeState::release(const QSet<const TypeInfo*>& types) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_owned, [&](const auto& type) {
        return types.contains(type.get()) && type->unitName() != unitOfRuntime();
    });
}

// The set must hold live pointers, as their unit names are read. Destroy objects of these classes
// first, because ~Remotable reads its fields through the class.
void unregisterTypes(const QSet<const TypeInfo*>& types) {
    QSet<const TypeInfo*> own = types;
    // The runtime's own types stay for the life of the process.
    for (auto it = own.begin(); it != own.end();) {
        if ((*it)->unitName() == unitOfRuntime())
            it = own.erase(it);
        else
            ++it;
    }
    RuntimeState& state = RuntimeState::instance();
    state.invokable.unregisterTypes(own);
    state.types.unregisterTypes(own);
    // Frees the types last, once both registries have been told to drop them.
    state.release(own);
}

void RuntimeState::registerBuiltIns() {
    const QString xs = QString::fromUtf16(xmlSchemaNamespace);
    const std::pair<ScalarKind, const char*> scalarNames[] = {
        {ScalarKind::Text, "string"},       {ScalarKind::Int, "int"},
        {ScalarKind::Long, "long"},         {ScalarKind::Double, "double"},
        {ScalarKind::Boolean, "boolean"},   {ScalarKind::Variant, "anyType"},
        {ScalarKind::Byte, "unsignedByte"},
    };
    for (const auto& [kind, name] : scalarNames) {
        auto* type = new ScalarType(kind, QString::fromLatin1(name));
        // No lock is taken, since instance() has not yet returned to anyone.
        m_owned.emplace_back(type);
        scalars[static_cast<size_t>(kind)] = type;
        types.registerXSInfo(type, xs, type->name(), QString());
    }
    auto* decimal = new RemotableClass(QStringLiteral("XSDecimal"), nullptr, unitOfRuntime(),
                                       RemotableClass::StoredPolicy::AlwaysStored);
    // The factory must not run during registration: the XSDecimal constructor calls instance().
    decimal->setFactory([](const RemotableClass*) -> Remotable* { return new XSDecimal(); });
    m_owned.emplace_back(decimal);
    decimalClass = decimal;
    auto* dateTime = new RemotableClass(QStringLiteral("XSDateTime"), nullptr, unitOfRuntime(),
                                        RemotableClass::StoredPolicy::AlwaysStored);
    dateTime->setFactory([](const RemotableClass*) -> Remotable* { return new XSDateTime(); });
    m_owned.emplace_back(dateTime);
    dateTimeClass = dateTime;
    types.registerXSClass(decimal, xs, decimal->name(), QStringLiteral("decimal"), true);
    types.registerXSClass(dateTime, xs, dateTime->name(), QStringLiteral("dateTime"), true);
}

InvokableClassRegistry& invokableRegistry() {
    return RuntimeState::instance().invokable;
}

RemotableTypeRegistry& remotableTypeRegistry() {
    return RuntimeState::instance().types;
}

} // namespace corvanta::soap
