/*
 * Ties the model, its feature provider (`session_`) and a timeline into a streaming diarizer.
 * Audio goes into the provider. `runReadyChunks` pulls each ready chunk, predicts it, and passes
 * all the probabilities to the timeline as finalized predictions. Finishing a session or a whole
 * recording first pads the stream's tail with silence so its last frames are produced. Enrollment
 * snapshots the provider and timeline, runs the sample, picks a slot, and either keeps the result
 * with a reset timeline or restores both snapshots. `framesFedToModel_` and `finalized_` are reset
 * by each operation that starts a new stream.
 */
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDDiarizer.h"

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"

#include <algorithm>
#include <map>
#include <set>

namespace tessaro {

namespace {

DiarizerTimelineConfig configured(std::optional<DiarizerTimelineConfig> config) {
  // Used when no configuration is given.
  return config ? *config : DiarizerTimelineConfig::defaultConfig(1, 0.1f);
}

// The model's speaker count and frame duration override whatever the configuration holds.
DiarizerTimelineConfig forModel(DiarizerTimelineConfig config, const LSEENDMetadata& metadata) {
  config.numSpeakers = metadata.maxSpeakers;
  config.frameDurationSeconds = metadata.frameDurationSeconds;
  return config;
}

}  // namespace

LSEENDDiarizer::LSEENDDiarizer(std::optional<DiarizerTimelineConfig> timelineConfig)
    : timeline_(std::make_shared<DiarizerTimeline>(configured(timelineConfig))),
      timelineConfig_(configured(timelineConfig)) {}

LSEENDDiarizer::LSEENDDiarizer(std::shared_ptr<LSEENDModel> model, std::optional<DiarizerTimelineConfig> timelineConfig)
    : timeline_(std::make_shared<DiarizerTimeline>(forModel(configured(timelineConfig), model->metadata()))),
      timelineConfig_(forModel(configured(timelineConfig), model->metadata())) {
  // Replaces the timeline just built with a fresh one made from the model's configuration.
  initialize(std::move(model));
}

std::unique_ptr<LSEENDDiarizer> LSEENDDiarizer::fromHub(ModelNames::LSEEND::Variant variant,
                                                        ModelNames::LSEEND::StepSize stepSize,
                                                        std::optional<DiarizerTimelineConfig> timelineConfig) {
  std::shared_ptr<LSEENDModel> model =
      LSEENDModel::loadFromHuggingFace(variant, stepSize, std::nullopt, platform::ml::ComputeUnits::cpuOnly);
  return std::make_unique<LSEENDDiarizer>(std::move(model), timelineConfig);
}

// The provider and timeline are built before any member is assigned, so a provider constructor
// that throws leaves the diarizer unchanged.
void LSEENDDiarizer::initialize(std::shared_ptr<LSEENDModel> model) {
  const LSEENDMetadata& metadata = model->metadata();
  auto session = std::make_unique<LSEENDFeatureProvider>(metadata);
  DiarizerTimelineConfig config = forModel(timelineConfig_, metadata);
  auto timeline = std::make_shared<DiarizerTimeline>(config);
  session_ = std::move(session);
  model_ = std::move(model);
  timelineConfig_ = config;
  timeline_ = std::move(timeline);
  targetSampleRate_ = metadata.sampleRate;
  // Example: a frame duration of 0.1 s gives 10 Hz.
  modelFrameHz_ = 1.0 / static_cast<double>(metadata.frameDurationSeconds);
  numSpeakers_ = metadata.maxSpeakers;
  session_->reset();
  framesFedToModel_ = 0;
  finalized_ = false;
}

void LSEENDDiarizer::initialize(ModelNames::LSEEND::Variant variant, ModelNames::LSEEND::StepSize stepSize,
                                const std::optional<std::filesystem::path>& cacheDirectory,
                                platform::ml::ComputeUnits computeUnits,
                                const DownloadProgressHandler& progressHandler) {
  initialize(std::shared_ptr<LSEENDModel>(
      LSEENDModel::loadFromHuggingFace(variant, stepSize, cacheDirectory, computeUnits, progressHandler)));
}

void LSEENDDiarizer::requireSession() const {
  if (!model_ || !session_) throw LSEENDError::notInitialized();
}

void LSEENDDiarizer::addAudio(std::span<const float> samples, std::optional<double> sourceSampleRate) {
  // Empty input returns before the session check, so it is accepted even without a model.
  if (samples.empty()) return;
  if (!session_) throw LSEENDError::notInitialized();
  session_->enqueueAudio(samples, sourceSampleRate, true);
}

std::optional<DiarizerTimelineUpdate> LSEENDDiarizer::process() { return runReadyChunks(true, {}); }

std::optional<DiarizerTimelineUpdate> LSEENDDiarizer::process(std::span<const float> samples,
                                                              std::optional<double> sourceSampleRate) {
  addAudio(samples, sourceSampleRate);
  return process();
}

std::optional<DiarizerTimelineUpdate> LSEENDDiarizer::runReadyChunks(bool recordFrames,
                                                                     const ProgressCallback& progressCallback) {
  requireSession();
  const LSEENDMetadata& m = model_->metadata();
  // Example: hop 160, subsampling 10 and chunk size 100 give 160000 samples per chunk.
  const int64_t samplesPerChunk = m.hopLength * m.subsampling * m.chunkSize;
  // The progress total is taken from the chunks ready at the start; `emitNextChunk` may still
  // produce more from audio queued but not yet converted.
  const int64_t ready = session_->readyChunks();
  const int64_t expected = ready * samplesPerChunk;
  std::vector<float> predictions;
  predictions.reserve(static_cast<std::size_t>(ready * m.maxSpeakers * m.chunkSize));
  int64_t done = 0;
  for (LSEENDInput* chunk = session_->emitNextChunk(); chunk != nullptr; chunk = session_->emitNextChunk()) {
    if (recordFrames) {
      // The frames of this chunk that still fall within `convDelay` of the stream start. Example:
      // with `convDelay` 8, chunk size 100 and 0 frames fed, this gives 8, and 0 from the next
      // chunk on. Without `recordFrames` the chunk keeps the provider's value and the counter does
      // not move.
      chunk->warmupFrames = std::max<int64_t>(0, std::min(m.chunkSize, m.convDelay - framesFedToModel_));
      framesFedToModel_ += m.chunkSize;
    }
    const std::vector<float> probabilities = model_->predict(*chunk);
    predictions.insert(predictions.end(), probabilities.begin(), probabilities.end());
    ++done;
    if (progressCallback) progressCallback(done * samplesPerChunk, expected, done);
  }
  // No chunk ran, so there is no update.
  if (predictions.empty()) return std::nullopt;
  // The second argument is empty: no tentative predictions.
  return timeline_->addPredictions(std::move(predictions), {});
}

std::optional<DiarizerTimelineUpdate> LSEENDDiarizer::finalizeSession() {
  // A second call returns nothing until `reset` or a new stream.
  if (finalized_) return std::nullopt;
  requireSession();
  // Silence pushes the last real frames through the model's right context.
  session_->drainRightContextWithSilence(true);
  auto update = runReadyChunks(true, {});
  timeline_->finalize();
  finalized_ = true;
  return update;
}

void LSEENDDiarizer::reset() {
  if (session_) session_->reset();
  framesFedToModel_ = 0;
  finalized_ = false;
  // `false`: enrolled speakers are not kept.
  timeline_->reset(false);
}

// The timeline is kept, but every later call that needs a session throws until `initialize`.
void LSEENDDiarizer::cleanup() {
  if (session_) session_->reset();
  framesFedToModel_ = 0;
  finalized_ = false;
  model_.reset();
  session_.reset();
  modelFrameHz_.reset();
  numSpeakers_.reset();
  targetSampleRate_.reset();
}

void LSEENDDiarizer::startFreshStream(std::optional<bool> keepingEnrolledSpeakers) {
  requireSession();
  // By default, enrolled speakers are kept only when the timeline has no segments yet.
  const bool keep = keepingEnrolledSpeakers ? *keepingEnrolledSpeakers : !timeline_->hasSegments();
  session_->reset();
  framesFedToModel_ = 0;
  finalized_ = false;
  timeline_->reset(keep);
}

void LSEENDDiarizer::completionRun(bool finalizeOnCompletion, const ProgressCallback& progressCallback) {
  // Without finalizing, audio shorter than a chunk stays queued for later calls.
  if (finalizeOnCompletion) session_->drainRightContextWithSilence(true);
  runReadyChunks(true, progressCallback);
  if (finalizeOnCompletion) {
    timeline_->finalize();
    finalized_ = true;
  }
}

DiarizerTimeline& LSEENDDiarizer::processComplete(std::span<const float> samples,
                                                  std::optional<double> sourceSampleRate,
                                                  std::optional<bool> keepingEnrolledSpeakers,
                                                  bool finalizeOnCompletion, const ProgressCallback& progressCallback) {
  startFreshStream(keepingEnrolledSpeakers);
  addAudio(samples, sourceSampleRate);
  completionRun(finalizeOnCompletion, progressCallback);
  return *timeline_;
}

DiarizerTimeline& LSEENDDiarizer::processComplete(const std::filesystem::path& audioFile,
                                                  std::optional<bool> keepingEnrolledSpeakers,
                                                  bool finalizeOnCompletion, const ProgressCallback& progressCallback) {
  startFreshStream(keepingEnrolledSpeakers);
  session_->enqueueAudioFile(audioFile);
  completionRun(finalizeOnCompletion, progressCallback);
  return *timeline_;
}

std::shared_ptr<DiarizerSpeaker> LSEENDDiarizer::enrollSpeaker(std::span<const float> samples,
                                                               std::optional<double> sourceSampleRate,
                                                               std::optional<std::string> name,
                                                               bool overwritingAssignedSpeakerName) {
  requireSession();
  std::optional<LSEENDFeatureProvider::Snapshot> providerSnapshot = session_->takeSnapshot();
  const DiarizerTimeline::Snapshot timelineSnapshot = timeline_->takeSnapshot();
  const int64_t framesBefore = framesFedToModel_;
  // Moves the provider snapshot out, so it runs at most once; each path below calls it once.
  const auto rollBack = [&] {
    session_->rollback(std::move(*providerSnapshot), false);
    timeline_->rollback(timelineSnapshot, false);
    framesFedToModel_ = framesBefore;
  };

  try {
    if (timeline_->hasSegments())
      logger_.warning("Enrolling speaker mid session. The timeline will be reset if successful.");
    // Flushes the stream audio already queued, so it is processed in the normal way before the
    // sample.
    session_->drainRightContextWithSilence(true);
    runReadyChunks(true, {});

    // With a name, only slots whose speaker already has a name count as taken; without one, every
    // existing speaker's slot does.
    std::set<int64_t> occupied;
    for (const auto& [index, speaker] : timeline_->speakers())
      if (!name || speaker->name()) occupied.insert(index);

    // No eager preprocessing: the sample is converted by the drain and the chunk pulls that
    // follow.
    session_->enqueueAudio(samples, sourceSampleRate, false);
    session_->drainRightContextWithSilence(true);
    const auto update = runReadyChunks(false, {});

    // Needs at least one finalized segment. Scores come only from this update, with tentative
    // segments included.
    if (update && !update->finalizedSegments.empty()) {
      std::map<int64_t, float> scores;
      for (const auto* list : {&update->finalizedSegments, &update->tentativeSegments})
        for (const auto& segment : *list)
          scores[segment.speakerIndex] += segment.activity * static_cast<float>(segment.endFrame - segment.startFrame);
      auto best = scores.begin();
      // A free slot beats a taken one; between two free or two taken slots the higher score wins.
      // A tie keeps the lower index, the map's order.
      for (auto entry = std::next(scores.begin()); entry != scores.end(); ++entry) {
        const bool bestTaken = occupied.contains(best->first);
        const bool entryTaken = occupied.contains(entry->first);
        if ((bestTaken && !entryTaken) || (bestTaken == entryTaken && entry->second > best->second)) best = entry;
      }
      // A slot that is taken may be used only when overwriting or when no name is given.
      if (overwritingAssignedSpeakerName || !name || !occupied.contains(best->first)) {
        if (auto speaker = timeline_->upsertSpeaker(name, best->first)) {
          // Success: the timeline is cleared but keeps its speakers, the frame count restarts, and
          // the provider is not rolled back.
          timeline_->reset(true);
          framesFedToModel_ = 0;
          return speaker;
        }
      }
    }
  } catch (...) {
    rollBack();
    throw;
  }
  // No usable slot: the stream and the timeline return to their state before the call.
  rollBack();
  return nullptr;
}

}  // namespace tessaro
