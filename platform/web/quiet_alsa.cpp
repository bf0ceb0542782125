// A web page plays through the browser's audio: there is no libasound to quieten.
#include "platform/quiet_alsa.h"

void quietenAlsa() {}
