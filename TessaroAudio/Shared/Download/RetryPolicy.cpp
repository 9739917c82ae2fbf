/*
 * Classifies download errors for withRetry, computes its waits and performs them through a
 * replaceable sleeper. isRetryable looks at the outermost error and, for downloadFailed, one level
 * below; isCancellation walks the whole chain of underlying errors. The sleeper is a process-wide
 * function guarded by its own mutex.
 */
#include "TessaroAudio/Shared/Download/RetryPolicy.h"

#include "TessaroAudio/Shared/Download/DomainError.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "platform/http/HttpClient.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace tessaro::RetryPolicy {
namespace {

std::mutex sleeperMutex;
Sleeper& currentSleeper() {
  static Sleeper sleeper;
  return sleeper;
}

// The error a link of the chain wraps, or null.
std::exception_ptr underlyingOf(std::exception_ptr error) {
  // Three wrapper kinds expose an underlying error; any other error ends the chain.
  try {
    std::rethrow_exception(error);
  } catch (const DomainError& domain) {
    return domain.underlying();
  } catch (const DownloadError& download) {
    return download.underlying();
  } catch (const std::nested_exception& nested) {
    return nested.nested_ptr();
  } catch (...) {
    return nullptr;
  }
}

// The address of the thrown object, used by isCancellation to notice a link it has already seen;
// errors not derived from std::exception all map to null.
const void* identity(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return &exception;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

RetryAfterHint::RetryAfterHint(std::exception_ptr underlying, double retryAfterSeconds)
    : std::runtime_error(describe(underlying)), underlying_(std::move(underlying)), retryAfter_(retryAfterSeconds) {}

std::string describeError(std::exception_ptr error) { return describe(error); }

bool isRetryable(std::exception_ptr error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const platform::HttpError& http) {
    using K = platform::HttpError::Kind;
    switch (http.kind()) {
      case K::timedOut:
      case K::cannotConnectToHost:
      case K::cannotFindHost:
      case K::networkConnectionLost:
      case K::notConnectedToInternet:
      case K::dnsLookupFailed:
      case K::secureConnectionFailed:
      case K::resourceUnavailable: return true;
      default: return false;
    }
  } catch (const DownloadError& download) {
    switch (download.kind()) {
      case DownloadError::Kind::rateLimited:
      case DownloadError::Kind::stalled:
      case DownloadError::Kind::invalidArtifact: return true;
      case DownloadError::Kind::downloadFailed: {
        try {
          // Only a DomainError directly beneath counts: 503 in the HTTP domain is retryable, while
          // 404 or any other underlying error is not.
          if (download.underlying()) std::rethrow_exception(download.underlying());
        } catch (const DomainError& domain) {
          return domain.domain() == DomainError::httpDomain && domain.code() >= 500 && domain.code() <= 599;
        } catch (...) {
        }
        return false;
      }
      default: return false;
    }
  } catch (...) {
    return false;
  }
}

bool isCancellation(std::exception_ptr error) {
  std::set<const void*> visited;
  for (auto link = error; link; link = underlyingOf(link)) {
    // A repeated identity ends the walk with false, so a chain that loops back cannot spin
    // forever.
    if (!visited.insert(identity(link)).second) return false;
    try {
      std::rethrow_exception(link);
    } catch (const platform::CancellationError&) {
      return true;
    } catch (const platform::HttpError& http) {
      if (http.kind() == platform::HttpError::Kind::cancelled) return true;
    } catch (const DomainError& domain) {
      if (domain.domain() == DomainError::cocoaDomain && domain.code() == DomainError::userCancelled) return true;
    } catch (...) {
    }
  }
  return false;
}

void setSleeper(Sleeper sleeper) {
  std::lock_guard lock(sleeperMutex);
  currentSleeper() = std::move(sleeper);
}

void sleep(std::chrono::duration<double> wait, const platform::CancellationToken& cancellation) {
  Sleeper sleeper;
  {
    std::lock_guard lock(sleeperMutex);
    // Copied under the lock and called outside it, so a slow sleeper never blocks setSleeper.
    sleeper = currentSleeper();
  }
  if (sleeper) {
    sleeper(wait, cancellation);
    return;
  }
  cancellation.throwIfCancelled();
  // A true result from waitFor is taken as cancellation during the wait.
  if (cancellation.waitFor(std::chrono::duration_cast<std::chrono::nanoseconds>(wait)))
    throw platform::CancellationError();
}

double backoffSeconds(int attempt, double minBackoff, double hintSeconds) {
  // attempt must be at least 1 for the shift. Example: minBackoff 1 and attempt 3 give base 4; a
  // hint of 10 gives 10, a hint of 120 is capped to 30, and a hint of 2 leaves 4.
  double base = minBackoff * static_cast<double>(1LL << (attempt - 1));
  double hint = std::min(hintSeconds, 30.0);
  return base <= hint ? hint : base;
}

}  // namespace tessaro::RetryPolicy
