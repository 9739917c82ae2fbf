#pragma once
// What an LS-EEND model says about itself: chunk geometry, mel front end and
// the sizes of its recurrent state. Stored as snake_case JSON under the
// creator metadata key "config" of the model.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tessaro {

struct LSEENDMetadata {
  int64_t chunkSize = 0;            // output frames per model call
  float frameDurationSeconds = 0;   // of one output frame
  int64_t maxSpeakers = 0;          // slots in the probability output
  int64_t sampleRate = 0;
  int64_t maxNspks = 0;             // speaker dimension of the decoder cache
  int64_t hopLength = 0;            // mel hop in samples
  int64_t winLength = 0;            // mel window in samples
  int64_t nMels = 0;
  int64_t contextSize = 0;          // mel frames of context on each side of a chunk
  int64_t subsampling = 0;          // mel frames per output frame
  int64_t convDelay = 0;            // output frames of encoder convolution delay
  int64_t nUnits = 0;
  int64_t nHeads = 0;
  int64_t encNLayers = 0;
  int64_t decNLayers = 0;
  int64_t convKernelSize = 0;

  // Mel frames one model call consumes.
  int64_t melFrames() const { return (chunkSize - 1) * subsampling + 2 * contextSize + 1; }
  // The smallest power of two not below winLength.
  int64_t nFFT() const;
  int64_t headDim() const { return nUnits / nHeads; }

  // Decodes the JSON text: every key in snake_case (a key without
  // underscores as it stands), all sixteen required, integers where the
  // field is an integer. Throws nlohmann::json's parse_error, out_of_range
  // (a missing key) or type_error (a mistyped value).
  static LSEENDMetadata decode(const std::string& json);
  // The sixteen fields under their own names, in declaration order.
  nlohmann::ordered_json encode() const;

  // Throws LSEENDError::initializationFailed naming the first field that
  // cannot describe a model: a size below 1 (delay and context below 0), a
  // frame duration that is not positive and finite, fewer units than heads,
  // or shapes whose element counts do not fit 64 bits.
  void validate() const;

  bool operator==(const LSEENDMetadata&) const = default;
};

}  // namespace tessaro
