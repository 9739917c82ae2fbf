/*
 * Turns recorded speech into a prompt voice, and stores such voices. The file overload loads and
 * resamples the audio, then hands the samples to the span overload. That overload checks the
 * length, fills the encoder's fixed window and runs one prediction. It copies out, through the
 * output's strides, the frames that cover the real samples and, given a projection, maps each
 * frame through a 32-value latent into the pack's space. saveVoice and loadVoice share one format:
 * the prompt's floats, little-endian, with no header, so the frame count comes from the file size.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceCloner.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsFileBytes.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "platform/files/AtomicWrite.h"
#include "platform/ml/Float16.h"

#include <Eigen/Core>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using RowMajor = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Built once on first use; later calls on any thread get the same logger.
const AppLogger& logger() {
  static const AppLogger instance("PocketTtsVoiceCloner");
  return instance;
}

}  // namespace

PocketTtsVoiceCloner::SpeakerProjection::SpeakerProjection(std::vector<float> recover, std::vector<float> target)
    : encoderRecoverPinv(std::move(recover)), targetProj(std::move(target)) {
  // 32768 is 1024 × 32, the two matrix shapes reproject maps over.
  if (encoderRecoverPinv.size() != valueCount || targetProj.size() != valueCount) {
    throw std::invalid_argument("a speaker projection needs two matrices of 32768 values, got " +
                                std::to_string(encoderRecoverPinv.size()) + " and " +
                                std::to_string(targetProj.size()));
  }
}

std::vector<float> PocketTtsVoiceCloner::loadAudio(const fs::path& file) {
  try {
    // The converter brings any input file to 24 kHz; the false argument is passed as the converter
    // defines it.
    const AudioConverter converter(static_cast<double>(sampleRate), false);
    std::vector<float> samples = converter.resampleAudioFile(file);
    if (samples.empty()) throw PocketTTSError::processingFailed("Audio file contains no samples");
    return samples;
  } catch (const std::exception& failure) {
    // Every std::exception is wrapped here, including the empty-file error above. That one's
    // what() already starts with "Processing failed: ", so the prefix appears twice in the final
    // text.
    throw PocketTTSError::processingFailed(std::string("Failed to load audio file: ") + failure.what());
  }
}

PocketTtsVoiceData PocketTtsVoiceCloner::cloneVoice(const fs::path& file, const ml::Model& encoder,
                                                    const std::optional<SpeakerProjection>& projection) {
  const std::vector<float> samples = loadAudio(file);
  return cloneVoice(std::span<const float>(samples), encoder, projection);
}

PocketTtsVoiceData PocketTtsVoiceCloner::cloneVoice(std::span<const float> samples, const ml::Model& encoder,
                                                    const std::optional<SpeakerProjection>& projection) {
  // For example, 36000 samples / 24000 = 1.5 s, which passes the one-second minimum; 23999 samples
  // is 0.99996 s and is rejected.
  const double duration = static_cast<double>(samples.size()) / sampleRate;
  if (duration < minDurationSeconds) {
    throw PocketTTSError::processingFailed("Audio too short for voice cloning: " + fixedText(duration, 1) +
                                           "s (minimum " + fixedText(minDurationSeconds, 1) + "s required)");
  }
  // Input longer than 240000 samples is cut to the first ten seconds; only `used` samples are
  // copied into the window.
  const auto used = static_cast<int64_t>(std::min<std::size_t>(samples.size(), encoderInputSamples));
  ml::MultiArray window({1, 1, encoderInputSamples}, ml::DataType::float32);
  std::memcpy(window.data<float>(), samples.data(), static_cast<std::size_t>(used) * sizeof(float));
  logger().info("Encoding " + std::to_string(used) + " samples (" + fixedText(duration, 1) + "s) padded/truncated to " +
                std::to_string(encoderInputSamples));

  const ml::DictionaryFeatureProvider outputs = encoder.prediction(ml::DictionaryFeatureProvider{{"audio", window}});
  const std::optional<ml::MultiArray> conditioning = outputs.multiArray("conditioning");
  if (!conditioning) throw PocketTTSError::processingFailed("Failed to get conditioning output from encoder");
  const auto& shape = conditioning->shape();
  // Only batch 0 is ever read, so a leading dimension of at least one is all that is required.
  if (shape.size() != 3 || shape[0] < 1) {
    throw PocketTTSError::processingFailed("Encoder conditioning output has shape " +
                                           conditioning->shapeDescription() + ", expected [1, frames, width]");
  }
  const int64_t frames = shape[1];
  const int64_t width = shape[2];
  // Round up so a partial last frame still counts. For 36000 samples, (36000 + 1919) / 1920 = 19
  // frames (18.75 rounded up). Since used ≤ 240000, this is at most 125, the limit loadVoice
  // accepts, so every cloned voice can be saved and read back.
  const int64_t usedFrames = std::min<int64_t>((used + frameSize - 1) / frameSize, frames);
  logger().info("Encoded to " + std::to_string(frames) + " frames, using " + std::to_string(usedFrames));

  PocketTtsVoiceData voice;
  voice.audioPrompt = extractConditioning(*conditioning, usedFrames, width);
  if (projection) {
    // reproject maps frames as exactly 1024 wide; without a projection, any width is kept as the
    // encoder gives it.
    if (width != embeddingDim) {
      throw PocketTTSError::processingFailed("Speaker projection needs encoder frames of 1024 values, got " +
                                             std::to_string(width));
    }
    voice.audioPrompt = reproject(voice.audioPrompt, usedFrames, *projection);
  }
  voice.promptLength = static_cast<int>(usedFrames);
  return voice;
}

std::vector<float> PocketTtsVoiceCloner::extractConditioning(const ml::MultiArray& conditioning, int64_t frames,
                                                             int64_t embDim) {
  const auto& strides = conditioning.strides();
  const int64_t frameStride = strides[1];
  const int64_t elementStride = strides[2];
  // When each frame's values sit side by side and frames follow with no gap, the whole block is
  // converted in one call; otherwise every element is addressed through both strides. The batch
  // stride is not used, because only batch 0 is read.
  const bool contiguous = elementStride == 1 && frameStride == embDim;
  const auto count = static_cast<std::size_t>(frames * embDim);
  std::vector<float> values(count);
  switch (conditioning.dataType()) {
    case ml::DataType::float16: {
      const uint16_t* source = conditioning.data<uint16_t>();
      if (contiguous) {
        ml::convertHalfToFloat(source, values.data(), count);
      } else {
        for (int64_t i = 0; i < frames; ++i)
          for (int64_t j = 0; j < embDim; ++j)
            values[static_cast<std::size_t>(i * embDim + j)] = ml::halfToFloat(source[i * frameStride + j * elementStride]);
      }
      break;
    }
    case ml::DataType::float32: {
      const float* source = conditioning.data<float>();
      if (contiguous) {
        std::copy_n(source, count, values.begin());
      } else {
        for (int64_t i = 0; i < frames; ++i)
          for (int64_t j = 0; j < embDim; ++j)
            values[static_cast<std::size_t>(i * embDim + j)] = source[i * frameStride + j * elementStride];
      }
      break;
    }
    default:
      // Other element types are converted value by value, never reinterpreted.
      for (int64_t i = 0; i < frames; ++i)
        for (int64_t j = 0; j < embDim; ++j)
          values[static_cast<std::size_t>(i * embDim + j)] = static_cast<float>(conditioning.value({0, i, j}));
      break;
  }
  return values;
}

std::vector<float> PocketTtsVoiceCloner::reproject(std::span<const float> conditioning, int64_t frames,
                                                   const SpeakerProjection& projection) {
  constexpr int latent = 32;
  // c is frames × 1024; recover maps it to a frames × 32 latent z, and z × targetᵀ (32 × 1024)
  // gives frames × 1024 again. For 19 frames: 19 × 1024 → 19 × 32 → 19 × 1024.
  const Eigen::Map<const RowMajor> c(conditioning.data(), frames, embeddingDim);
  const Eigen::Map<const RowMajor> recover(projection.encoderRecoverPinv.data(), embeddingDim, latent);
  const Eigen::Map<const RowMajor> target(projection.targetProj.data(), embeddingDim, latent);
  const RowMajor z = c * recover;
  std::vector<float> result(static_cast<std::size_t>(frames * embeddingDim));
  // noalias lets Eigen write the product straight into the result buffer, which shares no memory
  // with z or target.
  Eigen::Map<RowMajor>(result.data(), frames, embeddingDim).noalias() = z * target.transpose();
  return result;
}

void PocketTtsVoiceCloner::saveVoice(const PocketTtsVoiceData& voice, const fs::path& file) {
  // Each float's bits are written low byte first, whatever the host's byte order, so files match
  // what littleEndianFloats reads in loadVoice.
  std::vector<std::byte> bytes(voice.audioPrompt.size() * sizeof(float));
  for (std::size_t i = 0; i < voice.audioPrompt.size(); ++i) {
    auto bits = std::bit_cast<uint32_t>(voice.audioPrompt[i]);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + static_cast<std::size_t>(b)] = std::byte((bits >> (8 * b)) & 0xFF);
  }
  platform::writeFileAtomically(file, std::span<const std::byte>(bytes));
  // 19 frames give 19 × 1024 × 4 = 77824 bytes, logged as 76 KB (integer division).
  logger().info("Saved voice to " + file.filename().string() + " (" + std::to_string(bytes.size() / 1024) + " KB)");
}

PocketTtsVoiceData PocketTtsVoiceCloner::loadVoice(const fs::path& file) {
  const std::vector<uint8_t> bytes = readPocketTtsFileBytes(file);
  const std::size_t byteCount = bytes.size();
  const std::size_t valueCount = byteCount / 4;
  // A file under four bytes holds no value, so an empty file is rejected. Up to three trailing
  // bytes fall away in the division by 4. For example, 4099 bytes give 1024 values, which is one
  // frame.
  if (byteCount < 4 || valueCount % embeddingDim != 0) {
    throw PocketTTSError::processingFailed("Invalid voice file size: " + std::to_string(byteCount) +
                                           " bytes (not divisible by embedding dim " + std::to_string(embeddingDim) +
                                           ")");
  }
  const std::size_t frames = valueCount / embeddingDim;
  if (frames > static_cast<std::size_t>(maxVoiceFrames)) {
    throw PocketTTSError::processingFailed("Voice file too large: " + std::to_string(frames) + " frames (max " +
                                           std::to_string(maxVoiceFrames) + ")");
  }
  PocketTtsVoiceData voice;
  voice.audioPrompt = littleEndianFloats(bytes.data(), valueCount);
  voice.promptLength = static_cast<int>(frames);
  logger().info("Loaded voice from " + file.filename().string() + ": " + std::to_string(frames) + " frames (" +
                std::to_string(byteCount / 1024) + " KB)");
  return voice;
}

}  // namespace tessaro
