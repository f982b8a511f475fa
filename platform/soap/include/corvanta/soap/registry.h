#pragma once

#include <corvanta/soap/types.h>

#include <QFlags>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

namespace corvanta::soap {

//! The XML Schema namespace of the runtime's built-in types.
inline constexpr char16_t xmlSchemaNamespace[] = u"http://www.w3.org/2001/XMLSchema";

//! How operations of an interface are put on the wire.
enum class InvokeOption {
    Document = 0x1, //!< document style
    Literal = 0x2,  //!< literal parameters
};
Q_DECLARE_FLAGS(InvokeOptions, InvokeOption)

//! Whether objects of a class may be sent as multi-references.
enum class MultiRefOption { Default, MultiRef, NoMultiRef };

//! One RegisterParamInfo: a parameter (or the result element) of an operation.
struct ParamEntry {
    QString name;
    QString externalName;
    QString info;
    int flags = 0;
};

//! What is registered for one operation of an interface.
struct MethodEntry {
    QString name;
    bool registered = false; //!< true once RegisterMethodInfo ran for it
    QString externalName;
    QString info;
    int flags = 0;
    std::vector<ParamEntry> params; //!< in registration order

    //! The registration of that parameter (or result) name, or nullptr.
    const ParamEntry* param(QStringView name) const;
};

//! What is registered for one invokable interface.
struct InterfaceEntry {
    const InterfaceType* type = nullptr;
    QString nameSpace;
    QString wsdlEncoding;
    QString documentation;
    QString externalName;
    QString soapAction;
    InvokeOptions options;
    std::vector<MethodEntry> methods; //!< one per operation, in interface order

    //! The entry of that operation, or nullptr.
    const MethodEntry* method(QStringView name) const;
};

//! The interface registry: invokable interfaces with their namespaces, actions, operations and parameters.
class InvokableClassRegistry {
public:
    //! An empty registry; the process-wide one is invokableRegistry().
    InvokableClassRegistry();
    InvokableClassRegistry(const InvokableClassRegistry&) = delete;
    InvokableClassRegistry& operator=(const InvokableClassRegistry&) = delete;
    ~InvokableClassRegistry();

    //! Registers an interface (again: updates it) with its namespace, WSDL encoding, documentation and
    //! external name.
    void registerInterface(const InterfaceType* type, const QString& nameSpace, const QString& wsdlEncoding,
                           const QString& documentation, const QString& externalName);
    //! The action pattern, "%operationName%" standing for the operation; throws SoapError for an
    //! interface that was never registered (as do the operations below).
    void registerDefaultSoapAction(const InterfaceType* type, const QString& action);
    //! Sets how the interface's operations are put on the wire.
    void registerInvokeOptions(const InterfaceType* type, InvokeOptions options);
    //! Throws SoapError for an operation the interface does not have.
    void registerMethodInfo(const InterfaceType* type, const QString& method, const QString& externalName,
                            const QString& info, int flags);
    //! Registers a parameter or the result element of an operation; a later call for the same name
    //! replaces the earlier one. Throws SoapError for an operation the interface does not have.
    void registerParamInfo(const InterfaceType* type, const QString& method, const QString& param,
                           const QString& externalName, const QString& info, int flags);

    //! Interfaces in registration order.
    std::vector<const InterfaceEntry*> interfaces() const;
    //! The interface of that name (or GUID), or nullptr.
    const InterfaceEntry* findInterface(QStringView name) const;
    //! The interface with that identifier, or nullptr.
    const InterfaceEntry* findInterface(const QUuid& guid) const;
    //! The action of one operation: the pattern with the operation's name put in.
    QString soapAction(const InterfaceType* type, QStringView method) const;
    //! Removes the interfaces of those types (see unregisterTypes()).
    void unregisterTypes(const QSet<const TypeInfo*>& types);

private:
    InterfaceEntry& entry(const InterfaceType* type);
    std::vector<std::unique_ptr<InterfaceEntry>> m_entries;
};

//! One RegisterXSClass or RegisterXSInfo.
struct TypeEntry {
    const TypeInfo* type = nullptr;
    QString nameSpace;
    QString name;
    QString externalName;
    bool isScalar = false;
    MultiRefOption multiRef = MultiRefOption::Default;

