// The browser's AudioContext tells what it holds after SDL's buffer.
#include <emscripten.h>

#include "platform/output_latency.h"

// SDL keeps its AudioContext in Module.SDL2; either figure may be missing in older browsers.
EM_JS(double, pageAudioLatencySeconds, (), {
  var context = Module['SDL2'] && Module['SDL2'].audioContext;
  if (!context) return 0;
  return (context.baseLatency || 0) + (context.outputLatency || 0);
});

double audioContextLatencySeconds() { return pageAudioLatencySeconds(); }
