#include "book/encyclopedia.h"

// The book builder is not built yet.
void buildEncyclopedia(const char*) {}
