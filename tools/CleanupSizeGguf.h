#pragma once
// A GGUF language model with the dimensions and weight types of the clean-up
// model the application downloads by default (a 1.5-billion-parameter qwen2
// model in the Q4_K_M mix, about 1.1 GB), for the benchmarks that time its
// prompt and its generation. Its answers are meaningless; what it costs is
// that of the real model.
//
// Shape: vocabulary 151936, embedding 1536, 28 blocks, FFN 8960, 12 heads
// over 2 KV heads (head size 128), RoPE base 1e6, RMS norm epsilon 1e-6,
// context 32768; separate input and output embeddings.
//
// Weight types, as llama's Q4_K_M mix chooses them for this shape: Q6_K for
// the output matrix, and for the value projection and the FFN down
// projection of the first and last eighth of the blocks and of every third
// block between; Q4_K for every other matrix; f32 norms and the query, key
// and value biases. The matrices are random, uniform with variance 1/fan-in
// from a fixed seed, quantized by ggml; norms are 1 and biases 0.
//
// Vocabulary: byte-level BPE ("gpt2" model, "qwen2" pre-tokenizer), the 256
// byte tokens first, filler tokens up to id 151642, then <|endoftext|>,
// <|im_start|> and <|im_end|> as control tokens (the chat markers of the
// clean-up prompt) and padding. One merge, so every text tokenizes into
// about one token per byte. The end-of-generation tokens' output rows are
// zero: their logit is 0 while the largest of the random logits is far above
// it, so a generation always runs to the token limit it is given.

#include "WeightSource.h"

#include "ggml.h"
#include "gguf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::tools {

class CleanupSizeGguf {
public:
  static void write(const std::filesystem::path& path) {
    CleanupSizeGguf model;
    model.declare();
    model.store(path);
  }

  ~CleanupSizeGguf() {
    gguf_free(gguf_);
    ggml_free(tensors_);
  }

private:
  static constexpr uint32_t kVocab = 151936;
  static constexpr uint32_t kEmbedding = 1536;
  static constexpr uint32_t kBlocks = 28;
  static constexpr uint32_t kFeedForward = 8960;
  static constexpr uint32_t kHeads = 12;
  static constexpr uint32_t kKvHeads = 2;
  static constexpr uint32_t kHeadSize = kEmbedding / kHeads;
  static constexpr uint32_t kContext = 32768;
  static constexpr uint32_t kEndOfText = 151643;
  static constexpr uint32_t kImStart = 151644;
  static constexpr uint32_t kImEnd = 151645;
  static constexpr uint32_t kMostlyQ4KM = 15;  // llama's file type id of the mix
  static constexpr uint64_t kSeed = 0xc1ea9e5eedull;

  CleanupSizeGguf() {
    ggml_init_params params = {/*.mem_size =*/1024 * ggml_tensor_overhead(), /*.mem_buffer =*/nullptr,
                               /*.no_alloc =*/true};
    tensors_ = ggml_init(params);
    gguf_ = gguf_init_empty();
    if (!tensors_ || !gguf_) throw std::runtime_error("cannot create a ggml context");
  }
  CleanupSizeGguf(const CleanupSizeGguf&) = delete;
  CleanupSizeGguf& operator=(const CleanupSizeGguf&) = delete;

  // Blocks whose value and FFN down projections the mix keeps at Q6_K.
  static bool moreBits(uint32_t block) {
    return block < kBlocks / 8 || block >= 7 * kBlocks / 8 || (block - kBlocks / 8) % 3 == 2;
  }

