#pragma once
// Readers that pass the JSON library's own failures on unchanged may throw
// them for bytes it cannot read: text that is not JSON (parse_error) and a
// number beyond a double (out_of_range 406). Any other JSON exception from
// such a reader is a lookup or conversion it got wrong.

#include <nlohmann/json.hpp>

namespace tolvane::fuzz {

inline bool isJsonReadFailure(const nlohmann::json::exception& error) {
  constexpr int numberOverflow = 406;
  return dynamic_cast<const nlohmann::json::parse_error*>(&error) != nullptr ||
         (dynamic_cast<const nlohmann::json::out_of_range*>(&error) != nullptr && error.id == numberOverflow);
}

}  // namespace tolvane::fuzz
