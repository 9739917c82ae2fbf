/*
 * Splits text into chunks whose token counts, as measured by the tokenizer, stay within maxTokens
 * where the text allows. The whole cleaned text is tried first, then sentences. A sentence that is
 * too long is packed clause by clause, and a clause that is too long is split into runs of words.
 * Pieces after the first of a split sentence are flagged mid-sentence. Neighbouring pieces with
 * the same flag are then merged greedily while the merged text still fits.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsText.h"

#include <set>

namespace tessaro {
namespace {

namespace text = PocketTtsText;

const std::set<std::string, std::less<>>& abbreviations() {
  // Lowercase and without the dot, matched against the lowercased last word before a ".".
  static const std::set<std::string, std::less<>> words = {
      "dr",  "mr",  "mrs",  "ms",    "prof", "sr",  "jr",  "st",  "vs",  "etc", "inc", "ltd",
      "co",  "corp", "dept", "univ", "govt", "approx", "avg", "est", "gen", "gov", "hon", "sgt",
      "cpl", "pvt", "capt", "lt",   "col",  "maj", "cmdr", "adm", "rev", "sen", "rep"};
  return words;
}

const std::set<std::string, std::less<>>& frenchAbbreviations() {
  static const std::set<std::string, std::less<>> words = {
      "m",  "mm",  "mme", "mmes", "mlle", "mlles", "mtre", "mtres", "dr",  "drs",  "pr",   "prs", "me",
      "mes", "st", "ste", "sts",  "stes", "etc",   "cf",   "ibid",  "op",  "cit",  "ndlr", "nb",  "p",
      "pp", "vol", "chap", "tome", "fig", "av",    "bd",   "bld",   "rte", "no",   "nos"};
  return words;
}

int tokenCount(std::string_view piece, const SentencePieceTokenizer& tokenizer) {
  // Empty text counts as 0 without calling the tokenizer. Every other call encodes afresh.
  return piece.empty() ? 0 : int(tokenizer.encode(piece).size());
}

// Compares whole clusters, so a "." carrying a combining mark is not a mark.
bool isSentenceMark(std::string_view c) { return c == "." || c == "!" || c == "?"; }
bool isClauseMark(std::string_view c) { return c == "," || c == ";" || c == ":"; }

// Does the "." just appended to `sentence` (followed in the text by `next`,
// when there is one) leave the sentence open?
bool dotContinuesSentence(const std::string& sentence, const std::string* next,
                          const std::set<std::string, std::less<>>& abbreviationSet) {
  const std::string trimmed = text::trimSpaces(sentence);
  // The caller has just appended the ".", so the trimmed text ends in it. Dropping the last byte
  // removes exactly that dot.
  const std::string withoutDot = trimmed.substr(0, trimmed.size() - 1);
  const auto pieces = text::splitAtSpaces(withoutDot);
  // With no words, for example when only the dot was present, the whole remainder is used.
  const std::string lastWord = pieces.empty() ? withoutDot : pieces.back();
  // For "Dr." the word "dr" is in the set, so "Dr. Smith" stays one sentence.
  if (abbreviationSet.contains(text::lowercased(lastWord))) return true;
  const auto letters = text::characters(lastWord);
  // A lone capital, as in "J. Smith", is read as an initial.
  if (letters.size() == 1 && text::isUppercase(letters[0])) return true;  // an initial
  // In "3.14" the dot is followed by "1", so the number is not cut.
  return next && text::isNumeric(*next);                                  // a decimal point
}

void appendTrimmed(std::vector<std::string>& out, const std::string& piece) {
  // Text made only of spaces or tabs is dropped.
  std::string trimmed = text::trimSpaces(piece);
  if (!trimmed.empty()) out.push_back(std::move(trimmed));
}

}  // namespace

// Walks clusters and cuts after ".", "!" or "?", except after a dot that continues the sentence.
// Text after the last mark becomes a final sentence. For example, "Hi! Dr. Who left. Ok" gives
// ["Hi!", "Dr. Who left.", "Ok"].
std::vector<std::string> PocketTtsSynthesizer::splitSentences(std::string_view input, PocketTtsLanguage language) {
  const auto& abbreviationSet = language == PocketTtsLanguage::french24L ? frenchAbbreviations() : abbreviations();
  const auto characters = text::characters(input);
  std::vector<std::string> sentences;
  std::string current;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    current += characters[i];
    if (!isSentenceMark(characters[i])) continue;
    const std::string* next = i + 1 < characters.size() ? &characters[i + 1] : nullptr;
    if (characters[i] == "." && dotContinuesSentence(current, next, abbreviationSet)) continue;
    appendTrimmed(sentences, current);
    current.clear();
  }
  appendTrimmed(sentences, current);
  return sentences;
}

// Cuts after ",", ";" or ":" and keeps the mark with its clause. A comma between two numeric
// characters is not a cut, so "1,000 apples, pears" gives ["1,000 apples,", "pears"].
std::vector<std::string> PocketTtsSynthesizer::splitAtClauseBoundaries(std::string_view input) {
  const auto characters = text::characters(input);
  std::vector<std::string> clauses;
  std::string current;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    current += characters[i];
    if (!isClauseMark(characters[i])) continue;
    const bool thousandsSeparator = characters[i] == "," && i > 0 && i + 1 < characters.size() &&
                                    text::isNumeric(characters[i - 1]) && text::isNumeric(characters[i + 1]);
    if (thousandsSeparator) continue;
    appendTrimmed(clauses, current);
    current.clear();
  }
  appendTrimmed(clauses, current);
  return clauses;
}

std::vector<std::string> PocketTtsSynthesizer::splitAtWordBoundaries(std::string_view input,
                                                                     const SentencePieceTokenizer& tokenizer,
                                                                     int maxTokens) {
  const auto words = text::splitAtSpaces(input);
  // With fewer than two words the input is returned as given, even over the limit.
  if (words.size() < 2) return {std::string(input)};
  std::vector<std::vector<std::string>> pieces;
  std::vector<std::string> current;
  for (const auto& word : words) {
    current.push_back(word);
    // The growing run is re-joined and re-encoded for each word. A single word over the limit
    // still forms a piece of its own.
    if (current.size() > 1 && tokenCount(text::joinWithSpaces(current, 0, current.size()), tokenizer) > maxTokens) {
      current.pop_back();
      pieces.push_back(std::move(current));
      current = {word};
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  // No piece of one lone word at the end: it takes the last word of the piece before.
  if (pieces.size() >= 2 && pieces.back().size() == 1 && pieces[pieces.size() - 2].size() >= 2) {
    auto& before = pieces[pieces.size() - 2];
    pieces.back().insert(pieces.back().begin(), before.back());
    before.pop_back();
  }
  std::vector<std::string> result;
  result.reserve(pieces.size());
  for (const auto& piece : pieces) result.push_back(text::joinWithSpaces(piece, 0, piece.size()));
  return result;
}

// Packs whole clauses greedily. A clause too large on its own is split into word runs and packing
// restarts after it. For example, with a limit of 25 and clauses of about 10, 10 and 30 tokens,
// the result is "A B" followed by the word runs of C. If nothing comes out, the sentence is
// returned whole.
std::vector<std::string> PocketTtsSynthesizer::splitOversizedSentence(std::string_view sentence,
                                                                      const SentencePieceTokenizer& tokenizer,
                                                                      int maxTokens) {
  std::vector<std::string> pieces;
  std::string current;
  for (const auto& clause : splitAtClauseBoundaries(sentence)) {
    const std::string candidate = current.empty() ? clause : current + " " + clause;
    if (tokenCount(candidate, tokenizer) <= maxTokens) {
      current = candidate;
      continue;
    }
    if (!current.empty()) pieces.push_back(current);
    if (tokenCount(clause, tokenizer) > maxTokens) {
      for (auto& piece : splitAtWordBoundaries(clause, tokenizer, maxTokens)) pieces.push_back(std::move(piece));
      current.clear();
    } else {
      current = clause;
    }
  }
  if (!current.empty()) pieces.push_back(current);
  if (pieces.empty()) pieces.emplace_back(sentence);
  return pieces;
}

std::vector<PocketTtsSynthesizer::TextChunk> PocketTtsSynthesizer::chunkTextWithMetadata(
    std::string_view input, const SentencePieceTokenizer& tokenizer, int maxTokens, PocketTtsLanguage language) {
  // Empty input counts 0 tokens, so with a non-negative maxTokens it yields one chunk of empty
  // text.
  const std::string cleaned = text::straightenQuotes(text::trimAllWhitespace(input), language);
  if (tokenCount(cleaned, tokenizer) <= maxTokens) return {{cleaned, false}};

  std::vector<TextChunk> raw;
  for (const auto& sentence : splitSentences(cleaned, language)) {
    if (tokenCount(sentence, tokenizer) <= maxTokens) {
      raw.push_back({sentence, false});
      continue;
    }
    const auto pieces = splitOversizedSentence(sentence, tokenizer, maxTokens);
    // Only the first piece of a split sentence starts a sentence.
    for (std::size_t i = 0; i < pieces.size(); ++i) raw.push_back({pieces[i], i > 0});
  }
  // Falls back to the cleaned text as the single chunk.
  if (raw.empty()) return {{cleaned, false}};

  std::vector<TextChunk> chunks;
  TextChunk current = raw.front();
  // Pieces with different flags are never merged. A mid-sentence run therefore never joins the
  // start of its own sentence or the sentence after it.
  for (std::size_t i = 1; i < raw.size(); ++i) {
    const TextChunk& next = raw[i];
    if (next.isMidSentence != current.isMidSentence) {
      chunks.push_back(std::move(current));
      current = next;
      continue;
    }
    // The merge is counted on the space-joined text, not by adding the two token counts.
    std::string candidate = current.text + " " + next.text;
    if (tokenCount(candidate, tokenizer) > maxTokens) {
      chunks.push_back(std::move(current));
      current = next;
    } else {
      current.text = std::move(candidate);
    }
  }
  chunks.push_back(std::move(current));
  return chunks;
}

}  // namespace tessaro
