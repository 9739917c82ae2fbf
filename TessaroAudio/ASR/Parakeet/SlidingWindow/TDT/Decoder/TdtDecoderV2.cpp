/*
 * Adapts TdtDecoderV3 to vocabularies whose blank is 1024. The constructor rebuilds the config
 * with that blank, and each decode strips the window's language hint and vocabulary before handing
 * the window to a V3 decoder built for that call.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV2.h"

namespace tessaro {

namespace {

ASRConfig withV2Blank(const ASRConfig& config) {
  // A config that already uses blank 1024 is returned as is, so nothing is rebuilt.
  if (config.tdtConfig().blankId == TdtDecoderV2::blankId) return config;
  TdtConfig tdt = config.tdtConfig();
  tdt.blankId = TdtDecoderV2::blankId;
  return ASRConfig(config.sampleRate(), tdt, config.encoderHiddenSize(), config.parallelChunkConcurrency(),
                   config.streamingEnabled(), config.streamingThreshold(), config.melChunkContextOverride(),
                   config.dualDecodeArbitration(), config.seamGapRepair(), config.seamGapRepairMinGapSeconds());
}

}  // namespace

TdtDecoderV2::TdtDecoderV2(const ASRConfig& config) : config_(withV2Blank(config)) {}

TdtHypothesis TdtDecoderV2::decodeWithTimings(const TdtDecodeWindow& window, const platform::ml::Model& decoderModel,
                                              const platform::ml::Model& jointModel, TdtDecoderState& decoderState,
                                              const platform::CancellationToken& cancellation) const {
  // The caller's window is left as it was. With no language, V3 asks the joint for no top-K list,
  // and both of its filters return early.
  TdtDecodeWindow plain = window;
  plain.language.reset();
  plain.vocabulary = nullptr;
  // Each call builds a new V3 decoder with a new TdtModelInference, so calls share no prediction
  // options.
  const TdtDecoderV3 decoder(AppLogger("TDT"), config_, TdtModelInference());
  return decoder.decodeWithTimings(plain, decoderModel, jointModel, decoderState, cancellation);
}

}  // namespace tessaro
