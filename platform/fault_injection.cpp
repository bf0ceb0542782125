// The process-wide fault switches of the display setup.
#include "platform/fault_injection.h"

#include <cstring>
#include <iterator>

namespace {

FaultInjection faults;

struct StepName {
  SetupStep step;
  const char* name;
};

// The table serves lookups in both directions. A name not in the table reads as None, and a step
// not in it prints as "None".
constexpr StepName kStepNames[] = {
    {SetupStep::None, "None"},
    {SetupStep::DirectDrawCreate, "DirectDrawCreate"},
    {SetupStep::SetCooperativeLevel, "SetCooperativeLevel"},
    {SetupStep::SetDisplayMode, "SetDisplayMode"},
    {SetupStep::CreatePrimary, "CreatePrimary"},
    {SetupStep::CreateBackBuffer, "CreateBackBuffer"},
    {SetupStep::GetAttachedSurface, "GetAttachedSurface"},
    {SetupStep::CreateClipper, "CreateClipper"},
    {SetupStep::QueryInterface, "QueryInterface"},
    {SetupStep::GetDisplayMode, "GetDisplayMode"},
    {SetupStep::CreateZBuffer, "CreateZBuffer"},
    {SetupStep::AttachZBuffer, "AttachZBuffer"},
    {SetupStep::CreateDevice, "CreateDevice"},
    {SetupStep::SetViewport, "SetViewport"},
    {SetupStep::GetCaps, "GetCaps"},
};

}  // namespace

FaultInjection& faultInjection() { return faults; }

// Resetting restores the defaults: no step fails, failCount is back to -1 and failStatus is back
// to E_FAIL.
void clearFaults() { faults = FaultInjection{}; }

// Suppose failStep is CreateDevice with failCount 2. The first two calls return failStatus and
// count down to 0, and the third returns S_OK. A negative count is never decremented, so that step
// fails every time.
Status injectedStatus(SetupStep step) {
  if (step == SetupStep::None || faults.failStep != step || faults.failCount == 0) return S_OK;
  if (faults.failCount > 0) --faults.failCount;
  return faults.failStatus;
}

SetupStep setupStepFromName(const char* name) {
  for (const StepName& entry : kStepNames) {
    if (std::strcmp(entry.name, name) == 0) return entry.step;
  }
  return SetupStep::None;
}

const char* setupStepName(SetupStep step) {
  for (const StepName& entry : kStepNames) {
    if (entry.step == step) return entry.name;
  }
  return "None";
}
