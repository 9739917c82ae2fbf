/*
 * Tests the ARPA n-gram reader. It checks that unigram and bigram sections are parsed into
 * natural-log entries, and that scoring uses a bigram, then back-off, then an unknown-word floor.
 * It also covers tolerance of line endings, short, malformed and random lines, and chunked loading
 * from disk. CapturedLog swaps in a capturing log sink and points the logger's console at
 * /dev/null for the life of one test. Its warnings can then be read back, so it must be
 * constructed before the parse whose warnings a test checks.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/ARPALanguageModel.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/ARPAError.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/log/SystemLog.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using Entry = ARPALanguageModel::Entry;
using tolvane::test::errorText;

constexpr float ln10 = ARPALanguageModel::log10ToNat;

// Captures the model's log and keeps its console lines off the test output.
class CapturedLog {
public:
  // The sink is installed before parsing starts, so every warning the model logs lands in sink_.
  CapturedLog() : sink_(std::make_shared<platform::CapturingLogSink>()) {
    platform::setSystemLog(sink_);
    devNull_ = ::open("/dev/null", O_WRONLY);
    previous_ = AppLogger::setConsoleDescriptor(devNull_);
  }
  // Undoes the constructor: the saved console descriptor is restored before /dev/null is closed,
  // then the system log is cleared.
  ~CapturedLog() {
    AppLogger::setConsoleDescriptor(previous_);
    ::close(devNull_);
    platform::setSystemLog(nullptr);
  }
  // Keeps only warnings of the "ARPALanguageModel" category, in logged order, so lines from other
  // categories cannot break the equality checks.
  std::vector<std::string> warnings() const {
    std::vector<std::string> messages;
    for (const auto& entry : sink_->entries())
      if (entry.level == platform::LogLevel::warning && entry.category == "ARPALanguageModel")
        messages.push_back(entry.message);
    return messages;
  }

private:
  std::shared_ptr<platform::CapturingLogSink> sink_;
  int devNull_ = -1;
  int previous_ = -1;
};

TEST(ARPALanguageModel, ReadsTheUsualLayout) {
  // A tab after the probability, spaces between an n-gram's words, as ARPA
  // writers produce; the header's counts and a trigram section are read past.
  const auto model = ARPALanguageModel::parse(
      "\\data\\\nngram 1=3\nngram 2=2\n\n"
      "\\1-grams:\n-1\t<s>\t-0.5\n-2\thello\t-0.25\n-1.5\tworld\n\n"
      "\\2-grams:\n-0.5\t<s> hello\n-0.125\thello world\t-0.75\n\n"
      "\\3-grams:\n-0.1\t<s> hello world\n\n\\end\\\n");
  EXPECT_EQ(model.unigrams.size(), 3u);
  EXPECT_EQ(model.unigrams.at("<s>"), (Entry{-1.0f * ln10, ln10 * -0.5f}));
  EXPECT_EQ(model.unigrams.at("world"), (Entry{-1.5f * ln10, 0.0f}));
  ASSERT_EQ(model.bigrams.size(), 2u);
  EXPECT_EQ(model.bigrams.at("<s>").at("hello"), (Entry{-0.5f * ln10, 0.0f}));
  EXPECT_EQ(model.bigrams.at("hello").at("world"), (Entry{-0.125f * ln10, ln10 * -0.75f}));
  // A trigram line is not stored as a unigram under its joined words.
  EXPECT_FALSE(model.unigrams.contains("<s> hello world"));
}

TEST(ARPALanguageModel, ScoresWithBigramsBackOffAndUnknownWords) {
  EXPECT_FLOAT_EQ(ARPALanguageModel::parse("\\1-grams:\n-1\tword\n").unigrams.at("word").logProb, -2.3025851f);
  EXPECT_EQ(ARPALanguageModel::parse("\\1-grams:\n-1\tword\n").unigrams.at("word").backoff, 0.0f);

  const ARPALanguageModel empty;
  // An empty model answers the same fixed floor whether or not a previous word is given.
  EXPECT_EQ(empty.score("anything", std::nullopt), -23.026f);
  EXPECT_EQ(empty.score("anything", "before"), -23.026f);

  const auto model = ARPALanguageModel::parse(
      "\\1-grams:\n-1 a -0.5\n-2 b -0.25\n\\2-grams:\n-3 a b\n");
  // The bigram wins whatever the unigrams say.
  EXPECT_EQ(model.score("b", "a"), -3.0f * ln10);
  // Back-off: the previous word's back-off plus the word's probability.
  EXPECT_EQ(model.score("a", "b"), ln10 * -0.25f + -1.0f * ln10);
  // An unknown previous word adds no back-off, giving the plain unigram.
  EXPECT_EQ(model.score("a", "unknown"), -1.0f * ln10);
  EXPECT_EQ(model.score("a", std::nullopt), -1.0f * ln10);
  // An unknown word still gets the previous word's back-off, added to the unknown-word floor.
  EXPECT_EQ(model.score("zzz", "a"), ln10 * -0.5f + ARPALanguageModel::unkLogProb);
}

TEST(ARPALanguageModel, LineEndingsSectionsAndTheEnd) {
  const auto crlf = ARPALanguageModel::parse("\\data\\\r\nngram 1=1\r\n\r\n\\1-grams:\r\n-1\tword\t-0.5\r\n\\end\\\r\n");
  EXPECT_EQ(crlf.unigrams.at("word"), (Entry{-1.0f * ln10, ln10 * -0.5f}));

  // "\end\" stops the reading; a file without it is accepted; lines before
  // the first section are ignored; a later entry replaces an earlier one.
  const auto model = ARPALanguageModel::parse(
      "-1\tbefore\n\\1-grams:\n-1\tword\n-2\tword\n\\end\\\n\\1-grams:\n-1\tafter\n");
  EXPECT_EQ(model.unigrams.size(), 1u);
  EXPECT_EQ(model.unigrams.at("word").logProb, -2.0f * ln10);
  // A final line without a newline is still read.
  EXPECT_EQ(ARPALanguageModel::parse("\\1-grams:\n-1\tlast").unigrams.size(), 1u);
  // An empty view without a data pointer is an empty file.
  EXPECT_TRUE(ARPALanguageModel::parse(std::string_view()).unigrams.empty());
  // Too few fields are ignored without a warning.
  CapturedLog log;
  // A unigram line with only a probability, and a bigram with one word, are both dropped silently.
  const auto sparse = ARPALanguageModel::parse("\\1-grams:\n-1\n\\2-grams:\n-1\tonly\n");
  EXPECT_TRUE(sparse.unigrams.empty());
  EXPECT_TRUE(sparse.bigrams.empty());
  EXPECT_TRUE(log.warnings().empty());
}

TEST(ARPALanguageModel, MalformedAndNonUtf8LinesAreSkippedWithAWarning) {
  CapturedLog log;
  const auto model = ARPALanguageModel::parse(
      "\\1-grams:\n"
      "x1\tbad\n"
      "-1\tcaf\xC3\n"      // cut inside a character
      " -1\tindented\n"   // leading blanks are trimmed: a good line
      "-1,5\tcomma\n"
      "-2\tgood\tnot-a-number\n"
      "-3\tlater\n");
  EXPECT_EQ(model.unigrams.size(), 3u);
  EXPECT_EQ(model.unigrams.at("indented").logProb, -1.0f * ln10);
  EXPECT_EQ(model.unigrams.at("good"), (Entry{-2.0f * ln10, 0.0f}));
  EXPECT_EQ(model.unigrams.at("later").logProb, -3.0f * ln10);
  // The cut UTF-8 byte is logged as the replacement character U+FFFD.
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{"Skipping malformed ARPA line: x1\tbad",
                                                      "Skipping malformed ARPA line: -1\tcaf\xEF\xBF\xBD",
                                                      "Skipping malformed ARPA line: -1,5\tcomma"}));
}

TEST(ARPALanguageModel, LoadsFilesLongerThanOneReadAndReportsFilesItCannotOpen) {
  // The process id keeps concurrent runs from sharing a folder.
  const fs::path folder = fs::temp_directory_path() / ("arpa-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "model.arpa";
  {
    std::ofstream out(file, std::ios::binary);
    out << "\\data\\\nngram 1=20000\n\n\\1-grams:\n";
    for (int i = 0; i < 20000; ++i) out << "-" << (i % 7) << "\tword" << i << "\t-0.5\n";
    out << "\\2-grams:\n-0.25\tword1 word2\n\\end\\\n";
  }
  // More than three chunks forces lines to straddle read boundaries.
  ASSERT_GT(fs::file_size(file), 3 * ARPALanguageModel::chunkSize);
  const auto model = ARPALanguageModel::load(file);
  EXPECT_EQ(model.unigrams.size(), 20000u);
  // 19999 = 7 × 2857, so its line was written as "-0" and 0 is expected.
  EXPECT_EQ(model.unigrams.at("word19999").logProb, -(19999 % 7) * ln10);
  EXPECT_EQ(model.score("word2", "word1"), -0.25f * ln10);

  EXPECT_EQ(errorText([&] { ARPALanguageModel::load(folder / "missing.arpa"); }),
            "Cannot open ARPA file: " + (folder / "missing.arpa").string());
  // A folder opens but cannot be read: an error, not an empty model.
  EXPECT_EQ(errorText([&] { ARPALanguageModel::load(folder); }),
            "Cannot read ARPA file: " + folder.string() + " (Is a directory)");
  fs::remove_all(folder);
}

TEST(ARPALanguageModel, RandomGarbageNeverCrashesTheReader) {
  CapturedLog log;
  // A fixed seed makes any crashing input reproducible.
  std::mt19937 random(4401);
  const std::vector<std::string> pieces{"\\data\\", "\\1-grams:", "\\2-grams:", "\\end\\", "ngram ", "\t", " ",
                                        "\n", "\r\n", "-1.5", "1e999", "nan", "-inf", "word", "\xC3", "\xFF",
                                        "\xE2\x96\x81", "\x00", "\\", "-"};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    // Each round has 0 to 59 pieces, about a third of them single random bytes.
    const std::size_t count = random() % 60;
    for (std::size_t i = 0; i < count; ++i) {
      if (random() % 3 == 0)
        bytes += static_cast<char>(random() % 256);
      else
        bytes += pieces[random() % pieces.size()];
    }
    // The test passes if neither parse nor score throws or crashes; the score itself is ignored.
    const auto model = ARPALanguageModel::parse(bytes);
    (void)model.score("word", "word");
  }
}

}  // namespace
}  // namespace tessaro
