/*
 * Turns raw audio into the model's chunk inputs. Audio, resampled when its rate differs, is queued
 * in pieces of one model chunk. Each piece becomes log-mel frames, which are normalised per bin by
 * a running mean and queued again. `emitNextChunk` then loads each mel chunk into `input_` with a
 * window of the decoder mask. A mutex guards every public call; `processAudioQueue` expects it
 * already held. Snapshots copy both queues, the mean, its count, the mask position and the model
 * state, so a rollback restores all of them together.
 */
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDFeatureProvider.h"

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"

#include <algorithm>
#include <string>

namespace tessaro {

namespace {

constexpr float log10Scale = 0.43429446f;

const LSEENDMetadata& validated(const LSEENDMetadata& metadata) {
  metadata.validate();
  return metadata;
}

StreamingChunkQueue freshMelQueue(const LSEENDMetadata& m) {
  return StreamingChunkQueue(m.subsampling * m.chunkSize, m.contextSize, m.contextSize - m.subsampling + 1, m.nMels);
}

StreamingChunkQueue freshAudioQueue(const LSEENDMetadata& m) {
  // A chunk of audio is exactly the samples behind one model chunk: subsampling × chunk size × hop
  // length.
  return StreamingChunkQueue(m.subsampling * m.chunkSize * m.hopLength, m.nFFT() / 2, m.nFFT() / 2 - m.hopLength, 1);
}

}  // namespace

// With a snapshot, the queues, running mean and model state resume from it; otherwise they start
// empty. `flushSampleCount_` is the silence added at a drain, sized from the hop, context,
// convolution delay and half the FFT length.
LSEENDFeatureProvider::LSEENDFeatureProvider(const LSEENDMetadata& metadata, std::optional<Snapshot> snapshot)
    : metadata_(validated(metadata)),
      melSpectrogram_(static_cast<int>(metadata.sampleRate), static_cast<int>(metadata.nMels),
                      static_cast<int>(metadata.nFFT()), static_cast<int>(metadata.hopLength),
                      static_cast<int>(metadata.winLength), 0.0f, 1, 1e-10f, AudioMelSpectrogram::LogFloorMode::clamped,
                      true),
      converter_(static_cast<double>(metadata.sampleRate)),
      input_(metadata, snapshot ? std::optional<LSEENDState>(std::move(snapshot->state)) : std::nullopt),
      melQueue_(snapshot ? snapshot->melQueue : freshMelQueue(metadata)),
      audioQueue_(snapshot ? snapshot->audioQueue : freshAudioQueue(metadata)),
      cmnMean_(snapshot ? snapshot->cmnMean : std::vector<float>(static_cast<std::size_t>(metadata.nMels), 0.0f)),
      cmnCount_(snapshot ? snapshot->cmnCount : 0),
      decoderMaskEnd_(snapshot ? snapshot->decoderMaskEnd : 0),
      flushSampleCount_(metadata.hopLength * (metadata.contextSize + metadata.convDelay * metadata.subsampling) +
                        metadata.nFFT() / 2),
      chunkFrames_(metadata.chunkSize),
      nMels_(metadata.nMels) {
  // For example, chunk size 4 and `convDelay` 2 give the mask 0 0 1 1 1 1. The first chunk's
  // window is 0 0 1 1 with warmup 2; the second's is 1 1 1 1 with warmup 0.
  decoderMask_.assign(static_cast<std::size_t>(metadata.chunkSize + metadata.convDelay), 1.0f);
  std::fill_n(decoderMask_.begin(), metadata.convDelay, 0.0f);
}

int64_t LSEENDFeatureProvider::readyChunks() const {
  std::lock_guard guard(lock_);
  return melQueue_.readyChunks();
}

void LSEENDFeatureProvider::enqueueAudio(std::span<const float> samples, std::optional<double> sampleRate,
                                         bool eagerPreprocessing) {
  std::vector<float> resampled;
  // Resampling happens only when a rate is given, the input is non-empty and the rate differs. It
  // runs before the lock is taken.
  if (sampleRate && !samples.empty() && *sampleRate != static_cast<double>(metadata_.sampleRate)) {
    resampled = converter_.resample(std::vector<float>(samples.begin(), samples.end()), *sampleRate);
    samples = resampled;
  }
  std::lock_guard guard(lock_);
  audioQueue_.append(samples);
  // Without eager preprocessing, the mel frames are computed at the next drain or `emitNextChunk`.
  if (eagerPreprocessing) processAudioQueue();
}

int64_t LSEENDFeatureProvider::enqueueAudioFile(const std::filesystem::path& file) {
  const std::vector<float> samples = converter_.resampleAudioFile(file);
  std::lock_guard guard(lock_);
  audioQueue_.append(samples);
  processAudioQueue();
  return static_cast<int64_t>(samples.size());
}

void LSEENDFeatureProvider::drainRightContextWithSilence(bool flush) {
  std::lock_guard guard(lock_);
  // After the silence, pads so that the unread samples beyond the context fill whole chunks.
  // Example: chunk 1000 with 2300 beyond the context gives r 300 and a pad of 700.
  audioQueue_.append(0.0f, flushSampleCount_);
  const int64_t chunk = audioQueue_.chunkFloats;
  const int64_t r = std::max<int64_t>(0, audioQueue_.unreadFloats() - audioQueue_.contextFloats) % chunk;
  const int64_t pad = (chunk - r) % chunk;
  audioQueue_.append(0.0f, pad);
  if (flush) processAudioQueue();
}

LSEENDInput* LSEENDFeatureProvider::emitNextChunk() {
  std::lock_guard guard(lock_);
  processAudioQueue();
  if (!melQueue_.hasChunk()) return nullptr;
  const auto refuse = [](int64_t given, int64_t expected) {
    return LSEENDError::invalidInputSize("Input size mismatch: new=" + std::to_string(given) +
                                         " expected=" + std::to_string(expected));
  };
  // The input buffers are sized once from the metadata; a chunk of any other size is refused.
  if (chunkFrames_ != input_.decoderMask().count()) throw refuse(chunkFrames_, input_.decoderMask().count());
  if (melQueue_.paddedChunkFloats != input_.melFeatures().count())
    throw refuse(melQueue_.paddedChunkFloats, input_.melFeatures().count());

  const auto chunk = melQueue_.popNextChunk();
  const int64_t maskCount = static_cast<int64_t>(decoderMask_.size());
  // `end` stops at the mask's size, so once the warmup is over every window is all ones.
  const int64_t end = std::min(maskCount, decoderMaskEnd_ + chunkFrames_);
  decoderMaskEnd_ = end;
  const std::span<const float> window(decoderMask_.data() + (end - chunkFrames_), static_cast<std::size_t>(chunkFrames_));
  const int64_t warmup = std::min(chunkFrames_, maskCount - end);
  input_.loadInputs(*chunk, window, warmup);
  // Points into the provider's own input, which the next call overwrites.
  return &input_;
}

LSEENDFeatureProvider::Snapshot LSEENDFeatureProvider::takeSnapshot() {
  std::lock_guard guard(lock_);
  return Snapshot{input_.state().copy(), melQueue_, audioQueue_, cmnMean_, cmnCount_, decoderMaskEnd_};
}

void LSEENDFeatureProvider::rollback(Snapshot snapshot, bool keepingState) {
  std::lock_guard guard(lock_);
  melQueue_ = std::move(snapshot.melQueue);
  audioQueue_ = std::move(snapshot.audioQueue);
  cmnMean_ = std::move(snapshot.cmnMean);
  cmnCount_ = snapshot.cmnCount;
  decoderMaskEnd_ = snapshot.decoderMaskEnd;
  // With `keepingState`, the model's current state survives while the queues and the mean go back.
  if (!keepingState) input_.setState(std::move(snapshot.state));
}

void LSEENDFeatureProvider::reset() {
  std::lock_guard guard(lock_);
  std::fill(cmnMean_.begin(), cmnMean_.end(), 0.0f);
  cmnCount_ = 0;
  decoderMaskEnd_ = 0;
  audioQueue_.reset();
  melQueue_.reset();
  input_.resetState();
}

LSEENDState LSEENDFeatureProvider::copyState() {
  std::lock_guard guard(lock_);
  return input_.state().copy();
}

// Must run with `lock_` held. Each bin's mean is updated incrementally before it is subtracted, so
// the mean includes the current frame. Example: a first frame with value 2 sets the mean to 2 and
// becomes 0.
void LSEENDFeatureProvider::processAudioQueue() {
  const auto slice = audioQueue_.popAllChunks();
  if (!slice) return;
  auto mel = melSpectrogram_.computeFlatTransposed(*slice, 0.0f, AudioMelSpectrogram::PaddingMode::prePadded);
  const int64_t frames = mel.melLength;
  float* values = mel.mel.data();
  for (int64_t f = 0; f < frames; ++f) {
    float* frame = values + f * nMels_;
    cmnCount_ += 1;
    const float count = static_cast<float>(cmnCount_);
    for (int64_t b = 0; b < nMels_; ++b) {
      const float x = frame[b] * log10Scale;
      cmnMean_[static_cast<std::size_t>(b)] += (x - cmnMean_[static_cast<std::size_t>(b)]) / count;
      frame[b] = x - cmnMean_[static_cast<std::size_t>(b)];
    }
  }
  melQueue_.append(std::span<const float>(values, static_cast<std::size_t>(frames * nMels_)));
}

}  // namespace tessaro
