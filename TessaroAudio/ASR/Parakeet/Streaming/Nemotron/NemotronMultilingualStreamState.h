#pragma once
// What one multilingual stream carries from chunk to chunk: the encoder's
// caches (or its model state), the mel frames carried in front of the next
// chunk, what the look-ahead stage computed for the next chunk, the
// prediction network's state and last token. A value: copies share the arrays (the runtime's handles), so a
// chunk can work on a copy and store it back whole.

#include "platform/ml/MultiArray.h"
#include "platform/ml/State.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace tessaro {

struct NemotronMultilingualStreamState {
  NemotronMultilingualStreamState(platform::ml::MultiArray channel, platform::ml::MultiArray time,
                                  platform::ml::MultiArray length, platform::ml::MultiArray h,
                                  platform::ml::MultiArray c, std::int32_t token)
      : cacheChannel(std::move(channel)),
        cacheTime(std::move(time)),
        cacheLen(std::move(length)),
        hState(std::move(h)),
        cState(std::move(c)),
        lastToken(token) {}

  platform::ml::MultiArray cacheChannel;  // float32, the configuration's channel shape
  platform::ml::MultiArray cacheTime;     // float32, the configuration's time shape
  platform::ml::MultiArray cacheLen;      // int32 [1], 1 at the start of a stream
  // The state of a stateful encoder, used instead of the three caches.
  std::optional<platform::ml::State> encoderState;
  std::optional<platform::ml::MultiArray> melCache;
  std::optional<platform::ml::MultiArray> prefetchedEncoded;
  std::optional<platform::ml::MultiArray> prefetchedEncoderProj;
  platform::ml::MultiArray hState;  // float32 [layers, 1, hidden]
  platform::ml::MultiArray cState;
  std::int32_t lastToken = 0;
};

}  // namespace tessaro
