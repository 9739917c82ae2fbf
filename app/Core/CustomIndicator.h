#pragma once
// One indicator the user imported: a sequence of frames kept in its own folder,
// named by the identifier. Stored inside the settings record as
// {"id": "<UUID>", "displayName", "frameCount", "fps", "aspectRatio"}.

#include "platform/core/UUID.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tolvane {

struct CustomIndicator {
  platform::UUID id;
  std::string displayName;
  std::int64_t frameCount = 0;
  double fps = 0;          // frames per second of the loop
  double aspectRatio = 1;  // width ÷ height of the first frame

  bool operator==(const CustomIndicator&) const = default;

  // The JSON form. fromJSON throws nlohmann::json::exception when any of the
  // five keys is missing or of the wrong type, or "id" is not a UUID.
  nlohmann::ordered_json toJSON() const;
  static CustomIndicator fromJSON(const nlohmann::ordered_json& json);
};

}  // namespace tolvane
