#pragma once
// One auxiliary file (a lexicon table, say) fetched by a fixed address to a
// fixed local path, without resume or retries. Blocks the calling thread.

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/http/HttpClient.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>

namespace tessaro::AssetDownloader {

// Stores the whole body at the destination.
using DataWriter = std::function<void(const std::string& bytes, const std::filesystem::path& destination)>;
// Puts a downloaded temporary file at the destination.
using FileMover = std::function<void(const std::filesystem::path& temporary, const std::filesystem::path& destination)>;

struct TransferMode {
  // The body in memory, handed to the writer.
  struct Data {
    DataWriter writer;
  };
  // The body streamed to a temporary file, handed to the mover.
  struct File {
    FileMover mover;
  };
  std::variant<Data, File> value;
};

// Writes atomically (temporary file, flush, rename).
void defaultDataWriter(const std::string& bytes, const std::filesystem::path& destination);
// Removes what is at the destination (a failure is thrown), then moves.
void defaultFileMover(const std::filesystem::path& temporary, const std::filesystem::path& destination);

struct Descriptor {
  std::string description;  // a short name for logs and errors
  std::string remoteURL;
  std::filesystem::path destinationURL;
  bool skipIfExists = true;
  TransferMode transferMode{TransferMode::Data{defaultDataWriter}};
};

class Error : public std::runtime_error {
public:
  // "Unexpected response (status " + status + ") while downloading " + description
  Error(std::string description, int statusCode);
  const std::string& description() const { return description_; }
  int statusCode() const { return statusCode_; }

private:
  std::string description_;
  int statusCode_;
};

// Returns the destination. No bearer token is sent and offline mode is not
// consulted. A non-2xx status throws Error and writes nothing.
std::filesystem::path ensure(const Descriptor& descriptor, platform::HttpClient& session, const AppLogger& logger,
                             const platform::CancellationToken& cancellation = {});

std::string fetchData(const std::string& url, const std::string& description, platform::HttpClient& session,
                      const AppLogger& logger, const platform::CancellationToken& cancellation = {});

}  // namespace tessaro::AssetDownloader
