#pragma once
// A model store loaded from a scripted pack on disk (no download), with the
// voice "alba" of four cache positions, for the synthesis tests.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/support/ScriptedPocketTtsPack.h"

#include <memory>

namespace tessaro::test {

class PocketTtsSynthesisTest : public HubTest {
protected:
  using Pack = tolvane::test::ScriptedPocketTtsPack;
  using Synthesizer = PocketTtsSynthesizer;

  void SetUp() override {
    HubTest::SetUp();
    HFClient::setOfflineMode(true);
  }

  std::filesystem::path languageRoot() const {
    return folder.path() / "Models" / "pocket-tts" / repoSubdirectory(PocketTtsLanguage::english);
  }

  // Writes the pack (6 layers, as the english pack has) and loads a store of
  // its placement (gpu, or ane for the split layout), or of the stateful one.
  void load(Pack::Options options = {}, bool stateful = false) {
    options.layers = transformerLayers(PocketTtsLanguage::english);
    const PocketTtsModelPlacement placement = stateful         ? PocketTtsModelPlacement::aneState
                                              : options.splitKV ? PocketTtsModelPlacement::ane
                                                                : PocketTtsModelPlacement::gpu;
    store.reset();
    pack = std::make_unique<Pack>(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                                      std::string(rawValue(placement)),
                                  std::move(options));
    pack->write(languageRoot());
    pack->writeVoice(languageRoot(), "alba", 4);
    store = std::make_unique<PocketTtsModelStore>(PocketTtsLanguage::english, folder.path(), PocketTtsPrecision::fp16,
                                                  placement);
    store->loadIfNeeded();
  }

  static std::vector<Synthesizer::AudioFrame> readAll(Synthesizer::FrameStream& stream) {
    std::vector<Synthesizer::AudioFrame> frames;
    while (auto frame = stream.next()) frames.push_back(std::move(*frame));
    return frames;
  }

  static std::vector<std::optional<int>> codesOf(const std::vector<float>& samples) {
    std::vector<std::optional<int>> codes;
    for (const auto& block : Pack::codec().read(samples)) codes.push_back(block.code);
    return codes;
  }
  static std::vector<std::optional<int>> expected(const std::vector<int>& firstTokens, const std::vector<int>& frames) {
    std::vector<std::optional<int>> codes;
    for (int code : Pack::expectedCodes(firstTokens, frames)) codes.push_back(code);
    return codes;
  }

  // Text tokens of a chunk as the generator feeds them.
  int tokenCount(const std::string& chunk) const {
    const auto normalized = Synthesizer::normalizeText(chunk, false);
    return int(store->constants()->tokenizer.encode(normalized.text).size());
  }

  std::unique_ptr<Pack> pack;
  std::unique_ptr<PocketTtsModelStore> store;
};

}  // namespace tessaro::test
