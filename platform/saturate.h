// Numbers typed by a user or read from the configuration can be anything: arithmetic on them is
// done in 64 bits and brought back into the int range instead of overflowing.
#pragma once

inline int saturateToInt(long long v) {
    if (v > 2147483647LL) return 2147483647;
    if (v < -2147483647LL - 1) return -2147483647 - 1;
    return int(v);
}
