// Test helper: one whole load of some bytes, or of a file, into a recording builder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ase/scene_loader.h"
#include "platform/random.h"
#include "tests/ase/recording_builder.h"

struct LoadRun {
  int32_t result = -1;
  std::string log;
  std::string warnings;  // what the load said on standard error
  std::vector<std::string> calls;
  int32_t refusedLines = 0;
  int32_t openBlocksAtEnd = 0;
};

// Runs load (the loader's entry over the input) with the generator restarted, as at the
// start of a run.
template <typename Load>
LoadRun loadWith(Load load) {
  randomSeed(1);
  RecordingBuilder builder;
  SceneLog log(SceneLog::Sink::Memory);
  SceneLoader loader(builder, log);
  LoadRun run;
  testing::internal::CaptureStderr();
  run.result = load(loader);
  run.warnings = testing::internal::GetCapturedStderr();
  run.log = log.text();
  run.calls = builder.calls;
  run.refusedLines = loader.refusedLines;
  run.openBlocksAtEnd = loader.openBlocksAtEnd;
  return run;
}

inline LoadRun loadText(const std::string& text) {
  return loadWith([&](SceneLoader& loader) { return loader.loadSceneBuffer(text.data(), text.size()); });
}

inline LoadRun loadPath(const std::string& path) {
  return loadWith([&](SceneLoader& loader) { return loader.loadSceneFile(path.c_str()); });
}
