#pragma once
// The chunk presets of the end-of-utterance recognizer. One encoder call
// consumes `chunkSamples`; the buffer then advances by `shiftSamples`, so
// consecutive chunks overlap by 1280 samples with ms160 and by 4960 with
// ms320 (a 630 ms window advanced by 320 ms); ms1280 chunks do not overlap.

#include "TessaroAudio/ModelNames/Repo.h"

#include <cstdint>
#include <string_view>

namespace tessaro {

enum class StreamingChunkSize { ms160, ms320, ms1280 };

// Samples one encoder call consumes: 2560, 10080, 20480.
std::int64_t chunkSamples(StreamingChunkSize size);
// Mel frames of a chunk: 17, 64, 129.
std::int64_t melFrames(StreamingChunkSize size);
// The chunk's duration in milliseconds: 160, 630, 1280.
std::int64_t durationMs(StreamingChunkSize size);
// Encoder frames per chunk that are decoded: 2, 4, 16.
std::int64_t validOutputLen(StreamingChunkSize size);
// How far the buffer advances after a chunk: 1280, 5120, 20480.
std::int64_t shiftSamples(StreamingChunkSize size);
// Mel frames of the encoder's pre-encode cache: 16, 9, 16.
std::int64_t preCacheSize(StreamingChunkSize size);
// The preset's folder in the model repository: "160ms", "320ms", "1280ms".
std::string_view modelSubdirectory(StreamingChunkSize size);
// The repository of the preset's model set.
Repo repo(StreamingChunkSize size);
// Milliseconds of one decoded encoder frame: shiftSamples × 1000 /
// (validOutputLen × 16000), rounded half away from zero: 40, 80, 80.
std::int64_t frameDurationMs(StreamingChunkSize size);

}  // namespace tessaro
