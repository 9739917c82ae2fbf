/*
 * Runs the four Paraformer models of one recognition in order and turns the decoder's logits into
 * text. recognize drives the chain: it caps the preprocessor's feature frames at the decoder's
 * frame capacity, copies them into an encoder input sized to the chosen bucket, hands the encoder
 * output to the CIF weight model, reads out the valid rows, fires one embedding per token and
 * gives rows and embeddings to the decoder. The sample-based transcribe methods hold
 * operationMutex_ across recognition and decoding, so one recognition runs at a time. The file
 * overloads resample first and then call them. Every model output is checked for rank and extents
 * before it is read.
 */
#include "TessaroAudio/ASR/Paraformer/ParaformerManager.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Paraformer/ParaformerCif.h"
#include "TessaroAudio/ASR/Paraformer/ParaformerConfig.h"
#include "TessaroAudio/ASR/Paraformer/ParaformerTokens.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/ASR/Shared/WordBoundaryText.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/ArrayElementReader.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "platform/ml/FeatureProvider.h"
#include "platform/ml/Float16.h"

#include <algorithm>
#include <cstring>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// A function-local static, so it is created on first use and then shared by every call.
const AppLogger& logger() {
  static const AppLogger instance("ParaformerManager");
  return instance;
}

// A one-element int32 length input (speech_lengths, elen, tn). The value is narrowed to int32,
// which holds the counts used here: at most 512 frames or 128 tokens.
ml::MultiArray lengthArray(int64_t value) {
  ml::MultiArray array({1}, ml::DataType::int32);
  array.data<int32_t>()[0] = static_cast<int32_t>(value);
  return array;
}

// Returns a copy of the named output, or throws processingFailed naming the stage and the output,
// e.g. "Paraformer encoder produced no `enc_out`".
ml::MultiArray requireOutput(const ml::DictionaryFeatureProvider& outputs, const char* name, const char* stage) {
  auto array = outputs.multiArray(name);
  if (!array) throw ASRError::processingFailed(std::string("Paraformer ") + stage + " produced no `" + name + "`");
  return *array;
}

// An output too small for what the recognizer reads of it.
ASRError undersized(const std::string& name, const ml::MultiArray& array, const std::string& expected) {
  return ASRError::processingFailed("Paraformer output `" + name + "` has shape " + array.shapeDescription() +
                                    "; expected " + expected);
}

}  // namespace

ParaformerManager::ParaformerManager(ParaformerModels models) : models_(std::move(models)) {}

std::unique_ptr<ParaformerManager> ParaformerManager::load(ParaformerPrecision precision,
                                                           const DownloadProgressHandler& progressHandler,
                                                           const platform::CancellationToken& cancellation) {
  return std::make_unique<ParaformerManager>(ParaformerModels::downloadAndLoad(precision, progressHandler, cancellation));
}

std::string ParaformerManager::transcribe(const std::vector<float>& audio) {
  // The lock stays held through decoding as well as through the model runs.
  std::lock_guard operation(operationMutex_);
  const Recognition recognition = recognize(audio);
  // No logits means either empty audio or no fired token, so the result is "" and no decoding is
  // done.
  if (!recognition.logits) return {};
  return decode(*recognition.logits, recognition.tokenCount);
}

std::string ParaformerManager::transcribe(const std::filesystem::path& audioFile) {
  // Resampling runs before the lock is taken; the sample overload takes the lock.
  return transcribe(AudioConverter().resampleAudioFile(audioFile));
}

std::vector<TimestampedSegment> ParaformerManager::transcribeWithTimestamps(const std::vector<float>& audio) {
  std::lock_guard operation(operationMutex_);
  const Recognition recognition = recognize(audio);
  if (!recognition.logits) return {};
  // The per-frame weights and the unscaled samples are passed on for token placement.
  return decodeWithTimestamps(*recognition.logits, recognition.tokenCount, recognition.alphas, audio);
}

std::vector<TimestampedSegment> ParaformerManager::transcribeWithTimestamps(const std::filesystem::path& audioFile) {
  return transcribeWithTimestamps(AudioConverter().resampleAudioFile(audioFile));
}

