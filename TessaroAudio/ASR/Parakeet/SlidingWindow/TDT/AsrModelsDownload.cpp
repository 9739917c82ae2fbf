// Putting a Parakeet model set on disk and telling whether it is there:
// download with the vocabulary, presence without network, validity by
// opening every model.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"
#include "TessaroAudio/Shared/Download/DomainError.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"
#include "platform/files/AtomicWrite.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace tessaro {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;

namespace {

// One hub call: the file to fetch and the compute units it is loaded with.
struct DownloadSpec {
  std::string fileName;
  ComputeUnits computeUnits;
};

// One hub call per file, in this order. A preprocessor beside a separate
// encoder runs on the CPU alone; everything else on CPU and neural engine.
std::vector<DownloadSpec> downloadList(AsrModelVersion version, ParakeetEncoderPrecision precision) {
  // The default units come from the shared configuration helper, asked for cpuAndNeuralEngine.
  const ComputeUnits units =
      MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuAndNeuralEngine).computeUnits;
  std::vector<DownloadSpec> list;
  const auto encoder = AsrModelFiles::encoder(version, precision);
  // The preprocessor runs cpuOnly only when a separate encoder follows; in a fused set it also
  // encodes and gets the default units. Example: v3 gives four calls (preprocessor cpuOnly,
  // encoder, decoder, joint); tdtCtc110m gives three.
  list.push_back({std::string(AsrModelFiles::preprocessor(version)), encoder ? ComputeUnits::cpuOnly : units});
  if (encoder) list.push_back({std::string(*encoder), units});
  list.push_back({std::string(AsrModelFiles::decoder(version)), units});
  list.push_back({std::string(AsrModelFiles::joint(version)), units});
  return list;
}

// The model files whose presence makes a set complete; the empty fallback would leave modelsExist
// checking only the vocabulary.
ModelFileSet requiredModelFiles(AsrModelVersion version, ParakeetEncoderPrecision precision) {
  switch (version) {
    case AsrModelVersion::v2: return ModelNames::ASR::requiredModels();
    case AsrModelVersion::v3: return ModelNames::ASR::requiredModelsV3(precision);
    case AsrModelVersion::tdtCtc110m: return ModelNames::ASR::requiredModelsFused();
    case AsrModelVersion::tdtJa: return ModelNames::TDTJa::requiredModels();
  }
  return {};
}

bool existsQuietly(const fs::path& path) {
  std::error_code error;
  // The error_code overload reports permission or I/O errors as false instead of throwing, which
  // keeps modelsExist from ever throwing.
  return fs::exists(path, error);
}

std::string lowercased(std::string text) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string withoutCoremlSuffix(std::string_view repositoryName) {
  std::string text = lowercased(std::string(repositoryName));
  // Only the first "-coreml" (seven characters) is removed, so the marker matches folder names
  // written without that suffix.
  if (auto at = text.find("-coreml"); at != std::string::npos) text.erase(at, 7);
  return text;
}

}  // namespace

fs::path AsrModels::download(const std::optional<fs::path>& directory, bool force, AsrModelVersion version,
                             ParakeetEncoderPrecision encoderPrecision,
                             const DownloadProgressHandler& progressHandler,
                             const platform::CancellationToken& cancellation) {
  // The target is what gets returned, while files land in modelFolder(target); for the default
  // folder the two are the same.
  const fs::path target = directory.value_or(defaultCacheDirectory(version));
  logger().info("Downloading ASR models to: " + target.string());
  const fs::path folder = modelFolder(target, version);
  const fs::path parent = folder.parent_path();
  std::optional<std::string> variant;
  // Only v3 has a variant; for the other versions the hub gets none.
  if (auto value = AsrModelFiles::variant(version, encoderPrecision)) variant = std::string(*value);

  if (force) {
    // Only the version's own model folder is ever deleted: the given folder
    // may be any folder of the user's (its parent merely holds the model
    // folder) and is left alone.
    if (fs::symlink_status(folder).type() != fs::file_type::not_found) fs::remove_all(folder);
  } else if (modelsExist(target, version, encoderPrecision)) {
    // A complete set returns here without any network use.
    logger().info("ASR models already present at: " + target.string());
    return target;
  }

  const Repo repo = AsrModelFiles::repository(version);
  // One hub call per file, in downloadList order; the first failure propagates and the files
  // already fetched stay on disk.
  for (const auto& spec : downloadList(version, encoderPrecision)) {
    ModelHub::loadModels(repo, {spec.fileName}, parent, spec.computeUnits, variant, DownloadConfig::defaultConfig(),
                         progressHandler, cancellation);
  }
  // Fetched only if the hub calls left no vocabulary file at its path.
  ensureVocabularyDownloaded(version, encoderPrecision, target, cancellation);
  logger().info("Successfully downloaded ASR models");
  return target;
}

