// Whether the host paces the frames: a web page's animation frames do; a desktop loop paces
// its own.
#pragma once

// True where a sleep between frames would stall the host (the browser).
bool framesPacedByHost();
