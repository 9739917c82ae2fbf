/*
 * Finds or produces the compiled bundle of each multilingual model asset, picks compute units from
 * an environment variable, and builds prediction options with preallocated output arrays.
 * locateModelBundle prefers an existing compiled bundle, then an earlier compilation cached beside
 * the package, and only then compiles, moving the result into place through cacheBeside.
 * makePredictionOptions skips outputs named by loopbackOutputNames and any output whose shape is
 * not fixed and positive. batchedFrameCount reads the batched joint's frame count from its
 * declared input shape.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualModelBundles.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace tessaro::NemotronMultilingualModelBundles {

namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

bool pathExists(const fs::path& path) {
  std::error_code error;
  // An error while checking, such as a permission failure, counts as absent instead of throwing.
  return fs::exists(path, error);
}

// Copies `bundle` beside itself as `target` through a temporary name in the
// target's folder, then renames it into place (replacing a bundle that
// appeared meanwhile). On failure nothing is left under either name.
std::error_code cacheBeside(const fs::path& bundle, const fs::path& target) {
  std::error_code error;
  // mkdtemp replaces the trailing XXXXXX in place; for target "enc.mlmodelc" the folder is
  // ".enc.mlmodelc.partial-" plus six characters, in the target's own folder.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return std::error_code(errno, std::generic_category());
  const fs::path partial = pattern;
  fs::copy(bundle, partial, fs::copy_options::recursive, error);
  // A target that appeared meanwhile is removed first, because rename cannot replace a folder that
  // is not empty.
  if (!error && pathExists(target)) fs::remove_all(target, error);
  if (!error) fs::rename(partial, target, error);
  // On any failure the partial folder is removed with its errors ignored.
  if (error) {
    std::error_code ignored;
    fs::remove_all(partial, ignored);
  }
  return error;
}

std::optional<ml::ComputeUnits> computeUnitsForWord(const std::string& word) {
  // Matching is exact against the already upper-cased word.
  if (word == "CPU" || word == "CPU_ONLY") return ml::ComputeUnits::cpuOnly;
  if (word == "CPU_AND_GPU") return ml::ComputeUnits::cpuAndGPU;
  if (word == "ALL") return ml::ComputeUnits::all;
  if (word == "CPU_AND_NE") return ml::ComputeUnits::cpuAndNeuralEngine;
  return std::nullopt;
}

}  // namespace

fs::path locateModelBundle(const fs::path& folder, const std::string& compiled, const std::string& uncompiled,
                           const AppLogger& logger) {
  const fs::path compiledPath = folder / compiled;
  // An existing compiled bundle is returned without looking at the package.
  if (pathExists(compiledPath)) return compiledPath;
  const fs::path package = folder / uncompiled;
  if (!pathExists(package))
    throw ASRError::processingFailed("Could not find " + compiled + " or " + uncompiled + " in " + folder.string());
  // Package "Encoder.mlpackage" gives target "Encoder.mlmodelc"; when that already exists it is
  // reused without compiling.
  const fs::path target = folder / fs::path(uncompiled).replace_extension(".mlmodelc");
  if (pathExists(target)) return target;
  logger.info("Compiling " + uncompiled + " to .mlmodelc (first run only)...");
  const fs::path bundle = ml::Model::compileModel(package);
  // Only when caching fails is the compiler's bundle returned, and it then stays where the
  // compiler put it.
  if (const std::error_code error = cacheBeside(bundle, target)) {
    logger.warning("Could not cache compiled model next to .mlpackage (" + error.message() + "); using temp path.");
    return bundle;
  }
  std::error_code ignored;
  // fs::remove fails quietly when the compiler's folder still holds other entries.
  fs::remove_all(bundle, ignored);
  fs::remove(bundle.parent_path(), ignored);  // the compiler's own folder, once empty
  return target;
}

std::optional<fs::path> locateOptionalModelBundle(const fs::path& folder, const std::string& compiled,
                                                  const std::string& uncompiled, const AppLogger& logger) {
  // Only existence is checked here; locateModelBundle may still compile or throw.
  if (!pathExists(folder / compiled) && !pathExists(folder / uncompiled)) return std::nullopt;
  return locateModelBundle(folder, compiled, uncompiled, logger);
}

ml::ModelConfiguration computeUnitOverride(const std::string& name, const ml::ModelConfiguration& base,
                                           const AppLogger& logger, const platform::Environment& environment) {
  const auto value = environment.get(name);
  if (!value) return base;
  std::string word = *value;
  // Upper-casing lets a value such as "cpu_and_gpu" match; characters other than letters pass
  // through unchanged.
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
  const auto units = computeUnitsForWord(word);
  if (!units) {
    logger.warning("Unknown value for " + name + ": " + word + "; ignoring");
    return base;
  }
  ml::ModelConfiguration configuration;
  configuration.computeUnits = *units;
  // The log shows the enum's integer value.
  logger.info(name + "=" + word + " \u2192 MLComputeUnits." + std::to_string(static_cast<int>(*units)));
  return configuration;
}

const std::set<std::string, std::less<>>& loopbackOutputNames() {
  static const std::set<std::string, std::less<>> names{"h_out",        "c_out",         "cache_channel_out",
                                                        "cache_time_out", "cache_len_out", "mel_cache_out"};
  return names;
}

std::optional<ml::PredictionOptions> makePredictionOptions(const std::shared_ptr<const ml::Model>& model) {
  if (!model) return std::nullopt;
  ml::PredictionOptions options;
  for (const auto& output : model->modelDescription().outputs) {
    // Loop-back outputs are skipped by name, and outputs without a multi-array constraint are
    // skipped because they have nothing to preallocate.
    if (loopbackOutputNames().contains(output.name) || !output.multiArrayConstraint) continue;
    // A flexible output may come back in another shape than the declared one.
    if (output.multiArrayConstraint->shapeConstraint.kind != ml::ShapeConstraint::Kind::unspecified) continue;
    const auto& shape = output.multiArrayConstraint->shape;
    // A shape with no extents, or with any extent of zero or below, is left unbacked.
    if (shape.empty() || std::any_of(shape.begin(), shape.end(), [](std::int64_t extent) { return extent < 1; }))
      continue;
    try {
      // emplace keeps the first array when a name repeats.
      options.outputBackings.emplace(output.name, ml::MultiArray(shape, output.multiArrayConstraint->dataType));
    } catch (const std::exception&) {
      // An array the runtime cannot make leaves this output unbacked.
    }
  }
  // When no output gets a backing the result is nullopt rather than empty options.
  if (options.outputBackings.empty()) return std::nullopt;
  return options;
}

std::optional<std::int64_t> batchedFrameCount(const ml::Model& batched) {
  const auto* input = batched.modelDescription().input("encoder_proj");
  if (input == nullptr || !input->multiArrayConstraint) return std::nullopt;
  const auto& shape = input->multiArrayConstraint->shape;
  // Needs at least rank 2 and a positive dimension 1; a declared shape [1, 4, 640] gives 4.
  if (shape.size() < 2 || shape[1] < 1) return std::nullopt;
  return shape[1];
}

}  // namespace tessaro::NemotronMultilingualModelBundles
