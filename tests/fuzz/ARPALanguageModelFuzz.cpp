// An ARPA language model file: any bytes give a model (never an exception or
// a crash), the same model whether the bytes arrive at once or in small reads,
// and every word it holds can be scored.
//
// The input's first byte sets the size of the small reads; the rest is the file.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/ARPALanguageModel.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SilentLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using tessaro::ARPALanguageModel;

// Equal bit for bit, so that a NaN read from the file compares equal to itself.
bool sameEntries(const ARPALanguageModel::WordMap<ARPALanguageModel::Entry>& a,
                 const ARPALanguageModel::WordMap<ARPALanguageModel::Entry>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [word, entry] : a) {
    const auto other = b.find(word);
    if (other == b.end() || std::memcmp(&entry.logProb, &other->second.logProb, sizeof(float)) != 0 ||
        std::memcmp(&entry.backoff, &other->second.backoff, sizeof(float)) != 0)
      return false;
  }
  return true;
}

bool sameModel(const ARPALanguageModel& a, const ARPALanguageModel& b) {
  if (!sameEntries(a.unigrams, b.unigrams) || a.bigrams.size() != b.bigrams.size()) return false;
  for (const auto& [first, seconds] : a.bigrams) {
    const auto other = b.bigrams.find(first);
    if (other == b.bigrams.end() || !sameEntries(seconds, other->second)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = tolvane::fuzz::silenceLog();
  (void)quiet;
  if (size == 0) return 0;
  const std::size_t readSize = 1 + data[0] % 64;
  std::string_view bytes = tolvane::fuzz::asText(data + 1, size - 1);

  const ARPALanguageModel whole = ARPALanguageModel::parse(bytes);
  const ARPALanguageModel pieces = ARPALanguageModel::read([&bytes, readSize](char* buffer, std::size_t capacity) {
    const std::size_t count = std::min({readSize, capacity, bytes.size()});
    if (count == 0) return count;
    std::memcpy(buffer, bytes.data(), count);
    bytes.remove_prefix(count);
    return count;
  });
  if (!sameModel(whole, pieces)) std::abort();

  for (const auto& [word, entry] : whole.unigrams) whole.score(word, std::nullopt);
  for (const auto& [first, seconds] : whole.bigrams)
    for (const auto& [second, entry] : seconds) whole.score(second, std::string_view(first));
  whole.score("", std::string_view("never-in-a-model"));
  return 0;
}
