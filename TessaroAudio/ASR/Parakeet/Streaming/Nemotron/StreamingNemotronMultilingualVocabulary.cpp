// The multilingual recognizer's custom vocabulary: the terms, the bias built
// from them over the loaded tokenizer, the logits step decoder the bias
// needs when only the fused arg-max model is loaded, and the boosted token
// choice every decode step makes.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualModelBundles.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualChunkDecode.h"
#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"

#include <unistd.h>

#include <algorithm>
#include <map>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// Formats a float for log text: std::to_string gives six decimals, then trailing zeros are trimmed
// and a bare trailing dot gets one "0" back. For example, 2.5f becomes "2.500000" and then "2.5",
// and 3.0f becomes "3.000000", then "3.", then "3.0".
std::string decimal(float value) {
  std::string text = std::to_string(value);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.push_back('0');
  return text;
}

// Writes with raw write calls and loops because one call may accept fewer bytes than asked. It
// stops silently on an error or a zero-byte write, so part of the line may be lost.
void writeToStandardError(const std::string& line) {
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t result = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (result <= 0) return;
    written += static_cast<std::size_t>(result);
  }
}

}  // namespace

// Holds operationMutex_ throughout, so this never interleaves with another long operation. The
// terms are stored in their own scope because vocabularyTerms() takes stateMutex_ itself, and the
// build that follows may load a model from disk with the state lock free.
void StreamingNemotronMultilingualAsrManager::setCustomVocabulary(std::vector<CustomVocabularyTerm> terms) {
  std::lock_guard operation(operationMutex_);
  {
    std::lock_guard lock(stateMutex_);
    vocabularyTerms_ = std::move(terms);
  }
  BiasBuild built = buildVocabularyBias(models(), vocabularyTerms());
  // Models and bias are published together under one lock, so a reader that copies both always
  // gets a matching pair.
  std::lock_guard lock(stateMutex_);
  models_ = std::move(built.models);
  vocabularyBias_ = std::move(built.bias);
}

// Repeats the build of setCustomVocabulary from the stored terms and the current models, without
// replacing the terms.
void StreamingNemotronMultilingualAsrManager::rebuildVocabularyBias() {
  std::lock_guard operation(operationMutex_);
  BiasBuild built = buildVocabularyBias(models(), vocabularyTerms());
  std::lock_guard lock(stateMutex_);
  models_ = std::move(built.models);
  vocabularyBias_ = std::move(built.bias);
}

