/*
 * Loads and caches, for one language variant, the seven stage models, the vocabulary, voice packs
 * and the Mandarin grapheme-to-phoneme pipeline, first fetching any missing files through the
 * resource downloader. loadIfNeeded must run before the other accessors, because it sets
 * repoDirectory_, which voicePack and mandarinG2PPipeline need to find their files. Shared fields
 * sit behind mutex_, which is held only for short reads and swaps. Slow work such as downloads,
 * model loads and parsing runs under a separate per-task mutex outside it, and each result is
 * stored in one locked step. cleanup drops the cached state, so the next loadIfNeeded starts over.
 */
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizModelStore.h"

#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/VoridiRiz/Assets/VoridiRizResourceDownloader.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBertTokenizer.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmm.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmmTables.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinDict.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPolyphoneCatalog.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizConstants.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "platform/ml/ModelConfiguration.h"

#include <chrono>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Uses the steady clock, so clock adjustments cannot skew timings. Returns fractional seconds, for
// example 0.0425 for 42.5 ms.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

VoridiRizModelStore::VoridiRizModelStore(std::optional<fs::path> directory, VoridiRizComputeUnits computeUnits,
                                         VoridiRizVariant variant)
    : directory_(std::move(directory)),
      computeUnits_(computeUnits),
      variant_(variant),
      mandarinCustomLexicon_(MandarinCustomLexicon::empty()) {}

void VoridiRizModelStore::loadIfNeeded() {
  std::lock_guard load(loadMutex_);
  // Checked again after taking loadMutex_, so a caller that waited behind another load returns
  // without repeating the work.
  if (isLoaded()) return;
  // The returned repository folder is the root for every later path: bundles, vocab.json, voice
  // packs and the Mandarin assets.
  const fs::path repoDirectory = VoridiRizResourceDownloader::ensureModels(variant_, directory_);
  logger_.info("Loading 7 VoridiRiz CoreML models from " + repoDirectory.string() + "...");
  const auto start = Clock::now();
  // Models go into a local map and reach models_ only after all seven stages and the vocabulary
  // succeed, so a throw part way through leaves isLoaded false.
  std::map<VoridiRizStage, ModelPointer> models;
  for (const VoridiRizStage stage : VoridiRizStages::allCases) {
    const std::string bundleName(VoridiRizStages::bundleName(stage));
    const fs::path bundle = repoDirectory / bundleName;
    std::error_code error;
    // The error_code overload keeps exists from throwing, so a filesystem error while probing is
    // reported the same way as an absent bundle.
    if (!fs::exists(bundle, error)) throw VoridiRizError::modelNotLoaded(bundleName);
    platform::ml::ModelConfiguration configuration;
    // Each stage gets the compute units VoridiRizComputeUnits picks for it, so stages may run on
    // different hardware.
    configuration.computeUnits = computeUnits_.units(stage);
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    const auto loadStart = Clock::now();
    models[stage] = platform::ml::Model::load(bundle, configuration);
    // Prints milliseconds with no decimals, for example a 0.0425 s load as about 42 or 43 ms.
    logger_.info("  loaded " + bundleName + " in " + fixedText(secondsSince(loadStart) * 1000, 0) + " ms");
  }
  logger_.info("All 7 VoridiRiz models loaded in " + secondsText(secondsSince(start)));
  VoridiRizVocab vocab = VoridiRizVocab::load(repoDirectory / "vocab.json");
  logger_.info("Loaded vocab (" + std::to_string(vocab.map().size()) + " entries)");
  {
    std::lock_guard lock(mutex_);
    models_ = std::move(models);
    vocab_ = std::move(vocab);
    repoDirectory_ = repoDirectory;
  }
  // Called after mutex_ is released, because voicePack takes mutex_ itself and reads the
  // repoDirectory_ just stored.
  voicePack(std::string(VoridiRizVariants::defaultVoice(variant_)));
}

bool VoridiRizModelStore::isLoaded() const {
  std::lock_guard lock(mutex_);
  // Only the seven stages and the vocabulary count; voice packs and the repository folder are not
  // checked.
  return models_.size() == VoridiRizStages::allCases.size() && vocab_.has_value();
}

