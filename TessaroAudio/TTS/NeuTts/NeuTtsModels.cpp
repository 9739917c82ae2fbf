/*
 * Finds or fetches the NeuTTS repository, then loads its three models and its tokenizer. load()
 * first checks the cache folder for every required file. If any is missing, it downloads the
 * repository from the hub and then fetches each missing stock-speaker sample on its own. The
 * models are loaded with fixed compute units per model, and any failure propagates unchanged.
 */
#include "TessaroAudio/TTS/NeuTts/NeuTtsModels.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/AssetDownloader.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "TessaroAudio/TTS/NeuTts/NeuTtsConstants.h"
#include "TessaroAudio/TTS/Shared/TtsRepositoryFolder.h"
#include "platform/files/AtomicWrite.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
namespace names = ModelNames::NeuTts;

const AppLogger& logger() {
  static const AppLogger instance("NeuTtsModels");
  return instance;
}

// This one relative path serves both the presence check and the remote file path.
std::string samplePath(std::string_view speaker) { return "samples/" + std::string(speaker) + ".json"; }

// The required set is the three model files, the tokenizer and one sample per stock speaker, so
// any single missing file sends load() to the download path.
bool everyFilePresent(const fs::path& repository) {
  ModelFileSet files{std::string(names::prefillFile), std::string(names::decodeFile), std::string(names::codecFile),
                     std::string(names::tokenizerFile)};
  for (const auto speaker : NeuTtsConstants::speakers) files.insert(samplePath(speaker));
  return TtsRepositoryFolder::holdsAll(repository, files);
}

// Fetches each stock speaker's sample that is missing, one after another.
void ensureSpeakerReferences(const fs::path& repository) {
  const fs::path samples = repository / "samples";
  fs::create_directories(samples);
  for (const auto speaker : NeuTtsConstants::speakers) {
    const fs::path file = samples / (std::string(speaker) + ".json");
    std::error_code error;
    // The error_code overload returns false when the check itself fails, so that file is fetched
    // too.
    if (fs::exists(file, error)) continue;
    const std::string path = samplePath(speaker);
    // Only files found absent are fetched. A sample already present, whatever its content, is
    // kept.
    const std::string url = ModelRegistry::resolveModel(remotePath(Repo::neuTts), path);
    const std::string bytes = AssetDownloader::fetchData(url, "neutts " + path, HFClient::session(), logger());
    platform::writeFileAtomically(file, bytes);
  }
}

std::shared_ptr<ml::Model> loadModel(const fs::path& repository, std::string_view file, ml::ComputeUnits units) {
  ml::ModelConfiguration configuration;
  configuration.computeUnits = units;
  return ml::Model::load(repository / std::string(file), configuration);
}

}  // namespace

NeuTtsModels NeuTtsModels::load(const std::optional<fs::path>& directory, const DownloadProgressHandler& progressHandler) {
  const fs::path base = TtsRepositoryFolder::modelsRoot(directory);
  const fs::path repository = base / std::string(folderName(Repo::neuTts));
  // A complete cache only logs and does no network work. An incomplete one downloads the whole
  // repository, then fills in the samples.
  if (everyFilePresent(repository)) {
    logger().info("NeuTTS-2E assets found in cache at " + repository.string());
  } else {
    logger().info("Downloading NeuTTS-2E CoreML assets from HuggingFace\u2026");
    ModelHub::download(Repo::neuTts, base, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
    ensureSpeakerReferences(repository);
  }
  NeuTtsModels models;
  // The prefill model uses all compute units, decode uses CPU and GPU, and codec uses CPU and
  // neural engine. A load that throws ends load() with nothing returned.
  models.prefill = loadModel(repository, names::prefillFile, ml::ComputeUnits::all);
  models.decode = loadModel(repository, names::decodeFile, ml::ComputeUnits::cpuAndGPU);
  models.codec = loadModel(repository, names::codecFile, ml::ComputeUnits::cpuAndNeuralEngine);
  // The tokenizer is built last, from the file, and its errors pass through unchanged.
  models.tokenizer = std::make_shared<const NeuTtsBpeTokenizer>(repository / std::string(names::tokenizerFile));
  models.repoDir = repository;
  return models;
}

}  // namespace tessaro
