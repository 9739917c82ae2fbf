#pragma once
// The neural fall-back of the English phonemizers: one word in, its phoneme
// symbols out, or nothing when this phonemizer has no answer for it.

#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class WordPhonemizer {
public:
  virtual ~WordPhonemizer() = default;
  // May throw when the phonemizer's models cannot be used.
  virtual std::optional<std::vector<std::string>> phonemize(const std::string& word) = 0;
};

}  // namespace tessaro
