#pragma once
// Transcribes several live audio sources at once over one loaded model set:
// at most one sliding-window stream and one streaming recognizer per source.
//
// Thread safety: every member may be called from any thread. The maps and the
// model set sit behind one mutex that is never held while models load or a
// stream starts. Creations are serialised, so overlapping createStream (or
// createEngine) calls for one source build one instance: the later call gets
// the earlier one's. Loading and creating block the caller (call them from a
// worker thread, never the main loop).

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingModelVariant.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioSource.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaro {

class SlidingWindowAsrSession {
public:
  // Fetches and loads a model set; the default downloads the v3 int8 set into
  // the default folder when missing and loads it.
  using ModelLoader = std::function<std::optional<AsrModels>()>;
  static ModelLoader defaultModelLoader();
  // Builds a preset's streaming recognizer, models not loaded; the default
  // is the preset's own createManager without a configuration.
  using EngineFactory = std::function<std::unique_ptr<StreamingAsrManager>(StreamingModelVariant)>;
  static EngineFactory defaultEngineFactory();

  explicit SlidingWindowAsrSession(ModelLoader loader = defaultModelLoader(),
                                   EngineFactory engineFactory = defaultEngineFactory());
  ~SlidingWindowAsrSession();
  SlidingWindowAsrSession(const SlidingWindowAsrSession&) = delete;
  SlidingWindowAsrSession& operator=(const SlidingWindowAsrSession&) = delete;

  // Loads the shared model set unless it is loaded; throws the loader's errors.
  void loadModels();

  // The source's running stream, or a new one over the shared models, already
  // streaming. An existing stream is returned with a warning (the given
  // configuration is ignored). Throws loading and starting errors, and
  // SlidingWindowAsrError.modelsNotLoaded; nothing is registered then.
  std::shared_ptr<SlidingWindowAsrManager> createStream(AudioSource source, const SlidingWindowAsrConfig& config);
  std::shared_ptr<SlidingWindowAsrManager> getStream(AudioSource source) const;
  // Forgets the stream without finishing or cancelling it.
  void removeStream(AudioSource source);
  std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> activeStreams() const;

  // The source's streaming recognizer, or a new one of the preset with its
  // models loaded. An existing one is returned with a warning.
  std::shared_ptr<StreamingAsrManager> createEngine(StreamingModelVariant variant, AudioSource source);
  std::shared_ptr<StreamingAsrManager> getEngine(AudioSource source) const;
  void removeEngine(AudioSource source);

  // Cancels every stream and waits for their workers, resets every engine
  // (ignoring failures), empties both maps and drops the model set.
  void cleanup();

  // Category "SlidingWindowSession".
  static const AppLogger& logger();

private:
  ModelLoader loader_;
  EngineFactory engineFactory_;
  std::mutex loadMutex_;            // serialises model loads
  std::mutex streamCreationMutex_;  // serialises stream creations
  std::mutex engineCreationMutex_;  // serialises engine creations
  mutable std::mutex mutex_;        // guards the fields below; taken last
  std::optional<AsrModels> loadedModels_;
  std::map<AudioSource, std::shared_ptr<SlidingWindowAsrManager>> streams_;
  std::map<AudioSource, std::shared_ptr<StreamingAsrManager>> engines_;
};

}  // namespace tessaro
