#pragma once
// The HTTP service: one request at a time per call, the body streamed to a
// delegate in chunks as it arrives. The real backend is libcurl
// (createHttpClient); tests run it against a loopback server.

#include "platform/core/Cancellation.h"
#include "platform/http/HttpHeaders.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  HttpHeaders headers;
  std::string body;
  // Longest time without a single byte moving (connecting, waiting for the
  // response head, or between body chunks) before the request fails with
  // timedOut. Not a limit on the whole transfer: a slow but steady body may
  // take as long as it needs.
  std::chrono::duration<double> idleTimeout{1800.0};
  int maxRedirects = 10;
};

struct HttpResponse {
  int statusCode = 0;
  HttpHeaders headers;
  // The address that answered, after redirects.
  std::string url;
  // From "Content-Length"; -1 when absent (or the body is chunked).
  std::int64_t expectedContentLength = -1;
  // True when the protocol marks the end of the body (a length, chunked
  // framing, or HTTP/2 and later), so that a cut connection is an error;
  // false when the body simply ends where the connection closes.
  bool bodyEndIsFramed = false;
};

// A transfer that ended without a complete HTTP exchange.
class HttpError : public std::runtime_error {
public:
  enum class Kind {
    cancelled,
    timedOut,
    cannotFindHost,
    cannotConnectToHost,
    networkConnectionLost,
    notConnectedToInternet,
    dnsLookupFailed,
    secureConnectionFailed,
    serverCertificateUntrusted,
    resourceUnavailable,
    tooManyRedirects,
    badUrl,
    unsupportedUrl,
    unknown,
  };
  HttpError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

private:
  Kind kind_;
};

// What the caller learns about a transfer as it runs. All calls come on the
// thread that called HttpClient::perform, one at a time.
class HttpTransferDelegate {
public:
  enum class Disposition { allow, cancel };
  virtual ~HttpTransferDelegate() = default;

  // The final response head (redirects are not reported here), before any
  // body byte. `cancel` ends the transfer with HttpError::Kind::cancelled.
  virtual Disposition didReceiveResponse(const HttpResponse& response) = 0;

  // One chunk of the body. Returning false ends the transfer with
  // HttpError::Kind::cancelled.
  virtual bool didReceiveData(std::span<const std::byte> chunk) = 0;

  // A redirect to `next.url` is about to be followed. `next` starts as the
  // current request with the new address (a 303 turns it into a GET without a
  // body) and with "Authorization" and "Cookie" already removed when the new
  // address is on another origin. Return false to stop and get the redirect
  // response itself as the result. The default follows.
  virtual bool willRedirect(const HttpResponse& redirect, HttpRequest& next);
};

struct HttpProxy {
  std::string host;
  int port = 0;
};

// Settings of one client ("session"). Proxies come only from here: the backend
// never reads proxy variables from the process environment itself.
struct HttpConfiguration {
  std::optional<HttpProxy> httpProxy;   // for http:// addresses
  std::optional<HttpProxy> httpsProxy;  // for https:// addresses
  std::string userAgent = "TolvaneVoice";
  // Receive buffer of the transport; larger buffers mean fewer, larger chunks.
  std::size_t receiveBufferBytes = 512 * 1024;
};

class HttpClient {
public:
  virtual ~HttpClient() = default;

  // Runs the request to the end on the calling thread and returns the final
  // response head once the whole body has been handed to `delegate`. Throws
  // HttpError for a failed or cancelled transfer; cancelling `cancellation`
  // from any thread ends the transfer promptly with Kind::cancelled.
  // Thread-safe: several threads may perform requests at once.
  virtual HttpResponse perform(const HttpRequest& request, HttpTransferDelegate& delegate,
                               const CancellationToken& cancellation = {}) = 0;

  virtual const HttpConfiguration& configuration() const = 0;

  struct Loaded {
    HttpResponse response;
    std::string body;
  };
  // The whole body in memory, for small documents.
  Loaded load(const HttpRequest& request, const CancellationToken& cancellation = {});
};

// The libcurl backend.
std::shared_ptr<HttpClient> createHttpClient(HttpConfiguration configuration = {});

}  // namespace platform
