#pragma once
// Speech segments of 16 kHz mono audio from the FSMN voice-activity models:
// the preprocessor turns the waveform into 400-value feature frames every
// 10 ms, the scorer gives each frame a silence probability; the audio goes
// through in overlapping chunks of about 30 s, and a 20-frame window decides
// the segments, reported in whole milliseconds.
//
// Holds only the loaded models (shared, read-only), so it may serve several
// threads at once.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/VAD/FsmnVadModels.h"

namespace tessaro {

struct FsmnVadSegment {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  bool operator==(const FsmnVadSegment&) const = default;
};

class FsmnVadManager {
public:
  static constexpr int frameSamples = 160;  // 10 ms at 16 kHz
  // 3052 frames: the chunk fits the largest scorer length.
  static constexpr std::int64_t chunkSamples = 488320;
  // The frame counts the scorer runs with; its input is zero-padded up to one.
  static constexpr std::int64_t buckets[] = {512, 1024, 2048, 3072};
  static constexpr int featureSize = 400;

  explicit FsmnVadManager(FsmnVadModels models) : models_(std::move(models)) {}

  // FsmnVadModels::download (no force) and load; their failures pass through.
  static FsmnVadManager load(const DownloadProgressHandler& progressHandler = {},
                             ModelRepositoryFetcher& fetcher = HubRepositoryFetcher::shared());

  // Segments of 16 kHz mono samples in -1…1, in time order. Throws
  // ASRError::processingFailed when a model lacks its output, and the
  // runtime's errors.
  std::vector<FsmnVadSegment> detect(const std::vector<float>& audio) const;
  // The file converted to 16 kHz mono first; conversion errors pass through.
  std::vector<FsmnVadSegment> detect(const std::filesystem::path& audioFile) const;

  // One silence probability per 10 ms frame of the audio, joined from
  // chunks that overlap by two frames (the earlier chunk's values are kept).
  std::vector<float> silenceProbabilities(const std::vector<float>& audio) const;

  // Segments from frame probabilities: a frame is speech at or below 0.2; the
  // window of the last 20 frames turns to speech at 15 speech frames and back
  // at 15 or fewer; a segment opens 35 frames before the turn, ends 70 frames
  // before the 80th unvoiced frame in a row, and is cut at 6000 frames.
  static std::vector<FsmnVadSegment> decide(const std::vector<float>& silence);

private:
  std::vector<float> chunkSilence(const float* samples, std::int64_t count) const;

  FsmnVadModels models_;
};

}  // namespace tessaro
