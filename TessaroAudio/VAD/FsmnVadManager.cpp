/*
 * Turns audio into speech segments in two passes. silenceProbabilities cuts the samples into
 * overlapping chunks, and chunkSilence runs each chunk through the preprocessor and the scorer.
 * The static decide then walks the per-frame probabilities with a sliding window. detect chains
 * the two, and its file overload resamples first. Only the models are shared between calls; decide
 * keeps all its state in locals.
 */
#include "TessaroAudio/VAD/FsmnVadManager.h"

#include <algorithm>
#include <array>
#include <string>

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/Shared/AudioConverter.h"

namespace tessaro {

namespace ml = platform::ml;

namespace {

constexpr float speechProbabilityLimit = 0.2f;  // silence probability at or below: speech
constexpr int windowFrames = 20;
constexpr int windowOnSpeechFrames = 15;   // the window turns to speech at this many
constexpr int windowOffSpeechFrames = 15;  // and back to silence at this many or fewer
constexpr std::int64_t leadFrames = 35;    // a segment opens this far before the turn
constexpr int endUnvoicedFrames = 80;      // unvoiced frames that end a segment
constexpr std::int64_t endBackFrames = 70; // reported this far before the 80th
constexpr std::int64_t maxSegmentFrames = 6000;
constexpr std::int64_t msPerFrame = 10;
constexpr std::size_t overlapFrames = 2;

}  // namespace

FsmnVadManager FsmnVadManager::load(const DownloadProgressHandler& progressHandler, ModelRepositoryFetcher& fetcher) {
  return FsmnVadManager(FsmnVadModels::load(FsmnVadModels::download(false, progressHandler, fetcher)));
}

std::vector<FsmnVadSegment> FsmnVadManager::detect(const std::vector<float>& audio) const {
  return decide(silenceProbabilities(audio));
}

std::vector<FsmnVadSegment> FsmnVadManager::detect(const std::filesystem::path& audioFile) const {
  return detect(AudioConverter().resampleAudioFile(audioFile));
}

std::vector<float> FsmnVadManager::silenceProbabilities(const std::vector<float>& audio) const {
  std::vector<float> probabilities;
  const auto count = static_cast<std::int64_t>(audio.size());
  std::int64_t start = 0;
  bool first = true;
  while (start < count) {
    // The last chunk may be shorter than chunkSamples, and chunkSilence then gets only the
    // remaining samples.
    const std::int64_t end = std::min(start + chunkSamples, count);
    const auto chunk = chunkSilence(audio.data() + start, end - start);
    if (first) {
      probabilities = chunk;
      first = false;
    } else {
      // A later chunk with no frames past the overlap adds nothing, so the join stops there.
      if (chunk.size() <= overlapFrames) break;
      // The two overlapping frames keep the earlier chunk's values.
      probabilities.insert(probabilities.end(), chunk.begin() + overlapFrames, chunk.end());
    }
    if (end >= count) break;
    // The next chunk restarts two frames before the end of what is joined so far. For example,
    // 3050 joined frames give frame 3048, which is sample 487680; that chunk's first two frames
    // are then dropped at the join above.
    const auto next = static_cast<std::int64_t>(probabilities.size()) - static_cast<std::int64_t>(overlapFrames);
    // A chunk that yields fewer frames than the overlap cannot move on.
    if (next * frameSamples <= start) break;
    start = next * frameSamples;
  }
  return probabilities;
}

std::vector<float> FsmnVadManager::chunkSilence(const float* samples, std::int64_t count) const {
  ml::MultiArray waveform({1, count}, ml::DataType::float32);
  float* wave = waveform.data<float>();
  // Scales samples in -1…1 to the 16-bit integer range, e.g. 0.5 becomes 16384.
  for (std::int64_t i = 0; i < count; ++i) wave[i] = samples[i] * 32768.0f;
  const auto features = models_.preprocessor->prediction(ml::DictionaryFeatureProvider{{"waveform", waveform}})
                            .multiArray("features");
  if (!features) throw ASRError::processingFailed("FSMN-VAD preprocessor produced no `features`");
  const auto& shape = features->shape();
  if (shape.size() != 3 || shape[0] != 1 || shape[2] != featureSize)
    throw ASRError::processingFailed("FSMN-VAD preprocessor produced features of shape " +
                                     features->shapeDescription() + ", expected [1, T, 400]");
  const std::int64_t frames = shape[1];
  if (frames == 0) return {};
  // The scorer cannot take more frames than its largest bucket in one run, so such a chunk is
  // refused rather than cut.
  const std::int64_t largest = buckets[std::size(buckets) - 1];
  if (frames > largest)
    throw ASRError::processingFailed("FSMN-VAD preprocessor produced " + std::to_string(frames) +
                                     " frames, more than the scorer's " + std::to_string(largest));
  // Picks the smallest bucket that holds every frame, e.g. 1500 frames run at 2048. The check
  // above guarantees the search finds one.
  const std::int64_t length = *std::find_if(std::begin(buckets), std::end(buckets),
                                            [&](std::int64_t bucket) { return bucket >= frames; });

  ml::MultiArray feats({1, length, featureSize}, ml::DataType::float32);
  // A dense float32 result is copied in one block. Other types or strided layouts go through a
  // view of the first rows of feats.
  if (features->dataType() == ml::DataType::float32 && features->isContiguous()) {
    std::copy_n(features->data<float>(), frames * featureSize, feats.data<float>());
  } else {
    ml::MultiArray::view(feats, 0, {1, frames, featureSize}).copyFrom(*features);
  }
  const auto scores =
      models_.scorer->prediction(ml::DictionaryFeatureProvider{{"feats", feats}}).multiArray("scores");
  if (!scores) throw ASRError::processingFailed("FSMN-VAD scorer produced no `scores`");
  // Only the first rows, one per frame, are read below, so a scorer output padded to the bucket
  // length is accepted.
  if (scores->rank() != 3 || scores->shape()[1] < frames || scores->shape()[2] < 1)
    throw ASRError::processingFailed("FSMN-VAD scorer produced scores of shape " + scores->shapeDescription() +
                                     " for " + std::to_string(frames) + " frames");

  std::vector<float> probabilities(static_cast<std::size_t>(frames));
  for (std::int64_t i = 0; i < frames; ++i)
    probabilities[static_cast<std::size_t>(i)] = static_cast<float>(scores->value({0, i, 0}));
  return probabilities;
}

std::vector<FsmnVadSegment> FsmnVadManager::decide(const std::vector<float>& silence) {
  std::vector<FsmnVadSegment> segments;
  // ring holds the speech flags of the last 20 frames and speechInWindow holds their sum.
  std::array<int, windowFrames> ring{};
  int ringPosition = 0;
  int speechInWindow = 0;
  bool windowIsSpeech = false;
  bool inSegment = false;
  std::int64_t start = 0;
  int unvoiced = 0;
  auto close = [&](std::int64_t end) {
    segments.push_back({start * msPerFrame, end * msPerFrame});
    inSegment = false;
  };

  const auto frames = static_cast<std::int64_t>(silence.size());
  for (std::int64_t i = 0; i < frames; ++i) {
    const int speech = silence[static_cast<std::size_t>(i)] <= speechProbabilityLimit ? 1 : 0;
    // Adds the new flag and subtracts the one it overwrites, which entered 20 frames earlier. This
    // keeps the sum current in constant time.
    speechInWindow += speech - ring[static_cast<std::size_t>(ringPosition)];
    ring[static_cast<std::size_t>(ringPosition)] = speech;
    ringPosition = (ringPosition + 1) % windowFrames;

    bool turnedToSpeech = false;
    // On needs at least 15 speech frames and off needs 15 or fewer. A window turned on at exactly
    // 15 therefore turns off again on the next frame that leaves the count at 15.
    if (!windowIsSpeech && speechInWindow >= windowOnSpeechFrames) {
      windowIsSpeech = true;
      turnedToSpeech = true;
    } else if (windowIsSpeech && speechInWindow <= windowOffSpeechFrames) {
      windowIsSpeech = false;
    }

    if (!inSegment) {
      if (!turnedToSpeech) continue;
      inSegment = true;
      // For example, a turn at frame 20 starts the segment at 0 ms, and a turn at frame 100 starts
      // it at 650 ms.
      start = std::max<std::int64_t>(0, i - leadFrames);
      unvoiced = 0;
    } else {
      // Counts consecutive frames whose window is not speech; any speech window resets the count
      // to zero.
      unvoiced = windowIsSpeech ? 0 : unvoiced + 1;
      if (unvoiced >= endUnvoicedFrames) {
        // For example, a window that turns off at frame 1000 reaches 80 unvoiced frames at 1079,
        // so the segment closes at frame 1009, which is 10090 ms.
        close(i - endBackFrames);
        continue;
      }
    }
    // A segment reaching 6000 frames is cut at the current frame. Clearing windowIsSpeech lets a
    // window that still holds enough speech count as a fresh turn on a later frame, which opens
    // the next segment.
    if (i - start >= maxSegmentFrames) {
      close(i);
      windowIsSpeech = false;
    }
  }
  // A segment still open when the frames run out ends at frames × 10 ms.
  if (inSegment) close(frames);
  return segments;
}

}  // namespace tessaro
