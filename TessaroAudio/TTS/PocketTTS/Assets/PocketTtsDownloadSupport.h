#pragma once
// What the PocketTTS downloads share: their logger, the single-file fetch
// from the voice's repository, and the removal of cache entries that never
// steps through a symbolic link.

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Cancellation.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace tessaro::PocketTtsDownloadSupport {

// Category "PocketTtsResourceDownloader", made on first use.
const AppLogger& logger();

// Fetches `repositoryPath` of the PocketTTS repository in one request and
// writes the body to `destination` atomically; returns the byte count.
// Throws ModelRegistry::Error, AssetDownloader::Error (status outside 2xx,
// nothing written), the transfer's or the write's error.
std::size_t fetchSingleFile(const std::string& repositoryPath, const std::string& description,
                            const std::filesystem::path& destination, const platform::CancellationToken& cancellation);

// Removes root/relative (a folder with all it holds, or a file) unless a
// component between `root` and the entry is a symbolic link; an entry that is
// itself a link is removed as a link. Links inside a removed folder are
// removed, never followed. Returns false when nothing is there. Throws
// std::filesystem::filesystem_error, or std::runtime_error naming the link.
bool removeCacheEntry(const std::filesystem::path& root, const std::filesystem::path& relative);

}  // namespace tessaro::PocketTtsDownloadSupport
