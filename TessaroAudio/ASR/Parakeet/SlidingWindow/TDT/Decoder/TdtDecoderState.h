#pragma once
// The memory of the transducer's prediction network between decoder steps and
// between windows of one recording, with the last token and the bookkeeping
// the decoding loop carries from one window to the next.
//
// Copies share the two arrays: reset() writes zeros that every copy sees,
// while update(from:) rebinds only the copy it is called on. Not synchronised:
// every concurrent decode owns its own state.

#include "platform/ml/FeatureProvider.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <optional>

namespace tessaro {

struct TdtDecoderState {
  static constexpr int64_t hiddenSize = 640;

  // Zeroed [decoderLayers, 1, 640] float32 arrays in aligned memory. Throws
  // the allocator's error (std::bad_alloc, ANEMemoryError or MLError);
  // nothing stays allocated then.
  explicit TdtDecoderState(int64_t decoderLayers);

  // The same, for the callers that build one state per chunk. An allocation
  // failure is thrown like the constructor's: it never stops the process.
  static TdtDecoderState make(int64_t decoderLayers);

  // Zeroes both arrays in place and forgets the token, the cached projection
  // and the carried advance.
  void reset();

  // Takes the arrays "h_out" and "c_out" of a prediction-network output; a
  // missing one leaves its field unchanged. No data is copied.
  void update(const platform::ml::FeatureProvider& outputs);

  platform::ml::MultiArray hiddenState;
  platform::ml::MultiArray cellState;
  std::optional<int64_t> lastToken;
  // The prediction network's projection of lastToken, when cached.
  std::optional<platform::ml::MultiArray> predictorOutput;
  // Where the previous window's decoding ended relative to its length, in
  // encoder frames; absent after the last window.
  std::optional<int64_t> timeJump;
};

}  // namespace tessaro
