// The readings of every sentence with digits of the installed quotation
// collections of English, German and Spanish, each through the code route
// and the grammar route of its language, checked against the language's
// reviewed table beside this file: a reading that differs from the reviewed
// one fails until it is reviewed again.
//
// The table holds no text, only checksums: a row is the sentence's checksum,
// then its code reading's and its grammar reading's.
// After a review, TOLVANE_REWRITE_READINGS=1 rewrites the tables from today's
// readings; TOLVANE_CORPUS_READINGS=<folder> writes the readings themselves
// (sentence, code reading, grammar reading, tab-separated) for reviewing, one
// file per language (readings.en.tsv, ...).

#include "platform/ml/Sha256.h"
#include "tests/textnorm/corpus/InstalledQuotations.h"
#include "tests/textnorm/corpus/QuotationCollections.h"
#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace textnorm::corpus {
namespace {

// Fewer sentences than this means the collection was cut wrongly or lost
// files, not that it has few numbers.
constexpr std::size_t kMinimumSentences = 500;

std::string returnedText(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

// Sixty-four bits of a SHA-256 digest: a few thousand rows never collide
// by chance, and the table stays small.
std::string checksum(const std::string& text) { return platform::ml::sha256Hex(text).substr(0, 16); }

struct Readings {
  std::string sentence;
  std::string code;
  std::string grammar;
};

struct ReviewedRow {
  std::string code;
  std::string grammar;
  bool matched = false;
};

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::map<std::string, ReviewedRow> reviewedTable(const std::string& path, std::string& error) {
  std::map<std::string, ReviewedRow> table;
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the reviewed table " + path;
    return table;
  }
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (line.empty() || line.starts_with('#')) continue;
    std::istringstream fields(line);
    std::string sentence;
    ReviewedRow row;
    if (!(fields >> sentence >> row.code >> row.grammar) || !table.emplace(sentence, row).second) {
      error = path + ":" + std::to_string(lineNumber) + ": not a row of three checksums, or a repeated sentence";
      return table;
    }
  }
  return table;
}

void writeTable(const std::vector<Readings>& readings, const std::string& language, const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  out << "# Reviewed " << language << " readings of the sentences with digits of the quotation collection\n"
         "# (tests/textnorm/corpus/ReviewedReadingsTests.cpp): checksums of the sentence, of its\n"
         "# code-route reading and of its grammar-route reading.\n";
  for (const Readings& r : readings) {
    out << checksum(r.sentence) << '\t' << checksum(r.code) << '\t' << checksum(r.grammar) << '\n';
  }
}

void writeReadings(const std::vector<Readings>& readings, const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  out << "sentence\tcode reading\tgrammar reading\n";
  for (const Readings& r : readings) out << r.sentence << '\t' << r.code << '\t' << r.grammar << '\n';
}

std::string described(const Readings& r, const char* codeState, const char* grammarState) {
  return "  sentence: " + r.sentence + "\n  code reading (" + codeState + "): " + r.code +
         "\n  grammar reading (" + grammarState + "): " + r.grammar;
}

class CorpusReadings : public testing::TestWithParam<QuotationCollection> {};

TEST_P(CorpusReadings, MatchTheReviewedTable) {
  const QuotationCollection& collection = GetParam();
  const InstalledQuotations corpus = installedQuotations(collection, std::string(PIN_FOLDER "/") + collection.pinFile);
  ASSERT_TRUE(corpus.error.empty()) << corpus.error;
  ASSERT_GE(corpus.sentencesWithDigits.size(), kMinimumSentences)
      << "the collection split into too few sentences with digits";

  const char* lang = collection.language.c_str();
  std::vector<Readings> readings;
  readings.reserve(corpus.sentencesWithDigits.size());
  for (const std::string& sentence : corpus.sentencesWithDigits) {
    readings.push_back({sentence, returnedText(dive_tn_normalize_sentence_lang(sentence.c_str(), lang)),
                        returnedText(dive_tn_fst(sentence.c_str(), lang))});
  }
  if (const char* dump = setting("TOLVANE_CORPUS_READINGS")) {
    writeReadings(readings, std::string(dump) + "/readings." + collection.language + ".tsv");
  }
  const std::string tablePath = std::string(TABLE_FOLDER "/") + collection.readingsTable;
  if (setting("TOLVANE_REWRITE_READINGS") != nullptr) {
    writeTable(readings, collection.name, tablePath);
    std::cout << "rewrote " << tablePath << " with " << readings.size() << " sentences\n";
    return;
  }

  std::string error;
  std::map<std::string, ReviewedRow> table = reviewedTable(tablePath, error);
  ASSERT_TRUE(error.empty()) << error;
  std::size_t changed = 0;
  for (const Readings& r : readings) {
    const auto row = table.find(checksum(r.sentence));
    if (row == table.end()) {
      ++changed;
      ADD_FAILURE() << "a sentence not yet reviewed:\n" << described(r, "new", "new");
      continue;
    }
    row->second.matched = true;
    const bool codeSame = row->second.code == checksum(r.code);
    const bool grammarSame = row->second.grammar == checksum(r.grammar);
    if (!codeSame || !grammarSame) {
      ++changed;
      ADD_FAILURE() << "a reading differs from the reviewed one:\n"
                    << described(r, codeSame ? "as reviewed" : "changed", grammarSame ? "as reviewed" : "changed");
    }
  }
  for (const auto& [sentence, row] : table) {
    EXPECT_TRUE(row.matched) << "the reviewed sentence " << sentence
                             << " is no longer in the installed collection";
  }
  EXPECT_EQ(changed, 0U) << "of " << readings.size()
                         << " sentences; review the readings, then rewrite the table with TOLVANE_REWRITE_READINGS=1";
}

INSTANTIATE_TEST_SUITE_P(Languages, CorpusReadings, testing::ValuesIn(quotationCollections()),
                         [](const testing::TestParamInfo<QuotationCollection>& info) { return info.param.language; });

}  // namespace
}  // namespace textnorm::corpus