VoridiRizModelStore::ModelPointer VoridiRizModelStore::model(VoridiRizStage stage) const {
  std::lock_guard lock(mutex_);
  const auto found = models_.find(stage);
  // Reached before loadIfNeeded or after cleanup; the error names the stage by its bundle name.
  if (found == models_.end()) throw VoridiRizError::modelNotLoaded(std::string(VoridiRizStages::bundleName(stage)));
  return found->second;
}

VoridiRizVocab VoridiRizModelStore::vocabulary() const {
  std::lock_guard lock(mutex_);
  if (!vocab_) throw VoridiRizError::modelNotLoaded("vocab.json");
  // Returns a copy, so a caller keeps a usable vocabulary even if cleanup later resets vocab_.
  return *vocab_;
}

VoridiRizVoicePack VoridiRizModelStore::voicePack(const std::string& name) {
  // voiceMutex_ serialises pack loads, and the cache is checked under it, so a second caller for
  // the same name finds the first caller's result.
  std::lock_guard voice(voiceMutex_);
  fs::path repoDirectory;
  {
    std::lock_guard lock(mutex_);
    const auto found = voicePacks_.find(name);
    if (found != voicePacks_.end()) return found->second;
    // repoDirectory_ is set only by loadIfNeeded, so this throws before a load and after cleanup.
    if (!repoDirectory_) throw VoridiRizError::modelNotLoaded("voice pack (repo not initialized)");
    repoDirectory = *repoDirectory_;
  }
  // Download and parsing run without mutex_, so model() and vocabulary() stay responsive
  // meanwhile. A failure here stores nothing, and the next call retries.
  const fs::path file = VoridiRizResourceDownloader::ensureVoicePack(name, repoDirectory, variant_);
  VoridiRizVoicePack pack = VoridiRizVoicePack::load(file);
  {
    std::lock_guard lock(mutex_);
    voicePacks_.insert_or_assign(name, pack);
  }
  logger_.info("Loaded voice pack '" + name + "'");
  return pack;
}

std::shared_ptr<const MandarinG2P> VoridiRizModelStore::mandarinG2PPipeline() {
  // Same pattern as voicePack: pipelineMutex_ serialises builds, the cache and preconditions are
  // checked under mutex_, and file work runs outside it.
  std::lock_guard build(pipelineMutex_);
  fs::path repoDirectory;
  {
    std::lock_guard lock(mutex_);
    if (mandarinG2P_) return mandarinG2P_;
    if (variant_ != VoridiRizVariant::mandarin) {
      throw VoridiRizError::inputProcessingFailed("Mandarin G2P requested on a non-mandarin store");
    }
    if (!repoDirectory_) throw VoridiRizError::modelNotLoaded("Mandarin G2P (repo not initialized)");
    repoDirectory = *repoDirectory_;
  }
  // The pinyin dictionaries are required. A download or parse failure propagates, nothing is
  // cached, and the next call retries.
  const fs::path g2pFolder = VoridiRizResourceDownloader::ensureMandarinG2P(repoDirectory);
  auto singles =
      MandarinPinyinDict::parseSingles(readFileContents(g2pFolder / std::string(VoridiRizConstants::g2pPinyinSingleFile)));
  auto phrases = MandarinPinyinDict::parsePhrases(
      readFileContents(g2pFolder / std::string(VoridiRizConstants::g2pPinyinPhrasesFile)));
  auto dict = std::make_shared<const MandarinPinyinDict>(std::move(phrases), std::move(singles));

  std::shared_ptr<const MandarinJiebaHmm> jieba;
  // The segmenter is optional. With no folder, jieba stays null; if the tables fail to parse, a
  // warning is logged and it also stays null. Either way the pipeline is still built.
  if (const auto jiebaFolder = VoridiRizResourceDownloader::ensureMandarinJiebaHmm(repoDirectory)) {
    try {
      const std::string start = readFileContents(*jiebaFolder / std::string(VoridiRizConstants::jiebaHmmStartFile));
      const std::string trans = readFileContents(*jiebaFolder / std::string(VoridiRizConstants::jiebaHmmTransFile));
      const std::string emit = readFileContents(*jiebaFolder / std::string(VoridiRizConstants::jiebaHmmEmitFile));
      MandarinJiebaHmmTables tables = MandarinJiebaHmmTables::decode(start, trans, emit);
      logger_.info("Loaded jieba HMM tables (emit chars=" + std::to_string(tables.emit().size()) + ")");
      jieba = std::make_shared<const MandarinJiebaHmm>(std::move(tables));
    } catch (const std::exception& failure) {
      logger_.warning(std::string("Jieba HMM tables failed to parse (") + failure.what() +
                      "); HMM segmentation disabled.");
    }
  }
  // Null when the g2pW assets are absent or fail to load.
  std::shared_ptr<MandarinG2pwModel> g2pw = loadG2pwIfAvailable(repoDirectory);
  // Recorded before the moves below empty jieba and g2pw, for the log line.
  const bool hasJieba = jieba != nullptr;
  const bool hasG2pw = g2pw != nullptr;
  auto pipeline = std::make_shared<MandarinG2P>(dict, std::move(jieba), std::move(g2pw));
  {
    std::lock_guard lock(mutex_);
    // The lexicon is read and the pipeline stored under the same lock, so a concurrent
    // setMandarinCustomLexicon either lands before this read or finds the pipeline cached and
    // replaces it.
    pipeline->setCustomLexicon(mandarinCustomLexicon_);
    mandarinG2P_ = pipeline;
  }
  logger_.info("Loaded Mandarin G2P (phrases=" + std::to_string(dict->phrases().size()) +
               ", singles=" + std::to_string(dict->singles().size()) + ", jieba=" + (hasJieba ? "true" : "false") +
               ", g2pw=" + (hasG2pw ? "on" : "off") + ")");
  return pipeline;
}

