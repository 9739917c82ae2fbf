#pragma once
// A scriptable HTTP/1.1 server on 127.0.0.1 at an ephemeral port, for tests
// and benchmarks of anything that talks HTTP. It never listens on another
// address. A handler decides each response; the response can carry faults
// that real networks produce: a body that stalls until released, a connection
// dropped after some bytes, a body without a length, a slow drip.
//
//   LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
//     LoopbackHttpServer::Response response;
//     response.body = "hello";
//     return response;
//   });
//   fetch(server.baseUrl() + "/any/path");
//
// Every connection serves one request and closes ("Connection: close").
// The handler runs on the connection's own thread; several may run at once.
// FakeHub (FakeHub.h) builds a model hub on top of it.

#include "platform/http/HttpHeaders.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::test {

class LoopbackHttpServer {
public:
  struct Request {
    std::string method;
    std::string target;  // as sent: "/path?query", or an absolute URL when sent to a proxy
    std::string path;    // percent-decoded, without the query
    std::string query;   // after "?", undecoded
    platform::HttpHeaders headers;
    std::string body;
  };

  struct Response {
    int status = 200;
    platform::HttpHeaders headers;
    // The body: `body`, or `generatedSize` bytes from `generator`, which fills
    // `out` with the bytes that start at `offset`.
    std::string body;
    std::function<void(std::uint64_t offset, std::span<char> out)> generator;
    std::uint64_t generatedSize = 0;

    // Send this many body bytes, then hold the connection open without a
    // byte more until releaseStalls() or the server stops; then close it.
    std::optional<std::uint64_t> stallAfterBytes;
    // Send this many body bytes, then close the connection. The announced
    // length stays that of the whole body: the client sees a truncated body.
    std::optional<std::uint64_t> dropAfterBytes;
    // No "Content-Length": the body ends when the connection closes.
    bool omitContentLength = false;
    // No "Content-Length" either, but the body goes in chunks
    // ("Transfer-Encoding: chunked"), so its end is marked by the last chunk
    // (not sent when the body is dropped or stalled early).
    bool chunked = false;
    // Send the body in pieces of `dripBytes` with this pause after each one.
    std::chrono::milliseconds dripPause{0};
    std::uint64_t dripBytes = 0;

    std::uint64_t bodySize() const { return generator ? generatedSize : body.size(); }
  };

  using Handler = std::function<Response(const Request&)>;

  // Starts listening at once. Throws std::system_error when it cannot.
  explicit LoopbackHttpServer(Handler handler);
  // Closes every connection (stalled ones too) and joins their threads.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;

  // Every request received so far, in arrival order.
  std::vector<Request> requests() const;
  void clearRequests();

  // Ends every stall in progress (and none that start later).
  void releaseStalls();
  // Blocks until `count` stalls in total have begun (since the server
  // started), or the timeout (scaled for sanitized builds) passes; true when
  // they have.
  bool waitForStalls(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
  void acceptLoop();
  void serve(int socket);
  void send(int socket, const Response& response, const Request& request);

  Handler handler_;
  int listener_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Request> requests_;
  std::list<std::thread> connections_;
  std::vector<int> openSockets_;
  int stallsBegun_ = 0;
  std::uint64_t releaseGeneration_ = 0;
  bool stopping_ = false;
};

}  // namespace tolvane::test
