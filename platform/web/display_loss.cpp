// A page's canvas lives as long as the page: no display to lose.
#include "platform/display_loss.h"

void catchDisplayLoss(const char*, int) {}
