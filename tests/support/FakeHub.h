#pragma once
// A model hub on the loopback server, for tests of the model downloads:
//   GET /<owner>/<repo>/resolve/main/<path>       a file, with "ETag" and
//       "Last-Modified", honouring "Range: bytes=N-" and "If-Range" (206,
//       200 when the validator differs, 416 past the end);
//   GET /api/models/<owner>/<repo>/tree/main[/<folder>][?cursor=K]
//       the folder's direct entries as a JSON array of {"type","path","size"},
//       `pageSize` entries per page, the next page named by a "Link" header
//       (<url>; rel="next").
// Faults are scripted per request path and used up one request each:
//   hub.script(FakeHub::filePath("org/repo", "a.bin"), FakeHub::status(503, {{"Retry-After", "3"}}));
// A fault edits the response the hub would otherwise send, so it can replace
// it (status, HTML page) or damage it (stall, drop, wrong range).

#include "tests/support/LoopbackHttpServer.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace tolvane::test {

class FakeHub {
public:
  using Request = LoopbackHttpServer::Request;
  using Response = LoopbackHttpServer::Response;
  using Fault = std::function<void(const Request&, Response&)>;

  struct File {
    std::string content;  // used unless `generatedSize` is set
    std::uint64_t generatedSize = 0;
    std::function<void(std::uint64_t offset, std::span<char> out)> generator;
    std::string etag;          // strong, without quotes; empty: none sent
    std::string lastModified;  // empty: none sent
    bool weakEtag = false;     // sent as W/"etag"
    // What the listing says about "size": the real size unless replaced
    // (a string, a fraction, null to leave the key out).
    std::optional<nlohmann::json> listedSize;
    std::uint64_t size() const { return generator ? generatedSize : content.size(); }
  };

  FakeHub();
  std::string baseUrl() const { return server_.baseUrl(); }
  LoopbackHttpServer& server() { return server_; }

  // Adds or replaces a file; a fresh strong ETag is derived from the contents
  // unless the file carries one.
  void addFile(const std::string& repo, const std::string& path, std::string content);
  void addFile(const std::string& repo, const std::string& path, File file);
  // Adds a listing entry of another type ("symlink", say) or a raw entry.
  void addRawListingEntry(const std::string& repo, const std::string& folder, nlohmann::json entry);

  void setPageSize(std::size_t entries);
  // The last page of every listing links back to the first page.
  void setLoopingPages(bool looping);

  void script(const std::string& requestPath, Fault fault);

  static std::string filePath(const std::string& repo, const std::string& path);
  static std::string treePath(const std::string& repo, const std::string& folder = "");

  // Requests received for this decoded path.
  std::vector<Request> requestsFor(const std::string& requestPath) const;
  std::size_t requestCount() const { return server_.requests().size(); }

  // Ready-made faults.
  static Fault status(int code, platform::HttpHeaders headers = {}, std::string body = "");
  static Fault htmlPage(int code = 200);
  static Fault stallAfter(std::uint64_t bytes);
  static Fault dropAfter(std::uint64_t bytes);
  // Answers a range request with the whole file and status 200.
  Fault ignoreRange();
  // Answers a range request with 206 whose Content-Range starts at `start`.
  static Fault rangeStartingAt(std::uint64_t start);
  static Fault withoutContentLength();
  // No "Content-Length", the body in chunks.
  static Fault chunked();

private:
  Response answer(const Request& request);
  Response serveFile(const Request& request, const File& file);
  Response serveListing(const Request& request, const std::string& repo, const std::string& folder);

  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, File>> repos_;
  std::map<std::string, std::map<std::string, std::vector<nlohmann::json>>> rawEntries_;
  std::map<std::string, std::deque<Fault>> faults_;
  std::size_t pageSize_ = 1000;
  bool loopingPages_ = false;
  LoopbackHttpServer server_;  // last: stops before the state above goes away
};

}  // namespace tolvane::test
