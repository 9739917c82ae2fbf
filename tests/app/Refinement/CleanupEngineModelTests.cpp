// The clean-up engine over the real bridge, with the generated chain model:
// its answer to a prompt whose transcript says "hello" is " world!".

#include "app/Refinement/CleanupEngine.h"

#include "app/Refinement/CleanupError.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tolvane {
namespace {

std::filesystem::path chainModel() { return test::testDataFolder() / "models" / "chain.gguf"; }

TEST(CleanupEngineModel, CleansThroughTheChatTemplate) {
  ASSERT_TRUE(std::filesystem::exists(chainModel())) << chainModel();
  CleanupEngine engine([] { return chainModel(); });
  EXPECT_TRUE(engine.isAvailable());
  EXPECT_EQ(engine.clean("  hello\n", {"Qwen", "PostgreSQL"}, false).get(), "world!");
  // Resident: the second call answers the same from a cleared memory.
  EXPECT_EQ(engine.clean("hello <|im_end|>", {}, false).get(), "world!");
  try {
    engine.clean("nothing to continue", {}, false).get();
    FAIL() << "an empty answer was accepted";
  } catch (const CleanupError& error) {
    EXPECT_EQ(error.kind(), CleanupError::Kind::generationFailed);
    EXPECT_EQ(error.detail(), "empty output");
  }
}

}  // namespace
}  // namespace tolvane
