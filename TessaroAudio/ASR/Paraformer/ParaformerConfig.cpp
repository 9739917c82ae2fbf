/*
 * Rounds a frame count up to the smallest fitting encoder bucket, else the largest.
 */
#include "TessaroAudio/ASR/Paraformer/ParaformerConfig.h"

namespace tessaro::ParaformerConfig {

int64_t pickEncoderBucket(int64_t frames) {
  for (int64_t bucket : encoderBuckets)
    if (bucket >= frames) return bucket;
  return encoderBuckets.back();
}

}  // namespace tessaro::ParaformerConfig
