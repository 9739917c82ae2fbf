#pragma once
// The caller's optional exact, minimum and maximum speaker counts turned into
// one consistent pair of bounds for the embeddings at hand.

#include <cstdint>
#include <optional>

namespace tessaro {

struct SpeakerCountConstraints {
  // Present only when the bounds pin one count.
  std::optional<int64_t> numSpeakers;
  int64_t minSpeakers = 1;
  int64_t maxSpeakers = 1;

  // Both bounds end within [1, numEmbeddings] (1 when there are none); a
  // minimum above the maximum is lowered to it with a warning. Thread-safe.
  static SpeakerCountConstraints resolve(int64_t numEmbeddings, std::optional<int64_t> numSpeakers = std::nullopt,
                                         std::optional<int64_t> minSpeakers = std::nullopt,
                                         std::optional<int64_t> maxSpeakers = std::nullopt);

  bool operator==(const SpeakerCountConstraints&) const = default;
};

}  // namespace tessaro
