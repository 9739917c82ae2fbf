// Single-file transfers against the fake hub: resume, validators, retries and
// the checks that keep a broken body out of the cache.

#include "HubTestFixture.h"

#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/FileDownloader.h"

#include <future>

using namespace tessaro;
using tolvane::test::FakeHub;
namespace fs = std::filesystem;

namespace {

// Every hub path and every ensure call in this file uses this repository.
const std::string repo = "org/repo";

class FileDownloaderTests : public test::HubTest {
protected:
  // Each written-byte count is recorded under a mutex because one test runs ensure on another
  // thread while the main thread polls the reports.
  FileDownloader::Outcome ensure(const RemoteFile& file, const platform::CancellationToken& token = {}) {
    return FileDownloader::ensure(file, repo, destination(file), false, DownloadConfig::defaultConfig(), std::nullopt,
                                  [this](std::int64_t written, std::int64_t) {
                                    std::lock_guard lock(progressMutex);
                                    progress.push_back(written);
                                  },
                                  token);
  }
  fs::path destination(const RemoteFile& file) { return folder / "models" / file.path; }
  // The in-progress file is the destination plus ".partial", and validatorFile names the sidecar
  // that holds its resume validator.
  fs::path partial(const RemoteFile& file) { return fs::path(destination(file).string() + ".partial"); }
  std::vector<FakeHub::Request> fileRequests(const std::string& path) { return hub.requestsFor(FakeHub::filePath(repo, path)); }
  std::vector<std::int64_t> progressReports() {
    std::lock_guard lock(progressMutex);
    return progress;
  }

  std::mutex progressMutex;
  std::vector<std::int64_t> progress;
};

}  // namespace

TEST_F(FileDownloaderTests, SomethingAtTheDestinationCountsAsPresent) {
  // Any entry at the destination, even a directory, counts as present. A zero-size file is created
  // locally, and neither case sends a request.
  fs::create_directories(destination({"a.bin", 10}));
  EXPECT_EQ(ensure({"a.bin", 10}), FileDownloader::Outcome::alreadyPresent);
  EXPECT_EQ(ensure({"empty.bin", 0}), FileDownloader::Outcome::createdEmpty);
  EXPECT_EQ(fs::file_size(destination({"empty.bin", 0})), 0u);
  EXPECT_EQ(hub.requestCount(), 0u);
}

TEST_F(FileDownloaderTests, FetchesWithAndWithoutAListedSize) {
  const auto content = pattern(300000);
  hub.addFile(repo, "dir/a b.bin", content);
  hub.addFile(repo, "c.bin", content);
  environment.set("HF_TOKEN", "secret");
  // The space in the path is sent as %20 and HF_TOKEN travels as a Bearer header. A listed size of
  // -1 (unknown) still downloads.
  EXPECT_EQ(ensure({"dir/a b.bin", 300000}), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(ensure({"c.bin", -1}), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination({"dir/a b.bin", 0})), content);
  EXPECT_EQ(read(destination({"c.bin", 0})), content);
  // After success, neither the partial file nor its validator sidecar is left behind.
  EXPECT_FALSE(fs::exists(partial({"c.bin", 0})));
  EXPECT_FALSE(fs::exists(FileDownloader::validatorFile(partial({"c.bin", 0}))));
  auto request = fileRequests("dir/a b.bin").at(0);
  EXPECT_EQ(request.target, "/org/repo/resolve/main/dir/a%20b.bin");
  EXPECT_EQ(request.headers.value("Authorization"), "Bearer secret");
  auto reports = progressReports();
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()) || reports.back() == 300000);
  EXPECT_EQ(reports.back(), 300000);
}

TEST_F(FileDownloaderTests, ResumesAPartialFileWithItsValidator) {
  const auto content = pattern(1000);
  FakeHub::File withTag;
  withTag.content = content;
  withTag.etag = "v1";
  hub.addFile(repo, "a.bin", withTag);
  RemoteFile file{"a.bin", 1000};
  write(partial(file), content.substr(0, 100));
  // The trailing newline in the sidecar is trimmed, so the request carries If-Range "v1" and Range
  // bytes=100-.
  write(FileDownloader::validatorFile(partial(file)), "\"v1\"\n");

  EXPECT_EQ(ensure(file), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination(file)), content);
  auto requests = fileRequests("a.bin");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].headers.value("Range"), "bytes=100-");
  EXPECT_EQ(requests[0].headers.value("If-Range"), "\"v1\"");
  auto reports = progressReports();
  ASSERT_FALSE(reports.empty());
  // The first report already exceeds 100, so the bytes resumed from disk count toward progress.
  EXPECT_GT(reports.front(), 100);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Resuming a.bin from byte 100 (attempt 1)"));
}

