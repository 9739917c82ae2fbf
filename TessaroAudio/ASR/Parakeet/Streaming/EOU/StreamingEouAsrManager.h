#pragma once
// Streaming English recognition with the Parakeet end-of-utterance model: a
// cache-aware streaming encoder and a transducer head whose vocabulary has an
// end-of-utterance token. Audio of any format is converted to 16 kHz mono and
// buffered; every whole chunk goes through mel features, the encoder with its
// carried caches and greedy decoding; the recognizer keeps the stream's
// tokens, their times and raw pieces, and tells its caller when the speaker
// has finished an utterance (after `eouDebounceMs` of token-free stream).
//
// An actor (see StreamingAsrManager.h): long operations are serialised by an
// operation lock and block the caller; appendAudio, getters and setters take
// only the short state lock, which is never held across a prediction or a
// callback. Callbacks run on the thread of the long operation, after the
// chunk's results are stored, and may read the recognizer.
//
// A chunk is committed all or nothing: when any step of it fails, the
// caches, the decoder's state, the token lists, the counters and the
// end-of-utterance candidate stay as they were and the chunk stays buffered,
// so processing again gives the transcript an unfailed run would have given.

#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingChunkSize.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/RnntDecoder.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingSampleBuffer.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Cancellation.h"
#include "platform/core/Environment.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class StreamingEouAsrManager final : public StreamingAsrManager,
                                     public StreamingAsrTokenTimestampProvider,
                                     public StreamingAsrRawTokenProvider,
                                     public StreamingAsrEouProvider {
public:
  // Called with the transcript of the whole stream, on the thread of the long operation.
  using TranscriptCallback = std::function<void(const std::string& transcript)>;

  static constexpr std::string_view fusedModelFile = "decoder_joint_decision_fused.mlmodelc";
  static constexpr std::string_view fusedEnvironmentVariable = "TESSARO_EOU_FUSED";

  // `environment` is read at every load for TESSARO_EOU_FUSED and must outlive the recognizer.
  explicit StreamingEouAsrManager(platform::ml::ModelConfiguration configuration = defaultConfiguration(),
                                  StreamingChunkSize chunkSize = StreamingChunkSize::ms160,
                                  std::int64_t eouDebounceMs = 1280, bool debugFeatures = false,
                                  const platform::Environment& environment = platform::ProcessEnvironment::shared());
  ~StreamingEouAsrManager() override;

  // CPU and neural engine, low-precision accumulation allowed.
  static platform::ml::ModelConfiguration defaultConfiguration();
  // "<application support>/TessaroAudio/Models/parakeet-eou-streaming".
  static std::filesystem::path defaultCacheDirectory();

  // True once an end of utterance was confirmed; stays true until reset().
  bool eouDetected() const;
  std::int64_t eouDebounceMs() const;
  void setEouDebounceMs(std::int64_t milliseconds);
  // The configuration of the loaded set (or the next load, before any).
  platform::ml::ModelConfiguration configuration() const;
  StreamingChunkSize chunkSize() const { return chunkSize_; }
  bool debugFeatures() const { return debugFeatures_; }

  void setEouCallback(TranscriptCallback callback);
  void setPartialCallback(TranscriptCallback callback);

  std::vector<std::int64_t> getTokenTimestampsMs() const override;
  std::vector<std::string> getRawTokenStrings() const override;
  std::vector<std::int64_t> getEouTimestampsMs() const override;

  // Loads the model folder at `folder` ("streaming_encoder.mlmodelc",
  // "decoder.mlmodelc", "joint_decision.mlmodelc", "vocab.json", optionally
  // the fused model). The set is installed whole: a failure (the runtime's,
  // the file system's or the vocabulary's error, passed on) keeps the set
  // loaded before, or none.
  void loadModels(const std::filesystem::path& folder);
  // Downloads what is missing into baseFolder/<repository folder> (default
  // base: defaultCacheDirectory()) and loads it with the hub's recovery. A
  // given configuration takes effect with the set it loaded.
  void loadModels(const std::optional<std::filesystem::path>& baseFolder,
                  const std::optional<platform::ml::ModelConfiguration>& configuration,
                  const DownloadProgressHandler& progressHandler,
                  const platform::CancellationToken& cancellation = {});

  std::string displayName() const override;
  void loadModels() override;
  // Throws AudioConverterError when the buffer cannot be converted; nothing is appended then.
  void appendAudio(const AudioPCMBuffer& buffer) override;
  // appendAudio, then every whole chunk; returns the empty text (the
  // transcript comes from getPartialTranscript() and the callbacks).
  std::string process(const AudioPCMBuffer& buffer);
  void processBufferedAudio() override;
  // Every whole buffered chunk, then the rest padded with zeros to one chunk;
  // returns the transcript and empties the token lists. The acoustic state
  // (caches, decoder, counters, eouDetected) stays, so audio can continue.
  std::string finish() override;
  void reset() noexcept override;
  void cleanup() noexcept override;
  void setPartialTranscriptCallback(PartialTranscriptCallback callback) override;
  std::string getPartialTranscript() const override;

  // Appends `seconds` × 16000 zeros (rounded toward zero); a negative or
  // non-finite duration appends nothing. Throws std::length_error for a
  // duration whose samples could not be held in memory at all.
  void injectSilence(double seconds);
  // Writes {"mel_features": [...], "count": n} (pretty-printed) to `file`,
  // replacing it atomically. Throws the file system's error.
  void saveDebugFeatures(const std::filesystem::path& file) const;

  // Samples buffered and not yet consumed.
  std::size_t bufferedSampleCount() const;
  std::int64_t processedChunks() const;
  std::int64_t totalSamplesProcessed() const;

private:
  struct EncoderCaches {
    platform::ml::MultiArray preCache;
    platform::ml::MultiArray channel;
    platform::ml::MultiArray time;
    platform::ml::MultiArray len;
  };
  struct ModelSet {
    std::shared_ptr<const platform::ml::Model> streamingEncoder;
    std::shared_ptr<const platform::ml::Model> decoder;
    std::shared_ptr<const platform::ml::Model> joint;
    std::shared_ptr<RnntDecoder> rnntDecoder;
    std::shared_ptr<const Tokenizer> tokenizer;
    platform::ml::ModelConfiguration configuration;
    std::optional<EncoderCaches> caches;
  };
  // What one chunk produced, before it is stored.
  struct ChunkOutcome {
    EncoderCaches caches;
    DecodeResult decoded;
    std::vector<float> features;  // when debugFeatures
  };
  // Callbacks to run once a chunk is stored, outside the state lock.
  struct Notifications {
    TranscriptCallback partialCallback;
    std::optional<std::string> partialText;
    TranscriptCallback eouCallback;
    std::optional<std::string> eouText;
  };

  ModelSet loadSet(const std::filesystem::path& folder, const platform::ml::ModelConfiguration& configuration) const;
  void install(ModelSet set);
  EncoderCaches freshCaches() const;
  void resetStates();
  void resetLocked();
  void processWholeChunks();
  ChunkOutcome processChunkAndDecode(const std::vector<float>& samples);
  Notifications commitChunk(ChunkOutcome outcome, std::size_t consumedSamples);
  static void notify(const Notifications& notifications);
  // The transcript of the stream so far (empty without a tokenizer). State lock held.
  std::string transcriptLocked() const;

  const AppLogger logger_{"StreamingEOU"};
  const StreamingChunkSize chunkSize_;
  const bool debugFeatures_;
  const platform::Environment& environment_;
  const AudioConverter audioConverter_;

  // Held for the whole of every long operation.
  std::mutex operationMutex_;
  // Used only under the operation lock.
  AudioMelSpectrogram melProcessor_;

  mutable std::mutex stateMutex_;
  platform::ml::ModelConfiguration configuration_;
  std::shared_ptr<const platform::ml::Model> streamingEncoder_;
  std::shared_ptr<const platform::ml::Model> decoder_;
  std::shared_ptr<const platform::ml::Model> joint_;
  std::shared_ptr<RnntDecoder> rnntDecoder_;
  std::shared_ptr<const Tokenizer> tokenizer_;
  std::optional<EncoderCaches> caches_;
  StreamingSampleBuffer audioBuffer_;
  std::vector<std::int64_t> accumulatedTokenIds_;
  // The pieces of accumulatedTokenIds_ with markers as spaces, kept token by
  // token so a transcript costs one trim, not a lookup per token of the stream.
  std::string spacedTranscript_;
  std::vector<std::int64_t> accumulatedTokenTimestampsMs_;
  std::vector<std::string> accumulatedRawTokenStrings_;
  std::vector<std::int64_t> accumulatedEouTimestampsMs_;
  std::int64_t processedChunks_ = 0;
  std::int64_t totalSamplesProcessed_ = 0;
  bool eouDetected_ = false;
  // A confirmation is due for the current utterance: cleared by a
  // confirmation, set again by the next chunk that emits a token, so every
  // utterance of a stream is confirmed once while eouDetected stays true.
  bool eouArmed_ = true;
  std::optional<std::int64_t> eouFirstDetectedAt_;
  std::int64_t eouDebounceMs_;
  TranscriptCallback eouCallback_;
  TranscriptCallback partialCallback_;
  std::vector<float> debugFeatureBuffer_;
};

}  // namespace tessaro
