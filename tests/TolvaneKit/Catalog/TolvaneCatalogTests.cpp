// The catalog model against a loopback server: what a refresh publishes,
// what it keeps after a failure, the limits on outside input, and
// overlapping refreshes.

#include "TolvaneKit/Catalog/TolvaneCatalog.h"

#include "platform/core/VirtualMainLoop.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/http/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RunLoopUntil.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tolvane::kit {
namespace {

using test::LoopbackHttpServer;

// The default body: entry "a" has no price and entry "b" costs 4.99, so the two rows differ in
// being free.
const std::string twoEntries =
    R"([{"productKey":"a","name":"Alpha","version":"1","dmgURL":"https://example.com/a","minOS":"14","tier":"Pro"},)"
    R"({"productKey":"b","name":"Beta","version":"2","dmgURL":"https://example.com/b","minOS":"14","tier":"Pro","price":4.99}])";

class CatalogTest : public testing::Test {
protected:
  // Every request is counted and then passed to `answer`. Tests reassign `answer` partway through,
  // so later refreshes receive different bodies from the same server.
  CatalogTest()
      : server([this](const LoopbackHttpServer::Request& request) {
          ++requests;
          return answer(request);
        }) {}

  std::unique_ptr<TolvaneCatalog> catalog(const std::string& path = "/tolvane/catalog.json") {
    return std::make_unique<TolvaneCatalog>(loop, platform::createHttpClient(), server.baseUrl() + path);
  }

  // Refreshes and runs the loop until that refresh has ended.
  void refresh(TolvaneCatalog& model) {
    bool done = false;
    model.refresh([&done] { done = true; });
    ASSERT_TRUE(test::runLoopUntil(loop, [&done] { return done; }));
  }

  static LoopbackHttpServer::Response body(std::string text, int status = 200) {
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = std::move(text);
    return response;
  }

