// ModelRegistry's addresses and proxies and HFClient's response readers.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "platform/core/Environment.h"
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace tessaro;

namespace {

class HubAddressTests : public testing::Test {
protected:
  void SetUp() override {
    ModelRegistry::setEnvironment(&environment);
    ModelRegistry::setBaseURL(std::nullopt);
    ModelRegistry::setRepoOverrides({});
    platform::setSystemLog(log);
    devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    previous = AppLogger::setConsoleDescriptor(devNull);
  }
  void TearDown() override {
    AppLogger::setConsoleDescriptor(previous);
    ::close(devNull);
    ModelRegistry::setEnvironment(nullptr);
    ModelRegistry::setBaseURL(std::nullopt);
    ModelRegistry::setRepoOverrides({});
    platform::setSystemLog(nullptr);
  }
  platform::MapEnvironment environment;
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  int devNull = -1, previous = 2;
};

platform::HttpResponse withHeader(const std::string& name, const std::string& value) {
  platform::HttpResponse response;
  response.statusCode = 200;
  response.headers.set(name, value);
  return response;
}

}  // namespace

TEST_F(HubAddressTests, BaseAddressPrecedence) {
  const std::string repo = "TessaroInference/parakeet-tdt-0.6b-v3-coreml";
  EXPECT_EQ(ModelRegistry::resolveModel(repo, "Encoder.mlmodelc/coremldata.bin"),
            "https://huggingface.co/" + repo + "/resolve/main/Encoder.mlmodelc/coremldata.bin");
  environment.set("MODEL_REGISTRY_URL", "https://second.example");
  environment.set("REGISTRY_URL", "https://first.example");
  EXPECT_EQ(ModelRegistry::baseURL(), "https://first.example");
  ModelRegistry::setBaseURL("https://set.example/");
  EXPECT_EQ(ModelRegistry::apiModels(repo, "tree/main"), "https://set.example//api/models/" + repo + "/tree/main");
  EXPECT_EQ(ModelRegistry::apiDatasets("org/data", "tree/main"), "https://set.example//api/datasets/org/data/tree/main");
  EXPECT_EQ(ModelRegistry::resolveDataset("org/data", "x.json"), "https://set.example//datasets/org/data/resolve/main/x.json");
  EXPECT_EQ(ModelRegistry::resolveDatasetBase("org/data"), "https://set.example//datasets/org/data/resolve/main");
}

TEST_F(HubAddressTests, RepositoryOverridesMatchWholeComponentsLongestFirst) {
  ModelRegistry::setRepoOverrides({{"a", "x"}, {"a/b", "y"}});
  const std::pair<const char*, const char*> cases[] = {
      {"a/b", "y"}, {"a/b/c", "y/c"}, {"a/c", "x/c"}, {"a", "x"}, {"ab", "ab"}, {"b/a", "b/a"}};
  for (const auto& [id, mapped] : cases) EXPECT_EQ(ModelRegistry::mapRepoPath(id), mapped) << id;
  EXPECT_EQ(ModelRegistry::resolveModel("a/b/c", "f"), "https://huggingface.co/y/c/resolve/main/f");
}

TEST_F(HubAddressTests, InvalidAddressesAreRefused) {
  ModelRegistry::setBaseURL("not an address");
  try {
    ModelRegistry::resolveModel("org/repo", "f");
    FAIL();
  } catch (const ModelRegistry::Error& error) {
    EXPECT_STREQ(error.what(), "Invalid URL construction: not an address/org/repo/resolve/main/f");
  }
  ModelRegistry::setBaseURL("https://hub.example");
  EXPECT_THROW(ModelRegistry::resolveModel("org/repo", "a file.bin"), ModelRegistry::Error);
}

