/*
 * Tests exportString, which runs an entry on C-string texts and returns its result as a string to
 * release with dive_free_string. Null comes back instead of a thrown exception, a rejected text or
 * an unusable result.
 */
#include "textnorm/src/lib/ExportWrapper.h"

#include "textnorm/dive.h"
#include "textnorm/src/fst/StoredGrammar.h"
#include "textnorm/src/fst/engine/Apply.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <string>

namespace textnorm::lib {
namespace {

// Deleter that makes each Result release its string with dive_free_string, even when an assertion
// fails.
struct DiveString {
  void operator()(char* s) const { dive_free_string(s); }
};
using Result = std::unique_ptr<char, DiveString>;

TEST(ExportWrapper, NothingThrownCrossesTheInterface) {
  // The four entries throw a standard exception, a grammar error, an engine error and a plain int.
  // Each must come back as null.
  EXPECT_EQ(Result(exportString([](std::string_view) -> std::string { throw std::bad_alloc(); }, "a")), nullptr);
  EXPECT_EQ(Result(exportString(
                [](std::string_view) -> std::string { throw fst::GrammarUnavailable("bundled grammar is valid gzip"); },
                "a")),
            nullptr);
  EXPECT_EQ(Result(exportString([](std::string_view) -> std::string { throw fst::engine::StateBudgetExceeded(); },
                                "a")),
            nullptr);
  EXPECT_EQ(Result(exportString([](std::string_view) -> std::string { throw 42; }, "a")), nullptr);
}

TEST(ExportWrapper, ChecksEveryTextBeforeCallingTheEntry) {
  int calls = 0;
  auto entry = [&](std::string_view a, std::string_view b) {
    ++calls;
    return std::string(a) + "|" + std::string(b);
  };
  // Only the second text is rejected, yet the entry must not run at all, so calls stays 0.
  EXPECT_EQ(Result(exportString(entry, "ok", "bad\xFF")), nullptr);
  EXPECT_EQ(Result(exportString(entry, nullptr, "ok")), nullptr);
  EXPECT_EQ(calls, 0);
  Result joined(exportString(entry, "left", "right"));
  ASSERT_NE(joined, nullptr);
  EXPECT_STREQ(joined.get(), "left|right") << "texts reach the entry in argument order";
  EXPECT_EQ(calls, 1);
}

TEST(ExportWrapper, ResultsHoldingNulOrAbsentGiveNull) {
  using namespace std::string_literals;
  // A NUL inside the result would cut the C string short, so null is returned instead.
  EXPECT_EQ(Result(exportString([](std::string_view) { return "a\0b"s; }, "x")), nullptr);
  EXPECT_EQ(Result(exportString([](std::string_view) { return std::optional<std::string>(); }, "x")), nullptr);
  // An optional that holds a value is unwrapped to its string.
  Result copied(exportString([](std::string_view text) { return std::optional<std::string>(text); }, "x"));
  ASSERT_NE(copied, nullptr);
  EXPECT_STREQ(copied.get(), "x");
}

}  // namespace
}  // namespace textnorm::lib
