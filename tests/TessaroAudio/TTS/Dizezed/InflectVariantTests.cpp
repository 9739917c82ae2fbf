/*
 * Pins the InflectVariant mapping: raw values parse case-sensitively, each variant maps to a
 * subdirectory and a repository folder name, and micro comes first in allCases.
 */
#include "TessaroAudio/TTS/Dizezed/InflectVariant.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(InflectVariantTest, RawValuesFoldersAndRepositories) {
  EXPECT_EQ(InflectVariants::fromRawValue("nano"), InflectVariant::nano);
  EXPECT_EQ(InflectVariants::fromRawValue("micro"), InflectVariant::micro);
  EXPECT_EQ(InflectVariants::fromRawValue("Nano"), std::nullopt);
  EXPECT_EQ(InflectVariants::subdirectory(InflectVariant::nano), "nano");
  EXPECT_EQ(folderName(InflectVariants::repo(InflectVariant::micro)), "inflect-v2-coreml/micro");
  EXPECT_EQ(folderName(InflectVariants::repo(InflectVariant::nano)), "inflect-v2-coreml/nano");
  EXPECT_EQ(InflectVariants::allCases.front(), InflectVariant::micro);
}

}  // namespace
}  // namespace tessaro
