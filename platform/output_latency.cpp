// The output latency beyond the device buffer: read from the browser's AudioContext.
#include "platform/output_latency.h"

#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// SDL keeps its AudioContext in Module.SDL2; either figure may be missing in older browsers.
EM_JS(double, audioContextLatencySeconds, (), {
  var context = Module['SDL2'] && Module['SDL2'].audioContext;
  if (!context) return 0;
  return (context.baseLatency || 0) + (context.outputLatency || 0);
});
#else
static double audioContextLatencySeconds() { return 0.0; }
#endif

int32_t outputLatencyFrames(int32_t rate) {
  return static_cast<int32_t>(std::lround(audioContextLatencySeconds() * rate));
}
