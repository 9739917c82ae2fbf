/*
 * Builds the offline diarizer's model set. load() makes one ModelHub call for the segmentation,
 * embedding and PLDA rho models on the caller's compute units, and a second call for the
 * filter-bank model on the CPU only. It takes each model out of the hub's file-name map, throwing
 * modelNotLoaded when one is absent. It then reads the PLDA psi vector from a JSON file under the
 * same root, decoding Base64 bytes as little-endian floats, and records the elapsed seconds. The
 * helpers in the anonymous namespace handle logging, unit labels, map lookup, file reading and
 * byte-to-float conversion.
 */
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerModels.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/ModelNames/DiarizerModelNames.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Base64.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"

#include <nlohmann/json.hpp>

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tessaro {

namespace {

namespace names = ModelNames::OfflineDiarizer;
namespace fs = std::filesystem;

// A function-local static is built once, on first use, with thread-safe initialisation. Every call
// then shares the same logger.
const AppLogger& modelsLogger() {
  static const AppLogger logger("OfflineDiarizerModels");
  return logger;
}

// Used only for the "ready" log line. The switch has no default, so the trailing return covers any
// value outside the four enumerators.
std::string computeUnitsLabel(platform::ml::ComputeUnits units) {
  switch (units) {
    case platform::ml::ComputeUnits::cpuOnly: return ".cpuOnly";
    case platform::ml::ComputeUnits::cpuAndGPU: return ".cpuAndGPU";
    case platform::ml::ComputeUnits::all: return ".all";
    case platform::ml::ComputeUnits::cpuAndNeuralEngine: return ".cpuAndNeuralEngine";
  }
  return ".unknown";
}

// Looks the model up by file name but reports the readable model name in the error. An entry that
// is present but holds nullptr counts as missing, just like an absent key.
std::shared_ptr<platform::ml::Model> take(const ModelHub::LoadedModels& models, std::string_view file,
                                          std::string_view name) {
  const auto found = models.find(std::string(file));
  if (found == models.end() || found->second == nullptr) {
    throw OfflineDiarizationError::modelNotLoaded(std::string(name));
  }
  return found->second;
}

// Opens in binary mode so no newline translation changes the bytes. An open failure and a stream
// left bad after reading both become filesystem_error with io_error.
std::string readWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw fs::filesystem_error("cannot open the PLDA parameters file", file,
                               std::make_error_code(std::errc::io_error));
  }
  // The istreambuf_iterator range reads to end of file. Reaching eof is normal here, so only bad()
  // below is treated as a read failure.
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    throw fs::filesystem_error("cannot read the PLDA parameters file", file,
                               std::make_error_code(std::errc::io_error));
  }
  return bytes;
}

// Builds the word from bytes[3] down to bytes[0], so bytes[0] lands in the low byte whatever the
// host byte order. For example, bytes 00 00 80 3F give 0x3F800000, which is 1.0f. The unsigned
// char cast keeps bytes of 0x80 and above from sign-extending.
float littleEndianFloat(const char* bytes) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  return std::bit_cast<float>(bits);
}

}  // namespace

fs::path OfflineDiarizerModels::defaultModelsDirectory() {
  return MLModelConfigurationUtils::defaultModelsDirectory();
}

