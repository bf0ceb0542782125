// Large blocks aligned to 2 MB and marked for transparent huge pages.
#include "ase/large_buffer.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
// Below this a block is an ordinary allocation.
constexpr size_t kHugeThreshold = size_t{4} << 20;
}  // namespace

void* allocateLarge(size_t size) {
  if (size < kHugeThreshold) return std::malloc(size);
  void* block = nullptr;
  if (posix_memalign(&block, kHugePage, size) != 0) return nullptr;
  madvise(block, size, MADV_HUGEPAGE);  // a hint: without it the block still works
  return block;
}

void freeLarge(void* block) { std::free(block); }
