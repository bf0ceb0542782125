// Our software rasterizer as the 3D device: it serves every device type.
#pragma once

#include "platform/d3d_types.h"
#include "platform/device3d.h"
#include "platform/status.h"

class Surface;

// A device that draws into renderTarget (32-bit) and its attached z-buffer.
Status createSoftwareDevice(DeviceType type, Surface* renderTarget, Device3D** out);
