/*
 * Turns Chinese text into a phoneme string in two passes. segment walks the characters and,
 * through Cutter, emits typed segments: punctuation, ASCII literals, custom lexicon matches, the
 * longest dictionary phrases, and runs of the remaining characters. The jieba model, or one
 * character per word without it, splits those runs into words. Each single character with several
 * readings is recorded as a target. phonemize lets g2pW replace the targets' segments, then
 * gathers consecutive syllables so that erhua and tone sandhi see the whole stretch before
 * spelling. Any text piece first flushes the syllables gathered so far.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinG2P.h"

#include <unordered_map>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBopomofoMap.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinErhua.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinNumberNormalizer.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPolyphoneCatalog.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinToneSandhi.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

namespace tessaro {

namespace {

using Syllable = MandarinPinyinNormalizer::Syllable;

AppLogger makeLogger() { return AppLogger(std::string(AppLogger::packageSubsystem) + ".TTS", "MandarinG2P"); }

// The working state of one cut: segments, targets, the literal buffer and the
// waiting run of characters to read.
class Cutter {
 public:
  Cutter(const MandarinPinyinDict& dict, const MandarinJiebaHmm* hmm, const std::vector<std::string>& characters)
      : dict_(dict), hmm_(hmm), characters_(characters) {}

  // The field is public so that segment can move it out when the cut is done.
  MandarinG2P::SegmentResult result;

  void addToLiteral(const std::string& character) { literal_ += character; }

  // runStart_ is set only when a run begins, so the positions added after it must be consecutive.
  // segment ensures this by flushing the run before it emits any other piece.
  void addToRun(std::size_t position) {
    if (runLength_ == 0) runStart_ = position;
    ++runLength_;
  }

  void flushLiteral() {
    if (literal_.empty()) return;
    result.segments.emplace_back(MandarinG2P::Literal{std::move(literal_)});
    literal_.clear();
  }

  void flushRun() {
    if (runLength_ == 0) return;
    // The literal is flushed first because its text came before the run, which keeps the segments
    // in text order.
    flushLiteral();
    const std::vector<std::string> run(characters_.begin() + std::ptrdiff_t(runStart_),
                                       characters_.begin() + std::ptrdiff_t(runStart_ + runLength_));
    std::vector<std::size_t> lengths;
    if (hmm_ != nullptr) {
      lengths = hmm_->wordLengths(run);
    } else {
      lengths.assign(run.size(), 1);
    }
    std::size_t offset = 0;
    for (const std::size_t length : lengths) {
      readWord(run, offset, length);
      offset += length;
    }
    // Only the length is reset; the next addToRun sets runStart_ again.
    runLength_ = 0;
  }

  template <typename Piece>
  void append(Piece piece) {
    result.segments.emplace_back(std::in_place_type<Piece>, std::move(piece));
  }

 private:
  // A multi-character word takes its phrase reading when the dictionary has one. Otherwise, and
  // for one-character words, each character is looked up by its first scalar. A character with no
  // reading becomes its own Literal. A character with several readings takes the first one and is
  // recorded as a target, with the index its segment is about to take and its position in the
  // whole text (runStart_ + offset + j).
  void readWord(const std::vector<std::string>& run, std::size_t offset, std::size_t length) {
    if (length > 1) {
      std::string word;
      for (std::size_t k = 0; k < length; ++k) word += run[offset + k];
      const auto phrase = dict_.phrases().find(word);
      if (phrase != dict_.phrases().end()) {
        append(MandarinG2P::Pinyin{phrase->second, length});
        return;
      }
    }
    for (std::size_t j = 0; j < length; ++j) {
      const std::string& character = run[offset + j];
      const auto single = dict_.singles().find(uint32_t(MandarinText::firstScalar(character)));
      if (single == dict_.singles().end() || single->second.empty()) {
        append(MandarinG2P::Literal{character});
        continue;
      }
      if (single->second.size() > 1) {
        result.targets.push_back({result.segments.size(), runStart_ + offset + j});
      }
      append(MandarinG2P::Pinyin{{single->second.front()}, 1});
    }
  }

  const MandarinPinyinDict& dict_;
  const MandarinJiebaHmm* hmm_;
  const std::vector<std::string>& characters_;
  std::string literal_;
  std::size_t runStart_ = 0;
  std::size_t runLength_ = 0;
};

// Syllables of a lexicon word become one segment, bopomofo texts another.
void appendLexiconTokens(Cutter& cutter, const std::vector<MandarinCustomLexicon::Token>& tokens) {
  // Consecutive syllable tokens are gathered into one Syllables segment, and consecutive bopomofo
  // texts are joined into one Literal. Switching kinds flushes the other buffer, which keeps the
  // order. For example, [yin2, @ㄣ4, hao3] gives Syllables, Literal, Syllables. As a Literal, a
  // bopomofo text is output unchanged and bypasses sandhi.
  std::vector<Syllable> syllables;
  std::string text;
  for (const auto& token : tokens) {
    if (const auto* syllable = std::get_if<Syllable>(&token)) {
      if (!text.empty()) cutter.append(MandarinG2P::Literal{std::move(text)});
      text.clear();
      syllables.push_back(*syllable);
    } else {
      if (!syllables.empty()) cutter.append(MandarinG2P::Syllables{std::move(syllables)});
      syllables.clear();
      text += std::get<MandarinCustomLexicon::Bopomofo>(token).text;
    }
  }
  if (!syllables.empty()) cutter.append(MandarinG2P::Syllables{std::move(syllables)});
  if (!text.empty()) cutter.append(MandarinG2P::Literal{std::move(text)});
}

// Every target value is in allowedPunctuation, so after folding, segment treats these marks as
// Punctuation.
const std::unordered_map<char32_t, std::string>& foldedPunctuation() {
  static const std::unordered_map<char32_t, std::string> table{
      {0xFF0C, ","},      {0x3001, ","},      {0x3002, "."},      {0xFF01, "!"},      {0xFF1F, "?"},
      {0xFF1B, ";"},      {0xFF1A, ":"},      {0xFF08, "("},      {0xFF09, ")"},      {0xFF0F, "/"},
      {0x300C, "\u201C"}, {0x300E, "\u201C"}, {0x300D, "\u201D"}, {0x300F, "\u201D"},
  };
  return table;
}

}  // namespace

MandarinG2P::MandarinG2P(std::shared_ptr<const MandarinPinyinDict> dict,
                         std::shared_ptr<const MandarinJiebaHmm> jiebaHmm,
                         std::shared_ptr<MandarinPolyphoneDisambiguator> g2pw)
    : dict_(std::move(dict)), jiebaHmm_(std::move(jiebaHmm)), g2pw_(std::move(g2pw)), logger_(makeLogger()) {}

// This constructor leaves the jieba model and the disambiguator null, so runs are cut one
// character per word and polyphones take their first reading.
MandarinG2P::MandarinG2P(std::shared_ptr<const MandarinPinyinDict> dict, MandarinCustomLexicon customLexicon)
    : dict_(std::move(dict)), customLexicon_(std::move(customLexicon)), logger_(makeLogger()) {}

// A run of white space becomes one space only after some output exists, so leading white space
// drops out and the final trim removes a trailing space. Folding applies only to single-scalar
// characters. Example: "  你好，  世界 " becomes "你好, 世界".
std::string MandarinG2P::normalizeText(std::string_view text) {
  std::string out;
  bool inWhiteSpace = false;
  for (const std::string& character : MandarinText::characters(text)) {
    const char32_t first = MandarinText::firstScalar(character);
    if (MandarinText::isWhiteSpace(first)) {
      if (!inWhiteSpace && !out.empty()) out += ' ';
      inWhiteSpace = true;
      continue;
    }
    inWhiteSpace = false;
    const auto folded =
        MandarinText::isSingleScalar(character) ? foldedPunctuation().find(first) : foldedPunctuation().end();
    out += folded == foldedPunctuation().end() ? character : folded->second;
  }
  return MandarinText::trimmed(out, MandarinText::isWhiteSpace);
}

bool MandarinG2P::looksLikeHanzi(std::string_view text) {
  for (const char32_t c : MandarinText::scalars(text)) {
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0x20000 && c <= 0x2FA1F) || (c >= 0x30000 && c <= 0x3134F) || c == 0x3007) {
      return true;
    }
  }
  return false;
}

// At each position the checks run in this order: punctuation or ASCII, then the user lexicon, then
// dictionary phrases from the longest down to two characters. If none matches, the character joins
// the pending run. So the user lexicon beats the dictionary, and a phrase found here is never
// re-cut by jieba.
MandarinG2P::SegmentResult MandarinG2P::segment(const std::vector<std::string>& characters) const {
  Cutter cutter(*dict_, jiebaHmm_.get(), characters);
  const auto& punctuation = MandarinBopomofoMap::allowedPunctuation();
  // The bound is at least 2, so a two-character phrase is always tried even if the dictionary
  // reports a smaller maximum.
  const std::size_t longestPhrase = std::size_t(std::max(dict_->maxPhraseCharCount(), 2));
  const std::size_t n = characters.size();
  std::size_t i = 0;
  while (i < n) {
    const std::string& c = characters[i];
    const bool isPunctuation = punctuation.contains(c);
    // ASCII characters that are not kept punctuation collect in the literal buffer. They close the
    // pending run first so the order is kept.
    if (isPunctuation || MandarinText::firstScalar(c) < 0x80) {
      cutter.flushRun();
      if (isPunctuation) {
        cutter.flushLiteral();
        cutter.append(Punctuation{c});
      } else {
        cutter.addToLiteral(c);
      }
      ++i;
      continue;
    }
    if (auto match = customLexicon_.longestMatch(characters, i)) {
      cutter.flushRun();
      cutter.flushLiteral();
      appendLexiconTokens(cutter, match->tokens);
      i += match->length;
      continue;
    }
    bool matchedPhrase = false;
    if (n - i >= 2) {
      // The length starts at 2 or more and the loop stops at 2, so the unsigned counter never
      // wraps around.
      for (std::size_t length = std::min(longestPhrase, n - i); length >= 2; --length) {
        std::string candidate;
        for (std::size_t k = 0; k < length; ++k) candidate += characters[i + k];
        const auto phrase = dict_->phrases().find(candidate);
        if (phrase == dict_->phrases().end()) continue;
        cutter.flushRun();
        cutter.flushLiteral();
        cutter.append(Pinyin{phrase->second, length});
        i += length;
        matchedPhrase = true;
        break;
      }
    }
    if (matchedPhrase) continue;
    cutter.addToRun(i);
    ++i;
  }
  // flushRun already flushes the literal before the run. The last flushLiteral catches ASCII text
  // that ends the input with no run after it.
  cutter.flushRun();
  cutter.flushLiteral();
  return std::move(cutter.result);
}

void MandarinG2P::flushPending(std::vector<Syllable>& pending, std::string& output) const {
  if (pending.empty()) return;
  // Erhua runs before sandhi, so sandhi sees the merged syllables. A syllable that cannot be
  // spelled is logged and skipped rather than failing the whole call.
  MandarinErhua::merge(pending);
  MandarinToneSandhi::apply(pending);
  for (const Syllable& syllable : pending) {
    const auto token = MandarinBopomofoMap::encode(syllable.base, syllable.tone, syllable.erhua);
    if (token) {
      output += *token;
    } else {
      logger_.warning("Mandarin G2P dropped untranslatable syllable '" + syllable.base + std::to_string(syllable.tone) +
                      "'");
    }
  }
  pending.clear();
}

std::string MandarinG2P::phonemize(std::string_view text) const {
  // Numbers are spelled out before punctuation folding and white space collapsing.
  const std::string normalized = normalizeText(MandarinNumberNormalizer::normalize(text));
  if (normalized.empty()) throw VoridiRizError::inputProcessingFailed("(empty input)");
  const std::vector<std::string> characters = MandarinText::characters(normalized);
  SegmentResult cut = segment(characters);

  // Positions index the same characters vector that segment used, so each label maps back to its
  // target through charPos. A target the disambiguator returns no label for keeps the first
  // reading from the dictionary.
  if (g2pw_ && !cut.targets.empty()) {
    std::vector<int> positions;
    positions.reserve(cut.targets.size());
    for (const auto& target : cut.targets) positions.push_back(int(target.charPos));
    try {
      const std::map<int, std::string> chosen = g2pw_->disambiguate(characters, positions);
      for (const auto& target : cut.targets) {
        const auto label = chosen.find(int(target.charPos));
        if (label == chosen.end()) continue;
        // The override is a text piece, so in the loop below it ends the pending stretch, and its
        // text is appended as it is.
        cut.segments[target.segmentIdx] = BopomofoOverride{MandarinPolyphoneCatalog::toneDigitForm(label->second)};
      }
    } catch (const std::exception& error) {
      logger_.warning(std::string("g2pW disambiguation failed (") + error.what() +
                      ") \u2014 falling back to dict pick");
    } catch (...) {
      logger_.warning("g2pW disambiguation failed (unknown error) \u2014 falling back to dict pick");
    }
  }

  std::string output;
  std::vector<Syllable> pending;
  // Pinyin and Syllables segments only add to pending. Every other kind flushes pending first and
  // then appends its text, which the requires check finds on Punctuation, Literal and
  // BopomofoOverride.
  for (const Segment& segment : cut.segments) {
    if (const auto* pinyin = std::get_if<Pinyin>(&segment)) {
      for (const std::string& reading : pinyin->readings)
        pending.push_back(MandarinPinyinNormalizer::normalize(reading));
    } else if (const auto* syllables = std::get_if<Syllables>(&segment)) {
      pending.insert(pending.end(), syllables->syllables.begin(), syllables->syllables.end());
    } else {
      flushPending(pending, output);
      std::visit(
          [&output](const auto& piece) {
            if constexpr (requires { piece.text; }) output += piece.text;
          },
          segment);
    }
  }
  flushPending(pending, output);
  // Output can be empty when every syllable was dropped as unspellable and no text piece was
  // appended.
  if (output.empty()) {
    throw VoridiRizError::inputProcessingFailed("Mandarin G2P produced no phonemes for input '" + std::string(text) +
                                                "'");
  }
  return output;
}

}  // namespace tessaro
