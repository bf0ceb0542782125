// Test tool: how far the picture is from the sound at the show's picture cues. Records a
// PulseAudio source (the sink's monitor) and polls a strip of the window at 1 kHz, both on
// CLOCK_MONOTONIC; then renders the song with libopenmpt, finds each cue row's sound in the
// recording and the picture's jump in the polls, and prints their offset per cue.
// Usage: sync_watch WINDOW_FILE SOURCE SONG SECONDS [--flight FRAMES_DIR ORDER:ROW] ORDER:ROW...
// Recording starts at once; the window's id is read from WINDOW_FILE once the script writes it
// there, so the song's first sound is recorded. Prints "cue ORDER:ROW offset MS" (picture after
// sound > 0) and fails a cue it cannot find. With --flight, FRAMES_DIR holds a 60 frames a
// second capture written from ORDER:ROW on (the 3D flight): the strip's course in the window is
// matched against the capture's, the song's place known from the recording, and the best shift
// is printed as "flight offset MS" (picture after sound > 0): whether the camera keeps to the
// sound after dropouts.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <libopenmpt/libopenmpt.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <time.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/png_file.h"

namespace {

constexpr int kRate = 44100;
constexpr int64_t kNsPerSecond = 1000000000;
// 1 ms per read of the monitor: the small fragment also asks the sink to render only about
// 1 ms ahead of play, so a sample reaches the recording within about 1 ms of being heard.
constexpr int kReadFrames = 44;
constexpr int kStripTop = 100;  // the polled strip: full width, rows 100 to 139
constexpr int kStripHeight = 40;
constexpr double kJump = 0.04;         // a picture dropped in moves the strip's mean by far more
constexpr double kSearchBefore = 0.3;  // seconds around the sound searched for the picture
constexpr double kSearchAfter = 0.3;

int64_t nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * kNsPerSecond + t.tv_nsec;
}

struct Cue {
  int order;
  int row;
  int64_t songFrame = -1;
};

struct Poll {
  int64_t ns;
  double mean;
};

// The monitor, mono, with the time each read returned: sample n is heard no later than the
// read that brought it, and the earliest such bound over the run pins the whole recording.
struct Recording {
  std::vector<int16_t> samples;
  // Per read: the frames recorded so far and when the read returned.
  std::vector<std::pair<int64_t, int64_t>> reads;

  // When recording frame `frame` was heard: the earliest bound that reads near it give. Taken
  // near the frame, not over the run: the monitor may deliver less than real time while the
  // sink idles before the show connects.
  int64_t heardNs(int64_t frame) const {
    int64_t best = INT64_MAX;
    for (const auto& [frames, ns] : reads) {
      if (frames < frame - kRate || frames > frame + kRate) continue;
      best = std::min(best, ns - (frames - frame) * kNsPerSecond / kRate);
    }
    return best;
  }
};

void record(const char* source, std::atomic<bool>& stop, Recording& out, std::string& error) {
  pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.fragsize = kReadFrames * 2;
  int code = 0;
  pa_simple* stream =
      pa_simple_new(nullptr, "sync_watch", PA_STREAM_RECORD, source, "monitor", &format, nullptr, &attr, &code);
  if (!stream) {
    error = pa_strerror(code);
    return;
  }
  std::vector<int16_t> block(kReadFrames);
  while (!stop.load()) {
    if (pa_simple_read(stream, block.data(), block.size() * 2, &code) < 0) {
      error = pa_strerror(code);
      break;
    }
    int64_t at = nowNs();
    out.samples.insert(out.samples.end(), block.begin(), block.end());
    out.reads.emplace_back(static_cast<int64_t>(out.samples.size()), at);
  }
  pa_simple_free(stream);
}

std::atomic<bool> windowGone{false};
int onXError(Display*, XErrorEvent*) {
  windowGone.store(true);
  return 0;
}

