#include "app/Refinement/CleanupEngine.h"

#include "app/Refinement/CleanupError.h"
#include "app/Refinement/FinalText.h"
#include "app/Refinement/UnicodeText.h"
#include "platform/core/FreeProcessors.h"
#include "platform/core/Processors.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace tolvane {
namespace {

constexpr int32_t errorBufferLength = 256;
// Room the prompt estimate leaves for the template and the tokenizer's slack.
constexpr std::size_t budgetMargin = 256;

constexpr const char* baseInstructions =
    "You are a transcript cleaner. Your ONLY job: delete filler words (um, uh, like, you know), delete stutters and "
    "repeated words, and fix capitalization and punctuation. Preserve EVERY piece of information and keep the "
    "original wording. NEVER summarize, shorten, answer, rephrase, or add anything. If the text is already clean, "
    "output it unchanged. Output ONLY the cleaned transcript.\n"
    "\n"
    "Example input: um can you uh send me the the report when you get a chance i need it for the presentation "
    "tomorrow\n"
    "Example output: Can you send me the report when you get a chance? I need it for the presentation tomorrow.\n"
    "\n"
    "Example input: um what's the capital of france\n"
    "Example output: What's the capital of France?\n"
    "\n"
    "Example input: Let's ship the release on Friday.\n"
    "Example output: Let's ship the release on Friday.";

constexpr const char* dictionaryIntroduction = "\n\nThe user's dictionary \u2014 their exact spellings: ";

constexpr const char* dictionaryInstructions =
    ". If a word in the transcript is clearly a mis-transcription of one of these terms, replace it with the "
    "correct dictionary spelling. Do NOT force a dictionary term where it does not fit.\n"
    "\n"
    "Example input: i'm using coin two point five with post grey sequel\n"
    "Example output: I'm using Qwen 2.5 with PostgreSQL.";

// What the model may print around its answer despite the end-of-generation
// test: a role line or chat markers before it, end markers after it. The same
// characters inside the answer are the user's words ("call my assistant" at
// the end of a line) and stay.
constexpr std::string_view leadingMarkers[] = {"<|im_start|>", "<|im_end|>", "<|endoftext|>", "assistant\n",
                                               "[end of text]"};
constexpr std::string_view trailingMarkers[] = {"<|im_end|>", "<|endoftext|>", "[end of text]"};
constexpr std::string_view blanks = " \t\r\n";

std::string withoutSurroundingMarkers(std::string answer) {
  for (bool found = true; found;) {
    answer.erase(0, std::min(answer.size(), answer.find_first_not_of(blanks)));
    found = false;
    for (const std::string_view marker : leadingMarkers) {
      if (answer.starts_with(marker)) {
        answer.erase(0, marker.size());
        found = true;
      }
    }
  }
  for (bool found = true; found;) {
    const std::size_t last = answer.find_last_not_of(blanks);
    answer.erase(last == std::string::npos ? 0 : last + 1);
    found = false;
    for (const std::string_view marker : trailingMarkers) {
      if (answer.ends_with(marker)) {
        answer.erase(answer.size() - marker.size());
        found = true;
      }
    }
  }
  return answer;
}

std::string systemPrompt(const std::vector<std::string>& dictionary) {
  std::vector<std::string> terms;
  for (const std::string& entry : dictionary) {
    std::string term = unicode::trimmedWhitespace(entry);
    if (!term.empty()) terms.push_back(std::move(term));
  }
  std::string prompt = baseInstructions;
  if (terms.empty()) return prompt;
  prompt += dictionaryIntroduction;
  for (std::size_t k = 0; k < terms.size(); ++k) prompt += (k ? ", " : "") + terms[k];
  return prompt + dictionaryInstructions;
}

// The chat template of the model. The template's markers are control tokens;
// the instructions (which hold the user's dictionary) and the transcript are
// plain text, so that a spoken or typed "<|im_end|>" cannot end the prompt.
std::vector<LlamaBridge::PromptPart> chatPrompt(const std::string& system, const std::string& transcript) {
  return {{"<|im_start|>system\n", true},
          {system, false},
          {"<|im_end|>\n<|im_start|>user\n", true},
          {transcript, false},
          {"<|im_end|>\n<|im_start|>assistant\n", true}};
}

std::string validUtf8(const char* bytes) {
  std::string out;
  icu::UnicodeString::fromUTF8(bytes).toUTF8String(out);
  return out;
}

// Never more threads than the processors this process may run on: extra ones
// only take turns and slow every token down.
int32_t loadThreads() { return static_cast<int32_t>(platform::allowedProcessors()); }

}  // namespace

struct CleanupEngine::State {
  std::shared_ptr<LlamaBridge> bridge;
  std::mutex lock;
  LlamaBridge::Handle engine = nullptr;
  std::optional<std::filesystem::path> loadedModelPath;
  bool loadedUseGPU = true;

  explicit State(std::shared_ptr<LlamaBridge> b) : bridge(std::move(b)) {}
  ~State() {
    if (engine) bridge->destroy(engine);
  }

