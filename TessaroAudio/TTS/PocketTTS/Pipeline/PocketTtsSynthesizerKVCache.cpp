// The caller-held key/value cache of the transformer models, the conditioning
// prefill and the FlowLM step.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizerLog.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsTensorFloats.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tessaro {
namespace {

namespace ml = platform::ml;
using KVCacheState = PocketTtsSynthesizer::KVCacheState;

constexpr int64_t maxLen = PocketTtsConstants::kvCacheMaxLen;
constexpr int64_t width = PocketTtsConstants::embeddingDim;
constexpr int64_t planeSize = maxLen * width;  // one layer's keys (or values)
// The most tokens one cond_prefill call takes; longer inputs are split into batches of this size.
constexpr int64_t batchRows = PocketTtsConstants::condPrefillMaxTokens;

PocketTTSError failed(const std::string& detail) { return PocketTTSError::processingFailed(detail); }

// In the split layout each layer keeps keys and values in separate arrays. The combined layout
// stacks them on a leading axis of 2, with values starting planeSize floats in, as
// kvCacheStateFromSnapshot writes them.
std::vector<int64_t> cacheShape(bool splitKV) {
  return splitKV ? std::vector<int64_t>{1, maxLen, 16, 64} : std::vector<int64_t>{2, 1, maxLen, 16, 64};
}

// Positions travel as one-element float32 arrays, so the double is narrowed to float.
ml::MultiArray positionTensor(double position) {
  ml::MultiArray array({1}, ml::DataType::float32);
  array.data<float>()[0] = float(position);
  return array;
}

// A dense copy. Contiguous storage is copied into fresh memory that is not
// zero-filled first: a session copies its voice's whole cache for every chunk.
ml::MultiArray copyOf(const ml::MultiArray& source) {
  // Strided or empty sources go through copyFrom into a new array of the same shape and type.
  if (!source.isContiguous() || source.count() == 0) {
    ml::MultiArray copy(source.shape(), source.dataType());
    copy.copyFrom(source);
    return copy;
  }
  const std::size_t bytes = std::size_t(source.count()) * ml::elementSize(source.dataType());
  // aligned_alloc needs a size that is a multiple of the alignment, so the byte count is rounded
  // up: 100 bytes allocate 128.
  void* memory = std::aligned_alloc(64, (bytes + 63) / 64 * 64);
  if (!memory) throw std::bad_alloc();
  std::memcpy(memory, source.dataPointer(), bytes);
  // Until overMemory returns, nothing owns the block, so a throw there frees it here. After that,
  // the array's deleter frees it with std::free.
  try {
    return ml::MultiArray::overMemory(memory, bytes, source.shape(), source.dataType(), {},
                                      [](void* owned) { std::free(owned); });
  } catch (...) {
    std::free(memory);
    throw;
  }
}

// Reads width floats from values at offset with no bound check; callers pass spans already checked
// to hold at least width values.
ml::MultiArray conditioningToken(std::span<const float> values, std::size_t offset) {
  ml::MultiArray token({1, 1, width}, ml::DataType::float32);
  std::memcpy(token.dataPointer(), values.data() + offset, std::size_t(width) * sizeof(float));
  return token;
}

// The layer count comes from the cache key list, and a model counts as split exactly when it names
// value-cache keys.
std::size_t layerCount(const PocketTtsLayerKeys& keys) { return keys.cacheKeys.size(); }
bool isSplit(const PocketTtsLayerKeys& keys) { return keys.vCacheKeys.has_value(); }

// The model is never handed a state with fewer layers than its keys name.
void requireLayers(const KVCacheState& state, std::size_t layers, const char* label) {
  // The usable depth is the shortest of the cache list, the position list and, when present, the
  // value-cache list.
  std::size_t held = std::min(state.caches.size(), state.positions.size());
  if (state.vCaches) held = std::min(held, state.vCaches->size());
  if (held < layers) {
    throw failed(std::string(label) + " needs a cache of " + std::to_string(layers) + " layers, the state holds " +
                 std::to_string(held));
  }
}

// Input names are a prefix plus the layer index, such as "k_cache0" and "v_cache0" or "cache0",
// with "position0". The form follows the state's vCaches, not the keys. Indexing is unchecked, so
// requireLayers must run first.
void addCacheInputs(ml::DictionaryFeatureProvider& inputs, const KVCacheState& state, std::size_t layers) {
  for (std::size_t i = 0; i < layers; ++i) {
    const std::string index = std::to_string(i);
    if (state.vCaches) {
      inputs.set("k_cache" + index, state.caches[i]);
      inputs.set("v_cache" + index, (*state.vCaches)[i]);
    } else {
      inputs.set("cache" + index, state.caches[i]);
    }
    inputs.set("position" + index, state.positions[i]);
  }
}

ml::MultiArray requireOutput(const ml::FeatureProvider& outputs, const std::string& name, const std::string& message) {
  auto array = outputs.multiArray(name);
  if (!array) throw failed(message);
  return *array;
}

// Writes layer by layer: if an output is missing partway through, the earlier layers already hold
// new arrays when the error is thrown. The state must hold at least cacheKeys.size() layers; the
// position and value key lists are read with at().
void extractCacheOutputs(const ml::FeatureProvider& outputs, KVCacheState& state, const PocketTtsLayerKeys& keys,
                         const std::string& label) {
  for (std::size_t j = 0; j < keys.cacheKeys.size(); ++j) {
    const std::string& cacheName = keys.cacheKeys[j];
    ml::MultiArray cache = requireOutput(outputs, cacheName, "Missing " + label + " cache output: " + cacheName);
    const std::string& positionName = keys.positionKeys.at(j);
    ml::MultiArray position =
        requireOutput(outputs, positionName, "Missing " + label + " position output: " + positionName);
    state.caches[j] = std::move(cache);
    state.positions[j] = std::move(position);
    if (keys.vCacheKeys) {
      const std::string& valueName = keys.vCacheKeys->at(j);
      ml::MultiArray value = requireOutput(outputs, valueName, "Missing " + label + " v-cache output: " + valueName);
      // A value output is still required when the state has no vCaches, but it is then dropped.
      if (state.vCaches) (*state.vCaches)[j] = std::move(value);
    }
  }
}

// One "cond_step" call per token.
void runCondStep(std::span<const float> token, KVCacheState& state, const ml::Model& model,
                 const PocketTtsLayerKeys& keys) {
  // No layer check happens here; callers run requireLayers before the first step.
  ml::DictionaryFeatureProvider inputs;
  inputs.set("conditioning", conditioningToken(token, 0));
  addCacheInputs(inputs, state, layerCount(keys));
  const auto outputs = model.prediction(inputs);
  extractCacheOutputs(outputs, state, keys, "cond_step");
}

// Longer embeddings pass, and later code reads only their first width values.
void requireTokenWidth(std::size_t count, const std::string& what) {
  if (count < std::size_t(width)) {
    throw failed(what + " has " + std::to_string(count) + " values, expected " + std::to_string(width));
  }
}

}  // namespace

