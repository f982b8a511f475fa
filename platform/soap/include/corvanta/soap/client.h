#pragma once

#include <corvanta/soap/registry.h>
#include <corvanta/soap/remotable.h>
#include <corvanta/soap/transport.h>
#include <corvanta/soap/xml.h>

#include <memory>

namespace corvanta::soap {

//! A SOAP 1.1 fault the service answered with.
class SoapFault : public SoapError {
public:
    SoapFault(const QString& faultCode, const QString& faultString, const QString& detail,
              const QString& operation, const QString& url);
    QString faultCode() const { return m_code; }
    QString faultString() const { return m_string; }
    //! The content of the fault's detail element as XML text (empty when there was none).
    QString detail() const { return m_detail; }

private:
    QString m_code;
    QString m_string;
    QString m_detail;
};

//! The parameters of one call of an operation: an object whose fields are the operation's parameters in
//! declaration order, set with the setters of Remotable. A parameter left unset is not sent; setNil() sends a
//! nillable one as nil.
class OperationCall {
public:
    OperationCall(OperationCall&&) noexcept;
    OperationCall& operator=(OperationCall&&) noexcept;
    ~OperationCall();

    const InterfaceEntry& interfaceEntry() const { return *m_interface; }
    const MethodType& method() const { return *m_method; }
    //! "ICTe.BuscarCTes".
    QString qualifiedName() const;
    //! The parameter values.
    Remotable& parameters() { return *m_parameters; }
    const Remotable& parameters() const { return *m_parameters; }
    //! The index of a parameter; throws SoapError for a name the operation does not have.
    int parameter(QStringView name) const { return m_parameters->field(name); }
    //! A new object of the class a contract parameter (or a contract item of an array parameter) takes.
    std::unique_ptr<Remotable> newObject(QStringView parameterName) const;
    //! A new array of the type an array or byte-stream parameter takes.
    RemotableArrayPtr newArray(QStringView parameterName, int size = 0) const;
    //! Sets a parameter from a document whose root element is the parameter as requestXml() writes it (its
    //! name is not checked, its children's namespaces are). Throws DecodeError.
    void setParameterXml(QStringView parameterName, const QByteArray& xml, const XmlLimits& limits = {});

private:
    friend class ServiceClient;
    OperationCall() = default;
    const InterfaceEntry* m_interface = nullptr;
    const MethodType* m_method = nullptr;
    std::unique_ptr<RemotableClass> m_class;
    std::unique_ptr<Remotable> m_parameters;
};

//! A client of one registered interface at one URL: builds the envelopes from the registries, posts them
//! through a transport and decodes the answer into the registered result envelope (RetornoOf...).
class ServiceClient {
public:
    //! Throws SoapError when the interface is not registered. Without a transport, a CurlTransport is used.
    ServiceClient(const QString& interfaceName, const QString& url,
                  std::shared_ptr<Transport> transport = {});

    const InterfaceEntry& interfaceEntry() const { return *m_interface; }
    QString url() const { return m_url; }
    //! The parameters of a new call; throws SoapError for an operation the interface does not have.
    OperationCall operation(const QString& name) const;
    //! The SOAP action sent for the call's operation.
    QString soapAction(const OperationCall& call) const;
    //! The request envelope that call() would send (a dry run).
    QByteArray requestXml(const OperationCall& call) const;
    //! Sends the call and returns its result envelope (null when the service answered it nil or left it out).
    //! Throws TransportError, SoapFault or DecodeError.
    std::unique_ptr<Remotable> call(const OperationCall& call) const;
    //! Decodes a response envelope of the call's operation; throws SoapFault or DecodeError.
    std::unique_ptr<Remotable> decodeResponse(const OperationCall& call, const QByteArray& body) const;

    TransportOptions& options() { return m_options; }
    XmlLimits& limits() { return m_limits; }

private:
    const InterfaceEntry* m_interface;
    QString m_url;
    std::shared_ptr<Transport> m_transport;
    TransportOptions m_options;
    XmlLimits m_limits;
};

} // namespace corvanta::soap
