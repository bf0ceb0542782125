// The show's process-wide random generator.
#include "platform/random.h"

namespace {
uint32_t state = 1;
}

int32_t randomNext() {
  state = state * 214013u + 2531011u;  // modulo 2^32 by unsigned wrap-around
  return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

void randomSeed(uint32_t newState) { state = newState; }

uint32_t randomState() { return state; }
