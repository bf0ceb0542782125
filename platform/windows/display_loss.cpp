// Windows keeps the desktop for as long as the program runs: no display to lose.
#include "platform/display_loss.h"

void catchDisplayLoss(const char*, int) {}
