// Decoding the catalog document: every field, free and paid entries, keys
// beyond the table, and documents that must be refused whole.

#include "TolvaneKit/Catalog/TolvaneCatalogEntry.h"

#include <gtest/gtest.h>

namespace tolvane::kit {
namespace {

std::string entryJSON(const std::string& extra = "", const std::string& key = "one") {
  return R"({"productKey":")" + key +
         R"(","name":"One","version":"1.2","dmgURL":"https://example.com/one.dmg","minOS":"14.0","tier":"Pro")" +
         extra + "}";
}

// The four entries cover each way a price can arrive: a literal 0, no "price" key at all, an
// explicit null, and a positive price sent together with unknown keys, one of them a nested
// object.
TEST(CatalogDecodingTest, DocumentsDecodeIntoEntriesInDocumentOrder) {
  EXPECT_TRUE(decodeCatalog("[]").empty());

  // `entryJSON` splices `extra` in just before the closing brace, so `extra` must begin with a
  // comma. For example, `entryJSON(R"(,"price":0)", "free")` gives
  // `{"productKey":"free",…,"tier":"Pro","price":0}`.
  const auto entries = decodeCatalog("[" + entryJSON(R"(,"price":0)", "free") + "," + entryJSON("", "absent") + "," +
                                     entryJSON(R"(,"price":null)", "null") + "," +
                                     entryJSON(R"(,"price":4.99,"colour":"red","nested":{"a":[1]})", "paid") + "]");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].id(), "free");
  EXPECT_EQ(entries[0].price, 0.0);
  EXPECT_TRUE(entries[0].isFree());
  // A missing price decodes to nullopt, not 0, and still counts as free. Entry 2 shows that an
  // explicit null is free too.
  EXPECT_EQ(entries[1].price, std::nullopt);
  EXPECT_TRUE(entries[1].isFree());
  EXPECT_TRUE(entries[2].isFree());
  EXPECT_EQ(entries[3].price, 4.99);
  EXPECT_FALSE(entries[3].isFree());
  // Equality with a fully built entry shows that "colour" and "nested" left nothing behind in the
  // decoded value.
  EXPECT_EQ(entries[3], (TolvaneCatalogEntry{"paid", "One", "1.2", "https://example.com/one.dmg", "14.0", "Pro", 4.99}))
      << "extra keys are dropped";
}

// Each case pairs a document with a fragment its error message must contain. The check is by
// substring, so a message may carry more text around the fragment.
TEST(CatalogDecodingTest, AnyFaultRejectsTheWholeCatalog) {
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "is a object, not a list"},
      {"\"[]\"", "not a list"},
      {"", "not valid JSON"},
      {"<html><body>Not found</body></html>", "not valid JSON"},
      {"[" + entryJSON() + ",", "not valid JSON"},
      {"[" + entryJSON() + R"(,{"productKey":"b","name":"B","version":"1","dmgURL":"x","minOS":"1"}])",
       "entry 1 has no \"tier\""},
      {"[" + entryJSON(R"(,"price":"4.99")") + "]", "\"price\" is a string, not a number"},
      {R"([{"productKey":7,"name":"B","version":"1","dmgURL":"x","minOS":"1","tier":"t"}])",
       "\"productKey\" is a number, not a string"},
      {"[1]", "entry 0 is a number, not an object"},
      {std::string(100000, '['), "nested more than 64 levels"},
  };
  // Reaching ADD_FAILURE means decodeCatalog returned normally. Only CatalogDecodingError is
  // caught, so an exception of any other type also fails the test.
  for (const auto& [document, problem] : cases) {
    try {
      decodeCatalog(document);
      ADD_FAILURE() << "accepted: " << document.substr(0, 80);
    } catch (const CatalogDecodingError& error) {
      EXPECT_NE(std::string(error.what()).find(problem), std::string::npos) << error.what();
    }
  }
}

// An entry without a price must encode with exactly the six keys in this order and no "price" key.
TEST(CatalogEntryTest, EncodesTheTableKeysInOrderWithPriceOnlyWhenPresent) {
  TolvaneCatalogEntry entry{"k", "N", "1", "https://x/y", "14", "Pro", std::nullopt};
  EXPECT_EQ(entry.encode(),
            R"({"productKey":"k","name":"N","version":"1","dmgURL":"https://x/y","minOS":"14","tier":"Pro"})");
  TolvaneCatalogEntry paid = entry;
  paid.price = 2.5;
  // Encoding and then decoding a priced entry must give back an equal entry, so 2.5 survives the
  // round trip.
  EXPECT_EQ(decodeCatalog("[" + paid.encode() + "]").front(), paid);
  EXPECT_NE(entry, paid) << "an absent and a present price differ";
}

}  // namespace
}  // namespace tolvane::kit
