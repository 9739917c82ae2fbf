/*
 * Locates, downloads and loads the Paraformer model set. Every path comes from the models
 * directory plus the repository's folder name. requiredFiles lists the five entries that the
 * completeness check uses, and download skips the hub when all are complete unless forced. load
 * builds each model from a compiled folder or, failing that, compiles the package into a temporary
 * copy that is removed after loading. The vocabulary is parsed from JSON in array or object form.
 * downloadAndLoad hands the load step to the hub's recovery routine, which may run it a second
 * time after downloading again.
 */
#include "TessaroAudio/ASR/Paraformer/ParaformerModels.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/DecimalText.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelCache.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// The one repository for both precisions; the folder name and the hub downloads both derive from
// it.
constexpr Repo repository = Repo::paraformerLargeZh;

const AppLogger& paraformerLogger() {
  static const AppLogger instance("ParaformerModels");
  return instance;
}

fs::path modelsRoot() { return MLModelConfigurationUtils::defaultModelsDirectory(); }

std::string readWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // An open failure throws filesystem_error carrying errno at that moment; a read that sets badbit
  // throws io_error.
  if (!in) throw fs::filesystem_error("cannot open file", file, std::error_code(errno, std::generic_category()));
  // istreambuf_iterator reads every byte to the end, without skipping whitespace.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw fs::filesystem_error("cannot read file", file, std::make_error_code(std::errc::io_error));
  return bytes;
}

std::shared_ptr<ml::Model> loadModel(const std::string& name, const fs::path& folder,
                                     const ml::ModelConfiguration& configuration) {
  // Errors from exists are discarded, so a path that cannot be checked counts as absent.
  std::error_code ignored;
  const fs::path compiled = folder / (name + ".mlmodelc");
  // A compiled ".mlmodelc" wins; the ".mlpackage" is consulted only when no compiled folder is
  // present.
  if (fs::exists(compiled, ignored)) return ml::Model::load(compiled, configuration);
  const fs::path package = folder / (name + ".mlpackage");
  if (!fs::exists(package, ignored)) throw ASRError::processingFailed("Paraformer model not found: " + name);
  // Compiled for this load alone; the copy goes once the load has ended
  // (backends take what they need while loading), whether or not it succeeded.
  const fs::path compiledCopy = ml::Model::compileModel(package);
  // The destructor runs when loadModel returns or throws. It deletes the compiled copy and then
  // its parent directory. fs::remove fails quietly, through the error code, when that directory is
  // not empty. The reference stays valid because compiledCopy is declared first and so is
  // destroyed after this guard.
  struct Removal {
    const fs::path& compiled;
    ~Removal() {
      std::error_code error;
      fs::remove_all(compiled, error);
      fs::remove(compiled.parent_path(), error);
    }
  } removal{compiledCopy};
  return ml::Model::load(compiledCopy, configuration);
}

}  // namespace

ModelFileSet ParaformerModels::requiredFiles(ParaformerPrecision precision) {
  // Encoder and decoder are listed as compiled ".mlmodelc" folders, so the completeness check does
  // not accept a package alone, even though load could compile one.
  return {std::string(ModelNames::ParaformerZh::preprocessorFile), std::string(encoderFileName(precision)) + ".mlmodelc",
          std::string(ModelNames::ParaformerZh::cifAlphasFile), std::string(decoderFileName(precision)) + ".mlmodelc",
          std::string(ModelNames::ParaformerZh::vocabularyFile)};
}

fs::path ParaformerModels::modelFolder() { return modelsRoot() / std::string(folderName(repository)); }

bool ParaformerModels::modelsExist(const fs::path& folder, ParaformerPrecision precision) {
  return ModelCache::incompleteFiles(folder, requiredFiles(precision)).empty();
}