// Any std::exception while loading the tokenizer, catalog or model yields null. ensureMandarinG2pw
// is outside the try, so its errors propagate.
std::shared_ptr<MandarinG2pwModel> VoridiRizModelStore::loadG2pwIfAvailable(const fs::path& repoDirectory) const {
  const auto folder = VoridiRizResourceDownloader::ensureMandarinG2pw(repoDirectory);
  if (!folder) return nullptr;
  try {
    MandarinBertTokenizer tokenizer =
        MandarinBertTokenizer::load(*folder / std::string(VoridiRizConstants::g2pwVocabFile));
    MandarinPolyphoneCatalog catalog =
        MandarinPolyphoneCatalog::load(*folder / std::string(VoridiRizConstants::g2pwPolyphonicCharsFile));
    platform::ml::ModelConfiguration configuration;
    // Fixed for g2pW and independent of computeUnits_.
    configuration.computeUnits = platform::ml::ComputeUnits::cpuAndNeuralEngine;
    auto model = platform::ml::Model::load(*folder / std::string(VoridiRizConstants::g2pwModelBundle), configuration);
    return std::make_shared<MandarinG2pwModel>(std::move(model), std::move(tokenizer), std::move(catalog),
                                               MandarinBertTokenizer::defaultMaxLength);
  } catch (const std::exception& failure) {
    logger_.info(std::string("g2pW load failed (") + failure.what() + ") \u2014 Mandarin G2P will run dict-only");
    return nullptr;
  }
}

void VoridiRizModelStore::setMandarinCustomLexicon(MandarinCustomLexicon lexicon) {
  std::lock_guard lock(mutex_);
  mandarinCustomLexicon_ = std::move(lexicon);
  // Before the first build, only the lexicon is stored; mandarinG2PPipeline applies it when it
  // builds.
  if (mandarinG2P_) {
    // Callers may be phonemizing with the cached pipeline: hand out a copy
    // carrying the new lexicon instead of changing the one they hold.
    auto updated = std::make_shared<MandarinG2P>(*mandarinG2P_);
    updated->setCustomLexicon(mandarinCustomLexicon_);
    mandarinG2P_ = std::move(updated);
  }
}

void VoridiRizModelStore::cleanup() {
  // Takes loadMutex_ before mutex_, the same order loadIfNeeded uses, so it waits for a running
  // load instead of clearing state that is half stored. Models and pipelines already handed out
  // stay alive through their shared pointers.
  std::lock_guard load(loadMutex_);
  std::lock_guard lock(mutex_);
  models_.clear();
  voicePacks_.clear();
  vocab_.reset();
  repoDirectory_.reset();
  mandarinG2P_.reset();
}

}  // namespace tessaro
