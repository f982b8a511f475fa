#pragma once

#include <corvanta/soap/remotable.h>

#include <QByteArray>
#include <QString>

#include <memory>

class QXmlStreamWriter;

namespace corvanta::soap {

//! The XML Schema instance namespace (xsi:nil, xsi:type).
inline constexpr char16_t xmlSchemaInstanceNamespace[] = u"http://www.w3.org/2001/XMLSchema-instance";
//! The SOAP 1.1 envelope namespace.
inline constexpr char16_t soapEnvelopeNamespace[] = u"http://schemas.xmlsoap.org/soap/envelope/";

//! What a decoder accepts at most.
struct XmlLimits {
    qint64 maxBytes = qint64(64) << 20; //!< size of the whole document
    int maxDepth = 64;                  //!< nesting of elements, the envelope's included
};

//! Raised when a document cannot be decoded; the message names the element path, the line and the column.
class DecodeError : public SoapError {
public:
    DecodeError(const QString& reason, const QString& path, qint64 line, qint64 column);
    //! The reason alone.
    QString reason() const { return m_reason; }
    //! The path of the element being read ("/Envelope/Body/OpResponse/OpResult/Objeto"), item numbers in
    //! brackets from 1.
    QString path() const { return m_path; }
    qint64 line() const { return m_line; }
    qint64 column() const { return m_column; }

private:
    QString m_reason;
    QString m_path;
    qint64 m_line;
    qint64 m_column;
};

//! Writes an object as an element named name in the namespace ns, its stored fields as children in element
//! order, each in the namespace of its class; a null object is written nil. Prefixes "i" (XML Schema
//! instance) and "xs" (XML Schema) are expected to be declared by the caller or are declared here.
void writeObjectElement(QXmlStreamWriter& writer, const QString& ns, const QString& name,
                        const Remotable* object);

//! The object as a standalone XML document (no XML declaration) whose root is name in ns; indented for
//! reading when indent is true.
QByteArray objectToXml(const Remotable* object, const QString& ns, const QString& name, bool indent = false);

//! Reads an object of cls from a document whose root element is the object (its name is not checked).
//! Unknown elements are skipped, nil and omitted fields are accepted, a nil root gives null. Throws
//! DecodeError; no DTD is accepted, so no entity is ever expanded.
std::unique_ptr<Remotable> objectFromXml(const QByteArray& xml, const RemotableClass* cls,
                                         const XmlLimits& limits = {});

//! The XML name of a type as registered (built-in types by their XML Schema names).
QString xmlNameOf(const TypeInfo* type);
//! The namespace a type is registered in (the XML Schema namespace for built-in types).
QString xmlNamespaceOf(const TypeInfo* type);

} // namespace corvanta::soap
