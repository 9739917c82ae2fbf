// The chunk pipeline of the end-of-utterance recognizer: mel features, one
// prediction of the cache-aware encoder, greedy decoding of the chunk's
// frames, then, stored at once, the tokens with their pieces and times, the
// renewed caches and the debounced end-of-utterance decision.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingEouAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/EncoderCacheManager.h"

namespace tessaro {

namespace ml = platform::ml;

namespace {

// The mel feature height passed to the encoder and used for the pre-cache shape.
constexpr std::int64_t melBands = 128;
constexpr std::int64_t samplesPerSecond = 16000;
// The channel, time and length cache shapes. Unlike the pre-cache they do not depend on the chunk
// size.
const EncoderCacheManager::CacheConfig cacheConfig{{17, 1, 70, 512}, {17, 1, 512, 8}, {1}};

// Integer division truncates: 20480 samples give 1280 ms, and 15 samples give 0.
std::int64_t streamMilliseconds(std::int64_t samples) { return samples * 1000 / samplesPerSecond; }

}  // namespace

StreamingEouAsrManager::EncoderCaches StreamingEouAsrManager::freshCaches() const {
  auto preCache = EncoderCacheManager::createZeroArray({1, melBands, preCacheSize(chunkSize_)}, ml::DataType::float32);
  auto caches = EncoderCacheManager::createInitialCaches(cacheConfig);
  return {std::move(preCache), std::move(caches.channel), std::move(caches.time), std::move(caches.len)};
}

// The new arrays are built before taking the state lock, so the lock covers only the assignments.
// Nothing is renewed when no caches are loaded or the pre-cache could not be built. If only the
// channel caches failed, the pre-cache alone is renewed.
void StreamingEouAsrManager::resetStates() {
  std::optional<ml::MultiArray> preCache;
  std::optional<EncoderCacheManager::Caches> caches;
  try {
    preCache = EncoderCacheManager::createZeroArray({1, melBands, preCacheSize(chunkSize_)}, ml::DataType::float32);
    caches = EncoderCacheManager::createInitialCaches(cacheConfig);
  } catch (...) {
    // The caches that could not be renewed stay as they were.
  }
  std::lock_guard lock(stateMutex_);
  if (!caches_ || !preCache) return;
  caches_->preCache = *preCache;
  if (!caches) return;
  caches_->channel = caches->channel;
  caches_->time = caches->time;
  caches_->len = caches->len;
}

StreamingEouAsrManager::ChunkOutcome StreamingEouAsrManager::processChunkAndDecode(const std::vector<float>& samples) {
  std::shared_ptr<const ml::Model> encoder;
  std::shared_ptr<RnntDecoder> rnnt;
  std::optional<EncoderCaches> caches;
  {
    // The models and caches are copied under the lock and the prediction runs without it, so
    // appendAudio and the getters are not blocked by inference.
    std::lock_guard lock(stateMutex_);
    encoder = streamingEncoder_;
    rnnt = rnntDecoder_;
    caches = caches_;
  }
  // Throwing here, before any state changes, keeps the chunk buffered and uncommitted.
  if (!encoder || !rnnt || !caches) throw ASRError::notInitialized();

  auto mel = melProcessor_.computeFlat(samples, 0.0f);
  ml::DictionaryFeatureProvider inputs;
  inputs.set("audio_signal", ml::MultiArray::fromFloats({1, melBands, mel.numFrames}, mel.mel));
  inputs.set("audio_length", ml::MultiArray::fromValues({1}, ml::DataType::int32, {static_cast<double>(mel.melLength)}));
  inputs.set("pre_cache", caches->preCache);
  inputs.set("cache_last_channel", caches->channel);
  inputs.set("cache_last_time", caches->time);
  inputs.set("cache_last_channel_len", caches->len);

  const auto output = encoder->prediction(inputs);
  // Starts from the old caches, so an output the model does not provide keeps its previous array
  // instead of being cleared.
  EncoderCaches renewed = *caches;
  if (auto array = output.multiArray("new_pre_cache")) renewed.preCache = *array;
  if (auto array = output.multiArray("new_cache_last_channel")) renewed.channel = *array;
  if (auto array = output.multiArray("new_cache_last_time")) renewed.time = *array;
  if (auto array = output.multiArray("new_cache_last_channel_len")) renewed.len = *array;
  const auto encoded = output.multiArray("encoded_output");
  if (!encoded) throw ASRError::processingFailed("Missing encoder output");

  // Decodes only the first validOutputLen(chunkSize_) frames of the encoder output. The timestamps
  // in commitChunk assume this same count per chunk.
  DecodeResult decoded = rnnt->decodeWithEOU(*encoded, 0, 0, validOutputLen(chunkSize_));
  std::vector<float> features;
  // Mel features are kept only for saveDebugFeatures. Otherwise an empty vector is inserted at
  // commit.
  if (debugFeatures_) features = std::move(mel.mel);
  return {std::move(renewed), std::move(decoded), std::move(features)};
}

StreamingEouAsrManager::Notifications StreamingEouAsrManager::commitChunk(ChunkOutcome outcome,
                                                                          std::size_t consumedSamples) {
  Notifications notes;
  std::optional<std::string> confirmation;
  {
    std::lock_guard lock(stateMutex_);
    // Every state change happens in this one locked block, so readers never see a half-stored
    // chunk.
    caches_ = std::move(outcome.caches);
    audioBuffer_.consume(consumedSamples);
    debugFeatureBuffer_.insert(debugFeatureBuffer_.end(), outcome.features.begin(), outcome.features.end());

    const auto& tokens = outcome.decoded.tokenIds;
    const bool emitted = !tokens.empty();
    accumulatedTokenIds_.insert(accumulatedTokenIds_.end(), tokens.begin(), tokens.end());
    if (tokenizer_)
      for (std::int64_t id : tokens) tokenizer_->appendSpacedPiece(spacedTranscript_, id);
    if (emitted && tokenizer_) {
      for (std::int64_t id : tokens) {
        auto piece = tokenizer_->piece(id);
        // An id without a piece is recorded as "<id:N>", which keeps the raw strings aligned with
        // the ids when a tokenizer is present.
        accumulatedRawTokenStrings_.push_back(piece ? *piece : "<id:" + std::to_string(id) + ">");
      }
    }
    // Frames are numbered across the stream by chunk index. With 2 frames per chunk and 80 ms per
    // frame, frame 1 of chunk 3 sits at (3·2+1)·80 = 560 ms.
    const std::int64_t base = processedChunks_ * validOutputLen(chunkSize_);
    for (std::int64_t frame : outcome.decoded.tokenFrames)
      accumulatedTokenTimestampsMs_.push_back((base + frame) * frameDurationMs(chunkSize_));
    if (emitted && partialCallback_ && tokenizer_) {
      notes.partialCallback = partialCallback_;
      notes.partialText = transcriptLocked();
    }

    // Counted before the debounce test, so now is the end of this chunk in stream samples.
    totalSamplesProcessed_ += shiftSamples(chunkSize_);
    const std::int64_t now = totalSamplesProcessed_;
    if (emitted) {
      eouFirstDetectedAt_.reset();
      eouArmed_ = true;
    } else if (eouFirstDetectedAt_ || outcome.decoded.eouDetected) {
      const std::int64_t start = eouFirstDetectedAt_.value_or(now);
      eouFirstDetectedAt_ = start;
      // The first candidate chunk measures 0 ms. Confirmation comes on the first token-free chunk
      // whose end lies at least eouDebounceMs past that start, and only while armed, so each
      // utterance is confirmed once.
      if (eouArmed_ && streamMilliseconds(now - start) >= eouDebounceMs_) {
        eouDetected_ = true;
        eouArmed_ = false;
        confirmation = "EOU confirmed at chunk " + std::to_string(processedChunks_) + " (" +
                       std::to_string(streamMilliseconds(now)) + "ms)";
        accumulatedEouTimestampsMs_.push_back(streamMilliseconds(now));
        if (eouCallback_ && tokenizer_) {
          notes.eouCallback = eouCallback_;
          notes.eouText = transcriptLocked();
        }
      }
    }
    // Incremented last, so the timestamp base and the log message use this chunk's 0-based index.
    ++processedChunks_;
  }
  // Logged after the lock is released, keeping the logger out of the state lock.
  if (confirmation) logger_.info(*confirmation);
  return notes;
}

void StreamingEouAsrManager::notify(const Notifications& notifications) {
  // The partial transcript is sent before the EOU transcript. Texts are set only together with a
  // non-empty callback, so each call has a target.
  if (notifications.partialText) notifications.partialCallback(*notifications.partialText);
  if (notifications.eouText) notifications.eouCallback(*notifications.eouText);
}

}  // namespace tessaro
