// Test helper: one whole load of some bytes into a recording builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ase/scene_loader.h"
#include "platform/random.h"
#include "tests/ase/recording_builder.h"

struct LoadRun {
  int32_t result = -1;
  std::string log;
  std::vector<std::string> calls;
  int32_t refusedLines = 0;
};

// Loads with the generator restarted, as at the start of a run.
inline LoadRun loadText(const std::string& text) {
  randomSeed(1);
  RecordingBuilder builder;
  SceneLog log(SceneLog::Sink::Memory);
  SceneLoader loader(builder, log);
  LoadRun run;
  run.result = loader.loadSceneBuffer(text.data(), text.size());
  run.log = log.text();
  run.calls = builder.calls;
  run.refusedLines = loader.refusedLines;
  return run;
}

inline LoadRun loadPath(const std::string& path) {
  randomSeed(1);
  RecordingBuilder builder;
  SceneLog log(SceneLog::Sink::Memory);
  SceneLoader loader(builder, log);
  LoadRun run;
  run.result = loader.loadSceneFile(path.c_str());
  run.log = log.text();
  run.calls = builder.calls;
  run.refusedLines = loader.refusedLines;
  return run;
}
