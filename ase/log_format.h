// printf-style formatting of the loader's log lines, fast for the conversions they use.
#pragma once

#include <cstdarg>
#include <cstddef>

// Formats as vsnprintf does (same bytes, same result). %d, %s, %% and %f of values that
// are exact floats are done here; anything else goes to vsnprintf.
int formatLogLine(char* out, size_t capacity, const char* format, va_list args);
