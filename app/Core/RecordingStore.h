#pragma once
// The recordings kept on disk so the last dictation can be transcribed again:
// 16 kHz mono 16-bit WAV files in "<application support>/Tolvane Voice/recordings"
// (folder 0700, files 0600), named "dictation-yyyyMMdd-HHmmss-SSS.wav" in
// local time, so that names sort by time. The newest keepCount stay.

#include "platform/folders/Folders.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane {

// A recording that cannot be read back. what() is the text shown to the user;
// detail() says what exactly was wrong, for the log.
class RecordingReadError : public std::runtime_error {
public:
  enum class Kind { unreadable, corrupt };
  RecordingReadError(Kind kind, std::filesystem::path file, std::string message, std::string detail)
      : std::runtime_error(std::move(message)), kind_(kind), file_(std::move(file)), detail_(std::move(detail)) {}
  Kind kind() const { return kind_; }
  const std::filesystem::path& file() const { return file_; }
  const std::string& detail() const { return detail_; }

private:
  Kind kind_;
  std::filesystem::path file_;
  std::string detail_;
};

// Main thread only.
class RecordingStore {
public:
  static constexpr std::size_t keepCount = 20;
  static constexpr std::uint32_t sampleRate = 16000;
  static constexpr const char* corruptFileMessage = "The file couldn’t be opened because it isn’t in the correct format.";

  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  // `folders` must outlive the store; `clock` names the files.
  explicit RecordingStore(const platform::Folders& folders, WallClock clock = std::chrono::system_clock::now);

  // The one store of the process, over the user's folders.
  static RecordingStore& shared();

  // The recordings folder, created (0700, with its parents) when missing; a
  // failure to create it is left for the following file operation to meet.
  std::filesystem::path directory() const;

  // The newest recording, or nullopt when there is none.
  std::optional<std::filesystem::path> latest() const;

  // Writes `samples` (floats in −1…1, scaled by 32767 with halves rounded away
  // from zero and clamped; NaN is silence) atomically as a new recording and
  // prunes the oldest of its own recordings ("dictation-….wav") beyond
  // keepCount, never the new one; other files in the folder are left alone.
  // Returns nullopt, pruning nothing, for
  // no samples or a failed write. A name already taken (two saves within one
  // millisecond) moves on to the next free millisecond, so no recording
  // replaces another and the newest still sorts last.
  std::optional<std::filesystem::path> save(std::span<const float> samples) const;

  // Reads a recording as floats (16-bit value × 2^−15). Walks the RIFF chunks
  // to "data"; the samples end at the chunk's declared end or the file's end,
  // whichever comes first. Throws RecordingReadError: unreadable for a file
  // that cannot be read, corrupt for one of 44 bytes or fewer or whose chunk
  // walk runs off the end without finding "data".
  static std::vector<float> loadFloat(const std::filesystem::path& file);

  // "dictation-yyyyMMdd-HHmmss-SSS.wav" for `time` in local time.
  static std::string fileName(std::chrono::system_clock::time_point time);

private:
  std::vector<std::filesystem::path> allRecordings() const;
  void prune(const std::filesystem::path& saved) const;

  const platform::Folders& folders_;
  WallClock clock_;
};

}  // namespace tolvane
