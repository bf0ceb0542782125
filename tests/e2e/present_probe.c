/* Test probe preloaded into zotintro: appends the wall-clock time (ns) of every
   SDL_RenderPresent to the file named by ZOT_PRESENT_LOG. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*PresentFunction)(void* renderer);

static FILE* presentLog;

__attribute__((constructor)) static void openPresentLog(void) {
  const char* path = getenv("ZOT_PRESENT_LOG");
  if (path) presentLog = fopen(path, "w");
}

void SDL_RenderPresent(void* renderer) {
  static PresentFunction real;
  if (!real) {
    void* symbol = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    memcpy(&real, &symbol, sizeof real);
  }
  real(renderer);
  if (presentLog) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    fprintf(presentLog, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fflush(presentLog);
  }
}
