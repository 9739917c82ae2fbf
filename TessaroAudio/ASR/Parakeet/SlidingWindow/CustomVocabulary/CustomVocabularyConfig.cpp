/*
 * Reads and writes the vocabulary JSON with nlohmann::json. fromJson parses the whole text, then
 * walks the root object one key at a time. Each helper checks one value's type and throws
 * CustomVocabularyError with a path such as "terms[2].aliases[0]" that names the offending value,
 * so the first fault ends decoding. toJson and termToJson rebuild the same shape with
 * ordered_json, which keeps insertion order, so keys always come out in a fixed order. Floats are
 * written through their shortest decimal form.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyConfig.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// Every decoding failure passes through here, so all messages share the "Invalid custom
// vocabulary: " prefix, which callers may extend with a file name.
[[noreturn]] void invalid(const std::string& what) { throw CustomVocabularyError("Invalid custom vocabulary: " + what); }

// The value of `key`, or null when the key is absent or null.
const json* present(const json& object, const char* key) {
  const auto found = object.find(key);
  // A key that is present with the value null is treated like a missing key, so {"alpha": null}
  // leaves alpha unset.
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

float floatValue(const json& value, const std::string& where) {
  if (!value.is_number()) invalid(where + " must be a number");
  const double number = value.get<double>();
  // Only magnitudes beyond the float range are refused: 1e39 fails, while 1e-50 passes and narrows
  // to zero. Integers are accepted as well, read through double.
  if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max()))
    invalid(where + " does not fit a 32-bit float");
  return static_cast<float>(number);
}

std::int64_t integerValue(const json& value, const std::string& where) {
  // This check runs before the integer test. nlohmann stores a value above INT64_MAX as unsigned,
  // and get<int64_t> would wrap it, so 9223372036854775808 is reported as out of range here. A
  // value such as 3.0 fails the next test instead.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    invalid(where + " does not fit a 64-bit integer");
  if (!value.is_number_integer()) invalid(where + " must be an integer");
  return value.get<std::int64_t>();
}

std::optional<float> optionalFloat(const json& object, const char* key, const std::string& prefix) {
  const json* value = present(object, key);
  if (!value) return std::nullopt;
  return floatValue(*value, prefix + key);
}

std::optional<std::vector<std::int64_t>> optionalIntegers(const json& object, const char* key,
                                                          const std::string& prefix) {
  const json* value = present(object, key);
  if (!value) return std::nullopt;
  const std::string where = prefix + key;
  if (!value->is_array()) invalid(where + " must be an array of integers");
  std::vector<std::int64_t> result;
  for (std::size_t i = 0; i < value->size(); ++i)
    result.push_back(integerValue((*value)[i], where + "[" + std::to_string(i) + "]"));
  return result;
}

CustomVocabularyTerm decodeTerm(const json& value, const std::string& where) {
  if (!value.is_object()) invalid(where + " must be an object");
  const std::string prefix = where + ".";
  const json* text = present(value, "text");
  if (!text) invalid(prefix + "text is missing");
  if (!text->is_string()) invalid(prefix + "text must be a string");

  // Absent or null aliases stay nullopt, while an empty array gives an engaged empty vector;
  // toJson writes the second back as "aliases": [].
  std::optional<std::vector<std::string>> aliases;
  if (const json* list = present(value, "aliases")) {
    if (!list->is_array()) invalid(prefix + "aliases must be an array of strings");
    aliases.emplace();
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (!(*list)[i].is_string()) invalid(prefix + "aliases[" + std::to_string(i) + "] must be a string");
      aliases->push_back((*list)[i].get<std::string>());
    }
  }
  // The optional fields are decoded as constructor arguments, whose evaluation order C++ leaves
  // unspecified. So when two of them are malformed, which error is reported is not fixed; "text"
  // is always checked first.
  return CustomVocabularyTerm(text->get<std::string>(), optionalFloat(value, "weight", prefix), std::move(aliases),
                              optionalIntegers(value, "tokenIds", prefix), optionalIntegers(value, "ctcTokenIds", prefix),
                              optionalFloat(value, "minSimilarity", prefix));
}

// The shortest decimal that reads back as the same float, so 0.52f is
// written 0.52 rather than 0.5199999809265137.
double shortestDecimal(float value) {
  char buffer[32];
  // std::to_chars with no precision writes the shortest text that reads back as the same float.
  // from_chars then reads that text as a double, so 0.52f becomes the double 0.52.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // Only a buffer that is too small makes to_chars fail; in that case the exact widened value is
  // used.
  if (error != std::errc()) return static_cast<double>(value);
  double result = 0.0;
  std::from_chars(buffer, end, result);
  return result;
}

ordered_json termObject(const CustomVocabularyTerm& term) {
  ordered_json object = ordered_json::object();
  // The text is always written; each optional key appears only when it holds a value.
  object["text"] = term.text();
  if (term.weight()) object["weight"] = shortestDecimal(*term.weight());
  if (term.aliases()) object["aliases"] = *term.aliases();
  if (term.tokenIds()) object["tokenIds"] = *term.tokenIds();
  if (term.ctcTokenIds()) object["ctcTokenIds"] = *term.ctcTokenIds();
  if (term.minSimilarity()) object["minSimilarity"] = shortestDecimal(*term.minSimilarity());
  return object;
}

}  // namespace

CustomVocabularyConfig CustomVocabularyConfig::fromJson(std::string_view text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& error) {
    // Syntax errors are wrapped with the library's message, which gives the byte position.
    invalid(std::string("not JSON (") + error.what() + ")");
  } catch (const json::exception& error) {
    // Valid JSON the reader cannot hold, such as a number beyond a double.
    invalid(std::string("unreadable (") + error.what() + ")");
  }
  // A top-level array or scalar is refused, even if it would hold valid terms.
  if (!root.is_object()) invalid("the file must hold a JSON object");
  CustomVocabularyConfig config;
  // Keys are decoded in this fixed order, so with several faults a bad alpha is reported before a
  // bad terms array, and terms before the thresholds.
  config.alpha = optionalFloat(root, "alpha", "");
  const json* terms = present(root, "terms");
  if (!terms) invalid("terms is missing");
  if (!terms->is_array()) invalid("terms must be an array of term objects");
  // An empty terms array is accepted and yields a config with no terms.
  for (std::size_t i = 0; i < terms->size(); ++i)
    config.terms.push_back(decodeTerm((*terms)[i], "terms[" + std::to_string(i) + "]"));
  config.minCtcScore = optionalFloat(root, "minCtcScore", "");
  config.minSimilarity = optionalFloat(root, "minSimilarity", "");
  config.minCombinedConfidence = optionalFloat(root, "minCombinedConfidence", "");
  // minTermLength must be a JSON integer; 3.0 is refused as "must be an integer".
  if (const json* length = present(root, "minTermLength")) config.minTermLength = integerValue(*length, "minTermLength");
  return config;
}

std::string CustomVocabularyConfig::termToJson(const CustomVocabularyTerm& term) { return termObject(term).dump(); }

std::string CustomVocabularyConfig::toJson() const {
  ordered_json object = ordered_json::object();
  if (alpha) object["alpha"] = shortestDecimal(*alpha);
  // terms is always written, as an empty array when there are none, because fromJson rejects a
  // file without it.
  object["terms"] = ordered_json::array();
  for (const auto& term : terms) object["terms"].push_back(termObject(term));
  if (minCtcScore) object["minCtcScore"] = shortestDecimal(*minCtcScore);
  if (minSimilarity) object["minSimilarity"] = shortestDecimal(*minSimilarity);
  if (minCombinedConfidence) object["minCombinedConfidence"] = shortestDecimal(*minCombinedConfidence);
  if (minTermLength) object["minTermLength"] = *minTermLength;
  return object.dump();
}

}  // namespace tessaro
