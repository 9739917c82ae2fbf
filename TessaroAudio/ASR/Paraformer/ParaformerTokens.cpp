/*
 * Turns the Paraformer decoder's logits into one chosen id per position. A float32 or float16
 * array whose vocabulary axis is contiguous goes straight to the shared per-frame argmax; any
 * other array is first copied into a dense float32 array. isControl lets callers drop the ids that
 * carry no text.
 */
#include "TessaroAudio/ASR/Paraformer/ParaformerTokens.h"

#include "TessaroAudio/ASR/Paraformer/ParaformerConfig.h"
#include "TessaroAudio/ASR/Shared/LogitsArgmax.h"

namespace tessaro::ParaformerTokens {

namespace ml = platform::ml;

std::vector<int64_t> argmaxIds(const ml::MultiArray& logits, int64_t tokenCount) {
  // Only a rank-3 float32 or float16 array whose last axis has stride 1 skips the copy.
  const bool direct = (logits.dataType() == ml::DataType::float32 || logits.dataType() == ml::DataType::float16) &&
                      logits.rank() == 3 && logits.strides()[2] == 1;
  if (direct) return LogitsArgmax::argmaxPerFrame(logits, tokenCount);
  // Another element type or a strided vocabulary axis: a dense float32 copy.
  ml::MultiArray dense(logits.shape(), ml::DataType::float32);
  dense.copyFrom(logits);
  return LogitsArgmax::argmaxPerFrame(dense, tokenCount);
}

bool isControl(int64_t id) {
  return id == ParaformerConfig::blankId || id == ParaformerConfig::sosId || id == ParaformerConfig::eosId;
}

}  // namespace tessaro::ParaformerTokens
