// libasound's error output sent nowhere: its messages say nothing our one line does not.
#include "platform/quiet_alsa.h"

#include <dlfcn.h>

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// Looked up at run time so the program neither links libasound nor needs it; the library stays
// loaded with the hook set, and SDL's own dlopen of it finds the same copy.
void quietenAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(ErrorHandler);
  auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(ignoreAlsaError);
}
