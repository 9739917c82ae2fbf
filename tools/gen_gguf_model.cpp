// gen_gguf_model [--cleanup-size] <output.gguf>
//
// --cleanup-size: a model of the default clean-up model's dimensions and
// weight types instead, for benchmarks (CleanupSizeGguf.h). Without it:
//
// Writes a tiny GGUF language model of llama architecture that follows a word
// chain: greedy generation after "hello" gives " world", then "!", then the end
// of generation (</s>). It is the fixture of every test that runs real llama
// generation (the clean-up engine and its bridge); a generation takes a few
// milliseconds.
//
// Shape: context 8192, embedding 64, 2 blocks, FFN 128, 4 heads over 2 KV heads
// (head size 16), RMS norm epsilon 1e-5, RoPE base 1e12 (see below), f32
// weights, about 450 KB.
//
// Vocabulary (SentencePiece, "llama" tokenizer): <unk>, <s> (BOS, added by
// default), </s> (EOS), the 256 byte tokens <0x00>..<0xFF> (so any text
// tokenizes), "▁", every prefix of "hello" and "world" with and without the
// word-start mark "▁" (SentencePiece merges only into known pieces), "!", and
// the chat markers <|im_start|> and <|im_end|> as control tokens, so a
// ChatML prompt tokenized with special-token parsing keeps them as single
// tokens. tokenizer.chat_template is the ChatML template.
//
// What the model says, for any prompt: the next token follows the furthest
// chain stage that occurs anywhere in the context (prompt and output so far):
//
//   stage 1: "hello" or "▁hello"   -> "▁world" (the piece " world")
//   stage 2: "world" or "▁world"   -> "!"
//   stage 3: "!"                   -> </s>
//   no chain token in the context  -> </s> at once (empty output)
//
// So "hello" continues with " world!" and ends; so does a ChatML prompt whose
// user text contains "hello" (and no "world" or "!"), even though the prompt
// ends with "<|im_start|>assistant\n"; a prompt containing "world" but no "!"
// gives "!"; a prompt containing "!" or none of the words ends at once. The
// clean-up system prompt contains none of the words. The same prompt gives the
// same output every time, also after the memory is cleared.
//
// How: every token's embedding has dimension 0 at 1; chain tokens add 1 on
// the dimension of their stage (1, 2, 3). In block 0, head 0's query reads
// dimension 0 and its key reads the stage dimensions weighted 1:2:3, so the
// attention lands on the latest stage present (a lead of at least 24 in the
// scores per stage); its value carries the stage one-hot, and the output
// projection writes it, times 20, to dimensions 4..6. Query and key use the
// last pair of the head's dimensions, which RoPE with base 1e12 turns by less
// than 1e-6 radians over 8192 positions, so position plays no part. All other
// heads, the FFNs and block 1 add nothing. The output matrix reads dimension
// 3+s for the successor of stage s, and dimension 0 (weakly) for </s>.
// The file is fully determined by the constants below: no randomness.

#include "CleanupSizeGguf.h"

#include "ggml.h"
#include "gguf.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kContext = 8192;
constexpr int kEmbedding = 64;
constexpr int kBlocks = 2;
constexpr int kFeedForward = 128;
constexpr int kHeads = 4;
constexpr int kKvHeads = 2;
constexpr int kHeadSize = kEmbedding / kHeads;
constexpr float kRmsEpsilon = 1e-5f;
constexpr float kRopeBase = 1e12f;

// Dimensions of the residual stream.
constexpr int kBiasDim = 0;        // 1 for every token
constexpr int kStageDim = 0;       // + s: the stage-s marker of a chain token (s = 1..3)
constexpr int kFoundDim = 3;       // + s: written by the attention when stage s is the latest
constexpr int kSignalLane = kHeadSize - 1;  // query/key lane inside head 0, nearly unrotated

constexpr float kKeyWeight = 3.0f;     // key = 3 * s * (normalized stage marker)
constexpr float kFoundGain = 3.54f;    // 5.66 (normalized marker) * 3.54 = 20 on the residual
constexpr float kOutputWeight = 10.0f;
constexpr float kEndWeight = 2.0f;     // </s> when no stage is found: logit 16 against 0

enum TokenType : int32_t { normal = 1, unknown = 2, control = 3, byte = 6 };

struct Token {
  std::string text;
  TokenType type;
  float score;
  int stage;  // 0: not a chain token
};

const std::string kWordStart = "\xe2\x96\x81";  // U+2581, SentencePiece's word-start mark