    //! The XML name: the external name, or the name where that is empty.
    QString xmlName() const { return externalName.isEmpty() ? name : externalName; }
};

//! The remotable-type registry: classes, enumerations and arrays mapped to XML names and namespaces.
class RemotableTypeRegistry {
public:
    //! An empty registry; the process-wide one is remotableTypeRegistry().
    RemotableTypeRegistry();
    RemotableTypeRegistry(const RemotableTypeRegistry&) = delete;
    RemotableTypeRegistry& operator=(const RemotableTypeRegistry&) = delete;
    ~RemotableTypeRegistry();

    //! Maps a class to an XML name (the external name, or the class name where that is empty) and namespace.
    void registerXSClass(const RemotableClass* cls, const QString& nameSpace, const QString& name,
                         const QString& externalName, bool isScalar = false,
                         MultiRefOption multiRef = MultiRefOption::Default);
    //! Maps an enumeration, array or scalar type to an XML name and namespace.
    void registerXSInfo(const TypeInfo* type, const QString& nameSpace, const QString& name,
                        const QString& externalName);
    //! The external name of a property; for an array field an "[ArrayItemName=...]" text. Throws SoapError
    //! when the class has no such property.
    void registerExternalPropName(const RemotableClass* cls, const QString& property,
                                  const QString& externalName);

    //! The first registration whose namespace matches and whose XML name equals xmlName, or nullptr.
    const TypeEntry* find(QStringView nameSpace, QStringView xmlName) const;
    //! The class of the first class registration that matches, or nullptr.
    const RemotableClass* findClass(QStringView nameSpace, QStringView xmlName) const;
    //! The first registration of that type, or nullptr.
    const TypeEntry* entryOf(const TypeInfo* type) const;
    //! Every registration in order.
    const std::vector<TypeEntry>& entries() const { return m_entries; }
    //! The external property names registered for cls itself, in registration order.
    std::vector<std::pair<QString, QString>> externalPropNames(const RemotableClass* cls) const;
    //! The external name of a property of cls or of a class it derives from; empty when none.
    QString externalPropName(const RemotableClass* cls, QStringView property) const;
    //! Removes the registrations of those types (see unregisterTypes()).
    void unregisterTypes(const QSet<const TypeInfo*>& types);

private:
    void remember(const QPair<QString, QString>& key, const TypeInfo* type, int index);
    std::vector<TypeEntry> m_entries;
    QHash<QPair<QString, QString>, int> m_firstByXmlName;
    QHash<const TypeInfo*, int> m_firstByType;
    QHash<const RemotableClass*, std::vector<std::pair<QString, QString>>> m_propNames;
};

//! The interface registry; the first call of either accessor makes both registries and registers the
//! built-in XML Schema types.
InvokableClassRegistry& invokableRegistry();
//! The remotable-type registry (see invokableRegistry()).
RemotableTypeRegistry& remotableTypeRegistry();

//! Undoes what a unit registered, as its finalisation does when the library that holds it is unloaded:
//! the interfaces and registrations of those types (made by the runtime's define functions) leave both
//! registries and the types are freed. None of them may be used afterwards; every other registration
//! stays as it was. The runtime's built-in types are never freed.
void unregisterTypes(const QSet<const TypeInfo*>& types);

//! An information text: "[Key=\"value\", Key2=\"value2\"]"; empty for no pairs.
QString infoText(const std::vector<std::pair<QString, QString>>& pairs);
//! The value of key in an information text, or a null string when the key is absent.
QString infoValue(QStringView info, QStringView key);

} // namespace corvanta::soap

Q_DECLARE_OPERATORS_FOR_FLAGS(corvanta::soap::InvokeOptions)
