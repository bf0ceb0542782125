// The sound's delay in a browser: each block SDL's script processor fills carries the context
// time it will play at, and the context tells which of its times leaves the speakers now.
#include "platform/output_delay.h"

#include <emscripten.h>

// Every block the audio callback fills from the song's start, with its play time, kept on
// Module.zotOutput: [context time, song frame]. The page reads the same record to tell when a
// song frame is heard. The hook goes in once per processor node; the count starts over per song.
EM_JS(void, watchScriptProcessor, (), {
  var audio = Module['SDL2'] && Module['SDL2'].audio;
  var node = audio && audio.scriptProcessorNode;
  if (!node) return;
  var output = Module['zotOutput'] = { blocks: [], framesHanded: 0, playbackTime: -1 };
  if (node.zotWatched) return;
  var inner = node.onaudioprocess;
  node.onaudioprocess = function(e) {
    var record = Module['zotOutput'];
    record.playbackTime = e.playbackTime;
    record.blocks.push([e.playbackTime, record.framesHanded]);
    if (record.blocks.length > 256) record.blocks.shift();
    record.framesHanded += e.outputBuffer.length;
    inner.call(node, e);
  };
  node.zotWatched = true;
});

// During a block's callback: the frames between the one leaving the speakers now and the
// block's first, which are exactly those handed before it and not yet heard.
EM_JS(double, queuedSecondsNow, (), {
  var context = Module['SDL2'] && Module['SDL2'].audioContext;
  var output = Module['zotOutput'];
  if (!context || !output || output.playbackTime < 0 || !context.getOutputTimestamp) return -1;
  var stamp = context.getOutputTimestamp();
  if (!stamp.performanceTime) return -1;
  var heardNow = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
  return Math.max(0, output.playbackTime - heardNow);
});

void watchOutput(int32_t, int32_t) { watchScriptProcessor(); }

int32_t outputQueueFrames(int32_t rate) {
  double seconds = queuedSecondsNow();
  if (seconds < 0) return -1;
  return static_cast<int32_t>(seconds * rate + 0.5);
}

const char* outputQueueSource() { return "web audio"; }
