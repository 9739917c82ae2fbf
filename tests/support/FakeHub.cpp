/*
 * Serves hub files and paged folder listings through LoopbackHttpServer, whose connection threads
 * call answer for every request. answer routes the decoded path to serveFile or serveListing while
 * holding mutex_, which guards the repos, raw entries, fault queues and paging settings that setup
 * calls may change at any time. It then takes at most one scripted fault for that exact path and
 * runs it on the finished response with the lock released. A fault either replaces the response
 * outright or sets flags that the server applies while sending.
 */
#include "tests/support/FakeHub.h"

#include <set>

namespace tolvane::test {
namespace {

// The tag depends only on std::hash of the content, so equal contents get equal tags within a run;
// serveFile adds the quotes.
std::string contentTag(const std::string& content) {
  return "etag-" + std::to_string(std::hash<std::string>{}(content));
}

}  // namespace

// The handler captures this. server_ is the last member, so it is constructed after the maps it
// reads.
FakeHub::FakeHub() : server_([this](const Request& request) { return answer(request); }) {}

// Only this overload derives an ETag; the File overload below stores the file exactly as given.
void FakeHub::addFile(const std::string& repo, const std::string& path, std::string content) {
  File file;
  file.etag = contentTag(content);
  file.content = std::move(content);
  addFile(repo, path, std::move(file));
}

// Replaces any file already at the same repo and path; an empty etag means no ETag header is sent.
void FakeHub::addFile(const std::string& repo, const std::string& path, File file) {
  std::lock_guard lock(mutex_);
  repos_[repo][path] = std::move(file);
}

// Raw entries are appended after the generated ones, and on their own they are enough for the
// repo's listings to be served instead of returning 404.
void FakeHub::addRawListingEntry(const std::string& repo, const std::string& folder, nlohmann::json entry) {
  std::lock_guard lock(mutex_);
  rawEntries_[repo][folder].push_back(std::move(entry));
}

void FakeHub::setPageSize(std::size_t entries) {
  std::lock_guard lock(mutex_);
  // A page size of zero becomes one, so every page moves the cursor forward.
  pageSize_ = std::max<std::size_t>(1, entries);
}

void FakeHub::setLoopingPages(bool looping) {
  std::lock_guard lock(mutex_);
  loopingPages_ = looping;
}

// Faults queue first-in first-out per exact decoded path, without the query; each request uses up
// one.
void FakeHub::script(const std::string& requestPath, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[requestPath].push_back(std::move(fault));
}

std::string FakeHub::filePath(const std::string& repo, const std::string& path) {
  return "/" + repo + "/resolve/main/" + path;
}

std::string FakeHub::treePath(const std::string& repo, const std::string& folder) {
  // For example, ("org/repo", "sub") gives "/api/models/org/repo/tree/main/sub"; an empty folder
  // names the repo root.
  return "/api/models/" + repo + "/tree/main" + (folder.empty() ? "" : "/" + folder);
}

// Compares the decoded path only, so requests for different listing pages all match the same tree
// path.
std::vector<FakeHub::Request> FakeHub::requestsFor(const std::string& requestPath) const {
  std::vector<Request> matching;
  for (auto& request : server_.requests())
    if (request.path == requestPath) matching.push_back(request);
  return matching;
}

FakeHub::Response FakeHub::answer(const Request& request) {
  Response response;
  static const std::string api = "/api/models/";
  static const std::string tree = "/tree/main";
  static const std::string resolve = "/resolve/main/";
  std::unique_lock lock(mutex_);
  // Tree paths are checked first. For "/api/models/org/repo/tree/main/sub" the repo is "org/repo"
  // and the folder is "sub".
  if (request.path.rfind(api, 0) == 0 && request.path.find(tree) != std::string::npos) {
    auto treeAt = request.path.find(tree);
    std::string repo = request.path.substr(api.size(), treeAt - api.size());
    std::string folder = request.path.substr(treeAt + tree.size());
    if (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
    response = serveListing(request, repo, folder);
  } else if (auto resolveAt = request.path.find(resolve); resolveAt != std::string::npos && resolveAt > 0) {
    std::string repo = request.path.substr(1, resolveAt - 1);
    std::string path = request.path.substr(resolveAt + resolve.size());
    auto repoIt = repos_.find(repo);
    if (repoIt != repos_.end() && repoIt->second.count(path)) {
      response = serveFile(request, repoIt->second.at(path));
    } else {
      response.status = 404;
      response.headers.set("Content-Type", "text/plain");
      response.body = "Entry not found";
    }
  } else {
    response.status = 404;
    response.body = "Not found";
  }
  // The fault runs after the normal response is built, so it can inspect and edit it, for example
  // the 206 that ignoreRange looks for.
  auto faultIt = faults_.find(request.path);
  if (faultIt != faults_.end() && !faultIt->second.empty()) {
    Fault fault = std::move(faultIt->second.front());
    faultIt->second.pop_front();
    // Released first because ignoreRange locks mutex_ itself, and std::mutex cannot be locked
    // twice by the same thread.
    lock.unlock();
    fault(request, response);
  }
  return response;
}

FakeHub::Response FakeHub::serveFile(const Request& request, const File& file) {
  Response response;
  std::string etagHeader;
  if (!file.etag.empty()) {
    // A weak tag goes out as W/"tag", a strong one as "tag".
    etagHeader = (file.weakEtag ? "W/\"" : "\"") + file.etag + "\"";
    response.headers.set("ETag", etagHeader);
  }
  if (!file.lastModified.empty()) response.headers.set("Last-Modified", file.lastModified);
  response.headers.set("Content-Type", "application/octet-stream");
  response.headers.set("Accept-Ranges", "bytes");
  const std::uint64_t size = file.size();
  std::uint64_t start = 0;
  bool partial = false;
  // Only "bytes=N-" is read. stoull stops at the '-', so any range end is ignored. For a 1000-byte
  // file, "bytes=100-" yields 206, "bytes 100-999/1000", and the body from byte 100.
  if (auto range = request.headers.value("Range"); range && range->rfind("bytes=", 0) == 0) {
    auto ifRange = request.headers.value("If-Range");
    // A missing If-Range always matches. Otherwise it must equal the quoted strong ETag or the
    // Last-Modified text exactly; a weak tag never matches. On a mismatch the Range is ignored and
    // the full file is sent with 200.
    bool validatorMatches =
        !ifRange || (!etagHeader.empty() && !file.weakEtag && *ifRange == etagHeader) ||
        (!file.lastModified.empty() && *ifRange == file.lastModified);
    if (validatorMatches) {
      start = std::stoull(range->substr(6));
      if (start >= size) {
        response.status = 416;
        response.headers.set("Content-Range", "bytes */" + std::to_string(size));
        return response;
      }
      partial = true;
    }
  }
  if (partial) {
    response.status = 206;
    response.headers.set("Content-Range",
                         "bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
  }
  // Offsets the server passes to the generator count from the range start, so they are shifted by
  // start before reaching the file's generator.
  if (file.generator) {
    auto generator = file.generator;
    response.generatedSize = size - start;
    response.generator = [generator, start](std::uint64_t offset, std::span<char> out) { generator(start + offset, out); };
  } else {
    response.body = file.content.substr(static_cast<std::size_t>(start));
  }
  return response;
}

FakeHub::Response FakeHub::serveListing(const Request& request, const std::string& repo, const std::string& folder) {
  Response response;
  std::vector<nlohmann::json> entries;
  std::set<std::string> directories;
  auto repoIt = repos_.find(repo);
  if (repoIt != repos_.end()) {
    // Only direct children become file entries. Each deeper path adds its first folder level to a
    // set, so "sub/x" and "sub/y" yield one "sub" directory entry.
    std::string prefix = folder.empty() ? "" : folder + "/";
    for (const auto& [path, file] : repoIt->second) {
      if (path.rfind(prefix, 0) != 0) continue;
      auto rest = path.substr(prefix.size());
      if (auto slash = rest.find('/'); slash != std::string::npos) {
        directories.insert(prefix + rest.substr(0, slash));
        continue;
      }
      nlohmann::json entry = {{"type", "file"}, {"path", path}};
      // No listedSize gives the real size; a JSON null leaves the key out; any other value is
      // written as given.
      if (!file.listedSize) {
        entry["size"] = file.size();
      } else if (!file.listedSize->is_null()) {
        entry["size"] = *file.listedSize;
      }
      entries.push_back(entry);
    }
  }
  // Inserting each directory at the front in reverse order puts them all first, in ascending
  // order, ahead of the files.
  for (auto it = directories.rbegin(); it != directories.rend(); ++it)
    entries.insert(entries.begin(), nlohmann::json{{"type", "directory"}, {"path", *it}});
  if (auto rawIt = rawEntries_.find(repo); rawIt != rawEntries_.end())
    if (auto folderIt = rawIt->second.find(folder); folderIt != rawIt->second.end())
      entries.insert(entries.end(), folderIt->second.begin(), folderIt->second.end());
  // 404 only when the repo has neither files nor raw entries; a known repo with an unknown folder
  // gets an empty array.
  if (repoIt == repos_.end() && !rawEntries_.count(repo)) {
    response.status = 404;
    response.headers.set("Content-Type", "application/json");
    response.body = R"({"error":"Repository not found"})";
    return response;
  }
  std::size_t cursor = 0;
  // The cursor is an index into the entries; a missing or different query starts at 0.
  if (request.query.rfind("cursor=", 0) == 0) cursor = std::stoul(request.query.substr(7));
  nlohmann::json page = nlohmann::json::array();
  for (std::size_t i = cursor; i < entries.size() && i < cursor + pageSize_; ++i) page.push_back(entries[i]);
  std::string firstPage = baseUrl() + treePath(repo, folder);
  // With 5 entries and a page size of 2: cursor 0 links cursor=2, cursor 2 links cursor=4, and
  // cursor 4 gets no Link unless looping is on, in which case it links the first page.
  if (cursor + pageSize_ < entries.size()) {
    response.headers.set("Link", "<" + firstPage + "?cursor=" + std::to_string(cursor + pageSize_) + ">; rel=\"next\"");
  } else if (loopingPages_) {
    response.headers.set("Link", "<" + firstPage + ">; rel=\"next\"");
  }
  response.headers.set("Content-Type", "application/json");
  response.body = page.dump();
  return response;
}

// Discards everything the hub built; headers and body are captured by value.
FakeHub::Fault FakeHub::status(int code, platform::HttpHeaders headers, std::string body) {
  return [=](const Request&, Response& response) {
    response = Response{};
    response.status = code;
    response.headers = headers;
    response.body = body;
  };
}

FakeHub::Fault FakeHub::htmlPage(int code) {
  return [code](const Request&, Response& response) {
    response = Response{};
    response.status = code;
    response.headers.set("Content-Type", "text/html; charset=utf-8");
    response.body = "<!DOCTYPE html><html><head><title>Hub</title></head><body>We had a problem.</body></html>";
  };
}

// Only marks the response; LoopbackHttpServer::send stops the body at that byte count.
FakeHub::Fault FakeHub::stallAfter(std::uint64_t bytes) {
  return [bytes](const Request&, Response& response) { response.stallAfterBytes = bytes; };
}

FakeHub::Fault FakeHub::dropAfter(std::uint64_t bytes) {
  return [bytes](const Request&, Response& response) { response.dropAfterBytes = bytes; };
}

FakeHub::Fault FakeHub::withoutContentLength() {
  return [](const Request&, Response& response) { response.omitContentLength = true; };
}

FakeHub::Fault FakeHub::chunked() {
  return [](const Request&, Response& response) { response.chunked = true; };
}

// Acts only on a 206. It rebuilds the response as if Range and If-Range were absent, giving 200
// with the whole file. It captures this, so the fault must not outlive the hub.
FakeHub::Fault FakeHub::ignoreRange() {
  return [this](const Request& request, Response& response) {
    if (response.status != 206) return;
    static const std::string resolve = "/resolve/main/";
    auto resolveAt = request.path.find(resolve);
    Request plain = request;
    plain.headers.remove("Range");
    plain.headers.remove("If-Range");
    std::lock_guard lock(mutex_);
    const File& file = repos_.at(request.path.substr(1, resolveAt - 1)).at(request.path.substr(resolveAt + resolve.size()));
    response = serveFile(plain, file);
  };
}

// Rewrites only the header's start and keeps the body. For a 1000-byte file requested from 100
// with start 50, the header says "bytes 50-999/1000" while the body still begins at byte 100.
FakeHub::Fault FakeHub::rangeStartingAt(std::uint64_t start) {
  return [start](const Request&, Response& response) {
    if (response.status != 206) return;
    auto contentRange = *response.headers.value("Content-Range");
    auto slash = contentRange.rfind('/');
    auto total = contentRange.substr(slash + 1);
    auto totalSize = std::stoull(total);
    response.headers.set("Content-Range", "bytes " + std::to_string(start) + "-" + std::to_string(totalSize - 1) + "/" + total);
  };
}

}  // namespace tolvane::test
