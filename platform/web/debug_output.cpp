// The browser's console is kept quiet: nothing goes to it from here.
#include "platform/debug_output.h"

void debugOutput(const char*) {}
