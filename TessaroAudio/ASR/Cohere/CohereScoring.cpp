// The Cohere decoder's arrays and score adjustments: zeroed caches, the two
// attention masks, logits as float32, the repetition penalty and no-repeat
// n-gram bans.

#include "TessaroAudio/ASR/Cohere/CoherePipeline.h"

#include "platform/ml/Float16.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace tessaro {

namespace ml = platform::ml;

namespace {

// Attention masks: 0 attends, this blocks.
constexpr float blocked = -10000.0f;
// Far below the attention-mask value, so argmax never picks a banned token unless every score is
// banned.
constexpr float bannedScore = -1e9f;

// Sets elements [from, count) of a dense mask of `type` to `value`.
void fillMask(const ml::MultiArray& mask, int64_t from, float value) {
  // Fills from `from` to the end of the mask. A start at or past the element count changes
  // nothing.
  const int64_t count = mask.count();
  if (from >= count) return;
  switch (mask.dataType()) {
    // float16 values are stored as raw 16-bit patterns, so the value is converted once and the
    // bits are filled.
    case ml::DataType::float16: {
      const uint16_t half = ml::floatToHalf(value);
      std::fill(mask.data<uint16_t>() + from, mask.data<uint16_t>() + count, half);
      break;
    }
    case ml::DataType::float32:
      std::fill(mask.data<float>() + from, mask.data<float>() + count, value);
      break;
    // Any other type is written element by element through setValue.
    default:
      for (int64_t i = from; i < count; ++i) mask.setValue(i, value);
  }
}

}  // namespace

// All-zero bytes read as 0 for 2- and 4-byte element types, so one memset clears a contiguous
// array. Anything else is filled element by element.
void CoherePipeline::zeroFill(const ml::MultiArray& array) {
  const std::size_t size = ml::elementSize(array.dataType());
  if (array.isContiguous() && (size == 2 || size == 4)) {
    std::memset(array.dataPointer(), 0, static_cast<std::size_t>(array.count()) * size);
    return;
  }
  array.fill(0.0);
}

// Example: encoderSeqLen 438 and encoderValid 126 block elements 126…437. The clamp blocks the
// whole mask for a negative valid count and nothing when it exceeds the length.
ml::MultiArray CoherePipeline::buildCrossAttentionMask(int64_t encoderSeqLen, int64_t encoderValid,
                                                       ml::DataType dtype) {
  ml::MultiArray mask({1, 1, 1, encoderSeqLen}, dtype);
  fillMask(mask, std::max<int64_t>(0, std::min(encoderValid, encoderSeqLen)), blocked);
  return mask;
}

// Dynamic: step 0 gives [1, 1, 1, 1], and the mask grows by one each step. Static: step 5 leaves
// positions 0…5 open and blocks 6 onward.
ml::MultiArray CoherePipeline::buildSelfAttentionMask(int64_t step, bool useStatic, ml::DataType dtype) {
  if (!useStatic) return ml::MultiArray({1, 1, 1, step + 1}, dtype);
  ml::MultiArray mask({1, 1, 1, CohereAsrConfig::maxSeqLen}, dtype);
  fillMask(mask, step + 1, blocked);
  return mask;
}

std::vector<float> CoherePipeline::copyLogitsFloat32(const ml::MultiArray& logits) {
  // Non-contiguous logits, and any type other than float16 or float32, go through the per-element
  // floatValues path.
  if (!logits.isContiguous()) return logits.floatValues();
  const auto count = static_cast<std::size_t>(logits.count());
  std::vector<float> scores(count);
  switch (logits.dataType()) {
    case ml::DataType::float16:
      ml::convertHalfToFloat(logits.data<uint16_t>(), scores.data(), count);
      return scores;
    case ml::DataType::float32:
      std::memcpy(scores.data(), logits.dataPointer(), count * sizeof(float));
      return scores;
    default:
      return logits.floatValues();
  }
}

// The set removes duplicates, so a token seen many times is penalised once. Example with penalty
// 1.2: 2.4 becomes 2.0 and −1.2 becomes −1.44, so a penalty above 1 lowers both.
void CoherePipeline::applyRepetitionPenalty(std::vector<float>& scores, const std::vector<int64_t>& history,
                                            float penalty) {
  if (penalty == 1.0f || history.empty()) return;
  const std::set<int64_t> seen(history.begin(), history.end());
  for (int64_t id : seen) {
    // Ids outside the score range are ignored rather than indexed.
    if (id < 0 || id >= static_cast<int64_t>(scores.size())) continue;
    float& score = scores[static_cast<std::size_t>(id)];
    score = score >= 0.0f ? score / penalty : score * penalty;
  }
}

// Example with n = 3 and history [5, 7, 9, 5, 7]: the last two tokens [5, 7] match at i = 0, so 9
// is banned. n = 1 bans every token in the history.
void CoherePipeline::applyNoRepeatNgram(std::vector<float>& scores, const std::vector<int64_t>& history, int64_t n) {
  const auto length = static_cast<int64_t>(history.size());
  // With exactly n − 1 tokens the prefix exists but the loop finds no full n-gram, so nothing is
  // banned.
  if (n < 1 || length < n - 1) return;
  std::set<int64_t> banned;
  if (n == 1) {
    banned.insert(history.begin(), history.end());
  } else {
    const auto prefix = history.end() - (n - 1);
    for (int64_t i = 0; i + n <= length; ++i)
      if (std::equal(prefix, history.end(), history.begin() + i)) banned.insert(history[static_cast<std::size_t>(i + n - 1)]);
  }
  for (int64_t id : banned)
    if (id >= 0 && id < static_cast<int64_t>(scores.size())) scores[static_cast<std::size_t>(id)] = bannedScore;
}

}  // namespace tessaro
