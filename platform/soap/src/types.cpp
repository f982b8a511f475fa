/*
 * Describes types at run time: scalars, enumerations, arrays, classes and interfaces. The define()
 * functions create a description, hand its ownership to RuntimeState through adopt() and return a
 * plain pointer that lasts until the state frees it. A field works out its value kind from its
 * type on construction, so a type has to exist before the fields and arrays that use it. Classes
 * link to their parent, and field indexes run along that chain with the ancestors' fields first.
 */
#include "state_p.h"

#include <corvanta/soap/remotable.h>

namespace corvanta::soap {

SoapError::SoapError(const QString& message) : std::runtime_error(message.toStdString()) {}

TypeInfo::TypeInfo(TypeKind kind, const QString& name, const QString& unitName)
    : m_kind(kind), m_name(name), m_unitName(unitName) {}

TypeInfo::~TypeInfo() = default;

void TypeInfo::adopt(std::unique_ptr<TypeInfo> type) {
    RuntimeState::instance().adopt(std::move(type));
}

// Byte counts as Int when it stands alone, while an array of it becomes Bytes. An interface holds
// no value and ends in the throw.
ValueKind TypeInfo::valueKind() const {
    switch (m_kind) {
    case TypeKind::Scalar:
        switch (static_cast<const ScalarType*>(this)->scalarKind()) {
        case ScalarKind::Text:
            return ValueKind::Text;
        case ScalarKind::Int:
        case ScalarKind::Byte:
            return ValueKind::Int;
        case ScalarKind::Long:
            return ValueKind::Long;
        case ScalarKind::Double:
            return ValueKind::Double;
        case ScalarKind::Boolean:
            return ValueKind::Boolean;
        case ScalarKind::Variant:
            return ValueKind::Variant;
        }
        break;
    case TypeKind::Enumeration:
        return ValueKind::Enumeration;
    case TypeKind::Array:
        return static_cast<const ArrayType*>(this)->isByteStream() ? ValueKind::Bytes : ValueKind::Array;
    case TypeKind::Class:
        return ValueKind::Object;
    case TypeKind::Interface:
        break;
    }
    throw SoapError(QStringLiteral("Type %1 holds no value").arg(m_name));
}

// The enum's number is the slot, so the array's seven places must keep step with the scalar kinds.
const ScalarType* ScalarType::builtIn(ScalarKind kind) {
    return RuntimeState::instance().scalars[static_cast<size_t>(kind)];
}

ScalarType::ScalarType(ScalarKind kind, const QString& name)
    : TypeInfo(TypeKind::Scalar, name, unitOfRuntime()), m_scalarKind(kind) {}

EnumType::EnumType(const QString& name, const QStringList& members, const QString& unitName)
    : TypeInfo(TypeKind::Enumeration, name, unitName), m_members(members) {}

const EnumType* EnumType::define(const QString& name, const QStringList& members, const QString& unitName) {
    auto* type = new EnumType(name, members, unitName);
    adopt(std::unique_ptr<TypeInfo>(type));
    return type;
}

// Compares case-sensitively and returns the ordinal of the first match, or -1 when there is none.
int EnumType::memberIndex(QStringView member) const {
    for (int i = 0; i < m_members.size(); ++i) {
        if (m_members.at(i) == member)
            return i;
    }
    return -1;
}

ArrayType::ArrayType(const QString& name, const TypeInfo* itemType, const QString& unitName)
    : TypeInfo(TypeKind::Array, name, unitName), m_itemType(itemType) {}

// Refusing a missing item type here lets isByteStream() and FieldInfo use the item type without a
// null check. Arrays of arrays are refused too.
const ArrayType* ArrayType::define(const QString& name, const TypeInfo* itemType, const QString& unitName) {
    if (!itemType || itemType->kind() == TypeKind::Interface || itemType->kind() == TypeKind::Array)
        throw SoapError(QStringLiteral("Array %1 needs an item type").arg(name));
    auto* type = new ArrayType(name, itemType, unitName);
    adopt(std::unique_ptr<TypeInfo>(type));
    return type;
}

bool ArrayType::isByteStream() const {
    return m_itemType->kind() == TypeKind::Scalar &&
           static_cast<const ScalarType*>(m_itemType)->scalarKind() == ScalarKind::Byte;
}

// Reads type at once, so it must not be null; addField() checks that before it constructs a field.
FieldInfo::FieldInfo(const QString& name, const TypeInfo* type, int flags)
    : m_name(name), m_type(type), m_flags(flags), m_valueKind(type->valueKind()) {}

// Byte arrays have the kind Bytes, so the first test already rules them out and leaves only real
// array types for the cast.
bool FieldInfo::isObjectArray() const {
    return m_valueKind == ValueKind::Array &&
           static_cast<const ArrayType*>(m_type)->itemType()->kind() == TypeKind::Class;
}

// The policy argument counts only for a class without a parent. A subclass copies its parent's
// policy, and the factory the parent has at this moment.
RemotableClass::RemotableClass(const QString& name, const RemotableClass* parent, const QString& unitName,
                               StoredPolicy policy)
    : TypeInfo(TypeKind::Class, name, unitName), m_parent(parent),
      m_policy(parent ? parent->m_policy : policy), m_factory(parent ? parent->m_factory : nullptr) {}

RemotableClass* RemotableClass::define(const QString& name, const RemotableClass* parent,
                                       const QString& unitName, StoredPolicy policy) {
    auto* cls = new RemotableClass(name, parent, unitName, policy);
    adopt(std::unique_ptr<TypeInfo>(cls));
    return cls;
}

// Not handed to RuntimeState: the caller owns the class and decides how long it lives.
std::unique_ptr<RemotableClass> RemotableClass::makeStandalone(const QString& name, const QString& unitName) {
    return std::unique_ptr<RemotableClass>(
        new RemotableClass(name, nullptr, unitName, StoredPolicy::SpecifiedFlags));
}

// Adding a field to a parent shifts the indexes of its subclasses' own fields: with two inherited
// fields the first own one is 2, with three it is 3.
void RemotableClass::addField(const QString& name, const TypeInfo* type, int flags) {
    if (!type || type->kind() == TypeKind::Interface)
        throw SoapError(QStringLiteral("Field %1.%2 needs a value type").arg(this->name(), name));
    m_fields.emplace_back(name, type, flags);
}

// A class inherits itself; a null cls gives false.
bool RemotableClass::inherits(const RemotableClass* cls) const {
    for (const RemotableClass* c = this; c; c = c->m_parent) {
        if (c == cls)
            return true;
    }
    return false;
}

int RemotableClass::fieldCount() const {
    return int(m_fields.size()) + (m_parent ? m_parent->fieldCount() : 0);
}

// With two inherited and three own fields, index 1 goes to the parent, 3 is the second own field
// and 5 throws. A negative index climbs to the root class and throws there.
const FieldInfo& RemotableClass::field(int index) const {
    const int inherited = m_parent ? m_parent->fieldCount() : 0;
    if (index < inherited)
        return m_parent->field(index);
    if (index - inherited >= int(m_fields.size()) || index < 0)
        throw SoapError(QStringLiteral("Class %1 has no field %2").arg(name()).arg(index));
    return m_fields[size_t(index - inherited)];
}

// Own fields are searched first, so a name declared again hides the parent's. The result is an
// index for field() on this same class.
int RemotableClass::fieldIndex(QStringView fieldName) const {
    const int inherited = m_parent ? m_parent->fieldCount() : 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name() == fieldName)
            return inherited + int(i);
    }
    return m_parent ? m_parent->fieldIndex(fieldName) : -1;
}

