// In a web page a box is the browser's own alert: no child process to outlive us.
#include "platform/box_guard.h"

void beginBoxGuard() {}

void endBoxGuard() {}
