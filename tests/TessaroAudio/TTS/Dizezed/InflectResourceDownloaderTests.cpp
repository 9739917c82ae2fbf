/*
 * Checks how InflectResourceDownloader::ensureModels finds or fetches a variant's models under
 * base/inflect-v2-coreml/<variant>. A complete cached folder is returned with no hub request. A
 * missing model is fetched from the variant's own sub-folder of the repository. An offline failure
 * surfaces as a Dizezed download error.
 */
#include "TessaroAudio/TTS/Dizezed/InflectResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/support/ErrorText.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
using tolvane::test::errorText;

constexpr const char* kRepo = "TessaroInference/inflect-v2-coreml";

class InflectResourceDownloaderTest : public HubTest {
protected:
  fs::path base() const { return folder.path() / "Models"; }
};

TEST_F(InflectResourceDownloaderTest, ASizeFoundInCacheMakesNoRequest) {
  const fs::path micro = base() / "inflect-v2-coreml" / "micro";
  // One file inside each required model folder is enough for the cache to count as complete.
  for (const auto& file : ModelNames::Dizezed::requiredModels()) write(micro / file / "coremldata.bin", "x");
  EXPECT_EQ(InflectResourceDownloader::ensureModels(InflectVariant::micro, base()), micro);
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Dizezed micro models found in cache at " + micro.string()));
}

// The hub holds different contents for nano and micro, so reading the nano text back proves the
// right sub-folder was used. The absent micro folder shows the other variant was not fetched.
TEST_F(InflectResourceDownloaderTest, AMissingSynthesizerFetchesTheSizeFromItsSubFolder) {
  const fs::path nano = base() / "inflect-v2-coreml" / "nano";
  for (const auto& file : ModelNames::Dizezed::requiredModels()) {
    hub.addFile(kRepo, "nano/" + file + "/coremldata.bin", "nano " + file);
    hub.addFile(kRepo, "micro/" + file + "/coremldata.bin", "micro " + file);
    if (file != "synthesizer_f2048.mlmodelc") write(nano / file / "coremldata.bin", "x");
  }
  EXPECT_EQ(InflectResourceDownloader::ensureModels(InflectVariant::nano, base()), nano);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading Dizezed nano CoreML models from HuggingFace\u2026"));
  EXPECT_EQ(read(nano / "synthesizer_f2048.mlmodelc" / "coremldata.bin"), "nano synthesizer_f2048.mlmodelc");
  EXPECT_FALSE(fs::exists(base() / "inflect-v2-coreml" / "micro"));
}

// With the hub offline and nothing cached, the error must carry the download-failed prefix.
TEST_F(InflectResourceDownloaderTest, ADownloadFailureBecomesTheVoicesError) {
  HFClient::setOfflineMode(true);
  const std::string failure = errorText([&] { InflectResourceDownloader::ensureModels(InflectVariant::micro, base()); });
  EXPECT_EQ(failure.rfind("Dizezed model download failed: ", 0), 0u) << failure;
}

}  // namespace
}  // namespace tessaro::test
