// Frame-by-frame greedy decoding of one multilingual chunk: at each encoder
// frame, decode steps on the best model layout loaded until blank or ten
// tokens; and the one way every token is emitted, shared with the
// speculative stage.

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualChunkBuffers.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualChunkDecode.h"

#include <algorithm>


namespace tessaro {

namespace ml = platform::ml;

namespace {

// Caps the symbols decoded on one frame: after ten non-blank tokens the loop moves on to the next
// frame even if the model never returns blank, so one frame cannot loop forever.
constexpr std::int64_t maxSymbolsPerFrame = 10;

// The decode paths in the order runDecodeStep tries them; the first whose models are loaded, and
// whose conditions hold, is used for the step.
enum class StepLayout { projectedFused, argmaxFused, fused, bare };

struct StepMessages {
  const char* projectedFused;
  const char* argmaxFused;
  const char* fused;
  const char* decoder;
  const char* joint;
};

// Error texts for each layout. The decoder and joint entries are used only by the bare two-model
// path, and the drain set is chosen when runDecodeStep is called with drain set.
constexpr StepMessages frameMessages{"B3+B1 fused decoder_joint_noencproj failed",
                                     "Triple-fused decoder_joint_argmax failed", "Fused decoder_joint failed",
                                     "Decoder failed", "Joint failed"};
constexpr StepMessages drainMessages{"Drain B3+B1 failed", "Drain B2 failed", "Drain B1 failed",
                                     "Drain decoder failed", "Drain joint failed"};

ml::DictionaryFeatureProvider predict(const ml::Model& model, const ml::FeatureProvider& inputs,
                                      const std::optional<ml::PredictionOptions>& options) {
  // Without options the model's default prediction call is used, so the outputs come back in
  // arrays the model allocates.
  return options ? model.prediction(inputs, *options) : model.prediction(inputs);
}

// The decoder's language for a tag id: its code, brackets stripped.
std::optional<std::string> tagLanguage(const NemotronMultilingualTokenizer& tokenizer, std::int64_t token) {
  // A one-token decode. A detected language is wrapped back into brackets, so that stripping them
  // gives the bare code either way. With neither a language nor text the result is empty, so the
  // chunk's language stays unset and a later tag can still set it.
  const std::int64_t ids[] = {token};
  const NemotronMultilingualDecoded decoded = tokenizer.decode(ids);
  std::string piece;
  if (decoded.detectedLanguage)
    piece = "<" + *decoded.detectedLanguage + ">";
  else if (!decoded.text.empty())
    piece = decoded.text;
  else
    return std::nullopt;
  return NemotronMultilingualTokenizer::stripAngleBrackets(piece);
}

}  // namespace

// Runs one decoder+joint step from the chunk's current token and LSTM state. It returns the chosen
// token and the new state, but does not apply them: decodeFrames and the drain decide whether the
// token is emitted or is blank.
StreamingNemotronMultilingualAsrManager::DecodeStep StreamingNemotronMultilingualAsrManager::runDecodeStep(
    ChunkDecode& decode, const ml::MultiArray& encoderStep, const std::optional<ml::MultiArray>& projectedStep,
    bool drain) const {
  const NemotronMultilingualModelSet& models = decode.models;
  Workspace& workspace = decode.workspace;
  const StepMessages& messages = drain ? drainMessages : frameMessages;

  StepLayout layout;
  // The argmax model outputs only a token id and no logits. It is skipped when prefersLogits asks
  // for logits, given whether a bias is present. Every other path picks its token with selectToken
  // over the logits.
  if (models.decoderJointNoEncProj && projectedStep)
    layout = StepLayout::projectedFused;
  else if (models.decoderJointArgmax && !prefersLogits(models, decode.bias.has_value()))
    layout = StepLayout::argmaxFused;
  else if (models.decoderJoint)
    layout = StepLayout::fused;
  else if (models.decoder && models.joint)
    layout = StepLayout::bare;
  else
    throw ASRError::processingFailed("No decode path: need a fused decoder_joint (B1/B3/B2) or bare decoder+joint");

  // The drain always uses the workspace token arrays when they were allocated. The frame loop uses
  // them unless decodeFrames switched them off; otherwise fresh arrays are built for this step.
  const bool reuse = drain || decode.reuseTokenBuffers;
  ml::MultiArray token = reuse && workspace.tokenInputBuf
                             ? *workspace.tokenInputBuf
                             : ml::MultiArray({1, 1}, ml::DataType::int32);
  // The decoder is fed the last emitted token. That is the stream's lastToken until the chunk
  // emits something.
  token.setValue(0, decode.currentToken);
  const ml::MultiArray tokenLength = reuse && workspace.tokenLenBuf
                                         ? *workspace.tokenLenBuf
                                         : ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0});
  ml::DictionaryFeatureProvider inputs;
  inputs.set("token", token);
  inputs.set("token_length", tokenLength);
  inputs.set("h_in", decode.currentH);
  inputs.set("c_in", decode.currentC);

  // All paths need both h_out and c_out. If either is missing, the step fails with that layout's
  // message.
  const auto stateOf = [](const ml::DictionaryFeatureProvider& output, const char* message, std::int64_t chosen) {
    auto h = output.multiArray("h_out");
    auto c = output.multiArray("c_out");
    if (!h || !c) throw ASRError::processingFailed(message);
    return DecodeStep{chosen, std::move(*h), std::move(*c)};
  };

  switch (layout) {
    case StepLayout::projectedFused: {
      inputs.set("encoder_proj", *projectedStep);
      const auto output = predict(*models.decoderJointNoEncProj, inputs, workspace.decoderJointNoEncProjPredictionOptions);
      const auto logits = output.multiArray("logits");
      if (!logits) throw ASRError::processingFailed(messages.projectedFused);
      return stateOf(output, messages.projectedFused, selectToken(decode, *logits));
    }
    case StepLayout::argmaxFused: {
      inputs.set("encoder", encoderStep);
      const auto output = predict(*models.decoderJointArgmax, inputs, workspace.decoderJointArgmaxPredictionOptions);
      const auto chosen = output.multiArray("token_id");
      if (!chosen || chosen->count() < 1) throw ASRError::processingFailed(messages.argmaxFused);
      // The argmax model's token_id is read from element 0 and narrowed to int32 before it is
      // stored as the step's token.
      return stateOf(output, messages.argmaxFused, static_cast<std::int32_t>(chosen->value(0)));
    }
    case StepLayout::fused: {
      inputs.set("encoder", encoderStep);
      const auto output = predict(*models.decoderJoint, inputs, workspace.decoderJointPredictionOptions);
      const auto logits = output.multiArray("logits");
      if (!logits) throw ASRError::processingFailed(messages.fused);
      return stateOf(output, messages.fused, selectToken(decode, *logits));
    }
    // The bare layout is the only case that leaves the switch; it runs the decoder and the joint
    // as two separate calls.
    case StepLayout::bare:
      break;
  }
  // The drain's bare step runs on fresh options: its outputs then never
  // share arrays with the window's decoder step.
  static const std::optional<ml::PredictionOptions> fresh;
  const auto decoderOutput =
      predict(*models.decoder, inputs, drain ? fresh : workspace.decoderPredictionOptions);
  const auto decoderOut = decoderOutput.multiArray("decoder_out");
  if (!decoderOut) throw ASRError::processingFailed(messages.decoder);
  // The token is a placeholder 0 here, and is replaced by the joint's choice once the joint has
  // run.
  DecodeStep step = stateOf(decoderOutput, messages.decoder, 0);
  ml::DictionaryFeatureProvider jointInputs;
  jointInputs.set("encoder", encoderStep);
  jointInputs.set("decoder", sliceDecoderOutput(*decoderOut));
  const auto jointOutput = predict(*models.joint, jointInputs, drain ? fresh : workspace.jointPredictionOptions);
  const auto logits = jointOutput.multiArray("logits");
  if (!logits) throw ASRError::processingFailed(messages.joint);
  step.token = selectToken(decode, *logits);
  return step;
}

