// One transfer into a partial file, and the stall watchdog on a virtual clock.

#include "HubTestFixture.h"

#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/FileDownloader.h"
#include "tests/support/TimeLimit.h"

#include <condition_variable>
#include <future>

using namespace tessaro;
using tolvane::test::FakeHub;
using tolvane::test::LoopbackHttpServer;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Progress reports, with a way to wait until a given byte count arrived.
class ProgressLog {
public:
  // Each report is appended under the lock and every waiter is woken. The lambda captures this, so
  // the ProgressLog must outlive any transfer still holding the callback.
  FileDownloader::ByteCallback callback() {
    return [this](std::int64_t written, std::int64_t total) {
      std::lock_guard lock(mutex_);
      reports_.emplace_back(written, total);
      changed_.notify_all();
    };
  }
  // Returns true once the most recent report has reached at least bytes, and false if the limit
  // from timeLimit(20s) passes first. Only the last report is checked, not earlier ones.
  bool waitFor(std::int64_t bytes) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, tolvane::test::timeLimit(20s), [&] { return !reports_.empty() && reports_.back().first >= bytes; });
  }
  // Returns a copy taken under the lock, so a test can inspect it while a transfer on another
  // thread may still be reporting.
  std::vector<std::pair<std::int64_t, std::int64_t>> reports() {
    std::lock_guard lock(mutex_);
    return reports_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::int64_t, std::int64_t>> reports_;
};

// Builds a request with only the URL set; headers and all other fields keep their defaults.
platform::HttpRequest get(const std::string& url) {
  platform::HttpRequest request;
  request.url = url;
  return request;
}

class StreamingTransferTests : public test::HubTest {
protected:
  // Runs streamDownload on its own thread so the test can move the virtual watchdog clock while
  // the transfer blocks. The [=] capture copies the request and token into the lambda, so the
  // caller's arguments may go out of scope before the transfer ends.
  std::future<platform::HttpResponse> start(platform::HttpRequest request, std::int64_t resumeOffset,
                                            std::int64_t minStallBytes, double window,
                                            const platform::CancellationToken& token = {}) {
    return std::async(std::launch::async, [=, this] {
      return FileDownloader::streamDownload(request, partialFile, resumeOffset, "a.bin", minStallBytes, window,
                                            std::nullopt, progress.callback(), {}, token);
    });
  }
  // Lives in the fixture's folder; each test writes to or checks this path.
  fs::path partialFile = folder / "a.bin.partial";
  ProgressLog progress;
};

}  // namespace

// With a limit of 1048576 bytes per 120 s window, the hub sends 512 KiB and then stalls. At 119 s
// of virtual time the transfer must still run. At 120 s the watchdog cancels it as stalled and
// logs the warning. The 512 KiB already written stays in the partial file, and no watchdog entry
// is left pending.
TEST_F(StreamingTransferTests, TooFewBytesInAWindowCancelsAtTheFirstTick) {
  hub.addFile("org/repo", "a.bin", pattern(4 * 1024 * 1024));
  hub.script(FakeHub::filePath("org/repo", "a.bin"), FakeHub::stallAfter(512 * 1024));
  auto transfer = start(get(hub.baseUrl() + FakeHub::filePath("org/repo", "a.bin")), 0, 1048576, 120);
  // The clock only moves after the stall point is reached. If it moved earlier, the test would
  // race the server's sending.
  ASSERT_TRUE(progress.waitFor(512 * 1024));
  watchdog->advance(119s);
  // wait_for(0s) polls the future without blocking, so timeout means the transfer has not ended
  // yet.
  EXPECT_EQ(transfer.wait_for(0s), std::future_status::timeout);
  watchdog->advance(1s);
  try {
    transfer.get();
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::stalled);
  }
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Download of a.bin stalled (<1048576 bytes in 120s); cancelling for retry."));
  EXPECT_EQ(FileDownloader::fileSize(partialFile), 512 * 1024);
  EXPECT_EQ(watchdog->pendingCount(), 0u);
}

// 5 MiB is already on disk and the server sends one more byte before stalling. The first window
// sees 5242881 bytes, which meets the 1048576 minimum, so it passes. The second window sees no new
// bytes, so it fails. The first report pairs 5242881 with the full 6291456-byte size.
TEST_F(StreamingTransferTests, ResumedBytesCountAsProgressInTheFirstWindowOnly) {
  const std::int64_t onDisk = 5 * 1024 * 1024;
  const auto content = pattern(static_cast<size_t>(onDisk) + 1024 * 1024);
  hub.addFile("org/repo", "a.bin", content);
  write(partialFile, content.substr(0, static_cast<size_t>(onDisk)));
  hub.script(FakeHub::filePath("org/repo", "a.bin"), FakeHub::stallAfter(1));
  auto request = get(hub.baseUrl() + FakeHub::filePath("org/repo", "a.bin"));
  // Asks for the rest of the file from offset 5242880, matching the resumeOffset passed to start.
  request.headers.set("Range", "bytes=" + std::to_string(onDisk) + "-");
  auto transfer = start(request, onDisk, 1048576, 120);
  ASSERT_TRUE(progress.waitFor(onDisk + 1));
  watchdog->advance(120s);
  EXPECT_EQ(transfer.wait_for(0s), std::future_status::timeout);
  watchdog->advance(120s);
  EXPECT_THROW(transfer.get(), DownloadError);
  EXPECT_EQ(progress.reports().front(), std::make_pair(onDisk + 1, static_cast<std::int64_t>(content.size())));
}

