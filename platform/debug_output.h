// A line for a debugger to see (Windows' debug output); nothing elsewhere. Never shown to users.
#pragma once

void debugOutput(const char* line);
