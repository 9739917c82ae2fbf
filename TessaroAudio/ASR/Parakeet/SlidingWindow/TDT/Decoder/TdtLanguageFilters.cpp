// The language filter and the French blocklist of the decoder's decisions.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV3.h"

#include "TessaroAudio/Shared/TokenLanguageFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

// Removes every copy of the word-start marker. Searching resumes at the same position, because
// erasing shifts the following text into it.
std::string withoutWordMarkers(std::string text) {
  const std::string_view marker = TokenLanguageFilter::wordStartMarker;
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) text.erase(at, marker.size());
  return text;
}

// The vocabulary is keyed by int, so ids outside int range and ids with no entry both give null.
const std::string* textOf(const TokenVocabulary& vocabulary, int64_t id) {
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return nullptr;
  auto it = vocabulary.find(static_cast<int>(id));
  return it == vocabulary.end() ? nullptr : &it->second;
}

}  // namespace

void TdtDecoderV3::tokenLanguageFilter(int64_t& label, float& score, const std::optional<std::vector<int64_t>>& topKIds,
                                       const std::optional<std::vector<float>>& topKLogits,
                                       std::optional<Language> language, const TokenVocabulary* vocabulary,
                                       int64_t blankId) {
  // Blank, a missing language, vocabulary or top-K list, or an empty list or vocabulary leaves the
  // decision unchanged.
  if (label == blankId || !language || vocabulary == nullptr || !topKIds || !topKLogits) return;
  if (topKIds->empty() || vocabulary->empty()) return;
  const std::string* text = textOf(*vocabulary, label);
  if (text == nullptr) return;
  const Script wanted = script(*language);
  const std::string cleaned = withoutWordMarkers(*text);
  // Text made only of markers, or text already in the wanted script, is kept.
  if (cleaned.empty() || TokenLanguageFilter::matches(cleaned, wanted)) return;

  // Ids beyond int cannot name a vocabulary entry; they stay unmatched.
  std::vector<int> ids;
  ids.reserve(topKIds->size());
  for (int64_t id : *topKIds)
    ids.push_back(id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max() ? std::numeric_limits<int>::min()
                                                                                               : static_cast<int>(id));
  const auto candidate = TokenLanguageFilter::filterTopK(ids, *topKLogits, *vocabulary, wanted);
  // If no top-K candidate fits the script, the original label and score stand.
  if (!candidate) return;
  label = candidate->tokenId;
  // The replacement score is clamped the same way as the decoder's own confidences.
  score = std::isfinite(candidate->probability) ? std::clamp(candidate->probability, 0.0f, 1.0f) : 0.0f;
}

// A function-local static, built once on first use.
const std::unordered_set<int64_t>& TdtDecoderV3::englishBlocklistIds() {
  static const std::unordered_set<int64_t> ids{
      506,  1502, 575,  1976, 2530, 1180, 3247, 1868, 1050, 7603, 1974, 5831, 1647, 3109, 924,
      4020, 4250, 1714, 4908, 4223, 6167, 2783, 4396, 3357, 4611, 3470, 6843, 4333, 4980, 1491,
      3592, 2681, 1960, 547,  2336, 750,  1842, 3285, 3629, 1103, 4384, 1535, 4421, 5726};
  return ids;
}

void TdtDecoderV3::applyEnglishBlocklist(int64_t& label, float& score, std::span<const int64_t> topKIds,
                                         std::span<const float> topKLogits, const TokenVocabulary& vocabulary,
                                         int64_t blankId) {
  const auto& blocked = englishBlocklistIds();
  // Only a blocklisted, non-blank label is replaced.
  if (label == blankId || !blocked.contains(label)) return;
  // Only the first n entries, where both lists have a value, are candidates.
  const std::size_t n = std::min(topKIds.size(), topKLogits.size());
  if (n == 0) return;

  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < n; ++i) {
    const int64_t id = topKIds[i];
    if (id == blankId || blocked.contains(id)) continue;
    const std::string* text = textOf(vocabulary, id);
    if (text == nullptr) continue;
    const std::string cleaned = withoutWordMarkers(*text);
    // Ids with no vocabulary text are skipped. Text that is empty after removing markers is
    // allowed, and any other text must be Latin.
    if (!cleaned.empty() && !TokenLanguageFilter::matches(cleaned, Script::latin)) continue;
    // The highest logit wins, and on a tie the earlier entry is kept.
    if (!best || topKLogits[i] > topKLogits[*best]) best = i;
  }
  if (!best) return;

  // Softmax over the whole logit list.
  const float top = *std::max_element(topKLogits.begin(), topKLogits.end());
  float sum = 0;
  for (float logit : topKLogits) sum += std::exp(logit - top);
  label = topKIds[*best];
  score = sum > 0 ? std::exp(topKLogits[*best] - top) / sum : 0.0f;
}

}  // namespace tessaro
