#pragma once
// Chinese text to the Kokoro voice's Mandarin phoneme string: one bopomofo
// token per syllable, punctuation and text without a reading passed through.
// Numbers are spelled out, full-width punctuation folded, the text is cut by
// the user's lexicon, the phrase dictionary and the jieba model, polyphones
// are resolved by the optional g2pW model, and each stretch of syllables gets
// erhua, tone sandhi and bopomofo spelling.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinCustomLexicon.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmm.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinDict.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinNormalizer.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPolyphoneDisambiguator.h"

namespace tessaro {

class MandarinG2P {
 public:
  // One piece of the cut text.
  struct Pinyin {
    std::vector<std::string> readings;  // tone-marked pinyin
    std::size_t hanziCount = 0;         // characters they cover
    bool operator==(const Pinyin&) const = default;
  };
  struct Syllables {
    std::vector<MandarinPinyinNormalizer::Syllable> syllables;
    bool operator==(const Syllables&) const = default;
  };
  struct Punctuation {
    std::string text;  // one character
    bool operator==(const Punctuation&) const = default;
  };
  struct Literal {
    std::string text;
    bool operator==(const Literal&) const = default;
  };
  struct BopomofoOverride {
    std::string text;  // a ready token
    bool operator==(const BopomofoOverride&) const = default;
  };
  using Segment = std::variant<Pinyin, Syllables, Punctuation, Literal, BopomofoOverride>;

  struct PolyphoneTarget {
    std::size_t segmentIdx;  // the one-character Pinyin segment holding the default reading
    std::size_t charPos;     // the character's position in the normalized text
    bool operator==(const PolyphoneTarget&) const = default;
  };

  struct SegmentResult {
    std::vector<Segment> segments;
    std::vector<PolyphoneTarget> targets;
  };

  // The dictionary is shared read-only data; the model and the disambiguator
  // are optional. Without the model every unmatched character is a word;
  // without the disambiguator every character takes its first reading.
  MandarinG2P(std::shared_ptr<const MandarinPinyinDict> dict, std::shared_ptr<const MandarinJiebaHmm> jiebaHmm,
              std::shared_ptr<MandarinPolyphoneDisambiguator> g2pw);
  MandarinG2P(std::shared_ptr<const MandarinPinyinDict> dict, MandarinCustomLexicon customLexicon);

  const MandarinCustomLexicon& customLexicon() const { return customLexicon_; }
  // Applies to the following calls.
  void setCustomLexicon(MandarinCustomLexicon lexicon) { customLexicon_ = std::move(lexicon); }

  // Throws VoridiRizError::inputProcessingFailed for text that is empty after
  // normalization or gives no output. Safe on several threads at once as long
  // as nobody sets the lexicon meanwhile.
  std::string phonemize(std::string_view text) const;

  SegmentResult segment(const std::vector<std::string>& characters) const;

  // Folds full-width punctuation, collapses white space runs to one space, trims.
  static std::string normalizeText(std::string_view text);
  // True when any scalar is a CJK ideograph or 〇.
  static bool looksLikeHanzi(std::string_view text);

  const MandarinPinyinDict& dict() const { return *dict_; }

 private:
  void flushPending(std::vector<MandarinPinyinNormalizer::Syllable>& pending, std::string& output) const;

  std::shared_ptr<const MandarinPinyinDict> dict_;
  std::shared_ptr<const MandarinJiebaHmm> jiebaHmm_;
  std::shared_ptr<MandarinPolyphoneDisambiguator> g2pw_;
  MandarinCustomLexicon customLexicon_;
  AppLogger logger_;
};

}  // namespace tessaro
