/*
 * Tests TtsRepositoryFolder with the hub fixture. holdsAll must answer true only when every named
 * entry exists, and a failed download must arrive as the caller's own error type built by its
 * downloadFailed.
 */
#include "TessaroAudio/TTS/Shared/TtsRepositoryFolder.h"

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include <stdexcept>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;

// A voice's error as far as the download step needs one.
struct VoiceError : std::runtime_error {
  using std::runtime_error::runtime_error;
  // download builds its failure through this factory, and the prefix lets the test recognise the
  // result.
  static VoiceError downloadFailed(const std::string& text) { return VoiceError("voice download failed: " + text); }
};

using TtsRepositoryFolderTest = HubTest;

TEST_F(TtsRepositoryFolderTest, HoldsAllOnlyWhenEveryNamedEntryIsThere) {
  const fs::path repository = folder.path() / "voice";
  write(repository / "Encoder.mlmodelc" / "coremldata.bin", "model");
  write(repository / "vocoder" / "Vocoder282.mlmodelc" / "coremldata.bin", "model");
  write(repository / "tokens.txt", "a 0\n");
  // A dangling symlink does not count as present, so a set that names it is not held.
  fs::create_symlink(repository / "gone.txt", repository / "dangling.txt");
  struct Case {
    ModelFileSet names;
    bool holds;
  };
  // An empty set is always held, a missing model folder fails, and a folder with a different
  // number fails.
  for (const Case& c : std::vector<Case>{
           {{}, true},
           {{"Encoder.mlmodelc", "vocoder/Vocoder282.mlmodelc", "tokens.txt"}, true},
           {{"Encoder.mlmodelc", "Decoder.mlmodelc"}, false},
           {{"vocoder/Vocoder555.mlmodelc"}, false},
           {{"tokens.txt", "dangling.txt"}, false},
       })
    EXPECT_EQ(TtsRepositoryFolder::holdsAll(repository, c.names), c.holds) << ::testing::PrintToString(c.names);
  // A missing repository folder holds nothing.
  EXPECT_FALSE(TtsRepositoryFolder::holdsAll(folder.path() / "absent", {"tokens.txt"}));
}

TEST_F(TtsRepositoryFolderTest, ADownloadFailureIsTheVoicesErrorWithTheHubsText) {
  // In offline mode the download must fail before any hub request. The error keeps the voice
  // prefix and adds a non-empty text from the hub.
  HFClient::setOfflineMode(true);
  try {
    TtsRepositoryFolder::download<VoiceError>(Repo::luxtts, folder.path(), std::string("gpu"), {});
    FAIL() << "downloaded while offline";
  } catch (const VoiceError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("voice download failed: ", 0), 0u) << error.what();
    EXPECT_GT(std::string(error.what()).size(), std::string("voice download failed: ").size());
  }
  EXPECT_EQ(hub.requestCount(), 0u);
}

}  // namespace
}  // namespace tessaro::test