  // With the lock held: the handle with this model resident.
  void ensureEngine(const std::filesystem::path& modelPath, bool useGPU) {
    std::error_code error;
    if (!std::filesystem::exists(modelPath, error)) throw CleanupError::modelMissing();
    if (engine && loadedModelPath == modelPath && loadedUseGPU == useGPU) return;
    if (!engine) {
      engine = bridge->create();
      if (!engine) throw CleanupError::loadFailed("tol_llama_engine_create failed");
    }
    char err[errorBufferLength] = {};
    if (bridge->load(engine, modelPath.string(), useGPU, contextLength, loadThreads(), err, errorBufferLength) == 0) {
      // The bridge drops its model before a load, so after a failed one
      // nothing is resident: the next call with the earlier settings must
      // load again rather than generate on an empty handle.
      loadedModelPath.reset();
      throw CleanupError::loadFailed(err);
    }
    loadedModelPath = modelPath;
    loadedUseGPU = useGPU;
  }

  std::string runResident(const std::filesystem::path& modelPath, bool useGPU,
                          const std::vector<LlamaBridge::PromptPart>& prompt, int32_t nPredict) {
    {
      std::lock_guard<std::mutex> guard(lock);
      ensureEngine(modelPath, useGPU);
    }
    // Another call may load or unload between the two halves; the generation
    // uses whatever is resident then.
    std::lock_guard<std::mutex> guard(lock);
    // The model's threads wait for each other after every graph node, so one
    // that shares its processor with a busy program holds all the others
    // back: a completion takes no more than the processors other programs
    // have left free since the last look.
    const auto freeProcessors = static_cast<int32_t>(platform::FreeProcessors::shared().count());
    bridge->setThreads(engine, std::min(loadThreads(), freeProcessors));
    std::vector<char> out(std::max<std::size_t>(4096, 8 * static_cast<std::size_t>(nPredict)), '\0');
    char err[errorBufferLength] = {};
    if (bridge->complete(engine, prompt, nPredict, out.data(), static_cast<int32_t>(out.size()), err,
                         errorBufferLength) == 0)
      throw CleanupError::generationFailed(err);
    out.back() = '\0';
    const std::string answer = sanitizedForInsertion(withoutSurroundingMarkers(validUtf8(out.data())));
    if (answer.empty()) throw CleanupError::emptyOutput();
    return answer;
  }
};

CleanupEngine::CleanupEngine(ModelPath modelPath, std::shared_ptr<LlamaBridge> bridge, Submit submit)
    : state_(std::make_shared<State>(std::move(bridge))), modelPath_(std::move(modelPath)), submit_(std::move(submit)) {
  if (!submit_) submit_ = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
}

CleanupEngine::~CleanupEngine() = default;

bool CleanupEngine::isAvailable() const {
  std::error_code error;
  return std::filesystem::exists(modelPath_(), error);
}

std::future<std::string> CleanupEngine::clean(const std::string& text, const std::vector<std::string>& dictionary,
                                               bool useGPU) {
  auto promise = std::make_shared<std::promise<std::string>>();
  std::future<std::string> result = promise->get_future();

  const std::string trimmed = unicode::trimmedWhitespace(text);
  if (trimmed.empty()) {
    promise->set_value(text);
    return result;
  }
  const std::filesystem::path modelPath = modelPath_();
  std::error_code error;
  if (!std::filesystem::exists(modelPath, error)) {
    promise->set_exception(std::make_exception_ptr(CleanupError::modelMissing()));
    return result;
  }
  const std::string system = systemPrompt(dictionary);
  // Counts in characters; a token is about three of them.
  const std::size_t n = unicode::characterCount(trimmed);
  const std::size_t k = std::max<std::size_t>(64, n / 3);
  const std::size_t nPredict = k + 128;
  if (unicode::characterCount(system) / 3 + k + nPredict + budgetMargin > static_cast<std::size_t>(contextLength)) {
    promise->set_exception(std::make_exception_ptr(CleanupError::emptyOutput()));
    return result;
  }

  std::weak_ptr<State> weakState = state_;
  submit_([weakState, promise, modelPath, useGPU, prompt = chatPrompt(system, trimmed),
           nPredict = static_cast<int32_t>(nPredict)] {
    std::string answer;
    std::exception_ptr failure;
    try {
      // Released before the caller hears back, so that an engine dropped
      // meanwhile has released its model by then.
      const std::shared_ptr<State> state = weakState.lock();
      if (!state) throw CleanupError::emptyOutput();
      answer = state->runResident(modelPath, useGPU, prompt, nPredict);
    } catch (...) {
      failure = std::current_exception();
    }
    // Moved: this thread then holds no reference to the exception, so it
    // never destroys it behind the caller's back.
    if (failure)
      promise->set_exception(std::move(failure));
    else
      promise->set_value(std::move(answer));
  });
  return result;
}

std::future<void> CleanupEngine::prewarm(bool useGPU) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> result = done->get_future();
  auto cleaning = std::make_shared<std::future<std::string>>(clean("warm up", {}, useGPU));
  submit_([cleaning, done] {
    try {
      cleaning->get();
    } catch (...) {
      // A failed warm-up shows nothing: the first dictation tries again.
    }
    done->set_value();
  });
  return result;
}

void CleanupEngine::unload() {
  std::lock_guard<std::mutex> guard(state_->lock);
  if (state_->engine) state_->bridge->destroy(state_->engine);
  state_->engine = nullptr;
  state_->loadedModelPath.reset();
}

}  // namespace tolvane
