// What a transfer's response head tells the delegate: where the partial file
// continues and the total it reports with each chunk.

#include "TessaroAudio/Shared/Download/StreamingDownloadDelegate.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using tessaro::StreamingDownloadDelegate;

namespace {

// One response head and the total expected with the first chunk, where -1 means no total.
struct HeadCase {
  const char* name;
  int status;
  const char* contentRange;  // none when null
  std::int64_t contentLength;
  std::int64_t reportedTotal;
};

}  // namespace

// The partial file holds 100 bytes. Without a range total, a 206 reports 100 plus the length: 100
// + 100 = 200. With the largest length, that sum overflows, so -1 is reported. With the largest
// length minus 100, the sum fits exactly.
TEST(StreamingDownloadDelegate, ReportsTheTotalTheHeadDeclaresOrNoneWhenItCannotBeHeld) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  const std::vector<HeadCase> cases = {
      {"whole file", 200, nullptr, 4096, 4096},
      {"resumed, range total", 206, "bytes 100-199/200", 100, 200},
      {"resumed, unknown range total", 206, "bytes 100-199/*", 100, 200},
      {"resumed, no length", 206, "bytes 100-199/*", -1, -1},
      {"largest length", 200, nullptr, largest, largest},
      {"resumed, length past the range", 206, "bytes 100-/*", largest, -1},
      {"resumed, length just fits", 206, "bytes 100-/*", largest - 100, largest},
  };
  tolvane::test::TemporaryFolder folder;
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto partial = folder / "a.bin.partial";
    // The partial file is rewritten for each case, so every head sees the same 100 bytes.
    std::ofstream(partial, std::ios::binary | std::ios::trunc) << std::string(100, 'x');
    std::vector<std::int64_t> totals;
    auto delegate = std::make_shared<StreamingDownloadDelegate>(
        partial, 100, "a.bin", 1, 60.0, [&](std::int64_t, std::int64_t total) { totals.push_back(total); },
        [](const platform::HttpResponse&) {});
    platform::HttpResponse response;
    response.statusCode = c.status;
    if (c.contentRange) response.headers.add("Content-Range", c.contentRange);
    response.expectedContentLength = c.contentLength;
    // Every head here is accepted. Only the total passed with the 4-byte chunk differs between
    // cases.
    ASSERT_EQ(delegate->didReceiveResponse(response), platform::HttpTransferDelegate::Disposition::allow);
    const std::byte chunk[4] = {};
    ASSERT_TRUE(delegate->didReceiveData(chunk));
    EXPECT_EQ(delegate->complete(), nullptr);
    EXPECT_EQ(totals, std::vector<std::int64_t>{c.reportedTotal});
  }
}
