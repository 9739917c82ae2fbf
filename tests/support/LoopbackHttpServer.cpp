#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TimeLimit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tolvane::test {
namespace {

// Any status not listed gets the phrase "Status"; the number still goes out unchanged.
std::string reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Decodes only '%' followed by two hex digits, so "a%2Fb" becomes "a/b"; a stray '%' and any '+'
// stay as they are.
std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// Loops over partial sends and retries on EINTR. MSG_NOSIGNAL turns a closed peer into a failed
// send instead of a SIGPIPE.
bool sendAll(int socket, const char* data, size_t size) {
  while (size > 0) {
    ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

// Binding port 0 lets the kernel choose a free port, which getsockname reads back into port_.
LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  // The listener is closed here because a throwing constructor never reaches the destructor.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
    int error = errno;
    ::close(listener_);
    throw std::system_error(error, std::generic_category(), "bind/listen on 127.0.0.1");
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // The destructor writes one byte into this pipe to wake acceptLoop's poll. The accept thread
  // starts last, once port_ and the pipe exist.
  if (::pipe2(wakePipe_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Shutting the sockets down under the lock unblocks connection threads in recv or send; those
    // threads close their own descriptors.
    for (int socket : openSockets_) ::shutdown(socket, SHUT_RDWR);
  }
  // Wakes drip pauses and stalled sends, which all return once stopping_ is set.
  changed_.notify_all();
  char byte = 0;
  [[maybe_unused]] auto written = ::write(wakePipe_[1], &byte, 1);
  // The accept thread is joined first so no connection thread is added while connections_ is being
  // joined.
  acceptThread_.join();
  for (auto& thread : connections_) thread.join();
  ::close(listener_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
}

std::string LoopbackHttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// Each stalled send waits for the generation to change, so one call releases every stall begun so
// far; stalls that begin later wait for the next call.
void LoopbackHttpServer::releaseStalls() {
  {
    std::lock_guard lock(mutex_);
    ++releaseGeneration_;
  }
  changed_.notify_all();
}

// stallsBegun_ counts every stall since construction and is never reset, so count is a running
// total.
bool LoopbackHttpServer::waitForStalls(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeLimit(timeout), [&] { return stallsBegun_ >= count; });
}

void LoopbackHttpServer::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A byte on the wake pipe ends the loop even if a connection is also waiting.
    if (fds[1].revents) return;
    int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // A socket accepted after the destructor has shut down the open sockets would never be shut
    // down, so it is closed instead of served.
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(socket);
      return;
    }
    openSockets_.push_back(socket);
    connections_.emplace_back([this, socket] { serve(socket); });
  }
}

