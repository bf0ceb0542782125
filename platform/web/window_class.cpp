// The page's canvas has no window class.
#include "platform/window_class.h"

void useWindowClass(const char*) {}
