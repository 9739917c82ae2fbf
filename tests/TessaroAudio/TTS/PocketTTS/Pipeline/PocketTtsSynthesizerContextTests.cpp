/*
 * Checks that withModelStore makes a store reachable through requireModelStore only inside its
 * callable and only on the calling thread. A nested binding takes over for its own call and then
 * restores the outer one. The callable's return value is passed back, and a throwing callable
 * still leaves no binding behind.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"

#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <thread>

namespace tessaro::test {
namespace {

using tolvane::test::errorText;

// Full message expected whenever requireModelStore runs with no store bound on the current thread,
// both before and after any binding.
constexpr const char* kNoContext = "Processing failed: PocketTtsSynthesizer requires a model store context.";

TEST(PocketTtsSynthesizerContextTest, TheStoreIsBoundForTheCallOnThisThreadOnly) {
  PocketTtsModelStore english(PocketTtsLanguage::english, std::nullopt, PocketTtsPrecision::fp16,
                              PocketTtsModelPlacement::gpu);
  PocketTtsModelStore french(PocketTtsLanguage::french24L, std::nullopt, PocketTtsPrecision::int8,
                             PocketTtsModelPlacement::ane);
  EXPECT_EQ(errorText([] { PocketTtsSynthesizer::requireModelStore(); }), kNoContext);

  const int result = PocketTtsSynthesizer::withModelStore(english, [&] {
    EXPECT_EQ(&PocketTtsSynthesizer::requireModelStore(), &english);
    // A nested binding wins for its call and gives way afterwards.
    PocketTtsSynthesizer::withModelStore(french, [&] {
      EXPECT_EQ(&PocketTtsSynthesizer::requireModelStore(), &french);
    });
    EXPECT_EQ(&PocketTtsSynthesizer::requireModelStore(), &english);
    // Another thread sees no binding.
    std::string elsewhere;
    // The lambda runs on a fresh thread that is joined before the check, so the english binding
    // still active here must not be visible to it.
    std::thread([&] { elsewhere = errorText([] { PocketTtsSynthesizer::requireModelStore(); }); }).join();
    EXPECT_EQ(elsewhere, kNoContext);
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(errorText([] { PocketTtsSynthesizer::requireModelStore(); }), kNoContext);

  // A failing operation leaves no binding behind.
  EXPECT_THROW(PocketTtsSynthesizer::withModelStore(english, [] { throw std::runtime_error("failed"); }),
               std::runtime_error);
  EXPECT_EQ(errorText([] { PocketTtsSynthesizer::requireModelStore(); }), kNoContext);
}

}  // namespace
}  // namespace tessaro::test