TEST_F(HubAddressTests, ProxiesFromTheLowerCaseVariablesOnly) {
  environment.set("HTTPS_PROXY", "http://upper.example:1");
  environment.set("HTTP_PROXY", "http://upper.example:2");
  EXPECT_FALSE(ModelRegistry::configureProxySettings());
  environment.set("https_proxy", "http://user:secret@proxy.example");  // no port
  environment.set("http_proxy", "http://user:secret@proxy.example:3128");
  auto settings = ModelRegistry::configureProxySettings();
  ASSERT_TRUE(settings);
  EXPECT_FALSE(settings->https);
  ASSERT_TRUE(settings->http);
  EXPECT_EQ(settings->http->host, "proxy.example");
  EXPECT_EQ(settings->http->port, 3128);
  EXPECT_TRUE(log->contains("Invalid HTTPS proxy URL: http://proxy.example"));
  EXPECT_TRUE(log->contains("Configured HTTP proxy: proxy.example:3128"));
  EXPECT_FALSE(log->contains("secret"));
}

TEST_F(HubAddressTests, APasswordWithUnencodedDelimitersNeverReachesTheLog) {
  // A "/", "?" or "#" in a password written without percent-encoding ends the
  // address's authority early, so the credentials look like host and path.
  for (const char* text : {"http://user:se/cret@proxy.example:3128", "http://user:se?cret@proxy.example:3128",
                           "http://user:se#cret@proxy.example:3128", "http://user:12/cret@proxy.example:3128"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ModelRegistry::parseProxyURL(text, "HTTP"));
    EXPECT_TRUE(log->contains("Invalid HTTP proxy URL: http://proxy.example:3128"));
    EXPECT_FALSE(log->contains("cret"));
    EXPECT_FALSE(log->contains("user"));
  }
}

TEST_F(HubAddressTests, TokenLookupOrder) {
  EXPECT_FALSE(HFClient::huggingFaceToken());
  environment.set("HUGGINGFACEHUB_API_TOKEN", "third");
  EXPECT_EQ(HFClient::huggingFaceToken(), "third");
  environment.set("HUGGING_FACE_HUB_TOKEN", "second");
  EXPECT_EQ(HFClient::huggingFaceToken(), "second");
  environment.set("HF_TOKEN", "");
  EXPECT_EQ(HFClient::huggingFaceToken(), "");
}

TEST_F(HubAddressTests, TheTokenGoesOnlyToTheHubOverASafeChannel) {
  environment.set("HF_TOKEN", "secret");
  struct Case {
    const char* base;
    const char* url;
    bool authorized;
  };
  const Case cases[] = {
      {"https://hub.example", "https://hub.example/org/repo/resolve/main/f", true},
      {"https://hub.example", "https://cdn.example/f", false},
      {"https://hub.example", "http://hub.example/f", false},
      {"http://hub.example", "http://hub.example/f", false},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/f", true},
      {"http://127.0.0.1:8080", "http://127.0.0.1:9090/f", false},
  };
  for (const auto& c : cases) {
    ModelRegistry::setBaseURL(c.base);
    platform::HttpRequest request;
    request.url = c.url;
    HFClient::authorize(request);
    EXPECT_EQ(request.headers.contains("Authorization"), c.authorized) << c.base << " " << c.url;
    if (c.authorized) {
      EXPECT_EQ(request.headers.value("Authorization"), "Bearer secret");
    }
  }
}

TEST_F(HubAddressTests, NextPageFromTheLinkHeader) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"<https://h/a?c=1>; rel=\"prev\", <https://h/a?c=3>; rel=\"next\"", "https://h/a?c=3"},
      {"<https://h/a?c=2>; REL=\"first next\"", "https://h/a?c=2"},
      {"<https://h/a?c=2>; rel=prev", std::nullopt},
      {"https://h/a?c=2; rel=next", std::nullopt},
      {"<not a url>; rel=next", std::nullopt},
  };
  for (const auto& [header, next] : cases) EXPECT_EQ(HFClient::nextPageURL(withHeader("Link", header)), next) << header;
  EXPECT_FALSE(HFClient::nextPageURL(platform::HttpResponse{}));
}

