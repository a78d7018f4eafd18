// The header checksum of compressed tablebase files: a table-driven 32-bit checksum with no
// final inversion.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t blockChecksum(const uint8_t* bytes, size_t count);