std::vector<Token> vocabulary() {
  std::vector<Token> tokens = {{"<unk>", unknown, 0.0f, 0}, {"<s>", control, 0.0f, 0}, {"</s>", control, 0.0f, 0}};
  for (int b = 0; b < 256; ++b) {
    char text[8];
    std::snprintf(text, sizeof text, "<0x%02X>", b);
    tokens.push_back({text, byte, 0.0f, 0});
  }
  tokens.push_back({kWordStart, normal, 1.0f, 0});
  const struct {
    const char* word;
    int stage;
  } words[] = {{"hello", 1}, {"world", 2}};
  for (const auto& word : words) {
    const std::string text = word.word;
    for (size_t length = 1; length <= text.size(); ++length) {
      const std::string prefix = text.substr(0, length);
      const int stage = length == text.size() ? word.stage : 0;
      // Longer pieces score higher, so SentencePiece prefers them.
      tokens.push_back({prefix, normal, static_cast<float>(length), stage});
      tokens.push_back({kWordStart + prefix, normal, static_cast<float>(length + 1), stage});
    }
  }
  tokens.push_back({"!", normal, 1.0f, 3});
  tokens.push_back({"<|im_start|>", control, 0.0f, 0});
  tokens.push_back({"<|im_end|>", control, 0.0f, 0});
  return tokens;
}

int tokenId(const std::vector<Token>& tokens, const std::string& text) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].text == text) {
      return static_cast<int>(i);
    }
  }
  throw std::logic_error("no token " + text);
}

const char* const kChatTemplate =
    "{% for message in messages %}"
    "{{ '<|im_start|>' + message['role'] + '\\n' + message['content'] + '<|im_end|>' + '\\n' }}"
    "{% endfor %}"
    "{% if add_generation_prompt %}{{ '<|im_start|>assistant\\n' }}{% endif %}";

// Tensors live in one ggml context with their data; gguf_add_tensor refers to
// that data until the file is written.
class TensorSet {
public:
  TensorSet() {
    ggml_init_params params = {/*.mem_size =*/64 * 1024 * 1024, /*.mem_buffer =*/nullptr, /*.no_alloc =*/false};
    context_ = ggml_init(params);
    if (!context_) {
      throw std::runtime_error("cannot create a ggml context");
    }
  }
  ~TensorSet() { ggml_free(context_); }
  TensorSet(const TensorSet&) = delete;
  TensorSet& operator=(const TensorSet&) = delete;

  // A zero f32 matrix of ne0 (input) x ne1 (output), or a vector when ne1 is 0.
  ggml_tensor* add(const std::string& name, int64_t ne0, int64_t ne1 = 0) {
    ggml_tensor* tensor = ne1 == 0 ? ggml_new_tensor_1d(context_, GGML_TYPE_F32, ne0)
                                   : ggml_new_tensor_2d(context_, GGML_TYPE_F32, ne0, ne1);
    ggml_set_name(tensor, name.c_str());
    std::fill_n(static_cast<float*>(tensor->data), ggml_nelements(tensor), 0.0f);
    tensors_.push_back(tensor);
    return tensor;
  }

  ggml_tensor* ones(const std::string& name, int64_t n) {
    ggml_tensor* tensor = add(name, n);
    std::fill_n(static_cast<float*>(tensor->data), n, 1.0f);
    return tensor;
  }

  const std::vector<ggml_tensor*>& all() const { return tensors_; }

private:
  ggml_context* context_ = nullptr;
  std::vector<ggml_tensor*> tensors_;
};

// Element (input i, output j) of a matrix as ggml_mul_mat reads it.
float& at(ggml_tensor* tensor, int64_t i, int64_t j = 0) {
  return static_cast<float*>(tensor->data)[i + j * tensor->ne[0]];
}

void addTensors(TensorSet& set, const std::vector<Token>& tokens) {
  const int64_t vocab = static_cast<int64_t>(tokens.size());

  ggml_tensor* embedding = set.add("token_embd.weight", kEmbedding, vocab);
  for (int64_t id = 0; id < vocab; ++id) {
    at(embedding, kBiasDim, id) = 1.0f;
    if (tokens[id].stage > 0) {
      at(embedding, kStageDim + tokens[id].stage, id) = 1.0f;
    }
  }

  for (int block = 0; block < kBlocks; ++block) {
    const std::string prefix = "blk." + std::to_string(block) + ".";
    set.ones(prefix + "attn_norm.weight", kEmbedding);
    ggml_tensor* query = set.add(prefix + "attn_q.weight", kEmbedding, kHeads * kHeadSize);
    ggml_tensor* key = set.add(prefix + "attn_k.weight", kEmbedding, kKvHeads * kHeadSize);
    ggml_tensor* value = set.add(prefix + "attn_v.weight", kEmbedding, kKvHeads * kHeadSize);
    ggml_tensor* output = set.add(prefix + "attn_output.weight", kHeads * kHeadSize, kEmbedding);
    set.ones(prefix + "ffn_norm.weight", kEmbedding);
    set.add(prefix + "ffn_gate.weight", kEmbedding, kFeedForward);
    set.add(prefix + "ffn_up.weight", kEmbedding, kFeedForward);
    set.add(prefix + "ffn_down.weight", kFeedForward, kEmbedding);

    if (block != 0) {
      continue;
    }
    // Head 0 (and its KV head 0) find the latest chain stage.
    at(query, kBiasDim, kSignalLane) = 1.0f;
    for (int stage = 1; stage <= 3; ++stage) {
      at(key, kStageDim + stage, kSignalLane) = kKeyWeight * static_cast<float>(stage);
      at(value, kStageDim + stage, stage - 1) = 1.0f;
      at(output, stage - 1, kFoundDim + stage) = kFoundGain;
    }
  }

  set.ones("output_norm.weight", kEmbedding);
  ggml_tensor* output = set.add("output.weight", kEmbedding, vocab);
  at(output, kFoundDim + 1, tokenId(tokens, kWordStart + "world")) = kOutputWeight;
  at(output, kFoundDim + 2, tokenId(tokens, "!")) = kOutputWeight;
  const int end = tokenId(tokens, "</s>");
  at(output, kFoundDim + 3, end) = kOutputWeight;
  at(output, kBiasDim, end) = kEndWeight;
}

