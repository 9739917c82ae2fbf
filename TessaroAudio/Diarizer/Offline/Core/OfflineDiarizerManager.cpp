// The manager's model set: installing, loading with one recovery attempt, the
// warm-ups; and the process() forms that chain both stages.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"

#include "TessaroAudio/Diarizer/Offline/Extraction/OfflineEmbeddingExtractor.h"
#include "TessaroAudio/Diarizer/Offline/Extraction/PLDATransform.h"
#include "TessaroAudio/Diarizer/Offline/Utils/ProfilingLog.h"
#include "TessaroAudio/Shared/AudioSourceFactory.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/RetryPolicy.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"
#include "TessaroAudio/Shared/ZeroCopyDiarizerFeatureProvider.h"
#include "platform/ml/MultiArray.h"

#include <chrono>
#include <exception>
#include <system_error>

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Turns a captured exception into log text through RetryPolicy.
std::string describe(std::exception_ptr error) { return RetryPolicy::describeError(error); }

// A load failure a fresh download cannot repair, or whose repair would throw
// away what cannot be fetched back (offline) or a download that would resume.
bool purgeCannotHelp(std::exception_ptr error) {
  // A true result means the first error is rethrown unchanged and the cached folder is kept; the
  // offline test comes first and the rest short-circuit.
  return ModelHub::offlineMode() || RetryPolicy::isCancellation(error) || RetryPolicy::isRetryable(error) ||
         !ModelHub::downloadCanFix(error);
}

}  // namespace

OfflineDiarizerManager::OfflineDiarizerManager(OfflineDiarizerConfig config, ModelLoader loader)
    : logger_("OfflineDiarizer"), config_(std::move(config)), loader_(std::move(loader)) {
  // The default argument is an empty function; replacing it here means loader_ can always be
  // called afterwards.
  if (!loader_) {
    loader_ = [](const fs::path& directory, const std::optional<platform::ml::ModelConfiguration>& configuration) {
      return OfflineDiarizerModels::load(directory, configuration);
    };
  }
}

void OfflineDiarizerManager::initialize(OfflineDiarizerModels models) { install(std::move(models)); }

void OfflineDiarizerManager::install(OfflineDiarizerModels models) {
  models_ = std::move(models);
  logger_.info("Offline diarizer models initialized");
}

void OfflineDiarizerManager::prepareModels(const std::optional<fs::path>& directory,
                                           const std::optional<platform::ml::ModelConfiguration>& configuration,
                                           bool forceRedownload) {
  // Without forceRedownload an installed set ends the call before any path is built or read.
  if (!forceRedownload && models_) {
    logger_.debug("Offline diarizer models already prepared; skipping load");
    return;
  }
  // Dropping the trailing separator makes "models/" become "models", so the later join gives
  // "models/speaker-diarization"; a root such as "/" has no relative path and is left alone.
  fs::path base = (directory ? *directory : MLModelConfigurationUtils::defaultModelsDirectory()).lexically_normal();
  if (base.has_relative_path() && base.filename().empty()) base = base.parent_path();

  // A failed forced purge is only logged; the load below still runs against whatever remains.
  if (forceRedownload) {
    try {
      purgeDiarizerRepo(base);
    } catch (...) {
      logger_.warning("Failed to purge diarizer cache during forced reload: " + describe(std::current_exception()));
    }
  }

  // The first error is captured and handled outside the catch, so the purge and the second load do
  // not run inside the handler.
  std::exception_ptr firstError;
  try {
    OfflineDiarizerModels loaded = loader_(base, configuration);
    // Installation comes before the warm-up, whose failures are swallowed, so a failed warm-up
    // never undoes a successful load.
    install(loaded);
    prewarmModelsIfNeeded(loaded);
    logger_.info("Offline diarizer models loaded from " + base.string());
    return;
  } catch (...) {
    firstError = std::current_exception();
  }
  logger_.error("Initial offline diarizer model load failed: " + describe(firstError));
  // The folder is deleted only when a fresh download might repair it.
  if (purgeCannotHelp(firstError)) std::rethrow_exception(firstError);

  logger_.info("Attempting fallback download and compilation");
  try {
    // A failed purge is logged and the second load still runs.
    purgeDiarizerRepo(base);
  } catch (...) {
    logger_.warning("Failed to remove cached diarizer repo before fallback: " + describe(std::current_exception()));
  }
  try {
    OfflineDiarizerModels loaded = loader_(base, configuration);
    install(loaded);
    prewarmModelsIfNeeded(loaded);
    logger_.info("Fallback download + compile completed in " + secondsText(loaded.compilationDuration) + " at " +
                 base.string());
  } catch (...) {
    logger_.error("Fallback offline diarizer model load failed: " + describe(std::current_exception()));
    // The second load's error propagates; because install() runs only after a load succeeds, any
    // earlier set stays installed.
    throw;
  }
}

// symlink_status inspects a link itself rather than its target; a missing folder returns quietly,
// while any other inspection error is thrown as filesystem_error.
void OfflineDiarizerManager::purgeDiarizerRepo(const fs::path& base) {
  const fs::path folder = base / repositoryFolderName;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    throw fs::filesystem_error("cannot inspect the diarizer model folder", folder, error);
  }
  if (!fs::exists(status)) return;
  fs::remove_all(folder);
}

