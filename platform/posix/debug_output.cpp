// No debugger channel here: standard output and error belong to the show's own messages.
#include "platform/debug_output.h"

void debugOutput(const char*) {}
