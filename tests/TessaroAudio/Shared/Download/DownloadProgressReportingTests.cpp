/*
 * Covers three parts: the downloadFraction arithmetic, ProgressReporter's live-byte callbacks for
 * files fetched one after another, and ConcurrentProgress, which combines per-file byte counts
 * from parallel transfers into one never-decreasing fraction. All reports go to a handler, which
 * Recorder collects here.
 */
#include "TessaroAudio/Shared/Download/DownloadProgressReporting.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tessaro;

namespace {

// The handler captures `this`, so the Recorder must outlive every callback made from it.
struct Recorder {
  std::vector<DownloadProgress> reports;
  DownloadProgressHandler handler() {
    return [this](const DownloadProgress& progress) { reports.push_back(progress); };
  }
};

}  // namespace

TEST(DownloadProgressReportingTests, FractionTable) {
  // Bytes over total bytes when a total is known (5/10 = 0.5), clamped to 1.0 (50/10). With no
  // total it falls back to files done over file count (1/4). With a file count of zero the result
  // is 1.0.
  EXPECT_EQ(downloadFraction(5, 10, 0, 0), 1.0);
  EXPECT_EQ(downloadFraction(5, 10, 0, 3), 0.5);
  EXPECT_EQ(downloadFraction(50, 10, 0, 3), 1.0);
  EXPECT_EQ(downloadFraction(0, 0, 1, 4), 0.25);
}

TEST(DownloadProgressReportingTests, SequentialLiveBytesAddToTheEarlierFiles) {
  Recorder recorder;
  // The second value scales every fraction: with 0.5, a half-done download reports 0.25.
  ProgressReporter reporter{recorder.handler(), 0.5};
  auto live = reporter.liveBytesCallback(100, 400, 1, 3);
  // The 100 bytes of earlier files are added to the live count: (100 + 100) / 400 = 0.5, scaled to
  // 0.25. Then (100 + 500) / 400 clamps to 1, scaled to 0.5.
  live(100, -1);
  live(500, -1);
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports[0], (DownloadProgress{0.25, DownloadPhase::downloading(1, 3)}));
  EXPECT_EQ(recorder.reports[1].fractionCompleted, 0.5);
  auto unknownTotal = reporter.liveBytesCallback(0, 0, 0, 3);
  // With a total of zero, live bytes produce no report at all.
  unknownTotal(10, -1);
  EXPECT_EQ(recorder.reports.size(), 2u);
  // A reporter with no handler hands back an empty callback.
  EXPECT_FALSE(ProgressReporter{}.liveBytesCallback(0, 10, 0, 1));
}

TEST(DownloadProgressReportingTests, ConcurrentFractionsNeverDecrease) {
  Recorder recorder;
  ConcurrentProgress progress(ProgressReporter{recorder.handler(), 1.0}, 1000, 2);
  auto first = progress.liveBytesCallback(0);
  auto second = progress.liveBytesCallback(1);
  first(300, -1);
  second(200, -1);
  first(50, -1);  // a retry of file 0 starting over
  progress.markFileCompleted(1, 500);
  first(500, -1);
  progress.markFileCompleted(0, 500);
  std::vector<double> fractions;
  for (const auto& report : recorder.reports) fractions.push_back(report.fractionCompleted);
  EXPECT_EQ(fractions, (std::vector<double>{0.3, 0.5, 0.5, 0.55, 1.0, 1.0}));
  EXPECT_EQ(recorder.reports.back().phase, DownloadPhase::downloading(2, 2));
}

TEST(DownloadProgressReportingTests, WithoutSizesFilesCount) {
  Recorder recorder;
  // With no total size, live bytes report nothing and only completed files move the fraction: one
  // of four gives 0.25.
  ConcurrentProgress progress(ProgressReporter{recorder.handler(), 1.0}, 0, 4);
  progress.liveBytesCallback(0)(10, -1);
  EXPECT_TRUE(recorder.reports.empty());
  progress.markFileCompleted(0, -1);
  EXPECT_EQ(recorder.reports.back().fractionCompleted, 0.25);
}

TEST(DownloadProgressReportingTests, HandlerCallsFromManyThreadsStayOrdered) {
  std::vector<double> fractions;
  // The vector has no lock of its own, so this relies on ConcurrentProgress calling the handler
  // one call at a time and in non-decreasing order.
  ConcurrentProgress progress(ProgressReporter{[&](const DownloadProgress& p) { fractions.push_back(p.fractionCompleted); }, 1.0},
                              8 * 1000, 8);
  std::vector<std::thread> threads;
  for (int file = 0; file < 8; ++file)
    threads.emplace_back([&, file] {
      auto live = progress.liveBytesCallback(file);
      for (int bytes = 0; bytes <= 1000; bytes += 10) live(bytes, 1000);
      progress.markFileCompleted(file, 1000);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_EQ(fractions.back(), 1.0);
}