  void declare() {
    gguf_set_val_str(gguf_, "general.architecture", "qwen2");
    gguf_set_val_str(gguf_, "general.name", "tolvane clean-up size benchmark model");
    gguf_set_val_u32(gguf_, "general.file_type", kMostlyQ4KM);
    gguf_set_val_u32(gguf_, "qwen2.context_length", kContext);
    gguf_set_val_u32(gguf_, "qwen2.embedding_length", kEmbedding);
    gguf_set_val_u32(gguf_, "qwen2.block_count", kBlocks);
    gguf_set_val_u32(gguf_, "qwen2.feed_forward_length", kFeedForward);
    gguf_set_val_u32(gguf_, "qwen2.attention.head_count", kHeads);
    gguf_set_val_u32(gguf_, "qwen2.attention.head_count_kv", kKvHeads);
    gguf_set_val_f32(gguf_, "qwen2.rope.freq_base", 1e6f);
    gguf_set_val_f32(gguf_, "qwen2.attention.layer_norm_rms_epsilon", 1e-6f);
    declareVocabulary();

    add("token_embd.weight", GGML_TYPE_Q4_K, kEmbedding, kVocab);
    add("output_norm.weight", GGML_TYPE_F32, kEmbedding);
    add("output.weight", GGML_TYPE_Q6_K, kEmbedding, kVocab);
    for (uint32_t block = 0; block < kBlocks; ++block) {
      const std::string prefix = "blk." + std::to_string(block) + ".";
      const ggml_type wide = moreBits(block) ? GGML_TYPE_Q6_K : GGML_TYPE_Q4_K;
      add(prefix + "attn_norm.weight", GGML_TYPE_F32, kEmbedding);
      add(prefix + "attn_q.weight", GGML_TYPE_Q4_K, kEmbedding, kHeads * kHeadSize);
      add(prefix + "attn_q.bias", GGML_TYPE_F32, kHeads * kHeadSize);
      add(prefix + "attn_k.weight", GGML_TYPE_Q4_K, kEmbedding, kKvHeads * kHeadSize);
      add(prefix + "attn_k.bias", GGML_TYPE_F32, kKvHeads * kHeadSize);
      add(prefix + "attn_v.weight", wide, kEmbedding, kKvHeads * kHeadSize);
      add(prefix + "attn_v.bias", GGML_TYPE_F32, kKvHeads * kHeadSize);
      add(prefix + "attn_output.weight", GGML_TYPE_Q4_K, kHeads * kHeadSize, kEmbedding);
      add(prefix + "ffn_norm.weight", GGML_TYPE_F32, kEmbedding);
      add(prefix + "ffn_gate.weight", GGML_TYPE_Q4_K, kEmbedding, kFeedForward);
      add(prefix + "ffn_up.weight", GGML_TYPE_Q4_K, kEmbedding, kFeedForward);
      add(prefix + "ffn_down.weight", wide, kFeedForward, kEmbedding);
    }
  }

  // GPT-2's reversible map of the 256 bytes to printable characters, which
  // byte-level BPE vocabularies are written in.
  static std::string byteToken(int byte) {
    const bool printable = (byte >= '!' && byte <= '~') || (byte >= 0xa1 && byte <= 0xac) || byte >= 0xae;
    int codePoint = byte;
    if (!printable) {
      int shifted = 0;
      for (int b = 0; b < byte; ++b) {
        if (!((b >= '!' && b <= '~') || (b >= 0xa1 && b <= 0xac) || b >= 0xae)) ++shifted;
      }
      codePoint = 256 + shifted;
    }
    std::string utf8;
    if (codePoint < 0x80) {
      utf8 += static_cast<char>(codePoint);
    } else {
      utf8 += static_cast<char>(0xc0 | (codePoint >> 6));
      utf8 += static_cast<char>(0x80 | (codePoint & 0x3f));
    }
    return utf8;
  }

  void declareVocabulary() {
    std::vector<std::string> texts;
    std::vector<int32_t> types;
    texts.reserve(kVocab);
    for (int byte = 0; byte < 256; ++byte) texts.push_back(byteToken(byte));
    const std::string space = byteToken(' ');
    texts.push_back(space + space);  // the one merge's result
    while (texts.size() < kEndOfText) texts.push_back("<filler" + std::to_string(texts.size()) + ">");
    types.assign(texts.size(), 1);  // normal
    for (const char* special : {"<|endoftext|>", "<|im_start|>", "<|im_end|>"}) {
      texts.emplace_back(special);
      types.push_back(3);  // control
    }
    while (texts.size() < kVocab) {
      texts.push_back("[PAD" + std::to_string(texts.size()) + "]");
      types.push_back(4);  // user-defined
    }
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    const std::string merge = space + " " + space;
    const char* merges[] = {merge.c_str()};
    gguf_set_val_str(gguf_, "tokenizer.ggml.model", "gpt2");
    gguf_set_val_str(gguf_, "tokenizer.ggml.pre", "qwen2");
    gguf_set_arr_str(gguf_, "tokenizer.ggml.tokens", pointers.data(), pointers.size());
    gguf_set_arr_data(gguf_, "tokenizer.ggml.token_type", GGUF_TYPE_INT32, types.data(), types.size());
    gguf_set_arr_str(gguf_, "tokenizer.ggml.merges", merges, 1);
    gguf_set_val_u32(gguf_, "tokenizer.ggml.eos_token_id", kImEnd);
    gguf_set_val_u32(gguf_, "tokenizer.ggml.padding_token_id", kEndOfText);
    gguf_set_val_u32(gguf_, "tokenizer.ggml.bos_token_id", kEndOfText);
    gguf_set_val_bool(gguf_, "tokenizer.ggml.add_bos_token", false);
    gguf_set_val_str(gguf_, "tokenizer.chat_template",
                     "{% for message in messages %}"
                     "{{ '<|im_start|>' + message['role'] + '\\n' + message['content'] + '<|im_end|>' + '\\n' }}"
                     "{% endfor %}"
                     "{% if add_generation_prompt %}{{ '<|im_start|>assistant\\n' }}{% endif %}");
  }