ParaformerManager::Recognition ParaformerManager::recognize(const std::vector<float>& audio) const {
  Recognition recognition;
  // Empty audio returns the default Recognition (no logits, zero tokens) before any model runs.
  if (audio.empty()) return recognition;

  const ml::MultiArray features = runPreprocessor(audio);
  // Each frame needs at least 560 values. Wider frames are accepted, and runEncoder then reads
  // only the first 560 through the strides.
  if (features.rank() != 3 || features.shape()[2] < ParaformerConfig::featureDim)
    throw undersized("features", features, "[1, frames, 560]");
  const int64_t produced = features.shape()[1];
  int64_t frames = produced;
  // Frames beyond 512 are dropped. For example, 700 produced frames become 512, and the encoder,
  // the weights and the decoder all see only those.
  if (produced > ParaformerConfig::decoderEncFrames) {
    logger().warning("audio too long (" + std::to_string(produced) + " frames); truncating to " +
                     std::to_string(ParaformerConfig::decoderEncFrames));
    frames = ParaformerConfig::decoderEncFrames;
  }
  // Because of the cap, the bucket here is 128, 256 or 512. For example, 200 frames pick 256 and
  // 300 frames pick 512.
  const int64_t bucket = ParaformerConfig::pickEncoderBucket(frames);
  const ml::MultiArray encoded = runEncoder(features, frames, bucket);
  // Only the first `frames` rows are read later, so the encoder output may be longer than that but
  // not shorter.
  if (encoded.rank() != 3 || encoded.shape()[1] < frames || encoded.shape()[2] < ParaformerConfig::encoderDim)
    throw undersized("enc_out", encoded, "[1, " + std::to_string(bucket) + ", 512]");
  // The weight model sees the whole encoder output, but only one weight per valid frame is kept.
  recognition.alphas = runCifAlphas(encoded, frames);
  const auto encoderRows = rows(encoded, frames, ParaformerConfig::encoderDim);

  // Each fired embedding stands for one token position of the decoder.
  auto firing = ParaformerCif::integrateAndFireWithFireFrames(encoderRows, recognition.alphas);
  const auto fired = static_cast<int64_t>(firing.embeds.size());
  // No fire leaves logits empty, so callers return nothing.
  if (fired == 0) return recognition;
  // The decoder holds at most 128 tokens. For example, 140 fires decode as 128 tokens, and the
  // other embeddings are dropped.
  recognition.tokenCount = std::min(fired, ParaformerConfig::decoderMaxTokens);
  firing.embeds.resize(static_cast<std::size_t>(recognition.tokenCount));
  recognition.logits = runDecoder(encoderRows, frames, firing.embeds, recognition.tokenCount);
  // The logits must have a position for every decoded token.
  if (recognition.logits->rank() != 3 || recognition.logits->shape()[1] < recognition.tokenCount)
    throw undersized("logits", *recognition.logits, "[1, " + std::to_string(recognition.tokenCount) + ", vocabulary]");
  return recognition;
}

ml::MultiArray ParaformerManager::runPreprocessor(const std::vector<float>& audio) const {
  // Samples are scaled to the 16-bit range, e.g. 0.5 becomes 16384.
  ml::MultiArray waveform({1, static_cast<int64_t>(audio.size())}, ml::DataType::float32);
  float* samples = waveform.data<float>();
  for (std::size_t i = 0; i < audio.size(); ++i) samples[i] = audio[i] * ParaformerConfig::waveformScale;
  const auto outputs = models_.preprocessor->prediction(ml::DictionaryFeatureProvider{{"waveform", waveform}});
  return requireOutput(outputs, "features", "preprocessor");
}

ml::MultiArray ParaformerManager::runEncoder(const ml::MultiArray& features, int64_t validLen, int64_t bucket) const {
  const int64_t width = ParaformerConfig::featureDim;
  ml::MultiArray speech({1, bucket, width}, ml::DataType::float32);
  float* out = speech.data<float>();
  const auto& strides = features.strides();
  // Fast path: float32 features whose rows are packed exactly 560 wide are copied as one block.
  // Any other layout or element type is read element by element through the strides.
  if (features.dataType() == ml::DataType::float32 && strides[2] == 1 && strides[1] == width) {
    // Only the first validLen frames are written; the remaining rows of the bucket are not filled
    // here.
    std::memcpy(out, features.dataPointer(), sizeof(float) * static_cast<std::size_t>(validLen * width));
  } else {
    const ArrayElementReader reader(features);
    for (int64_t t = 0; t < validLen; ++t)
      for (int64_t j = 0; j < width; ++j) out[t * width + j] = reader.at(t * strides[1] + j * strides[2]);
  }
  // speech_lengths tells the encoder how many of the bucket's frames are real.
  const ml::DictionaryFeatureProvider inputs{{"speech", speech}, {"speech_lengths", lengthArray(validLen)}};
  return requireOutput(models_.encoder->prediction(inputs), "enc_out", "encoder");
}

