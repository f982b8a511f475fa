#pragma once

#include <QStringList>
#include <QTextStream>

namespace corvanta::soap {
class OperationCall;
class Remotable;
} // namespace corvanta::soap

namespace corvanta::host {

//! "corvanta-host soap [--interface NAME | --type NAMESPACE XMLNAME]": shows what the loaded library
//! registered in the SOAP runtime. "soap wsdl --interface NAME --url URL" writes the interface's WSDL;
//! "soap call --interface NAME --operation OP --url URL [--param name=value] [--param-xml name=@file.xml]
//! [--timeout S] [--dry-run]" calls an operation and prints its decoded result (or, dry, the request).
//! args are the words after "soap". Returns 0; 1 on a fault, a transport or a decode error; 2 with a message
//! on err for bad arguments or an unknown interface, operation, parameter or type.
int soapCommand(const QStringList& args, QTextStream& out, QTextStream& err);

//! Sets a parameter of a simple type (text, number, boolean, enumeration member, decimal, dateTime) from its
//! text; throws corvanta::soap::SoapError, in words for the user, when the text does not fit the type or the
//! parameter is not simple.
void setSimpleParameter(soap::OperationCall& call, const QString& name, const QString& value);
//! True when setSimpleParameter() can set that parameter.
bool isSimpleParameter(const soap::OperationCall& call, int index);
//! The result of a call as indented XML, rooted at the result element.
QString resultXml(const soap::OperationCall& call, const soap::Remotable* result);

} // namespace corvanta::host
