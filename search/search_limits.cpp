/*
 * Defines the shared search limits, all zero until something writes them.
 */
#include "search/search_limits.h"

SearchLimits searchLimits;
