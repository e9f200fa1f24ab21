#pragma once

#include <chrono>

// For a test whose executable links mipo_stalling_lookup: from now on every
// name lookup of a host name takes `ms` and then finds nothing (0: lookups
// pass to the system again). A lookup already stalled keeps its time.
void stallNameLookups(std::chrono::milliseconds ms);
// How many lookups began stalling so far, and how many stall right now.
int nameLookupsBegun();
int nameLookupsUnderway();
