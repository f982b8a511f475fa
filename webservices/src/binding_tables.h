#pragma once

#include <cstdint>

// The bindings as tables, written by the generator from the schema files. A text is a number: the index of
// its offset into one pool of NUL-terminated UTF-8 texts, so the tables need no relocation when the library
// is loaded, and a text the four bindings share is converted once.
namespace corvanta::webservices::tables {

using Str = std::uint32_t;

enum class RefKind : std::uint8_t { Builtin, Enumeration, Array, Contract };

// Built-in types a field or parameter can have (a TypeRef of kind Builtin indexes this list).
enum class Builtin : std::uint16_t { String, Int, Long, Double, Boolean, Decimal, DateTime, AnyType, Byte };

struct TypeRef {
    RefKind kind;
    std::uint16_t index;
};

struct EnumDef {
    Str nameSpace;
    Str xmlName;
    std::uint32_t firstMember;
    std::uint16_t memberCount;
};

struct ArrayDef {
    Str nameSpace;
    Str xmlName;
    TypeRef item;
    Str itemName;
};

struct FieldDef {
    Str name;
    TypeRef type;
    std::uint8_t flags;
};

struct ContractDef {
    Str nameSpace;
    Str xmlName;
    std::uint32_t firstField;
    std::uint16_t fieldCount;
    bool alwaysStored;
};

// An enumeration or array type of one binding: its own type name and, where that differs, the XML name.
struct BindingTypeDef {
    std::uint16_t index;
    Str name;
    Str externalName;
};

// A contract of one binding: its complex-type class and its element class.
struct BindingClassDef {
    std::uint16_t contract;
    Str complexName;
    Str complexExternalName;
    Str elementName;
    Str elementExternalName;
};

struct ParamDef {
    Str name;
    TypeRef type;
};

struct ParamInfoDef {
    Str name;
    Str info;
    std::uint8_t flags;
};

struct MethodDef {
    Str name;
    Str info;
    std::uint8_t flags;
    std::uint16_t result;
    std::uint32_t firstParam;
    std::uint16_t paramCount;
    std::uint32_t firstParamInfo;
    std::uint16_t paramInfoCount;
};

struct BindingDef {
    Str unit;
    Str interfaceName;
    Str guid;
    Str nameSpace;
    Str soapAction;
    Str wsdlEncoding;
    std::uint32_t firstEnum, enumCount;
    std::uint32_t firstArray, arrayCount;
    std::uint32_t firstClass, classCount;
    std::uint32_t firstMethod, methodCount;
};

extern const char pool[];
extern const std::uint32_t textOffsets[];
extern const std::uint32_t textCount;
extern const EnumDef enums[];
extern const Str members[];
extern const ArrayDef arrays[];
extern const ContractDef contracts[];
extern const FieldDef fields[];
extern const BindingTypeDef bindingEnums[];
extern const BindingTypeDef bindingArrays[];
extern const BindingClassDef bindingClasses[];
extern const ParamDef params[];
extern const ParamInfoDef paramInfos[];
extern const MethodDef methods[];
extern const BindingDef bindings[];
extern const std::uint32_t enumCount, arrayCount, contractCount, bindingCount;

} // namespace corvanta::webservices::tables