// The factory receives this class, so one inherited from a parent can still tell which subclass to
// create. The returned pointer takes ownership of what it makes.
std::unique_ptr<Remotable> RemotableClass::createInstance() const {
    if (m_factory)
        return std::unique_ptr<Remotable>(m_factory(this));
    return std::make_unique<Remotable>(this);
}

InterfaceType::InterfaceType(const QString& name, const QUuid& guid, const QString& unitName)
    : TypeInfo(TypeKind::Interface, name, unitName), m_guid(guid) {}

InterfaceType* InterfaceType::define(const QString& name, const QUuid& guid, const QString& unitName) {
    auto* type = new InterfaceType(name, guid, unitName);
    adopt(std::unique_ptr<TypeInfo>(type));
    return type;
}

// The WSDL export uses the result type without a null check, so an operation lacking one is
// refused here.
void InterfaceType::addMethod(MethodType method) {
    if (!method.resultType)
        throw SoapError(QStringLiteral("Operation %1.%2 needs a result type").arg(name(), method.name));
    m_methods.push_back(std::move(method));
}

// The pointer refers to the interface's own entry, so callers must not free it; it is null when no
// name matches.
const MethodType* InterfaceType::method(QStringView methodName) const {
    for (const MethodType& m : m_methods) {
        if (m.name == methodName)
            return &m;
    }
    return nullptr;
}

} // namespace corvanta::soap
