#pragma once
// A streaming diarizer: audio pushed in pieces of any length and rate
// becomes speaker segments in a timeline; whole recordings are diarized in
// one call, and a named speaker can be enrolled from a short sample.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerSpeaker.h"
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimeline.h"
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineUpdate.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tessaro {

class Diarizer {
public:
  // (samples processed, samples expected, chunks processed).
  using ProgressCallback = std::function<void(int64_t, int64_t, int64_t)>;

  virtual ~Diarizer() = default;

  virtual bool isAvailable() const = 0;
  virtual int64_t numFramesProcessed() const = 0;
  virtual std::optional<int64_t> targetSampleRate() const = 0;
  virtual std::optional<double> modelFrameHz() const = 0;
  virtual std::optional<int64_t> numSpeakers() const = 0;
  virtual DiarizerTimeline& timeline() const = 0;

  // `sourceSampleRate` absent: the samples are at the model's rate.
  virtual void addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate = std::nullopt) = 0;
  virtual std::optional<DiarizerTimelineUpdate> process() = 0;
  virtual std::optional<DiarizerTimelineUpdate> process(std::span<const float> samples,
                                                        std::optional<double> sourceSampleRate = std::nullopt) = 0;
  virtual DiarizerTimeline& processComplete(std::span<const float> samples,
                                            std::optional<double> sourceSampleRate = std::nullopt,
                                            std::optional<bool> keepingEnrolledSpeakers = std::nullopt,
                                            bool finalizeOnCompletion = true,
                                            const ProgressCallback& progressCallback = {}) = 0;
  virtual DiarizerTimeline& processComplete(const std::filesystem::path& audioFile,
                                            std::optional<bool> keepingEnrolledSpeakers = std::nullopt,
                                            bool finalizeOnCompletion = true,
                                            const ProgressCallback& progressCallback = {}) = 0;
  virtual void reset() = 0;
  virtual void cleanup() = 0;
  virtual std::shared_ptr<DiarizerSpeaker> enrollSpeaker(std::span<const float> samples,
                                                         std::optional<double> sourceSampleRate,
                                                         std::optional<std::string> name,
                                                         bool overwritingAssignedSpeakerName) = 0;
  virtual std::optional<DiarizerTimelineUpdate> finalizeSession() = 0;
};

}  // namespace tessaro
