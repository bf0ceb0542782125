// The browser's animation frames pace the page's loop.
#include "platform/host_pacing.h"

bool framesPacedByHost() { return true; }
