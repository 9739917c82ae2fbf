/*
 * Checks that a CustomIndicator writes its five fields to JSON in a fixed key order and reads back
 * equal. A whole-number frame count written as a decimal is accepted. Every field is required and
 * type-checked, so a wrong type or a missing key throws a JSON exception.
 */
#include "app/Core/CustomIndicator.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Json = nlohmann::ordered_json;

TEST(CustomIndicatorTest, JsonRoundTripAndRequiredKeys) {
  const CustomIndicator cat{*platform::UUID::parse("0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0"), "Cat", 12, 24.5, 1.25};
  const Json json = cat.toJSON();
  EXPECT_EQ(json.dump(),
            R"({"id":"0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0","displayName":"Cat","frameCount":12,"fps":24.5,"aspectRatio":1.25})");
  EXPECT_EQ(CustomIndicator::fromJSON(json), cat);

  Json integral = json;
  integral["frameCount"] = 12.0;  // a whole number written as a decimal still counts
  EXPECT_EQ(CustomIndicator::fromJSON(integral), cat);

  // Each entry gives a field a value of the wrong kind; the loop tries that value and also deletes
  // the key, expecting both to throw.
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
