// SDL registers its window class once; registered by name first, the main window takes it.
#include "platform/window_class.h"

#include <SDL.h>

void useWindowClass(const char* className) { SDL_RegisterApp(className, 0, nullptr); }
