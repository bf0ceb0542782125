// zotscene FILE: loads a scene file through the show's loader, prints its log and then a
// summary, so a scene can be checked before the show runs it.
#include <cstdio>

#include "ase/scene_loader.h"
#include "tools/zotscene/scene_summary.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zotscene FILE\n");
    return kSceneNotRead;
  }
  SceneSummary summary;
  SceneLog log(SceneLog::Sink::Stdout);
  SceneLoader loader(summary, log);
  if (loader.loadSceneFile(argv[1]) == kLoadMalformed) return kLoadMalformed;  // as the show ends
  log.flush();
  summary.print(stdout, loader);
  return exitStatus(loader);
}
