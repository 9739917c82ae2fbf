#pragma once
// Writer for whisper.cpp's legacy ggml container, shared by the generators of
// the test Whisper model and the test voice-activity model.
//
// Layout, all little-endian: the caller writes the magic and its header with
// writeInt32/writeFloats; then every tensor is a record of
//   int32 n_dims, int32 name length, int32 ggml type, int32 ne[n_dims],
//   the name bytes (no terminator), the data (f32, f16 or a block-quantized
//   type such as q8_0, ne[0] fastest).
// The readers find tensors by name and reject a file that misses one, so the
// record order is free.
//
// The file is written to "<path>.partial" and renamed on commit(): a failed or
// interrupted run never leaves a half-written model under the final name.

#include "ggml.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane::tools {

// A tensor in memory, always f32 here; `type` says how it is stored in the
// file (a quantized type with ggml's own quantization).
struct LegacyTensor {
  std::string name;
  std::vector<int32_t> shape;  // ne[0] first (the contiguous dimension)
  ggml_type type = GGML_TYPE_F32;
  std::vector<float> data;

  LegacyTensor(std::string tensorName, std::vector<int32_t> tensorShape, ggml_type storedType)
      : name(std::move(tensorName)), shape(std::move(tensorShape)), type(storedType) {
    size_t count = 1;
    for (int32_t n : shape) {
      count *= static_cast<size_t>(n);
    }
    data.assign(count, 0.0f);
  }

  // Element (i0, i1, i2) with i0 the contiguous index.
  float& at(int64_t i0, int64_t i1 = 0, int64_t i2 = 0) {
    const int64_t n0 = shape[0];
    const int64_t n1 = shape.size() > 1 ? shape[1] : 1;
    return data.at(static_cast<size_t>(i0 + n0 * (i1 + n1 * i2)));
  }

  void fill(float value) { data.assign(data.size(), value); }
};

class LegacyGgmlWriter {
public:
  explicit LegacyGgmlWriter(std::filesystem::path path)
      : path_(std::move(path)), partial_(path_.string() + ".partial") {
    file_ = std::fopen(partial_.c_str(), "wb");
    if (!file_) {
      throw std::runtime_error("cannot create " + partial_.string());
    }
  }

  ~LegacyGgmlWriter() {
    if (file_) {
      std::fclose(file_);
      std::error_code ignored;
      std::filesystem::remove(partial_, ignored);
    }
  }

  LegacyGgmlWriter(const LegacyGgmlWriter&) = delete;
  LegacyGgmlWriter& operator=(const LegacyGgmlWriter&) = delete;

  void writeInt32(int32_t value) { writeBytes(&value, sizeof value); }
  void writeUint32(uint32_t value) { writeBytes(&value, sizeof value); }

  void writeFloats(const std::vector<float>& values) {
    writeBytes(values.data(), values.size() * sizeof(float));
  }

  // A string as the whisper vocabulary and the model-type field store it:
  // length, then the bytes.
  void writeString(const std::string& text) {
    writeInt32(static_cast<int32_t>(text.size()));
    writeBytes(text.data(), text.size());
  }

  void writeTensor(const LegacyTensor& tensor) {
    writeInt32(static_cast<int32_t>(tensor.shape.size()));
    writeInt32(static_cast<int32_t>(tensor.name.size()));
    writeInt32(static_cast<int32_t>(tensor.type));
    for (int32_t n : tensor.shape) {
      writeInt32(n);
    }
    writeBytes(tensor.name.data(), tensor.name.size());
    if (tensor.type == GGML_TYPE_F32) {
      writeFloats(tensor.data);
    } else if (tensor.type == GGML_TYPE_F16) {
      std::vector<ggml_fp16_t> half(tensor.data.size());
      for (size_t i = 0; i < half.size(); ++i) {
        half[i] = ggml_fp32_to_fp16(tensor.data[i]);
      }
      writeBytes(half.data(), half.size() * sizeof(ggml_fp16_t));
    } else if (ggml_is_quantized(tensor.type) && !ggml_quantize_requires_imatrix(tensor.type) &&
               tensor.shape[0] % ggml_blck_size(tensor.type) == 0) {
      const int64_t rowLength = tensor.shape[0];
      const int64_t rows = static_cast<int64_t>(tensor.data.size()) / rowLength;
      std::vector<uint8_t> blocks(ggml_row_size(tensor.type, rowLength) * static_cast<size_t>(rows));
      ggml_quantize_chunk(tensor.type, tensor.data.data(), blocks.data(), 0, rows, rowLength, nullptr);
      writeBytes(blocks.data(), blocks.size());
    } else {
      throw std::runtime_error("unsupported tensor type for " + tensor.name);
    }
  }

  // Flushes, closes and moves the file to its final name.
  void commit() {
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
      throw std::runtime_error("cannot write " + partial_.string());
    }
    std::filesystem::rename(partial_, path_);
  }

private:
  void writeBytes(const void* bytes, size_t size) {
    if (size > 0 && std::fwrite(bytes, 1, size, file_) != size) {
      throw std::runtime_error("cannot write " + partial_.string());
    }
  }

  std::filesystem::path path_;
  std::filesystem::path partial_;
  std::FILE* file_ = nullptr;
};

}  // namespace tolvane::tools
