#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <memory>
#include <stdexcept>
#include <vector>

namespace corvanta::soap {

class Remotable;
class RemotableClass;

//! Raised for a misuse of the runtime: a wrong value kind, an unknown field, an unregistered interface.
class SoapError : public std::runtime_error {
public:
    //! Carries the message as UTF-8.
    explicit SoapError(const QString& message);
};

//! Bits of the flags word of a field, parameter or result; a field's flags word is its property index.
enum FieldFlag : int {
    FlagOptional = 1, //!< the element may be absent
    FlagNillable = 4, //!< the element may be present with a nil value
};

//! What a type of the runtime is.
enum class TypeKind { Scalar, Enumeration, Array, Class, Interface };

//! The representation of a built-in scalar type.
enum class ScalarKind { Text, Int, Long, Double, Boolean, Variant, Byte };

//! How a field, a parameter or an array item holds its value, derived from its type.
enum class ValueKind { Text, Int, Long, Double, Boolean, Enumeration, Variant, Object, Array, Bytes };

//! A type known to the runtime. Types are made through the runtime, which keeps them until the process ends.
class TypeInfo {
public:
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;
    virtual ~TypeInfo();

    //! Scalar, enumeration, array, class or interface.
    TypeKind kind() const { return m_kind; }
    //! The type's own name (a class name, never sent on the wire unless it equals the XML name).
    QString name() const { return m_name; }
    //! The unit that declared the type ("WSCTe"); the runtime's own types name the runtime.
    QString unitName() const { return m_unitName; }
    //! How a field or item of this type holds its value.
    ValueKind valueKind() const;

protected:
    TypeInfo(TypeKind kind, const QString& name, const QString& unitName);
    //! Hands a newly made type to the runtime, which owns it from then on.
    static void adopt(std::unique_ptr<TypeInfo> type);

private:
    TypeKind m_kind;
    QString m_name;
    QString m_unitName;
};

//! A built-in scalar type (text, integers, floating point, boolean, variant, byte).
class ScalarType : public TypeInfo {
public:
    //! The runtime's built-in type of that representation.
    static const ScalarType* builtIn(ScalarKind kind);
    //! The representation of its values.
    ScalarKind scalarKind() const { return m_scalarKind; }

private:
    friend class RuntimeState;
    ScalarType(ScalarKind kind, const QString& name);
    ScalarKind m_scalarKind;
};

//! An enumeration: members in declaration order; a member's XML value is its name.
class EnumType : public TypeInfo {
public:
    //! Makes an enumeration owned by the runtime.
    static const EnumType* define(const QString& name, const QStringList& members, const QString& unitName);
    //! Member names in declaration order; a member's ordinal is its position.
    const QStringList& members() const { return m_members; }
    //! The number of members.
    int memberCount() const { return int(m_members.size()); }
    //! The ordinal of the member with that exact name, or -1.
    int memberIndex(QStringView member) const;

private:
    EnumType(const QString& name, const QStringList& members, const QString& unitName);
    QStringList m_members;
};

//! An array type; its items are of itemType. An array of the built-in byte is a byte stream.
class ArrayType : public TypeInfo {
public:
    //! Makes an array type owned by the runtime.
    static const ArrayType* define(const QString& name, const TypeInfo* itemType, const QString& unitName);
    //! The type of every item.
    const TypeInfo* itemType() const { return m_itemType; }
    //! True for a byte array sent as a message body stream.
    bool isByteStream() const;

private:
    ArrayType(const QString& name, const TypeInfo* itemType, const QString& unitName);
    const TypeInfo* m_itemType;
};

//! One field of a remotable class, in element order.
class FieldInfo {
public:
    //! A field named name of type with its flags word.
    FieldInfo(const QString& name, const TypeInfo* type, int flags);
    //! The field's (property's) name, which is also its element name.
    QString name() const { return m_name; }
    //! The field's type.
    const TypeInfo* type() const { return m_type; }
    //! The flags word (FlagOptional, FlagNillable), published as the property index.
    int flags() const { return m_flags; }
    //! How the field holds its value.
    ValueKind valueKind() const { return m_valueKind; }
    //! True for an array whose items are remotable objects (freed slot by slot with their owner).
    bool isObjectArray() const;

private:
    QString m_name;
    const TypeInfo* m_type;
    int m_flags;
    ValueKind m_valueKind;
};

//! A class derived from the remotable base: its fields, its parent and how its objects are made.
class RemotableClass : public TypeInfo {
public:
    //! How a class treats its fields.
    enum class StoredPolicy {
        SpecifiedFlags, //!< each field has a specified flag; it is stored once set
        AlwaysStored,   //!< no specified flags; every field is always stored
    };
    //! Makes a class owned by the runtime. A derived class inherits its parent's fields and policy.
    static RemotableClass* define(const QString& name, const RemotableClass* parent, const QString& unitName,
                                  StoredPolicy policy = StoredPolicy::SpecifiedFlags);
    //! Makes a class the caller owns and registers nowhere (an operation's parameter list, for one call);
    //! it must outlive its objects.
    static std::unique_ptr<RemotableClass> makeStandalone(const QString& name, const QString& unitName);

