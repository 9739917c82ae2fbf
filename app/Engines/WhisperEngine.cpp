#include "app/Engines/WhisperEngine.h"

#include "app/Engines/AudioWindow.h"
#include "app/Engines/LoopRetry.h"
#include "app/Engines/ModelStore.h"
#include "app/Engines/RepetitionGuard.h"
#include "app/Engines/ResidentContext.h"
#include "app/Engines/VoiceActivityProbe.h"
#include "app/Engines/WhisperPass.h"
#include "app/Engines/WorkQueue.h"
#include "platform/core/FreeProcessors.h"
#include "platform/folders/Folders.h"

#include <unistd.h>

#include <algorithm>

namespace tolvane {

namespace {

constexpr float firstPassTemperature = 0.0f;
constexpr float retryTemperature = 0.4f;
// Decoding uses at least this many threads, more on machines with more cores;
// the probe uses at most this many.
constexpr int baseThreads = 4;

int activeProcessorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

std::shared_ptr<const platform::Folders> installedFolders() {
  // The shared folders live for the process; nothing to delete.
  return std::shared_ptr<const platform::Folders>(&platform::XdgFolders::shared(), [](const platform::Folders*) {});
}

}  // namespace

std::shared_ptr<WhisperEngine> WhisperEngine::create(Options options) {
  return std::shared_ptr<WhisperEngine>(new WhisperEngine(std::move(options)));
}

// By default a detached thread per work item rather than long-lived workers:
// whisper's OpenMP keeps a thread pool per calling thread for as long as that
// thread lives, and once the pools together hold more threads than there are
// cores every wait inside a decode turns into a sleep and a wake-up, which
// made decodes ten times slower in measurements. A thread that ends takes its
// pool with it.
WhisperEngine::WhisperEngine(Options options)
    : options_{options.folders ? std::move(options.folders) : installedFolders(),
               orDetachedThreads(std::move(options.queue)), options.threads, std::move(options.speechMeasure)},
      decodeThreads_(options_.threads.value_or(std::max(baseThreads, activeProcessorCount()))),
      main_(std::make_unique<ResidentContext>()),
      draft_(std::make_unique<ResidentContext>()),
      probe_(options_.speechMeasure ? options_.speechMeasure
                                    : std::make_shared<VoiceActivityProbe>(options_.threads.value_or(
                                          std::min(activeProcessorCount(), baseThreads)))) {}

WhisperEngine::~WhisperEngine() = default;

void WhisperEngine::prewarm(const std::filesystem::path& modelPath, bool useGPU) {
  try {
    main_->withContext(modelPath.string(), useGPU, [](whisper_context*) {});
    isPrewarmed_ = true;
  } catch (const std::exception&) {
    // Shows at the next transcription, which tries again.
  }
}

bool WhisperEngine::isPrewarmed() const { return isPrewarmed_; }

void WhisperEngine::unload() { main_->unload(); }

std::future<std::string> WhisperEngine::transcribe(std::vector<float> samples, const std::filesystem::path& modelPath,
                                                   bool useGPU, std::string language, std::string vocabulary) {
  setDraftAborted(true);
  if (samples.empty()) {
    std::promise<std::string> failed;
    failed.set_exception(std::make_exception_ptr(WhisperError::noAudio()));
    return failed.get_future();
  }
  return runQueued<std::string>(options_.queue, [weak = weak_from_this(), samples = std::move(samples),
                                               path = modelPath.string(), useGPU, language = std::move(language),
                                               vocabulary = std::move(vocabulary)] {
    const std::shared_ptr<WhisperEngine> self = weak.lock();
    if (!self) return std::string();
    return self->transcribeNow(samples, path, useGPU, language, vocabulary);
  });
}

std::future<std::optional<std::string>> WhisperEngine::draft(std::vector<float> samples,
                                                             const std::filesystem::path& modelPath, bool useGPU,
                                                             std::string language, std::string vocabulary) {
  if (samples.empty()) {
    std::promise<std::optional<std::string>> nothing;
    nothing.set_value(std::nullopt);
    return nothing.get_future();
  }
  setDraftAborted(false);
  return runQueued<std::optional<std::string>>(
      options_.queue, [weak = weak_from_this(), samples = std::move(samples), path = modelPath.string(), useGPU,
                       language = std::move(language), vocabulary = std::move(vocabulary)] {
        const std::shared_ptr<WhisperEngine> self = weak.lock();
        if (!self) return std::optional<std::string>();
        return self->draftNow(samples, path, useGPU, language, vocabulary);
      });
}

void WhisperEngine::cancelDraft() { setDraftAborted(true); }

std::string WhisperEngine::transcribeNow(const std::vector<float>& samples, const std::string& modelPath, bool useGPU,
                                         const std::string& language, const std::string& vocabulary) {
  const std::optional<std::string> vadPath = vadModelPath();
  PassSettings settings{PassSettings::Strategy::beamSearch, language, vocabulary, firstPassTemperature,
                        encoderContext(samples, vadPath), vadPath, passThreads()};
  auto pass = [&](float temperature) {
    settings.temperature = temperature;
    return main_->withContext(modelPath, useGPU,
                             [&](whisper_context* context) { return runPass(context, settings, samples); });
  };
  std::string first = pass(firstPassTemperature);
  return RepetitionGuard::collapsingLoops(settleLoopingText(std::move(first), [&] { return pass(retryTemperature); }));
}

std::optional<std::string> WhisperEngine::draftNow(const std::vector<float>& samples, const std::string& modelPath,
                                                   bool useGPU, const std::string& language,
                                                   const std::string& vocabulary) {
  if (draftAborted()) return std::nullopt;
  const std::optional<std::string> vadPath = vadModelPath();
  const PassSettings settings{PassSettings::Strategy::greedy, language, vocabulary, firstPassTemperature,
                              encoderContext(samples, vadPath), vadPath, passThreads()};
  std::string text;
  try {
    text = draft_->withContext(modelPath, useGPU,
                              [&](whisper_context* context) { return runPass(context, settings, samples); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // A decode cannot be interrupted; a draft cancelled meanwhile is thrown away.
  if (draftAborted()) return std::nullopt;
  return RepetitionGuard::collapsingLoops(text);
}

std::int32_t WhisperEngine::encoderContext(const std::vector<float>& samples) {
  return encoderContext(samples, vadModelPath());
}

std::int32_t WhisperEngine::encoderContext(const std::vector<float>& samples,
                                           const std::optional<std::string>& vadPath) {
  if (!vadPath) return AudioWindow::full;
  if (mayUseFloorWithoutProbe(samples.size())) return AudioWindow::floor;
  const std::optional<double> seconds = probe_->speechSeconds(samples, *vadPath);
  if (!seconds) return AudioWindow::full;
  return AudioWindow::encoderContext(*seconds);
}

// A thread that shares its processor with a busy program holds every other
// one back at each graph node, where whisper's threads wait for each other.
int WhisperEngine::passThreads() const {
  return std::min(decodeThreads_, platform::FreeProcessors::shared().count());
}

std::optional<double> WhisperEngine::speechSeconds(const std::vector<float>& samples) {
  const std::optional<std::string> path = vadModelPath();
  if (!path) return std::nullopt;
  return probe_->speechSeconds(samples, *path);
}

bool WhisperEngine::mayUseFloorWithoutProbe(std::size_t sampleCount) {
  // A hair over the bound, so that the sum of the probe's segment times
  // rounding up in its last bit cannot cross a window boundary unseen.
  constexpr double margin = 1e-6;
  return AudioWindow::encoderContext(VoiceActivityProbe::maximumSpeechSeconds(sampleCount) + margin) ==
         AudioWindow::floor;
}

std::optional<std::string> WhisperEngine::vadModelPath() const {
  std::error_code error;
  const std::filesystem::path shipped = options_.folders->resources() / vadModelResource;
  if (std::filesystem::exists(shipped, error)) return shipped.string();
  // The store's copy; one that fails the format check would make every
  // decode fail, so it counts as missing (the store fetches it again).
  const std::string file(ModelStore::voiceActivityModelFile);
  const std::filesystem::path downloaded = ModelStore::modelsDirectoryIn(*options_.folders) / file;
  if (!std::filesystem::exists(downloaded, error)) return std::nullopt;
  if (ModelStore::formatOf(file)->problemWithFile(downloaded)) return std::nullopt;
  return downloaded.string();
}

void WhisperEngine::setDraftAborted(bool aborted) {
  std::lock_guard lock(draftAbortLock_);
  draftAborted_ = aborted;
}

bool WhisperEngine::draftAborted() {
  std::lock_guard lock(draftAbortLock_);
  return draftAborted_;
}

}  // namespace tolvane
