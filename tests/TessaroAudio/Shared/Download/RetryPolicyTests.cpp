/*
 * Tests RetryPolicy's retry loop, its backoff waits, and its sorting of errors into retryable ones
 * and cancellations. The fixture installs a sleeper that records each wait instead of sleeping and
 * can cancel a token mid-wait, captures the system log, and sends console output to /dev/null.
 * TearDown undoes these three settings. withRetry calls its body with a 1-based attempt number,
 * and each test throws from the body to choose the failure.
 */
#include "TessaroAudio/Shared/Download/DomainError.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/RetryPolicy.h"
#include "platform/http/HttpClient.h"
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace tessaro;
using platform::HttpError;

namespace {

// Wraps an HTTP-domain DomainError with the given status in downloadFailed. isRetryable looks
// through the wrapper at the status: 502 is retried and 404 is not.
std::exception_ptr httpFailure(long status) {
  return std::make_exception_ptr(
      DownloadError::downloadFailed("a.bin", std::make_exception_ptr(DomainError(DomainError::httpDomain, status))));
}

class RetryPolicyTests : public testing::Test {
protected:
  void SetUp() override {
    platform::setSystemLog(log);
    // The token is checked before and after the wait is recorded. An already-cancelled token
    // therefore throws with no wait, and a cancel made during the wait throws right after it.
    RetryPolicy::setSleeper([this](std::chrono::duration<double> wait, const platform::CancellationToken& token) {
      token.throwIfCancelled();
      waits.push_back(wait.count());
      if (cancelDuringWait) cancelDuringWait->cancel();
      token.throwIfCancelled();
    });
    // The previous descriptor is kept, defaulting to 2, so TearDown can restore it.
    devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    previous = AppLogger::setConsoleDescriptor(devNull);
  }
  void TearDown() override {
    AppLogger::setConsoleDescriptor(previous);
    ::close(devNull);
    RetryPolicy::setSleeper({});
    platform::setSystemLog(nullptr);
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> lines;
    for (const auto& entry : log->entries())
      if (entry.level == platform::LogLevel::warning) lines.push_back(entry.message);
    return lines;
  }

  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  std::vector<double> waits;
  // Stays null unless a test sets it. When set, the sleeper cancels it during the first wait.
  platform::CancellationSource* cancelDuringWait = nullptr;
  AppLogger logger{"DownloadUtils"};
  int devNull = -1, previous = 2;
};

}  // namespace

// The backoff from base 1.0 doubles per attempt, so attempt n waits 2^(n-1) seconds. A hint of 120
// is capped at 30 and marked as the server's. Hints of 1.5 and 2.0 at attempt 2 do not exceed the
// 2.0 backoff. A hint of 0 leaves the backoff of 1.0.
TEST_F(RetryPolicyTests, WaitsDoubleAndStretchToTheServerHintUpToThirtySeconds) {
  struct Case {
    int attempt;  // the attempt that carries the hint
    double hint;
    double expectedWait;
    bool serverSuffix;
  };
  const Case cases[] = {{1, 120, 30.0, true}, {2, 1.5, 2.0, false}, {2, 2.0, 2.0, false}, {1, 0, 1.0, false}};
  for (const auto& c : cases) {
    log->clear();
    waits.clear();
    int calls = 0;
    auto value = RetryPolicy::withRetry("a.bin", 4, 1.0, logger, [&](int attempt) {
      ++calls;
      if (attempt < c.attempt) throw DownloadError::stalled("a.bin", 1);
      if (attempt == c.attempt)
        throw RetryPolicy::RetryAfterHint(std::make_exception_ptr(DownloadError::rateLimited(429, "slow down")), c.hint);
      return attempt;
    });
    EXPECT_EQ(value, c.attempt + 1);
    // One wait follows each failed attempt, so the hinted attempt's number equals the count of
    // waits.
    ASSERT_EQ(waits.size(), static_cast<size_t>(c.attempt));
    EXPECT_DOUBLE_EQ(waits.back(), c.expectedWait);
    auto line = warnings().back();
    char expectedWait[16];
    // Formats with one decimal, as the log line does; for example, 30 becomes "30.0".
    std::snprintf(expectedWait, sizeof expectedWait, "%.1f", c.expectedWait);
    EXPECT_EQ(line, "Download attempt " + std::to_string(c.attempt) +
                        " for a.bin failed: Hugging Face rate limit encountered: slow down. Retrying in " + expectedWait +
                        "s" + (c.serverSuffix ? " (server Retry-After)" : "") + ".");
  }
}