    //! Appends a field; fields are declared before the first object of the class is made.
    //! Throws SoapError when type holds no value (an interface).
    void addField(const QString& name, const TypeInfo* type, int flags);
    //! Makes room for count fields of this class.
    void reserveFields(int count) { m_fields.reserve(size_t(count)); }
    //! The class this one derives from, or nullptr for a class derived from the remotable base alone.
    const RemotableClass* parentClass() const { return m_parent; }
    //! True when this class is cls or derives from it.
    bool inherits(const RemotableClass* cls) const;
    //! Whether fields have specified flags or are always stored.
    StoredPolicy storedPolicy() const { return m_policy; }
    //! Fields in element order, the inherited ones first.
    int fieldCount() const;
    //! The field at index in element order; throws SoapError out of range.
    const FieldInfo& field(int index) const;
    //! The index of the field with that exact name, or -1.
    int fieldIndex(QStringView name) const;
    //! Makes an object of this class; the caller owns it.
    std::unique_ptr<Remotable> createInstance() const;

    using Factory = Remotable* (*)(const RemotableClass*);
    //! The runtime's own value classes make their objects through a factory.
    void setFactory(Factory factory) { m_factory = factory; }

private:
    friend class RuntimeState;
    RemotableClass(const QString& name, const RemotableClass* parent, const QString& unitName,
                   StoredPolicy policy);
    const RemotableClass* m_parent;
    StoredPolicy m_policy;
    std::vector<FieldInfo> m_fields;
    Factory m_factory = nullptr;
};

//! A parameter of an operation of an invokable interface; every parameter is passed as a constant.
struct ParameterType {
    QString name;
    const TypeInfo* type = nullptr;
};

//! An operation of an invokable interface: a function with constant parameters and one result.
struct MethodType {
    QString name;
    std::vector<ParameterType> parameters;
    const TypeInfo* resultType = nullptr;
};

//! An interface derived from the invokable base: its method table is readable by the runtime.
class InterfaceType : public TypeInfo {
public:
    //! Makes an interface owned by the runtime.
    static InterfaceType* define(const QString& name, const QUuid& guid, const QString& unitName);
    //! The interface identifier.
    QUuid guid() const { return m_guid; }
    //! Appends an operation; operations keep the order of the interface.
    void addMethod(MethodType method);
    //! Operations in interface order.
    const std::vector<MethodType>& methods() const { return m_methods; }
    //! The operation of that exact name, or nullptr.
    const MethodType* method(QStringView name) const;

private:
    InterfaceType(const QString& name, const QUuid& guid, const QString& unitName);
    QUuid m_guid;
    std::vector<MethodType> m_methods;
};

} // namespace corvanta::soap
