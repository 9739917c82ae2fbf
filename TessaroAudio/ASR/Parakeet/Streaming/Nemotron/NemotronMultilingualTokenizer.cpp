/*
 * Decodes token ids to text while pulling out the language tags, and uses ICU grapheme clusters to
 * decide whether a piece really is wrapped in angle brackets. The path constructor delegates to
 * the one taking a ready Tokenizer. decode sends tag ids to stripAngleBrackets and every other id
 * to the base tokenizer's spacing. It then trims with Tokenizer::finishText and collapses the
 * remaining space runs.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualTokenizer.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace tessaro {

namespace {

// The first and the last user-perceived character (extended grapheme
// cluster) of `text`, as UTF-8 byte ranges, when it has at least two.
struct OuterClusters {
  std::string first;
  std::string last;
};

// Converts to UTF-16 for ICU. following(0) gives the end of the first cluster and
// preceding(length) the start of the last one. A single cluster such as "<" gives lastStart 0 <
// firstEnd 1 and is rejected. Empty text yields DONE. If creating the break iterator fails, the
// result is also nullopt, so the caller leaves the text unchanged.
std::optional<OuterClusters> outerClusters(std::string_view text) {
  const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return std::nullopt;
  clusters->setText(unicode);
  const int32_t firstEnd = clusters->following(0);
  const int32_t lastStart = clusters->preceding(unicode.length());
  if (firstEnd == icu::BreakIterator::DONE || lastStart == icu::BreakIterator::DONE || lastStart < firstEnd)
    return std::nullopt;
  OuterClusters outer;
  unicode.tempSubStringBetween(0, firstEnd).toUTF8String(outer.first);
  unicode.tempSubStringBetween(lastStart, unicode.length()).toUTF8String(outer.last);
  return outer;
}

// Collapses every run of two or more spaces to one.
std::string collapseSpaceRuns(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  for (char c : text)
    if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed.push_back(c);
  return collapsed;
}

}  // namespace

NemotronMultilingualTokenizer::NemotronMultilingualTokenizer(const std::filesystem::path& vocabPath,
                                                             std::set<std::int64_t> langTagTokenIds)
    : NemotronMultilingualTokenizer(Tokenizer(vocabPath), std::move(langTagTokenIds)) {}

NemotronMultilingualTokenizer::NemotronMultilingualTokenizer(Tokenizer base, std::set<std::int64_t> langTagTokenIds)
    : base_(std::move(base)), langTagTokenIds_(std::move(langTagTokenIds)) {}

NemotronMultilingualDecoded NemotronMultilingualTokenizer::decode(std::span<const std::int64_t> ids) const {
  NemotronMultilingualDecoded decoded;
  std::string spaced;
  for (std::int64_t id : ids) {
    // Every tag id is kept out of the text. Only the first tag that has a piece sets the language;
    // a tag without a piece lets a later tag set it.
    if (langTagTokenIds_.contains(id)) {
      if (!decoded.detectedLanguage)
        if (const auto piece = base_.piece(id)) decoded.detectedLanguage = stripAngleBrackets(*piece);
      continue;
    }
    base_.appendSpacedPiece(spaced, id);
  }
  // Trimmed first, then collapsed: a run at either end is gone before collapsing.
  decoded.text = collapseSpaceRuns(Tokenizer::finishText(spaced));
  return decoded;
}

std::optional<std::int64_t> NemotronMultilingualTokenizer::langTagTokenId(std::string_view languageCode) const {
  // Scans the tag set in ascending id order, so the lowest id whose piece matches wins.
  const std::string tag = "<" + std::string(languageCode) + ">";
  for (std::int64_t id : langTagTokenIds_) {
    const auto piece = base_.piece(id);
    if (piece && *piece == tag) return id;
  }
  return std::nullopt;
}

std::string NemotronMultilingualTokenizer::stripAngleBrackets(std::string_view text) {
  // The cheap byte test runs first, so ICU is only involved for candidate pieces.
  if (text.empty() || text.front() != '<' || text.back() != '>') return std::string(text);
  // A bracket carrying a combining mark is another character, not a bracket.
  const auto outer = outerClusters(text);
  if (!outer || outer->first != "<" || outer->last != ">") return std::string(text);
  // Both outer clusters have been proven to be the one-byte "<" and ">", so dropping one byte at
  // each end is exact: "<en>" gives "en" and "<>" gives "".
  return std::string(text.substr(1, text.size() - 2));
}

}  // namespace tessaro
