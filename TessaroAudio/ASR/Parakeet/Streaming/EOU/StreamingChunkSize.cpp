/*
 * Holds a fixed table with one row per streaming chunk preset; each accessor looks up the preset's
 * row and returns one field. frameDurationMs is the only value computed rather than stored: the
 * samples one chunk advances, spread over that chunk's decoded frames, in milliseconds at 16 kHz.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingChunkSize.h"

#include <cmath>

namespace tessaro {

namespace {

struct ChunkRow {
  std::int64_t chunkSamples;
  std::int64_t melFrames;
  std::int64_t durationMs;
  std::int64_t validOutputLen;
  std::int64_t shiftSamples;
  std::int64_t preCacheSize;
  std::string_view subdirectory;
  Repo repo;
};

const ChunkRow& row(StreamingChunkSize size) {
  static constexpr ChunkRow rows[] = {
      {2560, 17, 160, 2, 1280, 16, "160ms", Repo::parakeetEou160},
      {10080, 64, 630, 4, 5120, 9, "320ms", Repo::parakeetEou320},
      {20480, 129, 1280, 16, 20480, 16, "1280ms", Repo::parakeetEou1280},
  };
  // The table is indexed by the enum's underlying value, so the rows must stay in the order ms160,
  // ms320, ms1280.
  return rows[static_cast<int>(size)];
}

}  // namespace

std::int64_t chunkSamples(StreamingChunkSize size) { return row(size).chunkSamples; }
std::int64_t melFrames(StreamingChunkSize size) { return row(size).melFrames; }
std::int64_t durationMs(StreamingChunkSize size) { return row(size).durationMs; }
std::int64_t validOutputLen(StreamingChunkSize size) { return row(size).validOutputLen; }
std::int64_t shiftSamples(StreamingChunkSize size) { return row(size).shiftSamples; }
std::int64_t preCacheSize(StreamingChunkSize size) { return row(size).preCacheSize; }
std::string_view modelSubdirectory(StreamingChunkSize size) { return row(size).subdirectory; }
Repo repo(StreamingChunkSize size) { return row(size).repo; }

// ms320: 5120 × 1000 / (4 × 16000) = 80. ms160: 1280 × 1000 / (2 × 16000) = 40.
std::int64_t frameDurationMs(StreamingChunkSize size) {
  const double ms = static_cast<double>(shiftSamples(size)) * 1000.0 /
                    (static_cast<double>(validOutputLen(size)) * 16000.0);
  return std::llround(ms);
}

}  // namespace tessaro
