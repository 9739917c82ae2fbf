/*
 * Decodes the catalog JSON into entries and encodes a single entry back to JSON. decodeCatalog
 * parses with a nesting limit, requires an array, and converts each element with entryFrom. An
 * entry needs six string fields and may have a numeric price. The first problem throws
 * CatalogDecodingError, naming the entry's index where there is one.
 */
#include "TolvaneKit/Catalog/TolvaneCatalogEntry.h"

#include <nlohmann/json.hpp>

namespace tolvane::kit {
namespace {

using Json = nlohmann::json;

// A catalog nests two levels; extra keys may nest a little more. Far deeper
// documents are refused before they cost stack in the JSON library.
constexpr int deepestNesting = 64;

// Returns the field only when it exists and is a string. The message names the entry index and the
// JSON type found.
const Json& required(const Json& object, const char* key, std::size_t index) {
  const auto found = object.find(key);
  const std::string where = "entry " + std::to_string(index);
  if (found == object.end()) throw CatalogDecodingError(where + " has no \"" + key + "\".");
  if (!found->is_string()) {
    throw CatalogDecodingError(where + ": \"" + key + "\" is a " + found->type_name() + ", not a string.");
  }
  return *found;
}

TolvaneCatalogEntry entryFrom(const Json& object, std::size_t index) {
  if (!object.is_object()) {
    throw CatalogDecodingError("entry " + std::to_string(index) + " is a " + object.type_name() +
                               ", not an object.");
  }
  TolvaneCatalogEntry entry;
  entry.productKey = required(object, "productKey", index).get<std::string>();
  entry.name = required(object, "name", index).get<std::string>();
  entry.version = required(object, "version", index).get<std::string>();
  entry.dmgURL = required(object, "dmgURL", index).get<std::string>();
  entry.minOS = required(object, "minOS", index).get<std::string>();
  entry.tier = required(object, "tier", index).get<std::string>();
  // An absent or null price leaves price empty. Any JSON number, integer or not, is read as a
  // double.
  if (const auto price = object.find("price"); price != object.end() && !price->is_null()) {
    if (!price->is_number()) {
      throw CatalogDecodingError("entry " + std::to_string(index) + ": \"price\" is a " + price->type_name() +
                                 ", not a number.");
    }
    entry.price = price->get<double>();
  }
  return entry;
}

}  // namespace

std::string TolvaneCatalogEntry::encode() const {
  // ordered_json writes the keys in the order set here, and leaves price out when it is absent.
  nlohmann::ordered_json object;
  object["productKey"] = productKey;
  object["name"] = name;
  object["version"] = version;
  object["dmgURL"] = dmgURL;
  object["minOS"] = minOS;
  object["tier"] = tier;
  if (price) object["price"] = *price;
  return object.dump();
}

std::vector<TolvaneCatalogEntry> decodeCatalog(std::string_view document) {
  Json parsed;
  try {
    // The callback sees the depth of each parse event. For example, 65 nested arrays reach depth
    // 65, which exceeds 64, and throwing stops the parse.
    parsed = Json::parse(document.begin(), document.end(), [](int depth, Json::parse_event_t, Json&) {
      if (depth > deepestNesting) {
        throw CatalogDecodingError("The catalog is nested more than " + std::to_string(deepestNesting) +
                                   " levels deep.");
      }
      return true;
    });
  } catch (const CatalogDecodingError&) {
    // Rethrown unchanged so that the nesting message is not wrapped as invalid JSON.
    throw;
  } catch (const std::exception& error) {
    throw CatalogDecodingError(std::string("The catalog is not valid JSON (") + error.what() + ").");
  }
  if (!parsed.is_array()) {
    throw CatalogDecodingError(std::string("The catalog is a ") + parsed.type_name() + ", not a list.");
  }
  std::vector<TolvaneCatalogEntry> entries;
  entries.reserve(parsed.size());
  // One bad entry fails the whole catalog; no partial list is returned.
  for (std::size_t index = 0; index < parsed.size(); ++index) entries.push_back(entryFrom(parsed[index], index));
  return entries;
}

}  // namespace tolvane::kit