// Every layer starts at position 0, and in split form each layer also gets its own value array.
KVCacheState PocketTtsSynthesizer::emptyKVCacheState(int layers, bool splitKV) {
  KVCacheState state;
  if (splitKV) state.vCaches.emplace();
  for (int i = 0; i < layers; ++i) {
    state.caches.push_back(ml::MultiArray(cacheShape(splitKV), ml::DataType::float32));
    if (splitKV) state.vCaches->push_back(ml::MultiArray(cacheShape(true), ml::DataType::float32));
    state.positions.push_back(positionTensor(0));
  }
  return state;
}

// Each snapshot layer holds cacheSeqLen rows of keys followed by as many rows of values. With
// cacheSeqLen 3 a layer must hold 6 * width floats: the first 3 * width go to the start of the key
// plane and the rest to the start of the value plane. Cache memory past those rows is left as the
// constructor leaves it.
KVCacheState PocketTtsSynthesizer::kvCacheStateFromSnapshot(const PocketTtsVoiceCacheSnapshot& snapshot, int layers,
                                                            bool splitKV) {
  if (snapshot.layers.size() != std::size_t(layers)) {
    throw failed("voice snapshot layer count " + std::to_string(snapshot.layers.size()) + " != model layer count " +
                 std::to_string(layers));
  }
  const int64_t positions = snapshot.cacheSeqLen;
  if (positions > maxLen) {
    throw failed("voice snapshot seqLen " + std::to_string(positions) + " exceeds model capacity " +
                 std::to_string(maxLen));
  }
  // A negative cacheSeqLen counts as zero, so every layer must then be empty and nothing is
  // copied.
  const int64_t half = std::max<int64_t>(positions, 0) * width;
  KVCacheState state;
  if (splitKV) state.vCaches.emplace();
  for (std::size_t i = 0; i < snapshot.layers.size(); ++i) {
    const auto& layer = snapshot.layers[i];
    if (int64_t(layer.cache.size()) != 2 * half) {
      throw failed("voice snapshot layer " + std::to_string(i) + " has " + std::to_string(layer.cache.size()) +
                   " floats, expected " + std::to_string(2 * half));
    }
    const auto bytes = std::size_t(half) * sizeof(float);
    ml::MultiArray cache = ml::MultiArray(cacheShape(splitKV), ml::DataType::float32);
    if (half > 0) std::memcpy(cache.data<float>(), layer.cache.data(), bytes);
    if (splitKV) {
      ml::MultiArray values = ml::MultiArray(cacheShape(true), ml::DataType::float32);
      if (half > 0) std::memcpy(values.data<float>(), layer.cache.data() + half, bytes);
      state.vCaches->push_back(std::move(values));
    } else if (half > 0) {
      std::memcpy(cache.data<float>() + planeSize, layer.cache.data() + half, bytes);
    }
    state.caches.push_back(std::move(cache));
    // Each layer's position comes from its own offset, not from cacheSeqLen.
    state.positions.push_back(positionTensor(double(layer.offset)));
  }
  return state;
}