// The strip's mean brightness (0-1) at each change, stamped halfway through the request.
std::vector<Poll> pollWindow(Window window, double seconds) {
  std::vector<Poll> polls;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return polls;
  XSetErrorHandler(onXError);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  int width = std::max(1, attributes.width);
  int64_t end = nowNs() + static_cast<int64_t>(seconds * kNsPerSecond);
  int64_t next = nowNs();
  double last = -1;
  while (!windowGone.load() && nowNs() < end) {
    int64_t before = nowNs();
    XImage* image = XGetImage(display, window, 0, kStripTop, width, kStripHeight, AllPlanes, ZPixmap);
    int64_t after = nowNs();
    if (!image) break;
    uint64_t sum = 0;
    for (int y = 0; y < kStripHeight; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned long p = XGetPixel(image, x, y);
        sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
      }
    }
    XDestroyImage(image);
    double mean = static_cast<double>(sum) / (3.0 * 255.0 * width * kStripHeight);
    if (mean != last) polls.push_back({(before + after) / 2, mean});
    last = mean;
    next += kNsPerSecond / 1000;
    int64_t wait = next - nowNs();
    if (wait > 0) {
      timespec t{0, static_cast<long>(wait)};
      nanosleep(&t, nullptr);
    } else {
      next = nowNs();
    }
  }
  XCloseDisplay(display);
  return polls;
}

// The song as libopenmpt renders it, mono, and the first frame of each cue's row.
std::vector<int16_t> renderSong(const char* file, std::vector<Cue>& cues, double seconds) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr, nullptr);
  std::vector<int16_t> song;
  if (!module) return song;
  constexpr int kStep = 4;  // a row starts within 4 frames of where it is found
  int16_t block[kStep];
  auto limit = static_cast<size_t>(seconds * kRate);
  while (song.size() < limit) {
    size_t got = openmpt_module_read_mono(module, kRate, kStep, block);
    if (got == 0) break;
    for (Cue& cue : cues) {
      int order = openmpt_module_get_current_order(module);
      int row = openmpt_module_get_current_row(module);
      if (cue.songFrame < 0 && (order > cue.order || (order == cue.order && row >= cue.row))) {
        cue.songFrame = static_cast<int64_t>(song.size());
      }
    }
    song.insert(song.end(), block, block + got);
  }
  openmpt_module_destroy(module);
  return song;
}

double correlate(const std::vector<float>& a, int64_t aStart, const std::vector<float>& b, int64_t bStart,
                 int64_t length) {
  double sum = 0, energyA = 0, energyB = 0;
  for (int64_t i = 0; i < length; ++i) {
    double x = a[aStart + i], y = b[bStart + i];
    sum += x * y;
    energyA += x * x;
    energyB += y * y;
  }
  return energyA > 0 && energyB > 0 ? sum / std::sqrt(energyA * energyB) : 0;
}

std::vector<float> decimate(const std::vector<int16_t>& s, int factor) {
  std::vector<float> out(s.size() / factor);
  for (size_t i = 0; i < out.size(); ++i) {
    float sum = 0;
    for (int k = 0; k < factor; ++k) sum += s[i * factor + k];
    out[i] = sum / static_cast<float>(factor);
  }
  return out;
}

// Where in the recording the song's frame `at` was heard: the recording frame of the best
// match of the song around it, coarse then fine, over a quarter second of song starting
// `before` frames ahead of it. The song's lag (recording frame minus song frame) is searched
// between lagFrom and lagTo only: a tracker song repeats itself, a few seconds away.
int64_t locateIn(const std::vector<float>& s, const std::vector<float>& r, const std::vector<float>& sf,
                 const std::vector<float>& rf, int64_t at, int64_t before, int64_t lagFrom, int64_t lagTo,
                 double* score) {
  constexpr int kFactor = 8;
  const int64_t length = kRate / 4;
  const int64_t songStart = at - before;
  int64_t window = length / kFactor, sStart = songStart / kFactor;
  if (sStart < 0 || sStart + window > static_cast<int64_t>(s.size())) return -1;
  double best = -2;
  int64_t bestLag = INT64_MIN;
  for (int64_t start = std::max<int64_t>(0, (songStart + lagFrom) / kFactor);
       start + window <= static_cast<int64_t>(r.size()) && start * kFactor <= songStart + lagTo; ++start) {
    double c = correlate(s, sStart, r, start, window);
    if (c > best) best = c, bestLag = start * kFactor - songStart;
  }
  if (bestLag == INT64_MIN) return -1;
  int64_t fineBest = bestLag;
  best = -2;
  for (int64_t lag = bestLag - kFactor; lag <= bestLag + kFactor; ++lag) {
    int64_t rStart = songStart + lag;
    if (rStart < 0 || rStart + length > static_cast<int64_t>(rf.size())) continue;
    double c = correlate(sf, songStart, rf, rStart, length);
    if (c > best) best = c, fineBest = lag;
  }
  *score = best;
  return at + fineBest;
}