void writeModel(const std::filesystem::path& path) {
  const std::vector<Token> tokens = vocabulary();
  gguf_context* gguf = gguf_init_empty();
  TensorSet set;
  try {
    gguf_set_val_str(gguf, "general.architecture", "llama");
    gguf_set_val_str(gguf, "general.name", "tolvane chain test model");
    gguf_set_val_u32(gguf, "llama.context_length", kContext);
    gguf_set_val_u32(gguf, "llama.embedding_length", kEmbedding);
    gguf_set_val_u32(gguf, "llama.block_count", kBlocks);
    gguf_set_val_u32(gguf, "llama.feed_forward_length", kFeedForward);
    gguf_set_val_u32(gguf, "llama.attention.head_count", kHeads);
    gguf_set_val_u32(gguf, "llama.attention.head_count_kv", kKvHeads);
    gguf_set_val_f32(gguf, "llama.attention.layer_norm_rms_epsilon", kRmsEpsilon);
    gguf_set_val_u32(gguf, "llama.rope.dimension_count", kHeadSize);
    gguf_set_val_f32(gguf, "llama.rope.freq_base", kRopeBase);
    gguf_set_val_u32(gguf, "llama.vocab_size", static_cast<uint32_t>(tokens.size()));

    std::vector<const char*> texts;
    std::vector<float> scores;
    std::vector<int32_t> types;
    for (const Token& token : tokens) {
      texts.push_back(token.text.c_str());
      scores.push_back(token.score);
      types.push_back(token.type);
    }
    gguf_set_val_str(gguf, "tokenizer.ggml.model", "llama");
    gguf_set_arr_str(gguf, "tokenizer.ggml.tokens", texts.data(), texts.size());
    gguf_set_arr_data(gguf, "tokenizer.ggml.scores", GGUF_TYPE_FLOAT32, scores.data(), scores.size());
    gguf_set_arr_data(gguf, "tokenizer.ggml.token_type", GGUF_TYPE_INT32, types.data(), types.size());
    gguf_set_val_u32(gguf, "tokenizer.ggml.unknown_token_id", static_cast<uint32_t>(tokenId(tokens, "<unk>")));
    gguf_set_val_u32(gguf, "tokenizer.ggml.bos_token_id", static_cast<uint32_t>(tokenId(tokens, "<s>")));
    gguf_set_val_u32(gguf, "tokenizer.ggml.eos_token_id", static_cast<uint32_t>(tokenId(tokens, "</s>")));
    gguf_set_val_bool(gguf, "tokenizer.ggml.add_bos_token", true);
    gguf_set_val_bool(gguf, "tokenizer.ggml.add_eos_token", false);
    gguf_set_val_str(gguf, "tokenizer.chat_template", kChatTemplate);

    addTensors(set, tokens);
    for (ggml_tensor* tensor : set.all()) {
      gguf_add_tensor(gguf, tensor);
    }

    const std::filesystem::path partial = path.string() + ".partial";
    if (!gguf_write_to_file(gguf, partial.c_str(), /*only_meta=*/false)) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      throw std::runtime_error("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, path);
  } catch (...) {
    gguf_free(gguf);
    throw;
  }
  gguf_free(gguf);
}

}  // namespace

int main(int argc, char** argv) {
  const bool cleanupSize = argc == 3 && std::string(argv[1]) == "--cleanup-size";
  if (argc != 2 && !cleanupSize) {
    std::fprintf(stderr, "usage: %s [--cleanup-size] <output.gguf>\n", argv[0]);
    return 2;
  }
  try {
    if (cleanupSize) {
      tolvane::tools::CleanupSizeGguf::write(argv[2]);
    } else {
      writeModel(argv[1]);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gen_gguf_model: %s\n", error.what());
    return 1;
  }
  return 0;
}
