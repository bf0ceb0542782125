// SDL takes the X11 class only from its environment, and reads it when video starts.
#include "platform/window_class.h"

#include <SDL.h>

void useWindowClass(const char* className) { SDL_setenv("SDL_VIDEO_X11_WMCLASS", className, 1); }
