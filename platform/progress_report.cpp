// The show's progress lines: the debug output always, standard error on request.
#include "platform/progress_report.h"

#include <cstdio>
#include <cstdlib>

#include "platform/debug_output.h"

void reportProgress(const char* fields) {
  static const bool onStandardError = std::getenv("ZOT_PROGRESS") != nullptr;
  char line[160];
  std::snprintf(line, sizeof line, "zotintro: progress %s\n", fields);
  debugOutput(line);
  if (onStandardError) std::fputs(line, stderr);
}
