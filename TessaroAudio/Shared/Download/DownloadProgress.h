#pragma once
// Progress reports of the download layer.

#include <functional>
#include <string>
#include <variant>

namespace tessaro {

struct DownloadPhase {
  struct Downloading {
    int completedFiles = 0;
    int totalFiles = 0;
    bool operator==(const Downloading&) const = default;
  };
  struct Compiling {
    std::string modelName;
    bool operator==(const Compiling&) const = default;
  };
  struct Listing {
    bool operator==(const Listing&) const = default;
  };
  std::variant<Downloading, Compiling, Listing> value;

  static DownloadPhase downloading(int completedFiles, int totalFiles) { return {Downloading{completedFiles, totalFiles}}; }
  static DownloadPhase compiling(std::string modelName) { return {Compiling{std::move(modelName)}}; }
  static DownloadPhase listing() { return {Listing{}}; }
  bool operator==(const DownloadPhase&) const = default;
};

struct DownloadProgress {
  double fractionCompleted = 0;  // 0…1 of the whole operation
  DownloadPhase phase;
  bool operator==(const DownloadProgress&) const = default;
};

// May be called from any thread. An empty function means no reports.
using DownloadProgressHandler = std::function<void(const DownloadProgress&)>;

}  // namespace tessaro