// The song and the recording, decimated for the coarse search and whole for the fine one.
struct Signals {
  std::vector<float> song, recording, songFull, recordingFull;
};

// A dropout spoils a match of the window it falls in: the quarter second around the frame,
// the one before it and the one after it are tried, and the best match taken.
int64_t locate(const Signals& g, int64_t at, int64_t lagFrom, int64_t lagTo, double* score) {
  int64_t found = -1;
  *score = -2;
  for (int64_t before : {int64_t{kRate / 8}, int64_t{kRate / 4}, int64_t{0}}) {
    double here = -2;
    int64_t heard = locateIn(g.song, g.recording, g.songFull, g.recordingFull, at, before, lagFrom, lagTo, &here);
    if (heard >= 0 && here > *score) *score = here, found = heard;
    if (*score > 0.9) break;
  }
  return found;
}

// The first frame that begins a tenth of a second louder than a whisper, or -1: a device's
// click as it opens is no song.
int64_t firstSound(const std::vector<int16_t>& s) {
  const size_t span = kRate / 10;
  int64_t sum = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    sum += std::abs(s[i]);
    if (i >= span) sum -= std::abs(s[i - span]);
    if (i + 1 >= span && sum > static_cast<int64_t>(span) * 300) {
      size_t start = i + 1 - span;
      while (start < i && std::abs(s[start]) <= 300) ++start;
      return static_cast<int64_t>(start);
    }
  }
  return -1;
}

Window waitForWindow(const char* file, double seconds) {
  int64_t end = nowNs() + static_cast<int64_t>(seconds * kNsPerSecond);
  while (nowNs() < end) {
    std::ifstream in(file);
    unsigned long id = 0;
    if (in >> std::hex >> id && id != 0) return id;
    timespec t{0, 10000000};
    nanosleep(&t, nullptr);
  }
  return 0;
}

constexpr int kCaptureFps = 60;

double stripMean(const PngImage& image) {
  uint64_t sum = 0;
  int rows = std::min(kStripHeight, image.height - kStripTop);
  for (int y = kStripTop; y < kStripTop + rows; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
      sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    }
  }
  return rows > 0 ? static_cast<double>(sum) / (3.0 * 255.0 * image.width * rows) : 0;
}

// The capture's strip means, frame by frame, in name order.
std::vector<double> readCapture(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.rfind("frame-", 0) == 0) names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::vector<double> means;
  for (const std::string& name : names) {
    PngImage image;
    if (!readPng(dir + "/" + name, &image)) break;
    means.push_back(stripMean(image));
  }
  return means;
}