// Returns the models, possibly replaced by a copy that also holds decoderJoint, plus the bias or
// nullopt. No terms, no models or no tokenizer yields no bias and the models unchanged, so an
// empty term list clears the bias.
StreamingNemotronMultilingualAsrManager::BiasBuild StreamingNemotronMultilingualAsrManager::buildVocabularyBias(
    std::shared_ptr<const NemotronMultilingualModelSet> models, const std::vector<CustomVocabularyTerm>& terms) const {
  if (terms.empty() || !models || !models->tokenizer) return {std::move(models), std::nullopt};
  // True only when the fused arg-max model is present and no logits-producing step path exists:
  // not the no-encoder-projection model, not decoderJoint, and not the decoder and joint pair.
  // Only then is a load of decoder_joint tried.
  const bool onlyArgmaxPath = !models->decoderJointNoEncProj && models->decoderJointArgmax && !models->decoderJoint &&
                              !(models->decoder && models->joint);
  if (onlyArgmaxPath) {
    models = loadLogitsStepDecoderForVocabulary(std::move(models));
    // The load returns the set without decoderJoint when there is no directory, no bundle, or a
    // load failure. The set it returned is still passed back.
    if (!models->decoderJoint) {
      logger_.error(
          "Custom vocabulary requires a logits-producing step decoder, but only the fused-argmax "
          "(decoder_joint_argmax) asset is loaded. Vocabulary biasing is DISABLED. Ship the "
          "decoder_joint_noencproj or decoder_joint asset to enable it.");
      return {std::move(models), std::nullopt};
    }
  }
  // Over-ceiling weights are only counted here for the warning. The terms go to make unchanged.
  const auto heavy = std::count_if(terms.begin(), terms.end(), [](const CustomVocabularyTerm& term) {
    return term.weight() && *term.weight() > NemotronVocabularyBias::weightCeiling;
  });
  if (heavy > 0)
    logger_.warning("Custom vocabulary: " + std::to_string(heavy) + " term(s) with weight > " +
                    decimal(NemotronVocabularyBias::weightCeiling) + " use the " +
                    decimal(NemotronVocabularyBias::defaultBoost) +
                    " default instead (a weight that large is a CTC rescoring value, not a per-token logit bonus)");

  // Maps each token id from 0 to vocabSize − 1 to its raw piece in the base tokenizer. Ids without
  // a piece are left out.
  std::map<std::int64_t, std::string> pieces;
  const Tokenizer& base = models->tokenizer->base();
  for (std::int64_t id = 0; id < models->config.vocabSize; ++id)
    if (auto piece = base.rawToken(id)) pieces.emplace(id, std::move(*piece));
  auto bias = NemotronVocabularyBias::make(terms, pieces);
  // The info message also fires when decoderJoint was just loaded for the arg-max-only case.
  if (!bias)
    logger_.warning("Custom vocabulary: no usable terms after length/weight guards");
  else if (!models->decoderJointNoEncProj && models->decoderJointArgmax)
    logger_.info(
        "Custom vocabulary active: preferring the logits-producing step decoder over the fused-argmax "
        "(decoder_joint_argmax) asset so emissions can be biased");
  return {std::move(models), std::move(bias)};
}

// Returns the input unchanged when decoderJoint is already loaded, no directory is known, or
// neither bundle file exists. Otherwise it builds a new set copied from the old one with
// decoderJoint added, because the shared set is const. A std::exception during the load is logged,
// and the original set is returned.
std::shared_ptr<const NemotronMultilingualModelSet> StreamingNemotronMultilingualAsrManager::loadLogitsStepDecoderForVocabulary(
    std::shared_ptr<const NemotronMultilingualModelSet> models) const {
  if (models->decoderJoint || models->directory.empty()) return models;
  const fs::path& folder = models->directory;
  // An error_code makes a filesystem error count as "not there" instead of throwing.
  std::error_code ignored;
  if (!fs::exists(folder / "decoder_joint.mlmodelc", ignored) && !fs::exists(folder / "decoder_joint.mlpackage", ignored))
    return models;
  try {
    const fs::path bundle = NemotronMultilingualModelBundles::locateModelBundle(
        folder, "decoder_joint.mlmodelc", "decoder_joint.mlpackage", logger_);
    auto withLogits = std::make_shared<NemotronMultilingualModelSet>(*models);
    withLogits->decoderJoint = ml::Model::load(bundle, mlConfiguration());
    logger_.info(
        "Loaded decoder_joint for custom vocabulary \u2014 the fused-argmax (B2) path exposes no logits, so biased "
        "decoding uses B1");
    return withLogits;
  } catch (const std::exception& error) {
    logger_.warning("Custom vocabulary: failed to load decoder_joint from " + folder.string() + ": " + error.what());
    return models;
  }
}

// Returns a copy taken under the state lock, so the caller can keep using it while another thread
// replaces the terms.
std::vector<CustomVocabularyTerm> StreamingNemotronMultilingualAsrManager::vocabularyTerms() const {
  std::lock_guard lock(stateMutex_);
  return vocabularyTerms_;
}

std::optional<NemotronVocabularyBias> StreamingNemotronMultilingualAsrManager::vocabularyBias() const {
  std::lock_guard lock(stateMutex_);
  return vocabularyBias_;
}

// True only with an active bias and a logits step decoder, meaning decoderJoint or the decoder and
// joint pair.
bool StreamingNemotronMultilingualAsrManager::prefersLogits(const NemotronMultilingualModelSet& models,
                                                            bool biasActive) {
  return biasActive && (models.decoderJoint || (models.decoder && models.joint));
}

