#pragma once
// One application of the maker's catalog, and the catalog document: a JSON
// array of objects with the string keys "productKey", "name", "version",
// "dmgURL", "minOS" and "tier" and an optional number "price" (absent or
// null: none). Keys beyond these are ignored. The document is outside input:
// a missing key, a value of the wrong type or a document that is not an
// array rejects the whole catalog, never part of it.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::kit {

struct TolvaneCatalogEntry {
  std::string productKey;  // the entry's identity
  std::string name;
  std::string version;
  std::string dmgURL;  // the download, opened only when it is an https address
  std::string minOS;
  std::string tier;  // shown under the name of a paid entry
  std::optional<double> price;

  const std::string& id() const { return productKey; }
  // No price, or a price of 0.
  bool isFree() const { return !price || *price == 0; }

  // The entry's object, keys in the table's order, "price" only when present.
  std::string encode() const;

  bool operator==(const TolvaneCatalogEntry&) const = default;
};

// Why a catalog document was refused; what() names the problem.
class CatalogDecodingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The entries of `document` in document order. Throws CatalogDecodingError.
std::vector<TolvaneCatalogEntry> decodeCatalog(std::string_view document);

}  // namespace tolvane::kit
