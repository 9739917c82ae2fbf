/*
 * Loads the lexicon JSON into two word-to-token tables, "lower" and "caseSensitive", under the
 * instance mutex. Each table keeps only the tokens in the caller's allowed set. Read and parse
 * errors clear both tables and are rethrown as TTSError. The new tables replace the old ones only
 * after parsing and filtering succeed. Readers get copies of both tables taken under the same
 * mutex.
 */
#include "TessaroAudio/TTS/G2P/LexiconAssetCache.h"

#include "TessaroAudio/TTS/Shared/TTSError.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace tessaro {
namespace {

// A missing key makes at() throw, and a value that is not an array of strings makes get() throw;
// ensureLoaded turns both into TTSError.
LexiconAssetCache::Table decodeTable(const nlohmann::json& document, const char* key) {
  const auto& entries = document.at(key);
  if (!entries.is_object()) throw std::runtime_error(std::string("\"") + key + "\" is not an object");
  LexiconAssetCache::Table table;
  for (const auto& [word, tokens] : entries.items()) table[word] = tokens.get<std::vector<std::string>>();
  return table;
}

// Keeps the token order and keeps every word, even one whose tokens were all removed (it gets an
// empty list); with allowed {"h", "ə"}, ["h", "X", "ə"] becomes ["h", "ə"].
LexiconAssetCache::Table filtered(const LexiconAssetCache::Table& table, const std::set<std::string>& allowed) {
  LexiconAssetCache::Table kept;
  for (const auto& [word, tokens] : table) {
    auto& list = kept[word];
    for (const auto& token : tokens) {
      if (allowed.count(token)) list.push_back(token);
    }
  }
  return kept;
}

}  // namespace

LexiconAssetCache::LexiconAssetCache() = default;

void LexiconAssetCache::ensureLoaded(const std::filesystem::path& kokoroDirectory,
                                     const std::set<std::string>& allowedTokens) {
  std::lock_guard lock(mutex_);
  // The test is on the case-sensitive table: a lexicon without one is read again each time.
  if (isLoaded_ && !caseSensitiveWordToPhonemes_.empty()) return;
  const auto file = kokoroDirectory / kFileName;
  std::error_code error;
  // The error_code overload does not throw, so a path that cannot be checked is reported as a
  // missing file.
  if (!std::filesystem::exists(file, error)) {
    throw TTSError::processingFailed("Missing lexicon cache (expected us_lexicon_cache.json)");
  }
  Table lower;
  Table caseSensitive;
  try {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream contents;
    contents << stream.rdbuf();
    const auto document = nlohmann::json::parse(contents.str());
    lower = decodeTable(document, "lower");
    caseSensitive = decodeTable(document, "caseSensitive");
  } catch (const TTSError&) {
    throw;
  } catch (const std::exception& failure) {
    wordToPhonemes_.clear();
    caseSensitiveWordToPhonemes_.clear();
    isLoaded_ = false;
    throw TTSError::processingFailed(std::string("Failed to load lexicon cache: ") + failure.what());
  }
  Table keptLower = filtered(lower, allowedTokens);
  if (keptLower.empty()) {
    throw TTSError::processingFailed("us_lexicon_cache.json had no entries within the allowed token set");
  }
  // Both tables are replaced only here, after parsing and the lower-case check have passed, so
  // earlier throws leave them as they were, apart from the parse-failure branch.
  wordToPhonemes_ = std::move(keptLower);
  caseSensitiveWordToPhonemes_ = filtered(caseSensitive, allowedTokens);
  isLoaded_ = true;
  logger_.info("Loaded lexicon cache: " + std::to_string(wordToPhonemes_.size()) + " entries");
}

LexiconAssetCache::Lexicons LexiconAssetCache::lexicons() const {
  std::lock_guard lock(mutex_);
  // The tables are copied under the lock, so a caller's snapshot is not changed by a later load.
  return {wordToPhonemes_, caseSensitiveWordToPhonemes_};
}

}  // namespace tessaro
