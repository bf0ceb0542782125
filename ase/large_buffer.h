// Memory for a whole scene file and its tokens: large blocks backed by huge pages where
// the system offers them, so filling them costs few page faults.
#pragma once

#include <cstddef>

// Uninitialised memory of size bytes, or null. Release with freeLarge.
void* allocateLarge(size_t size);

void freeLarge(void* block);
