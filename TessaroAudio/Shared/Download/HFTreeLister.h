#pragma once
// The file tree of one hub repository, folder by folder and page by page.

#include "TessaroAudio/Shared/Download/RemoteFile.h"
#include "platform/http/HttpClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::HFTreeLister {

// (path, isDirectory) → whether a folder is descended into or a file kept.
using IncludePredicate = std::function<bool(const std::string& path, bool isDirectory)>;
// One page: the body and the response.
using Fetch = std::function<std::pair<std::string, platform::HttpResponse>(const std::string& url)>;

// Pages one folder may take: a next link that never repeats and never ends
// would otherwise keep the listing going for ever. Far above any real folder.
inline constexpr std::size_t maxPagesPerFolder = 10000;
// Folder levels a listing descends below its starting folder: a hub that
// names ever new sub-folders would otherwise recurse until the stack runs
// out. Far deeper than any real repository.
inline constexpr std::size_t maxFolderDepth = 64;

// The most bytes a listing may claim, for one file or all its files together:
// 2^53, 8 PiB, far beyond any real repository and still counted exactly by a
// double. The download sums the sizes in 64 bits (and shows their ratio as a
// fraction), so a claim near 2^63 could only be damage, and would overflow.
inline constexpr std::int64_t maxListedBytes = std::int64_t{1} << 53;

// Every accepted file below `startingAt` ("" for the root), depth-first in
// listing order. Follows the "Link" next pages; a page that repeats ends the
// folder's listing with a warning, as does reaching maxPagesPerFolder; a
// folder deeper than maxFolderDepth is left out with a warning.
// A listing whose accepted files claim more than maxListedBytes, one alone or
// all together, is refused as an invalid response (the warning logged names
// the file).
// Throws DownloadError (rateLimited, htmlErrorResponse, invalidResponse),
// ModelRegistry::Error for a listed folder whose address would not be a
// well-formed URL, the JSON parser's error or the transport's; nothing
// partial is returned.
std::vector<RemoteFile> listTree(const std::string& repoRemotePath, const std::string& startingAt,
                                 const IncludePredicate& include, const Fetch& fetch);

// The standard fetch on `session`: refused in offline mode, bearer token only
// for the hub, idle limit 1800 s.
Fetch fetch(platform::HttpClient& session, platform::CancellationToken cancellation = {});

}  // namespace tessaro::HFTreeLister