// Song seconds and the time they were heard, found along the flight in the recording.
struct Anchor {
  double songSeconds;
  int64_t heardNs;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: sync_watch WINDOW_ID SOURCE SONG SECONDS ORDER:ROW...\n");
    return 2;
  }
  const char* windowFile = argv[1];
  const char* source = argv[2];
  const char* songFile = argv[3];
  double seconds = std::atof(argv[4]);
  std::vector<Cue> cues;
  std::string flightDir;
  Cue flightStart{};
  int firstCue = 5;
  if (argc > 7 && std::string(argv[5]) == "--flight") {
    flightDir = argv[6];
    if (std::sscanf(argv[7], "%d:%d", &flightStart.order, &flightStart.row) != 2) return 2;
    firstCue = 8;
  }
  for (int i = firstCue; i < argc; ++i) {
    Cue cue{};
    if (std::sscanf(argv[i], "%d:%d", &cue.order, &cue.row) != 2) return 2;
    cues.push_back(cue);
  }

  Recording recording;
  std::string recordError;
  std::atomic<bool> stop{false};
  std::thread recorder(record, source, std::ref(stop), std::ref(recording), std::ref(recordError));
  int64_t pollStart = nowNs();
  Window window = waitForWindow(windowFile, 30);
  std::vector<Poll> polls;
  if (window != 0) polls = pollWindow(window, seconds);
  stop.store(true);
  recorder.join();
  if (!recordError.empty()) {
    std::fprintf(stderr, "sync_watch: recording: %s\n", recordError.c_str());
    return 1;
  }
  if (window == 0) {
    std::fprintf(stderr, "sync_watch: no window id in %s\n", windowFile);
    return 1;
  }
  std::printf("polls: %zu changes over %.1f s; recorded %.1f s\n", polls.size(),
              static_cast<double>(nowNs() - pollStart) / kNsPerSecond,
              static_cast<double>(recording.samples.size()) / kRate);

  if (const char* dump = std::getenv("SYNC_WATCH_READS")) {
    FILE* f = std::fopen(dump, "w");
    for (const auto& [frames, ns] : recording.reads) std::fprintf(f, "%lld %lld\n", (long long)frames, (long long)ns);
    for (const Poll& p : polls) std::fprintf(f, "poll %lld %.5f\n", (long long)p.ns, p.mean);
    std::fclose(f);
  }
  std::vector<Cue> wanted = cues;
  if (!flightDir.empty()) wanted.push_back(flightStart);
  std::vector<int16_t> song = renderSong(songFile, wanted, seconds + 5);
  if (!flightDir.empty()) flightStart = wanted.back();
  std::copy(wanted.begin(), wanted.begin() + static_cast<std::ptrdiff_t>(cues.size()), cues.begin());
  Signals signals{decimate(song, 8), decimate(recording.samples, 8), std::vector<float>(song.begin(), song.end()),
                  std::vector<float>(recording.samples.begin(), recording.samples.end())};
  int failures = 0;
  // The first cue is looked for near where the song began; each next one no earlier than its
  // forerunner (dropouts only delay the sound) and at most three seconds later: a busy machine
  // drops seconds of sound, and the song repeats itself no sooner than a pattern's length.
  int64_t songStart = firstSound(song), recordedStart = firstSound(recording.samples);
  int64_t lagFrom = 0, lagTo = 5 * kRate;
  if (songStart >= 0 && recordedStart >= 0) {
    lagFrom = recordedStart - songStart - kRate / 10;
    lagTo = recordedStart - songStart + 3 * kRate;
  }
  std::printf("song first heard %.3f s into the recording\n", static_cast<double>(recordedStart) / kRate);
  for (const Cue& cue : cues) {
    if (cue.songFrame < 0) {
      std::printf("cue %d:%d not in the song\n", cue.order, cue.row);
      ++failures;
      continue;
    }
    double score = 0;
    int64_t heardAt = locate(signals, cue.songFrame, lagFrom, lagTo, &score);
    if (heardAt < 0 || score < 0.6) {
      std::printf("cue %d:%d sound not found (match %.2f)\n", cue.order, cue.row, score);
      ++failures;
      continue;
    }
    lagFrom = heardAt - cue.songFrame - kRate / 20;
    lagTo = heardAt - cue.songFrame + 3 * kRate;
    int64_t heardNs = recording.heardNs(heardAt);
    int64_t shownNs = -1;
    for (size_t i = 1; i < polls.size(); ++i) {
      if (polls[i].ns < heardNs - static_cast<int64_t>(kSearchBefore * kNsPerSecond)) continue;
      if (polls[i].ns > heardNs + static_cast<int64_t>(kSearchAfter * kNsPerSecond)) break;
      if (std::fabs(polls[i].mean - polls[i - 1].mean) > kJump) {
        shownNs = polls[i].ns;
        break;
      }
    }
    if (shownNs < 0) {
      std::printf("cue %d:%d no picture change within %.0f ms of its sound\n", cue.order, cue.row, kSearchAfter * 1000);
      ++failures;
      continue;
    }
    std::printf("cue %d:%d offset %.1f ms (sound at %.3f s of the recording, match %.2f, song lag %.1f ms)\n",
                cue.order, cue.row, static_cast<double>(shownNs - heardNs) / 1e6, static_cast<double>(heardAt) / kRate,
                score, static_cast<double>(heardAt - cue.songFrame) * 1000 / kRate);
  }
  if (!flightDir.empty()) {
    std::vector<double> capture = readCapture(flightDir);
    // The capture's frame n shows the song after n frames' worth of samples: its first written
    // frame is the first at or past the flight's start.
    const int64_t samplesPerFrame = kRate / kCaptureFps;
    int64_t firstFrame = (flightStart.songFrame + samplesPerFrame - 1) / samplesPerFrame;
    double captureStart = static_cast<double>(firstFrame) / kCaptureFps;
    double captureEnd = captureStart + static_cast<double>(capture.size()) / kCaptureFps;
    // Where the song was heard along the flight, every quarter second.
    std::vector<Anchor> anchors;
    int64_t lagFromHere = lagFrom, lagToHere = lagTo;
    for (double at = captureStart; at < captureEnd; at += 0.25) {
      double score = 0;
      auto frame = static_cast<int64_t>(at * kRate);
      int64_t heardAt = locate(signals, frame, lagFromHere, lagToHere, &score);
      if (heardAt < 0 || score < 0.6) continue;
      lagFromHere = heardAt - frame - kRate / 20;
      lagToHere = heardAt - frame + 2 * kRate;
      anchors.push_back({at, recording.heardNs(heardAt)});
    }
    // The window's strip every 2 ms from half a second into the flight, at the song time heard
    // then (the last anchor before, plus the time since).
    std::vector<std::pair<double, double>> live;  // song seconds, strip mean
    size_t poll = 0, anchor = 0;
    for (int64_t t = anchors.empty() ? 0 : anchors.front().heardNs + kNsPerSecond / 2;
         !anchors.empty() && t < anchors.back().heardNs; t += 2000000) {
      while (anchor + 1 < anchors.size() && anchors[anchor + 1].heardNs <= t) ++anchor;
      while (poll + 1 < polls.size() && polls[poll + 1].ns <= t) ++poll;
      if (polls.empty() || polls[poll].ns > t) continue;
      double songAt = anchors[anchor].songSeconds + static_cast<double>(t - anchors[anchor].heardNs) / kNsPerSecond;
      live.emplace_back(songAt, polls[poll].mean);
    }
    double bestError = 1e9;
    int bestShiftMs = 0;
    for (int shiftMs = -2000; shiftMs <= 2000; ++shiftMs) {
      double error = 0;
      int count = 0;
      for (const auto& [songAt, mean] : live) {
        double at = songAt + shiftMs / 1000.0;
        // A capture frame stands for the middle of its sixtieth of a second, as the show aims.
        auto index = static_cast<int64_t>(std::floor((at - captureStart) * kCaptureFps + 0.5));
        if (index < 0 || index >= static_cast<int64_t>(capture.size())) continue;
        error += std::fabs(mean - capture[static_cast<size_t>(index)]);
        ++count;
      }
      if (count > static_cast<int>(live.size()) / 2 && error / count < bestError) {
        bestError = error / count;
        bestShiftMs = shiftMs;
      }
    }
    if (live.empty() || capture.empty() || bestError > 0.02) {
      std::printf("flight not matched (%zu capture frames, %zu anchors, error %.4f)\n", capture.size(), anchors.size(),
                  bestError);
      ++failures;
    } else {
      // Showing later song content than is heard is a picture ahead: negative.
      std::printf("flight offset %.1f ms (%zu anchors, mean difference %.4f)\n", -static_cast<double>(bestShiftMs),
                  anchors.size(), bestError);
    }
  }
  return failures == 0 ? 0 : 1;
}
