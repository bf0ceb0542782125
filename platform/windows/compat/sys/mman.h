// No file mapping or page advice on Windows: mmap always fails, so the scene file is read
// into memory, and an aligned request is an ordinary allocation (the alignment only served
// huge pages, which this system does not offer here).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include <sys/types.h>

#define PROT_READ 1
#define MAP_PRIVATE 2
#define MAP_POPULATE 0x8000
#define MAP_FAILED (reinterpret_cast<void*>(-1))
#define MADV_SEQUENTIAL 2
#define MADV_HUGEPAGE 14

inline void* mmap(void*, size_t, int, int, int, off_t) { return MAP_FAILED; }
inline int munmap(void*, size_t) { return 0; }
inline int madvise(void*, size_t, int) { return 0; }

// Freed with free(), as on POSIX.
inline int posix_memalign(void** block, size_t, size_t size) {
  *block = std::malloc(size);
  return *block ? 0 : ENOMEM;
}
