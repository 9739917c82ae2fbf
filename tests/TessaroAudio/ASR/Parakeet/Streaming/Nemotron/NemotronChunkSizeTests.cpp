// The three chunk presets of the English Nemotron model: raw values, variant
// folders and the repositories they are downloaded from.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronChunkSize.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tessaro;

namespace {

// Each row ties one preset to its raw value in milliseconds, its folder, its repository and the
// repository's paths. The rows follow the order of allCases, so a reordering of the presets fails
// the first check of the row that moved.
TEST(NemotronChunkSizeTest, EachCaseNamesItsFolderAndRepository) {
  struct Row {
    NemotronChunkSize size;
    std::int64_t raw;
    std::string subdirectory;
    Repo repo;
    std::string folder;
    std::string variant;
  };
  const Row rows[] = {
      {NemotronChunkSize::ms2240, 2240, "nemotron_coreml_2240ms", Repo::nemotronStreaming2240,
       "nemotron-streaming/2240ms", "nemotron_coreml_2240ms"},
      {NemotronChunkSize::ms1120, 1120, "nemotron_coreml_1120ms", Repo::nemotronStreaming1120,
       "nemotron-streaming/1120ms", "nemotron_coreml_1120ms"},
      {NemotronChunkSize::ms560, 560, "nemotron_coreml_560ms", Repo::nemotronStreaming560, "nemotron-streaming/560ms",
       "nemotron_coreml_560ms"},
  };
  // index advances once per row, so the three rows must match the three entries of allCases
  // position by position.
  std::size_t index = 0;
  for (const Row& row : rows) {
    // Traces the raw value, such as 1120, so a failure names its preset.
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(NemotronChunkSizes::allCases[index++], row.size);
    EXPECT_EQ(NemotronChunkSizes::rawValue(row.size), row.raw);
    EXPECT_EQ(NemotronChunkSizes::fromRawValue(row.raw), row.size);
    EXPECT_EQ(NemotronChunkSizes::subdirectory(row.size), row.subdirectory);
    const Repo repo = NemotronChunkSizes::repo(row.size);
    EXPECT_EQ(repo, row.repo);
    EXPECT_EQ(folderName(repo), row.folder);
    EXPECT_EQ(subPath(repo), row.variant);
    // All three presets share one remote repository path; only the folder and the variant differ
    // between them.
    EXPECT_EQ(remotePath(repo), "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml");
  }
}

// Values next to the presets (2241, 280, -560) and 0 map to no case. The set built from allCases
// has size 3, so the three cases hash and compare as distinct values, and a case rebuilt from 560
// is found in it.
TEST(NemotronChunkSizeTest, OnlyTheThreeLengthsAreCasesAndHashByValue) {
  for (std::int64_t other : {0, 1000, 2241, -560, 280}) EXPECT_EQ(NemotronChunkSizes::fromRawValue(other), std::nullopt);
  std::unordered_set<NemotronChunkSize> set(NemotronChunkSizes::allCases.begin(), NemotronChunkSizes::allCases.end());
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains(*NemotronChunkSizes::fromRawValue(560)));
}

}  // namespace
