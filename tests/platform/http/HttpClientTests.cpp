// The libcurl backend against the loopback server.

#include "platform/http/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <numeric>

using namespace platform;
using tolvane::test::LoopbackHttpServer;
using namespace std::chrono_literals;

namespace {

HttpRequest get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

void pattern(std::uint64_t offset, std::span<char> out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>((offset + i) * 31 % 251);
}

class RecordingDelegate : public HttpTransferDelegate {
public:
  Disposition didReceiveResponse(const HttpResponse& response) override {
    responses.push_back(response);
    return cancelAtResponse ? Disposition::cancel : Disposition::allow;
  }
  bool didReceiveData(std::span<const std::byte> chunk) override {
    ++chunks;
    body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    if (onChunk) onChunk();
    return true;
  }
  bool willRedirect(const HttpResponse& redirect, HttpRequest& next) override {
    redirects.push_back(next);
    (void)redirect;
    return followRedirects;
  }
  std::vector<HttpResponse> responses;
  std::vector<HttpRequest> redirects;
  std::string body;
  int chunks = 0;
  bool cancelAtResponse = false;
  bool followRedirects = true;
  std::function<void()> onChunk;
};

}  // namespace

TEST(HttpClientTests, SendsHeadersAndStreamsALargeBodyInChunks) {
  const std::uint64_t size = 5 * 1024 * 1024 + 17;
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.headers.set("ETag", "\"v1\"");
    response.headers.set("Link", "<http://127.0.0.1/next>; rel=\"next\"");
    response.generator = pattern;
    response.generatedSize = size;
    return response;
  });
  auto client = createHttpClient();
  HttpRequest request;
  request.url = server.baseUrl() + "/files/a%20b.bin?x=1";
  request.headers.set("Range", "bytes=0-");
  request.headers.set("X-Empty", "");
  RecordingDelegate delegate;
  auto response = client->perform(request, delegate);
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.headers.value("etag"), "\"v1\"");
  EXPECT_EQ(response.expectedContentLength, static_cast<std::int64_t>(size));
  ASSERT_EQ(delegate.responses.size(), 1u);
  ASSERT_EQ(delegate.body.size(), size);
  std::string expected(size, '\0');
  pattern(0, expected);
  EXPECT_TRUE(delegate.body == expected);
  EXPECT_GT(delegate.chunks, 1);
  auto received = server.requests().at(0);
  EXPECT_EQ(received.path, "/files/a b.bin");
  EXPECT_EQ(received.query, "x=1");
  EXPECT_EQ(received.headers.value("Range"), "bytes=0-");
  EXPECT_EQ(received.headers.value("X-Empty"), "");
}

TEST(HttpClientTests, ErrorStatusesAreResponsesNotFailures) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.status = 503;
    response.headers.set("Retry-After", "7");
    response.body = "busy";
    return response;
  });
  auto loaded = createHttpClient()->load(get(server.baseUrl() + "/x"));
  EXPECT_EQ(loaded.response.statusCode, 503);
  EXPECT_EQ(loaded.response.headers.value("Retry-After"), "7");
  EXPECT_EQ(loaded.body, "busy");
}

TEST(HttpClientTests, RedirectKeepsCredentialsOnlyWithinTheOrigin) {
  // 127.0.0.1 and localhost are different origins for the same server.
  std::string localhostBase;
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) {
    LoopbackHttpServer::Response response;
    if (request.path == "/same") {
      response.status = 302;
      response.headers.set("Location", "/other-hop");
    } else if (request.path == "/other-hop") {
      response.status = 307;
      response.headers.set("Location", localhostBase + "/final");
    } else {
      response.body = "done";
    }
    return response;
  });
  localhostBase = "http://localhost:" + std::to_string(server.port());
  HttpRequest request = get(server.baseUrl() + "/same");
  request.headers.set("Authorization", "Bearer secret");
  RecordingDelegate delegate;
  auto response = createHttpClient()->perform(request, delegate);
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(delegate.body, "done");
  ASSERT_EQ(delegate.redirects.size(), 2u);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].headers.value("Authorization"), "Bearer secret");
  EXPECT_EQ(requests[1].headers.value("Authorization"), "Bearer secret");
  EXPECT_FALSE(requests[2].headers.contains("Authorization"));
  EXPECT_EQ(requests[2].headers.value("Host"), "localhost:" + std::to_string(server.port()));
}

TEST(HttpClientTests, DelegateCanRefuseARedirect) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.status = 302;
    response.headers.set("Location", "/elsewhere");
    response.body = "moved";
    return response;
  });
  RecordingDelegate delegate;
  delegate.followRedirects = false;
  auto response = createHttpClient()->perform(get(server.baseUrl() + "/start"), delegate);
  EXPECT_EQ(response.statusCode, 302);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(delegate.body.empty());
}