std::vector<float> ParaformerManager::runCifAlphas(const ml::MultiArray& encOut, int64_t validLen) const {
  const auto outputs = models_.cifAlphas->prediction(ml::DictionaryFeatureProvider{{"enc_out", encOut}});
  const ml::MultiArray alphas = requireOutput(outputs, "alphas", "CifAlphas");
  // The weights array must be [1, n] with n ≥ validLen.
  if (alphas.rank() != 2 || alphas.shape()[1] < validLen)
    throw undersized("alphas", alphas, "[1, " + std::to_string(validLen) + "]");
  std::vector<float> weights(static_cast<std::size_t>(validLen));
  const ArrayElementReader reader(alphas);
  // Only the first validLen weights are read, stepping by the stride of axis 1.
  for (int64_t i = 0; i < validLen; ++i) weights[static_cast<std::size_t>(i)] = reader.at(i * alphas.strides()[1]);
  return weights;
}

ParaformerCif::Rows ParaformerManager::rows(const ml::MultiArray& array, int64_t count, int64_t dim) {
  // Sized count × dim, e.g. 300 × 512 = 153600 floats.
  ParaformerCif::Rows result{count, dim, std::vector<float>(static_cast<std::size_t>(count * dim))};
  const int64_t frameStride = array.strides()[1];
  const int64_t valueStride = array.strides()[2];
  // Dense means the rows are contiguous and exactly dim wide, so the first count rows form one
  // block of count × dim elements.
  const bool dense = valueStride == 1 && frameStride == dim;
  float* out = result.values.data();
  if (dense && array.dataType() == ml::DataType::float32) {
    std::memcpy(out, array.data<float>(), sizeof(float) * result.values.size());
  } else if (dense && array.dataType() == ml::DataType::float16) {
    // A dense float16 block is widened in bulk; other types and strided layouts fall through to
    // the reader.
    ml::convertHalfToFloat(array.data<uint16_t>(), out, result.values.size());
  } else {
    const ArrayElementReader reader(array);
    for (int64_t i = 0; i < count; ++i)
      for (int64_t j = 0; j < dim; ++j) out[i * dim + j] = reader.at(i * frameStride + j * valueStride);
  }
  return result;
}

ml::MultiArray ParaformerManager::runDecoder(const ParaformerCif::Rows& encRows, int64_t validLen,
                                             const std::vector<std::vector<float>>& embeds, int64_t tokenCount) const {
  const int64_t width = ParaformerConfig::encoderDim;
  // The decoder input always holds 512 frames. Only validLen rows are copied in, and recognize's
  // cap keeps validLen at or below 512.
  ml::MultiArray enc({1, ParaformerConfig::decoderEncFrames, width}, ml::DataType::float32);
  std::memcpy(enc.data<float>(), encRows.values.data(), sizeof(float) * static_cast<std::size_t>(validLen * width));
  // Token capacity is 128. Each embedding is copied as exactly 512 floats, and rows past
  // tokenCount are not written.
  ml::MultiArray ac({1, ParaformerConfig::decoderMaxTokens, width}, ml::DataType::float32);
  for (int64_t i = 0; i < tokenCount; ++i)
    std::memcpy(ac.data<float>() + i * width, embeds[static_cast<std::size_t>(i)].data(), sizeof(float) * width);
  // elen and tn tell the decoder how many frames and tokens are real.
  const ml::DictionaryFeatureProvider inputs{
      {"enc", enc}, {"elen", lengthArray(validLen)}, {"ac", ac}, {"tn", lengthArray(tokenCount)}};
  return requireOutput(models_.decoder->prediction(inputs), "logits", "decoder");
}

std::string ParaformerManager::decode(const ml::MultiArray& logits, int64_t tokenCount) const {
  std::string text;
  // One argmax id per position, for tokenCount positions. Control ids and ids missing from the
  // vocabulary are skipped without error.
  for (int64_t id : ParaformerTokens::argmaxIds(logits, tokenCount)) {
    if (ParaformerTokens::isControl(id)) continue;
    const auto entry = models_.vocabulary.find(id);
    if (entry != models_.vocabulary.end()) text += entry->second;
  }
  // The joined text goes through boundariesAsSpaces. Its leading and trailing spaces and tabs are
  // then trimmed, and the result is copied into the returned string.
  return std::string(UnicodeText::trimmedSpacesAndTabs(boundariesAsSpaces(text)));
}

}  // namespace tessaro
