#pragma once
// The two model files of the chunked diarizer interface.

#include <string>

namespace tessaro {

struct ModelPaths {
  std::string segmentationPath;
  std::string embeddingPath;

  bool operator==(const ModelPaths&) const = default;
};

}  // namespace tessaro
