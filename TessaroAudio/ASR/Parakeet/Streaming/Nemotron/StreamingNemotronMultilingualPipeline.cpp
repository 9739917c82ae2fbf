// The chunk pipeline of the multilingual recognizer: the energy gate, the
// chunk's encoder output (prefetched by the previous chunk, or mel features
// and one encoder call), the next chunk's encoder call on a worker thread
// while this one is decoded, the decoding stage, and one commit of
// everything the chunk changed.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualChunkBuffers.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualChunkDecode.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <future>
#include <utility>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// Used only to advance the frame base over a gated chunk, with integer division: 17920 samples
// give 14 frames.
constexpr std::int64_t samplesPerEncoderFrame = 1280;

std::uint64_t nanosSince(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

ml::MultiArray int32Scalar(std::int64_t value) {
  return ml::MultiArray::fromValues({1}, ml::DataType::int32, {static_cast<double>(value)});
}

// The values of a model state's buffers, put back when the chunk that
// advanced the state fails: copies of a stream share the state's buffers.
class StateSnapshot {
public:
  // Copies every state buffer, keeping the live handle next to its copy so that restore can write
  // the old values back in place.
  explicit StateSnapshot(const ml::State& state) {
    for (const auto& [name, buffer] : state.buffers()) {
      ml::MultiArray copy(buffer.shape(), buffer.dataType());
      copy.copyFrom(buffer);
      saved_.emplace_back(buffer, std::move(copy));
    }
  }
  void restore() const noexcept {
    for (const auto& [buffer, copy] : saved_) buffer.copyFrom(copy);
  }

private:
  std::vector<std::pair<ml::MultiArray, ml::MultiArray>> saved_;
};

}  // namespace

