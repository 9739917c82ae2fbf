#pragma once
// Why a model file could not be put in place. The message names the file
// and the cause in a sentence the setup window can show as it stands.

#include <cstdint>
#include <exception>
#include <string>

namespace tolvane {

class ModelDownloadError : public std::exception {
public:
  enum class Kind {
    httpStatus,       // the server answered with a status outside 200…299
    htmlPage,         // the server sent a web page where the model was expected
    emptyFile,        // the server sent no bytes
    sizeMismatch,     // fewer or more bytes than the server announced
    transferFailed,   // the connection failed (detail: the transport's message)
    fileSystem,       // the file could not be written or moved into place
    invalidAddress,   // the hub address is not https (or http to this machine)
    notAModel,        // the body is not a file of the model's format (detail: why)
    stalled,          // no byte arrived for the store's idle limit
    cancelled,        // every caller waiting for the download cancelled it
  };

  static ModelDownloadError httpStatus(const std::string& file, int statusCode);
  static ModelDownloadError htmlPage(const std::string& file);
  static ModelDownloadError emptyFile(const std::string& file);
  static ModelDownloadError sizeMismatch(const std::string& file, std::int64_t announced, std::int64_t received);
  static ModelDownloadError transferFailed(const std::string& file, const std::string& reason);
  static ModelDownloadError fileSystem(const std::string& file, const std::string& reason);
  static ModelDownloadError invalidAddress(const std::string& address);
  static ModelDownloadError notAModel(const std::string& file, const std::string& reason);
  static ModelDownloadError stalled(const std::string& file, double seconds);
  static ModelDownloadError cancelled(const std::string& file);

  Kind kind() const { return kind_; }
  // The HTTP status for httpStatus, else 0.
  int statusCode() const { return statusCode_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  ModelDownloadError(Kind kind, std::string message, int statusCode = 0)
      : kind_(kind), message_(std::move(message)), statusCode_(statusCode) {}
  Kind kind_;
  std::string message_;
  int statusCode_;
};

}  // namespace tolvane
