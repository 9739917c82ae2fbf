/*
 * Prepares the two CTC models (mel spectrogram and audio encoder) together with the token
 * vocabulary that names their outputs. download settles on a target folder. Unless forced, it
 * returns at once when all three files are there; when forced, it clears the variant's own folder.
 * It then fetches both models through ModelHub with the folder's parent as base. load asks
 * ModelHub for both models under that parent and reads the vocabulary from the variant's folder
 * beside them, and downloadAndLoad runs download and then load. loadDirect skips ModelHub and
 * loads from the named folder itself, compiling a model whose direct load fails.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModels.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelsError.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/Shared/DecimalText.h"
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <vector>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using nlohmann::json;

namespace {

// These are the three files a complete model folder holds, and modelsExist checks all three by
// name.
const std::string melSpectrogramFile(ModelNames::CTC::melSpectrogramPath);
const std::string audioEncoderFile(ModelNames::CTC::audioEncoderPath);
const std::string vocabularyFile(ModelNames::CTC::vocabularyPath);

ml::ModelConfiguration modelConfiguration() {
  return MLModelConfigurationUtils::defaultConfiguration(ml::ComputeUnits::cpuAndNeuralEngine);
}

// The error_code overload turns any failure to inspect the path into "absent" rather than an
// exception.
bool existsQuietly(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// "…/parakeet-ctc-110m-coreml/" names the same folder as "…/parakeet-ctc-110m-coreml".
fs::path withoutTrailingSeparator(fs::path path) {
  while (path.has_parent_path() && path.filename().empty() && path != path.root_path()) path = path.parent_path();
  return path;
}

// Reads the whole file as raw bytes; a failure to open or a read error throws filesystem_error
// with io_error.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw fs::filesystem_error("cannot open", file, std::make_error_code(std::errc::io_error));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw fs::filesystem_error("cannot read", file, std::make_error_code(std::errc::io_error));
  return bytes;
}

// Loads one model of a folder as it is, or else compiles it and loads the
// compiled copy, which is removed once the load has ended.
CtcModels::ModelPointer loadOrCompile(const fs::path& folder, const std::string& file, const std::string& name,
                                      const ml::ModelConfiguration& configuration) {
  const fs::path location = folder / file;
  // A missing file fails with modelNotFound before any load or compilation is tried.
  if (!existsQuietly(location)) throw AsrModelsError::modelNotFound(name, location);
  try {
    auto model = ml::Model::load(location, configuration);
    CtcModels::logger().info("Loaded " + name + " directly from: " + location.string());
    return model;
  } catch (const std::exception&) {
    CtcModels::logger().info("Direct load failed, attempting compilation...");
  }
  const fs::path compiled = ml::Model::compileModel(location);
  // The destructor runs whether the load returns or throws. It removes the compiled copy and then
  // its parent folder, which remove deletes only when empty, and errors are ignored.
  struct Removal {
    const fs::path& compiled;
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(compiled, ignored);
      fs::remove(compiled.parent_path(), ignored);
    }
  } removal{compiled};
  return ml::Model::load(compiled, configuration);
}

}  // namespace

const AppLogger& CtcModels::logger() {
  static const AppLogger instance("CtcModels");
  return instance;
}

fs::path CtcModels::defaultCacheDirectory(CtcModelVariant variant, const platform::Folders& folders) {
  return MLModelConfigurationUtils::defaultModelsDirectory(repo(variant), folders);
}

// Only existence is tested; the files' contents are not checked.
bool CtcModels::modelsExist(const fs::path& folder) {
  return existsQuietly(folder / melSpectrogramFile) && existsQuietly(folder / audioEncoderFile) &&
         existsQuietly(folder / vocabularyFile);
}

fs::path CtcModels::download(const std::optional<fs::path>& directory, CtcModelVariant variant, bool force,
                             const platform::CancellationToken& cancellation) {
  // Stripping the trailing separator makes filename() and parent_path() name the folder itself;
  // with "…/folder/" filename() would be empty and a forced download would be refused.
  const fs::path target = withoutTrailingSeparator(directory.value_or(defaultCacheDirectory(variant)));
  logger().info("Preparing CTC models (" + std::string(displayName(variant)) + ") at: " + target.string());
  const fs::path parent = target.parent_path();
  const std::string folder(folderName(repo(variant)));

  if (force) {
    // The caller may pass any folder of theirs; only the variant's own model
    // folder is ours to delete.
    if (target.filename() != folder)
      throw AsrModelsError::downloadFailed("a forced download removes only a folder named " + folder +
                                           "; refusing to remove " + target.string());
    // symlink_status also sees a dangling symbolic link, which exists() would report as absent,
    // and remove_all removes a link without following it.
    if (fs::symlink_status(target).type() != fs::file_type::not_found) fs::remove_all(target);
  } else if (modelsExist(target)) {
    logger().info("CTC models already present at: " + target.string());
    return target;
  }

  for (const std::string& name : {melSpectrogramFile, audioEncoderFile}) {
    // Loaded only to prove the file works; the model is released at once.
    ModelHub::loadModels(repo(variant), {name}, parent, ml::ComputeUnits::cpuAndNeuralEngine, std::nullopt,
                         DownloadConfig::defaultConfig(), {}, cancellation);
  }
  logger().info("Successfully downloaded CTC models (" + std::string(displayName(variant)) + ")");
  return target;
}

CtcModels CtcModels::load(const fs::path& folder, CtcModelVariant variant,
                          const platform::CancellationToken& cancellation) {
  logger().info("Loading CTC models (" + std::string(displayName(variant)) + ") from: " + folder.string());
  const ml::ModelConfiguration configuration = modelConfiguration();
  // parent_path is taken after stripping the separator, so "…/x/" and "…/x" give the same parent.
  const fs::path parent = withoutTrailingSeparator(folder).parent_path();
  auto models = ModelHub::loadModels(repo(variant), {melSpectrogramFile, audioEncoderFile}, parent,
                                     configuration.computeUnits, std::nullopt, DownloadConfig::defaultConfig(), {},
                                     cancellation);
  const auto mel = models.find(melSpectrogramFile);
  const auto encoder = models.find(audioEncoderFile);
  // A missing entry or a null model in the hub's result fails with loadingFailed.
  if (mel == models.end() || encoder == models.end() || !mel->second || !encoder->second)
    throw AsrModelsError::loadingFailed("Failed to load CTC MelSpectrogram or AudioEncoder models");

  // The vocabulary belongs with the models it describes: read it from the
  // folder they were loaded from, whatever folder the caller named.
  Vocabulary vocabulary = loadVocabulary(parent / std::string(folderName(repo(variant))));
  logger().info("Successfully loaded CTC models (" + std::string(displayName(variant)) + ") and vocabulary");
  return CtcModels{mel->second, encoder->second, configuration, std::move(vocabulary), variant};
}

CtcModels CtcModels::downloadAndLoad(const std::optional<fs::path>& directory, CtcModelVariant variant,
                                     const platform::CancellationToken& cancellation) {
  // The download is not forced, so a folder already holding all three files is loaded without
  // fetching.
  return load(download(directory, variant, false, cancellation), variant, cancellation);
}

CtcModels CtcModels::loadDirect(const fs::path& folder, CtcModelVariant variant) {
  logger().info("Loading CTC models directly from: " + folder.string());
  const ml::ModelConfiguration configuration = modelConfiguration();
  // Unlike load, nothing is fetched: each model comes from the named folder and is compiled first
  // when a direct load fails.
  ModelPointer mel = loadOrCompile(folder, melSpectrogramFile, std::string(ModelNames::CTC::melSpectrogram), configuration);
  ModelPointer encoder = loadOrCompile(folder, audioEncoderFile, std::string(ModelNames::CTC::audioEncoder), configuration);
  logger().info("CTC models loaded with computeUnits: " + std::string(ml::computeUnitsName(configuration.computeUnits)));
  Vocabulary vocabulary = loadVocabulary(folder);
  logger().info("Successfully loaded CTC models directly (" + std::to_string(vocabulary.size()) + " vocab tokens)");
  return CtcModels{std::move(mel), std::move(encoder), configuration, std::move(vocabulary), variant};
}

CtcModels::Vocabulary CtcModels::parseVocabulary(std::string_view text) {
  // Malformed JSON throws from json::parse, which is not caught here.
  const json root = json::parse(text);
  Vocabulary vocabulary;
  // A root that is not an object, or any value that is not a string, yields an empty vocabulary:
  // the parse keeps all entries or none.
  if (!root.is_object()) return vocabulary;
  for (const auto& [key, value] : root.items())
    if (!value.is_string()) return vocabulary;
  for (const auto& [key, value] : root.items())
    if (auto id = parseDecimalInt64(key)) vocabulary[*id] = value.get<std::string>();
  return vocabulary;
}

CtcModels::Vocabulary CtcModels::loadVocabulary(const fs::path& folder) {
  const fs::path file = folder / vocabularyFile;
  // A missing vocabulary file fails with modelNotFound, just like a missing model.
  if (!existsQuietly(file)) throw AsrModelsError::modelNotFound(vocabularyFile, file);
  Vocabulary vocabulary = parseVocabulary(readFile(file));
  logger().info("Loaded CTC vocabulary with " + std::to_string(vocabulary.size()) + " tokens from " + file.string());
  return vocabulary;
}

}  // namespace tessaro
