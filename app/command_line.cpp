// Reading the display mode from the command line.
#include "app/command_line.h"

int32_t windowedFromArguments(int argc, const char* const* argv) {
  // Only the first character counts: "1", "12" or "1abc" all give a window.
  return argc > 1 && argv[1] && argv[1][0] == '1' ? 1 : 0;
}