void AsrModels::ensureVocabularyDownloaded(AsrModelVersion version, ParakeetEncoderPrecision,
                                           const fs::path& targetDir, const platform::CancellationToken& cancellation) {
  // The precision parameter is unused; the vocabulary file depends only on the version.
  const std::string fileName(AsrModelFiles::vocabulary(version));
  const fs::path file = modelFolder(targetDir, version) / fileName;
  // Presence alone decides: any existing file at the path is kept and no network is used.
  if (existsQuietly(file)) return;
  logger().info("Vocabulary " + fileName + " missing after model download; fetching directly");
  const std::string url = ModelRegistry::resolveModel(remotePath(AsrModelFiles::repository(version)), fileName);
  const std::string bytes = ModelHub::fetchFile(url, fileName, 4, 1.0, cancellation);
  // The model folder is created if missing so the write has a place to land.
  fs::create_directories(file.parent_path());
  // Written atomically, so a cut-off fetch never leaves a partial file that the existence check
  // above would then accept.
  platform::writeFileAtomically(file, std::string_view(bytes));
  // Integer division: 1500 bytes logs as "1 KB", anything under 1024 as "0 KB".
  logger().info("Downloaded vocabulary " + fileName + " (" + std::to_string(bytes.size() / 1024) + " KB)");
}

bool AsrModels::modelsExist(const fs::path& folder, AsrModelVersion version,
                            ParakeetEncoderPrecision encoderPrecision) {
  const fs::path models = modelFolder(folder, version);
  // Stops at the first missing file; the vocabulary is checked only after every model file is
  // present.
  for (const auto& name : requiredModelFiles(version, encoderPrecision))
    if (!existsQuietly(models / name)) return false;
  return existsQuietly(models / std::string(AsrModelFiles::vocabulary(version)));
}

AsrModelVersion AsrModels::versionFromPath(const fs::path& folder) {
  const std::string path = lowercased(folder.string());
  // The first marker found in this order wins, so a path holding several markers maps to the
  // earlier version; "/m/parakeet-tdt-ctc-110m" gives tdtCtc110m.
  const std::pair<AsrModelVersion, std::string> markers[] = {
      {AsrModelVersion::tdtCtc110m, "parakeet-tdt-ctc-110m"},
      {AsrModelVersion::v2, withoutCoremlSuffix(name(Repo::parakeetV2))},
      {AsrModelVersion::v3, withoutCoremlSuffix(name(Repo::parakeetV3))},
      {AsrModelVersion::tdtJa, "parakeet-ja"},
  };
  for (const auto& [version, marker] : markers)
    if (path.find(marker) != std::string::npos) return version;
  // A path with no marker is checked against v3's file list.
  return AsrModelVersion::v3;
}

bool AsrModels::modelsExist(const fs::path& folder) {
  // The precision is fixed at int8, so a folder holding only another v3 precision reports false.
  return modelsExist(folder, versionFromPath(folder), ParakeetEncoderPrecision::int8);
}

bool AsrModels::isModelValid(AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision) {
  // Always the version's default folder, never a caller's folder.
  const fs::path folder = MLModelConfigurationUtils::defaultModelsDirectory(AsrModelFiles::repository(version));
  if (!modelsExist(folder, version, encoderPrecision)) {
    logger().info("Model validation failed: model files not found");
    return false;
  }
  // Every model is opened on the CPU alone, so validation does not depend on which other compute
  // units the device has.
  platform::ml::ModelConfiguration configuration;
  configuration.computeUnits = ComputeUnits::cpuOnly;

  // Built in the same order as downloadList, with the encoder entry only when the set has a
  // separate encoder.
  std::vector<std::pair<std::string, std::string>> models{{"Preprocessor", std::string(AsrModelFiles::preprocessor(version))}};
  if (auto encoder = AsrModelFiles::encoder(version, encoderPrecision)) models.emplace_back("Encoder", std::string(*encoder));
  models.emplace_back("Decoder", std::string(AsrModelFiles::decoder(version)));
  models.emplace_back("Joint", std::string(AsrModelFiles::joint(version)));

  const fs::path modelsFolder = modelFolder(folder, version);
  for (const auto& [displayName, file] : models) {
    try {
      // Opened only to prove it opens; released at once.
      platform::ml::Model::load(modelsFolder / file, configuration);
    } catch (...) {
      logger().error("Model validation failed: " + displayName + " - " + describe(std::current_exception()));
      return false;
    }
  }
  return true;
}

}  // namespace tessaro