// Every cache, value cache and position goes through copyOf, so the copy shares no storage with
// the source.
KVCacheState PocketTtsSynthesizer::cloneKVCacheState(const KVCacheState& state) {
  KVCacheState copy;
  copy.caches.reserve(state.caches.size());
  for (const auto& cache : state.caches) copy.caches.push_back(copyOf(cache));
  if (state.vCaches) {
    copy.vCaches.emplace();
    copy.vCaches->reserve(state.vCaches->size());
    for (const auto& cache : *state.vCaches) copy.vCaches->push_back(copyOf(cache));
  }
  copy.positions.reserve(state.positions.size());
  for (const auto& position : state.positions) copy.positions.push_back(copyOf(position));
  return copy;
}

// Feeds the tokens in batches of batchRows. Each call gets a full {1, batchRows, width} array plus
// valid_len, the number of real rows in it. With tokenCount 2 * batchRows + 5, the calls carry
// batchRows, batchRows, then 5 rows. Caches and positions are replaced after each call, so each
// batch continues from the last.
void PocketTtsSynthesizer::runCondPrefill(std::span<const float> flatConditioning, int tokenCount,
                                          KVCacheState& state, const ml::Model& model,
                                          const PocketTtsLayerKeys& layerKeys) {
  // A zero or negative count makes no call and leaves the state as it is.
  if (tokenCount < 1) return;
  const std::size_t layers = layerCount(layerKeys);
  requireLayers(state, layers, "cond_prefill");
  for (int64_t offset = 0; offset < tokenCount;) {
    const int64_t batch = std::min<int64_t>(batchRows, tokenCount - offset);
    ml::MultiArray conditioning({1, batchRows, width}, ml::DataType::float32);
    const auto from = std::size_t(offset * width);
    // The copy is clipped to what flatConditioning holds. Rows it lacks, and rows past batch, stay
    // as the array was constructed.
    if (from < flatConditioning.size()) {
      const std::size_t count = std::min(std::size_t(batch * width), flatConditioning.size() - from);
      std::memcpy(conditioning.dataPointer(), flatConditioning.data() + from, count * sizeof(float));
    }
    ml::DictionaryFeatureProvider inputs;
    inputs.set("conditioning", conditioning);
    inputs.set("valid_len", positionTensor(double(batch)));
    addCacheInputs(inputs, state, layers);
    const auto outputs = model.prediction(inputs);
    extractCacheOutputs(outputs, state, layerKeys, "cond_prefill");
    offset += batch;
  }
}

