#pragma once
// Services every loader of the multilingual model set relies on: finding the
// compiled bundle of a model asset in a folder (compiling its package once
// and caching the result beside it), choosing a model's compute units from an
// environment variable, and preallocating a model's outputs once per load.

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Environment.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tessaro::NemotronMultilingualModelBundles {

// The compiled bundle `compiled` in `folder` when it exists (its contents not
// examined). Otherwise the package `uncompiled` is compiled, once: the result
// is copied beside the package under a temporary name and renamed to the
// package's name with ".mlmodelc", so a later load finds it and a half copy
// never carries the compiled name. When that copy fails the compiled bundle is
// used where the compiler left it, with a warning. Throws
// ASRError.processingFailed("Could not find <compiled> or <uncompiled> in
// <folder>") when neither exists, and the compiler's error unchanged.
std::filesystem::path locateModelBundle(const std::filesystem::path& folder, const std::string& compiled,
                                        const std::string& uncompiled, const AppLogger& logger);
// nullopt, without logging, when neither name exists in `folder`; otherwise
// locateModelBundle.
std::optional<std::filesystem::path> locateOptionalModelBundle(const std::filesystem::path& folder,
                                                               const std::string& compiled,
                                                               const std::string& uncompiled, const AppLogger& logger);

// `base` when the variable `name` is not set. A value that, upper-cased,
// equals "CPU", "CPU_ONLY", "CPU_AND_GPU", "ALL" or "CPU_AND_NE" gives a new
// default configuration on those units (nothing else of `base` carried over),
// logged; any other value (the empty one and one with blanks included) is
// ignored with a warning.
platform::ml::ModelConfiguration computeUnitOverride(const std::string& name, const platform::ml::ModelConfiguration& base,
                                                     const AppLogger& logger, const platform::Environment& environment);

// The outputs a recognizer feeds back into a later prediction, never backed:
// "h_out", "c_out", "cache_channel_out", "cache_time_out", "cache_len_out",
// "mel_cache_out".
const std::set<std::string, std::less<>>& loopbackOutputNames();

// Options whose output backings hold a preallocated array of the declared
// shape and element type for every declared multi-array output of `model`
// except the loop-back ones, those with a dimension below 1 and flexible
// ones (no fixed shape, or other shapes allowed); nullopt without a model or without any such output.
std::optional<platform::ml::PredictionOptions> makePredictionOptions(
    const std::shared_ptr<const platform::ml::Model>& model);

// Dimension 1 of the batched joint's "encoder_proj" input (its K), when it
// has one of at least 1.
std::optional<std::int64_t> batchedFrameCount(const platform::ml::Model& batched);

}  // namespace tessaro::NemotronMultilingualModelBundles
