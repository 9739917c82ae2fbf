#pragma once
// Random access to mono 32-bit float samples at the rate a source was built
// for (16 kHz for recognition): in memory over an array, or over a mapped
// temporary file of raw floats.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace tessaro {

class AudioSampleSource {
public:
  virtual ~AudioSampleSource() = default;
  virtual std::int64_t sampleCount() const = 0;
  // Copies min(count, sampleCount − offset) samples from `offset` (a negative
  // offset counts as 0) to the start of `destination`; nothing when count <= 0
  // or offset >= sampleCount. Memory past what was copied is left untouched.
  // Never fails; safe to call from several threads at once.
  virtual void copySamples(float* destination, std::int64_t offset, std::int64_t count) const = 0;
};

class ArrayAudioSampleSource final : public AudioSampleSource {
public:
  explicit ArrayAudioSampleSource(std::vector<float> samples) : samples(std::move(samples)) {}
  std::int64_t sampleCount() const override { return static_cast<std::int64_t>(samples.size()); }
  void copySamples(float* destination, std::int64_t offset, std::int64_t count) const override;

  std::vector<float> samples;
};

// A temporary file of raw samples that this object owns: its bytes mapped
// read-only (or read into memory where mapping fails), and the file removed
// when the object goes.
class TemporarySampleFile {
public:
  // Throws std::system_error when the file cannot be opened or read.
  explicit TemporarySampleFile(std::filesystem::path path);
  ~TemporarySampleFile();
  TemporarySampleFile(const TemporarySampleFile&) = delete;
  TemporarySampleFile& operator=(const TemporarySampleFile&) = delete;

  const std::uint8_t* bytes() const { return bytes_; }
  std::size_t size() const { return size_; }

private:
  std::filesystem::path path_;
  const std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::vector<std::uint8_t> copy_;
};

// Copies share one mapping. The owner calls cleanup() when done; the file is
// also removed when the last copy goes, so a recording never outlives its
// source in the temporary folder.
class DiskBackedAudioSampleSource final : public AudioSampleSource {
public:
  static constexpr int floatStride = 4;  // bytes a sample

  DiskBackedAudioSampleSource(std::shared_ptr<const TemporarySampleFile> mappedData, std::filesystem::path fileURL);

  std::int64_t sampleCount() const override { return sampleCount_; }
  void copySamples(float* destination, std::int64_t offset, std::int64_t count) const override;
  // Deletes the temporary file; ignores any error; may be called more than once.
  void cleanup() const;

  const std::filesystem::path& fileURL() const { return fileURL_; }
  const std::shared_ptr<const TemporarySampleFile>& mappedData() const { return mappedData_; }

private:
  std::shared_ptr<const TemporarySampleFile> mappedData_;
  std::filesystem::path fileURL_;
  std::int64_t sampleCount_;
};

}  // namespace tessaro