TEST_F(FileDownloaderTests, AChangedFileOrAnIgnoredRangeStartsOverFromZero) {
  // kept is 1536000 bytes of 'z' filler standing for an older version of the file. Both loop cases
  // still send a Range from that offset.
  const size_t size = 2 * 1024 * 1024, kept = 1500 * 1024;
  const auto content = pattern(size);
  for (bool ignoreRange : {false, true}) {
    SCOPED_TRACE(ignoreRange);
    fs::remove_all(folder / "models");
    hub.server().clearRequests();
    progress.clear();
    FakeHub::File served;
    served.content = content;
    served.etag = "current";
    hub.addFile(repo, "a.bin", served);
    RemoteFile file{"a.bin", static_cast<std::int64_t>(size)};
    write(partial(file), std::string(kept, 'z'));  // bytes of an older version
    // A stale validator makes the server send the whole body; in the other case the script has the
    // server ignore Range. Either way the downloader must drop the kept bytes and start writing
    // from zero.
    write(FileDownloader::validatorFile(partial(file)), ignoreRange ? "\"current\"" : "\"old\"");
    if (ignoreRange) hub.script(FakeHub::filePath(repo, "a.bin"), hub.ignoreRange());
    EXPECT_EQ(ensure(file), FileDownloader::Outcome::downloaded);
    EXPECT_TRUE(read(destination(file)) == content);
    EXPECT_EQ(fileRequests("a.bin").at(0).headers.value("Range"), "bytes=" + std::to_string(kept) + "-");
    // Progress restarts from zero rather than continuing after the old bytes.
    auto reports = progressReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_LT(reports.front(), static_cast<std::int64_t>(kept));
    EXPECT_EQ(reports.back(), static_cast<std::int64_t>(size));
  }
}

TEST_F(FileDownloaderTests, ARangeThatStartsElsewhereIsNotAppended) {
  const auto content = pattern(5000);
  FakeHub::File served;
  served.content = content;
  served.etag = "v";
  hub.addFile(repo, "a.bin", served);
  RemoteFile file{"a.bin", 5000};
  write(partial(file), content.substr(0, 1000));
  write(FileDownloader::validatorFile(partial(file)), "\"v\"");
  // The server answers with a range starting at 2000 rather than 1000. Those bytes are not
  // appended: after a 1.0 s wait a second request without Range fetches the whole file.
  hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::rangeStartingAt(2000));
  EXPECT_EQ(ensure(file), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination(file)), content);
  auto requests = fileRequests("a.bin");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[1].headers.contains("Range"));
  EXPECT_EQ(recordedWaits(), (std::vector<double>{1.0}));
}

TEST_F(FileDownloaderTests, RejectedRangeClearsThePartialFile) {
  const auto content = pattern(3000);
  FakeHub::File served;
  served.content = content;
  served.etag = "v";
  hub.addFile(repo, "a.bin", served);
  RemoteFile file{"a.bin", 3000};
  write(partial(file), content.substr(0, 100));
  write(FileDownloader::validatorFile(partial(file)), "\"v\"");
  // A 416 answer to the Range request clears the partial file, and the next request asks for the
  // whole file.
  hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::status(416));
  EXPECT_EQ(ensure(file), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination(file)), content);
  auto requests = fileRequests("a.bin");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].headers.contains("Range"));
  EXPECT_FALSE(requests[1].headers.contains("Range"));
}

TEST_F(FileDownloaderTests, ACompletePartialFileIsMovedWithoutARequest) {
  const auto content = pattern(1000);
  RemoteFile file{"a.bin", 1000};
  // The partial file already holds the listed 1000 bytes, so it is moved into place without a
  // request and its sidecar is removed.
  write(partial(file), content);
  write(FileDownloader::validatorFile(partial(file)), "\"v\"");
  EXPECT_EQ(ensure(file), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination(file)), content);
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_FALSE(fs::exists(FileDownloader::validatorFile(partial(file))));
}

