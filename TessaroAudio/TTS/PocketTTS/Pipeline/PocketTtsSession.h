#pragma once
// A synthesis session: text arrives piece by piece (enqueue), and one
// continuous stream of 80 ms frames comes out (frames). A thread of the
// session's own takes the texts in order, cuts each into chunks and
// generates them; the Mimi decoder state and the noise generator carry on
// from one chunk and one text to the next, so consecutive texts are one
// stream of audio. The voice is conditioned once per session: on the
// key/value-cache placements every chunk starts from a copy of the voice's
// prefilled cache; on the stateful placement the stateful engine is reset to
// the voice's half-precision snapshot, built at the first chunk.
//
// enqueue, finish and cancel may be called from any thread while frames
// are read on another. Ending the reading of `frames` (a cancelled read or
// dropping the stream) cancels the session; destroying the session cancels
// it and waits for its thread. An error in a chunk ends `frames` with that
// error, and texts queued after it are never spoken.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AsyncStream.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsStateEngine.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace tessaro {

class PocketTtsSession {
public:
  using ModelPointer = PocketTtsModelStore::ModelPointer;
  using FrameStream = PocketTtsSynthesizer::FrameStream;

  // What the session generates with; it owns all of it from construction on.
  // The presence of `stateModels` selects the stateful path.
  struct Configuration {
    // Models, keys, constants and the Mimi decoder's state; on the stateful
    // path only the constants, the Mimi decoder and the BOS embedding.
    PocketTtsSynthesizer::KVPath path;
    // Key/value-cache path: the cache after the voice; never changed, copied
    // for every chunk.
    std::optional<PocketTtsSynthesizer::KVCacheState> voiceKVSnapshot;
    float temperature = 0;
    PocketTtsLanguage language = PocketTtsLanguage::english;
    int maxTokensPerChunk = 0;
    SeededRNG rng;
    // Stateful path: the model's two functions and the voice.
    std::optional<PocketTtsStateModels> stateModels;
    std::optional<PocketTtsVoiceData> stateVoiceData;
  };

  // Makes the text queue and the frame stream; generation begins with start().
  explicit PocketTtsSession(Configuration configuration);
  ~PocketTtsSession();
  PocketTtsSession(const PocketTtsSession&) = delete;
  PocketTtsSession& operator=(const PocketTtsSession&) = delete;

  // The output, for one reader. Frames carry their utterance index: the
  // number of non-empty texts before theirs. The buffer has no bound.
  FrameStream frames;

  // Queues a text; never waits. Dropped once the queue is closed.
  void enqueue(std::string text);
  // Closes the queue: texts already queued are still spoken, then `frames` ends.
  void finish();
  // Stops generation after the model call in progress, drops queued texts,
  // ends `frames` without error and returns once the thread has stopped.
  void cancel();
  // Starts the generation thread; a second call does nothing.
  void start();

private:
  using TextStream = AsyncStream<std::string>;

  void generateLoop();
  void generateChunk(const PocketTtsSynthesizer::TextChunk& chunk, int64_t chunkIndex, int64_t chunkCount,
                     int64_t utteranceIndex);
  void generateChunkStateful(const PocketTtsSynthesizer::TextChunk& chunk, int64_t chunkIndex, int64_t chunkCount,
                             int64_t utteranceIndex);
  // The stateful engine, made on first use.
  PocketTtsStateEngine& stateEngine();
  // The voice as a half-precision state snapshot, built on first use.
  const PocketTtsStateEngine::Fp16Snapshot& stateVoiceFp16Snapshot(PocketTtsStateEngine& engine);

  struct Streams;
  explicit PocketTtsSession(Configuration configuration, Streams streams);

  const AppLogger logger_{"PocketTtsSession"};
  std::shared_ptr<std::stop_source> stop_;
  TextStream textStream_;
  TextStream::Continuation textContinuation_;
  FrameStream::Continuation frameContinuation_;
  Configuration configuration_;
  // Touched only by the generation thread.
  std::unique_ptr<PocketTtsStateEngine> stateEngine_;
  std::optional<PocketTtsStateEngine::Fp16Snapshot> stateVoiceSnapshot_;
  std::mutex threadMutex_;
  std::thread thread_;
  bool started_ = false;
};

}  // namespace tessaro
