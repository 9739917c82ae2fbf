#include "app/Core/CustomIndicator.h"

#include <gtest/gtest.h>

#include <set>

namespace tolvane {
namespace {

using Json = nlohmann::ordered_json;

TEST(UUIDTest, ParsesEitherCaseAndWritesUpperCase) {
  const auto id = UUID::parse("0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0");
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->uuidString(), "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0");
  EXPECT_EQ(UUID::parse(id->uuidString()), id);
  for (const char* bad : {"", "0F1E2D3C4B5A49688776A5B4C3D2E1F0", "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F", "{0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0}",
                          "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1FG", "0F1E2D3C+4B5A-4968-8776-A5B4C3D2E1F0"})
    EXPECT_FALSE(UUID::parse(bad).has_value()) << bad;
}

TEST(UUIDTest, RandomIdentifiersAreVersionFourAndDistinct) {
  std::set<UUID> seen;
  for (int i = 0; i < 64; ++i) {
    const UUID id = UUID::random();
    EXPECT_EQ(id.uuidString()[14], '4');
    EXPECT_NE(std::string("89AB").find(id.uuidString()[19]), std::string::npos);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(CustomIndicatorTest, JsonRoundTripAndRequiredKeys) {
  const CustomIndicator cat{*UUID::parse("0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0"), "Cat", 12, 24.5, 1.25};
  const Json json = cat.toJSON();
  EXPECT_EQ(json.dump(),
            R"({"id":"0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0","displayName":"Cat","frameCount":12,"fps":24.5,"aspectRatio":1.25})");
  EXPECT_EQ(CustomIndicator::fromJSON(json), cat);

  Json integral = json;
  integral["frameCount"] = 12.0;  // a whole number written as a decimal still counts
  EXPECT_EQ(CustomIndicator::fromJSON(integral), cat);

  const std::vector<std::pair<const char*, Json>> broken = {
      {"id", "not-a-uuid"}, {"id", 5},          {"displayName", nullptr}, {"frameCount", 2.5},
      {"frameCount", true}, {"frameCount", "3"}, {"fps", "24"},          {"fps", false},
      {"aspectRatio", Json::array()}};
  for (const auto& [key, value] : broken) {
    Json bad = json;
    bad[key] = value;
    EXPECT_THROW(CustomIndicator::fromJSON(bad), nlohmann::json::exception) << key << " = " << value.dump();
    Json missing = json;
    missing.erase(key);
    EXPECT_THROW(CustomIndicator::fromJSON(missing), nlohmann::json::exception) << "without " << key;
  }
}

}  // namespace
}  // namespace tolvane
