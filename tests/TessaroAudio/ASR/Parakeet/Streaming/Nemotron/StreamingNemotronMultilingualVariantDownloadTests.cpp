// Variants of the multilingual repository against the fake hub: language
// folders, a fresh download without source packages, a cached variant served
// without the network, a download cut short completed, and the repair of a
// cached tokenizer with a stray blank entry (also offline).

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualAsrManager.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/ScriptedMultilingualModels.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
using Manager = StreamingNemotronMultilingualAsrManager;
using platform::LogLevel;
using tolvane::test::FakeHub;

// The repository and variant folder that publishVariant fills; English and German codes at 560 ms
// resolve to this folder.
const std::string kRepo = "TessaroInference/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML";
const std::string kVariant = "latin/560ms";

// The kit's vocabulary with "<blank>" at the metadata's blank index (20) and,
// when asked, also at id 0.
std::string tokenizerJson(bool strayBlank) {
  // nlohmann::json sorts object keys, so two calls with the same flag dump identical text, and
  // tests compare file contents against a fresh call.
  auto vocabulary = nlohmann::json::parse(multilingualVocabularyJson());
  vocabulary[std::to_string(kMultilingualBlank)] = "<blank>";
  if (strayBlank) vocabulary["0"] = "<blank>";
  return vocabulary.dump();
}

class MultilingualVariantDownloadTest : public HubTest {
protected:
  // The hub's variant: every file of a scripted folder of `stems`, plus a
  // source package that must never be fetched.
  void publishVariant(const std::set<std::string>& stems = {"encoder", "decoder_joint"}) {
    // Registers the scripted models under the prefix "variant";
    // DownloadAndPreloadGivesALoadedSharedSet later counts encoder loads through `scripted`.
    scripted = registerScriptedMultilingual("variant");
    MultilingualFolderContents contents;
    contents.compiled = stems;
    contents.vocabulary = tokenizerJson(false);
    // The folder is written locally first. Then every regular file is published under kVariant at
    // its relative path, with generic separators so hub paths use '/'.
    const fs::path source = folder / "published";
    writeMultilingualFolder(source, scripted, contents);
    for (const auto& entry : fs::recursive_directory_iterator(source))
      if (entry.is_regular_file())
        hub.addFile(kRepo, kVariant + "/" + fs::relative(entry.path(), source).generic_string(), read(entry.path()));
    hub.addFile(kRepo, kVariant + "/encoder.mlpackage/Manifest.json", "{}");
    // A file under the other language folder, so a test can show that downloading a latin variant
    // does not bring in the multilingual folder.
    hub.addFile(kRepo, "multilingual/560ms/metadata.json", "{}");
  }

  // Counts file downloads, which are requests on "/resolve/main/" paths, whose path contains
  // `fragment`. With the default empty fragment, find always matches, so every file request is
  // counted.
  std::size_t fileRequests(const std::string& fragment = "") {
    std::size_t count = 0;
    for (const auto& request : hub.server().requests())
      if (request.path.find("/resolve/main/") != std::string::npos && request.path.find(fragment) != std::string::npos)
        ++count;
    return count;
  }

  // A local copy of the published variant, as an earlier download left it.
  fs::path cacheVariant(bool strayBlank) {
    // Downloads the variant into `models`, then overwrites its tokenizer. The log is cleared so
    // that checks see only the next call.
    Manager::downloadVariant("en", 560, models);
    const fs::path variant = models / "nemotron-multilingual" / kVariant;
    write(variant / "tokenizer.json", tokenizerJson(strayBlank));
    log->clear();
    return variant;
  }

  fs::path models = folder / "Models";
  ScriptedMultilingual scripted;
};

TEST_F(MultilingualVariantDownloadTest, LanguageCodesChooseTheirFolderByPrefix) {
  // Codes are matched by prefix and without regard to case: "english" and "en-US" go to latin, "e"
  // is too short, and "ru-en" goes to multilingual.
  for (const char* code : {"FR", "pt-BR", "EN", "en-US", "pt_BR", "de-AT", "english", "it", "es"})
    EXPECT_EQ(Manager::languageDirectory(code), "latin") << code;
  for (const char* code : {"ja", "zh", "e", "", "nl", "ru-en"})
    EXPECT_EQ(Manager::languageDirectory(code), "multilingual") << code;
}

TEST_F(MultilingualVariantDownloadTest, AFreshVariantLandsInTheApplicationSupportFolderWithoutPackages) {
  publishVariant();
  // With a rooted folder set and no explicit models path, the variant lands under
  // root/share/TessaroAudio/Models.
  const platform::RootedFolders root(folder / "root");
  const fs::path variant = Manager::downloadVariant("de", 560, std::nullopt, {}, root);
  EXPECT_EQ(variant,
            folder / "root" / "share" / "TessaroAudio" / "Models" / "nemotron-multilingual" / "latin" / "560ms");
  EXPECT_TRUE(logged(LogLevel::info, "Downloading multilingual variant latin/560ms (.mlmodelc only)..."));
  EXPECT_FALSE(hub.requestsFor(FakeHub::treePath(kRepo, kVariant)).empty());
  EXPECT_EQ(fileRequests(".mlpackage"), 0u);
  EXPECT_FALSE(fs::exists(variant / "encoder.mlpackage"));
  EXPECT_TRUE(fs::exists(variant / "encoder.mlmodelc" / "coremldata.bin"));
  EXPECT_EQ(read(variant / "tokenizer.json"), tokenizerJson(false));
  EXPECT_FALSE(fs::exists(variant.parent_path().parent_path() / "multilingual"));

  // Served from the cache the second time.
  const std::size_t requests = hub.requestCount();
  EXPECT_EQ(Manager::downloadVariant("DE", 560, std::nullopt, {}, root), variant);
  EXPECT_EQ(hub.requestCount(), requests);
  EXPECT_TRUE(logged(LogLevel::info, "Using cached multilingual variant at " + variant.string()));
}