bool StreamingNemotronMultilingualAsrManager::vocabularyBiasPrefersLogits() const {
  std::lock_guard lock(stateMutex_);
  return models_ && prefersLogits(*models_, vocabularyBias_.has_value());
}

// Returns argmax unchanged when there is no bias, argmax lies outside [0, count), or the bias has
// no candidates. Otherwise boostedChoice decides, reading scores through `score`. When the choice
// differs and bias logging is on, one flip line goes to standard error, naming the blank "<blank>"
// and an unknown piece "?".
std::int64_t StreamingNemotronMultilingualAsrManager::pickToken(std::optional<NemotronVocabularyBias>& bias,
                                                                const NemotronMultilingualModelSet& models,
                                                                std::int64_t argmax, std::int64_t count,
                                                                const float* dense,
                                                                const std::function<float(std::int64_t)>& read) const {
  if (!bias || argmax < 0 || argmax >= count) return argmax;
  const auto& candidates = bias->candidates();
  if (candidates.empty()) return argmax;
  // A dense pointer is indexed directly, so it must hold at least `count` floats. Otherwise every
  // read goes through `read`.
  const auto score = [&](std::int64_t id) { return dense ? dense[id] : read(id); };
  const float raw = score(argmax);
  const std::int64_t chosen = NemotronVocabularyBias::boostedChoice(argmax, raw, candidates, count, score);
  if (chosen != argmax && biasLogEnabled_) {
    const auto pieceOf = [&](std::int64_t id) {
      const auto piece = models.tokenizer ? models.tokenizer->rawToken(id) : std::nullopt;
      return piece.value_or("?");
    };
    const std::string from = argmax == models.config.blankIdx ? std::string("<blank>") : pieceOf(argmax);
    // Written straight to standard error, bypassing logger_.
    writeToStandardError(NemotronVocabularyBias::flipLine(from, raw, pieceOf(chosen), score(chosen)));
  }
  return chosen;
}

namespace {

// The scores of a dense float32 logits array, read in place; else null.
const float* denseScores(const ml::MultiArray& logits) {
  // Only a contiguous float32 array lets element id be read as ptr[id]. Any other type or layout
  // takes the per-element logicalScore path.
  return logits.dataType() == ml::DataType::float32 && logits.isContiguous() ? logits.data<float>() : nullptr;
}

// Reads by logical index through value(), whatever the element type or strides, and narrows the
// result to float.
float logicalScore(const ml::MultiArray& logits, std::int64_t id) { return static_cast<float>(logits.value(id)); }

}  // namespace

// Uses the decode's own models and bias, so no state lock is taken per step. A negative arg-max
// becomes 0. Without a bias, the arg-max is returned without reading any scores.
std::int64_t StreamingNemotronMultilingualAsrManager::selectToken(ChunkDecode& decode,
                                                                  const ml::MultiArray& logits) const {
  const std::int64_t argmax = std::max<std::int64_t>(0, ArrayArgmax::argmax(logits));
  if (!decode.bias) return argmax;
  return pickToken(decode.bias, decode.models, argmax, logits.count(), denseScores(logits),
                   [&logits](std::int64_t id) { return logicalScore(logits, id); });
}

// Copies models and bias under one lock so they match, then scores outside it. Without models, the
// arg-max is returned as it is.
std::int64_t StreamingNemotronMultilingualAsrManager::selectToken(const ml::MultiArray& logits) const {
  std::shared_ptr<const NemotronMultilingualModelSet> models;
  std::optional<NemotronVocabularyBias> bias;
  {
    std::lock_guard lock(stateMutex_);
    models = models_;
    bias = vocabularyBias_;
  }
  const std::int64_t argmax = std::max<std::int64_t>(0, ArrayArgmax::argmax(logits));
  if (!models) return argmax;
  return pickToken(bias, *models, argmax, logits.count(), denseScores(logits),
                   [&logits](std::int64_t id) { return logicalScore(logits, id); });
}

}  // namespace tessaro
