/*
 * Runs the voice-activity model over 16 kHz samples chunk by chunk and turns the results into
 * segments. processChunk shapes one chunk and its carried state. processUnifiedModel fills the
 * model inputs, predicts and reads the new state. processAudioSamples chains the chunks by passing
 * each outputState into the next call. One set of pooled input arrays is guarded by an atomic
 * flag, and concurrent calls get fresh arrays.
 */
#include "TessaroAudio/VAD/VadManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/ModelNames/VadModelNames.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/SystemInfo.h"
#include "platform/folders/Folders.h"

namespace tessaro {

namespace ml = platform::ml;

namespace {

using Clock = std::chrono::steady_clock;

// Pool keys that keep the audio, hidden and cell arrays apart in the memory optimizer.
const std::string audioInputKey = "vad_audio_input";
const std::string hiddenStateKey = "vad_hidden_state";
const std::string cellStateKey = "vad_cell_state";

std::string lowercase(std::string text) {
  // The cast through unsigned char is needed because std::tolower is undefined for negative char
  // values other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The output `wanted` by its exact name, else the first output (in the
// provider's order) holding an array whose lower-case name contains it.
std::optional<ml::MultiArray> featureValue(const ml::FeatureProvider& outputs, const std::string& wanted) {
  if (auto exact = outputs.multiArray(wanted)) return exact;
  const std::string needle = lowercase(wanted);
  for (const auto& name : outputs.featureNames()) {
    // Matches substrings in lower case, so wanted "vad_output" accepts an output named
    // "Model_VAD_Output". An output that matches but holds no array is passed over.
    if (lowercase(name).find(needle) == std::string::npos) continue;
    if (auto array = outputs.multiArray(name)) return array;
  }
  return std::nullopt;
}

// Up to `count` leading values of `array`, in row-major order.
std::vector<float> leadingValues(const ml::MultiArray& array, std::size_t count) {
  // Never reads past the array; an array of 64 values asked for more returns only 64.
  const auto n = static_cast<std::size_t>(std::min<std::int64_t>(array.count(), static_cast<std::int64_t>(count)));
  std::vector<float> values(n);
  for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(array.value(static_cast<std::int64_t>(i)));
  return values;
}

// Writes up to `limit` values of `values` from element `offset` on.
void copyInto(const ml::MultiArray& array, std::int64_t offset, const std::vector<float>& values, std::size_t limit) {
  float* data = array.data<float>();
  // Writes min(values.size(), limit) floats and leaves the other elements untouched, which is why
  // callers zero the arrays first.
  std::copy_n(values.begin(), std::min(values.size(), limit), data + offset);
}

}  // namespace

struct VadManager::Inputs {
  ml::MultiArray audio;
  ml::MultiArray hidden;
  ml::MultiArray cell;
  // Tells releaseInputs whether these arrays are the pooled ones.
  bool pooled = false;
};

VadManager::VadManager(const VadConfig& config, const DownloadProgressHandler& progressHandler)
    : VadManager(config, getDefaultBaseDirectory(), progressHandler) {}

VadManager::VadManager(const VadConfig& config, const std::filesystem::path& modelDirectory,
                       const DownloadProgressHandler& progressHandler)
    : logger_("VadManager"), config_(config) {
  const auto start = Clock::now();
  loadUnifiedModel(modelDirectory, progressHandler);
  logger_.info("VAD system initialized in " + secondsText(Clock::now() - start));
}

VadManager::VadManager(const VadConfig& config, std::shared_ptr<const ml::Model> vadModel)
    : logger_("VadManager"), config_(config), vadModel_(std::move(vadModel)) {
  logger_.info("VAD initialized with provided model");
}

std::filesystem::path VadManager::getDefaultBaseDirectory() {
  return platform::XdgFolders::shared().applicationSupport() / "TessaroAudio";
}

void VadManager::loadUnifiedModel(const std::filesystem::path& baseDirectory,
                                  const DownloadProgressHandler& progressHandler) {
  const std::filesystem::path modelsDirectory = baseDirectory / "Models";
  SystemInfo::logOnce(ModelHub::logger());
  const std::string modelFile(ModelNames::VAD::sileroVadFile);
  // Requests only the one model file, downloading the repository when needed. A missing entry or a
  // null model in the result becomes modelLoadingFailed.
  const auto models = ModelHub::loadModels(Repo::vad, {modelFile}, modelsDirectory, config_.computeUnits, std::nullopt,
                                           DownloadConfig::defaultConfig(), progressHandler);
  const auto found = models.find(modelFile);
  if (found == models.end() || !found->second) {
    logger_.error("Failed to load VAD model from downloaded models");
    throw VadError::modelLoadingFailed();
  }
  vadModel_ = found->second;
  logger_.info("VAD model loaded successfully");
}

VadManager::Inputs VadManager::acquireInputs() {
  const std::vector<int64_t> audioShape{1, modelInputLength};
  const std::vector<int64_t> stateShape{1, static_cast<int64_t>(VadState::stateLength)};
  // exchange returns the old flag, so only the call that moves it from false to true gets the
  // pool. Concurrent calls fall through to fresh arrays.
  if (!pooledInputsInUse_.exchange(true)) {
    try {
      return {memoryOptimizer_.getPooledBuffer(audioInputKey, audioShape, ml::DataType::float32),
              memoryOptimizer_.getPooledBuffer(hiddenStateKey, stateShape, ml::DataType::float32),
              memoryOptimizer_.getPooledBuffer(cellStateKey, stateShape, ml::DataType::float32), true};
    } catch (...) {
      // Clears the flag when taking the pooled buffers fails; otherwise the pool would stay marked
      // as taken.
      pooledInputsInUse_ = false;
      throw;
    }
  }
  return {ml::MultiArray(audioShape, ml::DataType::float32), ml::MultiArray(stateShape, ml::DataType::float32),
          ml::MultiArray(stateShape, ml::DataType::float32), false};
}

void VadManager::releaseInputs(const Inputs& inputs) {
  // Fresh arrays simply go with the struct; only the pooled set clears the flag.
  if (inputs.pooled) pooledInputsInUse_ = false;
}

VadResult VadManager::processChunk(const std::vector<float>& chunk, const std::optional<VadState>& inputState) {
  if (!vadModel_) throw VadError::notInitialized();
  const auto start = Clock::now();
  const VadState state = inputState.value_or(VadState::initial());

  // For example, a 1000-sample chunk fills samples 1000 to 4095 with chunk[999], and an empty
  // chunk gives 4096 zeros.
  std::vector<float> window(chunkSize, chunk.empty() ? 0.0f : chunk.back());
  std::copy_n(chunk.begin(), std::min<std::size_t>(chunk.size(), chunkSize), window.begin());

  VadResult result = processUnifiedModel(window, state, *vadModel_);
  // The next chunk's context is the last 64 samples of the window as sent, padding included.
  result.outputState.context.assign(window.end() - VadState::contextLength, window.end());
  // A probability exactly at the threshold counts as voice.
  result.isVoiceActive = result.probability >= config_.defaultThreshold;
  result.processingTime = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

VadResult VadManager::processUnifiedModel(const std::vector<float>& chunk, const VadState& inputState,
                                          const ml::Model& model) {
  std::optional<Inputs> inputs;
  try {
    inputs = acquireInputs();
    // Pooled arrays still hold the previous call's data, so all three are zeroed before the
    // copies.
    inputs->audio.fill(0);
    inputs->hidden.fill(0);
    inputs->cell.fill(0);
    // Shorter states are padded with zeros, longer ones cut.
    copyInto(inputs->audio, 0, inputState.context, VadState::contextLength);
    // The audio input is the 64 context samples followed by the 4096-sample chunk, which fills all
    // of its elements.
    copyInto(inputs->audio, VadState::contextLength, chunk, chunkSize);
    copyInto(inputs->hidden, 0, inputState.hiddenState, VadState::stateLength);
    copyInto(inputs->cell, 0, inputState.cellState, VadState::stateLength);

    const ml::DictionaryFeatureProvider features{
        {"audio_input", inputs->audio}, {"hidden_state", inputs->hidden}, {"cell_state", inputs->cell}};
    const auto outputs = model.prediction(features);
    // Releases the pool as soon as the prediction returns, so another call can take it while the
    // outputs are read. The reset keeps the catch block from releasing a second time, which could
    // clear a flag another call now holds.
    releaseInputs(*inputs);
    inputs.reset();

    auto require = [&](const std::string& name, const char* logLine, const char* detail) {
      auto array = featureValue(outputs, name);
      if (!array || array->count() == 0) {
        logger_.error(logLine);
        throw VadError::modelProcessingFailed(detail);
      }
      return *array;
    };
    // Each output is found by exact name or by name fragment and must hold at least one value;
    // otherwise modelProcessingFailed is thrown.
    const auto probability = require("vad_output", "No vad output found", "No VAD output");
    const auto hidden = require("new_hidden_state", "No new hidden state output found", "No new hidden state output");
    const auto cell = require("new_cell_state", "No new cell state output found", "No new cell state output");

    VadResult result;
    // Only the first value of the output is used as the chunk's probability.
    result.probability = static_cast<float>(probability.value(0));
    result.outputState.hiddenState = leadingValues(hidden, VadState::stateLength);
    result.outputState.cellState = leadingValues(cell, VadState::stateLength);
    return result;
  } catch (const std::exception& error) {
    // Any std::exception from the steps above, including those thrown by require, is logged and
    // rethrown as modelProcessingFailed with its message.
    if (inputs) releaseInputs(*inputs);
    logger_.error(std::string("Model processing failed: ") + error.what());
    throw VadError::modelProcessingFailed(error.what());
  }
}

std::vector<VadResult> VadManager::processAudioSamples(const std::vector<float>& samples) {
  std::vector<VadResult> results;
  if (samples.empty()) return results;
  // One result per started chunk: 10000 samples give 3 chunks of 4096, 4096 and 1808 samples, and
  // processChunk pads the last one.
  results.reserve((samples.size() + chunkSize - 1) / chunkSize);
  VadState state = VadState::initial();
  for (std::size_t start = 0; start < samples.size(); start += chunkSize) {
    const std::size_t end = std::min(samples.size(), start + chunkSize);
    results.push_back(processChunk(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(start),
                                                      samples.begin() + static_cast<std::ptrdiff_t>(end)),
                                   state));
    // Each chunk's output state feeds the next chunk, so the results depend on the order of the
    // chunks.
    state = results.back().outputState;
  }
  return results;
}

std::vector<VadResult> VadManager::process(const std::filesystem::path& audioFile) {
  return processAudioSamples(audioConverter_.resampleAudioFile(audioFile));
}

std::vector<VadResult> VadManager::process(const AudioPCMBuffer& buffer) {
  return processAudioSamples(audioConverter_.resampleBuffer(buffer));
}

std::vector<VadSegment> VadManager::segmentSpeech(const std::vector<float>& samples,
                                                  const VadSegmentationConfig& config) {
  return segmentSpeech(processAudioSamples(samples), static_cast<std::int64_t>(samples.size()), config);
}

std::vector<VadSegment> VadManager::segmentSpeech(const std::vector<VadResult>& results, std::int64_t totalSamples,
                                                  const VadSegmentationConfig& config) const {
  // The detector's configured threshold is passed along as the fallback for the segmentation.
  return vad_segmentation::segmentSpeech(results, totalSamples, config, config_.defaultThreshold);
}

std::vector<std::vector<float>> VadManager::segmentSpeechAudio(const std::vector<float>& samples,
                                                               const VadSegmentationConfig& config) {
  return vad_segmentation::samplesOfSegments(samples, segmentSpeech(samples, config));
}

}  // namespace tessaro
