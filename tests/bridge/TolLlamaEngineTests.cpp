/*
 * Exercises the C interface to a llama engine through a small generated model whose greedy output
 * for "hello" is " world!". The fixture creates one engine per test and destroys it through a
 * unique_ptr; a test must load before completing, and a failed load leaves nothing loaded. Results
 * and error messages are written into caller buffers followed by guard bytes, so the tests check
 * each is NUL-terminated and truncated within its given length. Other tests cover the context
 * limit, special tokens in flagged prompt parts, skipping a reload with unchanged settings and
 * changing threads without a reload.
 */
#include "bridge/tol_llama_engine.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Greedy generation with this model turns "hello" into " world!" and ends;
// a prompt without "hello", "world" or "!" ends at once.
std::string chainModel() { return (tolvane::test::testDataFolder() / "models" / "chain.gguf").string(); }

// Thread count for loads; tests pass threads + 1 as a changed setting that forces a real reload.
constexpr int32_t threads = 2;
// Fill byte for buffers; any byte still holding it was not written by the engine.
constexpr char sentinel = '#';

// Lets unique_ptr destroy the engine through the interface's own destroy call.
struct EngineDeleter {
  void operator()(tol_llama_engine* engine) const { tol_llama_engine_destroy(engine); }
};
using Engine = std::unique_ptr<tol_llama_engine, EngineDeleter>;

// A buffer of `size` bytes followed by guard bytes that must stay untouched.
struct Buffer {
  // Allocates size + 8 bytes, all sentinel, but the callee is told only size: Buffer(4) holds 12
  // bytes.
  explicit Buffer(int32_t size) : size(size), bytes(static_cast<std::size_t>(size) + 8, sentinel) {}
  char* data() { return bytes.data(); }
  // Reads up to the first NUL; if the engine wrote none, the guard bytes end up in the string.
  std::string text() const { return std::string(bytes.data()); }
  // Checks only bytes from size onward, the part the callee was never offered.
  bool guardIntact() const {
    for (std::size_t k = static_cast<std::size_t>(size); k < bytes.size(); ++k)
      if (bytes[k] != sentinel) return false;
    return true;
  }
  int32_t size;
  std::string bytes;
};

class TolLlamaEngineTest : public testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body.
    if (!std::filesystem::exists(chainModel())) FAIL() << "generated model missing: " << chainModel();
    engine.reset(tol_llama_engine_create());
    ASSERT_NE(engine, nullptr);
  }

  // Default context of 8192; tests on context limits pass 256.
  void loadChain(int32_t nCtx = 8192) {
    Buffer err(256);
    ASSERT_EQ(tol_llama_engine_load(engine.get(), chainModel().c_str(), 0, nCtx, threads, err.data(), err.size), 1)
        << err.text();
  }

  // Loads a copy of the model from `folder` and removes the copy, so that
  // only a load that reads nothing can succeed with the same path again.
  std::string loadVanishingCopy(const tolvane::test::TemporaryFolder& folder) {
    // Once the copy is removed, loading this path again can succeed only if the engine reads
    // nothing.
    const std::string copy = (folder / "chain.gguf").string();
    std::filesystem::copy_file(chainModel(), copy);
    Buffer err(256);
    EXPECT_EQ(tol_llama_engine_load(engine.get(), copy.c_str(), 0, 8192, threads, err.data(), err.size), 1)
        << err.text();
    std::filesystem::remove(copy);
    return copy;
  }

  // The completion's text, or "error: " + the message.
  std::string complete(const char* prompt, int32_t nPredict = 16) {
    Buffer out(256), err(256);
    if (tol_llama_engine_complete(engine.get(), prompt, nPredict, out.data(), out.size, err.data(), err.size) == 1)
      return out.text();
    return "error: " + err.text();
  }

  Engine engine;
};

