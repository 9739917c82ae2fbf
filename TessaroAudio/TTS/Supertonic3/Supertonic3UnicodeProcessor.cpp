/*
 * Converts text into fixed-width id rows for the Supertonic-3 models. preprocess() applies NFKD,
 * strips emoji and decorative symbols, rewrites punctuation and a few expressions, collapses and
 * trims white space, and adds a period when no closing mark ends the text. It then wraps the
 * result in "<lang>" tags. encode() checks each language, runs preprocess(), and passes the
 * prepared strings to encodePrepared(), which looks each scalar up in the indexer table read by
 * load() and builds masks with mask(). The only shared state is the process-wide compiled regex
 * patterns and the normalizer, each created on first use.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3UnicodeProcessor.h"

#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Constants.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"

#include <nlohmann/json.hpp>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tessaro {
namespace {

// Width of every id row and mask row; longer prepared texts are cut to this many scalars.
constexpr int64_t kPositions = Supertonic3Constants::textTFixed;

// Emoji and pictographs, removed whole.
constexpr std::array<std::pair<UChar32, UChar32>, 8> kEmojiRanges{{{0x1F300, 0x1F64F},
                                                                  {0x1F680, 0x1F6FF},
                                                                  {0x1F700, 0x1F7FF},
                                                                  {0x1F800, 0x1F9FF},
                                                                  {0x1FA00, 0x1FAFF},
                                                                  {0x2600, 0x26FF},
                                                                  {0x2700, 0x27BF},
                                                                  {0x1F1E6, 0x1F1FF}}};

// Applied in this order, each to the whole text.
constexpr std::array<std::pair<const char*, const char*>, 17> kSymbolReplacements{{
    {"\u2013", "-"}, {"\u2011", "-"}, {"\u2014", "-"}, {"_", " "},   {"\u201C", "\""}, {"\u201D", "\""},
    {"\u2018", "'"}, {"\u2019", "'"}, {"\u00B4", "'"}, {"`", "'"},   {"[", " "},       {"]", " "},
    {"|", " "},      {"/", " "},      {"#", " "},      {"\u2192", " "}, {"\u2190", " "},
}};
// Removed outright, with nothing put in their place.
constexpr std::array<const char*, 5> kDecorativeSymbols{"\u2665", "\u2606", "\u2661", "\u00A9", "\\"};
// Matched literally and case-sensitively, so "E.g.," is left alone; "@" gains a space on each
// side, and any doubled spaces this makes are collapsed later.
constexpr std::array<std::pair<const char*, const char*>, 3> kExpressionReplacements{
    {{"@", " at "}, {"e.g.,", "for example, "}, {"i.e.,", "that is, "}}};
// Each pair loses its leading space: preprocess() replaces it with the same string starting at its
// second character, so " ," becomes ",".
constexpr std::array<const char*, 7> kSpaceBeforePunctuation{" ,", " .", " !", " ?", " ;", " :", " '"};
// Replaced repeatedly until none remain, so four quote marks in a row shrink to one.
constexpr std::array<std::pair<const char*, const char*>, 2> kDoubledQuotes{{{"\"\"", "\""}, {"''", "'"}}};

// Converts one of the UTF-8 literal tables above into ICU's UTF-16 string.
icu::UnicodeString u(const char* utf8) { return icu::UnicodeString::fromUTF8(utf8); }

// Compiled once per process; patterns may serve matchers on any thread.
const icu::RegexPattern& pattern(const char16_t* source) {
  UErrorCode status = U_ZERO_ERROR;
  // The compiled pattern is never deleted; each caller keeps it in a function-local static, so it
  // lives for the whole process.
  icu::RegexPattern* compiled = icu::RegexPattern::compile(icu::UnicodeString(source), 0, status);
  // Only fixed source patterns reach here, so a compile failure is a programming error rather than
  // bad input.
  if (U_FAILURE(status)) throw std::logic_error("bad built-in pattern");
  return *compiled;
}

const icu::RegexPattern& whiteSpaceRuns() {
  // Matches any run of one or more white-space characters; preprocess() replaces each run with a
  // single space.
  static const icu::RegexPattern& compiled = pattern(u"\\s+");
  return compiled;
}

const icu::RegexPattern& finalPunctuation() {
  // Matches when the last character is a closing mark: an ASCII or curly quote, sentence
  // punctuation, a closing bracket, an ellipsis, or one of several CJK and guillemet closers. When
  // nothing matches, preprocess() appends a period.
  static const icu::RegexPattern& compiled =
      pattern(u"[.!?;:,'\"\\u201C\\u201D\\u2018\\u2019)\\]}\u2026\u3002\u300D\u300F\u3011\u3009\u300B\u203A\u00BB]$");
  return compiled;
}

// ICU's shared NFKD instance, looked up once per process; null when ICU
// cannot load its data (the text then passes undecomposed).
const icu::Normalizer2* compatibilityDecomposition() {
  // The lambda runs once, on the first call, under C++'s thread-safe static initialization.
  static const icu::Normalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* found = icu::Normalizer2::getNFKDInstance(status);
    return U_SUCCESS(status) ? found : nullptr;
  }();
  return instance;
}

// Linear scan of the eight ranges, with both ends inclusive.
bool isEmoji(UChar32 c) {
  return std::any_of(kEmojiRanges.begin(), kEmojiRanges.end(),
                     [c](const auto& range) { return c >= range.first && c <= range.second; });
}

std::vector<UChar32> scalars(const std::string& text) {
  const icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(text);
  std::vector<UChar32> result;
  // The UTF-16 length is never less than the scalar count, so this reservation is always large
  // enough.
  result.reserve(static_cast<std::size_t>(decoded.length()));
  for (int32_t i = 0; i < decoded.length();) {
    // char32At joins a surrogate pair into one scalar, and U16_LENGTH then steps over two units
    // for it, or one otherwise.
    const UChar32 c = decoded.char32At(i);
    result.push_back(c);
    i += U16_LENGTH(c);
  }
  return result;
}

}  // namespace

Supertonic3UnicodeProcessor Supertonic3UnicodeProcessor::load(const std::filesystem::path& file) {
  // Builds the error without throwing it; each call site throws it, with the file path put before
  // the problem.
  const auto fail = [&](const std::string& problem) {
    return Supertonic3Error::unicodeIndexerLoadFailed(file.string() + ": " + problem);
  };
  nlohmann::json document;
  try {
    // Read errors and JSON syntax errors both reach the catch below and become
    // unicodeIndexerLoadFailed.
    document = nlohmann::json::parse(readFileContents(file));
  } catch (const std::exception& failure) {
    throw fail(failure.what());
  }
  if (!document.is_array()) throw fail("expected an array of whole numbers, got " + std::string(document.type_name()));
  Supertonic3UnicodeProcessor processor;
  processor.indexer.reserve(document.size());
  for (std::size_t v = 0; v < document.size(); ++v) {
    const auto& id = document[v];
    // Accepts negative and non-negative integers. Rejects floats such as 1.0, strings, and
    // unsigned values above the int64 maximum, which could not be converted without wrapping.
    const bool fits = id.is_number_integer() &&
                      (!id.is_number_unsigned() ||
                       id.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
    if (!fits) throw fail("element " + std::to_string(v) + " is " + id.dump() + ", not a whole number");
    processor.indexer.push_back(id.get<int64_t>());
  }
  return processor;
}

std::string Supertonic3UnicodeProcessor::preprocess(const std::string& text, const std::string& lang) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString decomposed = icu::UnicodeString::fromUTF8(text);
  // If ICU data failed to load, the original text is used unchanged. Otherwise compatibility forms
  // are split: a "ﬁ" ligature becomes "fi", and an accented letter becomes its base letter plus a
  // combining mark.
  if (const icu::Normalizer2* nfkd = compatibilityDecomposition()) decomposed = nfkd->normalize(decomposed, status);

  icu::UnicodeString cleaned;
  // Emoji are dropped per scalar after decomposition, stepping over surrogate pairs as in
  // scalars().
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    if (!isEmoji(c)) cleaned.append(c);
    i += U16_LENGTH(c);
  }
  // Each table is applied in full before the next, and each entry replaces every occurrence across
  // the whole text.
  for (const auto& [from, to] : kSymbolReplacements) cleaned.findAndReplace(u(from), u(to));
  for (const char* symbol : kDecorativeSymbols) cleaned.findAndReplace(u(symbol), icu::UnicodeString());
  for (const auto& [from, to] : kExpressionReplacements) cleaned.findAndReplace(u(from), u(to));
  for (const char* pair : kSpaceBeforePunctuation) cleaned.findAndReplace(u(pair), u(pair + 1));
  for (const auto& [pair, single] : kDoubledQuotes) {
    while (cleaned.indexOf(u(pair)) >= 0) cleaned.findAndReplace(u(pair), u(single));
  }

  // Reset because a failed normalization leaves a failure code, and ICU calls given a failing
  // status do nothing. If the matcher still cannot be made, the runs stay uncollapsed.
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> runs(whiteSpaceRuns().matcher(cleaned, status));
  if (U_SUCCESS(status)) cleaned = runs->replaceAll(u" ", status);

  // Trims by the Unicode White_Space property, moving by whole scalars from each end; start never
  // passes end.
  int32_t start = 0;
  int32_t end = cleaned.length();
  while (start < end && u_isUWhiteSpace(cleaned.char32At(start))) start += U16_LENGTH(cleaned.char32At(start));
  while (end > start && u_isUWhiteSpace(cleaned.char32At(end - 1))) end = cleaned.moveIndex32(end, -1);
  cleaned = icu::UnicodeString(cleaned, start, end - start);

  // An empty result gets no period, so blank or emoji-only input yields just the tags, e.g.
  // "<en></en>".
  if (!cleaned.isEmpty()) {
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> ending(finalPunctuation().matcher(cleaned, status));
    // Example: "  Hi  there ! " becomes "Hi there!" after the pair rewrite, the collapse and the
    // trim. It ends in "!", so nothing is appended.
    if (U_SUCCESS(status) && !ending->find(status)) cleaned.append(u'.');
  }
  std::string body;
  cleaned.toUTF8String(body);
  // The language code is inserted as given, with no escaping or checking.
  return "<" + lang + ">" + body + "</" + lang + ">";
}

void Supertonic3UnicodeProcessor::checkLanguage(const std::string& lang) {
  // Linear search with exact, case-sensitive string comparison.
  const auto& available = Supertonic3Constants::availableLanguages();
  if (std::find(available.begin(), available.end(), lang) == available.end()) {
    throw Supertonic3Error::unsupportedLanguage(lang);
  }
}

int64_t Supertonic3UnicodeProcessor::scalarCount(const std::string& text) {
  // A surrogate pair counts as one scalar.
  return icu::UnicodeString::fromUTF8(text).countChar32();
}

Supertonic3UnicodeProcessor::Encoded Supertonic3UnicodeProcessor::encode(const std::vector<std::string>& texts,
                                                                         const std::vector<std::string>& languages) const {
  if (texts.size() != languages.size()) {
    throw std::invalid_argument("encode needs one language per text: " + std::to_string(texts.size()) + " texts, " +
                                std::to_string(languages.size()) + " languages");
  }
  std::vector<std::string> prepared;
  prepared.reserve(texts.size());
  // Every language is checked while the texts are prepared, so an unsupported code at any position
  // throws before any row is encoded.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    checkLanguage(languages[i]);
    prepared.push_back(preprocess(texts[i], languages[i]));
  }
  return encodePrepared(prepared);
}

Supertonic3UnicodeProcessor::Encoded Supertonic3UnicodeProcessor::encodePrepared(
    const std::vector<std::string>& preparedTexts) const {
  Encoded encoded;
  std::vector<int64_t> lengths;
  for (const auto& text : preparedTexts) {
    // Ill-formed UTF-8 is replaced by ICU with U+FFFD before the lookup.
    const auto values = scalars(text);
    // Example: a prepared text of 12 scalars keeps all 12. One of 200 scalars keeps only its first
    // 128, and its length is recorded as 128.
    const auto length = std::min<int64_t>(static_cast<int64_t>(values.size()), kPositions);
    std::vector<int64_t> row(static_cast<std::size_t>(kPositions), 0);
    for (int64_t i = 0; i < length; ++i) {
      const auto v = static_cast<std::size_t>(values[static_cast<std::size_t>(i)]);
      // Scalars are non-negative, so the cast cannot wrap. A scalar beyond the table gets -1,
      // while positions past the text stay 0.
      row[static_cast<std::size_t>(i)] = v < indexer.size() ? indexer[v] : -1;
    }
    encoded.ids.push_back(std::move(row));
    lengths.push_back(length);
  }
  // One mask per text, built from the clamped lengths so its ones line up with the filled ids.
  encoded.mask = mask(lengths, kPositions);
  return encoded;
}

std::vector<std::vector<std::vector<float>>> Supertonic3UnicodeProcessor::mask(const std::vector<int64_t>& lengths,
                                                                               int64_t maxLen) {
  // A negative maxLen gives empty rows rather than a huge allocation.
  const auto width = static_cast<std::size_t>(std::max<int64_t>(maxLen, 0));
  std::vector<std::vector<std::vector<float>>> result;
  result.reserve(lengths.size());
  for (int64_t length : lengths) {
    std::vector<float> row(width, 0.0f);
    // Example: lengths {3, -1, 200} with maxLen 128 give rows with 3, 0 and 128 leading ones.
    std::fill_n(row.begin(), std::clamp<int64_t>(length, 0, static_cast<int64_t>(width)), 1.0f);
    // The braces wrap the row into a one-row matrix, so each mask has shape [1][width].
    result.push_back({std::move(row)});
  }
  return result;
}

}  // namespace tessaro
