/*
 * Saves float sample buffers as 16-bit WAV recordings named by millisecond timestamp, lists and
 * prunes them, and reads them back as floats. save converts each sample through toSample, encodes
 * with wavData and writes atomically. It then calls prune, which uses the same newest-first
 * listing as latest. loadFloat reads the whole file and walks its RIFF chunks. Each read failure
 * becomes a RecordingReadError, carrying a user message and a detail for the log, through
 * throwUnreadable or throwCorrupt.
 */
#include "app/Core/RecordingStore.h"

#include "app/Core/WavData.h"
#include "platform/files/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>

namespace tolvane {

namespace fs = std::filesystem;

namespace {

// The standard 44-byte WAV header is the 12-byte RIFF header plus the fmt chunk and the data chunk
// header; a file of this size or less has no room for a sample.
constexpr std::size_t headerSize = 44;
constexpr std::string_view ownPrefix = "dictation-";
// This bounds the search for a free name to 1000 successive milliseconds after the clock's time.
constexpr int sameNameRetries = 1000;

// Assembles a little-endian 32-bit value. The caller must have checked that four bytes exist at
// `at`, as loadFloat's walk does before reading a chunk size.
std::uint32_t readLE32(const std::vector<std::uint8_t>& bytes, std::uint64_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::int16_t toSample(float value) {
  if (std::isnan(value)) return 0;
  // For example, 0.5 gives 16383.5, which rounds to 16384, and -1.0 gives -32767.
  const double scaled = std::round(static_cast<double>(value) * 32767.0);  // halves away from zero
  // An input of 1.5 gives 49150.5, which rounds to 49151 and clamps to 32767; infinities clamp the
  // same way.
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// ENOENT and ENOTDIR are worded as a missing file, EACCES and EPERM as no permission, and every
// other errno as a bare "couldn’t be opened". The detail keeps the path and the system's own error
// text.
[[noreturn]] void throwUnreadable(const fs::path& file, int error) {
  const std::string name = "The file “" + file.filename().string() + "” couldn’t be opened";
  std::string message;
  switch (error) {
    case ENOENT:
    case ENOTDIR: message = name + " because there is no such file."; break;
    case EACCES:
    case EPERM: message = name + " because you don’t have permission to view it."; break;
    default: message = name + "."; break;
  }
  throw RecordingReadError(RecordingReadError::Kind::unreadable, file, message,
                           file.string() + ": " + std::generic_category().message(error));
}

[[noreturn]] void throwCorrupt(const fs::path& file, const std::string& detail) {
  throw RecordingReadError(RecordingReadError::Kind::corrupt, file, RecordingStore::corruptFileMessage,
                           file.string() + ": " + detail);
}

// Reads in 64 KiB blocks until read returns 0 and retries on EINTR. On any other error it closes
// the descriptor before throwing. O_CLOEXEC keeps the descriptor out of programs started with
// exec.
std::vector<std::uint8_t> readWholeFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwUnreadable(file, errno);
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throwUnreadable(file, error);
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

RecordingStore::RecordingStore(const platform::Folders& folders, WallClock clock)
    : folders_(folders), clock_(std::move(clock)) {}

// This is a function-local static, built on the first call and reused afterwards.
RecordingStore& RecordingStore::shared() {
  static RecordingStore store(platform::XdgFolders::shared());
  return store;
}

fs::path RecordingStore::directory() const {
  const fs::path folder = folders_.applicationSupport() / "Tolvane Voice" / "recordings";
  try {
    platform::createPrivateDirectory(folder);
  } catch (const fs::filesystem_error&) {
    // The file operation that follows fails on its own and says why.
  }
  return folder;
}

std::string RecordingStore::fileName(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Flooring to milliseconds and then to seconds leaves a remainder of 0–999, even for times
  // before the epoch, so %03d always fills three digits; a remainder of 42 ends the name with
  // "-042.wav".
  const auto millis = floor<milliseconds>(time);
  const auto seconds = floor<std::chrono::seconds>(millis);
  const std::time_t whole = system_clock::to_time_t(seconds);
  std::tm local{};
  localtime_r(&whole, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  char name[64];
  std::snprintf(name, sizeof name, "dictation-%s-%03d.wav", stamp, static_cast<int>((millis - seconds).count()));
  return name;
}

std::vector<fs::path> RecordingStore::allRecordings() const {
  std::vector<fs::path> recordings;
  std::error_code error;
  // Any error during the listing, including a folder that cannot be opened, makes the result an
  // empty list rather than a partial one.
  for (fs::directory_iterator it(directory(), error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".wav") recordings.push_back(it->path());
  }
  if (error) return {};
  // Names are sorted in descending text order, so "dictation-…" timestamps come out newest first.
  // Other .wav names fall wherever their text sorts.
  std::sort(recordings.begin(), recordings.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() > b.filename().string(); });
  return recordings;
}

std::optional<fs::path> RecordingStore::latest() const {
  auto recordings = allRecordings();
  if (recordings.empty()) return std::nullopt;
  return recordings.front();
}

std::optional<fs::path> RecordingStore::save(std::span<const float> samples) const {
  if (samples.empty()) return std::nullopt;
  const fs::path folder = directory();
  auto time = clock_();
  fs::path file = folder / fileName(time);
  // Each retry adds 1 ms. Two saves stamped "-042" give the second one "-043".
  for (int retry = 0; fs::exists(file) && retry < sameNameRetries; ++retry) {
    time += std::chrono::milliseconds(1);
    file = folder / fileName(time);
  }
  // A name still taken after all retries gives nullopt before anything is written.
  if (fs::exists(file)) return std::nullopt;

  std::vector<std::int16_t> pcm(samples.size());
  std::transform(samples.begin(), samples.end(), pcm.begin(), toSample);
  try {
    // An exception from encoding or from the atomic write returns nullopt here, so prune never
    // runs for a failed save.
    const std::vector<std::uint8_t> bytes = wavData(pcm, sampleRate);
    platform::writeFileAtomically(file, std::as_bytes(std::span(bytes)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Pruning runs after the write so that the listing already holds the new file; prune excludes it
  // by path.
  prune(file);
  return file;
}

void RecordingStore::prune(const fs::path& saved) const {
  // Only the store's own recordings count and go: other files a user keeps
  // in the folder are theirs. The one just written always stays, even when
  // a clock set back gives it a name that sorts oldest.
  std::vector<fs::path> others;
  for (const fs::path& recording : allRecordings()) {
    const std::string name = recording.filename().string();
    if (name.starts_with(ownPrefix) && recording != saved) others.push_back(recording);
  }
  // The loop starts at keepCount − 1 = 19 because the new file takes one of the 20 places. With 21
  // own files after a save, `others` holds 20, index 19 (the oldest) is removed, and 20 remain.
  // With fewer than 20 others, nothing is removed.
  for (std::size_t i = keepCount - 1; i < others.size(); ++i) {
    std::error_code ignored;  // the next save tries again
    fs::remove(others[i], ignored);
  }
}

std::vector<float> RecordingStore::loadFloat(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = readWholeFile(file);
  const std::uint64_t size = bytes.size();
  if (size <= headerSize) throwCorrupt(file, "only " + std::to_string(size) + " bytes, no room for samples");

  // Offsets and sizes in 64 bits: a declared chunk size of up to 2^32 − 1
  // added to an offset can neither wrap nor skip the end-of-file test.
  std::uint64_t offset = 12;
  std::uint64_t chunkSize = 0;
  // The walk begins at offset 12, just past the RIFF/WAVE header. Each step needs 8 bytes: a
  // 4-byte id and a 4-byte size.
  for (;;) {
    // Testing offset > size first keeps the unsigned subtraction size − offset from wrapping.
    if (offset > size || size - offset < 8) {
      throwCorrupt(file, "no \"data\" chunk: the chunk walk reached offset " + std::to_string(offset) + " of " +
                             std::to_string(size) + " bytes");
    }
    const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                         bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4));
    chunkSize = readLE32(bytes, offset + 4);
    if (id == "data") break;
    // A chunk declaring 17 bytes moves the offset on by 8 + 17 + 1 = 26.
    offset += 8 + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  const std::uint64_t start = offset + 8;
  // If the chunk declares 1000 bytes but only 600 follow its header, end stops at the file's end
  // and 300 samples are read.
  const std::uint64_t end = std::min(start + chunkSize, size);
  const std::uint64_t count = (end - start) / 2;  // an odd trailing byte is ignored
  std::vector<float> samples(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    // The two bytes are read little-endian and reinterpreted as signed. Dividing by 32768 maps
    // −32768 to −1.0, and a saved 32767 reads back as 32767/32768.
    const auto raw = static_cast<std::uint16_t>(bytes[start + 2 * i] | bytes[start + 2 * i + 1] << 8);
    samples[i] = static_cast<float>(static_cast<std::int16_t>(raw)) / 32768.0f;
  }
  return samples;
}

}  // namespace tolvane