TEST_F(FileDownloaderTests, PartialFileWithoutValidatorIsNeverResumed) {
  const auto content = pattern(1000);
  hub.addFile(repo, "a.bin", content);
  RemoteFile file{"a.bin", 1000};
  // An empty validator, a whitespace-only validator and a missing sidecar (nullptr) all mean the
  // first request carries no Range.
  for (const char* validator : std::initializer_list<const char*>{"", "  \n", nullptr}) {
    fs::remove_all(folder / "models");
    hub.server().clearRequests();
    write(partial(file), content.substr(0, 100));
    if (validator) write(FileDownloader::validatorFile(partial(file)), validator);
    EXPECT_EQ(ensure(file), FileDownloader::Outcome::downloaded);
    EXPECT_EQ(read(destination(file)), content);
    EXPECT_FALSE(fileRequests("a.bin").at(0).headers.contains("Range"));
  }
}

TEST_F(FileDownloaderTests, RateLimitsWaitAsTheServerAsks) {
  const auto content = pattern(1000);
  hub.addFile(repo, "a.bin", content);
  // A 429 with Retry-After 7 waits 7.0 s. The following 503 has no header, so it uses the policy's
  // second backoff of 2.0 s.
  hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::status(429, {{"Retry-After", "7"}}));
  hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::status(503));
  EXPECT_EQ(ensure({"a.bin", 1000}), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination({"a.bin", 1000})), content);
  EXPECT_EQ(recordedWaits(), (std::vector<double>{7.0, 2.0}));
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Download attempt 1 for a.bin failed: Hugging Face rate limit encountered: Rate limited while "
                     "downloading a.bin (HTTP 429). Retrying in 7.0s (server Retry-After)."));
}

TEST_F(FileDownloaderTests, RateLimitDatedBeyondTheClockWaitsThePolicysOwnTime) {
  const auto content = pattern(1000);
  hub.addFile(repo, "a.bin", content);
  // A Retry-After date far in the future and one far in the past are both set aside; the waits
  // fall back to the policy's 1.0 s and 2.0 s.
  hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::status(429, {{"Retry-After", "Sun, 21 Oct 5201 07:28:00 GMT"}}));
  hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::status(429, {{"Retry-After", "Sat, 01 Jan 1600 00:00:00 GMT"}}));
  EXPECT_EQ(ensure({"a.bin", 1000}), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination({"a.bin", 1000})), content);
  EXPECT_EQ(recordedWaits(), (std::vector<double>{1.0, 2.0}));
}

TEST_F(FileDownloaderTests, HtmlPagesAreRefusedAfterEveryAttempt) {
  hub.addFile(repo, "a.bin", pattern(1000));
  // Four HTML answers use up all four attempts of the default config, with waits of 1, 2 and 4 s
  // between them. Nothing is left on disk afterwards.
  for (int i = 0; i < 4; ++i) hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::htmlPage());
  try {
    ensure({"a.bin", 1000});
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::invalidArtifact);
    EXPECT_EQ(error.detail(), "server returned Content-Type: text/html; charset=utf-8");
  }
  EXPECT_EQ(fileRequests("a.bin").size(), 4u);
  EXPECT_EQ(recordedWaits(), (std::vector<double>{1.0, 2.0, 4.0}));
  EXPECT_FALSE(fs::exists(partial({"a.bin", 1000})));
  EXPECT_FALSE(fs::exists(destination({"a.bin", 1000})));
}

TEST_F(FileDownloaderTests, NonRetryableStatusFailsAtOnce) {
  try {
    // 404 is not retried: one request, then a downloadFailed error.
    ensure({"missing.bin", 10});
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::downloadFailed);
    EXPECT_STREQ(error.what(), "Failed to download missing.bin: The operation couldn\u2019t be completed. (HTTP error 404.)");
  }
  EXPECT_EQ(fileRequests("missing.bin").size(), 1u);
}

