/*
 * Tests for `perms`, which lists every order of a field list, and `permute`, which writes each
 * order as tagged text with fixed spacing. `permute` also reorders nested lists inside each outer
 * order. A `preserve_order` flag pins the order of the list it sits in, but not the order of the
 * lists nested inside it. The helpers build the three kinds of field value and join names so that
 * an order can be compared as one short string.
 */
#include "textnorm/src/fst/driver/Permute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textnorm::fst::driver {
namespace permute_tests {

Field text(std::string name, std::string value) { return {std::move(name), Val{std::move(value)}}; }
Field nested(std::string name, Fields fields) { return {std::move(name), Val{std::move(fields)}}; }
Field flag() { return {"preserve_order", Val{PreserveOrderFlag{}}}; }

// Concatenates names, so an order of fields named a, c, b reads as "acb".
std::string namesOf(const Fields& fields) {
  std::string names;
  for (const Field& field : fields) names += field.name;
  return names;
}

TEST(Permute, PermsListsEveryOrderLexicographicallyByPosition) {
  std::vector<std::string> orders;
  // Orders come out by position in the given list: everything starting with the first field comes
  // first, then the second, and so on.
  for (const Fields& order : perms({text("a", "1"), text("b", "2"), text("c", "3")})) orders.push_back(namesOf(order));
  EXPECT_EQ(orders, (std::vector<std::string>{"abc", "acb", "bac", "bca", "cab", "cba"}));
  // An empty list still has one order, the empty one.
  EXPECT_EQ(perms({}).size(), 1u);
  EXPECT_EQ(perms({text("a", "1")}).size(), 1u);
}

TEST(Permute, SerialisesWithExactSpacing) {
  // A text field is written as `name: "value" ` and a nested list as ` name { ... } `, so a text
  // inside a brace leaves two spaces before the `}`.
  EXPECT_EQ(permute({nested("tokens", {text("name", "paid")})}),
            (std::vector<std::string>{" tokens { name: \"paid\"  } "}));
  // The outer list has one field, so it has one order; the inner two fields give two orders, so
  // there are two strings.
  EXPECT_EQ(permute({nested("tokens", {nested("money", {text("currency_maj", "dollars"), text("integer_part", "five")})})}),
            (std::vector<std::string>{
                " tokens {  money { currency_maj: \"dollars\" integer_part: \"five\"  }  } ",
                " tokens {  money { integer_part: \"five\" currency_maj: \"dollars\"  }  } ",
            }));
}

TEST(Permute, TheFlagFixesTheOrderOfItsOwnListOnly) {
  const Fields date = {text("month", "january"), text("day", "three"), flag()};
  // With the flag, only the given order is written, and the flag is written in its place as
  // `preserve_order: true `.
  EXPECT_EQ(permute(date), (std::vector<std::string>{"month: \"january\" day: \"three\" preserve_order: true "}));

  // A measure keeps its order; its nested cardinal is still permuted.
  const Fields measure = {nested("cardinal", {text("negative", "-"), text("integer", "two")}), text("units", "m"),
                          flag()};
  // One outer order times two orders of the cardinal's fields gives two strings.
  EXPECT_EQ(permute(measure), (std::vector<std::string>{
                                  " cardinal { negative: \"-\" integer: \"two\"  } units: \"m\" preserve_order: true ",
                                  " cardinal { integer: \"two\" negative: \"-\"  } units: \"m\" preserve_order: true ",
                              }));
}

TEST(Permute, NestedSerialisationsVaryInsideEachPrefix) {
  const Fields fields = {nested("x", {text("a", "1"), text("b", "2")}), text("c", "3")};
  // Two outer orders times two inner orders gives four strings, with the inner order varying
  // fastest. When a text field comes first, the nested field's leading space makes a double space.
  EXPECT_EQ(permute(fields), (std::vector<std::string>{
                                 " x { a: \"1\" b: \"2\"  } c: \"3\" ",
                                 " x { b: \"2\" a: \"1\"  } c: \"3\" ",
                                 "c: \"3\"  x { a: \"1\" b: \"2\"  } ",
                                 "c: \"3\"  x { b: \"2\" a: \"1\"  } ",
                             }));
}

}  // namespace permute_tests
}  // namespace textnorm::fst::driver
