#pragma once

// The routines a host calls on libcorvanta_patch.so, resolved with dlsym by these exact names.

#ifdef __cplusplus
extern "C" {
#endif

//! Binds the library to the host's open connection (a corvanta::db::Connection*, as an opaque
//! pointer) and takes over the host's connection parameters from the session table. The first and
//! third values are not used. Failures propagate to the host as C++ exceptions.
typedef void (*DBSyncProc)(void* unused1, void* hostHandle, void* unused3);
//! Frees what the library built at load; the host's connection stays open. Nothing may be called after.
typedef void (*LibExitProc)(void);
//! Opens the multiple price tables report; modal when the second value is nonzero.
typedef void (*ExFRTabelaPrecoMultiplasProc)(void* unused, unsigned char modal);
//! Prints the invoices listed in QUENO.CLAUSULA_IN through the host's mirror-invoice form;
//! the value is a reference to the host's variable that holds that form.
typedef void (*ExImpressaoNotaEspelhoProc)(void* formReference);

#ifdef __cplusplus
}
#endif
