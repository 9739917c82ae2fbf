/*
 * Builds a CustomVocabularyContext from a file in one of two formats: JSON decoded by
 * CustomVocabularyConfig, or a plain list with one term per line and optional aliases after a
 * colon. Both paths first turn inner tabs and line breaks into spaces. They then pass every term
 * and alias through sanitizeVocabularyTerm, drop terms that end up empty, and fill in thresholds
 * the file leaves out from ContextBiasingConstants. loadVocabularyFile picks the format from the
 * first non-blank byte. loadWithCtcTokens additionally fetches the CTC models and tokenizer and
 * gives every term its fresh CTC encoding.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcTokenizer.h"
#include "TessaroAudio/Shared/AppLogger.h"

#include <cerrno>
#include <fstream>
#include <iterator>

namespace tessaro {

namespace fs = std::filesystem;

namespace {

const AppLogger& logger() {
  // One logger is shared by every load and built on first use.
  static const AppLogger instance("CustomVocabulary");
  return instance;
}

std::string readFile(const fs::path& file) {
  // errno is cleared first, so that an open failure which sets no error code is reported as EIO
  // rather than as a stale errno left by earlier work.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw fs::filesystem_error("cannot open the vocabulary file", file,
                               std::error_code(errno ? errno : EIO, std::generic_category()));
  // Binary mode keeps every byte as it is, so CR LF pairs and a byte-order mark reach the parsers
  // unchanged.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end sets only eof and fail, which is expected; bad() flags a real read error.
  if (in.bad()) throw fs::filesystem_error("cannot read the vocabulary file", file, std::make_error_code(std::errc::io_error));
  return bytes;
}

template <typename Parse>
CustomVocabularyContext parseFile(const fs::path& file, Parse parse) {
  const std::string bytes = readFile(file);
  // readFile sits outside the try, so filesystem errors pass through unchanged. Only parse errors
  // gain the path, as in "list.json: Invalid custom vocabulary: terms is missing".
  try {
    return parse(bytes);
  } catch (const CustomVocabularyError& error) {
    throw CustomVocabularyError(file.string() + ": " + error.what());
  }
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) text += separator;
    text += parts[i];
  }
  return text;
}

// The sanitized, non-empty aliases; absent when none survives.
std::optional<std::vector<std::string>> sanitizedAliases(const std::vector<std::string>& aliases) {
  std::vector<std::string> kept;
  for (const auto& alias : aliases) {
    // Aliases go through the same sanitizer as terms, but their warnings are discarded.
    auto sanitized = CustomVocabularyContext::sanitizeVocabularyTerm(alias).sanitized;
    if (!sanitized.empty()) kept.push_back(std::move(sanitized));
  }
  // Returning nullopt rather than an empty list makes a term whose aliases all sanitize away equal
  // to one written without aliases.
  if (kept.empty()) return std::nullopt;
  return kept;
}

// A byte-order mark only says the text is UTF-8; editors write one at the
// start of either format.
std::string_view withoutByteOrderMark(std::string_view bytes) {
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  // Only one leading mark is removed; a second one would stay in the text.
  if (bytes.starts_with(byteOrderMark)) bytes.remove_prefix(byteOrderMark.size());
  return bytes;
}

// The length of the newline character at `at` (a carriage return and line
// feed count as one), or 0.
std::size_t newlineAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(at);
  // The CR LF pair is tested before the single-byte range, so it counts as one newline of length 2
  // rather than two newlines.
  if (c == 0x0D && at + 1 < text.size() && byte(at + 1) == 0x0A) return 2;
  // 0x0A through 0x0D covers LF, VT, FF and CR.
  if (c >= 0x0A && c <= 0x0D) return 1;
  // These are the UTF-8 encodings of NEL (C2 85) and of LINE SEPARATOR and PARAGRAPH SEPARATOR (E2
  // 80 A8 and A9). Each index is bounds-checked before it is read.
  if (c == 0xC2 && at + 1 < text.size() && byte(at + 1) == 0x85) return 2;
  if (c == 0xE2 && at + 2 < text.size() && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9))
    return 3;
  return 0;
}

// The lines of a plain list, split at every newline character.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = newlineAt(text, at);
    if (length == 0) {
      ++at;
      continue;
    }
    // Empty lines add nothing, so "a\r\n\r\nb" yields just "a" and "b".
    if (at > start) result.push_back(text.substr(start, at - start));
    at += length;
    start = at;
  }
  // A last line without a closing newline is still kept.
  if (start < text.size()) result.push_back(text.substr(start));
  return result;
}

// Inside a term a tab or a line break between words separates them as a
// space does, each one space. The sanitizer, once it meets a control
// character, drops every blank but the space, which would make "New<tab>York"
// one word. Blanks before the first word and after the last are left to the
// sanitizer and the trimming, so a term that is only a tab stays empty.
std::string wordGapsAsSpaces(std::string_view term) {
  const std::string_view inner = UnicodeText::trimmedWhiteSpace(term);
  if (inner.empty()) return std::string(term);
  // The offset comes from the view's pointer, which requires trimmedWhiteSpace to return a view
  // into `term` itself.
  const std::size_t first = static_cast<std::size_t>(inner.data() - term.data());
  const std::size_t last = first + inner.size();
  std::string text(term.substr(0, first));
  for (std::size_t at = first; at < last;) {
    // A tab is one byte, and any newline sequence, including CR LF, becomes one space: "New\tYork"
    // gives "New York", and "A\r\nB" gives "A B".
    const std::size_t length = term[at] == '\t' ? 1 : newlineAt(term, at);
    if (length == 0) {
      text += term[at++];
    } else {
      text += ' ';
      at += length;
    }
  }
  // Trailing blanks are copied through unchanged, for the sanitizer and the later trimming to
  // handle.
  text += term.substr(last);
  return text;
}

std::vector<std::string> wordGapsAsSpaces(const std::vector<std::string>& terms) {
  std::vector<std::string> result;
  result.reserve(terms.size());
  for (const std::string& term : terms) result.push_back(wordGapsAsSpaces(term));
  return result;
}

}  // namespace

CustomVocabularyContext::CustomVocabularyContext(std::vector<CustomVocabularyTerm> terms, float alpha,
                                                 float minCtcScore, float minSimilarity, float minCombinedConfidence,
                                                 std::int64_t minTermLength)
    : terms_(std::move(terms)),
      alpha_(alpha),
      minCtcScore_(minCtcScore),
      minSimilarity_(minSimilarity),
      minCombinedConfidence_(minCombinedConfidence),
      minTermLength_(minTermLength) {}

CustomVocabularyContext::Sanitized CustomVocabularyContext::sanitizeVocabularyTerm(std::string_view raw) {
  Sanitized result;
  const std::vector<char32_t> scalars = UnicodeText::codePoints(raw);
  bool hasControl = false;
  for (char32_t c : scalars) hasControl = hasControl || UnicodeText::isControlOrFormat(c);
  if (hasControl) {
    // Blanks are touched only when a control or format code point is present; otherwise the raw
    // text is kept byte for byte, including any non-breaking spaces.
    result.warnings.emplace_back("contains control characters");
    // Whole user-perceived characters are kept or dropped, judged by their
    // first code point.
    for (std::string_view character : UnicodeText::characters(raw)) {
      const char32_t first = UnicodeText::firstCodePoint(character);
      if (UnicodeText::isNewline(first)) continue;
      // Only the plain space survives; every other white-space character, such as a tab or a
      // no-break space, is dropped together with its whole character.
      if (UnicodeText::isWhiteSpace(first) && character != " ") continue;
      result.sanitized += character;
    }
  } else {
    result.sanitized = std::string(raw);
  }
  const std::string& text = result.sanitized;
  // Folding diacritics changes any text that carries them, and the canonical comparison makes the
  // composed and decomposed forms of "é" both warn, while plain ASCII compares equal.
  if (!UnicodeText::canonicallyEqual(UnicodeText::diacriticFolded(text), text))
    result.warnings.emplace_back("contains diacritics - consider adding ASCII alias");

  bool hasDigit = false;
  bool hasUnusual = false;
  for (char32_t c : UnicodeText::codePoints(text)) {
    hasDigit = hasDigit || UnicodeText::isDecimalDigit(c);
    // Digits are neither letters, marks nor spaces, so "R2D2" draws both the numbers warning and
    // the unusual-characters warning.
    const bool usual = UnicodeText::isLetter(c) || UnicodeText::isMark(c) || UnicodeText::isSpaceSeparator(c) ||
                       c == U'\t' || c == U'-' || c == U'\'';
    hasUnusual = hasUnusual || !usual;
  }
  if (hasDigit) result.warnings.emplace_back("contains numbers");
  if (hasUnusual) result.warnings.emplace_back("contains unusual characters");
  return result;
}

CustomVocabularyContext CustomVocabularyContext::fromJson(std::string_view json) {
  // A malformed file throws here, before any term is sanitized.
  const CustomVocabularyConfig config = CustomVocabularyConfig::fromJson(json);
  std::vector<CustomVocabularyTerm> terms;
  for (const auto& term : config.terms) {
    // Inner tabs and line breaks become spaces first, because the sanitizer would otherwise drop
    // them and fuse "New\tYork" into one word.
    const Sanitized text = sanitizeVocabularyTerm(wordGapsAsSpaces(term.text()));
    // Warnings are logged with the term as written in the file, not in its sanitized form.
    if (!text.warnings.empty()) logger().warning("Term '" + term.text() + "': " + joined(text.warnings, ", "));
    if (text.sanitized.empty()) {
      logger().warning("Term '" + term.text() + "' is empty after sanitization, skipping");
      continue;
    }
    // Weight, token ids and the similarity floor pass through unchanged; only the text and the
    // aliases are rewritten.
    terms.emplace_back(text.sanitized, term.weight(),
                       term.aliases() ? sanitizedAliases(wordGapsAsSpaces(*term.aliases())) : std::nullopt,
                       term.tokenIds(),
                       term.ctcTokenIds(), term.minSimilarity());
  }
  // Thresholds missing from the file take the ContextBiasingConstants defaults, and minTermLength
  // takes defaultMinTermLength.
  return CustomVocabularyContext(std::move(terms), config.alpha.value_or(ContextBiasingConstants::defaultAlpha),
                                 config.minCtcScore.value_or(ContextBiasingConstants::defaultMinVocabCtcScore),
                                 config.minSimilarity.value_or(ContextBiasingConstants::defaultMinSimilarity),
                                 config.minCombinedConfidence.value_or(ContextBiasingConstants::defaultMinCombinedConfidence),
                                 config.minTermLength.value_or(defaultMinTermLength));
}

CustomVocabularyContext CustomVocabularyContext::fromSimpleFormat(std::string_view bytes) {
  // The whole list is validated before any splitting, so one bad byte rejects it entirely;
  // loadFromSimpleFormat adds the file path to the message.
  if (!UnicodeText::isValidUtf8(bytes)) throw CustomVocabularyError("Invalid custom vocabulary: the list is not UTF-8 text");
  // Kept, a byte-order mark would be an invisible first character of the
  // first term, and of every transcript that term corrects.
  bytes = withoutByteOrderMark(bytes);
  std::vector<CustomVocabularyTerm> terms;
  for (std::string_view rawLine : lines(bytes)) {
    const std::string line = wordGapsAsSpaces(rawLine);
    const std::string_view trimmed = UnicodeText::trimmedWhiteSpace(line);
    // Trimming happens first, so an indented "# note" line is skipped too, while a "#" later in a
    // line is kept as text.
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::string_view canonical = trimmed;
    std::vector<std::string> aliases;
    // Only the first colon splits the line: "a: b: c" gives the canonical text "a" and the single
    // alias "b: c".
    if (const std::size_t colon = trimmed.find(':'); colon != std::string_view::npos) {
      canonical = UnicodeText::trimmedWhiteSpace(trimmed.substr(0, colon));
      std::string_view rest = trimmed.substr(colon + 1);
      while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view piece = UnicodeText::trimmedWhiteSpace(rest.substr(0, comma));
        if (!piece.empty()) aliases.emplace_back(piece);
        // Empty pieces, such as those from ",," or a trailing comma, are skipped; a missing comma
        // ends the loop after the last piece.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
    }
    // In this format the canonical text's warnings are not logged.
    std::string sanitized = sanitizeVocabularyTerm(canonical).sanitized;
    if (sanitized.empty()) continue;
    // Every plain-list term gets plainListTermWeight and no token ids; all thresholds below take
    // their defaults.
    terms.emplace_back(std::move(sanitized), plainListTermWeight, sanitizedAliases(aliases));
  }
  return CustomVocabularyContext(std::move(terms), ContextBiasingConstants::defaultAlpha,
                                 ContextBiasingConstants::defaultMinVocabCtcScore,
                                 ContextBiasingConstants::defaultMinSimilarity,
                                 ContextBiasingConstants::defaultMinCombinedConfidence, defaultMinTermLength);
}

CustomVocabularyContext CustomVocabularyContext::load(const fs::path& file) {
  return parseFile(file, [](std::string_view bytes) { return fromJson(bytes); });
}

CustomVocabularyContext CustomVocabularyContext::loadFromSimpleFormat(const fs::path& file) {
  return parseFile(file, [](std::string_view bytes) { return fromSimpleFormat(bytes); });
}

bool CustomVocabularyContext::looksLikeJson(std::string_view bytes) {
  // After an optional byte-order mark, only ASCII blanks are skipped, and the first other byte
  // decides. An empty or all-blank file counts as a plain list.
  for (char c : withoutByteOrderMark(bytes)) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    return c == '{';
  }
  return false;
}

CustomVocabularyContext CustomVocabularyContext::loadVocabularyFile(const fs::path& file) {
  // The file is read twice: once here to sniff its format, and again by the chosen loader.
  return looksLikeJson(readFile(file)) ? load(file) : loadFromSimpleFormat(file);
}

VocabularyWithCtcModels CustomVocabularyContext::loadWithCtcTokens(
    const std::string& path, CtcModelVariant ctcVariant, const platform::CancellationToken& cancellation) {
  // The models are downloaded and loaded before the vocabulary file is read, so a malformed
  // vocabulary is reported only after that work. The cancellation token is passed to both steps.
  const fs::path modelsFolder = CtcModels::download(std::nullopt, ctcVariant, false, cancellation);
  CtcModels models = CtcModels::load(modelsFolder, ctcVariant, cancellation);
  const CustomVocabularyContext vocabulary = loadVocabularyFile(fs::path(path));
  // The tokenizer is read from the variant's default cache directory.
  const auto tokenizer = CtcTokenizer::load(CtcModels::defaultCacheDirectory(ctcVariant));

  std::vector<CustomVocabularyTerm> terms;
  for (const auto& term : vocabulary.terms()) {
    // A term that the tokenizer encodes to no ids is dropped. For every other term, tokenIds are
    // cleared and ctcTokenIds are replaced with the fresh encoding.
    auto ids = tokenizer->encode(term.text());
    if (ids.empty()) continue;
    terms.emplace_back(term.text(), term.weight(), term.aliases(), std::nullopt, std::move(ids), term.minSimilarity());
  }
  // The loaded file's thresholds carry over unchanged, and the loaded models are moved into the
  // result.
  return {CustomVocabularyContext(std::move(terms), vocabulary.alpha(), vocabulary.minCtcScore(),
                                  vocabulary.minSimilarity(), vocabulary.minCombinedConfidence(),
                                  vocabulary.minTermLength()),
          std::move(models)};
}

}  // namespace tessaro
