// The scene tests' program counts its heap allocations here, so that a steady frame can be shown
// to make none.
#include "support/CountingAllocator.h"
