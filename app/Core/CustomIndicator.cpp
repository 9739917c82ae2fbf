/*
 * Converts a CustomIndicator to and from its JSON record. Each key's type is checked while
 * reading, so a bad record throws a nlohmann::json exception instead of yielding a partly filled
 * value.
 */
#include "app/Core/CustomIndicator.h"

#include <cmath>
#include <limits>
#include <optional>

namespace tolvane {

using Json = nlohmann::ordered_json;

namespace {

// A whole number that fits 64 signed bits; 3.0 counts as 3, 3.5 and true do not.
std::optional<std::int64_t> integerValue(const Json& value) {
  // Unsigned values above the int64 maximum are rejected rather than wrapped to negative numbers.
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(unsignedValue);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // A float must be whole and lie within the signed 64-bit range, with its upper bound excluded:
    // 3.0 becomes 3, and 1e19 is rejected.
    if (std::trunc(number) != number || number < -9.2233720368547758e18 || number >= 9.2233720368547758e18)
      return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

}  // namespace

Json CustomIndicator::toJSON() const {
  Json json = Json::object();
  json["id"] = id.uuidString();
  json["displayName"] = displayName;
  json["frameCount"] = frameCount;
  json["fps"] = fps;
  json["aspectRatio"] = aspectRatio;
  return json;
}

CustomIndicator CustomIndicator::fromJSON(const Json& json) {
  // at throws when a key is missing, and get<std::string> throws when id or displayName is not a
  // string. The checks run in the order id, frameCount, fps and aspectRatio, then displayName.
  const Json& idText = json.at("id");
  const auto id = platform::UUID::parse(idText.get<std::string>());
  if (!id) throw Json::other_error::create(501, "\"id\" is not a UUID", &idText);
  const auto frameCount = integerValue(json.at("frameCount"));
  if (!frameCount) throw Json::type_error::create(302, "\"frameCount\" must be an integer", &json);
  const Json& fps = json.at("fps");
  const Json& aspectRatio = json.at("aspectRatio");
  // fps and aspectRatio accept any JSON number, integers included, and are read as double.
  if (!fps.is_number() || !aspectRatio.is_number())
    throw Json::type_error::create(302, "\"fps\" and \"aspectRatio\" must be numbers", &json);
  return CustomIndicator{*id, json.at("displayName").get<std::string>(), *frameCount,
                         fps.get<double>(), aspectRatio.get<double>()};
}

}  // namespace tolvane
