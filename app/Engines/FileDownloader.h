#pragma once
// The model store's downloader of single files: one plain GET (no token, no
// header of ours beyond what the HTTP client always sends), the body
// streamed into a private temporary file beside the destination, and the
// file moved into place only when the answer is a complete model file.
//
// A download that fails for any reason leaves nothing under the model's name
// (an earlier file there is kept) and no temporary file behind.
//
// One downloader is made per download and used once.

#include "app/Engines/ModelFileFormat.h"
#include "app/Engines/ProgressCallback.h"
#include "platform/core/Cancellation.h"
#include "platform/http/HttpClient.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tolvane {

class FileDownloader {
public:
  // Reports stay below this until the file is in place.
  static constexpr double maximumReportedFraction = 0.995;

  struct Rules {
    // The file's format, checked before the file is moved into place; a
    // body that starts with other bytes ends the transfer at once.
    std::optional<ModelFileFormat> format;
    // Longest time without a byte (connecting, waiting for the answer, or
    // between two parts of the body) before the download fails.
    std::chrono::duration<double> idleTimeout{60.0};
  };

  // `http` is borrowed: it must outlive the downloader.
  explicit FileDownloader(platform::HttpClient& http) : FileDownloader(http, Rules()) {}
  FileDownloader(platform::HttpClient& http, Rules rules) : http_(http), rules_(std::move(rules)) {}
  FileDownloader(const FileDownloader&) = delete;
  FileDownloader& operator=(const FileDownloader&) = delete;

  // Fetches `from` into `to` (mode 0600; its folder must exist). Progress is
  // received / announced length, or received / `expectedBytes` when the
  // server announces none, capped at maximumReportedFraction; nothing is
  // reported when neither is known. Redirects are followed only to https
  // addresses (or http on this computer). Blocks: call it on a worker thread.
  //
  // Throws ModelDownloadError: httpStatus for a final status outside 2xx (and
  // 206, which was not asked for), htmlPage when the answer is a web page,
  // emptyFile, sizeMismatch when the body is not the announced length,
  // transferFailed for a failed or cancelled connection and for a body whose
  // end is not marked (no length, no chunks: it just stops where the
  // connection closes), fileSystem when the file cannot be written or moved
  // into place, notAModel when the body fails the format of the rules,
  // stalled after the idle limit without a byte, cancelled when
  // `cancellation` ends it.
  void download(const std::string& from, const std::filesystem::path& to, std::int64_t expectedBytes,
                const ProgressCallback& progress, const platform::CancellationToken& cancellation = {});

  // Removes what downloads cut short with their process (a crash, a kill)
  // left in `folder`: regular files named as this downloader names its
  // temporary files (".<file>.download-" and six letters or digits) and last
  // written before `before`. A download still running in another process
  // writes to its file, so it stays newer than a `before` taken at the
  // caller's start. Anything else, and any failure, is left alone.
  static void removeLeftovers(const std::filesystem::path& folder, std::filesystem::file_time_type before);

private:
  platform::HttpClient& http_;
  const Rules rules_;
  bool used_ = false;
};

}  // namespace tolvane
