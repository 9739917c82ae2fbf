#pragma once
// One loaded multilingual model folder: its configuration, the encoder and
// whichever decoder models the folder offers, the batched joint's frame count
// K and the tokenizer. Immutable once loaded, so several recognizers may run
// on one set; everything a stream changes lives in the recognizer.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualStreamingConfig.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualTokenizer.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace tessaro {

struct NemotronMultilingualModelSet {
  using ModelPointer = std::shared_ptr<const platform::ml::Model>;

  // The folder the set was loaded from.
  std::filesystem::path directory;
  NemotronMultilingualStreamingConfig config;
  // The base configuration the models were loaded with (overrides aside).
  platform::ml::ModelConfiguration mlConfiguration;

  ModelPointer encoder;
  ModelPointer decoder;               // bare prediction network
  ModelPointer joint;                 // bare joint
  ModelPointer decoderJoint;          // fused decoder and joint (B1)
  ModelPointer decoderJointArgmax;    // fused decoder, joint and arg-max (B2)
  ModelPointer decoderJointNoEncProj; // fused, fed the projected encoder frame (B3+B1)
  ModelPointer jointNoEncProjBatched; // joint over K projected frames at once
  std::int64_t jointNoEncProjBatchedK = 8;
  // The encoder keeps its caches in a model state instead of exchanging them.
  bool encoderIsStateful = false;

  std::shared_ptr<const NemotronMultilingualTokenizer> tokenizer;

  // A fused decoder, or the bare decoder with the bare joint.
  bool hasDecodePath() const { return decoderJoint || decoderJointNoEncProj || decoderJointArgmax || (decoder && joint); }
};

}  // namespace tessaro
