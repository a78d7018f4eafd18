// Building the opening book from a PGN collection.
#pragma once

void buildEncyclopedia(const char* pgnFile);
