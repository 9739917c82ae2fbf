#pragma once
// Log probabilities of the jieba word model, read from three headerless
// little-endian files: "jieba_hmm_start.bin" (4 floats), "jieba_hmm_trans.bin"
// (16 floats, row = state left, column = state entered) and
// "jieba_hmm_emit.bin" (records of a u32 code point and 4 floats, 20 bytes).

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

class MandarinJiebaHmmTables {
 public:
  using Row = std::array<double, 4>;
  // Looked up by std::string or std::string_view alike.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using EmitMap = std::unordered_map<std::string, Row, TextHash, std::equal_to<>>;

  // Emission in every state for a character the table lacks. Finite, so sums
  // holding it stay comparable.
  static constexpr double unknownCharLogProb = -3.14e38;

  class LoadError : public std::runtime_error {
   public:
    enum class Kind { truncated, wrongSize };
    // "Jieba HMM table " + name + " is truncated"
    static LoadError truncated(const std::string& name);
    // "Jieba HMM table " + name + " has size " + actual + " bytes, expected " + expected
    static LoadError wrongSize(const std::string& name, std::size_t expected, std::size_t actual);

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // Byte counts of a wrong size; 0 for a truncated table.
    std::size_t expected() const { return expected_; }
    std::size_t actual() const { return actual_; }

   private:
    LoadError(Kind kind, std::string name, const std::string& description, std::size_t expected = 0,
              std::size_t actual = 0)
        : std::runtime_error(description), kind_(kind), name_(std::move(name)), expected_(expected), actual_(actual) {}
    Kind kind_;
    std::string name_;
    std::size_t expected_;
    std::size_t actual_;
  };

  // Throws std::invalid_argument unless start has 4 entries, trans 4 rows of
  // 4 and every emit key is exactly one Unicode scalar.
  MandarinJiebaHmmTables(const std::vector<double>& start, const std::vector<std::vector<double>>& trans,
                         const std::unordered_map<std::string, Row>& emit);

  // Decodes the three files' bytes; throws LoadError.
  static MandarinJiebaHmmTables decode(std::string_view startData, std::string_view transData,
                                       std::string_view emitData);
  // Reads the three files in order (file errors pass through unchanged), then decodes.
  static MandarinJiebaHmmTables load(const std::filesystem::path& directory);

  struct Encoded {
    std::string start;
    std::string trans;
    std::string emit;  // records sorted by code point
  };
  // The three files' bytes, every value narrowed to single precision.
  Encoded encoded() const;

  const Row& start() const { return start_; }
  const std::array<Row, 4>& trans() const { return trans_; }
  const EmitMap& emit() const { return emit_; }

 private:
  MandarinJiebaHmmTables() = default;
  Row start_{};
  std::array<Row, 4> trans_{};
  EmitMap emit_;
};

}  // namespace tessaro
