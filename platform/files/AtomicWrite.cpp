/*
 * Writes a whole file by filling a hidden, uniquely named temporary file beside the destination,
 * flushing it and renaming it over the destination, so the replacement lands in one step. A small
 * owner closes the descriptor on every exit path, and the text overload passes its characters on
 * as bytes.
 */
#include "platform/files/AtomicWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// errno is read only when the exception is built, so this must be called straight after the
// failing system call, before anything else can change errno.
[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor back so the caller can close it and check the result; the destructor then
  // does nothing.
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

}  // namespace

void writeFileAtomically(const fs::path& destination, std::span<const std::byte> bytes, fs::perms mode) {
  const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  // For "/data/a.json" the pattern is "/data/.a.json.tmp-XXXXXX"; mkostemp rewrites the six X's in
  // place, hence the writable copy with its own terminator.
  std::string pattern = (folder / ("." + destination.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');

  FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
  if (file.get() < 0) fail("cannot create a temporary file for", destination);
  const fs::path temporary(name.data());

  try {
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    std::size_t left = bytes.size();
    // write may store fewer bytes than asked, so the loop moves on by what was written; EINTR
    // retries the same span.
    while (left > 0) {
      const ssize_t written = ::write(file.get(), data, left);
      if (written < 0) {
        if (errno == EINTR) continue;
        fail("cannot write", temporary);
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    // fchmod is not masked by the umask, so `mode` is applied exactly.
    if (::fchmod(file.get(), static_cast<mode_t>(mode)) != 0) fail("cannot set the mode of", temporary);
    // Flushing before the rename keeps a crash from leaving the destination naming an empty or
    // partly written file.
    if (::fsync(file.get()) != 0) fail("cannot flush", temporary);
    if (::close(file.release()) != 0) fail("cannot close", temporary);
    if (::rename(temporary.c_str(), destination.c_str()) != 0) fail("cannot replace", destination);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }

  // The rename is durable only once the folder itself is flushed.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that cannot be opened or flushed is ignored, since the file has already been
  // replaced.
  if (dir.get() >= 0) ::fsync(dir.get());
}

void writeFileAtomically(const fs::path& destination, std::string_view text, fs::perms mode) {
  writeFileAtomically(destination, std::as_bytes(std::span(text.data(), text.size())), mode);
}

}  // namespace platform
