// The generated chain model through the real llama API: greedy generation
// continues "hello" with " world!" and ends, the same after the memory is
// cleared, and the same inside a ChatML prompt with a long system prompt.

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <llama.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tolvane::test {
namespace {

// Compared whole through the defaulted ==, so a test fails if either the text or the stop reason
// differs.
struct Generation {
  std::string text;
  bool ended = false;  // stopped at an end-of-generation token

  bool operator==(const Generation&) const = default;
};

// Lets gtest print a Generation in failure messages.
std::ostream& operator<<(std::ostream& out, const Generation& generation) {
  return out << '"' << generation.text << '"' << (generation.ended ? " then end" : " without end");
}

// A system prompt of the kind the clean-up pass sends, with examples.
constexpr const char* kSystemPrompt =
    "You are a transcript cleaner. Your ONLY job: delete filler words (um, uh, like, you know), delete stutters "
    "and repeated words, and fix capitalization and punctuation. Preserve EVERY piece of information and keep the "
    "original wording. NEVER summarize, shorten, answer, rephrase, or add anything. If the text is already clean, "
    "output it unchanged. Output ONLY the cleaned transcript.\n\n"
    "Example input: um can you uh send me the the report when you get a chance i need it for the presentation "
    "tomorrow\n"
    "Example output: Can you send me the report when you get a chance? I need it for the presentation tomorrow.\n\n"
    "Example input: um what's the capital of france\n"
    "Example output: What's the capital of France?";

// About 3000 tokens of text without chain words.
std::string longFiller() {
  std::string text;
  // The three filler words contain no chain word, so a chain word placed before or after the run
  // still decides the output.
  for (int i = 0; i < 300; ++i) {
    text += " and so on";
  }
  return text;
}

// Builds the ChatML text by hand; the template test checks that the model's own template produces
// exactly this string.
std::string chatPrompt(const std::string& user) {
  return std::string("<|im_start|>system\n") + kSystemPrompt + "<|im_end|>\n<|im_start|>user\n" + user +
         "<|im_end|>\n<|im_start|>assistant\n";
}

class ChainTestModel : public testing::Test {
protected:
  // Loads the model once per suite with no GPU layers. A failed load leaves model_ null, which
  // SetUp reports in each test.
  static void SetUpTestSuite() {
    llama_backend_init();
    llama_model_params params = llama_model_default_params();
    params.n_gpu_layers = 0;
    const std::string path = (testDataFolder() / "models" / "chain.gguf").string();
    model_ = llama_model_load_from_file(path.c_str(), params);
  }

  static void TearDownTestSuite() {
    llama_model_free(model_);
    model_ = nullptr;
    llama_backend_free();
  }

  // Each test gets a fresh context and greedy sampler, so decoding state does not carry between
  // tests.
  void SetUp() override {
    ASSERT_NE(model_, nullptr) << "cannot load chain.gguf";
    vocab_ = llama_model_get_vocab(model_);
    llama_context_params params = llama_context_default_params();
    // The context the clean-up pass uses: the whole prompt in one batch,
    // decoded in micro-batches of 512.
    params.n_ctx = 8192;
    // The prompt with two fillers is about 6000 tokens, so n_batch must stay above that for the
    // single llama_decode call in generate.
    params.n_batch = 8192;
    params.n_ubatch = 512;
    params.n_threads = 2;
    params.n_threads_batch = 2;
    context_ = llama_init_from_model(model_, params);
    ASSERT_NE(context_, nullptr);
    sampler_ = llama_sampler_chain_init(llama_sampler_chain_default_params());
    llama_sampler_chain_add(sampler_, llama_sampler_init_greedy());
  }

  void TearDown() override {
    llama_sampler_free(sampler_);
    llama_free(context_);
  }

  std::vector<llama_token> tokenize(const std::string& text) const {
    // Room for one token per byte plus a few extra. A negative count is reported and leaves an
    // empty vector.
    std::vector<llama_token> tokens(text.size() + 8);
    const int n = llama_tokenize(vocab_, text.data(), static_cast<int32_t>(text.size()), tokens.data(),
                                 static_cast<int32_t>(tokens.size()), /*add_special=*/true, /*parse_special=*/true);
    EXPECT_GE(n, 0);
    tokens.resize(static_cast<size_t>(std::max(n, 0)));
    return tokens;
  }

  std::string piece(llama_token token) const {
    char buffer[64];
    // With special false, control tokens add no text. A zero or negative count, as from a buffer
    // that is too small, gives an empty string.
    const int n = llama_token_to_piece(vocab_, token, buffer, sizeof buffer, /*lstrip=*/0, /*special=*/false);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }

  // Greedy generation from an empty memory, at most maxTokens tokens.
  Generation generate(const std::string& prompt, int maxTokens = 16) {
    // Clearing memory and resetting the sampler make each call independent of earlier runs in the
    // same context.
    llama_memory_clear(llama_get_memory(context_), /*data=*/true);
    llama_sampler_reset(sampler_);
    std::vector<llama_token> tokens = tokenize(prompt);
    Generation result;
    if (llama_decode(context_, llama_batch_get_one(tokens.data(), static_cast<int32_t>(tokens.size()))) != 0) {
      ADD_FAILURE() << "decoding the prompt failed";
      return result;
    }
    for (int i = 0; i < maxTokens; ++i) {
      // Index -1 takes the logits of the last decoded token: the prompt's end on the first step,
      // then the previous sample.
      llama_token token = llama_sampler_sample(sampler_, context_, -1);
      if (llama_vocab_is_eog(vocab_, token)) {
        result.ended = true;
        break;
      }
      result.text += piece(token);
      // Feeding each sample back alone lets the next step condition on it.
      if (llama_decode(context_, llama_batch_get_one(&token, 1)) != 0) {
        ADD_FAILURE() << "decoding a generated token failed";
        break;
      }
    }
    return result;
  }

  static llama_model* model_;
  const llama_vocab* vocab_ = nullptr;
  llama_context* context_ = nullptr;
  llama_sampler* sampler_ = nullptr;
};

llama_model* ChainTestModel::model_ = nullptr;

TEST_F(ChainTestModel, ContinuesHelloWithWorldThenEndsEveryTime) {
  const std::vector<llama_token> prompt = tokenize("hello");
  // hello tokenizes to BOS plus one word token.
  ASSERT_EQ(prompt.size(), 2u);
  EXPECT_EQ(prompt[0], llama_vocab_bos(vocab_));
  EXPECT_STREQ(llama_vocab_get_text(vocab_, prompt[1]), "\xe2\x96\x81hello");

  const Generation expected{" world!", true};
  EXPECT_EQ(generate("hello"), expected);
  EXPECT_EQ(generate("hello"), expected);  // after a memory clear

  // Also when the memory is cleared by hand between two generations in one context.
  llama_memory_clear(llama_get_memory(context_), true);
  // Here generate clears memory again after this manual clear, so the result also shows that a
  // double clear changes nothing.
  EXPECT_EQ(generate("hello"), expected);
}

TEST_F(ChainTestModel, FollowsTheFurthestChainWordAnywhereInThePrompt) {
  const struct {
    std::string prompt;
    Generation expected;
  } cases[] = {
      {"hello", {" world!", true}},
      {"um hello there, how are you", {" world!", true}},
      {"the world", {"!", true}},
      {"hello world", {"!", true}},
      {"hello world!", {"", true}},
      {"warm up", {"", true}},
      {"", {"", true}},
      {chatPrompt("hello"), {" world!", true}},
      {chatPrompt("um so hello again"), {" world!", true}},
      {chatPrompt("what a world"), {"!", true}},
      {chatPrompt("warm up"), {"", true}},
      {chatPrompt("can you uh send me the the report"), {"", true}},
      {"hello" + longFiller(), {" world!", true}},
      {longFiller() + " world" + longFiller(), {"!", true}},
  };
  // After hello the model writes " world!" and after world it writes "!". After "!", or with no
  // chain word, it ends at once, also inside ChatML and past 3000 filler tokens.
  for (const auto& c : cases) {
    // The filler prompts run to thousands of characters, so only their start goes into the trace.
    SCOPED_TRACE(c.prompt.substr(0, 200));
    EXPECT_EQ(generate(c.prompt), c.expected);
  }
}

TEST_F(ChainTestModel, ChatMarkersAreControlTokensAndTheTemplateIsChatMl) {
  const std::vector<llama_token> start = tokenize("<|im_start|>");
  // The marker follows BOS and, with parse_special, becomes one control token.
  ASSERT_EQ(start.size(), 2u);  // BOS, marker
  EXPECT_TRUE(llama_vocab_is_control(vocab_, start[1]));
  EXPECT_FALSE(llama_vocab_is_eog(vocab_, start[1]));

  const std::vector<llama_token> end = tokenize("<|im_end|>");
  ASSERT_EQ(end.size(), 2u);
  EXPECT_TRUE(llama_vocab_is_control(vocab_, end[1]));
  EXPECT_TRUE(llama_vocab_is_eog(vocab_, end[1]));
  EXPECT_TRUE(llama_vocab_is_eog(vocab_, llama_vocab_eos(vocab_)));

  const char* chatTemplate = llama_model_chat_template(model_, nullptr);
  ASSERT_NE(chatTemplate, nullptr);
  const llama_chat_message messages[] = {{"system", kSystemPrompt}, {"user", "hello"}};
  std::vector<char> buffer(8192);
  // add_ass appends the assistant opener that chatPrompt ends with.
  const int n = llama_chat_apply_template(chatTemplate, messages, 2, /*add_ass=*/true, buffer.data(),
                                          static_cast<int32_t>(buffer.size()));
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(n)), chatPrompt("hello"));
}

}  // namespace
}  // namespace tolvane::test
