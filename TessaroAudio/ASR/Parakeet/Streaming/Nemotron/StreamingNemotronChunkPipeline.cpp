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
#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"
#include "TessaroAudio/ASR/Shared/DenseFloatArray.h"

namespace tessaro {

namespace ml = platform::ml;

namespace {

ml::MultiArray requireOutput(const ml::FeatureProvider& output, const char* name, const char* failure) {
  auto array = output.multiArray(name);
  if (!array) throw ASRError::processingFailed(failure);
  return *array;
}

void requireRank3(const ml::MultiArray& array, const char* name, bool needsStep) {
  const auto& shape = array.shape();
  if (shape.size() != 3 || shape[0] < 1 || (needsStep && shape[2] < 1))
    throw ASRError::processingFailed(std::string(name) + " has shape " + array.shapeDescription() + ", expected [1, " +
                                     (needsStep ? "H, steps" : "D, frames") + "]");
}

}  // namespace

StreamingNemotronAsrManager::StreamState StreamingNemotronAsrManager::freshStream(const NemotronStreamingConfig& config) {
  auto caches = EncoderCacheManager::createInitialCaches({config.cacheChannelShape, config.cacheTimeShape, {1}});
  caches.len.setValue(0, 1);
  return {caches.channel,
          caches.time,
          caches.len,
          std::nullopt,
          EncoderCacheManager::createZeroArray({config.decoderLayers, 1, config.decoderHidden}, ml::DataType::float32),
          EncoderCacheManager::createZeroArray({config.decoderLayers, 1, config.decoderHidden}, ml::DataType::float32),
          static_cast<std::int32_t>(config.blankIdx)};
}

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
  if (auto array = output.multiArray("cache_channel_out")) next.cacheChannel = *array;
  if (auto array = output.multiArray("cache_time_out")) next.cacheTime = *array;
  if (auto array = output.multiArray("cache_len_out")) next.cacheLen = *array;
  const ml::MultiArray encoded = requireOutput(output, "encoded", "Encoder failed to produce output");
  next.melCache = NemotronChunkArrays::extractMelCache(chunkMel, config.preEncodeCache);
  requireRank3(encoded, "Encoder output", false);
  const std::int64_t frames = encoded.shape()[2];

  const Decoded decoded = decodeFrames(*models, encoded, next);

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
      const double start = static_cast<double>(frameBase + decoded.frames[i]) * frameSeconds;
      accumulatedTokenTimings_.push_back({std::move(piece), id, start, start + frameSeconds, 1.0f});
    }
    absoluteFrameBase_ = frameBase + frames;
    ++processedChunks_;
    if (!decoded.tokenIds.empty() && partialCallback_ && tokenizer) {
      callback = partialCallback_;
      transcript = transcriptLocked();
    }
  }
  if (callback) callback(transcript);
}

StreamingNemotronAsrManager::Decoded StreamingNemotronAsrManager::decodeFrames(const ModelSet& models,
                                                                              const ml::MultiArray& encoded,
                                                                              StreamState& stream) {
  const std::int64_t frames = encoded.shape()[2];
  const std::int64_t blank = models.config.blankIdx;
  Decoded decoded;
  if (frames == 0) return decoded;

  // Inputs entered once and rewritten in place: the fed token and the encoder frame.
  ml::MultiArray token({1, 1}, ml::DataType::int32);
  const ml::MultiArray tokenLength = ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0});
  const ml::MultiArray encoderStep({1, encoded.shape()[1], 1}, ml::DataType::float32);
  ml::DictionaryFeatureProvider decoderInputs{{"token", token}, {"token_length", tokenLength}};
  ml::DictionaryFeatureProvider jointInputs{{"encoder", encoderStep}};
  ml::DictionaryFeatureProvider fusedInputs{{"token", token}, {"token_length", tokenLength}, {"encoder", encoderStep}};

  std::int32_t current = stream.lastToken;
  ml::MultiArray h = stream.hState;
  ml::MultiArray c = stream.cState;
  for (std::int64_t t = 0; t < frames; ++t) {
    NemotronChunkArrays::extractEncoderStep(encoded, t, encoderStep);
    for (int emitted = 0; emitted < maxSymbolsPerFrame;) {
      token.data<std::int32_t>()[0] = current;
      ml::MultiArray logits = encoderStep;
      ml::MultiArray hOut = h;
      ml::MultiArray cOut = c;
      if (models.decoderJoint) {
        fusedInputs.set("h_in", h);
        fusedInputs.set("c_in", c);
        const auto output = models.decoderJoint->prediction(fusedInputs);
        logits = requireOutput(output, "logits", "Fused decoder_joint failed");
        hOut = requireOutput(output, "h_out", "Fused decoder_joint failed");
        cOut = requireOutput(output, "c_out", "Fused decoder_joint failed");
      } else {
        decoderInputs.set("h_in", h);
        decoderInputs.set("c_in", c);
        const auto output = models.decoder->prediction(decoderInputs);
        const ml::MultiArray decoderOut = requireOutput(output, "decoder_out", "Decoder failed");
        hOut = requireOutput(output, "h_out", "Decoder failed");
        cOut = requireOutput(output, "c_out", "Decoder failed");
        requireRank3(decoderOut, "Decoder output", true);
        jointInputs.set("decoder", NemotronChunkArrays::sliceDecoderOutput(decoderOut));
        logits = requireOutput(models.joint->prediction(jointInputs), "logits", "Joint failed");
      }
      const std::int64_t k = ArrayArgmax::argmax(logits);
      if (k < 0) throw ASRError::processingFailed("Joint returned no logits");
      if (k == blank) break;
      decoded.tokenIds.push_back(k);
      decoded.frames.push_back(t);
      h = denseFloat32(hOut);
      c = denseFloat32(cOut);
      current = static_cast<std::int32_t>(k);
      ++emitted;
    }
  }
  stream.lastToken = current;
  stream.hState = h;
  stream.cState = c;
  return decoded;
}

}  // namespace tessaro