TEST(HttpClientTests, CancellingFromAnotherThreadEndsAStalledTransferPromptly) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.body = std::string(1000, 'x');
    response.stallAfterBytes = 100;
    return response;
  });
  CancellationSource source;
  RecordingDelegate delegate;
  auto transfer = std::async(std::launch::async, [&] {
    return createHttpClient()->perform(get(server.baseUrl() + "/slow"), delegate, source.token());
  });
  ASSERT_TRUE(server.waitForStalls(1));
  source.cancel();
  try {
    transfer.get();
    FAIL() << "expected a cancellation";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::cancelled);
  }
}

TEST(HttpClientTests, CancelledBeforeStartSendsNothing) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
  CancellationSource source;
  source.cancel();
  RecordingDelegate delegate;
  try {
    createHttpClient()->perform(get(server.baseUrl() + "/x"), delegate, source.token());
    FAIL();
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::cancelled);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClientTests, DelegateCancellingAtTheResponseGetsNoBody) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.body = "body";
    return response;
  });
  RecordingDelegate delegate;
  delegate.cancelAtResponse = true;
  EXPECT_THROW(createHttpClient()->perform(get(server.baseUrl() + "/x"), delegate), HttpError);
  EXPECT_TRUE(delegate.body.empty());
}

TEST(HttpClientTests, DroppedConnectionIsALostConnection) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.body = std::string(100000, 'x');
    response.dropAfterBytes = 5000;
    return response;
  });
  RecordingDelegate delegate;
  try {
    createHttpClient()->perform(get(server.baseUrl() + "/x"), delegate);
    FAIL();
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::networkConnectionLost);
  }
  EXPECT_EQ(delegate.body.size(), 5000u);
}

TEST(HttpClientTests, UnreachablePortCannotConnect) {
  std::string address;
  { LoopbackHttpServer closed([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
    address = closed.baseUrl(); }
  RecordingDelegate delegate;
  try {
    createHttpClient()->perform(get(address + "/x"), delegate);
    FAIL();
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::cannotConnectToHost);
  }
}

// The idle limit is a real-time limit of the transport, so these two run for
// a second or two each.
TEST(HttpClientTests, IdleTimeoutEndsASilentTransfer) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.body = std::string(1000, 'x');
    response.stallAfterBytes = 10;
    return response;
  });
  RecordingDelegate delegate;
  HttpRequest request = get(server.baseUrl() + "/x");
  request.idleTimeout = std::chrono::duration<double>(1.0);
  try {
    createHttpClient()->perform(request, delegate);
    FAIL();
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::timedOut);
  }
}

TEST(HttpClientTests, IdleTimeoutIsNoLimitOnASteadyTransfer) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.body = std::string(12, 'x');
    response.dripBytes = 1;
    response.dripPause = 250ms;  // 12 pieces: about 2.75 s in all
    return response;
  });
  RecordingDelegate delegate;
  HttpRequest request = get(server.baseUrl() + "/x");
  request.idleTimeout = std::chrono::duration<double>(1.0);
  auto response = createHttpClient()->perform(request, delegate);
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(delegate.body, std::string(12, 'x'));
}

TEST(HttpClientTests, ProxiesComeOnlyFromTheConfiguration) {
  LoopbackHttpServer proxy([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.body = "via proxy";
    return response;
  });
  LoopbackHttpServer origin([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.body = "direct";
    return response;
  });
  // The process environment names the proxy, but the backend must not read it.
  ::setenv("http_proxy", proxy.baseUrl().c_str(), 1);
  ::setenv("HTTP_PROXY", proxy.baseUrl().c_str(), 1);
  ::setenv("ALL_PROXY", proxy.baseUrl().c_str(), 1);
  auto direct = createHttpClient()->load(get(origin.baseUrl() + "/file"));
  EXPECT_EQ(direct.body, "direct");
  EXPECT_TRUE(proxy.requests().empty());

  HttpConfiguration configuration;
  configuration.httpProxy = HttpProxy{"127.0.0.1", proxy.port()};
  auto viaProxy = createHttpClient(configuration)->load(get("http://models.invalid/org/repo/file"));
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  ::unsetenv("ALL_PROXY");
  EXPECT_EQ(viaProxy.body, "via proxy");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].target, "http://models.invalid/org/repo/file");
}

TEST(HttpClientTests, MethodsAndRequestBodies) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
    LoopbackHttpServer::Response response;
    response.body = request.method + ":" + request.body;
    return response;
  });
  auto client = createHttpClient();
  HttpRequest post = get(server.baseUrl() + "/x");
  post.method = "POST";
  post.body = "a=1";
  post.headers.set("Content-Type", "application/x-www-form-urlencoded");
  EXPECT_EQ(client->load(post).body, "POST:a=1");
  HttpRequest head = get(server.baseUrl() + "/x");
  head.method = "HEAD";
  auto headLoaded = client->load(head);
  EXPECT_EQ(headLoaded.response.statusCode, 200);
  EXPECT_TRUE(headLoaded.body.empty());
  EXPECT_EQ(server.requests().at(1).method, "HEAD");
}
