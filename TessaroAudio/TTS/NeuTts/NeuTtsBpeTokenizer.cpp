/*
 * Turns text into NeuTTS token ids in four steps. read() loads the vocabulary and pair-merge ranks
 * from tokenizer.json and compiles its split regex, or the default one. pieces() cuts the text
 * into regex matches, and mapBytes() replaces each UTF-8 byte with a printable substitute from
 * byteChars(). bpe() then merges neighbouring symbols by rank, and encode() chains these steps and
 * looks the merged symbols up in the vocabulary. After read() the object holds no mutable state.
 */
#include "TessaroAudio/TTS/NeuTts/NeuTtsBpeTokenizer.h"

#include "TessaroAudio/TTS/Shared/TtsFileContents.h"

#include <nlohmann/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <limits>
#include <optional>
#include <queue>

namespace tessaro {

// Holds the compiled ICU regex, so the header only forward-declares this type and needs no ICU
// includes.
struct NeuTtsBpeTokenizer::CompiledPattern {
  std::unique_ptr<icu::RegexPattern> regex;
};

namespace {

using Json = nlohmann::json;

// The pattern of a "Split" pre-tokenizer whose "pattern" is {"Regex": text}.
std::optional<std::string> patternOf(const Json& object) {
  // Any other shape, such as a missing "type", a type other than "Split" or a non-string "Regex",
  // yields nullopt.
  if (!object.is_object()) return std::nullopt;
  const auto type = object.find("type");
  if (type == object.end() || !type->is_string() || type->get<std::string>() != "Split") return std::nullopt;
  const auto pattern = object.find("pattern");
  if (pattern == object.end() || !pattern->is_object()) return std::nullopt;
  const auto regex = pattern->find("Regex");
  if (regex == pattern->end() || !regex->is_string()) return std::nullopt;
  return regex->get<std::string>();
}

// The pre-tokenizer itself is checked first, then each entry of its "pretokenizers" array, and the
// first Split pattern wins. Arrays nested deeper are not searched.
std::optional<std::string> extractSplitPattern(const Json& root) {
  const auto preTokenizer = root.find("pre_tokenizer");
  if (preTokenizer == root.end() || !preTokenizer->is_object()) return std::nullopt;
  if (auto own = patternOf(*preTokenizer)) return own;
  const auto list = preTokenizer->find("pretokenizers");
  if (list == preTokenizer->end() || !list->is_array()) return std::nullopt;
  for (const auto& element : *list) {
    if (auto found = patternOf(element)) return found;
  }
  return std::nullopt;
}

// Values that are not integers, and unsigned values above the int64 maximum, give nullopt, so
// read() skips such vocabulary entries.
std::optional<int64_t> integerOf(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

// bytesToUnicode only ever passes values below 324, so only the one- and two-byte branches run.
std::string utf8(char32_t scalar) {
  std::string text;
  if (scalar < 0x80) {
    text += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    text += static_cast<char>(0xC0 | (scalar >> 6));
    text += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (scalar >> 12));
    text += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (scalar & 0x3F));
  }
  return text;
}

// Bytes in the printable ranges keep their own value as a code point. Each other byte, in
// ascending order, gets the next code point from 256 up. There are 68 such bytes, so the largest
// is 256 + 67 = 323.
std::array<std::string, 256> bytesToUnicode() {
  std::array<std::string, 256> table;
  char32_t next = 256;
  for (int byte = 0; byte < 256; ++byte) {
    const bool printable = (byte >= 33 && byte <= 126) || (byte >= 161 && byte <= 172) || byte >= 174;
    table[static_cast<std::size_t>(byte)] = utf8(printable ? static_cast<char32_t>(byte) : next++);
  }
  return table;
}

}  // namespace

NeuTtsBpeTokenizer::TokenizerError NeuTtsBpeTokenizer::TokenizerError::malformedTokenizerJson(const std::string& detail) {
  return TokenizerError("Malformed tokenizer.json: " + detail);
}

NeuTtsBpeTokenizer::NeuTtsBpeTokenizer(const std::filesystem::path& tokenizerJson) { read(readFileContents(tokenizerJson)); }