TEST_F(FileDownloaderTests, ATruncatedBodyIsResumedOnTheNextAttempt) {
  const auto content = pattern(100000);
  hub.addFile(repo, "a.bin", content);
  // The body is cut after 30000 bytes, and the second attempt asks only for what is missing.
  hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::dropAfter(30000));
  EXPECT_EQ(ensure({"a.bin", 100000}), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination({"a.bin", 0})), content);
  auto requests = fileRequests("a.bin");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].headers.value("Range"), "bytes=30000-");
}

TEST_F(FileDownloaderTests, TruncationOnEveryAttemptEndsAsALostConnectionAndKeepsThePartialFile) {
  hub.addFile(repo, "a.bin", pattern(100000));
  // Each of the four attempts adds 1000 bytes before the drop, so the partial file keeps 4000
  // bytes. The final error is the HTTP connection loss, not a DownloadError.
  for (int i = 0; i < 4; ++i) hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::dropAfter(1000));
  try {
    ensure({"a.bin", 100000});
    FAIL();
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(error.kind(), platform::HttpError::Kind::networkConnectionLost);
  }
  EXPECT_EQ(FileDownloader::fileSize(partial({"a.bin", 0})), 4000);
}

TEST_F(FileDownloaderTests, AFileOfUnknownSizeIsNotAcceptedWhenItsEndIsUnknown) {
  const auto content = pattern(5000);
  hub.addFile(repo, "a.bin", content);
  // Without Content-Length and with the size unlisted, a cut after 3000 bytes cannot count as a
  // finished file. One retry after 1.0 s, logged with a "size unknown" warning, completes it.
  hub.script(FakeHub::filePath(repo, "a.bin"), [](const FakeHub::Request& request, FakeHub::Response& response) {
    FakeHub::withoutContentLength()(request, response);
    FakeHub::dropAfter(3000)(request, response);
  });
  EXPECT_EQ(ensure({"a.bin", -1}), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination({"a.bin", 0})), content);
  EXPECT_EQ(recordedWaits(), (std::vector<double>{1.0}));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "size unknown"));
}

TEST_F(FileDownloaderTests, WeakEtagFallsBackToLastModifiedAndNoValidatorMeansNoResume) {
  const auto content = pattern(10000);
  FakeHub::File weak;
  weak.content = content;
  weak.etag = "w";
  weak.weakEtag = true;
  weak.lastModified = "Tue, 14 Nov 2023 22:13:20 GMT";
  hub.addFile(repo, "weak.bin", weak);
  FakeHub::File bare;
  bare.content = content;
  hub.addFile(repo, "bare.bin", bare);
  // Both files drop after 4000 bytes. The weak ETag is not used for If-Range; Last-Modified takes
  // its place, and the file with neither restarts without Range.
  for (const char* name : {"weak.bin", "bare.bin"}) hub.script(FakeHub::filePath(repo, name), FakeHub::dropAfter(4000));
  ensure({"weak.bin", 10000});
  ensure({"bare.bin", 10000});
  EXPECT_EQ(read(destination({"weak.bin", 0})), content);
  EXPECT_EQ(read(destination({"bare.bin", 0})), content);
  EXPECT_EQ(fileRequests("weak.bin").at(1).headers.value("If-Range"), weak.lastModified);
  EXPECT_FALSE(fileRequests("bare.bin").at(1).headers.contains("Range"));
}

TEST_F(FileDownloaderTests, CancelledBeforeTheStartSendsNothing) {
  platform::CancellationSource source;
  // A token cancelled before the start must stop the call before any request is sent.
  source.cancel();
  EXPECT_THROW(ensure({"a.bin", 10}, source.token()), platform::CancellationError);
  EXPECT_EQ(hub.requestCount(), 0u);
}

