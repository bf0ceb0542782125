// libFuzzer target: the whole scene loader, from bytes to building calls, into a builder
// that aborts on any write outside what the loader was told.
#include <cstddef>
#include <cstdint>

#include "ase/scene_loader.h"
#include "tests/ase/recording_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RecordingBuilder builder;
  builder.keepCalls = false;
  SceneLog log(SceneLog::Sink::Memory);
  SceneLoader loader(builder, log);
  loader.loadSceneBuffer(reinterpret_cast<const char*>(data), size);
  return 0;
}
