// A library that a host can load and bind but that has no LibExit.

extern "C" __attribute__((visibility("default"))) void DBSync(void*, void*, void*) {}