// The two warm-ups are timed separately and each swallows its own exception with a debug log, so a
// warm-up failure never reaches prepareModels.
void OfflineDiarizerManager::prewarmModelsIfNeeded(const OfflineDiarizerModels& models) const {
  auto start = std::chrono::steady_clock::now();
  try {
    prewarmSegmentationModel(*models.segmentationModel);
    logger_.debug("Segmentation model prewarmed in " + fixedText(secondsSince(start), 3) + "s");
  } catch (...) {
    logger_.debug("Segmentation prewarm skipped: " + describe(std::current_exception()));
  }
  start = std::chrono::steady_clock::now();
  try {
    prewarmEmbeddingStack(models);
    logger_.debug("Embedding stack prewarmed in " + fixedText(secondsSince(start), 3) + "s");
  } catch (...) {
    logger_.debug("Embedding prewarm skipped: " + describe(std::current_exception()));
  }
}

// Runs one prediction on a zeroed 1×1×samplesPerWindow float32 input named "audio" and discards
// the output.
void OfflineDiarizerManager::prewarmSegmentationModel(const platform::ml::Model& model) const {
  const int64_t samples = config_.samplesPerWindow();
  platform::ml::MultiArray audio({1, 1, samples}, platform::ml::DataType::float32);
  audio.fill(0.0);
  const ZeroCopyDiarizerFeatureProvider input({{"audio", audio}});
  // Touch both ends so the whole buffer is resident before the model reads it.
  if (samples > 0) {
    (void)audio.value(0);
    (void)audio.value(samples - 1);
  }
  (void)model.prediction(input);
}

void OfflineDiarizerManager::prewarmEmbeddingStack(const OfflineDiarizerModels& models) const {
  const PLDATransform plda(models.pldaRhoModel, models.pldaPsi);
  const OfflineEmbeddingExtractor extractor(models.fbankModel, models.embeddingModel, plda, config_);
  // The window length is clamped at 0 before the size_t conversion, so a negative count from an
  // unvalidated record cannot turn into a huge allocation.
  const std::vector<float> audio(static_cast<std::size_t>(std::max<int64_t>(config_.samplesPerWindow(), 0)), 0.0f);
  SegmentationOutput segmentation;
  // One window with one frame and one speaker of weight 1 gives the extractor exactly one mask to
  // embed.
  segmentation.logProbs = {FrameRows(1, 1, {0.0f})};
  segmentation.speakerWeights = {FrameRows(1, 1, {1.0f})};
  segmentation.numChunks = 1;
  segmentation.numFrames = 1;
  segmentation.numSpeakers = 1;
  segmentation.chunkOffsets = {0.0};
  // At least 0.001 s, so a zero or negative window still gives a positive frame duration.
  segmentation.frameDuration = std::max(config_.segmentation.windowDurationSeconds, 0.001);
  (void)extractor.extractEmbeddings(audio, segmentation);
}

DiarizationResult OfflineDiarizerManager::process(const std::vector<float>& audio,
                                                  const ProgressCallback& progressCallback) {
  return process(std::make_shared<ArrayAudioSampleSource>(audio), 0.0, progressCallback);
}

DiarizationResult OfflineDiarizerManager::process(std::shared_ptr<const AudioSampleSource> audioSource,
                                                  double audioLoadingSeconds, const ProgressCallback& progressCallback) {
  // Both stages run on the caller's thread in sequence; cluster() receives the prepared value
  // unchanged.
  const PreparedDiarization prepared = prepare(std::move(audioSource), audioLoadingSeconds, progressCallback);
  return cluster(prepared);
}

DiarizationResult OfflineDiarizerManager::process(const fs::path& audioFile, const ProgressCallback& progressCallback) {
  const AudioSourceFactory factory;
  // The file is converted to the configured rate, narrowed to int for the factory.
  AudioSourceFactory::Result converted =
      factory.makeDiskBackedSource(audioFile, static_cast<int>(config_.segmentation.sampleRate));
  auto source = std::make_shared<const DiskBackedAudioSampleSource>(std::move(converted.source));
  try {
    DiarizationResult result = process(source, converted.loadDuration, progressCallback);
    // The temporary sample file is cleaned up on both the success path and the throwing path.
    source->cleanup();
    return result;
  } catch (...) {
    source->cleanup();
    throw;
  }
}

// A step below 1 counts as 1, and an empty or negative length still counts one window. For
// example, 160000 samples at step 32000 give 5, while 160001 give 6.
int64_t OfflineDiarizerManager::estimatedChunkCount(int64_t sampleCount, int64_t samplesPerStep) {
  if (samplesPerStep < 1) samplesPerStep = 1;
  if (sampleCount <= 0) return 1;
  // ceil without the overflow of sampleCount + step - 1.
  return std::max<int64_t>(1, sampleCount / samplesPerStep + (sampleCount % samplesPerStep != 0 ? 1 : 0));
}

}  // namespace tessaro
