// The libcurl backend of the HTTP service. Redirects are followed here, not by
// libcurl, so that every hop passes the delegate's redirect policy and loses
// its credentials when it leaves the origin. Proxies come only from the
// client's configuration: the process environment is never consulted.

#include "platform/http/HttpClient.h"
#include "platform/http/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <string>

namespace platform {
namespace {

// The global libcurl setup runs once per process, on the first client constructed; later
// constructors find the once flag already set and skip it.
void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Maps libcurl result codes to the service's error kinds, and any code not listed becomes unknown.
// Note the split: a proxy that cannot be resolved gives dnsLookupFailed, a host that cannot be
// resolved gives cannotFindHost.
HttpError::Kind kindOf(CURLcode code) {
  using K = HttpError::Kind;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return K::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST: return K::cannotFindHost;
    case CURLE_COULDNT_RESOLVE_PROXY: return K::dnsLookupFailed;
    case CURLE_COULDNT_CONNECT: return K::cannotConnectToHost;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_WEIRD_SERVER_REPLY: return K::networkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR: return K::secureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return K::serverCertificateUntrusted;
    case CURLE_TOO_MANY_REDIRECTS: return K::tooManyRedirects;
    case CURLE_URL_MALFORMAT: return K::badUrl;
    case CURLE_UNSUPPORTED_PROTOCOL: return K::unsupportedUrl;
    case CURLE_ABORTED_BY_CALLBACK: return K::cancelled;
    default: return K::unknown;
  }
}

// Only these five statuses are treated as redirects. A 300 or 304 reaches the delegate as an
// ordinary response.
bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Strips spaces, tabs, CR and LF from both ends. Text made only of those gives an empty string,
// which is how onHeader spots the blank line ending a header block.
std::string trim(std::string text) {
  auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// One exchange without redirects: curl callbacks land here.
struct Exchange {
  // The delegate is held by reference, so it has to outlive the exchange.
  explicit Exchange(HttpTransferDelegate& target) : delegate(target) {}
  HttpTransferDelegate& delegate;
  HttpResponse head;
  int httpMajorVersion = 1;
  // Set once a final, non-1xx head is complete. After that, header lines are trailers and are
  // ignored, and body bytes go to the delegate.
  bool headDone = false;
  // A final head that redirects and has a Location. Its body is dropped and the delegate never
  // sees this head inside the exchange.
  bool isRedirect = false;
  bool abortedByDelegate = false;
  // An exception from the delegate inside a libcurl callback is kept here instead of being thrown
  // through libcurl. The callback returns 0 to abort, and exchange rethrows it after cleanup.
  std::exception_ptr delegateError;

  // Every status line restarts the block, so headers from an interim 1xx head are discarded when
  // the real head begins.
  void startHeaderBlock(const std::string& statusLine) {
    head.headers = {};
    head.statusCode = 0;
    // The character after "HTTP/" is the major version: "HTTP/2 200" gives 2, "HTTP/1.1 200" gives
    // 1, and a line of five characters or fewer counts as 1.
    httpMajorVersion = statusLine.size() > 5 ? statusLine[5] - '0' : 1;
    auto space = statusLine.find(' ');
    // The status is the number after the first space. "HTTP/1.1 404 Not Found" gives 404; with no
    // space it stays 0.
    if (space != std::string::npos) head.statusCode = std::atoi(statusLine.c_str() + space + 1);
  }

  // Returns false to abort the transfer.
  bool finishHeaderBlock() {
    // A 1xx status leaves headDone false, so the next status line starts a new block.
    if (head.statusCode >= 100 && head.statusCode < 200) return true;  // interim; the real head follows
    headDone = true;
    head.expectedContentLength = -1;
    auto encoding = head.headers.value("Transfer-Encoding");
    bool chunked = encoding && encoding->find("chunked") != std::string::npos;
    // Content-Length counts only without chunking, and only when the whole value parses as a
    // non-negative integer. "12" gives 12, while "12abc", "" or "-1" leave the length at -1.
    if (auto length = head.headers.value("Content-Length"); length && !chunked) {
      char* end = nullptr;
      long long value = std::strtoll(length->c_str(), &end, 10);
      if (end != length->c_str() && *end == '\0' && value >= 0) head.expectedContentLength = value;
    }
    // True when chunking, a valid length or HTTP/2 framing marks where the body ends, rather than
    // the connection closing.
    head.bodyEndIsFramed = chunked || head.expectedContentLength >= 0 || httpMajorVersion >= 2;
    // A redirect status without a Location header falls through and is delivered as an ordinary
    // response.
    if (isRedirectStatus(head.statusCode) && head.headers.contains("Location")) {
      isRedirect = true;
      return true;
    }
    try {
      // Returning false makes onHeader return 0, which makes libcurl abort the transfer. The flags
      // set here tell exchange why it stopped.
      if (delegate.didReceiveResponse(head) == HttpTransferDelegate::Disposition::cancel) {
        abortedByDelegate = true;
        return false;
      }
    } catch (...) {
      delegateError = std::current_exception();
      return false;
    }
    return true;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Exchange*>(user);
    size_t length = size * count;
    // Lines arriving after the final head are trailers of a chunked body and are not added to the
    // head.
    if (self.headDone) return length;  // trailers
    std::string line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
      self.startHeaderBlock(trim(line));
    } else if (trim(line).empty()) {
      if (!self.finishHeaderBlock()) return 0;
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
      self.head.headers.add(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return length;
  }

  static size_t onData(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Exchange*>(user);
    size_t length = size * count;
    // Bytes that arrive before the final head, and a redirect's body, are accepted and discarded
    // so the transfer runs to completion.
    if (!self.headDone || self.isRedirect) return length;
    try {
      if (!self.delegate.didReceiveData({reinterpret_cast<const std::byte*>(data), length})) {
        self.abortedByDelegate = true;
        return 0;
      }
    } catch (...) {
      self.delegateError = std::current_exception();
      return 0;
    }
    return length;
  }
};

class CurlHttpClient final : public HttpClient {
public:
  explicit CurlHttpClient(HttpConfiguration configuration) : configuration_(std::move(configuration)) {
    initialiseCurlOnce();
  }

  const HttpConfiguration& configuration() const override { return configuration_; }

  HttpResponse perform(const HttpRequest& request, HttpTransferDelegate& delegate,
                       const CancellationToken& cancellation) override {
    HttpRequest current = request;
    // Each hop is a separate exchange with fresh handles. The loop ends on a response without a
    // Location, on the delegate declining, or on a throw.
    for (int hop = 0;; ++hop) {
      std::string location;
      HttpResponse head = exchange(current, delegate, cancellation, location);
      if (location.empty()) return head;
      // With maxRedirects 2, hops 0 and 1 may redirect and a third redirect at hop 2 throws. With
      // 0, any redirect throws.
      if (hop >= request.maxRedirects)
        throw HttpError(HttpError::Kind::tooManyRedirects, "Too many redirects");
      auto from = Url::parse(current.url);
      auto to = Url::parse(location);
      if (!to || (to->scheme != "http" && to->scheme != "https"))
        throw HttpError(HttpError::Kind::unsupportedUrl, "Redirect to an unsupported address");
      HttpRequest next = current;
      next.url = location;
      // A 303 always becomes a GET without a body. A 301 or 302 does so only after a POST. A 307
      // or 308 keeps the method and the body.
      if (head.statusCode == 303 || ((head.statusCode == 301 || head.statusCode == 302) && current.method == "POST")) {
        next.method = "GET";
        next.body.clear();
      }
      // If either address fails to parse, the hop is treated as leaving the origin, so the
      // credentials are still removed.
      if (!from || !from->sameOrigin(*to)) {
        next.headers.remove("Authorization");
        next.headers.remove("Cookie");
      }
      // The delegate sees the redirect head and the prepared request. Refusing makes the redirect
      // head itself the result.
      if (!delegate.willRedirect(head, next)) return head;
      current = std::move(next);
    }
  }

private:
  void applyProxy(CURL* easy, const std::string& url) const {
    auto parsed = Url::parse(url);
    const std::optional<HttpProxy>* proxy = nullptr;
    // The proxy is chosen by the URL's scheme. An unparsable URL or any other scheme gets no
    // proxy.
    if (parsed && parsed->scheme == "https") proxy = &configuration_.httpsProxy;
    if (parsed && parsed->scheme == "http") proxy = &configuration_.httpProxy;
    // An empty proxy and no-proxy list keep libcurl from reading the
    // environment's proxy variables on its own.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (proxy && proxy->has_value()) {
      std::string host = (*proxy)->host;
      if (host.find(':') != std::string::npos) host = "[" + host + "]";
      std::string address = "http://" + host + ":" + std::to_string((*proxy)->port);
      curl_easy_setopt(easy, CURLOPT_PROXY, address.c_str());
    } else {
      // An empty proxy string makes libcurl use no proxy at all, including one named in the
      // environment.
      curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
  }

  HttpResponse exchange(const HttpRequest& request, HttpTransferDelegate& delegate,
                        const CancellationToken& cancellation, std::string& redirectLocation) {
    // These checks throw before any libcurl handle exists, so nothing needs freeing.
    if (cancellation.isCancelled()) throw HttpError(HttpError::Kind::cancelled, "The request was cancelled");
    auto parsed = Url::parse(request.url);
    if (!parsed) throw HttpError(HttpError::Kind::badUrl, "Malformed address");
    if (parsed->scheme != "http" && parsed->scheme != "https")
      throw HttpError(HttpError::Kind::unsupportedUrl, "Unsupported address scheme: " + parsed->scheme);

    // The multi interface lets the loop below watch for cancellation and idleness between steps of
    // the transfer.
    Exchange exchange(delegate);
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    for (const auto& [name, value] : request.headers.fields()) {
      // For libcurl, "Name;" sends a header with an empty value, whereas "Name:" would remove the
      // header.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headerList = curl_slist_append(headerList, line.c_str());
    }
    // An empty Expect header stops libcurl from sending "Expect: 100-continue" and waiting before
    // it uploads the body.
    if (!request.body.empty()) headerList = curl_slist_append(headerList, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, configuration_.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(configuration_.receiveBufferBytes));
    // Keeps the proxy's CONNECT reply headers out of onHeader, so they are never parsed as the
    // response head.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Exchange::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
    applyProxy(easy, request.url);
    if (request.method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      if (!request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl reads the body from request.body in place. The request outlives the transfer
        // because exchange returns only after cleanup.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
      }
    }
    curl_multi_add_handle(multi, easy);

    std::atomic<bool> cancelled{false};
    CURLcode result = CURLE_OK;
    {
      // curl_multi_wakeup makes a pending curl_multi_poll return at once. The registration is
      // scoped to this block, which closes before the handles are cleaned up.
      auto registration = cancellation.onCancel([&] {
        cancelled = true;
        curl_multi_wakeup(multi);
      });
      // The idle limit: the transfer fails when no byte has moved for that
      // long, however long the transfer as a whole has taken.
      using Clock = std::chrono::steady_clock;
      const auto idleLimit = std::chrono::duration_cast<Clock::duration>(request.idleTimeout);
      auto lastActivity = Clock::now();
      curl_off_t lastCount = -1;
      bool idle = false;
      int running = 1;
      while (!cancelled) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (running == 0) break;
        curl_off_t received = 0, sent = 0;
        long headerBytes = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headerBytes);
        auto now = Clock::now();
        // Progress means any change in the total of body bytes received, bytes sent and header
        // bytes. Each change restarts the idle clock.
        if (curl_off_t count = received + sent + headerBytes; count != lastCount) {
          lastCount = count;
          lastActivity = now;
        } else if (now - lastActivity >= idleLimit) {
          idle = true;
          break;
        }
        auto untilIdle = std::chrono::duration_cast<std::chrono::milliseconds>(lastActivity + idleLimit - now);
        // The poll waits until just past the idle deadline, clamped to 1–1000 ms. With 300 ms left
        // it waits at most 301 ms; with 5 s left it waits 1000 ms, so the counters are checked at
        // least once a second.
        int wait = static_cast<int>(std::clamp<std::int64_t>(untilIdle.count() + 1, 1, 1000));
        curl_multi_poll(multi, nullptr, 0, wait, nullptr);
      }
      int remaining = 0;
      bool finished = false;
      // All queued messages are drained. Only a DONE message supplies libcurl's result.
      while (CURLMsg* message = curl_multi_info_read(multi, &remaining)) {
        if (message->msg == CURLMSG_DONE) {
          result = message->data.result;
          finished = true;
        }
      }
      if (idle) result = CURLE_OPERATION_TIMEDOUT;
      // Cancellation overrides the result only while the transfer was still running. A cancel
      // arriving after completion still throws below via the flag.
      if (cancelled && running != 0) result = CURLE_ABORTED_BY_CALLBACK;
      // A transfer the multi interface gave up on without finishing it is a
      // failure, never a complete response.
      if (!finished && result == CURLE_OK) result = CURLE_RECV_ERROR;
    }
    // The Location is read only for a redirect that completed cleanly; an empty location tells
    // perform to stop.
    if (exchange.isRedirect && result == CURLE_OK) {
      char* target = nullptr;
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
      if (target) redirectLocation = target;
    }
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    exchange.head.url = effective ? effective : request.url;

    // The handle is removed from the multi before either is cleaned up. All cleanup happens before
    // any throw, so every path frees the handles and the header list.
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);

    // Precedence: the delegate's own exception first, then cancellation, then libcurl's error,
    // then a missing head.
    if (exchange.delegateError) std::rethrow_exception(exchange.delegateError);
    if (exchange.abortedByDelegate || cancelled)
      throw HttpError(HttpError::Kind::cancelled, "The request was cancelled");
    if (result != CURLE_OK) {
      // Timeouts get a fixed message. Otherwise libcurl's detailed error buffer is preferred over
      // its generic text, and the message passes through redactUserInfo before it is thrown.
      std::string message = result == CURLE_OPERATION_TIMEDOUT ? "The request timed out"
                            : errorBuffer[0]                 ? errorBuffer
                                                             : curl_easy_strerror(result);
      throw HttpError(kindOf(result), redactUserInfo(message));
    }
    // A clean finish with no final head, for example a connection that closed after only 1xx
    // heads, is reported as a lost connection.
    if (!exchange.headDone) throw HttpError(HttpError::Kind::networkConnectionLost, "No response head");
    return exchange.head;
  }

  HttpConfiguration configuration_;
};

}  // namespace

std::shared_ptr<HttpClient> createHttpClient(HttpConfiguration configuration) {
  return std::make_shared<CurlHttpClient>(std::move(configuration));
}

}  // namespace platform
