// libFuzzer target: the whole scene loader, from bytes to building calls, into a builder
// that aborts on any write outside what the loader was told; and the check that runs
// before the walk, which reads only the words at suspect bytes, against converting
// every one of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ase/scene_loader.h"
#include "ase/tokenizer.h"
#include "tests/ase/recording_builder.h"

namespace {

// The first fault found by converting every number word.
WordFault faultOfEveryWord(const char* text, size_t size) {
  WordReader reader{text, text + size, 1};
  Word word{};
  for (;;) {
    const WordStatus status = readWord(reader, word);
    if (status == WordStatus::End) return WordFault{};
    if (status == WordStatus::Unterminated) return WordFault{WordFault::Unterminated, word.line, nullptr, 0};
    const char first = word.start[0];
    Token number{};
    if (!word.quoted && ((first >= '0' && first <= '9') || first == '-') &&
        !readNumber(word.start, word.length, number)) {
      return WordFault{number.kind == Float ? WordFault::BadFloat : WordFault::BadInt, word.line, word.start,
                       word.length};
    }
  }
}

void checkFaultShortcut(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.resize(dropCarriageReturns(text.data(), text.size()));
  const WordFault expected = faultOfEveryWord(text.data(), text.size());
  const WordFault found = findWordFault(text.data(), text.size());
  const bool same = found.kind == expected.kind && found.line == expected.line && found.length == expected.length &&
                    found.word == expected.word;
  if (!same) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RecordingBuilder builder;
  builder.keepCalls = false;
  SceneLog log(SceneLog::Sink::Memory);
  SceneLoader loader(builder, log);
  loader.loadSceneBuffer(reinterpret_cast<const char*>(data), size);
  checkFaultShortcut(data, size);
  return 0;
}