void LoopbackHttpServer::serve(int socket) {
  std::string buffer;
  char chunk[16384];
  size_t headEnd;
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    ssize_t received = ::recv(socket, chunk, sizeof chunk, 0);
    // Stops at peer close, an error, or more than 1 MiB without a blank line. The head is then
    // incomplete, so nothing is recorded and the socket closes without a response.
    if (received <= 0 || buffer.size() > (1 << 20)) break;
    buffer.append(chunk, static_cast<size_t>(received));
  }
  if (headEnd != std::string::npos) {
    Request request;
    std::string head = buffer.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    // "GET /a?b HTTP/1.1" gives method "GET" and target "/a?b".
    std::string requestLine = head.substr(0, lineEnd);
    auto firstSpace = requestLine.find(' ');
    auto secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::string pathPart = request.target;
    if (auto scheme = pathPart.find("://"); scheme != std::string::npos) {
      auto slash = pathPart.find('/', scheme + 3);
      pathPart = slash == std::string::npos ? "/" : pathPart.substr(slash);
    }
    auto question = pathPart.find('?');
    // The path is percent-decoded; the query is kept raw.
    request.path = percentDecode(pathPart.substr(0, question));
    if (question != std::string::npos) request.query = pathPart.substr(question + 1);
    size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (position < head.size()) {
      auto end = head.find("\r\n", position);
      if (end == std::string::npos) end = head.size();
      std::string line = head.substr(position, end - position);
      // Lines without a colon are skipped; names and values are trimmed.
      if (auto colon = line.find(':'); colon != std::string::npos)
        request.headers.add(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
      position = end + 2;
    }
    // Keeps body bytes that arrived with the head, then reads up to Content-Length; without that
    // header, only those bytes are kept.
    request.body = buffer.substr(headEnd + 4);
    if (auto length = request.headers.value("Content-Length")) {
      size_t wanted = std::stoul(*length);
      while (request.body.size() < wanted) {
        ssize_t received = ::recv(socket, chunk, sizeof chunk, 0);
        if (received <= 0) break;
        request.body.append(chunk, static_cast<size_t>(received));
      }
    }
    {
      // Recorded before the handler runs, so tests see the request even when its response stalls.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    Response response;
    try {
      // A handler exception becomes a 500 whose body carries the exception's message.
      response = handler_(request);
    } catch (const std::exception& error) {
      response = Response{};
      response.status = 500;
      response.body = std::string("handler failed: ") + error.what();
    }
    send(socket, response, request);
  }
  // Removed from openSockets_ under the lock before closing, so the destructor never shuts down a
  // descriptor that is closed or reused.
  std::lock_guard lock(mutex_);
  std::erase(openSockets_, socket);
  ::close(socket);
}

void LoopbackHttpServer::send(int socket, const Response& response, const Request& request) {
  const std::uint64_t size = response.bodySize();
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers.fields()) head += name + ": " + value + "\r\n";
  // Chunked takes precedence over Content-Length, and a Content-Length set by the handler is kept.
  // With omitContentLength the body ends only when the connection closes, which Connection: close
  // announces.
  if (response.chunked)
    head += "Transfer-Encoding: chunked\r\n";
  else if (!response.omitContentLength && !response.headers.contains("Content-Length"))
    head += "Content-Length: " + std::to_string(size) + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!sendAll(socket, head.data(), head.size())) return;
  // A HEAD response still carries the Content-Length of the body it leaves out.
  if (request.method == "HEAD") return;

  // The bytes actually sent: for size 1000 with dropAfter 300, 300 bytes go out, then serve closes
  // the socket.
  std::uint64_t limit = size;
  if (response.stallAfterBytes) limit = std::min(limit, *response.stallAfterBytes);
  if (response.dropAfterBytes) limit = std::min(limit, *response.dropAfterBytes);
  // Pieces are dripBytes or 256 KiB. The block holds at least one byte, so block.data() is valid
  // even when limit is 0.
  const std::uint64_t piece = response.dripBytes > 0 ? response.dripBytes : 256 * 1024;
  std::vector<char> block(static_cast<size_t>(std::min<std::uint64_t>(piece, std::max<std::uint64_t>(limit, 1))));
  for (std::uint64_t offset = 0; offset < limit;) {
    size_t count = static_cast<size_t>(std::min<std::uint64_t>(block.size(), limit - offset));
    if (response.generator) {
      response.generator(offset, {block.data(), count});
    } else {
      std::memcpy(block.data(), response.body.data() + offset, count);
    }
    if (response.chunked) {
      char sizeLine[32];
      // The chunk size line is in hex: 4096 bytes give "1000\r\n".
      const int length = std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", count);
      if (!sendAll(socket, sizeLine, static_cast<size_t>(length))) return;
    }
    if (!sendAll(socket, block.data(), count)) return;
    if (response.chunked && !sendAll(socket, "\r\n", 2)) return;
    offset += count;
    // Pauses between pieces but not after the last one, and returns early if the server stops.
    if (response.dripPause.count() > 0 && offset < limit) {
      std::unique_lock lock(mutex_);
      if (changed_.wait_for(lock, response.dripPause, [this] { return stopping_; })) return;
    }
  }
  // The terminating zero-size chunk goes out only when the whole body was sent, so a cut chunked
  // body never ends properly.
  if (response.chunked && limit == size && !sendAll(socket, "0\r\n\r\n", 5)) return;
  // Only a stall point before the end counts. It bumps stallsBegun_, wakes waitForStalls, then
  // keeps the connection open until releaseStalls changes the generation or the server stops.
  if (response.stallAfterBytes && *response.stallAfterBytes < size) {
    std::unique_lock lock(mutex_);
    ++stallsBegun_;
    auto generation = releaseGeneration_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
  }
}

}  // namespace tolvane::test
