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
// block: a main thread busy elsewhere makes it late by as much, though the block plays in the
// slot the audio thread gave it, right after the one before. So each block is placed by the
// earliest song start the last kSteadyBlocks events gave (a sound that really falls behind,
// after a dropout, moves it once that many blocks have passed).
EM_JS(void, watchScriptProcessor, (), {
  var kSteadyBlocks = 8;
  var audio = Module['SDL2'] && Module['SDL2'].audio;
  var node = audio && audio.scriptProcessorNode;
  if (!node) return;
  Module['zotOutput'] = { blocks: [], starts: [], framesHanded: 0, playbackTime: -1 };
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
    var handedSeconds = record.framesHanded / e.outputBuffer.sampleRate;
    record.starts.push(e.playbackTime - handedSeconds);
    if (record.starts.length > kSteadyBlocks) record.starts.shift();
    record.playbackTime = Math.min.apply(null, record.starts) + handedSeconds;
    record.blocks.push([record.playbackTime, record.framesHanded]);
    if (record.blocks.length > 256) record.blocks.shift();
    record.framesHanded += e.outputBuffer.length;
    inner.call(node, e);
  };
  node.zotWatched = true;
});

EM_JS(double, heardSecondsAt, (double nowMs), {
  return Module['zotHeardSeconds'] ? Module['zotHeardSeconds'](nowMs) : -1;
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

// The audio clock is the page's performance time (emscripten's steady clock).
double outputHeardSeconds(int64_t atUs) { return heardSecondsAt(static_cast<double>(atUs) / 1000); }

const char* outputQueueSource() { return "web audio"; }
