#pragma once
// The one set of operations every streaming recognizer of the package offers,
// so a caller can feed audio, read a partial transcript and finish a stream
// without knowing which model family does the work; plus three side
// interfaces for the per-token and end-of-utterance data that only some
// recognizers produce.
//
// Recognizers are actors: their long operations (loadModels, processBufferedAudio,
// finish, reset, cleanup) run one at a time and block the caller until done;
// appendAudio, the getters and the setters only take a short state lock and
// may be called from any thread while a long operation runs. A callback runs
// inside the recognizer's long operation: it may read the recognizer (getters)
// but must never start one of its long operations, which would wait for itself.

#include "TessaroAudio/Shared/AudioPCMBuffer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaro {

class StreamingAsrManager {
public:
  // Called from the thread that runs the recognizer's long operation.
  using PartialTranscriptCallback = std::function<void(const std::string& transcript)>;

  virtual ~StreamingAsrManager() = default;

  // Human-readable name of the model and chunk length.
  virtual std::string displayName() const = 0;
  // Obtains (downloading when missing) and loads every model from its default place.
  virtual void loadModels() = 0;
  // Converts the buffer to 16 kHz mono float samples and buffers them; recognizes nothing.
  virtual void appendAudio(const AudioPCMBuffer& buffer) = 0;
  // Recognizes as much of the buffered audio as forms whole chunks or windows.
  virtual void processBufferedAudio() = 0;
  // Recognizes what is left and returns the final transcript.
  virtual std::string finish() = 0;
  // Forgets the stream and starts a new one with the models kept.
  virtual void reset() = 0;
  // Resets and releases the models. Never fails.
  virtual void cleanup() noexcept = 0;
  // Installs the one listener of partial transcripts, replacing the previous one.
  virtual void setPartialTranscriptCallback(PartialTranscriptCallback callback) = 0;
  // The current transcript.
  virtual std::string getPartialTranscript() const = 0;
};

// Start time in milliseconds of every recognized token since the stream began.
class StreamingAsrTokenTimestampProvider {
public:
  virtual ~StreamingAsrTokenTimestampProvider() = default;
  virtual std::vector<std::int64_t> getTokenTimestampsMs() const = 0;
};

// The raw vocabulary piece of every recognized token (word marker "▁" kept).
class StreamingAsrRawTokenProvider {
public:
  virtual ~StreamingAsrRawTokenProvider() = default;
  virtual std::vector<std::string> getRawTokenStrings() const = 0;
};

// The stream time in milliseconds of every confirmed end of utterance.
class StreamingAsrEouProvider {
public:
  virtual ~StreamingAsrEouProvider() = default;
  virtual std::vector<std::int64_t> getEouTimestampsMs() const = 0;
};

}  // namespace tessaro
