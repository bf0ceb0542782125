// zotgen-pictures OUTDIR: writes the show's pictures and mask into OUTDIR.
#include <cstdio>
#include <string>

#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zotgen-pictures OUTDIR\n");
    return 2;
  }
  std::string error;
  if (!writeAllPictures(argv[1], &error)) {
    std::fprintf(stderr, "zotgen-pictures: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
