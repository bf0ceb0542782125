// What ends the program when its display goes away under it (the X server killed): one line
// of ours and the given status, instead of the windowing library's own message and exit.
#pragma once

// After the video subsystem has started; program names the line, exitStatus ends the process.
void catchDisplayLoss(const char* program, int exitStatus);
