#pragma once
// Generation on the stateful placement: one model whose two functions,
// "prefill" and "generate", work on one model-held state holding every
// layer's key and value cache (k_cache<i>, v_cache<i>: 512 positions × 1024
// half-precision values, position-major). The engine owns that state for one
// session, keeps the cache position, resets the state to zero or to a
// half-precision snapshot, captures it, prefills conditioning in batches and
// generates one latent per call (the generate function also runs the flow).
//
// One operation runs at a time: every instance operation holds the engine's
// lock, so calls from several threads are taken one after another. The static
// operations touch no engine.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsStateModels.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceData.h"
#include "platform/ml/State.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class PocketTtsStateEngine {
public:
  // The state's caches as half-precision bit patterns, in row-major order.
  struct Fp16Snapshot {
    // One list per layer: the contents of k_cache<i>, and of v_cache<i>.
    std::vector<std::vector<uint16_t>> kBuffers;
    std::vector<std::vector<uint16_t>> vBuffers;
    // The engine position that goes with these contents.
    float position = 0;

    bool operator==(const Fp16Snapshot&) const = default;
  };

  // A state buffer or model output that does not fit. what() names the case's
  // buffer or output and its values.
  class StateError : public std::runtime_error {
  public:
    enum class Kind { stateBufferMismatch, unsupportedStateLayout, missingOutput };

    // "state buffer k_cache0 holds 1000 elements, expected 524288"
    static StateError stateBufferMismatch(const std::string& name, int64_t expected, int64_t actual);
    // A snapshot with fewer buffer lists than the engine has layers;
    // `name` is the first buffer it has nothing for.
    static StateError missingSnapshotBuffers(const std::string& name, int64_t expected, int64_t actual);
    // "state buffer k_cache0 holds float32 elements, expected float16"
    static StateError unsupportedElementType(const std::string& name, std::string_view elementType);
    // A non-contiguous buffer that is not four-dimensional.
    static StateError unsupportedStrides(const std::string& name, std::size_t rank);
    // "state model output is_eos is missing"
    static StateError missingOutput(const std::string& name);

    Kind kind() const { return kind_; }
    // The buffer's or output's name.
    const std::string& name() const { return name_; }
    int64_t expected() const { return expected_; }
    int64_t actual() const { return actual_; }

  private:
    StateError(Kind kind, const std::string& message, std::string name, int64_t expected = 0, int64_t actual = 0)
        : std::runtime_error(message), kind_(kind), name_(std::move(name)), expected_(expected), actual_(actual) {}
    Kind kind_;
    std::string name_;
    int64_t expected_;
    int64_t actual_;
  };

  struct Frame {
    std::vector<float> latent;  // 32 values
    float eosLogit = 0;
  };

  // Elements of one cache buffer: 512 positions × 1024 values.
  static constexpr int64_t bufferElements = 512 * 1024;

  // Makes the model state at once (from the generate function); position 0.
  PocketTtsStateEngine(PocketTtsStateModels models, int layers);
  PocketTtsStateEngine(const PocketTtsStateEngine&) = delete;
  PocketTtsStateEngine& operator=(const PocketTtsStateEngine&) = delete;

  int layers() const { return layers_; }
  float position() const;

  // Writes the snapshot into every buffer, then takes its position. Stops at
  // the first buffer that does not fit, with the earlier layers written and
  // the position unchanged; a snapshot with fewer lists than layers is
  // refused before anything is written. Lists past the layer count are ignored.
  void reset(const Fp16Snapshot& snapshot);
  // Zeros into every buffer, then position 0; stops as reset does.
  void resetToZero();
  // Every buffer's contents and the position; the engine is unchanged.
  Fp16Snapshot captureSnapshot() const;
  // Runs "prefill" over `tokenCount` conditioning rows of 1024 floats (missing
  // rows count as zeros), up to 256 rows per call. Nothing runs below one token.
  void prefill(std::span<const float> flatConditioning, int tokenCount);
  // Runs "generate" once on the previous latent (or start latent) and the
  // flow's initial noise (the first 32 values of each); the position moves on
  // by one only when the call gave both outputs.
  Frame generateFrame(std::span<const float> sequence, std::span<const float> noise);

  // A float32 voice cache snapshot as half precision: keys into the first
  // cacheSeqLen × 1024 elements of each k buffer, values likewise, the rest
  // zero; the position is the first layer's offset. Throws
  // PocketTTSError::processingFailed when it does not fit `layers` layers of
  // 512 positions.
  static Fp16Snapshot fp16Snapshot(const PocketTtsVoiceCacheSnapshot& snapshot, int layers);
  // Throws StateError when the buffer is not float16 or holds other than
  // `expectedCount` elements.
  static void validateBuffer(const platform::ml::MultiArray& buffer, const std::string& name, int64_t expectedCount);
  // Whether the strides are the row-major dense ones of the shape.
  static bool isContiguous(std::span<const int64_t> shape, std::span<const int64_t> strides);

private:
  void writeStateBuffer(std::span<const uint16_t> values, const std::string& name);
  std::vector<uint16_t> readStateBuffer(const std::string& name) const;
  void requireSnapshotLists(const Fp16Snapshot& snapshot) const;

  PocketTtsStateModels models_;
  mutable std::mutex mutex_;
  platform::ml::State state_;
  int layers_;
  float position_ = 0;
};

}  // namespace tessaro
