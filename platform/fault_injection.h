// Faults a test can inject into the display setup: failing steps, an 8-bit desktop,
// z-buffer formats with stencil only. The platform's objects fail when one is armed; the
// code above them never looks at these. (A device's texture caps and formats are faked on
// the SoftwareDevice itself.)
#pragma once

#include <cstdint>

#include "platform/status.h"

// Every setup step that can be made to fail.
enum class SetupStep : int32_t {
  None,
  DirectDrawCreate,
  SetCooperativeLevel,
  SetDisplayMode,
  CreatePrimary,
  CreateBackBuffer,
  GetAttachedSurface,
  CreateClipper,
  QueryInterface,
  GetDisplayMode,
  CreateZBuffer,
  AttachZBuffer,
  CreateDevice,
  SetViewport,
  GetCaps,
};

struct FaultInjection {
  SetupStep failStep = SetupStep::None;
  int32_t failCount = -1;           // failures left before the step works again; negative: always
  Status failStatus = E_FAIL;       // what the failing step returns
  int32_t desktopBitsPerPixel = 0;  // non-zero: the desktop reports this depth
  bool zBufferStencilOnly = false;  // only z-buffer formats that carry a stencil are offered
};

// The process-wide faults; all off at start.
FaultInjection& faultInjection();
// Turns every fault off.
void clearFaults();

// The status a step returns now: the injected failure (counted), else S_OK.
Status injectedStatus(SetupStep step);
// A step by its name ("CreateDevice", ...), or SetupStep::None when unknown.
SetupStep setupStepFromName(const char* name);
const char* setupStepName(SetupStep step);
