#pragma once
// A unigram and bigram word language model read from an ARPA back-off file,
// holding natural-log probabilities, for the CTC prefix beam search.
//
// The file, UTF-8 text, is read line by line in 64 KiB reads:
//   \data\             (optional; its "ngram N=count" lines are read past)
//   \1-grams:          log10 probability, word, optional log10 back-off
//   \2-grams:          log10 probability, first word, second word, optional back-off
//   (higher orders are read past)
//   \end\              (optional; nothing after it is read)
// Fields are separated by any run of spaces and tabs. A data line whose
// probability is not a number, or that is not UTF-8, is skipped with a
// warning; a back-off that is not a number counts as 0.
//
// A model is a value; reading it from several threads at once is safe.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessaro {

class AppLogger;

struct ARPALanguageModel {
  struct Entry {
    float logProb = 0;  // natural log
    float backoff = 0;  // natural log; 0 when the file gives none
    bool operator==(const Entry&) const = default;
  };

  // Hashes std::string and std::string_view alike, so lookups need no copy.
  struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
  };
  template <typename Value>
  using WordMap = std::unordered_map<std::string, Value, WordHash, std::equal_to<>>;

  // ln 10: the file stores base-10 logarithms.
  static constexpr float log10ToNat = 2.3025851f;
  // Natural-log probability of a word the model does not know (about ln 1e-10).
  static constexpr float unkLogProb = -23.026f;
  static constexpr std::size_t chunkSize = 65536;

  WordMap<Entry> unigrams;
  WordMap<WordMap<Entry>> bigrams;  // first word → second word → entry

  // Throws ARPAError: cannotOpen when the file cannot be opened for reading,
  // cannotRead when a read fails part-way.
  static ARPALanguageModel load(const std::filesystem::path& file);

  // The model in the bytes of an ARPA file. Never throws (beyond running out
  // of memory): whatever the bytes, the result is a model.
  static ARPALanguageModel parse(std::string_view bytes);

  // The bigram's probability when the pair is known; otherwise the previous
  // word's back-off (0 when there is none or it is unknown) plus the word's
  // unigram probability, or plus unkLogProb for an unknown word.
  float score(std::string_view word, std::optional<std::string_view> prev) const;

  // Category "ARPALanguageModel".
  static const AppLogger& logger();

  // Reads lines from `readChunk`, which fills up to `capacity` bytes at
  // `buffer` and returns how many it wrote (0 at the end). Used by load and
  // parse; public for readers of other sources.
  using ChunkReader = std::function<std::size_t(char* buffer, std::size_t capacity)>;
  static ARPALanguageModel read(const ChunkReader& readChunk);
};

}  // namespace tessaro
