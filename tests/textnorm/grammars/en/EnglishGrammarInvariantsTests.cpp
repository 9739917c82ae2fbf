// Invariants of the English grammars over the corpus: the classifier writes
// only the English classes and fields, every token it writes is verbalized,
// and a paragraph of 4 KB stays within the engine's state budget.

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/fst/driver/Permute.h"
#include "textnorm/src/fst/driver/TagParser.h"
#include "textnorm/src/fst/engine/Apply.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace textnorm::fst {
namespace {

using driver::Field;
using driver::Fields;

// Class names a nested field may carry. The token check and unknownField both reject any nested
// name outside this set.
const std::set<std::string> kClasses{"cardinal", "date",    "decimal",   "electronic", "fraction",
                                     "measure",  "money",   "ordinal",   "telephone",  "time"};
// Names a leaf field may carry. unknownField rejects any non-nested field whose name is not here,
// except preserve_order, which it checks separately.
const std::set<std::string> kFields{
    "country_code", "currency_maj", "currency_min", "day",      "denominator", "domain",
    "extension",    "fractional_part", "hours",     "integer",  "integer_part", "minutes",
    "month",        "morphosyntactic_features", "name", "negative", "number_part", "numerator",
    "protocol",     "quantity",     "seconds",      "suffix",   "text",        "units",
    "username",     "year",         "zone"};

// Reads ENGLISH_SENTENCES line by line and drops empty lines. If the file cannot be read, the
// result is empty, which the first test stops on with ASSERT_FALSE.
std::vector<std::string> corpus() {
  std::ifstream in(ENGLISH_SENTENCES);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example, "café" is five
// bytes, but the second byte of é masks to 0x80, so the count is 4. The first test compares this
// count with the parser's position.
std::size_t characterCount(const std::string& utf8) {
  std::size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// What is wrong with the fields of one class, or nothing.
std::string unknownField(const Fields& fields) {
  // Checks fields depth-first and returns the first fault found, or an empty string if every field
  // passes. preserve_order must hold the flag, a nested list must be named by a class and is
  // checked recursively, and any other field needs a known name.
  for (const Field& field : fields) {
    if (field.name == "preserve_order") {
      if (!std::holds_alternative<driver::PreserveOrderFlag>(field.value)) return "preserve_order without its flag";
      continue;
    }
    if (const auto* nested = std::get_if<Fields>(&field.value)) {
      if (!kClasses.count(field.name)) return "nested field '" + field.name + "' is no class";
      if (std::string inner = unknownField(*nested); !inner.empty()) return inner;
      continue;
    }
    if (!kFields.count(field.name)) return "unknown field '" + field.name + "'";
  }
  return {};
}

TEST(EnglishGrammarInvariants, TokensUseOnlyEnglishClassesAndFieldsAndAreAllVerbalized) {
  const std::vector<std::string> sentences = corpus();
  ASSERT_FALSE(sentences.empty());
  for (const std::string& sentence : sentences) {
    SCOPED_TRACE(sentence);
    // Every corpus sentence must get a classification, since each is expected to contain something
    // to classify.
    const std::optional<std::string> tagged = engine::apply(en::CLASSIFY.get(), sentence);
    ASSERT_TRUE(tagged.has_value());
    driver::TagParser parser(*tagged);
    const Fields tokens = parser.fields();
    // The whole classification is read: nothing is left after the tokens.
    EXPECT_EQ(parser.position(), characterCount(*tagged)) << *tagged;
    ASSERT_FALSE(tokens.empty());
    // Each top-level field must be a "tokens" wrapper with exactly one child. That child is either
    // a plain "name" string or a class whose fields pass unknownField.
    for (const Field& token : tokens) {
      ASSERT_EQ(token.name, "tokens");
      const auto* content = std::get_if<Fields>(&token.value);
      ASSERT_TRUE(content != nullptr && content->size() == 1) << *tagged;
      const Field& inner = content->front();
      if (inner.name == "name") {
        EXPECT_TRUE(std::holds_alternative<std::string>(inner.value));
      } else {
        EXPECT_TRUE(kClasses.count(inner.name)) << inner.name;
        ASSERT_TRUE(std::holds_alternative<Fields>(inner.value));
        EXPECT_EQ(unknownField(std::get<Fields>(inner.value)), "");
      }
      // Some serialisation of every token is verbalized.
      bool spoken = false;
      // permute yields the serialisations of the token. One that the verbalizer accepts (an
      // engaged optional) is enough, and on failure only the first serialisation is printed.
      for (const std::string& serialisation : driver::permute({token})) {
        if (engine::apply(en::VERBALIZE.get(), serialisation)) {
          spoken = true;
          break;
        }
      }
      EXPECT_TRUE(spoken) << driver::permute({token}).front();
    }
  }
}

TEST(EnglishGrammarInvariants, AParagraphOfFourKilobytesStaysWithinTheStateBudget) {
  std::string paragraph;
  const std::vector<std::string> sentences = corpus();
  // Appends corpus sentences cyclically, each followed by a space, until the size reaches 4096
  // bytes. For example, with 100-byte sentences, 41 pieces of 101 bytes give 4141 bytes, since 40
  // pieces give only 4040.
  for (std::size_t i = 0; paragraph.size() < 4096; ++i) paragraph += sentences[i % sentences.size()] + " ";
  const std::optional<std::string> tagged = engine::apply(en::CLASSIFY.get(), paragraph);
  ASSERT_TRUE(tagged.has_value());
  const std::string spoken = en::normalize(paragraph);
  // The paragraph must come back changed, and the digit string "2020" must not survive
  // normalisation anywhere in it.
  EXPECT_NE(spoken, paragraph);
  EXPECT_EQ(spoken.find("2020"), std::string::npos);
}

}  // namespace
}  // namespace textnorm::fst
