/*
 * Loads a byte-pair-encoding tokenizer from tokenizer.json and encodes text into token ids. load()
 * reads the file's bytes and hands them to fromJson(). fromJson() checks the model type and reads
 * the vocabulary, the merge list and the optional added tokens. The constructor then indexes each
 * merge pair by its position in the list. encode() normalises the text and splits it into
 * characters, then repeatedly merges the best-ranked adjacent pair and maps the final symbols to
 * ids through idOf().
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/BpeTokenizer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <optional>

namespace tessaro {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Each factory fixes the Kind and builds the message that what() returns.
BpeTokenizer::Error BpeTokenizer::Error::fileNotFound(const fs::path& file) {
  return Error(Kind::fileNotFound, "tokenizer.json not found at " + file.string());
}
BpeTokenizer::Error BpeTokenizer::Error::invalidJSON(const std::string& detail) {
  return Error(Kind::invalidJSON, "Invalid JSON: " + detail);
}
BpeTokenizer::Error BpeTokenizer::Error::missingField(const std::string& field) {
  return Error(Kind::missingField, "Missing required field: " + field);
}
BpeTokenizer::Error BpeTokenizer::Error::unsupportedTokenizerType(const std::string& type) {
  return Error(Kind::unsupportedTokenizerType, "Unsupported tokenizer type: " + type + ". Only 'BPE' is supported.");
}

namespace {

// A merge text: leading spaces skipped, the left symbol up to the next space,
// the right symbol everything after it (further spaces included).
std::optional<BpeTokenizer::Merge> parseMerge(const std::string& text) {
  // Empty text, or text made only of spaces, yields no merge.
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  const std::size_t space = text.find(' ', start);
  // Without a separating space, or with the space as the last character, one side would be empty,
  // so the entry is dropped. For example, "  ab  c" gives left "ab" and right " c".
  if (space == std::string::npos || space + 1 >= text.size()) return std::nullopt;
  return BpeTokenizer::Merge{text.substr(start, space - start), text.substr(space + 1)};
}

// Only JSON integers count: 3.0 or "3" give nullopt.
std::optional<std::int64_t> integerOf(const json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

std::size_t BpeTokenizer::MergeHash::operator()(const std::pair<std::string_view, std::string_view>& pair) const {
  const std::hash<std::string_view> hash;
  // Mixing the two hashes unevenly makes (a, b) and (b, a) usually differ; the size_t arithmetic
  // simply wraps on overflow.
  return hash(pair.first) * 31 + hash(pair.second);
}

BpeTokenizer::BpeTokenizer(std::map<std::string, std::int64_t> vocab, std::vector<Merge> merges,
                           std::map<std::string, std::int64_t> addedTokens)
    : vocab_(std::move(vocab)), merges_(std::move(merges)), addedTokens_(std::move(addedTokens)) {
  mergeRanks_.reserve(merges_.size());
  // emplace does nothing for a pair already present, which is how a repeated pair keeps its
  // earliest rank.
  for (std::size_t rank = 0; rank < merges_.size(); ++rank)
    mergeRanks_.emplace(std::pair<std::string_view, std::string_view>(merges_[rank].first, merges_[rank].second), rank);
}

std::shared_ptr<const BpeTokenizer> BpeTokenizer::load(const fs::path& folder) {
  const fs::path file = folder / "tokenizer.json";
  std::error_code error;
  // The error_code overload of exists() does not throw; a filesystem failure returns false and is
  // reported as a missing file.
  if (!fs::exists(file, error)) throw Error::fileNotFound(file);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw fs::filesystem_error("cannot open the tokenizer file", file, std::make_error_code(std::errc::io_error));
  // The whole file is read in one pass, and binary mode keeps the bytes unchanged for the JSON
  // reader.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bad() after the read catches a stream failure partway through the file.
  if (in.bad()) throw fs::filesystem_error("cannot read the tokenizer file", file, std::make_error_code(std::errc::io_error));
  return fromJson(bytes);
}

std::shared_ptr<const BpeTokenizer> BpeTokenizer::fromJson(std::string_view text) {
  const json root = json::parse(text);
  if (!root.is_object()) throw Error::invalidJSON("Root is not a dictionary");
  const auto model = root.find("model");
  if (model == root.end() || !model->is_object()) throw Error::missingField("model");
  const auto type = model->find("type");
  if (type == model->end() || !type->is_string()) throw Error::missingField("model.type");
  // Any type other than exactly "BPE" fails, with that type in the message.
  if (type->get<std::string>() != "BPE") throw Error::unsupportedTokenizerType(type->get<std::string>());

  const auto vocabValue = model->find("vocab");
  if (vocabValue == model->end() || !vocabValue->is_object()) throw Error::missingField("model.vocab");
  std::map<std::string, std::int64_t> vocab;
  // One non-integer id anywhere fails the whole load, reported as a missing model.vocab.
  for (const auto& [token, id] : vocabValue->items()) {
    const auto value = integerOf(id);
    if (!value) throw Error::missingField("model.vocab");
    vocab[token] = *value;
  }

  const auto mergesValue = model->find("merges");
  if (mergesValue == model->end() || !mergesValue->is_array()) throw Error::missingField("model.merges");
  std::vector<Merge> merges;
  merges.reserve(mergesValue->size());
  // A non-string entry fails the load. A string that does not split into two symbols is skipped,
  // so merges can end up shorter than the array.
  for (const auto& entry : *mergesValue) {
    if (!entry.is_string()) throw Error::missingField("model.merges");
    if (auto merge = parseMerge(entry.get<std::string>())) merges.push_back(std::move(*merge));
  }

  std::map<std::string, std::int64_t> addedTokens;
  const auto added = root.find("added_tokens");
  // added_tokens is optional, and malformed entries are skipped one by one; a later entry with the
  // same content overwrites an earlier one.
  if (added != root.end() && added->is_array()) {
    for (const auto& entry : *added) {
      if (!entry.is_object()) continue;
      const auto content = entry.find("content");
      const auto id = entry.find("id");
      if (content == entry.end() || !content->is_string() || id == entry.end()) continue;
      const auto value = integerOf(*id);
      if (!value) continue;
      addedTokens[content->get<std::string>()] = *value;
    }
  }
  return std::make_shared<const BpeTokenizer>(std::move(vocab), std::move(merges), std::move(addedTokens));
}

std::int64_t BpeTokenizer::idOf(const std::string& symbol) const {
  // Added tokens are looked up before the vocabulary, so they win when both hold a symbol. When
  // neither map holds "<unk>", the result is 0.
  if (auto found = addedTokens_.find(symbol); found != addedTokens_.end()) return found->second;
  if (auto found = vocab_.find(symbol); found != vocab_.end()) return found->second;
  const std::string unknown(unknownToken);
  if (auto found = addedTokens_.find(unknown); found != addedTokens_.end()) return found->second;
  if (auto found = vocab_.find(unknown); found != vocab_.end()) return found->second;
  return 0;
}

std::vector<std::int64_t> BpeTokenizer::encode(std::string_view text, bool, bool prependWordBoundary) const {
  // Lower-casing runs before NFKC.
  const std::string composed = UnicodeText::nfkc(UnicodeText::lowercased(text));
  std::string marked;
  if (prependWordBoundary) marked += wordBoundary;
  // Copying byte by byte is valid for UTF-8 because byte 0x20 never occurs inside a multi-byte
  // sequence. Only that byte becomes a boundary; tabs and other spaces stay as characters.
  for (char c : composed) {
    if (c == ' ')
      marked += wordBoundary;
    else
      marked += c;
  }

  std::vector<std::string> symbols;
  for (std::string_view character : UnicodeText::characters(marked)) symbols.emplace_back(character);

  // Each pass merges every non-overlapping occurrence of the chosen pair, from left to right, so
  // the symbol count falls by at least one and the loop ends. With merge (a, a), the symbols a a a
  // become "aa" and "a".
  while (symbols.size() >= 2) {
    // The lowest-ranked adjacent pair, the leftmost among equals.
    std::optional<std::size_t> bestRank;
    std::size_t bestAt = 0;
    for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
      // The braces build a pair of string_views over the current symbols, so the lookup copies no
      // strings.
      const auto found = mergeRanks_.find({symbols[i], symbols[i + 1]});
      if (found == mergeRanks_.end()) continue;
      if (!bestRank || found->second < *bestRank) {
        bestRank = found->second;
        bestAt = i;
      }
    }
    if (!bestRank) break;
    // These are copies, not references, because the rebuild below moves strings out of symbols,
    // and a reference could then compare against a moved-from string.
    const std::string left = symbols[bestAt];
    const std::string right = symbols[bestAt + 1];
    std::vector<std::string> merged;
    merged.reserve(symbols.size());
    for (std::size_t i = 0; i < symbols.size();) {
      if (i + 1 < symbols.size() && symbols[i] == left && symbols[i + 1] == right) {
        merged.push_back(left + right);
        i += 2;
      } else {
        merged.push_back(std::move(symbols[i]));
        i += 1;
      }
    }
    symbols = std::move(merged);
  }

  std::vector<std::int64_t> ids;
  ids.reserve(symbols.size());
  // Symbols that no map knows fall back as idOf describes, so every symbol yields exactly one id.
  for (const auto& symbol : symbols) ids.push_back(idOf(symbol));
  return ids;
}

}  // namespace tessaro
