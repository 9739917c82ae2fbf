/*
 * Keeps one shared model set plus two per-source registries, one of sliding-window streams and one
 * of streaming recognizers, all guarded by mutex_. loadModels runs the injected loader once under
 * loadMutex_. createStream reuses that set, loading it on demand, to build, load and start a
 * manager and only then registers it; createEngine builds a recognizer through the factory and
 * loads its models before registering it. Each creation mutex is taken before mutex_, and mutex_
 * is let go during every slow step, so lookups are not held up by loading. cleanup cancels all
 * streams, then waits for them, then resets engines, then empties everything.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrSession.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrError.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaro {

const AppLogger& SlidingWindowAsrSession::logger() {
  static const AppLogger instance("SlidingWindowSession");
  return instance;
}

// The download step yields the folder that the load step reads; both use the v3 int8 set, and
// their exceptions reach loadModels and createStream.
SlidingWindowAsrSession::ModelLoader SlidingWindowAsrSession::defaultModelLoader() {
  return []() -> std::optional<AsrModels> {
    const auto folder =
        AsrModels::download(std::nullopt, false, AsrModelVersion::v3, ParakeetEncoderPrecision::int8);
    return AsrModels::load(folder, std::nullopt, AsrModelVersion::v3, ParakeetEncoderPrecision::int8);
  };
}

SlidingWindowAsrSession::EngineFactory SlidingWindowAsrSession::defaultEngineFactory() {
  return [](StreamingModelVariant variant) { return StreamingModelVariants::createManager(variant, std::nullopt); };
}

SlidingWindowAsrSession::SlidingWindowAsrSession(ModelLoader loader, EngineFactory engineFactory)
    : loader_(std::move(loader)), engineFactory_(std::move(engineFactory)) {
  logger().info("Created new SlidingWindowAsrSession");
}

SlidingWindowAsrSession::~SlidingWindowAsrSession() = default;

void SlidingWindowAsrSession::loadModels() {
  // Held across the whole load, so a concurrent caller waits here and then returns at the check
  // below instead of loading a second time.
  std::lock_guard loading(loadMutex_);
  {
    std::lock_guard lock(mutex_);
    if (loadedModels_) {
      logger().info("Models already loaded, skipping initialization");
      return;
    }
  }
  logger().info("Loading ASR models for session...");
  // Runs without mutex_, so getStream and activeStreams stay responsive; a nullopt result leaves
  // loadedModels_ empty without throwing, which createStream turns into modelsNotLoaded.
  std::optional<AsrModels> models = loader_();
  std::lock_guard lock(mutex_);
  loadedModels_ = std::move(models);
  if (loadedModels_) logger().info("ASR models loaded successfully");
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowAsrSession::createStream(AudioSource source,
                                                                               const SlidingWindowAsrConfig& config) {
  // Held until registration, so a second call for the same source waits and then takes the early
  // return with the first call's manager.
  std::lock_guard creating(streamCreationMutex_);
  std::optional<AsrModels> models;
  {
    std::lock_guard lock(mutex_);
    if (auto existing = streams_.find(source); existing != streams_.end()) {
      logger().warning("Stream already exists for source: " + std::string(audioSourceName(source)) +
                       ". Returning existing stream.");
      return existing->second;
    }
    // The optional is copied under the lock so the lock can be released before the manager is
    // built.
    models = loadedModels_;
  }
  if (!models) {
    // Lock order here is streamCreationMutex_, then loadMutex_, then mutex_.
    loadModels();
    std::lock_guard lock(mutex_);
    models = loadedModels_;
    if (!models) throw SlidingWindowAsrError::modelsNotLoaded();
  }
  logger().info("Creating new stream for source: " + std::string(audioSourceName(source)));
  auto manager = std::make_shared<SlidingWindowAsrManager>(config);
  // If loading or starting throws, the manager is destroyed unregistered and the exception reaches
  // the caller.
  manager->loadModels(*models);
  manager->startStreaming(source);
  std::lock_guard lock(mutex_);
  streams_[source] = manager;
  return manager;
}

std::shared_ptr<SlidingWindowAsrManager> SlidingWindowAsrSession::getStream(AudioSource source) const {
  std::lock_guard lock(mutex_);
  auto found = streams_.find(source);
  return found == streams_.end() ? nullptr : found->second;
}

void SlidingWindowAsrSession::removeStream(AudioSource source) {
  std::lock_guard lock(mutex_);
  // Only forgets the entry; a holder of the returned pointer keeps the manager and its worker
  // alive.
  if (streams_.erase(source) > 0)
    logger().info("Removed stream for source: " + std::string(audioSourceName(source)));
}

std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> SlidingWindowAsrSession::activeStreams() const {
  std::lock_guard lock(mutex_);
  return streams_;
}

std::shared_ptr<StreamingAsrManager> SlidingWindowAsrSession::createEngine(StreamingModelVariant variant,
                                                                           AudioSource source) {
  // Separate from streamCreationMutex_, so engine and stream creations do not wait on each other.
  std::lock_guard creating(engineCreationMutex_);
  {
    std::lock_guard lock(mutex_);
    if (auto existing = engines_.find(source); existing != engines_.end()) {
      logger().warning("Engine already exists for source: " + std::string(audioSourceName(source)) +
                       ". Returning existing engine.");
      return existing->second;
    }
  }
  logger().info("Creating " + std::string(StreamingModelVariants::displayName(variant)) +
                " engine for source: " + std::string(audioSourceName(source)));
  // The factory's unique_ptr becomes shared here; a throwing loadModels leaves nothing registered.
  std::shared_ptr<StreamingAsrManager> engine = engineFactory_(variant);
  engine->loadModels();
  std::lock_guard lock(mutex_);
  engines_[source] = engine;
  return engine;
}

std::shared_ptr<StreamingAsrManager> SlidingWindowAsrSession::getEngine(AudioSource source) const {
  std::lock_guard lock(mutex_);
  auto found = engines_.find(source);
  return found == engines_.end() ? nullptr : found->second;
}

void SlidingWindowAsrSession::removeEngine(AudioSource source) {
  std::lock_guard lock(mutex_);
  if (engines_.erase(source) > 0)
    logger().info("Removed engine for source: " + std::string(audioSourceName(source)));
}

void SlidingWindowAsrSession::cleanup() {
  logger().info("Cleaning up SlidingWindowAsrSession...");
  std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> streams;
  std::map<AudioSource, std::shared_ptr<StreamingAsrManager>> engines;
  {
    // The maps are copied so that cancelling, waiting and resetting run without mutex_.
    std::lock_guard lock(mutex_);
    streams = streams_;
    engines = engines_;
  }
  // Every stream is cancelled before any is waited on, so their workers wind down together rather
  // than one after another.
  for (const auto& [source, manager] : streams) {
    manager->cancel();
    logger().info("Cancelled stream for source: " + std::string(audioSourceName(source)));
  }
  // A cancelled worker may still be inside a window; it ends at its next check.
  for (const auto& [source, manager] : streams) manager->waitUntilStopped();
  for (const auto& [source, engine] : engines) {
    try {
      engine->reset();
    } catch (...) {
      // A recognizer that cannot reset is dropped all the same.
    }
    logger().info("Reset engine for source: " + std::string(audioSourceName(source)));
  }
  std::lock_guard lock(mutex_);
  streams_.clear();
  engines_.clear();
  loadedModels_.reset();
  logger().info("SlidingWindowAsrSession cleanup complete");
}

}  // namespace tessaro
