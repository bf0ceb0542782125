// Keeps a message box from outliving the program that shows it.
#pragma once

// Around one box: where the system shows boxes from a child process (SDL does on X11), that
// child ends with us.
void beginBoxGuard();
void endBoxGuard();
