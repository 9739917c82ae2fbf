#include "app/Refinement/CleanupGuard.h"

#include "app/Refinement/NumberValues.h"
#include "app/Refinement/UnicodeText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace tolvane::CleanupGuard {
namespace {

// A replacement spans at most this many tokens on either side.
constexpr std::size_t maxSubstitution = 4;

bool isTokenCharacter(UChar32 c) {
  return c == '.' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::string withoutApostrophes(std::string_view text) {
  std::string out(text);
  unicode::removeAll(out, "'");
  unicode::removeAll(out, "\u2019");
  return out;
}

class Walk {
public:
  Walk(const std::vector<std::string>& raw, const std::vector<std::string>& cleaned,
       const std::unordered_set<std::string>& dictionary)
      : r_(raw), c_(cleaned), d_(dictionary), run_(raw.size()) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (i == 0 || raw[i] != raw[i - 1]) runs_.push_back({0, 0});
      run_[i] = runs_.size() - 1;
      ++runs_.back().copies;
    }
  }

  bool legal() {
    const std::size_t n = r_.size();
    const std::size_t m = c_.size();
    std::size_t i = 0;
    std::size_t j = 0;
    while (true) {
      if (j == m) {
        for (; i < n; ++i)
          if (!drop(i)) return false;
        return true;
      }
      if (r_[i] == c_[j]) {
        ++i;
        ++j;
      } else if (drop(i)) {
        ++i;
      } else {
        switch (substitute(i, j)) {
          case Substitution::endsBoth: return true;
          case Substitution::none: return false;
          case Substitution::rejoined: break;
        }
      }
      if (i == n) return j == m;
    }
  }

private:
  enum class Substitution { none, rejoined, endsBoth };

  // Drops raw token i when it is a filler, or a copy of a word standing next
  // to an equal word while another copy of that run stays: a stutter loses
  // its extra copies, never the word itself ("had had" may become "had",
  // not nothing).
  bool drop(std::size_t i) {
    if (fillers().contains(r_[i])) return true;
    Run& run = runs_[run_[i]];
    if (run.dropped + 1 >= run.copies) return false;
    ++run.dropped;
    return true;
  }

  bool qualifies(std::size_t j, std::size_t d) const {
    for (std::size_t k = j; k < j + d; ++k)
      if (!d_.contains(c_[k]) && !NumberValues::isNumericToken(c_[k])) return false;
    return true;
  }

  // Numbers in the replacement must say what the replaced words said: a
  // number may change form ("two hundred" to "200") but never value.
  bool keepsNumbers(std::size_t i, std::size_t s, std::size_t j, std::size_t d) const {
    std::vector<std::string> written;
    for (std::size_t k = j; k < j + d; ++k)
      if (NumberValues::isNumericToken(c_[k])) written.push_back(c_[k]);
    if (written.empty()) return true;
    const std::vector<std::string> spoken(r_.begin() + static_cast<std::ptrdiff_t>(i),
                                          r_.begin() + static_cast<std::ptrdiff_t>(i + s));
    return NumberValues::in(written) == NumberValues::in(spoken);
  }

  // Fewest cleaned tokens first, then fewest raw tokens; the replacement must
  // be followed by the same token in both texts, or end both.
  Substitution substitute(std::size_t& i, std::size_t& j) const {
    const std::size_t n = r_.size();
    const std::size_t m = c_.size();
    for (std::size_t d = 1; d <= maxSubstitution && d <= m - j; ++d) {
      if (!qualifies(j, d)) continue;
      for (std::size_t s = 1; s <= maxSubstitution && i + s <= n; ++s) {
        if (i + s == n && j + d == m) {
          if (keepsNumbers(i, s, j, d)) return Substitution::endsBoth;
          continue;
        }
        if (i + s < n && j + d < m && r_[i + s] == c_[j + d] && keepsNumbers(i, s, j, d)) {
          i += s;
          j += d;
          return Substitution::rejoined;
        }
      }
    }
    return Substitution::none;
  }

  // A maximal stretch of equal raw tokens, and how many of them were dropped.
  struct Run {
    std::size_t copies;
    std::size_t dropped;
  };

  const std::vector<std::string>& r_;
  const std::vector<std::string>& c_;
  const std::unordered_set<std::string>& d_;
  std::vector<std::size_t> run_;  // the run of each raw token
  std::vector<Run> runs_;
};

}  // namespace

const std::unordered_set<std::string>& fillers() {
  static const std::unordered_set<std::string> set = {"um", "uh", "erm", "eh", "hmm", "mmm", "uhh", "umm", "ah", "er"};
  return set;
}

std::vector<std::string> tokenize(std::string_view text) {
  const std::string lower = unicode::composed(unicode::lowercased(withoutApostrophes(text)));
  std::vector<std::string> tokens;
  std::string piece;
  auto finish = [&] {
    const auto first = piece.find_first_not_of('.');
    if (first != std::string::npos) {
      const auto last = piece.find_last_not_of('.');
      tokens.push_back(piece.substr(first, last - first + 1));
    }
    piece.clear();
  };
  int32_t i = 0;
  const auto length = static_cast<int32_t>(lower.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(lower.data());
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && isTokenCharacter(c))
      piece.append(lower, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    else
      finish();
  }
  finish();
  return tokens;
}

bool isLegal(const std::string& raw, const std::string& cleaned, const std::vector<std::string>& dictionary) {
  const std::vector<std::string> r = tokenize(raw);
  const std::vector<std::string> c = tokenize(cleaned);
  if (c.empty()) {
    for (const std::string& token : r)
      if (!fillers().contains(token)) return false;
    return true;
  }
  std::unordered_set<std::string> terms;
  for (const std::string& entry : dictionary)
    for (std::string& token : tokenize(entry)) terms.insert(std::move(token));
  if (r.empty()) return false;
  return Walk(r, c, terms).legal();
}

std::string verified(const std::string& raw, const std::string& cleaned, const std::vector<std::string>& dictionary) {
  return isLegal(raw, cleaned, dictionary) ? cleaned : raw;
}

}  // namespace tolvane::CleanupGuard
