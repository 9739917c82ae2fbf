#pragma once
// A PocketTTS voice: either a ready key/value cache snapshot (the voices that
// come with a language pack) or an audio prompt of conditioning tokens (a
// cloned voice). Immutable values, shared by copy.

#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro {

struct PocketTtsVoiceCacheSnapshot {
  struct LayerCache {
    // Shape [2, 1, T, 16, 64], row-major: keys first, then values.
    std::vector<float> cache;
    // The layer's position as stored in the file.
    int64_t offset = 0;
  };
  // One per transformer layer, in layer order.
  std::vector<LayerCache> layers;
  // T, the same in every layer.
  int cacheSeqLen = 0;
};

struct PocketTtsVoiceData {
  // Conditioning tokens back to back, embeddingDim values each; empty for a snapshot voice.
  std::vector<float> audioPrompt;
  // Tokens in audioPrompt; 0 for a snapshot voice.
  int promptLength = 0;
  // Present for a snapshot voice, absent for a prompt voice.
  std::optional<PocketTtsVoiceCacheSnapshot> cacheSnapshot;
};

}  // namespace tessaro
