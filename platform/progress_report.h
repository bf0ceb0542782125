// The show's progress as machine-readable lines for the end-to-end tests, once a second.
#pragma once

// Writes "zotintro: progress FIELDS\n" (FIELDS: "key=value key=value ...", keys never change
// meaning) on the debug output, and on standard error too when ZOT_PROGRESS is set.
void reportProgress(const char* fields);