std::shared_ptr<const NeuTtsBpeTokenizer> NeuTtsBpeTokenizer::fromJson(std::string_view json) {
  // Plain new is used because the default constructor is private, and std::make_shared could not
  // call it.
  std::shared_ptr<NeuTtsBpeTokenizer> tokenizer(new NeuTtsBpeTokenizer());
  tokenizer->read(json);
  return tokenizer;
}

NeuTtsBpeTokenizer::~NeuTtsBpeTokenizer() = default;
NeuTtsBpeTokenizer::NeuTtsBpeTokenizer(NeuTtsBpeTokenizer&&) noexcept = default;
NeuTtsBpeTokenizer& NeuTtsBpeTokenizer::operator=(NeuTtsBpeTokenizer&&) noexcept = default;

void NeuTtsBpeTokenizer::read(std::string_view json) {
  // Invalid JSON makes nlohmann's parse throw; that error is not caught here.
  const Json root = Json::parse(json);
  if (!root.is_object()) throw TokenizerError::malformedTokenizerJson("root is not an object");
  const auto model = root.find("model");
  const bool haveModel = model != root.end() && model->is_object();
  // When model is absent, vocab is set to root.end() and the test below stops at !haveModel, so
  // model->end() is never reached on a missing model.
  const auto vocab = haveModel ? model->find("vocab") : root.end();
  if (!haveModel || vocab == model->end() || !vocab->is_object()) {
    throw TokenizerError::malformedTokenizerJson("missing model.vocab");
  }
  for (const auto& [token, value] : vocab->items()) {
    if (auto id = integerOf(value)) vocab_[token] = *id;
  }
  const auto merges = model->find("merges");
  if (merges == model->end() || !merges->is_array()) throw TokenizerError::malformedTokenizerJson("missing model.merges");
  // rank counts every entry, skipped ones included, so a rank is the entry's position in the list.
  // For example, ["a b", 5, ["c","d"]] gives "a b"→0 and "c d"→2. A repeated pair keeps its later
  // rank.
  int64_t rank = 0;
  for (const auto& entry : *merges) {
    if (entry.is_string()) {
      mergeRank_[entry.get<std::string>()] = rank;
    } else if (entry.is_array() && entry.size() == 2 && entry[0].is_string() && entry[1].is_string()) {
      mergeRank_[entry[0].get<std::string>() + " " + entry[1].get<std::string>()] = rank;
    }
    ++rank;
  }

  // A missing or differently shaped pattern falls back to defaultPattern. splitPattern_ records
  // the text that is actually compiled.
  splitPattern_ = extractSplitPattern(root).value_or(std::string(defaultPattern));
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  std::unique_ptr<icu::RegexPattern> regex(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(splitPattern_), 0, where, status));
  if (U_FAILURE(status) || !regex) throw PatternError("Invalid split pattern: " + std::string(u_errorName(status)));
  // pattern_ is set last, once every other step has succeeded.
  pattern_ = std::make_unique<CompiledPattern>(CompiledPattern{std::move(regex)});
}

const std::array<std::string, 256>& NeuTtsBpeTokenizer::byteChars() {
  // Built once on first call; static initialisation is thread-safe.
  static const std::array<std::string, 256> table = bytesToUnicode();
  return table;
}

std::vector<std::string> NeuTtsBpeTokenizer::pieces(std::string_view text) const {
  std::vector<std::string> found;
  // Empty text returns before any ICU matcher is made.
  if (text.empty()) return found;
  const icu::UnicodeString input =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern_->regex->matcher(input, status));
  // Matcher and match errors end with the pieces found so far and throw nothing, which keeps
  // encode free of errors. Text between matches is never returned.
  if (U_FAILURE(status)) return found;
  while (matcher->find(status) && U_SUCCESS(status)) {
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status)) break;
    std::string piece;
    // start and end are UTF-16 offsets into input, so the piece is cut there and converted back to
    // UTF-8.
    input.tempSubStringBetween(start, end).toUTF8String(piece);
    found.push_back(std::move(piece));
  }
  return found;
}

