// The sound's delay in a browser: each block SDL's script processor fills carries the context
// time it will play at, and the context tells which of its times leaves the speakers now.
#include "platform/output_delay.h"

#include <emscripten.h>

// Every block the audio callback fills from the song's start, with the context time it plays
// at, kept on Module.zotOutput: [context time, frames of the context's rate handed before it].
// The song's time heard at any moment is read from it by Module.zotHeardSeconds, for the show's
// clock and for the page alike. The hook goes in once per processor node; the count starts over
// per song.
//
// A block's event says when it plays as the context's time when the event is handled plus one
// block. A block plays right after the one before, in the slot the audio thread keeps for it,
// so a main thread busy elsewhere makes the event's time late, not the sound. Each block is
// therefore placed right after the one before; earlier only as the events' own times show it,
// by at most kLeanSeconds a block (the first event may have come late); and at its event's
// time only when the event came after its slot had begun, so that the slot played something
// else and the song resumes from there.
// clang-format off
EM_JS(void, watchScriptProcessor, (), {
  var kLeanSeconds = 0.001;
  var audio = Module['SDL2'] && Module['SDL2'].audio;
  var node = audio && audio.scriptProcessorNode;
  if (!node) return;
  Module['zotOutput'] = { blocks: [], framesHanded: 0, playbackTime: -1, endTime: -1 };
  // Seconds of the song heard at performance time nowMs, or -1 before its first block plays.
  Module['zotHeardSeconds'] = function(nowMs) {
    var context = Module['SDL2'] && Module['SDL2'].audioContext;
    var output = Module['zotOutput'];
    if (!context || !context.getOutputTimestamp || !output || output.blocks.length === 0) return -1;
    var stamp = context.getOutputTimestamp();
    if (!stamp.performanceTime) return -1;
    var contextNow = stamp.contextTime + (nowMs - stamp.performanceTime) / 1000;
    var blocks = output.blocks;
    for (var i = blocks.length - 1; i >= 0; i--) {
      if (blocks[i][0] <= contextNow) return blocks[i][1] / context.sampleRate + (contextNow - blocks[i][0]);
    }
    return -1;
  };
  if (node.zotWatched) return;
  var inner = node.onaudioprocess;
  node.onaudioprocess = function(e) {
    var record = Module['zotOutput'];
    var seconds = e.outputBuffer.duration;
    var at = e.playbackTime;
    var next = record.endTime;
    if (next >= 0 && e.playbackTime - seconds <= next) {
      at = Math.max(Math.min(next, e.playbackTime), next - kLeanSeconds);
    }
    record.playbackTime = at;
    record.endTime = at + seconds;
    record.blocks.push([record.playbackTime, record.framesHanded]);
    if (record.blocks.length > 256) record.blocks.shift();
    record.framesHanded += e.outputBuffer.length;
    inner.call(node, e);
  };
  node.zotWatched = true;
});
// clang-format on

// clang-format off
EM_JS(double, heardSecondsAt, (double nowMs), {
  return Module['zotHeardSeconds'] ? Module['zotHeardSeconds'](nowMs) : -1;
});
// clang-format on

// During a block's callback: the frames between the one leaving the speakers now and the
// block's first, which are exactly those handed before it and not yet heard.
// clang-format off
EM_JS(double, queuedSecondsNow, (), {
  var context = Module['SDL2'] && Module['SDL2'].audioContext;
  var output = Module['zotOutput'];
  if (!context || !output || output.playbackTime < 0 || !context.getOutputTimestamp) return -1;
  var stamp = context.getOutputTimestamp();
  if (!stamp.performanceTime) return -1;
  var heardNow = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
  return Math.max(0, output.playbackTime - heardNow);
});
// clang-format on

void watchOutput(int32_t, int32_t) { watchScriptProcessor(); }

int32_t outputQueueFrames(int32_t rate) {
  double seconds = queuedSecondsNow();
  if (seconds < 0) return -1;
  return static_cast<int32_t>(seconds * rate + 0.5);
}

// The audio clock is the page's performance time (emscripten's steady clock).
double outputHeardSeconds(int64_t atUs) { return heardSecondsAt(static_cast<double>(atUs) / 1000); }

const char* outputQueueSource() { return "web audio"; }
