// Tables converted from the Gaviota tables, an independent distance-to-mate oracle read through
// Debian's libgaviotatb (only where the tool was built with it).
#pragma once

#include <string>
#include <vector>

// Whether this build can read Gaviota tables.
bool gaviotaBuiltIn();

// Writes tables ids (3- and 4-man) into outDir from the Gaviota tables of gaviotaDir. Every
// source file is looked for before anything is written; false with the reason.
bool convertGaviotaTables(const std::string& gaviotaDir, const std::string& outDir,
                          const std::vector<int>& ids, std::string& failure);
