/*
 * Builds DomainError, whose message falls back to a generic text naming the domain and code when
 * no description is given. Also provides describe, which turns any stored exception into a
 * message.
 */
#include "TessaroAudio/Shared/Download/DomainError.h"

namespace tessaro {
namespace {

std::string genericText(const std::string& domain, long code) {
  return "The operation couldn\u2019t be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

}  // namespace

DomainError::DomainError(std::string domain, long code, std::string description, std::optional<std::string> filePath,
                         std::exception_ptr underlying)
    : std::runtime_error(description.empty() ? genericText(domain, code) : description),
      domain_(std::move(domain)),
      code_(code),
      filePath_(std::move(filePath)),
      underlying_(std::move(underlying)) {}

std::string describe(std::exception_ptr error) {
  if (!error) return "Unknown error";
  try {
    // Rethrowing is the only way to inspect an exception_ptr. Exceptions not derived from
    // std::exception get the fixed text.
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace tessaro
