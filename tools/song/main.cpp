// zotgen-song OUTDIR: writes the show's song, OUTDIR/zotintro.xm, the same bytes on every run.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/file_bytes.h"
#include "tools/song/song_composer.h"
#include "tools/song/xm_writer.h"

// Exits with 2 on a wrong argument count, 1 when the file cannot be written, and 0 after printing
// the path and its byte count.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zotgen-song OUTDIR\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/zotintro.xm";
  // The whole song is composed and serialized in memory before the file is touched.
  const std::vector<uint8_t> bytes = zotsong::XmWriter::write(zotsong::SongComposer::compose());
  if (!writeFileBytes(path, bytes)) {
    std::fprintf(stderr, "zotgen-song: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return 0;
}
