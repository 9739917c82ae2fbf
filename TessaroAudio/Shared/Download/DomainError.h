#pragma once
// An error identified by a domain and a code, optionally naming a file and
// wrapping the error that caused it: how the download layer reports HTTP
// statuses ("HTTP", the status as code) and file-layout problems ("Cocoa",
// with the file-system codes below).

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessaro {

class DomainError : public std::runtime_error {
public:
  static constexpr const char* httpDomain = "HTTP";
  static constexpr const char* cocoaDomain = "Cocoa";
  static constexpr long fileNoSuchFile = 4;
  static constexpr long fileReadCorruptFile = 259;
  static constexpr long userCancelled = 3072;

  // `description` empty: the generic text "The operation couldn’t be
  // completed. (<domain> error <code>.)".
  DomainError(std::string domain, long code, std::string description = {},
              std::optional<std::string> filePath = std::nullopt, std::exception_ptr underlying = nullptr);

  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const std::optional<std::string>& filePath() const { return filePath_; }
  std::exception_ptr underlying() const { return underlying_; }

private:
  std::string domain_;
  long code_;
  std::optional<std::string> filePath_;
  std::exception_ptr underlying_;
};

// The message of any error: what() of a standard exception, else a fixed text.
std::string describe(std::exception_ptr error);

}  // namespace tessaro