std::vector<std::string> NeuTtsBpeTokenizer::mapBytes(std::string_view piece) {
  const auto& table = byteChars();
  std::vector<std::string> symbols;
  symbols.reserve(piece.size());
  // The cast to unsigned char keeps the index in 0…255, where a signed char could be negative.
  for (char byte : piece) symbols.push_back(table[static_cast<unsigned char>(byte)]);
  return symbols;
}

// The caller's key buffer is reused for each lookup. A result of -1 means the pair has no merge.
int64_t NeuTtsBpeTokenizer::rankOf(const std::string& left, const std::string& right, std::string& key) const {
  key.assign(left).append(" ").append(right);
  const auto found = mergeRank_.find(key);
  return found == mergeRank_.end() ? -1 : found->second;
}

std::vector<std::string> NeuTtsBpeTokenizer::bpe(std::vector<std::string> symbols) const {
  const std::size_t count = symbols.size();
  // Zero or one symbol leaves nothing to merge.
  if (count < 2) return symbols;
  // The symbols as a linked list; a node keeps the position of its first
  // original symbol, so "leftmost" is the smaller position. A pair in the
  // queue is stale once either node has merged since it was queued.
  struct Candidate {
    int64_t rank;
    std::size_t left;
    std::size_t right;
    uint32_t leftVersion;
    uint32_t rightVersion;
    // Used with std::greater, the queue's top is the lowest rank, and among equal ranks the
    // smaller left position. Ranks of 3 at (0,1) and at (2,3) pop (0,1) first.
    bool operator>(const Candidate& other) const {
      return rank != other.rank ? rank > other.rank : left > other.left;
    }
  };
  constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> next(count), previous(count);
  // A node's version rises each time it absorbs its right neighbour, so queued pairs made from its
  // older text can be recognised.
  std::vector<uint32_t> version(count, 0);
  std::vector<bool> alive(count, true);
  for (std::size_t i = 0; i < count; ++i) {
    next[i] = i + 1 < count ? i + 1 : none;
    previous[i] = i == 0 ? none : i - 1;
  }
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue;
  std::string key;
  const auto offer = [&](std::size_t left, std::size_t right) {
    if (left == none || right == none) return;
    const int64_t rank = rankOf(symbols[left], symbols[right], key);
    if (rank >= 0) queue.push({rank, left, right, version[left], version[right]});
  };
  for (std::size_t i = 0; i + 1 < count; ++i) offer(i, i + 1);
  // Example: with "a b"=0, "ab c"=1 and "b c"=2, the symbols a,b,c queue (a,b) and (b,c). (a,b)
  // merges to ab and queues (ab,c), which merges to abc. The leftover (b,c) is then skipped as
  // stale.
  while (!queue.empty()) {
    const Candidate best = queue.top();
    queue.pop();
    // A pair is skipped if either node is dead, the two are no longer adjacent, or either node has
    // merged since the pair was queued.
    if (!alive[best.left] || !alive[best.right] || next[best.left] != best.right ||
        version[best.left] != best.leftVersion || version[best.right] != best.rightVersion) {
      continue;
    }
    // The right node's text joins the left node, and the right node is unlinked from both
    // directions.
    symbols[best.left] += symbols[best.right];
    ++version[best.left];
    alive[best.right] = false;
    next[best.left] = next[best.right];
    if (next[best.right] != none) previous[next[best.right]] = best.left;
    // Only pairs touching the merged node can be new, so only those two are queued.
    offer(previous[best.left], best.left);
    offer(best.left, next[best.left]);
  }
  std::vector<std::string> merged;
  // Node 0 is never a right node, since every right node has a left one, so it stays alive and
  // starts the walk.
  for (std::size_t i = 0; i != none; i = next[i]) merged.push_back(std::move(symbols[i]));
  return merged;
}

std::vector<int64_t> NeuTtsBpeTokenizer::encode(std::string_view text) const {
  std::vector<int64_t> ids;
  for (const auto& piece : pieces(text)) {
    for (const auto& symbol : bpe(mapBytes(piece))) {
      // Merged symbols missing from the vocabulary are dropped silently.
      if (const auto found = vocab_.find(symbol); found != vocab_.end()) ids.push_back(found->second);
    }
  }
  return ids;
}

}  // namespace tessaro
