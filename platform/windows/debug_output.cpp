// Windows' debug output: shown by a debugger, or by Wine with WINEDEBUG=+debugstr.
#include "platform/debug_output.h"

#include <windows.h>

void debugOutput(const char* line) { OutputDebugStringA(line); }
