/*
 * Turns token ids and latents into the arrays the models take. Each token id becomes one row
 * copied from the flat text embedding table, and ids outside the table are clamped to its edge
 * rows with a warning. Latent and BOS inputs are float32 arrays filled through one helper, which
 * copies the first latentDim values of a span and throws when the span is shorter.
 * createNaNSequence fills the same {1, 1, latentDim} shape with one constant float instead.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizerLog.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tessaro {
namespace {

using platform::ml::DataType;
using platform::ml::MultiArray;

constexpr std::size_t latentValues = PocketTtsConstants::latentDim;

MultiArray floatArray(std::vector<int64_t> shape, std::span<const float> values, const char* operation) {
  // Longer spans pass, and values past latentDim are ignored.
  if (values.size() < latentValues) {
    throw PocketTTSError::processingFailed(std::string(operation) + " needs " + std::to_string(latentValues) +
                                           " values, got " + std::to_string(values.size()));
  }
  MultiArray array(std::move(shape), DataType::float32);
  std::memcpy(array.dataPointer(), values.data(), latentValues * sizeof(float));
  return array;
}

}  // namespace

std::vector<std::vector<float>> PocketTtsSynthesizer::embedTokens(std::span<const int> ids,
                                                                  const PocketTtsConstantsBundle& constants) {
  std::vector<std::vector<float>> rows;
  if (ids.empty()) return rows;
  constexpr std::size_t width = PocketTtsConstants::embeddingDim;
  // Rows are counted by truncating division, so a partial trailing row is never addressed: a table
  // of 3 * width + 5 floats gives 3 rows.
  const auto rowCount = int64_t(constants.textEmbedTable.size() / width);
  if (rowCount == 0) return rows;  // the loader never builds such a table
  rows.reserve(ids.size());
  for (int id : ids) {
    int64_t row = id;
    if (row < 0 || row >= rowCount) {
      pocketTtsSynthesizerLogger().warning("Token ID " + std::to_string(id) + " out of range [0, " +
                                           std::to_string(rowCount) + "), clamping");
      // With 4 rows, id -2 reads row 0 and id 9 reads row 3. Every id still yields a row, so the
      // result matches ids in length and order.
      row = std::clamp<int64_t>(row, 0, rowCount - 1);
    }
    const float* first = constants.textEmbedTable.data() + std::size_t(row) * width;
    rows.emplace_back(first, first + width);
  }
  return rows;
}

MultiArray PocketTtsSynthesizer::createSequenceFromLatent(std::span<const float> latent) {
  return floatArray({1, 1, int64_t(latentValues)}, latent, "createSequenceFromLatent");
}

MultiArray PocketTtsSynthesizer::createNaNSequence() {
  MultiArray array({1, 1, int64_t(latentValues)}, DataType::float32);
  std::fill_n(array.data<float>(), latentValues, std::bit_cast<float>(uint32_t(0x7FC00000)));
  return array;
}

MultiArray PocketTtsSynthesizer::createBosEmbedding(std::span<const float> bosEmbedding) {
  return floatArray({int64_t(latentValues)}, bosEmbedding, "createBosEmbedding");
}

}  // namespace tessaro
