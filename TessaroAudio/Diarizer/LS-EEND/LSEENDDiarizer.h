#pragma once
// The streaming LS-EEND diarizer: its feature provider turns audio into
// model chunks, the model turns each chunk into per-frame speaker
// probabilities, and the timeline turns those into segments. Every model
// output is final: no tentative predictions are supplied.
//
// No lock of its own: calls on one diarizer must not overlap. The provider,
// the model and the timeline lock themselves, so the timeline may be read
// from another thread while a call runs.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineConfig.h"
#include "TessaroAudio/Diarizer/LS-EEND/Diarizer.h"
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDFeatureProvider.h"
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDModel.h"
#include "TessaroAudio/Shared/AppLogger.h"

#include <memory>
#include <optional>

namespace tessaro {

class LSEENDDiarizer final : public Diarizer {
public:
  // Without a model. The default configuration: 1 slot of 0.1 s, thresholds
  // 0.5, no pads or minimum lengths, sigmoid activity, segments stored.
  explicit LSEENDDiarizer(std::optional<DiarizerTimelineConfig> timelineConfig = std::nullopt);
  // With `model` installed; the timeline's slot count and frame duration
  // come from the model whatever the configuration says.
  explicit LSEENDDiarizer(std::shared_ptr<LSEENDModel> model,
                          std::optional<DiarizerTimelineConfig> timelineConfig = std::nullopt);
  // Loads the variant from the default models folder (fetching it when
  // missing), on the processor only.
  static std::unique_ptr<LSEENDDiarizer> fromHub(ModelNames::LSEEND::Variant variant,
                                                 ModelNames::LSEEND::StepSize stepSize,
                                                 std::optional<DiarizerTimelineConfig> timelineConfig = std::nullopt);

  // A fresh provider for `model`, a fresh timeline with the model's slot
  // count and frame duration. A provider that cannot be made changes nothing.
  void initialize(std::shared_ptr<LSEENDModel> model);
  void initialize(ModelNames::LSEEND::Variant variant, ModelNames::LSEEND::StepSize stepSize,
                  const std::optional<std::filesystem::path>& cacheDirectory = std::nullopt,
                  platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::cpuOnly,
                  const DownloadProgressHandler& progressHandler = {});

  bool isAvailable() const override { return model_ != nullptr; }
  int64_t numFramesProcessed() const override { return timeline_->numFinalizedFrames(); }
  std::optional<int64_t> targetSampleRate() const override { return targetSampleRate_; }
  std::optional<double> modelFrameHz() const override { return modelFrameHz_; }
  std::optional<int64_t> numSpeakers() const override { return numSpeakers_; }
  DiarizerTimeline& timeline() const override { return *timeline_; }
  // Replaces the timeline results go to.
  void setTimeline(std::shared_ptr<DiarizerTimeline> timeline) { timeline_ = std::move(timeline); }
  const DiarizerTimelineConfig& timelineConfig() const { return timelineConfig_; }
  int64_t framesFedToModel() const { return framesFedToModel_; }
  bool isFinalized() const { return finalized_; }
  // The current stream's provider (null without a model).
  LSEENDFeatureProvider* session() const { return session_.get(); }

  void addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate = std::nullopt) override;
  std::optional<DiarizerTimelineUpdate> process() override;
  std::optional<DiarizerTimelineUpdate> process(std::span<const float> samples,
                                                std::optional<double> sourceSampleRate = std::nullopt) override;
  DiarizerTimeline& processComplete(std::span<const float> samples, std::optional<double> sourceSampleRate = std::nullopt,
                                    std::optional<bool> keepingEnrolledSpeakers = std::nullopt,
                                    bool finalizeOnCompletion = true,
                                    const ProgressCallback& progressCallback = {}) override;
  DiarizerTimeline& processComplete(const std::filesystem::path& audioFile,
                                    std::optional<bool> keepingEnrolledSpeakers = std::nullopt,
                                    bool finalizeOnCompletion = true,
                                    const ProgressCallback& progressCallback = {}) override;
  void reset() override;
  void cleanup() override;
  // The slot that now carries the sample's voice, named `name`, or null when
  // the sample is attributed to no slot it may take; the stream and the
  // timeline are then as before. Any failure after the snapshots also puts
  // them back before it is passed on.
  std::shared_ptr<DiarizerSpeaker> enrollSpeaker(std::span<const float> samples, std::optional<double> sourceSampleRate,
                                                 std::optional<std::string> name,
                                                 bool overwritingAssignedSpeakerName) override;
  std::optional<DiarizerTimelineUpdate> finalizeSession() override;

private:
  void requireSession() const;
  std::optional<DiarizerTimelineUpdate> runReadyChunks(bool recordFrames, const ProgressCallback& progressCallback);
  void completionRun(bool finalizeOnCompletion, const ProgressCallback& progressCallback);
  void startFreshStream(std::optional<bool> keepingEnrolledSpeakers);

  std::shared_ptr<LSEENDModel> model_;
  std::unique_ptr<LSEENDFeatureProvider> session_;
  std::shared_ptr<DiarizerTimeline> timeline_;
  std::optional<int64_t> targetSampleRate_;
  std::optional<double> modelFrameHz_;
  std::optional<int64_t> numSpeakers_;
  int64_t framesFedToModel_ = 0;
  DiarizerTimelineConfig timelineConfig_;
  bool finalized_ = false;
  AppLogger logger_{"LSEENDDiarizer"};
};

}  // namespace tessaro
