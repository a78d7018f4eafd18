#include "egtb/registry.h"

// Tablebase reading is not built yet: nothing is registered.
int registerTablebases(const char*, int64_t) { return 0; }
