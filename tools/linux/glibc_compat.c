/* Linked into the portable Linux build only: libstdc++'s random_device (libopenmpt seeds from
   it) calls arc4random, which glibc has only since 2.36; from getrandom (glibc 2.25) the
   program still starts on the 2.34 of 2021's desktops. */
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>

uint32_t arc4random(void) {
  uint32_t value = 0;
  for (;;) {
    ssize_t n = getrandom(&value, sizeof value, 0);
    if (n == (ssize_t)sizeof value) return value;
    if (n < 0 && errno != EINTR) abort();
  }
}