// Either a zero byte minimum or a zero window turns the watchdog off. The loop tries one of each.
// The server's stall count is not reset between iterations, so the expected count grows by one
// each pass.
TEST_F(StreamingTransferTests, NoWatchdogWhenItIsTurnedOff) {
  hub.addFile("org/repo", "a.bin", pattern(1000));
  int stalls = 0;
  for (auto [bytes, window] : {std::pair<std::int64_t, double>{0, 120}, {1048576, 0}}) {
    hub.script(FakeHub::filePath("org/repo", "a.bin"), FakeHub::stallAfter(10));
    platform::CancellationSource source;
    auto transfer = start(get(hub.baseUrl() + FakeHub::filePath("org/repo", "a.bin")), 0, bytes, window, source.token());
    // The watchdog is armed before the request goes out.
    ASSERT_TRUE(hub.server().waitForStalls(++stalls));
    // The stall has been seen, so any watchdog would already be registered. A zero count therefore
    // shows that none was armed.
    EXPECT_EQ(watchdog->pendingCount(), 0u);
    source.cancel();
    // With no watchdog, only the token ends the stalled transfer, and that surfaces as an
    // HttpError.
    EXPECT_THROW(transfer.get(), platform::HttpError);
  }
}

// A 206 with Content-Range appends after the 10 existing bytes, giving a total of 15. A 200
// rewrites the file from the start despite resumeOffset 10, so progress is 5 of 5. A "*" total
// still reports 15. A 404 is returned as a response, not thrown; it leaves the file untouched and
// sends no progress.
TEST_F(StreamingTransferTests, ResponseShapes) {
  struct Case {
    const char* name;
    int status;
    platform::HttpHeaders headers;
    std::string body;
    std::int64_t resumeOffset;
    std::string expectedFile;
    std::int64_t firstProgress;  // -1: none
    std::int64_t expectedTotal;
  };
  const std::string existing = "0123456789";
  const Case cases[] = {
      {"206 appends", 206, {{"Content-Range", "bytes 10-14/15"}}, "ABCDE", 10, existing + "ABCDE", 15, 15},
      {"200 rewrites", 200, {}, "ABCDE", 10, "ABCDE", 5, 5},
      {"asterisk total", 206, {{"Content-Range", "bytes 10-14/*"}}, "ABCDE", 10, existing + "ABCDE", 15, 15},
      {"404 leaves the file", 404, {}, "not here", 10, existing, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server for each case returns only that case's status, headers and body.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
      LoopbackHttpServer::Response response;
      response.status = c.status;
      response.headers = c.headers;
      response.body = c.body;
      return response;
    });
    write(partialFile, existing);
    ProgressLog log;
    int responses = 0;
    // A zero minimum and zero window keep the watchdog out of this test. The response callback is
    // counted to check that it runs exactly once per transfer.
    auto response = FileDownloader::streamDownload(get(server.baseUrl() + "/a.bin"), partialFile, c.resumeOffset,
                                                   "a.bin", 0, 0, std::nullopt, log.callback(),
                                                   [&](const platform::HttpResponse&) { ++responses; });
    EXPECT_EQ(response.statusCode, c.status);
    EXPECT_EQ(responses, 1);
    EXPECT_EQ(read(partialFile), c.expectedFile);
    auto reports = log.reports();
    if (c.firstProgress < 0) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_FALSE(reports.empty());
      EXPECT_EQ(reports.front().first, c.firstProgress);
      EXPECT_EQ(reports.front().second, c.expectedTotal);
    }
  }
}

// Writes to /dev/full fail with ENOSPC. The test expects that to reach the caller as a
// std::system_error carrying no_space_on_device.
TEST_F(StreamingTransferTests, ADiskFullFailureIsReportedAsTheFileError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
    LoopbackHttpServer::Response response;
    response.status = 206;
    response.headers.set("Content-Range", "bytes 0-99999/100000");
    response.body = std::string(100000, 'x');
    return response;
  });
  try {
    FileDownloader::streamDownload(get(server.baseUrl() + "/a.bin"), "/dev/full", 0, "a.bin", 0, 0, std::nullopt, {}, {});
    FAIL();
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_space_on_device);
  }
}

// The token is cancelled before the call, so CancellationError is thrown, no request reaches the
// hub, and no watchdog is left pending even though the arguments 1 and 1 would arm one.
TEST_F(StreamingTransferTests, CancelledBeforeAttachSendsNothing) {
  platform::CancellationSource source;
  source.cancel();
  EXPECT_THROW(FileDownloader::streamDownload(get(hub.baseUrl() + "/a.bin"), partialFile, 0, "a.bin", 1, 1, std::nullopt,
                                              {}, {}, source.token()),
               platform::CancellationError);
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_EQ(watchdog->pendingCount(), 0u);
}
