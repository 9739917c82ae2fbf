/*
 * Lists a hub repository's files by walking its tree pages. listTree starts a depth-first walk at
 * one folder. listFolder fetches each page through the caller's Fetch, recurses into accepted
 * sub-folders as it meets them, and appends accepted files to one shared result. checkSizes then
 * judges the claimed sizes of the whole list. Paging follows the Link header with a cap per
 * folder, and recursion is capped in depth and never re-enters a folder. The standard Fetch adds
 * the offline refusal, the token and a long idle limit.
 */
#include "TessaroAudio/Shared/Download/HFTreeLister.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "platform/http/Url.h"

#include <nlohmann/json.hpp>

#include <set>

namespace tessaro::HFTreeLister {
namespace {

const AppLogger& logger() {
  static const AppLogger instance("HFTreeLister");
  return instance;
}

// `listed` holds every folder of this listing already entered: a listing that
// names a folder again (itself, or an ancestor) would otherwise recurse
// without end.
void listFolder(const std::string& repo, const std::string& startingAt, const IncludePredicate& include,
                const Fetch& fetch, std::vector<RemoteFile>& result, std::set<std::string>& listed,
                std::size_t depth) {
  // Marked before any page is fetched, so a child listing that names this folder is skipped even
  // while this folder is still being read.
  listed.insert(startingAt);
  // Example: startingAt "a/b" asks ModelRegistry for "tree/main/a/b", and "" lists the root.
  std::string relative = startingAt.empty() ? "tree/main" : "tree/main/" + startingAt;
  std::optional<std::string> page = ModelRegistry::apiModels(repo, relative);
  // Holds the page URLs already fetched for this folder only; every folder starts with an empty
  // set.
  std::set<std::string> fetched;
  while (page) {
    if (!fetched.insert(*page).second) {
      logger().warning("Pagination cursor for " + (startingAt.empty() ? std::string("repo root") : startingAt) +
                       " repeats " + *page + "; stopping after " + std::to_string(fetched.size()) + " page(s).");
      return;
    }
    // Checked after the insert: once 10000 pages have been read, the 10001st distinct URL raises
    // the size to 10001 and stops the walk before it is fetched. At most maxPagesPerFolder pages
    // are therefore read.
    if (fetched.size() > maxPagesPerFolder) {
      logger().warning("Pagination for " + (startingAt.empty() ? std::string("repo root") : startingAt) +
                       " did not end after " + std::to_string(maxPagesPerFolder) +
                       " page(s); stopping with the files found so far.");
      return;
    }
    auto [body, response] = fetch(*page);
    const int status = response.statusCode;
    // Tested before the body checks, because a rate-limit reply need not be JSON; any other status
    // goes on to the HTML and JSON checks.
    if (status == 429 || status == 503) {
      std::string where = startingAt.empty() ? "" : " in " + startingAt;
      throw DownloadError::rateLimited(status, "Rate limited while listing files" + where + " (HTTP " +
                                                   std::to_string(status) + ")");
    }
    HFClient::validateJSONResponse(body, startingAt);
    auto json = nlohmann::json::parse(body);
    if (!json.is_array()) throw DownloadError::invalidResponse();
    // Every entry is checked before any is used, so a page with a single non-object entry adds no
    // files and enters no folders.
    for (const auto& entry : json)
      if (!entry.is_object()) throw DownloadError::invalidResponse();
    for (const auto& entry : json) {
      auto path = entry.find("path");
      auto type = entry.find("type");
      // Entries without a string path and type are skipped silently, as are types other than
      // directory and file.
      if (path == entry.end() || !path->is_string() || type == entry.end() || !type->is_string()) continue;
      const std::string entryPath = path->get<std::string>();
      if (*type == "directory") {
        // A folder already entered is skipped before include is even asked.
        if (listed.count(entryPath) || !include(entryPath, true)) continue;
        // The root call has depth 0, so a call at depth 64 still lists its files but enters none
        // of its sub-folders.
        if (depth >= maxFolderDepth) {
          logger().warning("Folder " + entryPath + " lies more than " + std::to_string(maxFolderDepth) +
                           " levels deep; it is not listed.");
          continue;
        }
        listFolder(repo, entryPath, include, fetch, result, listed, depth + 1);
      } else if (*type == "file") {
        if (!include(entryPath, false)) continue;
        std::int64_t size = -1;
        if (auto sizeIt = entry.find("size"); sizeIt != entry.end() && sizeIt->is_number_integer())
          size = sizeIt->get<std::int64_t>();
        result.push_back({entryPath, size});
      }
    }
    // A nullopt here ends this folder's listing normally.
    page = HFClient::nextPageURL(response);
  }
}

// Refuses sizes no repository can have. The running total never passes
// maxListedBytes, so adding one more size of at most that never overflows.
void checkSizes(const std::vector<RemoteFile>& files) {
  std::int64_t total = 0;
  for (const auto& file : files) {
    if (file.size <= 0) continue;
    // Sizes of 0 or below (empty or unknown) are not counted. Because total never exceeds
    // maxListedBytes, the subtraction cannot overflow. Example: with total at 2^53 - 10, a size of
    // 11 exceeds the 10 bytes left and is refused.
    if (file.size > maxListedBytes || file.size > maxListedBytes - total) {
      logger().error("The listing gives " + file.path + " " + std::to_string(file.size) + " bytes" +
                     (file.size > maxListedBytes ? "" : ", more than " + std::to_string(maxListedBytes) +
                                                             " bytes with the files before it") +
                     "; no repository is that large.");
      throw DownloadError::invalidResponse();
    }
    total += file.size;
  }
}

}  // namespace

std::vector<RemoteFile> listTree(const std::string& repoRemotePath, const std::string& startingAt,
                                 const IncludePredicate& include, const Fetch& fetch) {
  std::vector<RemoteFile> result;
  std::set<std::string> listed;
  // The whole tree is listed before any size is checked; a throw from either step means result is
  // never returned.
  listFolder(repoRemotePath, startingAt, include, fetch, result, listed, 0);
  checkSizes(result);
  return result;
}

Fetch fetch(platform::HttpClient& session, platform::CancellationToken cancellation) {
  // Holds `session` by reference, so the session must outlive the returned Fetch; the cancellation
  // token is captured by copy.
  return [&session, cancellation](const std::string& url) {
    if (HFClient::offlineMode()) {
      auto parsed = platform::Url::parse(url);
      // The error names the URL's path without its query, so "/api/models/x/y/tree/main?cursor=z"
      // becomes "/api/models/x/y/tree/main"; a URL that does not parse is named whole.
      std::string path = parsed ? parsed->pathAndQuery.substr(0, parsed->pathAndQuery.find('?')) : url;
      throw DownloadError::networkDisabled("listTree(" + path + ")");
    }
    platform::HttpRequest request;
    request.url = url;
    request.idleTimeout = std::chrono::duration<double>(1800.0);
    // Authorized page by page, so a next link that leads off the hub's origin is fetched without
    // the token.
    HFClient::authorize(request);
    // Returns the body whatever the status; listFolder decides what the response means.
    auto loaded = session.load(request, cancellation);
    return std::make_pair(std::move(loaded.body), std::move(loaded.response));
  };
}

}  // namespace tessaro::HFTreeLister
