#pragma once

namespace corvanta::webservices {

//! Registers the four service bindings into the SOAP runtime's registries, in the order WSCTe, WSMDFe,
//! WSNFe, WSCargas. Each binding registers on its first call only; later calls return at once. Nothing is
//! ever unregistered.
void registerBindings();

} // namespace corvanta::webservices
