// The chunk pipeline of the English Nemotron recognizer: mel features with
// the previous chunk's last mel frames in front, one prediction of the
// cache-aware encoder, greedy decoding of every encoder frame (at most ten
// tokens per frame) on the fused or the separate prediction and joint
// networks, then, stored at once, the renewed caches, the decoder state, the
// tokens with their 80 ms frame times and the counters.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/EncoderCacheManager.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkArrays.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronAsrManager.h"

namespace tessaro {

namespace ml = platform::ml;

// Builds the state a stream starts from. Encoder caches take the configuration's channel and time
// shapes plus a one-element length array. The two decoder states are zeroed float32 arrays of
// shape [decoderLayers, 1, decoderHidden], and the last token is the blank index. There is no mel
// cache, so the first chunk is encoded with nothing carried in front of it.
StreamingNemotronAsrManager::StreamState StreamingNemotronAsrManager::freshStream(const NemotronStreamingConfig& config) {
  auto caches = EncoderCacheManager::createInitialCaches({config.cacheChannelShape, config.cacheTimeShape, {1}});
  caches.len.setValue(0, 1);
  const std::vector<std::int64_t> stateShape{config.decoderLayers, 1, config.decoderHidden};
  return {caches.channel,
          caches.time,
          caches.len,
          std::nullopt,
          {EncoderCacheManager::createZeroArray(stateShape, ml::DataType::float32),
           EncoderCacheManager::createZeroArray(stateShape, ml::DataType::float32),
           static_cast<std::int32_t>(config.blankIdx)}};
}

// Reads the models, the stream and the frame base under the state lock, then runs the mel front
// end, the encoder and the decoder on copies without holding it. Everything is written back in one
// locked block, so a throw before that block leaves the caches, the tokens, the counters and the
// buffered chunk as they were.
void StreamingNemotronAsrManager::processChunk(const std::vector<float>& samples, std::size_t consumedSamples) {
  std::shared_ptr<const ModelSet> models;
  std::optional<StreamState> stream;
  std::int64_t frameBase = 0;
  {
    std::lock_guard lock(stateMutex_);
    models = models_;
    stream = stream_;
    frameBase = absoluteFrameBase_;
  }
  if (!models || !stream) throw ASRError::notInitialized();
  const NemotronStreamingConfig& config = models->config;

  const ml::MultiArray chunkMel = models->melExtractor.melSpectrogram(samples);
  ml::DictionaryFeatureProvider inputs;
  inputs.set("mel", NemotronChunkArrays::prependMelCache(chunkMel, stream->melCache, config.totalMelFrames,
                                                         config.preEncodeCache));
  inputs.set("mel_length",
             ml::MultiArray::fromValues({1}, ml::DataType::int32, {static_cast<double>(config.totalMelFrames)}));
  inputs.set("cache_channel", stream->cacheChannel);
  inputs.set("cache_time", stream->cacheTime);
  inputs.set("cache_len", stream->cacheLen);
  const auto output = models->encoder->prediction(inputs);

  StreamState next = *stream;
  // An output the encoder does not return keeps the cache that was passed in.
  if (auto array = output.multiArray("cache_channel_out")) next.cacheChannel = *array;
  if (auto array = output.multiArray("cache_time_out")) next.cacheTime = *array;
  if (auto array = output.multiArray("cache_len_out")) next.cacheLen = *array;
  const auto encoded = output.multiArray("encoded");
  if (!encoded) throw ASRError::processingFailed("Encoder failed to produce output");
  // The carried mel frames come from this chunk's own mel, not from the input that had the earlier
  // frames in front.
  next.melCache = NemotronChunkArrays::extractMelCache(chunkMel, config.preEncodeCache);

  // Decoding advances next.decoder in place; stream_ stays untouched until the commit below.
  const auto decoded = NemotronGreedyDecoding::decode(
      {models->decoder, models->joint, models->decoderJoint, config.blankIdx}, *encoded, next.decoder);
  // The third dimension counts encoder frames; the frame base moves by it even for a chunk that
  // yields no token.
  const std::int64_t frames = encoded->shape()[2];

  TranscriptCallback callback;
  std::string transcript;
  {
    std::lock_guard lock(stateMutex_);
    stream_ = std::move(next);
    audioBuffer_.consume(consumedSamples);
    const Tokenizer* tokenizer = models->tokenizer.get();
    for (std::size_t i = 0; i < decoded.tokenIds.size(); ++i) {
      const std::int64_t id = decoded.tokenIds[i];
      accumulatedTokenIds_.push_back(id);
      std::string piece;
      if (tokenizer) {
        piece = tokenizer->piece(id).value_or(std::string());
        tokenizer->appendSpacedPiece(spacedTranscript_, id);
      }
      // Times are absolute since the last reset: with frameBase 100 and a token on frame 3, start
      // is 103 × 0.08 = 8.24 s and end is 8.32 s.
      const double start = static_cast<double>(frameBase + decoded.frames[i]) * frameSeconds;
      accumulatedTokenTimings_.push_back({std::move(piece), id, start, start + frameSeconds, 1.0f});
    }
    absoluteFrameBase_ = frameBase + frames;
    ++processedChunks_;
    // Fires only when the chunk added tokens and a tokenizer can render them. The callback is
    // copied here and called after the lock is released, so it may read the recognizer.
    if (!decoded.tokenIds.empty() && partialCallback_ && tokenizer) {
      callback = partialCallback_;
      transcript = transcriptLocked();
    }
  }
  if (callback) callback(transcript);
}

}  // namespace tessaro