TEST_F(HubAddressTests, RetryAfterInSecondsOrAsADate) {
  auto now = std::chrono::system_clock::from_time_t(1700000000);  // Tue, 14 Nov 2023 22:13:20 GMT
  EXPECT_EQ(HFClient::retryAfter(withHeader("Retry-After", "120"), now), 120.0);
  EXPECT_EQ(HFClient::retryAfter(withHeader("Retry-After", "-5"), now), 0.0);
  EXPECT_EQ(HFClient::retryAfter(withHeader("Retry-After", "soon"), now), std::nullopt);
  EXPECT_EQ(HFClient::retryAfter(withHeader("Retry-After", " 5"), now), std::nullopt);
  EXPECT_EQ(HFClient::retryAfter(withHeader("Retry-After", "Tue, 14 Nov 2023 22:13:50 GMT"), now), 30.0);
  EXPECT_EQ(HFClient::retryAfter(withHeader("Retry-After", "Tue, 14 Nov 2023 22:00:00 GMT"), now), 0.0);
  EXPECT_EQ(HFClient::retryAfter(platform::HttpResponse{}, now), std::nullopt);
}

TEST_F(HubAddressTests, RetryAfterDateOutsideTheClocksRangeIsNoHint) {
  auto now = std::chrono::system_clock::from_time_t(1700000000);
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"Sat, 01 Jan 1600 00:00:00 GMT", std::nullopt},
      {"Sat, 01 Jan 1678 00:00:00 GMT", 0.0},  // long past, yet on the clock
      {"Tue, 01 Jan 2261 00:00:00 GMT", 9183110400.0 - 1700000000.0},
      {"Thu, 01 Jan 2263 00:00:00 GMT", std::nullopt},
      {"Sun, 21 Oct 5201 07:28:00 GMT", std::nullopt},
      {"Wed, 21 Oct 5201 07:28:00 GMT", std::nullopt},  // the weekday is not checked
      {"Fri, 31 Dec 9999 23:59:59 UTC", std::nullopt},
      {"Mon, 01 Jan 0000 00:00:00 GMT", std::nullopt},
  };
  for (const auto& [date, wait] : cases) EXPECT_EQ(HFClient::retryAfter(withHeader("Retry-After", date), now), wait) << date;
  // Far from the epoch in either direction the subtraction cannot overflow.
  EXPECT_EQ(HFClient::retryAfter(withHeader("Retry-After", "Sat, 01 Jan 1678 00:00:00 GMT"),
                                 std::chrono::system_clock::time_point::max()),
            0.0);
  EXPECT_GT(HFClient::retryAfter(withHeader("Retry-After", "Tue, 01 Jan 2261 00:00:00 GMT"),
                                 std::chrono::system_clock::time_point::min()).value_or(0),
            1.8e10);
}

TEST_F(HubAddressTests, HtmlDetectionAndTheJsonCheck) {
  EXPECT_TRUE(HFClient::looksLikeHTML("  \n<!DOCTYPE HTML><html>"));
  EXPECT_TRUE(HFClient::looksLikeHTML("<?xml version=\"1.0\"?>"));
  EXPECT_TRUE(HFClient::looksLikeHTML("<html><body>"));
  EXPECT_FALSE(HFClient::looksLikeHTML("[{\"path\":\"a\"}]"));
  EXPECT_NO_THROW(HFClient::validateJSONResponse("[]", "p"));
  try {
    HFClient::validateJSONResponse("   <error>" + std::string(200, 'x'), "sub");
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::htmlErrorResponse);
    EXPECT_EQ(error.detail(), "<error>" + std::string(93, 'x'));
  }
  std::string binaryHtml = "<html>\xff\xfe";
  try {
    HFClient::validateJSONResponse(binaryHtml, "sub");
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.detail(), "");
  }
  EXPECT_NO_THROW(HFClient::validateJSONResponse("\xff\xfe<", "sub"));
}
