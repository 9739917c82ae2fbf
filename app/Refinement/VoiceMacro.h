#pragma once
// A spoken phrase (the trigger) and the text typed in its place (the
// expansion). Stored inside the settings record as
// {"id": "<UUID>", "trigger": …, "expansion": …}.

#include <nlohmann/json.hpp>

#include <string>

namespace tolvane {

struct VoiceMacro {
  // The UUID in its standard form, upper-case hexadecimal
  // ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
  std::string id;
  std::string trigger;
  std::string expansion;

  // A macro with a fresh random (version 4) UUID.
  VoiceMacro(std::string trigger, std::string expansion);
  // `id` must be a UUID in its standard form (any case); throws
  // std::invalid_argument otherwise.
  VoiceMacro(const std::string& id, std::string trigger, std::string expansion);

  bool operator==(const VoiceMacro&) const = default;

  static std::string newID();
};

}  // namespace tolvane

namespace nlohmann {
// JSON form. VoiceMacro has no empty state, so it is decoded by construction.
// Decoding throws a nlohmann::json::exception when a key is missing, a value
// is not a string, or "id" is not a UUID.
template <>
struct adl_serializer<tolvane::VoiceMacro> {
  static tolvane::VoiceMacro from_json(const json& j);
  static void from_json(const json& j, tolvane::VoiceMacro& macro) { macro = from_json(j); }
  // Written in field order: "id", "trigger", "expansion".
  template <typename BasicJson>
  static void to_json(BasicJson& j, const tolvane::VoiceMacro& macro) {
    j = BasicJson::object();
    j["id"] = macro.id;
    j["trigger"] = macro.trigger;
    j["expansion"] = macro.expansion;
  }
};
}  // namespace nlohmann
