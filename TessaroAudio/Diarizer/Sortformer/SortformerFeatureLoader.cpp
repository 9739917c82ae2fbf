/*
 * Computes the whole mel sequence once in the constructor. Each next() then copies one core with
 * its context out of that sequence and moves startFeat_ to the core's end, the only state that
 * changes between calls.
 */
#include "TessaroAudio/Diarizer/Sortformer/SortformerFeatureLoader.h"

#include "TessaroAudio/Diarizer/Sortformer/SortformerError.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"

#include <algorithm>
#include <string>

namespace tessaro {

SortformerFeatureLoader::SortformerFeatureLoader(const SortformerConfig& config, std::span<const float> audio) {
  AudioMelSpectrogram spectrogram;
  if (config.melFeatures != spectrogram.nMels())
    throw SortformerError::configurationError("melFeatures " + std::to_string(config.melFeatures) +
                                              " differs from the front end's " + std::to_string(spectrogram.nMels()));
  if (config.subsamplingFactor < 1 || config.chunkLen < 1)
    throw SortformerError::configurationError("subsamplingFactor and chunkLen must be at least 1");

  // Context and core lengths are turned from encoder frames into mel frames here: with the
  // defaults lc_ is 8, rc_ is 56 and chunkLen_ is 48.
  lc_ = static_cast<int64_t>(config.chunkLeftContext) * config.subsamplingFactor;
  rc_ = static_cast<int64_t>(config.chunkRightContext) * config.subsamplingFactor;
  chunkLen_ = static_cast<int64_t>(config.chunkLen) * config.subsamplingFactor;
  melFeatures_ = config.melFeatures;

  auto mel = spectrogram.computeFlatTransposed(audio, 0.0f, AudioMelSpectrogram::PaddingMode::center);
  featSeq_ = std::move(mel.mel);
  featLength_ = mel.melLength;
  featSeqLength_ = mel.numFrames;
  // Counts the cores that fit with their right context: a 500-frame sequence with the defaults
  // gives (500 - 56) / 48 = 9, and a sequence shorter than rc_ gives 0.
  numChunks_ = std::max<int64_t>(0, (featLength_ - rc_) / chunkLen_);
}

std::optional<SortformerFeatureLoader::Chunk> SortformerFeatureLoader::next() {
  endFeat_ = std::min(featLength_, startFeat_ + chunkLen_);
  if (startFeat_ >= endFeat_) return std::nullopt;
  // With rc_ above 0 this also stops a shortened last core, since its endFeat_ equals featLength_.
  if (endFeat_ + rc_ > featLength_) return std::nullopt;

  Chunk chunk;
  // Left context shrinks near the start: the first chunk has none, and the second, starting at 48
  // with the defaults, has all 8 frames.
  chunk.leftOffset = std::min(startFeat_, lc_);
  const int64_t first = startFeat_ - chunk.leftOffset;
  const int64_t end = endFeat_ + rc_;
  const int64_t frames = end - first;
  // A chunk spanning the whole sequence copies it whole; any other takes frames [first, end),
  // melFeatures_ floats each.
  if (first == 0 && end * melFeatures_ == static_cast<int64_t>(featSeq_.size())) {
    chunk.chunkFeatures = featSeq_;
  } else {
    chunk.chunkFeatures.assign(featSeq_.begin() + first * melFeatures_, featSeq_.begin() + end * melFeatures_);
  }
  // Capped at featSeqLength_ - first frames, which can be fewer than the frames copied, and never
  // below 0.
  chunk.chunkLength = std::max<int64_t>(0, std::min(frames, featSeqLength_ - startFeat_ + chunk.leftOffset));
  chunk.rightOffset = rc_;
  startFeat_ = endFeat_;
  return chunk;
}

}  // namespace tessaro