TEST_F(MultilingualVariantDownloadTest, ADownloadCutShortIsCompletedKeepingWholeFiles) {
  publishVariant();
  const fs::path variant = cacheVariant(false);
  // Removing one model folder simulates an interrupted download. The rerun fetches it again but
  // does not re-request metadata.json, which is already whole.
  fs::remove_all(variant / "encoder.mlmodelc");
  const std::size_t metadataRequests = fileRequests("metadata.json");
  EXPECT_EQ(Manager::downloadVariant("en", 560, models), variant);
  EXPECT_TRUE(fs::exists(variant / "encoder.mlmodelc" / "coremldata.bin"));
  EXPECT_EQ(fileRequests("metadata.json"), metadataRequests);
  EXPECT_TRUE(logged(LogLevel::info, "Downloading multilingual variant latin/560ms (.mlmodelc only)..."));
}

TEST_F(MultilingualVariantDownloadTest, AStrayBlankEntryIsRepairedFromTheHub) {
  publishVariant();
  const fs::path variant = cacheVariant(true);
  // A set-aside copy left by an earlier attempt does not stop the repair.
  write(variant / "tokenizer.json.corrupt", "left over");
  const std::size_t before = fileRequests();
  EXPECT_EQ(Manager::downloadVariant("en", 560, models), variant);
  EXPECT_EQ(read(variant / "tokenizer.json"), tokenizerJson(false));
  EXPECT_FALSE(fs::exists(variant / "tokenizer.json.corrupt"));
  EXPECT_EQ(fileRequests(), before + 1) << "only the tokenizer is fetched again";
  EXPECT_TRUE(logged(LogLevel::warning, "Cached tokenizer.json at " + (variant / "tokenizer.json").string() +
                                            " has a corrupt duplicate '<blank>' entry \u2014 re-downloading the fixed file"));
  EXPECT_TRUE(logged(LogLevel::info, "Repaired tokenizer.json for latin/560ms"));
}

TEST_F(MultilingualVariantDownloadTest, AnOfflineRepairKeepsTheCachedTokenizer) {
  publishVariant();
  const fs::path variant = cacheVariant(true);
  // With offline mode on, the re-download fails. The corrupt cached tokenizer is kept unchanged
  // and only warnings are logged; the two checks match fragments around the error text.
  HFClient::setOfflineMode(true);
  EXPECT_EQ(Manager::downloadVariant("en", 560, models), variant);
  EXPECT_EQ(read(variant / "tokenizer.json"), tokenizerJson(true));
  EXPECT_FALSE(fs::exists(variant / "tokenizer.json.corrupt"));
  EXPECT_TRUE(logged(LogLevel::warning, "Could not re-download tokenizer.json ("));
  EXPECT_TRUE(logged(LogLevel::warning, "); keeping the cached copy"));
  // A variant that is not there fails offline.
  EXPECT_ANY_THROW(Manager::downloadVariant("ja", 560, models));
}

// A file counts as corrupt only when "<blank>" sits at a key that parses fully as an integer other
// than the metadata's blank index 20. So "0" and "-3" count, while "+20", keys with spaces, an
// overflowing number, a non-string value anywhere, an array or unparsable text do not.
TEST_F(MultilingualVariantDownloadTest, OnlyAProvenStrayBlankCountsAsCorrupt) {
  const fs::path metadata = folder / "metadata.json";
  write(metadata, multilingualMetadata().dump());
  const fs::path tokenizer = folder / "tokenizer.json";
  const struct {
    const char* json;
    bool corrupt;
  } cases[]{{R"({"20":"<blank>","1":"a"})", false},
            {R"({"20":"<blank>","0":"<blank>"})", true},
            {R"({"0":"<blank>"})", true},
            {R"({"-3":"<blank>"})", true},
            {R"({"+20":"<blank>"})", false},
            {R"({"x":"<blank>"," 5":"<blank>","5 ":"<blank>","+-5":"<blank>"})", false},
            {R"({"99999999999999999999":"<blank>"})", false},
            {R"({"0":"<blank>","1":7})", false},
            {R"(["<blank>"])", false},
            {"not json", false}};
  for (const auto& c : cases) {
    write(tokenizer, c.json);
    EXPECT_EQ(Manager::tokenizerHasCorruptBlankEntry(tokenizer, metadata), c.corrupt) << c.json;
  }
  write(tokenizer, R"({"0":"<blank>"})");
  // A missing tokenizer, or metadata that cannot be parsed, makes the check answer false even when
  // the tokenizer has a stray blank.
  EXPECT_FALSE(Manager::tokenizerHasCorruptBlankEntry(folder / "missing.json", metadata));
  write(metadata, "{");
  EXPECT_FALSE(Manager::tokenizerHasCorruptBlankEntry(tokenizer, metadata));
}

TEST_F(MultilingualVariantDownloadTest, DownloadAndPreloadGivesALoadedSharedSet) {
  publishVariant({"encoder", "decoder", "joint"});
  // "fr-CA" resolves to the latin folder; the set holds the three published models, and the
  // encoder was loaded exactly once.
  const auto shared = Manager::downloadAndPreloadShared("fr-CA", 560, models);
  EXPECT_TRUE(shared.encoder() && shared.decoder() && shared.joint());
  EXPECT_EQ(shared.tokenizer()->rawToken(kMultilingualBlank), "<blank>");
  EXPECT_EQ(scripted.loads("encoder"), 1);
}

}  // namespace
}  // namespace tessaro::test
