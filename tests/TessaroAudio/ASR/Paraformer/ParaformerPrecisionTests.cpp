// Precision names and the files each precision selects.

#include "TessaroAudio/ASR/Paraformer/ParaformerPrecision.h"

#include <gtest/gtest.h>

using namespace tessaro;

// Precision names parse only by exact, case-sensitive match.
TEST(ParaformerPrecisionTests, RawValuesMatchExactly) {
  EXPECT_EQ(paraformerPrecisionFromRawValue("int8"), ParaformerPrecision::int8);
  EXPECT_EQ(paraformerPrecisionFromRawValue("fp16"), ParaformerPrecision::fp16);
  // Wrong case, a trailing space, the empty string and the unlisted "fp32" all give nullopt rather
  // than a nearest match.
  for (const char* raw : {"INT8", "Fp16", "fp32", "", "int8 "})
    EXPECT_EQ(paraformerPrecisionFromRawValue(raw), std::nullopt) << raw;
  EXPECT_EQ(rawValue(ParaformerPrecision::int8), "int8");
  // Only the int8 file names carry a suffix; fp16 uses the bare decoder name.
  EXPECT_EQ(encoderFileName(ParaformerPrecision::int8), "ParaformerEncoder_int8");
  EXPECT_EQ(decoderFileName(ParaformerPrecision::fp16), "ParaformerDecoder");
}
