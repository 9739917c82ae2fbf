#pragma once
// Splits a run of Chinese characters into words with the jieba word model:
// a Viterbi search over begin / middle / end / single states per character.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/JiebaHmmState.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmmTables.h"

namespace tessaro {

class MandarinJiebaHmm {
 public:
  explicit MandarinJiebaHmm(MandarinJiebaHmmTables tables) : tables_(std::move(tables)) {}

  // The states each state may follow, in the order ties are settled (first wins).
  static const std::array<std::array<JiebaHmmState, 2>, 4>& allowedPredecessors();

  // The words of the text in order; they concatenate to the text.
  std::vector<std::string> segment(std::string_view text) const;
  // The same over characters already split: the number of characters of each word.
  std::vector<std::size_t> wordLengths(const std::vector<std::string>& characters) const;

  const MandarinJiebaHmmTables& tables() const { return tables_; }

 private:
  // The search over n characters whose emission rows `emission(i)` gives.
  template <typename Emission>
  std::vector<std::size_t> search(std::size_t n, Emission emission) const;

  MandarinJiebaHmmTables tables_;
};

}  // namespace tessaro
