// Windows' sound system writes nothing on standard error: nothing to quieten.
#include "platform/quiet_alsa.h"

void quietenAlsa() {}
