// The output latency beyond the device buffer: read from the browser's AudioContext.
#include "platform/output_latency.h"

#include <cmath>

int32_t outputLatencyFrames(int32_t rate) {
  return static_cast<int32_t>(std::lround(audioContextLatencySeconds() * rate));
}