fs::path ParaformerModels::download(ParaformerPrecision precision, bool force,
                                    const DownloadProgressHandler& progressHandler,
                                    const platform::CancellationToken& cancellation) {
  const fs::path root = modelsRoot();
  const fs::path folder = modelFolder();
  // force skips the presence check entirely.
  if (!force && modelsExist(folder, precision)) {
    paraformerLogger().info("Paraformer models already present at: " + folder.string());
    return folder;
  }
  paraformerLogger().info("Downloading Paraformer models from HuggingFace...");
  if (!force) {
    ModelHub::download(repository, root, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler,
                       std::nullopt, cancellation);
  } else {
    ModelHub::downloadReplacing(repository, root, std::nullopt, progressHandler, cancellation);
  }
  paraformerLogger().info("Successfully downloaded Paraformer models");
  // The same folder is returned on both paths; the hub's exceptions propagate.
  return folder;
}

ParaformerModels ParaformerModels::load(const fs::path& folder, ParaformerPrecision precision) {
  // The preprocessor runs on the CPU alone; the other three models may use the neural engine.
  ml::ModelConfiguration cpuOnly;
  cpuOnly.computeUnits = ml::ComputeUnits::cpuOnly;
  ml::ModelConfiguration neural;
  neural.computeUnits = ml::ComputeUnits::cpuAndNeuralEngine;

  ParaformerModels models;
  // The models load in sequence. If one throws, the models already loaded are released as `models`
  // goes out of scope.
  models.preprocessor = loadModel(std::string(ModelNames::ParaformerZh::preprocessor), folder, cpuOnly);
  models.encoder = loadModel(std::string(encoderFileName(precision)), folder, neural);
  models.cifAlphas = loadModel(std::string(ModelNames::ParaformerZh::cifAlphas), folder, neural);
  models.decoder = loadModel(std::string(decoderFileName(precision)), folder, neural);
  models.vocabulary = loadVocabulary(folder);
  paraformerLogger().info("Loaded Paraformer (encoder/decoder: " + std::string(rawValue(precision)) +
                ", vocab: " + std::to_string(models.vocabulary.size()) + ")");
  return models;
}

ParaformerModels::Vocabulary ParaformerModels::loadVocabulary(const fs::path& folder) {
  const std::string bytes = readWholeFile(folder / std::string(ModelNames::ParaformerZh::vocabularyFile));
  // Parsing runs without a callback and with exceptions disabled. Malformed JSON gives a discarded
  // value, which is neither an array nor an object, so it ends at the throw below.
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
  // Checks the element values (for an object, its values, not its keys). An empty container
  // passes, so [] or {} yields an empty vocabulary.
  const auto allStrings = [](const nlohmann::json& container) {
    for (const auto& item : container)
      if (!item.is_string()) return false;
    return true;
  };
  Vocabulary vocabulary;
  if (document.is_array() && allStrings(document)) {
    // The id is the position, e.g. the sixth element gets id 5.
    for (std::size_t i = 0; i < document.size(); ++i) vocabulary[static_cast<int64_t>(i)] = document[i].get<std::string>();
    return vocabulary;
  }
  if (document.is_object() && allStrings(document)) {
    for (const auto& [key, value] : document.items())
      if (const auto id = parseDecimalInt64(key)) vocabulary[*id] = value.get<std::string>();
    return vocabulary;
  }
  // Reached for any other shape, e.g. an array that holds a number, or a top-level string.
  throw ASRError::processingFailed("Failed to parse vocab.json (expected array or dict)");
}

ParaformerModels ParaformerModels::downloadAndLoad(ParaformerPrecision precision,
                                                   const DownloadProgressHandler& progressHandler,
                                                   const platform::CancellationToken& cancellation) {
  const fs::path folder = modelFolder();
  // The lambda captures the locals by reference, so it is usable only while this call runs.
  const std::function<ParaformerModels()> load = [&] { return ParaformerModels::load(folder, precision); };
  return ModelHub::loadWithRecovery<ParaformerModels>(repository, modelsRoot(), requiredFiles(precision), std::nullopt,
                                                      DownloadConfig::defaultConfig(), progressHandler, load,
                                                      cancellation);
}

}  // namespace tessaro
