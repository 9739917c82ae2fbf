/*
 * Formats, serializes and parses the timing record of a recognition result. summary prints fixed
 * decimals, toJson writes the four times as doubles and the three float fields through their
 * shortest decimal form, and fromJson reads the same keys back, refusing missing or non-numeric
 * required values.
 */
#include "TessaroAudio/Shared/ASRPerformanceMetrics.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace tessaro {

namespace {

// Formats one value with a printf format; text past 63 characters is cut off.
std::string printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A 32-bit float as the JSON number of its shortest decimal form (25.04, not
// 25.040000915527344), so the text reads as the value that was measured.
nlohmann::json floatNumber(float value) {
  // to_chars without a precision gives the shortest text that reads back as the same float; strtod
  // then yields the double nearest that text, which the JSON writer prints as e.g. 25.04.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

}  // namespace

std::string ASRPerformanceMetrics::summary() const {
  std::string text = "Performance Metrics:";
  text += "\n- Preprocessor: " + printed("%.3f", preprocessorTime) + "s";
  text += "\n- Encoder: " + printed("%.3f", encoderTime) + "s";
  text += "\n- Decoder: " + printed("%.3f", decoderTime) + "s";
  text += "\n- Total: " + printed("%.3f", totalProcessingTime) + "s";
  text += "\n- RTFx: " + printed("%.1f", rtfx) + "x real-time";
  text += "\n- Peak Memory: " + printed("%.1f", peakMemoryMB) + " MB";
  // The doubled percent sign prints one literal "%", as in "42.5%".
  text += "\n- GPU Utilization: " + (gpuUtilization ? printed("%.1f%%", *gpuUtilization) : std::string("N/A"));
  return text;
}

nlohmann::json ASRPerformanceMetrics::toJson() const {
  nlohmann::json json = {
      {"preprocessorTime", preprocessorTime},       {"encoderTime", encoderTime},
      {"decoderTime", decoderTime},                 {"totalProcessingTime", totalProcessingTime},
      {"rtfx", floatNumber(rtfx)},                  {"peakMemoryMB", floatNumber(peakMemoryMB)},
  };
  if (gpuUtilization) json["gpuUtilization"] = floatNumber(*gpuUtilization);
  return json;
}

namespace {

// A number under `key`, or nlohmann's own error: out_of_range when the key is
// missing, type_error when it holds anything but a number.
double requiredNumber(const nlohmann::json& json, const char* key) {
  const nlohmann::json& value = json.at(key);
  // 302 matches the id nlohmann uses for its own type mismatches, so callers see one kind of error
  // whether the key holds a string or the wrong JSON type.
  if (!value.is_number())
    throw nlohmann::json::type_error::create(302, std::string("type must be number, but is ") + value.type_name() +
                                                      " for key \"" + key + "\"",
                                             &value);
  return value.get<double>();
}

}  // namespace

ASRPerformanceMetrics ASRPerformanceMetrics::fromJson(const nlohmann::json& json) {
  // Anything but an object, including an array or null, is refused before any key is read.
  if (!json.is_object())
    throw nlohmann::json::type_error::create(302, std::string("type must be object, but is ") + json.type_name(),
                                             &json);
  ASRPerformanceMetrics metrics;
  metrics.preprocessorTime = requiredNumber(json, "preprocessorTime");
  metrics.encoderTime = requiredNumber(json, "encoderTime");
  metrics.decoderTime = requiredNumber(json, "decoderTime");
  metrics.totalProcessingTime = requiredNumber(json, "totalProcessingTime");
  metrics.rtfx = static_cast<float>(requiredNumber(json, "rtfx"));
  metrics.peakMemoryMB = static_cast<float>(requiredNumber(json, "peakMemoryMB"));
  // A null gpuUtilization reads as absent, like a missing key, so nullopt survives a round trip
  // through writers that emit null.
  if (auto it = json.find("gpuUtilization"); it != json.end() && !it->is_null())
    metrics.gpuUtilization = static_cast<float>(requiredNumber(json, "gpuUtilization"));
  return metrics;
}

}  // namespace tessaro
