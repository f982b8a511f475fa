#pragma once

#include <corvanta/soap/registry.h>

#include <QByteArray>
#include <QString>

namespace corvanta::soap {

//! The WSDL 1.1 description of a registered interface, made from the registries alone: one schema per
//! namespace with the contracts, enumerations and arrays the operations reach, the wrapper elements of
//! every operation (document/literal wrapped), messages, port type, a SOAP 1.1 binding and a service whose
//! port is at url.
QByteArray exportWsdl(const InterfaceEntry& entry, const QString& url);

} // namespace corvanta::soap
