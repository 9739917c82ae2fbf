/*
 * Loads a voice-style JSON file into flat float arrays with their dimensions. load() reads the
 * file and fromJSON() parses it. component() then pulls each of the two members through
 * required(), rejecting wrong nesting or wrong value kinds. load() compares each dims list with
 * the expected constants and flattens the three-deep data with flattened(). Parse and structure
 * problems travel as std::invalid_argument, and load() wraps them together with the file path.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VoiceStyle.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Constants.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "TessaroAudio/TTS/Shared/TtsFileContents.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <system_error>

namespace tessaro {
namespace {

using Component = Supertonic3VoiceStyleData::Component;

// Checks the container first, so a non-object gets its own message before any key lookup.
const nlohmann::json& required(const nlohmann::json& object, const std::string& key, const std::string& where) {
  if (!object.is_object()) throw std::invalid_argument(where + " is not an object");
  const auto found = object.find(key);
  if (found == object.end()) throw std::invalid_argument(where + " has no member \"" + key + "\"");
  return *found;
}

Component component(const nlohmann::json& document, const std::string& key) {
  const nlohmann::json& object = required(document, key, "the style");
  const nlohmann::json& data = required(object, "data", "\"" + key + "\"");
  const nlohmann::json& dims = required(object, "dims", "\"" + key + "\"");
  const nlohmann::json& type = required(object, "type", "\"" + key + "\"");
  // Builds messages such as "\"style_dp\".dims is not an array" that name the component.
  const auto wrong = [&](const std::string& what) { return std::invalid_argument("\"" + key + "\"." + what); };
  Component result;
  if (!data.is_array()) throw wrong("data is not an array");
  // Rows are kept as found; nothing here checks that planes or rows share a length or agree with
  // dims.
  for (const auto& plane : data) {
    if (!plane.is_array()) throw wrong("data is not nested three deep");
    auto& rows = result.data.emplace_back();
    for (const auto& row : plane) {
      if (!row.is_array()) throw wrong("data is not nested three deep");
      auto& values = rows.emplace_back();
      values.reserve(row.size());
      for (const auto& value : row) {
        if (!value.is_number()) throw wrong("data holds " + std::string(value.type_name()) + " where a number belongs");
        // Integer values are accepted as well and converted to float.
        values.push_back(value.get<float>());
      }
    }
  }
  if (!dims.is_array()) throw wrong("dims is not an array");
  for (const auto& extent : dims) {
    // Floats are rejected here even when whole, such as 50.0.
    if (!extent.is_number_integer()) throw wrong("dims holds " + extent.dump() + " where a whole number belongs");
    result.dims.push_back(extent.get<int64_t>());
  }
  if (!type.is_string()) throw wrong("type is not a string");
  result.type = type.get<std::string>();
  return result;
}

// Concatenates planes, then rows, which gives row-major order.
std::vector<float> flattened(const Component& part) {
  std::vector<float> values;
  values.reserve(static_cast<std::size_t>(Supertonic3Constants::ttlStyleTokens * Supertonic3Constants::ttlStyleDim));
  for (const auto& plane : part.data) {
    for (const auto& row : plane) values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

}  // namespace

Supertonic3VoiceStyleData Supertonic3VoiceStyleData::fromJSON(const std::string& text) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& failure) {
    // Only parse errors are converted here; component() already throws std::invalid_argument
    // itself.
    throw std::invalid_argument(failure.what());
  }
  // style_ttl is read before style_dp, so its errors are reported first.
  return {component(document, "style_ttl"), component(document, "style_dp")};
}

Supertonic3VoiceStyle Supertonic3VoiceStyle::load(const std::filesystem::path& file) {
  std::string bytes;
  try {
    bytes = readFileContents(file);
  } catch (const std::system_error& failure) {
    throw Supertonic3Error::voiceStyleLoadFailed(file.string(), failure.what());
  }
  Supertonic3VoiceStyleData data;
  try {
    data = Supertonic3VoiceStyleData::fromJSON(bytes);
  } catch (const std::invalid_argument& failure) {
    throw Supertonic3Error::voiceStyleLoadFailed(file.string(), std::string("decode: ") + failure.what());
  }
  using namespace Supertonic3Constants;
  // Dims must match exactly, leading 1 included, so a list with an extra or missing axis fails
  // even when the product of its extents agrees.
  const std::vector<int64_t> ttlExpected{1, ttlStyleTokens, ttlStyleDim};
  const std::vector<int64_t> dpExpected{1, dpStyleTokens, dpStyleDim};
  if (data.styleTtl.dims != ttlExpected) {
    throw Supertonic3Error::voiceStyleShapeMismatch("style_ttl", ttlExpected, data.styleTtl.dims);
  }
  if (data.styleDp.dims != dpExpected) {
    throw Supertonic3Error::voiceStyleShapeMismatch("style_dp", dpExpected, data.styleDp.dims);
  }
  // Example: ".../voice_styles/F3.json" gives the name "F3".
  return {file.stem().string(), flattened(data.styleTtl), data.styleTtl.dims, flattened(data.styleDp),
          data.styleDp.dims};
}

}  // namespace tessaro
