#pragma once
// The LuxTTS phoneme vocabulary ("tokens.txt" in the voice's model folder)
// and the mapping of a phoneme string to token ids. An immutable value once
// built: use it from any thread at once.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

class LuxTtsTokenizer {
public:
  // Reads "symbol<TAB>id" lines (line feeds between them, empty lines
  // skipped). Throws LuxTtsError::tokenizerFailed for an unreadable file, a
  // malformed line, a duplicate symbol or a missing pad symbol "_"; nothing
  // partial is kept.
  explicit LuxTtsTokenizer(const std::filesystem::path& tokensFile);

  // One id per Unicode scalar of the string, in order. Scalars missing from
  // the vocabulary are skipped and named once each, sorted, in one warning.
  // Never fails.
  std::vector<int> tokenIds(std::string_view phonemes) const;

  // Each symbol looked up whole; missing ones are dropped silently.
  std::vector<int> tokenIds(const std::vector<std::string>& tokens) const;

  const std::unordered_map<std::string, int>& tokenToId() const { return tokenToId_; }
  int padId() const { return padId_; }

private:
  std::unordered_map<std::string, int> tokenToId_;
  int padId_ = 0;
};

}  // namespace tessaro
