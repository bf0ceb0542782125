// The class name the system gives the main window (X11's WM_CLASS, the Windows window class).
#pragma once

// Before video starts: SDL reads it when it starts.
void useWindowClass(const char* className);
