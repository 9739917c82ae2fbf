/*
 * Chooses readings for polyphonic characters with the g2pW model. disambiguate takes the mutex,
 * tokenizes the whole character list once, and then for each usable target calls runOne with that
 * same encoding and the target's token position. It keeps the candidate with the highest logit and
 * stores that candidate's catalog label under the target's index. makeInt32Array packs each model
 * input into an int32 array of a given shape. A count that doesn't fit the shape, or a missing
 * "logits" output, throws InferenceError.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinG2pwModel.h"

#include "platform/ml/FeatureProvider.h"

#include <cmath>
#include <limits>

namespace tessaro {
namespace {

namespace ml = platform::ml;

// Builds an array of the requested shape and copies the values in. The array's element count must
// equal the number of values, so shape {1, 5} needs exactly 5 of them; otherwise shapeMismatch is
// thrown before anything is copied.
ml::MultiArray makeInt32Array(const std::vector<int32_t>& values, std::vector<int64_t> shape) {
  ml::MultiArray array(shape, ml::DataType::int32);
  if (array.count() != static_cast<int64_t>(values.size())) {
    throw MandarinG2pwModel::InferenceError::shapeMismatch(
        "expected " + std::to_string(array.count()) + " elements for shape " + ml::MultiArray::describeShape(shape) +
        ", got " + std::to_string(values.size()));
  }
  std::copy(values.begin(), values.end(), array.data<int32_t>());
  return array;
}

}  // namespace

MandarinG2pwModel::InferenceError MandarinG2pwModel::InferenceError::missingOutput(const std::string& name) {
  return InferenceError(Kind::missingOutput, "g2pW model output '" + name + "' is missing");
}

MandarinG2pwModel::InferenceError MandarinG2pwModel::InferenceError::shapeMismatch(const std::string& detail) {
  return InferenceError(Kind::shapeMismatch, "g2pW shape mismatch: " + detail);
}

MandarinG2pwModel::MandarinG2pwModel(std::shared_ptr<const platform::ml::Model> model, MandarinBertTokenizer tokenizer,
                                     MandarinPolyphoneCatalog catalog, int maxLength)
    : model_(std::move(model)), tokenizer_(std::move(tokenizer)), catalog_(std::move(catalog)), maxLength_(maxLength) {}

std::map<int, std::string> MandarinG2pwModel::disambiguate(const std::vector<std::string>& chars,
                                                           const std::vector<int>& targets) {
  // Held for the whole call, so concurrent calls run one after another, and so does every
  // prediction runOne makes for them.
  std::lock_guard lock(mutex_);
  std::map<int, std::string> chosen;
  // No targets means no tokenizing and no model run.
  if (targets.empty()) return chosen;
  // Encoded once and reused for every target; only target_position differs between the
  // predictions.
  const MandarinBertTokenizer::Encoded encoded = tokenizer_.encode(chars, maxLength_);
  const auto& labels = catalog_.labels();
  for (const int target : targets) {
    // Skips negative targets, targets past the characters, and targets with no token position,
    // such as characters cut off by maxLength_.
    if (target < 0 || static_cast<std::size_t>(target) >= chars.size() ||
        static_cast<std::size_t>(target) >= encoded.tokenPositionForChar.size()) {
      continue;
    }
    const auto entry = catalog_.candidatesByChar().find(chars[static_cast<std::size_t>(target)]);
    // A character with no catalog entry, or an empty candidate list, costs no prediction.
    if (entry == catalog_.candidatesByChar().end() || entry->second.empty()) continue;
    const std::vector<float> scores =
        runOne(encoded, static_cast<int32_t>(encoded.tokenPositionForChar[static_cast<std::size_t>(target)]));
    // Strict > below means a tie keeps the earlier candidate and NaN never wins. If no candidate
    // gets a score, best stays at the first candidate.
    int best = entry->second.front();
    float bestScore = -std::numeric_limits<float>::infinity();
    for (const int candidate : entry->second) {
      if (candidate < 0 || static_cast<std::size_t>(candidate) >= scores.size()) continue;
      const float score = scores[static_cast<std::size_t>(candidate)];
      if (score > bestScore) {
        best = candidate;
        bestScore = score;
      }
    }
    // Candidates index both the logits and the labels: with candidates {3, 7} and scores 1.2 and
    // 2.5, label 7 is stored.
    if (best >= 0 && static_cast<std::size_t>(best) < labels.size()) chosen[target] = labels[static_cast<std::size_t>(best)];
  }
  return chosen;
}

std::vector<float> MandarinG2pwModel::runOne(const MandarinBertTokenizer::Encoded& encoded,
                                             int32_t targetPosition) const {
  // All three token inputs take shape {1, length}, a batch of one, so attentionMask and
  // tokenTypeIds must be exactly as long as inputIds or makeInt32Array throws.
  const int64_t length = static_cast<int64_t>(encoded.inputIds.size());
  ml::DictionaryFeatureProvider inputs;
  inputs.set("input_ids", makeInt32Array(encoded.inputIds, {1, length}));
  inputs.set("attention_mask", makeInt32Array(encoded.attentionMask, {1, length}));
  inputs.set("token_type_ids", makeInt32Array(encoded.tokenTypeIds, {1, length}));
  inputs.set("target_position", makeInt32Array({targetPosition}, {1}));
  // Errors from the runtime's prediction propagate to disambiguate's caller unchanged.
  const ml::DictionaryFeatureProvider outputs = model_->prediction(inputs);
  const std::optional<ml::MultiArray> logits = outputs.multiArray("logits");
  if (!logits) throw InferenceError::missingOutput("logits");
  // The flattened logits, one score per catalog label index.
  return logits->floatValues();
}

}  // namespace tessaro
