/*
 * Reads the whole file with POSIX open and read in 64 KiB chunks, appending each chunk until read
 * returns 0.
 */
#include "TessaroAudio/TTS/Shared/TtsFileContents.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace tessaro {
namespace {

[[noreturn]] void failWith(int error) { throw std::system_error(error, std::generic_category()); }

}  // namespace

std::string readFileContents(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) failWith(errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      // An interrupted read is retried, not treated as a failure.
      if (errno == EINTR) continue;
      // errno is saved first because close may overwrite it.
      const int error = errno;
      ::close(descriptor);
      failWith(error);
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  return bytes;
}

}  // namespace tessaro
