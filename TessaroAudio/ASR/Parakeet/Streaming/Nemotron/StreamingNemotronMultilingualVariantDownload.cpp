// Variants of the multilingual model repository: one folder per language
// group and chunk length, fetched into the local model cache (compiled
// bundles and plain files only), with the repair of a cached tokenizer that
// carries a stray blank entry.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelCache.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>

namespace tessaro {

namespace fs = std::filesystem;

namespace {

const AppLogger& variantLogger() {
  static const AppLogger logger{"NemotronMultilingualStreaming"};
  return logger;
}

// The whole text as a decimal integer with an optional sign, within 64 bits.
std::optional<std::int64_t> decimalKey(std::string_view text) {
  // Examples: "+12" gives 12, "-3" gives -3, and "", "+", "1a" or " 7" give nullopt. A value
  // beyond 64 bits makes from_chars report an error, so it also gives nullopt.
  const std::size_t sign = !text.empty() && (text.front() == '+' || text.front() == '-') ? 1 : 0;
  if (text.size() == sign ||
      !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(sign), text.end(),
                   [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  // std::from_chars takes "-" but not "+".
  if (text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Fetches the variant's subdirectory into the repository folder with the default download
// configuration. The predicate matches any path containing ".mlpackage", including files inside a
// package directory.
void fetchVariant(const std::string& variantPath, const fs::path& repositoryFolder,
                  const DownloadProgressHandler& progressHandler) {
  ModelHub::downloadSubdirectory(Repo::nemotronMultilingual, variantPath, repositoryFolder,
                                 DownloadConfig::defaultConfig(), progressHandler, [](const std::string& path) {
                                   return path.find(".mlpackage") != std::string::npos;
                                 });
}

}  // namespace

// Matching is by case-insensitive prefix, so "EN-us" and "pt_BR" map to "latin", while "ja" or an
// empty code maps to "multilingual".
std::string StreamingNemotronMultilingualAsrManager::languageDirectory(std::string_view languageCode) {
  std::string lowered(languageCode);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 6> latin{"en", "es", "fr", "it", "pt", "de"};
  for (const auto prefix : latin)
    if (lowered.starts_with(prefix)) return "latin";
  return "multilingual";
}

// Returns true only when a "<blank>" value sits under a decimal key other than the blankIdx in the
// metadata. For example, with blankIdx 1024, the entries "1024":"<blank>" and "5":"<blank>" give
// true. Unreadable metadata or tokenizer text, invalid JSON, or a top level that is not an object
// all give false.
bool StreamingNemotronMultilingualAsrManager::tokenizerHasCorruptBlankEntry(const fs::path& tokenizerPath,
                                                                           const fs::path& metadataPath) {
  std::int64_t blankIdx = 0;
  try {
    blankIdx = NemotronMultilingualStreamingConfig::fromFile(metadataPath).blankIdx;
  } catch (const std::exception&) {
    return false;
  }
  std::ifstream in(tokenizerPath, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  const nlohmann::json vocabulary = nlohmann::json::parse(text, nullptr, false);
  if (vocabulary.is_discarded() || !vocabulary.is_object()) return false;
  bool corrupt = false;
  for (const auto& [key, value] : vocabulary.items()) {
    // A single value that is not a string makes the whole file count as not corrupt.
    if (!value.is_string()) return false;
    if (value.get_ref<const std::string&>() != "<blank>") continue;
    const auto id = decimalKey(key);
    // Keys that are not decimal are ignored, even when their value is "<blank>".
    if (id && *id != blankIdx) corrupt = true;
  }
  return corrupt;
}

fs::path StreamingNemotronMultilingualAsrManager::downloadVariant(std::string_view languageCode, std::int64_t chunkMs,
                                                                  const std::optional<fs::path>& to,
                                                                  const DownloadProgressHandler& progressHandler,
                                                                  const platform::Folders& folders) {
  const AppLogger& logger = variantLogger();
  // For example, languageCode "es" with chunkMs 160 gives "latin/160ms".
  const std::string variantPath = languageDirectory(languageCode) + "/" + std::to_string(chunkMs) + "ms";
  const fs::path modelsRoot = to ? *to : folders.applicationSupport() / "TessaroAudio" / "Models";
  const fs::path repositoryFolder = modelsRoot / std::string(folderName(Repo::nemotronMultilingual));
  const fs::path variantFolder = repositoryFolder / variantPath;
  const fs::path marker = variantFolder / "metadata.json";
  const fs::path tokenizer = variantFolder / "tokenizer.json";

  // A variant is present only whole: a download cut short is completed.
  const bool present =
      ModelCache::incompleteFiles(variantFolder, ModelFileSet{"metadata.json", "tokenizer.json", "encoder.mlmodelc"})
          .empty();
  // When any of the three required files is missing or incomplete, the variant is fetched again
  // and returned without the tokenizer check.
  if (!present) {
    logger.info("Downloading multilingual variant " + variantPath + " (.mlmodelc only)...");
    fetchVariant(variantPath, repositoryFolder, progressHandler);
    return variantFolder;
  }
  if (!tokenizerHasCorruptBlankEntry(tokenizer, marker)) {
    logger.info("Using cached multilingual variant at " + variantFolder.string());
    return variantFolder;
  }

  logger.warning("Cached tokenizer.json at " + tokenizer.string() +
                 " has a corrupt duplicate '<blank>' entry \u2014 re-downloading the fixed file");
  // The suspect tokenizer is renamed aside, after removing any earlier ".corrupt" copy, so it can
  // be restored if the fetch fails. This rename throws on failure, which ends the call.
  fs::path setAside = tokenizer;
  setAside += ".corrupt";
  std::error_code ignored;
  fs::remove_all(setAside, ignored);
  fs::rename(tokenizer, setAside);
  try {
    fetchVariant(variantPath, repositoryFolder, progressHandler);
  } catch (const std::exception& error) {
    // On failure the old file is moved back, with any error ignored, and the variant is still
    // returned with its cached tokenizer.
    fs::rename(setAside, tokenizer, ignored);
    logger.warning(std::string("Could not re-download tokenizer.json (") + error.what() + "); keeping the cached copy");
    return variantFolder;
  }
  fs::remove_all(setAside, ignored);
  logger.info("Repaired tokenizer.json for " + variantPath);
  return variantFolder;
}

SharedNemotronMultilingualModels StreamingNemotronMultilingualAsrManager::downloadAndPreloadShared(
    std::string_view languageCode, std::int64_t chunkMs, const std::optional<fs::path>& to,
    std::optional<platform::ml::ModelConfiguration> configuration, const DownloadProgressHandler& progressHandler,
    const platform::Folders& folders) {
  // Downloads or repairs the variant first, then loads it; the folder downloadVariant returns is
  // exactly what preloadShared reads.
  return preloadShared(downloadVariant(languageCode, chunkMs, to, progressHandler, folders), std::move(configuration));
}

}  // namespace tessaro