namespace NemotronMultilingualEncoderOutput {

// For example, encoded [1, D, 14] with encoder_proj [1, 14, 640] returns 14, while encoder_proj
// [1, 13, 640] throws.
std::int64_t validate(const ml::MultiArray& encoded, const std::optional<ml::MultiArray>& encoderProj,
                      std::int64_t encoderDim) {
  const auto& shape = encoded.shape();
  if (shape.size() != 3 || shape[0] != 1 || shape[1] != encoderDim)
    throw ASRError::processingFailed("Encoder produced `encoded` of shape " + encoded.shapeDescription() +
                                     "; expected [1, " + std::to_string(encoderDim) + ", T]");
  const std::int64_t frames = shape[2];
  if (encoderProj) {
    const std::vector<std::int64_t> expected{1, frames, StreamingNemotronMultilingualAsrManager::projectedWidth};
    if (encoderProj->shape() != expected)
      throw ASRError::processingFailed("Encoder produced `encoder_proj` of shape " + encoderProj->shapeDescription() +
                                       "; expected " + ml::MultiArray::describeShape(expected));
  }
  return frames;
}

// Sums the squares in double before dividing by the count and taking the square root.
float rootMeanSquare(std::span<const float> samples) {
  if (samples.empty()) return 0.0f;
  double sum = 0.0;
  for (const float sample : samples) sum += static_cast<double>(sample) * sample;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

}  // namespace NemotronMultilingualEncoderOutput

// The entry point that holds the operation lock; runChunk itself takes only the state lock.
void StreamingNemotronMultilingualAsrManager::processChunk(std::span<const float> samples,
                                                           const std::optional<std::vector<float>>& nextChunkSamples) {
  std::lock_guard operation(operationMutex_);
  runChunk(samples, nextChunkSamples);
}

// Runs on the look-ahead thread, using the stream as this chunk left it. It returns nullopt for a
// gated chunk or a missing output, so the next chunk then encodes itself. A shape error throws and
// is caught where the future is read.
std::optional<StreamingNemotronMultilingualAsrManager::NextChunkEncoding>
StreamingNemotronMultilingualAsrManager::encodeNextChunk(const NemotronMultilingualModelSet& models,
                                                         const NemotronMelExtractor& extractor,
                                                         const NemotronMultilingualStreamState& stream,
                                                         std::int32_t promptId, const std::vector<float>& samples,
                                                         float rmsThreshold) {
  // A silent chunk is left to its own call, where the energy gate decides.
  if (rmsThreshold > 0 && (samples.empty() || NemotronMultilingualEncoderOutput::rootMeanSquare(samples) < rmsThreshold))
    return std::nullopt;
  const NemotronMultilingualStreamingConfig& config = models.config;
  const ml::MultiArray mel = extractor.melSpectrogram(samples);
  ml::DictionaryFeatureProvider inputs;
  inputs.set("mel", NemotronMultilingualChunkBuffers::prependMelCachePure(stream.melCache, mel, config.totalMelFrames,
                                                                          config.melFeatures, config.preEncodeCache));
  inputs.set("mel_length", int32Scalar(config.totalMelFrames));
  inputs.set("prompt_id", int32Scalar(promptId));
  inputs.set("cache_channel", stream.cacheChannel);
  inputs.set("cache_time", stream.cacheTime);
  inputs.set("cache_len", stream.cacheLen);
  // Default options: the outputs must be new arrays, apart from those the
  // chunk being decoded reads.
  const auto output = models.encoder->prediction(inputs);
  const auto encoded = output.multiArray("encoded");
  const auto channel = output.multiArray("cache_channel_out");
  const auto time = output.multiArray("cache_time_out");
  const auto length = output.multiArray("cache_len_out");
  if (!encoded || !channel || !time || !length) return std::nullopt;
  const auto projected = output.multiArray("encoder_proj");
  NemotronMultilingualEncoderOutput::validate(*encoded, projected, config.encoderDim);
  return NextChunkEncoding{*encoded,
                           projected,
                           *channel,
                           *time,
                           *length,
                           NemotronMultilingualChunkBuffers::extractMelCachePure(mel, config.melFeatures,
                                                                                 config.preEncodeCache)};
}

// Takes a snapshot of the recognizer under the state lock, encodes and decodes outside it, and
// commits the results together at the end. A throw before the commit leaves the stream, tokens and
// frame base as they were.
void StreamingNemotronMultilingualAsrManager::runChunk(std::span<const float> samples,
                                                       const std::optional<std::vector<float>>& nextChunkSamples) {
  std::shared_ptr<const NemotronMultilingualModelSet> models;
  std::shared_ptr<Workspace> workspace;
  std::optional<NemotronMultilingualStreamState> stream;
  std::int64_t frameBase = 0;
  std::int64_t lowRun = 0;
  std::int32_t promptId = 0;
  std::optional<std::string> language;
  std::optional<NemotronVocabularyBias> bias;
  {
    std::lock_guard lock(stateMutex_);
    models = models_;
    bias = vocabularyBias_;
    workspace = workspace_;
    stream = stream_;
    frameBase = absoluteFrameBase_;
    lowRun = vadConsecutiveLowChunks_;
    promptId = currentPromptId_;
    language = firstDetectedLanguage_;
  }
  if (!models || !workspace || !stream || !models->encoder || !models->tokenizer) throw ASRError::notInitialized();
  const NemotronMultilingualStreamingConfig& config = models->config;
  {
    std::lock_guard lock(stateMutex_);
    // Counts every call, including chunks that are gated or fail later.
    ++chunkCount_;
  }

  // With hangoverChunks of 3, the first two quiet chunks in a row are still decoded and the third
  // is skipped. A skip leaves the stream state untouched but advances the frame base, so later
  // timings stay aligned with the audio.
  if (energyGate_.rmsThreshold > 0) {
    const bool low = samples.empty() || NemotronMultilingualEncoderOutput::rootMeanSquare(samples) < energyGate_.rmsThreshold;
    lowRun = low ? lowRun + 1 : 0;
    if (low && lowRun >= energyGate_.hangoverChunks) {
      std::lock_guard lock(stateMutex_);
      vadConsecutiveLowChunks_ = lowRun;
      ++vadSkipCount_;
      absoluteFrameBase_ = frameBase + static_cast<std::int64_t>(samples.size()) / samplesPerEncoderFrame;
      return;
    }
  }

  // A working copy of the stream; stream_ is replaced only at the commit.
  NemotronMultilingualStreamState next = *stream;
  std::optional<StateSnapshot> encoderStateBefore;
  std::uint64_t prep = 0;
  std::uint64_t enc = 0;
  const auto started = std::chrono::steady_clock::now();
  std::optional<ml::MultiArray> encoded;
  std::optional<ml::MultiArray> encoderProj;
  try {
    // A prefetched encoding is taken out of the copy. Its caches were already advanced when it was
    // stored, so no encoder call happens here.
    if (next.prefetchedEncoded) {
      encoded = std::exchange(next.prefetchedEncoded, std::nullopt);
      encoderProj = std::exchange(next.prefetchedEncoderProj, std::nullopt);
      prep = nanosSince(started);
    } else {
      const ml::MultiArray mel = workspace->melExtractor.melSpectrogram(samples);
      prep = nanosSince(started);
      const auto encoderStarted = std::chrono::steady_clock::now();
      ml::DictionaryFeatureProvider inputs;
      inputs.set("mel", NemotronMultilingualChunkBuffers::prependMelCachePure(
                            next.melCache, mel, config.totalMelFrames, config.melFeatures, config.preEncodeCache));
      inputs.set("mel_length", int32Scalar(config.totalMelFrames));
      inputs.set("prompt_id", int32Scalar(promptId));
      inputs.set("cache_len", next.cacheLen);
      const ml::PredictionOptions options = workspace->encoderPredictionOptions.value_or(ml::PredictionOptions{});
      ml::DictionaryFeatureProvider output;
      if (next.encoderState) {
        // The snapshot is taken before the prediction advances the shared state, so a failure in
        // this chunk can put it back.
        encoderStateBefore.emplace(*next.encoderState);
        output = models->encoder->prediction(inputs, *next.encoderState, options);
      } else {
        inputs.set("cache_channel", next.cacheChannel);
        inputs.set("cache_time", next.cacheTime);
        output = models->encoder->prediction(inputs, options);
        // A cache is replaced only when the model returns it; otherwise the old one is kept.
        if (auto array = output.multiArray("cache_channel_out")) next.cacheChannel = *array;
        if (auto array = output.multiArray("cache_time_out")) next.cacheTime = *array;
      }
      if (auto array = output.multiArray("cache_len_out")) next.cacheLen = *array;
      encoded = output.multiArray("encoded");
      if (!encoded) throw ASRError::processingFailed("Encoder failed to produce output");
      encoderProj = output.multiArray("encoder_proj");
      enc = nanosSince(encoderStarted);
      // The tail of this chunk's mel becomes the cache that is prepended to the next chunk.
      next.melCache = NemotronMultilingualChunkBuffers::extractMelCachePure(mel, config.melFeatures, config.preEncodeCache);
    }
  } catch (...) {
    if (encoderStateBefore) encoderStateBefore->restore();
    throw;
  }

  // The look-ahead stage works on copies of the handles taken now and writes
  // nothing of the recognizer; its future joins it on every way out.
  std::future<std::optional<NextChunkEncoding>> lookAhead;
  // The look-ahead runs only with next-chunk samples, a stateless encoder and the variable unset.
  // It captures the stream after this chunk's encoder call, so it encodes the next chunk from the
  // right caches.
  if (nextChunkSamples && !next.encoderState && !environment_.get("TESSAROAUDIO_DISABLE_TRIPLE_STAGE")) {
    lookAhead = std::async(std::launch::async,
                           [models, workspace, captured = next, promptId, samples = *nextChunkSamples,
                            threshold = energyGate_.rmsThreshold] {
                             return encodeNextChunk(*models, workspace->prefetchMelExtractor, captured, promptId,
                                                    samples, threshold);
                           });
  }

  std::optional<ChunkDecode> decode;
  std::uint64_t dec = 0;
  try {
    const std::int64_t frames = NemotronMultilingualEncoderOutput::validate(*encoded, encoderProj, config.encoderDim);
    // Aggregate order: the frame base, the outputs, the frame count, decoder state and last token,
    // empty token and timing lists, the language, token-buffer reuse on, zero window counts and
    // the bias.
    decode.emplace(ChunkDecode{*models, *workspace, *models->tokenizer, frameBase, *encoded, encoderProj, frames,
                               next.hState, next.cState, next.lastToken, {}, {}, language, true, 0, 0, 0,
                               std::move(bias)});
    const auto decodeStarted = std::chrono::steady_clock::now();
    // The speculative stage drains its hits with the per-frame steps, so it
    // runs only where one of them can.
    const bool drainCanRun = models->decoderJointNoEncProj || models->decoderJointArgmax || models->decoderJoint ||
                             (models->decoder && models->joint);
    // Without the speculative stage, a chunk with zero frames decodes nothing.
    if (speculativeDecodingAllowed() && models->jointNoEncProjBatched && models->decoder && encoderProj && drainCanRun)
      runSpeculativeBlankDecodeV2(*decode);
    else if (frames > 0)
      decodeFrames(*decode);
    dec = nanosSince(decodeStarted);
  } catch (...) {
    // Waits for the worker before rethrowing, so the look-ahead stage is finished before the state
    // is restored.
    if (lookAhead.valid()) lookAhead.wait();
    if (encoderStateBefore) encoderStateBefore->restore();
    throw;
  }

  if (lookAhead.valid()) {
    try {
      // On success the prefetch and its caches are stored for the next chunk. A throw is only
      // logged and leaves the caches from this chunk's own encoding.
      if (auto prefetched = lookAhead.get()) {
        next.prefetchedEncoded = std::move(prefetched->encoded);
        next.prefetchedEncoderProj = std::move(prefetched->encoderProj);
        next.cacheChannel = std::move(prefetched->cacheChannel);
        next.cacheTime = std::move(prefetched->cacheTime);
        next.cacheLen = std::move(prefetched->cacheLen);
        next.melCache = std::move(prefetched->newMelCache);
      }
    } catch (const std::exception& error) {
      logger_.warning(std::string("Look-ahead encoding failed; the next chunk encodes itself: ") + error.what());
    }
  }
  // The decoder state and last token carry over into the next chunk.
  next.hState = decode->currentH;
  next.cState = decode->currentC;
  next.lastToken = decode->currentToken;

  TranscriptCallback callback;
  std::string transcript;
  {
    std::lock_guard lock(stateMutex_);
    stream_ = std::move(next);
    accumulatedTokenIds_.insert(accumulatedTokenIds_.end(), decode->newTokens.begin(), decode->newTokens.end());
    accumulatedTokenTimings_.insert(accumulatedTokenTimings_.end(), decode->newTimings.begin(),
                                    decode->newTimings.end());
    if (!firstDetectedLanguage_) firstDetectedLanguage_ = decode->language;
    // Other calls that replace the bias wait for the operation lock this chunk holds.
    if (decode->bias) vocabularyBias_ = std::move(decode->bias);
    // The frame base advances by the encoder frames of this chunk, for use in the next chunk's
    // timings.
    absoluteFrameBase_ = frameBase + decode->frames;
    ++processedChunks_;
    vadConsecutiveLowChunks_ = lowRun;
    prepNanos_ += prep;
    encNanos_ += enc;
    decNanos_ += dec;
    specWindowsTotal_ += decode->windowsTotal;
    specWindowsAllBlank_ += decode->windowsAllBlank;
    specWindowsHitNonBlank_ += decode->windowsHitNonBlank;
    // The callback fires only when this chunk emitted tokens, and it receives the text of every
    // token accumulated since the last finish.
    if (!decode->newTokens.empty() && partialCallback_) {
      callback = partialCallback_;
      transcript = models->tokenizer->decode(accumulatedTokenIds_).text;
    }
  }
  // Called after the state lock is released, so the callback can call back into the recognizer.
  if (callback) callback(transcript);
}

// On by default. A value of 0, false or no, in any case, turns it off; any other value keeps it
// on.
bool StreamingNemotronMultilingualAsrManager::speculativeDecodingAllowed() const {
  const auto value = environment_.get("TESSAROAUDIO_ENABLE_SMART_SPECULATIVE");
  if (!value) return true;
  std::string lowered = *value;
  for (char& character : lowered) character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
  return lowered != "0" && lowered != "false" && lowered != "no";
}

}  // namespace tessaro