OfflineDiarizerModels OfflineDiarizerModels::load(const std::optional<fs::path>& directory,
                                                  const std::optional<platform::ml::ModelConfiguration>& configuration,
                                                  const DownloadProgressHandler& progressHandler,
                                                  const platform::CancellationToken& cancellation) {
  const fs::path root = directory ? *directory : defaultModelsDirectory();
  modelsLogger().info("Loading offline diarization models from " + root.string());
  const auto start = std::chrono::steady_clock::now();
  // Without a configuration, the three main models use all compute units.
  const platform::ml::ComputeUnits units =
      configuration ? configuration->computeUnits : platform::ml::ComputeUnits::all;

  const std::vector<std::string> mainNames{std::string(names::segmentationFile), std::string(names::embeddingFile),
                                           std::string(names::pldaRhoFile)};
  // One hub call covers the three main models and shares the caller's units, progress handler and
  // cancellation token. The answer is a map keyed by file name.
  const auto mainModels = ModelHub::loadModels(Repo::diarizer, mainNames, root, units, std::string("offline"),
                                               DownloadConfig::defaultConfig(), progressHandler, cancellation);
  OfflineDiarizerModels models;
  // take throws at the first missing model, so any later models are not checked.
  models.segmentationModel = take(mainModels, names::segmentationFile, names::segmentation);
  models.embeddingModel = take(mainModels, names::embeddingFile, names::embedding);
  models.pldaRhoModel = take(mainModels, names::pldaRhoFile, names::pldaRho);

  // The filter-bank front end runs on the CPU whatever the caller chose.
  const auto fbankModels = ModelHub::loadModels(Repo::diarizer, {std::string(names::fbankFile)}, root,
                                                platform::ml::ComputeUnits::cpuOnly, std::string("offline"),
                                                DownloadConfig::defaultConfig(), progressHandler, cancellation);
  models.fbankModel = take(fbankModels, names::fbankFile, names::fbank);

  // Reads from the same root as the models. Its exceptions leave load(), so no partly filled set
  // is ever returned.
  models.pldaPsi = loadPLDAPsi(root);
  // Elapsed seconds as a double, measured from before the first hub call, so downloads, model
  // loading and the psi read are all included.
  models.compilationDuration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The fbank label is a literal because its compute units are fixed to cpuOnly above.
  modelsLogger().info("Offline diarization models ready (compile: " + secondsText(models.compilationDuration) +
                      ", computeUnits: segmentation/embedding/plda=" + computeUnitsLabel(units) +
                      ", fbank=.cpuOnly)");
  return models;
}

std::vector<double> OfflineDiarizerModels::loadPLDAPsi(const fs::path& directory) {
  // Order decides which file wins when several exist: the root first, then the three subfolders in
  // turn.
  static const std::array<const char*, 4> candidates{
      "plda-parameters.json", "speaker-diarization/plda-parameters.json",
      "speaker-diarization-coreml/plda-parameters.json", "speaker-diarization-offline/plda-parameters.json"};
  std::optional<fs::path> file;
  for (const char* candidate : candidates) {
    // The error_code overload turns a failed existence check into "not found" for that candidate
    // instead of throwing.
    std::error_code error;
    if (fs::exists(directory / candidate, error)) {
      file = directory / candidate;
      break;
    }
  }
  if (!file) throw OfflineDiarizationError::processingFailed("PLDA parameters file not found in " + directory.string());

  // Malformed JSON throws nlohmann's parse error, which passes through unchanged.
  const nlohmann::json document = nlohmann::json::parse(readWholeFile(*file));
  std::optional<std::string> bytes;
  // Each level is type-checked before descending. A missing or wrongly typed key therefore leaves
  // bytes empty and ends in processingFailed rather than a JSON type exception.
  if (document.is_object()) {
    const auto tensors = document.find("tensors");
    if (tensors != document.end() && tensors->is_object()) {
      const auto psi = tensors->find("psi");
      if (psi != tensors->end() && psi->is_object()) {
        const auto data = psi->find("data_base64");
        if (data != psi->end() && data->is_string()) {
          bytes = decodeBase64IgnoringUnknownCharacters(data->get_ref<const std::string&>());
        }
      }
    }
  }
  if (!bytes) throw OfflineDiarizationError::processingFailed("Failed to decode PLDA psi parameters");
  // Fewer than 4 bytes cannot hold even one float.
  if (bytes->size() < 4) throw OfflineDiarizationError::processingFailed("PLDA psi tensor is empty");

  // Integer division drops a partial float. For example, 10 bytes give 2 values and the last 2
  // bytes are ignored.
  std::vector<double> psi(bytes->size() / 4);
  // Each 4-byte group at offset 4·i becomes one float, which is then widened to double.
  for (std::size_t i = 0; i < psi.size(); ++i) psi[i] = static_cast<double>(littleEndianFloat(bytes->data() + 4 * i));
  return psi;
}

}  // namespace tessaro
