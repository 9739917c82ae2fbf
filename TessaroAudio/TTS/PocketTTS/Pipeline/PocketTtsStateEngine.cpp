/*
 * Moves half-precision cache contents between snapshots and the model-held state buffers
 * k_cache<i> and v_cache<i>. Dense buffers are copied in one block; padded four-dimensional
 * buffers are copied element by element through their strides. Prefill and generate calls pass the
 * state to the model and keep the engine's position in step with what was written. fp16Snapshot
 * turns a float32 voice snapshot into the lists that reset expects.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsStateEngine.h"

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsTensorFloats.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsConstants.h"
#include "platform/ml/Float16.h"

#include <algorithm>
#include <cstring>

namespace tessaro {
namespace {

namespace ml = platform::ml;

constexpr int64_t modelWidth = PocketTtsConstants::transformerDim;
constexpr int64_t latentDim = PocketTtsConstants::latentDim;
// Every prefill tensor has this many rows, however few tokens a batch holds; the valid_len input
// tells the model how many rows count.
constexpr int64_t prefillRows = PocketTtsConstants::condPrefillMaxTokens;

// These names must match the state's buffer names: reset, resetToZero, captureSnapshot and the
// error messages all build them from the layer index.
std::string keyName(int layer) { return "k_cache" + std::to_string(layer); }
std::string valueName(int layer) { return "v_cache" + std::to_string(layer); }

// A shape-[1] float32 tensor; the position and valid_len inputs are passed this way.
ml::MultiArray scalar(float value) { return ml::MultiArray::fromFloats({1}, std::vector<float>{value}); }

// Offsets of the elements of a four-dimensional buffer in row-major order.
template <typename Visit>
void walk4(const ml::MultiArray& buffer, Visit visit) {
  const auto& shape = buffer.shape();
  const auto& strides = buffer.strides();
  // `next` is the logical row-major index and the second argument is the strided offset. For
  // example, with shape {1,1,2,3} and strides {8,8,4,1}, index 3 maps to offset 4 (i2 = 1, i3 =
  // 0).
  std::size_t next = 0;
  for (int64_t i0 = 0; i0 < shape[0]; ++i0) {
    for (int64_t i1 = 0; i1 < shape[1]; ++i1) {
      for (int64_t i2 = 0; i2 < shape[2]; ++i2) {
        // The offset of the row's first element is computed once per innermost run.
        const int64_t row = i0 * strides[0] + i1 * strides[1] + i2 * strides[2];
        for (int64_t i3 = 0; i3 < shape[3]; ++i3) visit(next++, row + i3 * strides[3]);
      }
    }
  }
}

}  // namespace

PocketTtsStateEngine::StateError PocketTtsStateEngine::StateError::stateBufferMismatch(const std::string& name,
                                                                                       int64_t expected,
                                                                                       int64_t actual) {
  return StateError(Kind::stateBufferMismatch,
                    "state buffer " + name + " holds " + std::to_string(actual) + " elements, expected " +
                        std::to_string(expected),
                    name, expected, actual);
}

// This uses the same Kind as a size mismatch, so callers that switch on kind() treat a short
// snapshot like a wrong-sized buffer. Here expected is the layer count and actual is the number of
// lists present.
PocketTtsStateEngine::StateError PocketTtsStateEngine::StateError::missingSnapshotBuffers(const std::string& name,
                                                                                          int64_t expected,
                                                                                          int64_t actual) {
  return StateError(Kind::stateBufferMismatch,
                    "state snapshot holds " + std::to_string(actual) + " buffer lists, expected " +
                        std::to_string(expected) + ": nothing for state buffer " + name,
                    name, expected, actual);
}

PocketTtsStateEngine::StateError PocketTtsStateEngine::StateError::unsupportedElementType(const std::string& name,
                                                                                          std::string_view elementType) {
  return StateError(Kind::unsupportedStateLayout,
                    "state buffer " + name + " holds " + std::string(elementType) + " elements, expected float16", name);
}

PocketTtsStateEngine::StateError PocketTtsStateEngine::StateError::unsupportedStrides(const std::string& name,
                                                                                      std::size_t rank) {
  return StateError(Kind::unsupportedStateLayout,
                    "state buffer " + name + " has padded strides over " + std::to_string(rank) +
                        " dimensions; only contiguous or four-dimensional buffers are supported",
                    name);
}

PocketTtsStateEngine::StateError PocketTtsStateEngine::StateError::missingOutput(const std::string& name) {
  return StateError(Kind::missingOutput, "state model output " + name + " is missing", name);
}

// models_ is declared before state_, so models_ is already moved in when state_ is built from
// generate. The throw inside the conditional stops a state from being made without generate.
PocketTtsStateEngine::PocketTtsStateEngine(PocketTtsStateModels models, int layers)
    : models_(std::move(models)),
      state_(models_.generate ? models_.generate->makeState()
                              : throw PocketTTSError::processingFailed(
                                    "PocketTTS state session missing multifunction models")),
      layers_(layers) {
  // prefill is checked only after the state exists, and this throw carries the same message as a
  // missing generate.
  if (!models_.prefill) {
    throw PocketTTSError::processingFailed("PocketTTS state session missing multifunction models");
  }
}

float PocketTtsStateEngine::position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

void PocketTtsStateEngine::validateBuffer(const ml::MultiArray& buffer, const std::string& name,
                                          int64_t expectedCount) {
  // The element type is checked first, so a float32 buffer of the wrong size reports its type
  // rather than its size.
  if (buffer.dataType() != ml::DataType::float16) {
    throw StateError::unsupportedElementType(name, ml::dataTypeName(buffer.dataType()));
  }
  if (buffer.count() != expectedCount) throw StateError::stateBufferMismatch(name, expectedCount, buffer.count());
}

// Works from the last dimension outward: each stride must equal the product of the later extents.
// For example, shape {2,3} with strides {3,1} is contiguous, while strides {4,1} is not. Rank 0
// counts as contiguous.
bool PocketTtsStateEngine::isContiguous(std::span<const int64_t> shape, std::span<const int64_t> strides) {
  if (shape.size() != strides.size()) return false;
  int64_t expected = 1;
  for (std::size_t i = shape.size(); i-- > 0;) {
    if (strides[i] != expected) return false;
    expected *= shape[i];
  }
  return true;
}

void PocketTtsStateEngine::writeStateBuffer(std::span<const uint16_t> values, const std::string& name) {
  const ml::MultiArray& buffer = state_.buffer(name);
  // The list must hold exactly as many values as the buffer, so a snapshot list can never be
  // partly written. A layout failure on the next lines is thrown before any value is stored.
  validateBuffer(buffer, name, int64_t(values.size()));
  uint16_t* target = buffer.data<uint16_t>();
  if (isContiguous(buffer.shape(), buffer.strides())) {
    std::memcpy(target, values.data(), values.size_bytes());
    return;
  }
  // A padded buffer of any rank other than 4 is refused here, after validation and before any
  // write.
  if (buffer.rank() != 4) throw StateError::unsupportedStrides(name, buffer.rank());
  walk4(buffer, [&](std::size_t index, int64_t offset) { target[offset] = values[index]; });
}

std::vector<uint16_t> PocketTtsStateEngine::readStateBuffer(const std::string& name) const {
  const ml::MultiArray& buffer = state_.buffer(name);
  // Passing the buffer's own count means only the element type is checked here.
  validateBuffer(buffer, name, buffer.count());
  const uint16_t* source = buffer.data<uint16_t>();
  // One pass over the new list: copied in as it is made.
  if (isContiguous(buffer.shape(), buffer.strides())) return std::vector<uint16_t>(source, source + buffer.count());
  if (buffer.rank() != 4) throw StateError::unsupportedStrides(name, buffer.rank());
  // walk4 visits every element of the four-dimensional shape once, so each index of this pre-sized
  // list is filled.
  std::vector<uint16_t> values(std::size_t(buffer.count()), 0);
  walk4(buffer, [&](std::size_t index, int64_t offset) { values[index] = source[offset]; });
  return values;
}

void PocketTtsStateEngine::requireSnapshotLists(const Fp16Snapshot& snapshot) const {
  // `have` is the number of layers for which both lists exist.
  const auto have = int64_t(std::min(snapshot.kBuffers.size(), snapshot.vBuffers.size()));
  if (have >= layers_) return;
  // When the key list is the shorter one (or the two are equal), the error names the key buffer.
  // For example, with 3 key lists, 2 value lists and 4 layers, have is 2 and the error names
  // v_cache2 with expected 4 and actual 2.
  const bool keysShort = int64_t(snapshot.kBuffers.size()) == have;
  throw StateError::missingSnapshotBuffers(keysShort ? keyName(int(have)) : valueName(int(have)), layers_, have);
}

void PocketTtsStateEngine::reset(const Fp16Snapshot& snapshot) {
  std::lock_guard lock(mutex_);
  requireSnapshotLists(snapshot);
  for (int i = 0; i < layers_; ++i) {
    // The key buffer is written before the value buffer for each layer, so a failure on a value
    // buffer leaves that layer's key buffer already written.
    writeStateBuffer(snapshot.kBuffers[std::size_t(i)], keyName(i));
    writeStateBuffer(snapshot.vBuffers[std::size_t(i)], valueName(i));
  }
  position_ = snapshot.position;
}

void PocketTtsStateEngine::resetToZero() {
  std::lock_guard lock(mutex_);
  // The zeros are bufferElements long, so any state buffer of a different size throws at
  // validation.
  const std::vector<uint16_t> zeros(std::size_t(bufferElements), 0);
  for (int i = 0; i < layers_; ++i) {
    writeStateBuffer(zeros, keyName(i));
    writeStateBuffer(zeros, valueName(i));
  }
  position_ = 0;
}

PocketTtsStateEngine::Fp16Snapshot PocketTtsStateEngine::captureSnapshot() const {
  std::lock_guard lock(mutex_);
  Fp16Snapshot snapshot;
  for (int i = 0; i < layers_; ++i) {
    // Each list takes its buffer's own size, so a captured snapshot passes reset's size checks on
    // the same state.
    snapshot.kBuffers.push_back(readStateBuffer(keyName(i)));
    snapshot.vBuffers.push_back(readStateBuffer(valueName(i)));
  }
  snapshot.position = position_;
  return snapshot;
}

void PocketTtsStateEngine::prefill(std::span<const float> flatConditioning, int tokenCount) {
  std::lock_guard lock(mutex_);
  // A tokenCount of zero or less runs no iteration. For example, 600 tokens in batches of 256 rows
  // run three calls with 256, 256 and 88 valid rows.
  for (int64_t offset = 0; offset < tokenCount;) {
    const int64_t rows = std::min<int64_t>(tokenCount - offset, prefillRows);
    ml::MultiArray conditioning({1, prefillRows, modelWidth}, ml::DataType::float32);
    const auto start = std::size_t(offset * modelWidth);
    // A batch that starts past the end of the input copies nothing. Otherwise the copy is clipped
    // to the floats that remain, so a short input fills only part of the batch.
    if (start < flatConditioning.size()) {
      const std::size_t count = std::min<std::size_t>(flatConditioning.size() - start, std::size_t(rows * modelWidth));
      std::memcpy(conditioning.data<float>(), flatConditioning.data() + start, count * sizeof(float));
    }
    ml::DictionaryFeatureProvider inputs;
    inputs.set("conditioning", conditioning);
    inputs.set("valid_len", scalar(float(rows)));
    inputs.set("position", scalar(position_));
    const auto outputs = models_.prefill->prediction(inputs, state_);
    const auto newPosition = outputs.multiArray("new_position");
    // The model's new_position output wins when it is present. Without it the position moves on by
    // the batch's rows, for example from 10 to 98 after an 88-row batch.
    position_ = newPosition && newPosition->count() > 0 ? float(newPosition->value(0)) : position_ + float(rows);
    offset += rows;
  }
}

PocketTtsStateEngine::Frame PocketTtsStateEngine::generateFrame(std::span<const float> sequence,
                                                                std::span<const float> noise) {
  std::lock_guard lock(mutex_);
  ml::MultiArray sequenceInput({1, 1, latentDim}, ml::DataType::float32);
  // At most latentDim values are copied from each input span, and anything past that is ignored.
  std::memcpy(sequenceInput.data<float>(), sequence.data(),
              std::min<std::size_t>(sequence.size(), latentDim) * sizeof(float));
  ml::MultiArray latentInit({1, latentDim}, ml::DataType::float32);
  std::memcpy(latentInit.data<float>(), noise.data(), std::min<std::size_t>(noise.size(), latentDim) * sizeof(float));
  ml::DictionaryFeatureProvider inputs;
  inputs.set("sequence", sequenceInput);
  inputs.set("latent_init", latentInit);
  inputs.set("position", scalar(position_));

  // The outputs are checked only after the model has run on state_. A missing output throws before
  // position_ is advanced.
  const auto outputs = models_.generate->prediction(inputs, state_);
  const auto latent = outputs.multiArray("latent_final");
  if (!latent) throw StateError::missingOutput("latent_final");
  const auto eos = outputs.multiArray("is_eos");
  if (!eos) throw StateError::missingOutput("is_eos");
  Frame frame{readLogicalFloats(*latent, latentDim, "state model latent_final"),
              readLogicalFloats(*eos, 1, "state model is_eos")[0]};
  position_ += 1;
  return frame;
}

PocketTtsStateEngine::Fp16Snapshot PocketTtsStateEngine::fp16Snapshot(const PocketTtsVoiceCacheSnapshot& snapshot,
                                                                      int layers) {
  const auto failed = [](const std::string& message) { return PocketTTSError::processingFailed(message); };
  // The snapshot must have exactly one entry per model layer.
  if (int64_t(snapshot.layers.size()) != layers) {
    throw failed("voice snapshot layer count " + std::to_string(snapshot.layers.size()) + " != model layer count " +
                 std::to_string(layers));
  }
  const int64_t seqLen = snapshot.cacheSeqLen;
  if (seqLen > PocketTtsConstants::kvCacheMaxLen) {
    throw failed("voice snapshot seqLen " + std::to_string(seqLen) + " exceeds capacity " +
                 std::to_string(PocketTtsConstants::kvCacheMaxLen));
  }
  // A negative cacheSeqLen counts as zero positions. For example, a seqLen of 100 gives a plane of
  // 102400 floats, each layer must then hold 204800 floats, and keys fill the first 102400 of the
  // 524288 elements.
  const auto plane = std::size_t(std::max<int64_t>(seqLen, 0) * modelWidth);
  for (std::size_t i = 0; i < snapshot.layers.size(); ++i) {
    if (snapshot.layers[i].cache.size() != 2 * plane) {
      throw failed("voice snapshot layer " + std::to_string(i) + " has " + std::to_string(snapshot.layers[i].cache.size()) +
                   " floats, expected " + std::to_string(2 * plane));
    }
  }
  Fp16Snapshot result;
  for (const auto& layer : snapshot.layers) {
    std::vector<uint16_t> keys(std::size_t(bufferElements), 0);
    std::vector<uint16_t> values(std::size_t(bufferElements), 0);
    // The keys are the first `plane` floats of the layer's cache and the values are the next
    // `plane`. Elements past the plane keep the zeros set above.
    ml::convertFloatToHalf(layer.cache.data(), keys.data(), plane);
    ml::convertFloatToHalf(layer.cache.data() + plane, values.data(), plane);
    result.kBuffers.push_back(std::move(keys));
    result.vBuffers.push_back(std::move(values));
  }
  // Only the first layer's offset is used; the other layers' offsets are not read. An empty list
  // is possible only when `layers` is 0.
  result.position = snapshot.layers.empty() ? 0.0f : float(snapshot.layers[0].offset);
  return result;
}

}  // namespace tessaro
