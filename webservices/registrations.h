#pragma once

namespace corvanta::webservices {

//! Registers the four service bindings into the SOAP runtime's registries, in the order WSCTe, WSMDFe,
//! WSNFe, WSCargas. Each binding registers on its first call only; later calls count and return at once.
void registerBindings();

//! Undoes one registerBindings(): when every call has been undone, the bindings' interfaces and types
//! leave the registries and their types are freed (the library does it at LibExit, before it is
//! unloaded, so a load after it registers afresh).
void unregisterBindings();

} // namespace corvanta::webservices