// The single place a token is emitted. It is appended, the bias observes it, a timing is recorded
// for anything but a language tag, and the decoder state moves on to it. For example, with
// absoluteFrameBase 100 and frameInChunk 3, the timing spans frames 103 to 104 times frameSeconds,
// with confidence 1.0.
void StreamingNemotronMultilingualAsrManager::emitToken(ChunkDecode& decode, std::int64_t token,
                                                        std::int64_t frameInChunk, ml::MultiArray h,
                                                        ml::MultiArray c) const {
  decode.newTokens.push_back(token);
  if (decode.bias) decode.bias->observe(token);
  const bool tag = decode.models.config.langTagTokenIds.contains(token);
  if (!tag) {
    const double start = static_cast<double>(decode.absoluteFrameBase + frameInChunk) * frameSeconds;
    decode.newTimings.push_back(
        {decode.tokenizer.rawToken(token).value_or(std::string()), token, start, start + frameSeconds, 1.0f});
  }
  decode.currentToken = static_cast<std::int32_t>(token);
  decode.currentH = std::move(h);
  decode.currentC = std::move(c);
  // Only a tag emitted while the language is still unset can set it. A tag the tokenizer cannot
  // name leaves it unset.
  if (tag && !decode.language) decode.language = tagLanguage(decode.tokenizer, token);
}

