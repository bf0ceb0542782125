// libFuzzer target: the whole scene loader, from bytes to building calls, into a builder
// that aborts on any write outside what the loader was told; and the block scan that
// checks a file before its walk against the word by word reading it stands in for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ase/scene_loader.h"
#include "ase/tokenizer.h"
#include "tests/ase/recording_builder.h"

namespace {

void checkBlockScan(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.resize(dropCarriageReturns(text.data(), text.size()));
  const WordFault byWords = findWordFaultByWords(text.data(), text.size());
  // Every block scan the processor has.
  for (const BlockScan scan : {BlockScan::Avx512, BlockScan::Avx2, BlockScan::Sse2}) {
    if (!useBlockScan(scan)) continue;
    const WordFault scanned = findWordFault(text.data(), text.size(), nullptr);
    const bool same = scanned.kind == byWords.kind && scanned.line == byWords.line &&
                      scanned.length == byWords.length && scanned.word == byWords.word;
    if (!same) std::abort();
  }
  useBlockScan(BlockScan::Best);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RecordingBuilder builder;
  builder.keepCalls = false;
  SceneLog log(SceneLog::Sink::Memory);
  SceneLoader loader(builder, log);
  loader.loadSceneBuffer(reinterpret_cast<const char*>(data), size);
  checkBlockScan(data, size);
  return 0;
}