// With one attempt, the hint's wrapped rateLimited error is thrown directly, with no warning and
// no wait.
TEST_F(RetryPolicyTests, SingleAttemptThrowsTheUnwrappedErrorWithoutLogging) {
  try {
    RetryPolicy::withRetry("a.bin", 1, 1.0, logger, [](int) -> int {
      throw RetryPolicy::RetryAfterHint(std::make_exception_ptr(DownloadError::rateLimited(429, "m")), 5);
    });
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::rateLimited);
  }
  EXPECT_TRUE(log->entries().empty());
  EXPECT_TRUE(waits.empty());
}

// A stall is retried until all 4 attempts are used, with no wait after the last, giving waits of
// 1, 2 and 4. modelNotFound ends the loop after the first call.
TEST_F(RetryPolicyTests, GivesUpAfterTheLastAttemptOrAtOnceForPermanentErrors) {
  int calls = 0;
  EXPECT_THROW(RetryPolicy::withRetry("a.bin", 4, 1.0, logger, [&](int) -> int {
    ++calls;
    throw DownloadError::stalled("a.bin", 120);
  }), DownloadError);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(waits, (std::vector<double>{1.0, 2.0, 4.0}));
  calls = 0;
  EXPECT_THROW(RetryPolicy::withRetry("a.bin", 4, 1.0, logger, [&](int) -> int {
    ++calls;
    throw DownloadError::modelNotFound("a.bin");
  }), DownloadError);
  EXPECT_EQ(calls, 1);
}

// The warning is logged before the wait. Cancelling during that wait ends the loop with a
// CancellationError after one call and one warning.
TEST_F(RetryPolicyTests, CancellationDuringTheWaitEndsWithoutAnotherAttempt) {
  platform::CancellationSource source;
  cancelDuringWait = &source;
  int calls = 0;
  EXPECT_THROW(RetryPolicy::withRetry(
                   "a.bin", 4, 1.0, logger,
                   [&](int) -> int {
                     ++calls;
                     throw DownloadError::stalled("a.bin", 120);
                   },
                   source.token()),
               platform::CancellationError);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(RetryPolicyTests, WhatIsRetryable) {
  struct Case {
    std::exception_ptr error;
    bool retryable;
  };
  const Case cases[] = {
      {std::make_exception_ptr(HttpError(HttpError::Kind::timedOut, "")), true},
      {std::make_exception_ptr(HttpError(HttpError::Kind::networkConnectionLost, "")), true},
      {std::make_exception_ptr(HttpError(HttpError::Kind::cannotConnectToHost, "")), true},
      {std::make_exception_ptr(HttpError(HttpError::Kind::cancelled, "")), false},
      {std::make_exception_ptr(HttpError(HttpError::Kind::serverCertificateUntrusted, "")), false},
      {std::make_exception_ptr(DownloadError::rateLimited(429, "")), true},
      {std::make_exception_ptr(DownloadError::stalled("a", 1)), true},
      {std::make_exception_ptr(DownloadError::invalidArtifact("a", "empty file")), true},
      {httpFailure(502), true},
      {httpFailure(404), false},
      {std::make_exception_ptr(DownloadError::downloadFailed("a", std::make_exception_ptr(DomainError("Other", 502)))), false},
      {std::make_exception_ptr(DownloadError::modelNotFound("a")), false},
      {std::make_exception_ptr(DownloadError::networkDisabled("x")), false},
      {std::make_exception_ptr(DownloadError::invalidResponse()), false},
      {std::make_exception_ptr(std::runtime_error("other")), false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(RetryPolicy::isRetryable(cases[i].error), cases[i].retryable) << "case " << i;
}

// isCancellation follows the chain of causes, finding a user cancel two levels down. A chain
// ending in any other error, or an HTTP 500 failure, is not a cancellation.
TEST_F(RetryPolicyTests, CancellationIsFoundAnywhereInTheChain) {
  auto cocoaCancel = std::make_exception_ptr(DomainError(DomainError::cocoaDomain, DomainError::userCancelled));
  auto middle = std::make_exception_ptr(DomainError("Wrapper", 1, "", std::nullopt, cocoaCancel));
  auto outer = std::make_exception_ptr(DomainError("Outer", 2, "", std::nullopt, middle));
  EXPECT_TRUE(RetryPolicy::isCancellation(outer));
  EXPECT_TRUE(RetryPolicy::isCancellation(std::make_exception_ptr(platform::CancellationError())));
  EXPECT_TRUE(RetryPolicy::isCancellation(std::make_exception_ptr(HttpError(HttpError::Kind::cancelled, ""))));
  EXPECT_FALSE(RetryPolicy::isCancellation(std::make_exception_ptr(HttpError(HttpError::Kind::timedOut, ""))));
  EXPECT_FALSE(RetryPolicy::isCancellation(
      std::make_exception_ptr(DomainError("Outer", 2, "", std::nullopt, std::make_exception_ptr(std::runtime_error("x"))))));
  EXPECT_FALSE(RetryPolicy::isCancellation(httpFailure(500)));
}
