// A set of compiled PCRE2 patterns that benchmarks run as the outside peer of
// our own regex passes: compiled once (JIT where available), freed on scope exit.
#pragma once

#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

class Pcre2PatternSet {
 public:
  // Throws std::invalid_argument naming the first pattern that does not compile.
  Pcre2PatternSet(const std::vector<std::string>& patterns, uint32_t options) {
    for (const std::string& pattern : patterns) {
      int error = 0;
      PCRE2_SIZE errorOffset = 0;
      pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), PCRE2_ZERO_TERMINATED, options,
                                       &error, &errorOffset, nullptr);
      if (!code) {
        release();
        throw std::invalid_argument("pattern does not compile: " + pattern);
      }
      pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
      codes_.push_back(code);
    }
    data_ = pcre2_match_data_create(16, nullptr);
  }
  ~Pcre2PatternSet() { release(); }
  Pcre2PatternSet(const Pcre2PatternSet&) = delete;
  Pcre2PatternSet& operator=(const Pcre2PatternSet&) = delete;

  // Counts the non-overlapping matches of every pattern over the whole text.
  std::size_t matchAll(const std::string& text, uint32_t matchOptions = 0) {
    std::size_t matches = 0;
    for (pcre2_code* code : codes_) {
      PCRE2_SIZE offset = 0;
      while (offset <= text.size() && pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), offset,
                                                  matchOptions, data_, nullptr) >= 0) {
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data_);
        ++matches;
        offset = vector[1] > vector[0] ? vector[1] : vector[0] + 1;
      }
    }
    return matches;
  }

 private:
  void release() {
    if (data_) pcre2_match_data_free(data_);
    data_ = nullptr;
    for (pcre2_code* code : codes_) pcre2_code_free(code);
    codes_.clear();
  }

  std::vector<pcre2_code*> codes_;
  pcre2_match_data* data_ = nullptr;
};

}  // namespace bench
