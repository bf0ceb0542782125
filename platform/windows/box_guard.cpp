// Windows shows a box as a window of this process: it ends with the program by itself.
#include "platform/box_guard.h"

void beginBoxGuard() {}

void endBoxGuard() {}