  platform::VirtualMainLoop loop;
  std::function<LoopbackHttpServer::Response(const LoopbackHttpServer::Request&)> answer =
      [](const LoopbackHttpServer::Request&) { return body(twoEntries); };
  std::atomic<int> requests{0};
  // `server` is declared last, so it is constructed after `answer` and `requests`, which its
  // handler uses. It is also destroyed first, which stops its handler before those members go
  // away.
  LoopbackHttpServer server;
};

TEST_F(CatalogTest, ARefreshPublishesTheEntriesAndAFailureAfterwardKeepsThem) {
  auto model = catalog();
  std::vector<bool> loading;
  // The expected {false, true, false} shows the subscriber receives the current value when it
  // subscribes, then the rise and the fall of one refresh.
  auto watch = model->isLoading.subscribe([&loading](bool value) { loading.push_back(value); });
  refresh(*model);
  ASSERT_EQ(model->entries->size(), 2u);
  EXPECT_EQ(model->entries->at(1).name, "Beta");
  EXPECT_EQ(*model->loadError, std::nullopt);
  EXPECT_EQ(loading, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(server.requests().front().path, "/tolvane/catalog.json");

  // This body is a valid JSON list, but its one entry has a numeric productKey. Decoding refuses
  // the whole document, so the two entries from the first refresh must survive.
  answer = [](const LoopbackHttpServer::Request&) { return body("[{\"productKey\":1}]"); };
  refresh(*model);
  EXPECT_EQ(model->entries->size(), 2u) << "the last good catalog stays";
  ASSERT_TRUE(model->loadError->has_value());
  EXPECT_NE((*model->loadError)->find("\"productKey\" is a number"), std::string::npos) << **model->loadError;
  EXPECT_FALSE(*model->isLoading);

  // An empty list counts as a success: it replaces the entries with none and clears the earlier
  // error.
  answer = [](const LoopbackHttpServer::Request&) { return body("[]"); };
  refresh(*model);
  EXPECT_TRUE(model->entries->empty());
  EXPECT_EQ(*model->loadError, std::nullopt) << "a success clears the error";
}

TEST_F(CatalogTest, ErrorPagesOversizedBodiesAndInsecureRedirectsAreErrors) {
  struct Case {
    const char* name;
    std::function<LoopbackHttpServer::Response()> response;
    std::string message;
  };
  // Each case first loads the good catalog, so checking that `entries` still holds 2 proves the
  // failure left the last good entries in place.
  const Case cases[] = {
      {"404", [] { return body(twoEntries, 404); }, "The catalog server answered with status 404."},
      {"HTML page", [] { return body("<!doctype html><html><body>Maintenance</body></html>"); }, "not valid JSON"},
      {"oversized", [] { return body("[" + std::string(TolvaneCatalog::maxBodyBytes, ' ') + "]"); },
       "The catalog is larger than 1 MiB."},
      {"oversized without a length",
       [] {
         // With no Content-Length header, the size limit can only be enforced on the bytes as they
         // arrive. This body is maxBodyBytes + 12 bytes long.
         auto response = body("[" + std::string(TolvaneCatalog::maxBodyBytes + 10, ' ') + "]");
         response.omitContentLength = true;
         return response;
       },
       "The catalog is larger than 1 MiB."},
      {"redirect away from a secure address",
       [] {
         auto response = body("", 302);
         response.headers.add("Location", "http://192.0.2.1/tolvane/catalog.json");
         return response;
       },
       "redirected to an address that is not secure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = catalog();
    refresh(*model);  // a good catalog first
    answer = [&c](const LoopbackHttpServer::Request&) { return c.response(); };
    refresh(*model);
    ASSERT_TRUE(model->loadError->has_value());
    EXPECT_NE((*model->loadError)->find(c.message), std::string::npos) << **model->loadError;
    EXPECT_EQ(model->entries->size(), 2u);
    answer = [](const LoopbackHttpServer::Request&) { return body(twoEntries); };
  }
}

// The server sends 10 bytes and then holds the connection open. The timeout runs on the
// VirtualMainLoop's clock, so only loop.advance can end the fetch: 14 s is not enough, and the
// 15th second is.
TEST_F(CatalogTest, AStalledFetchEndsAfterFifteenSecondsOnTheLoopsClock) {
  auto model = catalog();
  answer = [](const LoopbackHttpServer::Request&) {
    auto response = body(twoEntries);
    response.stallAfterBytes = 10;
    return response;
  };
  bool done = false;
  model->refresh([&done] { done = true; });
  // Waiting for the stall ensures the request is under way before any virtual time passes.
  ASSERT_TRUE(server.waitForStalls(1));
  loop.advance(std::chrono::seconds(14));
  EXPECT_FALSE(done);
  EXPECT_TRUE(*model->isLoading);
  loop.advance(std::chrono::seconds(1));
  // Once the timeout has fired, the completion still has to run on the loop, so the loop is pumped
  // until `done` is set.
  ASSERT_TRUE(test::runLoopUntil(loop, [&done] { return done; }));
  EXPECT_EQ(*model->loadError, std::optional<std::string>("The catalog did not arrive within 15 seconds."));
  EXPECT_FALSE(*model->isLoading);
}

TEST_F(CatalogTest, OnlyTheNewestOfOverlappingRefreshesDecides) {
  auto model = catalog();
  std::atomic<int> served{0};
  answer = [&served](const LoopbackHttpServer::Request&) {
    // The first request stalls until released and then answers with an
    // error page; the second answers at once with the catalog.
    if (served++ == 0) {
      auto response = body("<html>" + std::string(100, 'x') + "</html>");
      response.stallAfterBytes = 6;
      return response;
    }
    return body(twoEntries);
  };
  bool firstDone = false;
  bool secondDone = false;
  model->refresh([&firstDone] { firstDone = true; });
  ASSERT_TRUE(server.waitForStalls(1));
  model->refresh([&secondDone] { secondDone = true; });
  ASSERT_TRUE(test::runLoopUntil(loop, [&secondDone] { return secondDone; }));
  EXPECT_EQ(model->entries->size(), 2u);
  EXPECT_FALSE(*model->isLoading);

  // Releasing the stall lets the first refresh finish with an HTML error page. Its completion
  // still runs, but entries and loadError must stay as the newer refresh left them.
  server.releaseStalls();
  ASSERT_TRUE(test::runLoopUntil(loop, [&firstDone] { return firstDone; }));
  EXPECT_EQ(model->entries->size(), 2u);
  EXPECT_EQ(*model->loadError, std::nullopt) << "the older refresh ended later and changed nothing";

  // The other way round: the older one ends first; loading stays up.
  served = 0;
  answer = [&served](const LoopbackHttpServer::Request&) {
    // In this round the second request (served == 1) stalls, while the first answers "[]" and
    // completes before the second starts.
    if (served++ == 1) {
      auto response = body(twoEntries);
      response.stallAfterBytes = 6;
      return response;
    }
    return body("[]");
  };
  firstDone = secondDone = false;
  model->refresh([&firstDone] { firstDone = true; });
  ASSERT_TRUE(test::runLoopUntil(loop, [&firstDone] { return firstDone; }));
  model->refresh([&secondDone] { secondDone = true; });
  // The server's stall count includes the stall from the first half of the test, so 2 here means
  // this round's stall.
  ASSERT_TRUE(server.waitForStalls(2));
  EXPECT_TRUE(*model->isLoading);
  server.releaseStalls();
  ASSERT_TRUE(test::runLoopUntil(loop, [&secondDone] { return secondDone; }));
  EXPECT_FALSE(*model->isLoading);
}

TEST_F(CatalogTest, OnlyHttpsOrLoopbackAddressesAreFetched) {
  const std::pair<std::string, bool> cases[] = {
      {"https://tolvane.example/tolvane/catalog.json", true},
      {"HTTPS://Tolvane.Example/tolvane/catalog.json", true},
      {"http://127.0.0.1:8080/tolvane/catalog.json", true},
      {"http://localhost/tolvane/catalog.json", true},
      {"http://tolvane.example/tolvane/catalog.json", false},
      {"file:///etc/passwd", false},
      {"ftp://tolvane.example/catalog.json", false},
      {"not an address", false},
  };
  for (const auto& [address, fetched] : cases) {
    // catalogAddressProblem returns nullopt when the address may be fetched, and otherwise returns
    // a description of the problem.
    EXPECT_EQ(!catalogAddressProblem(address).has_value(), fetched) << address;
  }

  // The loop is never run here, so a refused address ends its refresh synchronously: isLoading is
  // already false and the error is set.
  TolvaneCatalog plain(loop, platform::createHttpClient(), "http://192.0.2.1/tolvane/catalog.json");
  plain.refresh();
  EXPECT_FALSE(*plain.isLoading);
  EXPECT_EQ(*plain.loadError, std::optional<std::string>("The catalog address must be an https address."));
}

TEST_F(CatalogTest, TheAddressIsASettingWithoutADefault) {
  platform::InMemoryUserDefaults defaults;
  // Both a missing key and an empty string mean no address. No fallback address is supplied.
  EXPECT_EQ(TolvaneCatalog::addressFrom(defaults), std::nullopt);
  defaults.setString(TolvaneCatalog::addressKey, "");
  EXPECT_EQ(TolvaneCatalog::addressFrom(defaults), std::nullopt);
  defaults.setString(TolvaneCatalog::addressKey, "https://apps.example.org/tolvane/catalog.json");
  EXPECT_EQ(TolvaneCatalog::addressFrom(defaults), "https://apps.example.org/tolvane/catalog.json");
}

TEST_F(CatalogTest, ACatalogGoingAwayStopsItsTransfer) {
  auto model = catalog();
  answer = [](const LoopbackHttpServer::Request&) {
    auto response = body(twoEntries);
    response.stallAfterBytes = 10;
    return response;
  };
  bool ended = false;
  model->refresh([&ended] { ended = true; });
  ASSERT_TRUE(server.waitForStalls(1));
  // Destroying the model mid-transfer, and then draining the loop, must not call the completion
  // that was handed to refresh.
  model.reset();  // cancels the transfer and waits for its thread
  loop.runUntilIdle();
  EXPECT_FALSE(ended) << "a completion after the catalog went away does nothing";
}

}  // namespace
}  // namespace tolvane::kit
