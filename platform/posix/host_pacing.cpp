// The desktop loop paces its own frames.
#include "platform/host_pacing.h"

bool framesPacedByHost() { return false; }