TEST_F(FileDownloaderTests, ATransferKilledMidFileResumesToAByteIdenticalFile) {
  const auto content = pattern(2 * 1024 * 1024);
  hub.addFile(repo, "a.bin", content);
  // The server holds the connection after 700000 bytes. The loop below waits for the stall and for
  // the matching progress report before cancelling.
  hub.script(FakeHub::filePath(repo, "a.bin"), FakeHub::stallAfter(700000));
  RemoteFile file{"a.bin", static_cast<std::int64_t>(content.size())};
  platform::CancellationSource source;
  auto first = std::async(std::launch::async, [&] { return ensure(file, source.token()); });
  ASSERT_TRUE(hub.server().waitForStalls(1));
  // Cancel once the stalled bytes are on disk.
  for (;;) {
    auto reports = progressReports();
    if (!reports.empty() && reports.back() == 700000) break;
    std::this_thread::yield();
  }
  // Cancellation surfaces as an HTTP cancelled error and is not retried. It leaves one request, no
  // waits and 700000 bytes in the partial file for the next ensure to resume.
  source.cancel();
  try {
    first.get();
    FAIL();
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(error.kind(), platform::HttpError::Kind::cancelled);
  }
  EXPECT_EQ(fileRequests("a.bin").size(), 1u);
  EXPECT_EQ(FileDownloader::fileSize(partial(file)), 700000);
  EXPECT_TRUE(recordedWaits().empty());

  EXPECT_EQ(ensure(file), FileDownloader::Outcome::downloaded);
  EXPECT_TRUE(read(destination(file)) == content);
  EXPECT_EQ(fileRequests("a.bin").at(1).headers.value("Range"), "bytes=700000-");
}

TEST_F(FileDownloaderTests, OfflineModeTouchesNoNetwork) {
  // Offline mode blocks both ensure and fetchData before any request reaches the hub.
  HFClient::setOfflineMode(true);
  try {
    ensure({"a.bin", 10});
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_STREQ(error.what(), "TessaroAudio offline mode: download(a.bin) blocked");
  }
  EXPECT_THROW(FileDownloader::fetchData(hub.baseUrl() + "/x", "thing", 3, 1.0, std::nullopt), DownloadError);
  EXPECT_EQ(hub.requestCount(), 0u);
}

TEST_F(FileDownloaderTests, FetchDataChecksTheBody) {
  hub.addFile(repo, "config.json", "{\"a\":1}");
  auto url = hub.baseUrl() + FakeHub::filePath(repo, "config.json");
  // A 503 with Retry-After 2.5 waits exactly 2.5 s before the good body is fetched.
  hub.script(FakeHub::filePath(repo, "config.json"), FakeHub::status(503, {{"Retry-After", "2.5"}}));
  EXPECT_EQ(FileDownloader::fetchData(url, "config", 3, 1.0, std::nullopt), "{\"a\":1}");
  EXPECT_EQ(recordedWaits(), (std::vector<double>{2.5}));
  struct Case {
    FakeHub::Fault fault;
    std::string reason;
  };
  // Each body check gives its own detail: an HTML content type, an empty body, or a body that
  // opens with HTML markup despite having no HTML content type.
  const Case cases[] = {
      {FakeHub::htmlPage(), "server returned Content-Type: text/html; charset=utf-8"},
      {FakeHub::status(200, {{"Content-Type", "application/json"}}, ""), "empty file"},
      {FakeHub::status(200, {}, "<!doctype html><p>busy"), "response body begins with HTML markup"},
  };
  for (const auto& c : cases) {
    hub.script(FakeHub::filePath(repo, "config.json"), c.fault);
    try {
      // With 1 as the third argument, the single scripted fault is enough to fail, so no retry
      // reaches the good body.
      FileDownloader::fetchData(url, "config", 1, 1.0, std::nullopt);
      FAIL() << c.reason;
    } catch (const DownloadError& error) {
      EXPECT_EQ(error.detail(), c.reason);
    }
  }
}

TEST_F(FileDownloaderTests, TheTokenDoesNotFollowARedirectToAnotherHost) {
  const auto content = pattern(5000);
  hub.addFile(repo, "a.bin", content);
  environment.set("HF_TOKEN", "secret");
  // localhost is another origin than the hub's 127.0.0.1, on the same server.
  hub.script(FakeHub::filePath(repo, "a.bin"),
             FakeHub::status(302, {{"Location", "http://localhost:" + std::to_string(hub.server().port()) +
                                                    FakeHub::filePath(repo, "a.bin")}}));
  EXPECT_EQ(ensure({"a.bin", 5000}), FileDownloader::Outcome::downloaded);
  EXPECT_EQ(read(destination({"a.bin", 0})), content);
  auto requests = fileRequests("a.bin");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].headers.value("Authorization"), "Bearer secret");
  EXPECT_FALSE(requests[1].headers.contains("Authorization"));
}
