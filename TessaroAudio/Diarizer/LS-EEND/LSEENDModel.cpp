/*
 * Loads a compiled model, reads and validates its metadata, and runs one chunk per predict call,
 * copying the post-warm-up probabilities into a flat vector. loadFromHuggingFace builds a cache
 * path from the variant and step size and downloads only when that path is absent. It then goes
 * through the path constructor, so every route ends in readMetadata. predict holds the model's
 * lock from the prediction through the copy-out, since the runtime writes into the input's backing
 * arrays.
 */
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDModel.h"

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"

#include <cstring>
#include <string>

namespace tessaro {

namespace {

namespace ml = platform::ml;

// A function-local static, built on first use.
const AppLogger& logger() {
  static const AppLogger instance("LS-EEND Model");
  return instance;
}

std::shared_ptr<ml::Model> loadCompiled(const std::filesystem::path& url, ml::ComputeUnits computeUnits) {
  ml::ModelConfiguration configuration;
  configuration.computeUnits = computeUnits;
  return ml::Model::load(url, configuration);
}

// Validating here refuses a model whose config cannot size the state at load time, instead of at
// the first chunk.
LSEENDMetadata readMetadata(const ml::Model& model) {
  const auto& entries = model.modelDescription().creatorDefinedMetadata;
  const auto found = entries.find("config");
  if (found == entries.end()) throw LSEENDError::initializationFailed("No `config` found in model metadata");
  LSEENDMetadata metadata = LSEENDMetadata::decode(found->second);
  metadata.validate();
  return metadata;
}

std::string describe(const std::vector<int64_t>& strides) {
  std::string text = "[";
  for (std::size_t i = 0; i < strides.size(); ++i) text += (i ? ", " : "") + std::to_string(strides[i]);
  return text + "]";
}

}  // namespace

LSEENDModel::LSEENDModel(const std::filesystem::path& modelURL, ml::ComputeUnits computeUnits)
    : LSEENDModel(loadCompiled(modelURL, computeUnits)) {}

// metadata_ is declared after model_, so it is initialised after model_ and readMetadata sees the
// loaded model.
LSEENDModel::LSEENDModel(std::shared_ptr<ml::Model> model) : model_(std::move(model)), metadata_(readMetadata(*model_)) {}

std::vector<float> LSEENDModel::predict(LSEENDInput& input) {
  std::lock_guard guard(lock_);
  model_->prediction(input, input.predictionOptions());
  // n counts the frames left after the warm-up: chunkSize 10 with warmupFrames 2 leaves 8 rows of
  // maxSpeakers values. A warm-up covering the whole chunk returns an empty vector.
  const int64_t n = metadata_.chunkSize - input.warmupFrames;
  const int64_t speakers = metadata_.maxSpeakers;
  if (n < 1 || speakers < 1) return {};
  const ml::MultiArray& probs = input.outputProbs();
  const auto& strides = probs.strides();
  // Each row is copied with one memcpy, which needs the speaker values contiguous; the row stride
  // itself may be padded.
  if (strides.back() != 1)
    throw LSEENDError::inferenceFailed("Probs innermost stride must be 1. The model produced strides: " +
                                       describe(strides) + ".");
  // strides[1] steps along the frame axis of the [1, chunkSize, maxSpeakers] output. Skipping the
  // warm-up with warmup 2 and row stride 4 starts 8 floats in.
  const int64_t rowStride = strides[1];
  const float* source = probs.data<float>() + input.warmupFrames * rowStride;
  std::vector<float> result(static_cast<std::size_t>(n * speakers));
  for (int64_t row = 0; row < n; ++row)
    std::memcpy(result.data() + row * speakers, source + row * rowStride,
                static_cast<std::size_t>(speakers) * sizeof(float));
  return result;
}

std::unique_ptr<LSEENDModel> LSEENDModel::loadFromHuggingFace(ModelNames::LSEEND::Variant variant,
                                                              ModelNames::LSEEND::StepSize stepSize,
                                                              const std::optional<std::filesystem::path>& cacheDirectory,
                                                              ml::ComputeUnits computeUnits,
                                                              const DownloadProgressHandler& progressHandler) {
  const std::filesystem::path base =
      cacheDirectory ? *cacheDirectory : MLModelConfigurationUtils::defaultModelsDirectory();
  std::filesystem::create_directories(base);
  const Repo repo = ModelNames::LSEEND::repo(variant);
  const std::filesystem::path repoFolder = base / std::string(folderName(repo));
  const std::string file = ModelNames::LSEEND::fileName(variant, stepSize);
  const auto sub = subPath(repo);
  // The model lives at base/folder/subPath/file, and an empty subPath is treated like none.
  const std::string relative = sub && !sub->empty() ? std::string(*sub) + "/" + file : file;
  const std::filesystem::path modelPath = repoFolder / relative;
  // Only existence is checked, so any entry already at that path is loaded without a download.
  if (!std::filesystem::exists(modelPath)) {
    logger().info("Models not found in cache at " + modelPath.string() + "; downloading " + relative + "…");
    ModelHub::downloadSubdirectory(repo, relative, repoFolder, DownloadConfig::defaultConfig(), progressHandler);
  }
  // This catches a download that returned without placing the model at the expected path.
  if (!std::filesystem::exists(modelPath))
    throw LSEENDError::initializationFailed("HF download completed but mlmodelc missing at " + modelPath.string() +
                                            ". Expected HF path: " + relative);
  return std::make_unique<LSEENDModel>(modelPath, computeUnits);
}

}  // namespace tessaro