// Greedy decoding across the chunk's encoder frames. A blank step ends the frame and its state is
// discarded, so the next frame starts from the state of the last emitted token.
void StreamingNemotronMultilingualAsrManager::decodeFrames(ChunkDecode& decode) const {
  Workspace& workspace = decode.workspace;
  const std::int64_t blank = decode.models.config.blankIdx;
  for (std::int64_t frame = 0; frame < decode.frames; ++frame) {
    // When the workspace step buffer exists it is refilled in place for each frame; otherwise a
    // new step array is extracted.
    ml::MultiArray encoderStep = workspace.encoderStepBuf ? *workspace.encoderStepBuf
                                                          : NemotronMultilingualChunkBuffers::extractEncoderStep(
                                                                decode.encoded, frame);
    if (workspace.encoderStepBuf) NemotronMultilingualChunkBuffers::fillEncoderStep(encoderStep, decode.encoded, frame);
    std::optional<ml::MultiArray> projectedStep;
    // A projected step is built only when the encoder gave encoder_proj and the noencproj model is
    // loaded, which are the same conditions under which runDecodeStep picks that layout.
    if (decode.encoderProj && decode.models.decoderJointNoEncProj) {
      if (workspace.encoderProjStepBuf) {
        projectedStep = *workspace.encoderProjStepBuf;
        NemotronMultilingualChunkBuffers::fillEncoderProjStep(*projectedStep, *decode.encoderProj, frame);
      } else {
        projectedStep = NemotronMultilingualChunkBuffers::extractEncoderProjStep(*decode.encoderProj, frame);
      }
    }
    // Checked for each frame. Any value of the variable, even an empty one, turns off token-array
    // reuse for the frame loop.
    decode.reuseTokenBuffers = !environment_.get("TESSAROAUDIO_DISABLE_TOKEN_PREALLOC");
    for (std::int64_t symbols = 0; symbols < maxSymbolsPerFrame; ++symbols) {
      DecodeStep step = runDecodeStep(decode, encoderStep, projectedStep, false);
      if (step.token == blank) break;
      emitToken(decode, step.token, frame, std::move(step.h), std::move(step.c));
    }
  }
}

}  // namespace tessaro