// Sends one sequence frame with the caches and returns the transformer output and the first value
// of the EOS logit. Caches are replaced only after both outputs are read, so a missing output
// leaves the state unchanged.
PocketTtsSynthesizer::FlowLMStepResult PocketTtsSynthesizer::runFlowLMStep(const ml::MultiArray& sequence,
                                                                           const ml::MultiArray& bosEmb,
                                                                           KVCacheState& state, const ml::Model& model,
                                                                           const PocketTtsLayerKeys& layerKeys) {
  if (!layerKeys.transformerOut || !layerKeys.eosLogit) {
    throw failed("flowlm_step layer keys missing transformer/eos outputs");
  }
  const std::size_t layers = layerCount(layerKeys);
  requireLayers(state, layers, "flowlm_step");
  ml::DictionaryFeatureProvider inputs;
  inputs.set("sequence", sequence);
  // bos_emb is passed only to models without value-cache keys.
  if (!isSplit(layerKeys)) inputs.set("bos_emb", bosEmb);
  addCacheInputs(inputs, state, layers);
  const auto outputs = model.prediction(inputs);
  FlowLMStepResult result{requireOutput(outputs, *layerKeys.transformerOut, "Missing flowlm_step transformer output"),
                          0.0f};
  const ml::MultiArray eos = requireOutput(outputs, *layerKeys.eosLogit, "Missing flowlm_step EOS logit");
  result.eosLogit = readLogicalFloats(eos, 1, "flowlm_step EOS logit")[0];
  extractCacheOutputs(outputs, state, layerKeys, "flowlm_step");
  return result;
}

// Every embedding is checked before any model call. The batched path runs only when it is asked
// for and prefill keys exist; otherwise each token gets its own cond_step call.
void PocketTtsSynthesizer::prefillText(const std::vector<std::vector<float>>& textEmbeddings, KVCacheState& state,
                                       const ml::Model& model, const PocketTtsLayerKeys& layerKeys,
                                       const ml::Model& prefillModel,
                                       const std::optional<PocketTtsLayerKeys>& prefillLayerKeys, bool useFastPrefill) {
  if (textEmbeddings.empty()) return;
  for (std::size_t i = 0; i < textEmbeddings.size(); ++i) {
    requireTokenWidth(textEmbeddings[i].size(), "text embedding " + std::to_string(i));
  }
  if (useFastPrefill && prefillLayerKeys) {
    std::vector<float> flat;
    flat.reserve(textEmbeddings.size() * std::size_t(width));
    // Each embedding adds exactly width floats, so flat holds tokens * width values.
    for (const auto& embedding : textEmbeddings) flat.insert(flat.end(), embedding.begin(), embedding.begin() + width);
    runCondPrefill(flat, int(textEmbeddings.size()), state, prefillModel, *prefillLayerKeys);
  } else {
    requireLayers(state, layerCount(layerKeys), "cond_step");
    for (const auto& embedding : textEmbeddings) runCondStep(embedding, state, model, layerKeys);
  }
}

