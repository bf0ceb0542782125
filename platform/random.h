// The show's one random generator, process-wide: state = state * 214013 + 2531011,
// each draw yields bits 16..30 of the new state (0..32767); the state is 1 at start.
#pragma once

#include <cstdint>

constexpr int32_t kRandomMax = 32767;

// Next value of the process-wide generator, 0..32767.
int32_t randomNext();

// Sets the process-wide state (tests and the capture tool restart a run with 1).
void randomSeed(uint32_t state);

// The current process-wide state.
uint32_t randomState();
