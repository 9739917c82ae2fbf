#pragma once
// One window's local speaker with the global speaker it was assigned to, with
// its JSON form.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tessaro {

struct ChunkEmbedding {
  // "S" followed by the cluster number from 1.
  std::string speakerId;
  int64_t chunkIndex = 0;
  // Local speaker slot within the window.
  int64_t speakerIndex = 0;
  double startTimeSeconds = 0;
  double endTimeSeconds = 0;
  std::vector<float> embedding256;
  // Its PLDA projection.
  std::vector<double> rho128;

  // An object with the seven keys in field order.
  nlohmann::ordered_json toJSON() const;
  // Requires all seven keys with their types (other keys are ignored); throws
  // nlohmann::json's error otherwise.
  static ChunkEmbedding fromJSON(const nlohmann::ordered_json& json);

  bool operator==(const ChunkEmbedding&) const = default;
};

}  // namespace tessaro
