// SDL tells no output latency beyond its device buffer on the desktop.
#include "platform/output_latency.h"

double audioContextLatencySeconds() { return 0.0; }
