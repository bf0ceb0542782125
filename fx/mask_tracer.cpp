// The mask walker: PCX run-length loading, neighbour steps and the level jump.
#include "fx/mask_tracer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t kRunMarker = 0xC0;  // a byte at or above this starts a run of (byte - 0xC0)
// No mask file is anywhere near this; it only bounds what a wrong file can make us hold.
constexpr size_t kMaxMaskFileBytes = 64u << 20;

struct Neighbour {
  int32_t dx;
  int32_t dy;
};
// Tested in this order; the first that holds the level wins.
constexpr Neighbour kNeighbours[8] = {
    {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
};

bool insideScreen(int32_t x, int32_t y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// The whole file, or nothing when it cannot be opened; then why is in openError.
std::vector<uint8_t> readFile(const std::string& path, std::string* openError) {
  std::vector<uint8_t> bytes;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *openError = std::strerror(errno);
    return bytes;
  }
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0 && bytes.size() < kMaxMaskFileBytes) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

// The first column in [0, limit) of row whose byte equals value, or limit.
int32_t firstEqualInRow(const uint8_t* row, int32_t limit, uint8_t value) {
  int32_t c = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  for (; c + 16 <= limit; c += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c));
    int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
    if (hits != 0) return c + __builtin_ctz(static_cast<unsigned>(hits));
  }
#endif
  for (; c < limit; ++c) {
    if (row[c] == value) return c;
  }
  return limit;
}

int32_t readLe16(const uint8_t* p) { return p[0] | p[1] << 8; }

// What is wrong with a mask file whose header says it is not our 8-bit 320 x 240 picture in
// one plane; empty when it is.
std::string headerProblem(const std::vector<uint8_t>& file) {
  constexpr uint8_t kPcxMaker = 0x0A;
  if (file.size() < MaskTracer::kPcxHeaderBytes || file[0] != kPcxMaker) return "not a PCX file";
  int32_t width = readLe16(&file[8]) - readLe16(&file[4]) + 1;
  int32_t height = readLe16(&file[10]) - readLe16(&file[6]) + 1;
  int32_t bits = file[3];
  int32_t planes = file[65];
  if (width == kScreenWidth && height == kScreenHeight && bits == 8 && planes == 1) return {};
  return "a " + std::to_string(width) + " x " + std::to_string(height) + " picture of " + std::to_string(bits) +
         " bits in " + std::to_string(planes) + " plane(s), not 320 x 240 of 8 bits in one";
}

}  // namespace

MaskTracer::MaskTracer(const std::string& maskPath) : maskBytes(kMaskBytes, 0) {
  std::string openError;
  std::vector<uint8_t> file = readFile(maskPath, &openError);
  // The decoding takes nothing from the header: the mask is always 320x240, a byte a pixel.
  size_t decoded = 0;
  if (file.size() > kPcxHeaderBytes) {
    decoded = decodePcxRuns(file.data() + kPcxHeaderBytes, file.size() - kPcxHeaderBytes, maskBytes.data());
  }
  // The walk goes on whatever the file held; a wrong one is only worth a word.
  std::string problem = openError.empty() ? headerProblem(file) : openError;
  if (problem.empty() && decoded < kMaskBytes) {
    problem =
        "truncated: " + std::to_string(decoded) + " of " + std::to_string(kMaskBytes) + " pixels, the rest left empty";
  }
  if (!problem.empty()) std::fprintf(stderr, "warning: mask \"%s\": %s\n", maskPath.c_str(), problem.c_str());
}

size_t MaskTracer::decodePcxRuns(const uint8_t* data, size_t size, uint8_t* out) {
  size_t written = 0;
  size_t at = 0;
  while (written < kMaskBytes && at < size) {
    uint8_t b = data[at++];
    if (b < kRunMarker) {
      out[written++] = b;
      continue;
    }
    if (at >= size) break;  // a run marker with no value byte left
    uint8_t value = data[at++];
    size_t count = static_cast<size_t>(b - kRunMarker);
    if (count > kMaskBytes - written) count = kMaskBytes - written;  // cut at the last pixel
    for (size_t i = 0; i < count; ++i) out[written++] = value;
  }
  return written;
}

void MaskTracer::step(int32_t& x, int32_t& y) {
  if (moveToNeighbour(x, y, currentLevel)) return;
  jumpToNextLevel(x, y);
}

bool MaskTracer::moveToNeighbour(int32_t& x, int32_t& y, uint8_t value) {
  // A position off the mask (only a caller's mistake) has nothing to erase or follow.
  if (!insideScreen(x, y)) return false;
  for (const Neighbour& n : kNeighbours) {
    int32_t nx = x + n.dx;
    int32_t ny = y + n.dy;
    if (!insideScreen(nx, ny)) continue;
    if (maskBytes[static_cast<size_t>(ny) * kScreenWidth + nx] != value) continue;
    maskBytes[static_cast<size_t>(y) * kScreenWidth + x] = 0;
    x = nx;
    y = ny;
    return true;
  }
  return false;
}

void MaskTracer::jumpToNextLevel(int32_t& x, int32_t& y) {
  // The next level is taken without wrapping: at 255 there is nothing to jump to.
  if (currentLevel != 255) {
    int32_t foundX = 0;
    int32_t foundY = 0;
    if (findInColumnOrder(maskBytes.data(), static_cast<uint8_t>(currentLevel + 1), &foundX, &foundY)) {
      x = foundX;
      y = foundY;
      ++currentLevel;
    }
  }
  ++currentLevel;  // wraps from 255 to 0
}

bool MaskTracer::findInColumnOrder(const uint8_t* mask, uint8_t value, int32_t* x, int32_t* y) {
  // Row by row, keeping the leftmost hit: an earlier row wins a tie, as in column order.
  int32_t bestX = kScreenWidth;
  int32_t bestY = 0;
  for (int32_t r = 0; r < kScreenHeight && bestX > 0; ++r) {
    int32_t c = firstEqualInRow(mask + static_cast<size_t>(r) * kScreenWidth, bestX, value);
    if (c < bestX) {
      bestX = c;
      bestY = r;
    }
  }
  if (bestX == kScreenWidth) return false;
  *x = bestX;
  *y = bestY;
  return true;
}

bool MaskTracer::findInColumnOrderReference(const uint8_t* mask, uint8_t value, int32_t* x, int32_t* y) {
  for (int32_t c = 0; c < kScreenWidth; ++c) {
    for (int32_t r = 0; r < kScreenHeight; ++r) {
      if (mask[static_cast<size_t>(r) * kScreenWidth + c] == value) {
        *x = c;
        *y = r;
        return true;
      }
    }
  }
  return false;
}
