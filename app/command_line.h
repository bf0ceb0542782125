// The one choice a user has: the first character of the arguments.
#pragma once

#include <cstdint>

// 1 (a window) when the first argument begins with "1", else 0 (full screen).
int32_t windowedFromArguments(int argc, const char* const* argv);