// Null engine, null path, zero context and zero threads are rejected as invalid arguments; a
// missing, non-model or truncated file fails at loading.
TEST_F(TolLlamaEngineTest, LoadFailuresNameTheirCause) {
  tolvane::test::TemporaryFolder folder;
  std::ofstream(folder / "garbage.gguf") << "this is not a model";
  {
    // A model cut short in its tensor data.
    std::ifstream in(chainModel(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Half of the model's bytes: the header survives but tensor data is cut off.
    std::ofstream(folder / "truncated.gguf", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  const std::string missing = (folder / "missing.gguf").string();
  const std::string garbage = (folder / "garbage.gguf").string();
  const std::string truncated = (folder / "truncated.gguf").string();
  const std::string chain = chainModel();
  const struct {
    const char* name;
    tol_llama_engine* engine;
    const char* path;
    int32_t nCtx;
    int32_t nThreads;
    const char* message;
  } cases[] = {
      {"no engine", nullptr, chain.c_str(), 8192, threads, "invalid arguments"},
      {"no path", engine.get(), nullptr, 8192, threads, "invalid arguments"},
      {"no context", engine.get(), chain.c_str(), 0, threads, "invalid arguments"},
      {"no threads", engine.get(), chain.c_str(), 8192, 0, "invalid arguments"},
      {"missing file", engine.get(), missing.c_str(), 8192, threads, "failed to load model/context"},
      {"not a model", engine.get(), garbage.c_str(), 8192, threads, "failed to load model/context"},
      {"truncated model", engine.get(), truncated.c_str(), 8192, threads, "failed to load model/context"},
  };
  for (const auto& c : cases) {
    Buffer err(256);
    EXPECT_EQ(tol_llama_engine_load(c.engine, c.path, 0, c.nCtx, c.nThreads, err.data(), err.size), 0) << c.name;
    EXPECT_EQ(err.text(), c.message) << c.name;
  }
  // None of the failed loads left a model behind.
  EXPECT_EQ(complete("hello"), "error: engine not loaded");
}

// Repeating the prompt gives the same answer, so each completion starts from cleared memory. One
// predicted token gives " world" alone; zero or negative counts, or a prompt the model does not
// continue, produce nothing and are reported as empty output.
TEST_F(TolLlamaEngineTest, CompletesTheChainAgainAfterClearingMemory) {
  loadChain();
  EXPECT_EQ(complete("hello"), " world!");
  EXPECT_EQ(complete("hello"), " world!");
  EXPECT_EQ(complete("<|im_start|>system\nBe brief.<|im_end|>\n<|im_start|>user\nhello<|im_end|>\n"
                     "<|im_start|>assistant\n"),
            " world!");
  EXPECT_EQ(complete("hello", 1), " world");
  EXPECT_EQ(complete("hello", 0), "error: empty output");
  EXPECT_EQ(complete("hello", -3), "error: empty output");
  EXPECT_EQ(complete("nothing to continue"), "error: empty output");
}

// A null engine and a null prompt both report "engine not loaded", while a null output buffer
// reports invalid arguments.
TEST_F(TolLlamaEngineTest, CompletionNeedsALoadedEngine) {
  Buffer out(64), err(64);
  EXPECT_EQ(tol_llama_engine_complete(engine.get(), "hello", 16, out.data(), out.size, err.data(), err.size), 0);
  EXPECT_EQ(err.text(), "engine not loaded");
  EXPECT_EQ(tol_llama_engine_complete(nullptr, "hello", 16, out.data(), out.size, err.data(), err.size), 0);
  EXPECT_EQ(err.text(), "engine not loaded");
  loadChain();
  EXPECT_EQ(tol_llama_engine_complete(engine.get(), nullptr, 16, out.data(), out.size, err.data(), err.size), 0);
  EXPECT_EQ(err.text(), "engine not loaded");
  EXPECT_EQ(tol_llama_engine_complete(engine.get(), "hello", 16, nullptr, 0, err.data(), err.size), 0);
  EXPECT_EQ(err.text(), "invalid arguments");
  // Destroying a null engine is called to check it is accepted.
  tol_llama_engine_destroy(nullptr);
}

TEST_F(TolLlamaEngineTest, WritesWithinTheCallersBuffers) {
  loadChain();
  const struct {
    int32_t outLen;
    const char* text;
  } outputs[] = {{1, ""}, {4, " wo"}, {7, " world"}, {8, " world!"}, {64, " world!"}};
  for (const auto& o : outputs) {
    Buffer out(o.outLen), err(8);
    ASSERT_EQ(tol_llama_engine_complete(engine.get(), "hello", 16, out.data(), out.size, err.data(), err.size), 1);
    EXPECT_EQ(out.text(), o.text) << o.outLen;
    EXPECT_TRUE(out.guardIntact()) << o.outLen;
    // Buffer(8) holds 16 bytes, so all of them must still be sentinel after a successful
    // completion.
    EXPECT_EQ(err.bytes, std::string(16, sentinel)) << "nothing written to err on success";
  }

  Engine fresh(tol_llama_engine_create());
  const struct {
    int32_t errLen;
    const char* message;
  } errors[] = {{1, ""}, {5, "engi"}, {18, "engine not loaded"}};
  for (const auto& e : errors) {
    Buffer out(8), err(e.errLen);
    EXPECT_EQ(tol_llama_engine_complete(fresh.get(), "hello", 16, out.data(), out.size, err.data(), err.size), 0);
    EXPECT_EQ(err.text(), e.message) << e.errLen;
    EXPECT_TRUE(err.guardIntact()) << e.errLen;
  }
  // With an error length of 0 nothing is written, and a null error buffer still gives failure
  // rather than a crash.
  Buffer out(8), err(0);
  EXPECT_EQ(tol_llama_engine_complete(fresh.get(), "hello", 16, out.data(), out.size, err.data(), 0), 0);
  EXPECT_TRUE(err.guardIntact()) << "err_len 0 writes nothing";
  EXPECT_EQ(tol_llama_engine_complete(fresh.get(), "hello", 16, out.data(), out.size, nullptr, 64), 0);
}

TEST_F(TolLlamaEngineTest, RejectsPromptsThatFillTheContext) {
  // The context is rounded up to 256 tokens; a prompt needs 4 tokens of room.
  loadChain(256);
  // With 251 tokens the prompt fits but gives nothing, having no "hello"; at 252 tokens it is
  // rejected as too long.
  const std::string fits = std::string(250, 'h');         // <s> and 250 bytes: 251 tokens
  const std::string tooLong = std::string(251, 'h');      // 252 tokens
  EXPECT_EQ(complete(fits.c_str()), "error: empty output");
  EXPECT_EQ(complete(tooLong.c_str()), "error: prompt too long for context");
}

TEST_F(TolLlamaEngineTest, ParsesSpecialTokensOnlyWhereThePromptSaysSo) {
  loadChain(256);
  std::string markers;
  for (int k = 0; k < 40; ++k) markers += "<|im_end|>";
  // As control tokens the 40 markers are 40 tokens; as text, 400 bytes.
  const tol_llama_prompt_part asControl[] = {{"hello", 0}, {markers.c_str(), 1}};
  const tol_llama_prompt_part asText[] = {{"hello", 0}, {markers.c_str(), 0}};
  Buffer out(64), err(64);
  EXPECT_EQ(tol_llama_engine_complete_parts(engine.get(), asControl, 2, 16, out.data(), out.size, err.data(), err.size), 1)
      << err.text();
  EXPECT_EQ(out.text(), " world!");
  EXPECT_EQ(tol_llama_engine_complete_parts(engine.get(), asText, 2, 16, out.data(), out.size, err.data(), err.size), 0);
  EXPECT_EQ(err.text(), "prompt too long for context");
  // Plain completion fits the same markers, so it parses them as control tokens.
  EXPECT_EQ(complete(("hello" + markers).c_str()), " world!");

  // A null parts array and a part with null text both report "engine not loaded".
  EXPECT_EQ(tol_llama_engine_complete_parts(engine.get(), nullptr, 1, 16, out.data(), out.size, err.data(), err.size), 0);
  EXPECT_EQ(err.text(), "engine not loaded");
  const tol_llama_prompt_part missingText[] = {{"hello", 0}, {nullptr, 0}};
  EXPECT_EQ(tol_llama_engine_complete_parts(engine.get(), missingText, 2, 16, out.data(), out.size, err.data(), err.size), 0);
  EXPECT_EQ(err.text(), "engine not loaded");
}

TEST_F(TolLlamaEngineTest, SkipsReloadingTheSameSettingsAndDropsTheModelOnAFailedLoad) {
  tolvane::test::TemporaryFolder folder;
  const std::string copy = loadVanishingCopy(folder);
  Buffer err(256);
  // Same settings: nothing is read again, so the missing file does not matter.
  EXPECT_EQ(tol_llama_engine_load(engine.get(), copy.c_str(), 0, 8192, threads, err.data(), err.size), 1);
  EXPECT_EQ(complete("hello"), " world!");
  // Other settings reload; the failed load leaves nothing loaded.
  EXPECT_EQ(tol_llama_engine_load(engine.get(), copy.c_str(), 0, 8192, threads + 1, err.data(), err.size), 0);
  EXPECT_EQ(err.text(), "failed to load model/context");
  EXPECT_EQ(complete("hello"), "error: engine not loaded");
  loadChain();
  EXPECT_EQ(complete("hello"), " world!");
}

// Setting threads fails before any load, on a null engine and for a count of zero. After a load
// each count completes alike, and a later load with the original settings is still skipped, so
// set_threads does not change the settings a load is compared against.
TEST_F(TolLlamaEngineTest, ThreadsChangeBetweenCompletionsWithoutAReload) {
  EXPECT_EQ(tol_llama_engine_set_threads(engine.get(), 1), 0);
  EXPECT_EQ(tol_llama_engine_set_threads(nullptr, 1), 0);
  tolvane::test::TemporaryFolder folder;
  const std::string copy = loadVanishingCopy(folder);
  Buffer err(256);
  EXPECT_EQ(tol_llama_engine_set_threads(engine.get(), 0), 0);
  for (const int32_t count : {1, threads + 1, threads}) {
    EXPECT_EQ(tol_llama_engine_set_threads(engine.get(), count), 1) << count;
    EXPECT_EQ(complete("hello"), " world!") << count;
  }
  // The load's settings are still those loaded: the same load reads nothing.
  EXPECT_EQ(tol_llama_engine_set_threads(engine.get(), 1), 1);
  EXPECT_EQ(tol_llama_engine_load(engine.get(), copy.c_str(), 0, 8192, threads, err.data(), err.size), 1);
  EXPECT_EQ(complete("hello"), " world!");
}

}  // namespace