// Builds a cache in a fixed order. It starts from the voice's snapshot or an empty state. Then,
// only without a snapshot, it writes the BOS-before-voice token and promptLength prompt frames.
// The text comes last. Layer count and split form come from the step model's keys.
KVCacheState PocketTtsSynthesizer::prefillKVCache(const PocketTtsVoiceData& voiceData,
                                                  const std::vector<std::vector<float>>& textEmbeddings,
                                                  const std::optional<std::vector<float>>& bosBeforeVoice,
                                                  const ml::Model& model, const PocketTtsLayerKeys& layerKeys,
                                                  const ml::Model& prefillModel,
                                                  const std::optional<PocketTtsLayerKeys>& prefillLayerKeys,
                                                  bool useFastPrefill) {
  const int layers = int(layerCount(layerKeys));
  const bool split = isSplit(layerKeys);
  const bool fast = useFastPrefill && prefillLayerKeys.has_value();
  const int64_t promptLength = voiceData.promptLength;
  // With a snapshot the prompt is not written again. A promptLength below 1 writes no prompt.
  const bool writesPrompt = !voiceData.cacheSnapshot && promptLength >= 1;

  // Everything is checked before the first model call.
  for (std::size_t i = 0; i < textEmbeddings.size(); ++i) {
    requireTokenWidth(textEmbeddings[i].size(), "text embedding " + std::to_string(i));
  }
  if (writesPrompt) {
    if (!bosBeforeVoice) {
      throw failed("PocketTTS v1 cloned-voice prefill requires bos_before_voice constant. Re-download the language "
                   "pack to get constants_bin/bos_before_voice.bin.");
    }
    if (bosBeforeVoice->size() != std::size_t(width)) {
      throw failed("bos_before_voice has " + std::to_string(bosBeforeVoice->size()) + " floats, expected " +
                   std::to_string(width));
    }
    if (int64_t(voiceData.audioPrompt.size()) < promptLength * width) {
      throw failed("voice prompt has " + std::to_string(voiceData.audioPrompt.size()) + " values, expected " +
                   std::to_string(promptLength * width) + " for " + std::to_string(promptLength) + " frames");
    }
  }

  // A snapshot that does not match the model also throws here, still before any model call.
  KVCacheState state = voiceData.cacheSnapshot ? kvCacheStateFromSnapshot(*voiceData.cacheSnapshot, layers, split)
                                               : emptyKVCacheState(layers, split);
  if (fast) {
    requireLayers(state, layerCount(*prefillLayerKeys), "cond_prefill");
  }
  if (writesPrompt) {
    const std::span<const float> prompt(voiceData.audioPrompt.data(), std::size_t(promptLength * width));
    if (fast) {
      std::vector<float> flat;
      // The BOS token leads the prompt in a single batch, so promptLength 4 sends 5 tokens.
      flat.reserve(std::size_t((promptLength + 1) * width));
      flat.insert(flat.end(), bosBeforeVoice->begin(), bosBeforeVoice->end());
      flat.insert(flat.end(), prompt.begin(), prompt.end());
      runCondPrefill(flat, int(promptLength + 1), state, prefillModel, *prefillLayerKeys);
    } else {
      requireLayers(state, std::size_t(layers), "cond_step");
      runCondStep(*bosBeforeVoice, state, model, layerKeys);
      // Each subspan starts k frames in and runs to the prompt's end; runCondStep reads only its
      // first width values.
      for (int64_t k = 0; k < promptLength; ++k) runCondStep(prompt.subspan(std::size_t(k * width)), state, model, layerKeys);
    }
  }

  // prefillText checks the embeddings again and makes the same choice between the batched and
  // per-token paths.
  prefillText(textEmbeddings, state, model, layerKeys, prefillModel, prefillLayerKeys, useFastPrefill);

  // The logged position is layer 0's, and a non-finite value is logged as 0.
  const double position = state.positions.empty() ? 0.0 : state.positions[0].value(0);
  pocketTtsSynthesizerLogger().info("KV cache prefilled to position " +
                                    std::to_string(int64_t(std::isfinite(position) ? std::trunc(position) : 0.0)));
  return state;
}

// Gathers from the store what one chunk's frame loop needs. The cond prefill model is used only
// when the store has one and its layer keys exist; otherwise condPrefillModel repeats the cond
// step model. createBosEmbedding throws if the constants hold fewer than latentDim BOS values.
PocketTtsSynthesizer::KVPath PocketTtsSynthesizer::kvPath(PocketTtsModelStore& store) {
  auto constants = store.constants();
  auto condModel = store.condStep();
  auto stepModel = store.flowlmStep();
  auto flowModel = store.flowDecoder();
  auto mimiModel = store.mimiDecoder();
  auto condLayerKeys = store.condStepLayerKeys();
  auto condPrefillLayerKeys = store.condPrefillStepLayerKeys();
  const bool useCondPrefill = store.hasCondPrefill() && condPrefillLayerKeys.has_value();
  auto condPrefillModel = useCondPrefill ? store.condPrefill() : condModel;
  auto flowlmLayerKeys = store.flowLMStepLayerKeys();
  auto mimiKeys = store.mimiDecoderKeys();
  auto mimiState = loadMimiInitialState(store.repoDir(), mimiKeys);
  auto bosEmb = createBosEmbedding(constants->bosEmbedding);
  return KVPath{
      .constants = std::move(constants),
      .condModel = std::move(condModel),
      .condPrefillModel = std::move(condPrefillModel),
      .useCondPrefill = useCondPrefill,
      .stepModel = std::move(stepModel),
      .flowModel = std::move(flowModel),
      .mimiModel = std::move(mimiModel),
      .condLayerKeys = std::move(condLayerKeys),
      .condPrefillLayerKeys = std::move(condPrefillLayerKeys),
      .flowlmLayerKeys = std::move(flowlmLayerKeys),
      .mimiKeys = std::move(mimiKeys),
      .mimiState = std::move(mimiState),
      .bosEmb = std::move(bosEmb),
  };
}

}  // namespace tessaro
