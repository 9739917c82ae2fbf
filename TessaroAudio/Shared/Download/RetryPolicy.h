#pragma once
// Which download failures deserve another attempt, how long to wait before it,
// and which failures are cancellations.

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Cancellation.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace tessaro::RetryPolicy {

// Wraps an attempt's error with the wait the server asked for. Exists only
// between an attempt and withRetry, which unwraps it: no caller receives one.
class RetryAfterHint : public std::runtime_error {
public:
  RetryAfterHint(std::exception_ptr underlying, double retryAfterSeconds);
  std::exception_ptr underlying() const { return underlying_; }
  double retryAfter() const { return retryAfter_; }

private:
  std::exception_ptr underlying_;
  double retryAfter_;
};

// Transient network failures, rate limits, stalls, invalid artifacts and
// server errors (HTTP 500–599 under downloadFailed).
bool isRetryable(std::exception_ptr error);
// A cancellation of the caller's work, or a cancelled request or user
// cancellation anywhere in the chain of underlying errors.
bool isCancellation(std::exception_ptr error);

// Waits between attempts. The default blocks the calling thread for the
// duration and throws platform::CancellationError as soon as `cancellation`
// is cancelled. Tests install one that records the waits and returns at once.
using Sleeper = std::function<void(std::chrono::duration<double> wait, const platform::CancellationToken& cancellation)>;
void setSleeper(Sleeper sleeper);  // empty: back to the default
void sleep(std::chrono::duration<double> wait, const platform::CancellationToken& cancellation);

std::string describeError(std::exception_ptr error);

// The wait before the attempt after attempt `attempt` failed: the doubling
// back-off, stretched to the server's hint (at most 30 s) when that is longer.
double backoffSeconds(int attempt, double minBackoff, double hintSeconds);

// Runs `operation(attempt)` for attempt = 1, 2, … until it returns, the error
// is not retryable, or `maxAttempts` (≥ 1) attempts have failed; throws the
// last error with any RetryAfterHint removed. Logs one warning per retry.
template <typename Operation>
auto withRetry(const std::string& label, int maxAttempts, double minBackoff, const AppLogger& logger,
               Operation&& operation, const platform::CancellationToken& cancellation = {}) {
  for (int attempt = 1;; ++attempt) {
    std::exception_ptr error;
    double hint = 0;
    try {
      return operation(attempt);
    } catch (const RetryAfterHint& wrapped) {
      error = wrapped.underlying();
      hint = wrapped.retryAfter();
    } catch (...) {
      error = std::current_exception();
    }
    if (attempt >= maxAttempts || !isRetryable(error)) std::rethrow_exception(error);
    double base = minBackoff * static_cast<double>(1LL << (attempt - 1));
    double wait = backoffSeconds(attempt, minBackoff, hint);
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%.1f", wait);
    logger.warning("Download attempt " + std::to_string(attempt) + " for " + label + " failed: " + describeError(error) +
                   ". Retrying in " + formatted + "s" + (base < wait ? " (server Retry-After)" : "") + ".");
    sleep(std::chrono::duration<double>(wait), cancellation);
  }
}

}  // namespace tessaro::RetryPolicy