  void add(const std::string& name, ggml_type type, int64_t ne0, int64_t ne1 = 0) {
    ggml_tensor* tensor =
        ne1 == 0 ? ggml_new_tensor_1d(tensors_, type, ne0) : ggml_new_tensor_2d(tensors_, type, ne0, ne1);
    ggml_set_name(tensor, name.c_str());
    gguf_add_tensor(gguf_, tensor);
  }

  // Writes the header, then each tensor's data in the order declared, each
  // padded to the file's alignment; the file appears under its name only when
  // whole.
  void store(const std::filesystem::path& path) {
    const std::filesystem::path partial = path.string() + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + partial.string());
    std::vector<char> meta(gguf_get_meta_size(gguf_));
    gguf_get_meta_data(gguf_, meta.data());
    out.write(meta.data(), static_cast<std::streamsize>(meta.size()));
    const std::size_t alignment = gguf_get_alignment(gguf_);
    for (int64_t id = 0; id < gguf_get_n_tensors(gguf_); ++id) {
      ggml_tensor* tensor = ggml_get_tensor(tensors_, gguf_get_tensor_name(gguf_, id));
      const std::vector<char> data = contents(tensor, kSeed + static_cast<uint64_t>(id));
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
      const std::size_t padding = (alignment - data.size() % alignment) % alignment;
      out.write(std::string(padding, '\0').data(), static_cast<std::streamsize>(padding));
    }
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      throw std::runtime_error("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, path);
  }

  static bool isEndOfGeneration(int64_t token) { return token >= kEndOfText && token <= kImEnd; }

  // A tensor's bytes: norms 1, biases 0, matrices random and quantized. The
  // rows are quantized in parallel, each worker drawing from its own seed.
  static std::vector<char> contents(const ggml_tensor* tensor, uint64_t seed) {
    const std::string name = ggml_get_name(tensor);
    std::vector<char> data(ggml_nbytes(tensor), '\0');
    if (tensor->type == GGML_TYPE_F32) {
      if (name.ends_with("norm.weight")) std::fill_n(reinterpret_cast<float*>(data.data()), tensor->ne[0], 1.0f);
      return data;
    }
    const int64_t columns = tensor->ne[0];
    const int64_t rows = tensor->ne[1];
    const bool output = name == "output.weight";
    const int64_t workers = std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, 8);
    const int64_t rowsPerWorker = (rows + workers - 1) / workers;
    const std::size_t rowBytes = ggml_row_size(tensor->type, columns);
    std::vector<std::thread> threads;
    for (int64_t worker = 0; worker < workers; ++worker) {
      const int64_t first = worker * rowsPerWorker;
      const int64_t count = std::min(rows, first + rowsPerWorker) - first;
      if (count <= 0) break;
      threads.emplace_back([&, first, count, worker] {
        LegacyTensor weights("rows", {static_cast<int32_t>(columns), static_cast<int32_t>(count)}, GGML_TYPE_F32);
        WeightSource(seed * 64 + static_cast<uint64_t>(worker)).fill(weights);
        for (int64_t row = 0; row < count; ++row) {
          if (output && isEndOfGeneration(first + row)) {
            std::fill_n(weights.data.begin() + row * columns, columns, 0.0f);
          }
        }
        ggml_quantize_chunk(tensor->type, weights.data.data(), data.data() + first * rowBytes, 0, count, columns,
                            nullptr);
      });
    }
    for (std::thread& thread : threads) thread.join();
    return data;
  }

  ggml_context* tensors_ = nullptr;
  gguf_context* gguf_ = nullptr;
};

}  // namespace tolvane::tools
