/*
 * Implements the sample sources' copies and the temporary file behind the disk-backed one. Both
 * copySamples go through copyRange for the same clamping. The disk-backed source reads from the
 * bytes of a TemporarySampleFile that it shares by shared_ptr. That object's destructor unmaps the
 * file and deletes it.
 */
#include "TessaroAudio/Shared/AudioSampleSource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace tessaro {
namespace {

// How many samples a copy moves, and from where; 0 when nothing.
std::int64_t copyRange(std::int64_t sampleCount, std::int64_t& offset, std::int64_t count) {
  // Clamps offset in place, so the caller copies from the adjusted position. With 100 samples,
  // offset -5 and count 20 copy samples 0…19; offset 90 and count 20 copy 10.
  if (count <= 0 || sampleCount == 0) return 0;
  offset = std::max<std::int64_t>(0, offset);
  if (offset >= sampleCount) return 0;
  return std::min(count, sampleCount - offset);
}

}  // namespace

void ArrayAudioSampleSource::copySamples(float* destination, std::int64_t offset, std::int64_t count) const {
  const std::int64_t k = copyRange(sampleCount(), offset, count);
  if (k > 0) std::memcpy(destination, samples.data() + offset, static_cast<std::size_t>(k) * sizeof(float));
}

TemporarySampleFile::TemporarySampleFile(std::filesystem::path path) : path_(std::move(path)) {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path_.string());
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "cannot read the size of " + path_.string());
  }
  size_ = static_cast<std::size_t>(info.st_size);
  if (size_ > 0) {
    // A private read-only mapping stays valid after the descriptor is closed below.
    void* mapping = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping != MAP_FAILED) {
      bytes_ = static_cast<const std::uint8_t*>(mapping);
      mapped_ = true;
    } else {
      // Fallback path: reads the whole file into copy_, retrying on EINTR and continuing after
      // short reads.
      copy_.resize(size_);
      std::size_t done = 0;
      while (done < size_) {
        const ssize_t got = ::pread(fd, copy_.data() + done, size_ - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        // A return of 0 before size_ bytes have arrived means the file ended early; this is
        // reported as EIO.
        if (got <= 0) {
          const int error = got < 0 ? errno : EIO;
          ::close(fd);
          throw std::system_error(error, std::generic_category(), "cannot read " + path_.string());
        }
        done += static_cast<std::size_t>(got);
      }
      bytes_ = copy_.data();
    }
  }
  ::close(fd);
}

TemporarySampleFile::~TemporarySampleFile() {
  // An empty file is never mapped, so bytes_ stays null and nothing is unmapped.
  if (mapped_) ::munmap(const_cast<std::uint8_t*>(bytes_), size_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

DiskBackedAudioSampleSource::DiskBackedAudioSampleSource(std::shared_ptr<const TemporarySampleFile> mappedData,
                                                         std::filesystem::path fileURL)
    : mappedData_(std::move(mappedData)),
      fileURL_(std::move(fileURL)),
      sampleCount_(mappedData_ ? static_cast<std::int64_t>(mappedData_->size() / floatStride) : 0) {}

void DiskBackedAudioSampleSource::copySamples(float* destination, std::int64_t offset, std::int64_t count) const {
  const std::int64_t k = copyRange(sampleCount_, offset, count);
  if (k > 0)
    std::memcpy(destination, mappedData_->bytes() + offset * floatStride, static_cast<std::size_t>(k) * floatStride);
}

void DiskBackedAudioSampleSource::cleanup() const {
  std::error_code ignored;
  std::filesystem::remove(fileURL_, ignored);
}

}  // namespace tessaro
