/*
 * Tests of reading and writing identifiers in the hyphenated 8-4-4-4-12 hex form, and of random
 * ones.
 */
#include "platform/core/UUID.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

TEST(UUIDTest, ParsesEitherCaseAndWritesUpperCase) {
  const auto id = UUID::parse("0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0");
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->uuidString(), "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0");
  EXPECT_EQ(UUID::parse(id->uuidString()), id);
  // Refused: empty text, missing hyphens, a digit short, braces, a non-hex digit and a wrong
  // separator.
  for (const char* bad : {"", "0F1E2D3C4B5A49688776A5B4C3D2E1F0", "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F", "{0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0}",
                          "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1FG", "0F1E2D3C+4B5A-4968-8776-A5B4C3D2E1F0"})
    EXPECT_FALSE(UUID::parse(bad).has_value()) << bad;
}

TEST(UUIDTest, RandomIdentifiersAreVersionFourAndDistinct) {
  std::set<UUID> seen;
  for (int i = 0; i < 64; ++i) {
    const UUID id = UUID::random();
    // Index 14 holds the version digit and index 19 the variant digit, which must be 8, 9, A or B.
    EXPECT_EQ(id.uuidString()[14], '4');
    EXPECT_NE(std::string("89AB").find(id.uuidString()[19]), std::string::npos);
    seen.insert(id);
  }
  // All 64 draws are distinct in the set.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace platform
