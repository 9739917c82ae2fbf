#pragma once
// One multilingual model folder loaded once for several recognizers: the
// models, the configuration of its "metadata.json", one tokenizer and the
// base model configuration. Made only by
// StreamingNemotronMultilingualAsrManager::preloadShared and never changed
// afterwards; copies refer to the same models and tokenizer. Everything a
// stream changes (caches or encoder state, decoder state, mel front ends,
// prediction options, buffers) belongs to each adopting recognizer.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualModelSet.h"

#include <memory>

namespace tessaro {

class SharedNemotronMultilingualModels {
public:
  using ModelPointer = NemotronMultilingualModelSet::ModelPointer;

  const ModelPointer& encoder() const { return set_->encoder; }
  const ModelPointer& decoder() const { return set_->decoder; }
  const ModelPointer& joint() const { return set_->joint; }
  const ModelPointer& decoderJoint() const { return set_->decoderJoint; }
  const ModelPointer& decoderJointArgmax() const { return set_->decoderJointArgmax; }
  const ModelPointer& decoderJointNoEncProj() const { return set_->decoderJointNoEncProj; }
  const ModelPointer& jointNoEncProjBatched() const { return set_->jointNoEncProjBatched; }
  bool encoderIsStateful() const { return set_->encoderIsStateful; }
  const NemotronMultilingualStreamingConfig& config() const { return set_->config; }
  const std::shared_ptr<const NemotronMultilingualTokenizer>& tokenizer() const { return set_->tokenizer; }
  const platform::ml::ModelConfiguration& mlConfiguration() const { return set_->mlConfiguration; }

private:
  friend class StreamingNemotronMultilingualAsrManager;
  explicit SharedNemotronMultilingualModels(std::shared_ptr<const NemotronMultilingualModelSet> set)
      : set_(std::move(set)) {}

  std::shared_ptr<const NemotronMultilingualModelSet> set_;
};

}  // namespace tessaro
