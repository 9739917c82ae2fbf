#pragma once
// The shared English word-to-phoneme lexicon, "us_lexicon_cache.json" in the
// Kokoro model folder, filtered to the phoneme tokens a voice can encode.
// One operation at a time: concurrent loads run one after the other, and a
// load that finds the cache loaded returns without reading the file.

#include "TessaroAudio/Shared/AppLogger.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tessaro {

class LexiconAssetCache {
public:
  using Table = std::map<std::string, std::vector<std::string>>;
  struct Lexicons {
    // Lower-case words.
    Table word;
    // Words whose pronunciation depends on their capitalisation, keyed as written.
    Table caseSensitive;
  };

  static constexpr const char* kFileName = "us_lexicon_cache.json";

  LexiconAssetCache();

  // Loads and filters the lexicon unless already loaded with a non-empty
  // case-sensitive table. Throws TTSError::processingFailed: for a missing
  // file and for a file without lower-case entries within `allowedTokens`
  // (both leave the cache as it was), and for an unreadable or malformed file
  // (which empties the cache and marks it not loaded).
  void ensureLoaded(const std::filesystem::path& kokoroDirectory, const std::set<std::string>& allowedTokens);

  // Copies of the tables; both empty before a successful load.
  Lexicons lexicons() const;

private:
  AppLogger logger_{"LexiconAssetCache"};
  mutable std::mutex mutex_;
  Table wordToPhonemes_;
  Table caseSensitiveWordToPhonemes_;
  bool isLoaded_ = false;
};

}  // namespace tessaro
