#pragma once
// The PocketTTS text tokenizer: a unigram vocabulary and the highest-scoring
// segmentation of a text into its pieces.
//
// Encoding puts "▁" in front of the text and in place of every space and
// does nothing else: no case folding, no Unicode normalization, no begin or
// end ids. Pieces are compared as exact scalar sequences. Every entry, the
// special ones included, matches its literal text. When no segmentation
// covers the whole text, each scalar that is itself a piece gives its id and
// the others vanish (there is no unknown id and no byte fallback).
//
// Immutable once built: share and call it from any thread.

#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceProto.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

class SentencePieceTokenizer {
public:
  // Builds from the model file's bytes. Throws SentencePieceProto::ParseFailure.
  explicit SentencePieceTokenizer(std::span<const uint8_t> modelData);
  // An empty vocabulary: every text encodes as no ids.
  SentencePieceTokenizer();

  // The ids of `text` (UTF-8; ill-formed bytes count as U+FFFD). Never fails.
  std::vector<int> encode(std::string_view text) const;

  // The vocabulary in file order; an entry's id is its index.
  const std::vector<SentencePieceProto::Piece>& pieces() const { return pieces_; }
  // Piece text → id; a text that occurs twice maps to its later id.
  const std::unordered_map<std::string, int>& pieceToId() const { return pieceToId_; }
  // The most scalars in any piece; 0 for an empty vocabulary.
  int maxPieceLength() const { return maxPieceLength_; }

private:
  // The pieces as a byte trie: node 0 is the root; a node's edges are
  // edges_[edgeBegin, edgeEnd) sorted by byte. Because every piece is valid
  // UTF-8, a piece that matches the text's bytes from a scalar boundary also
  // ends on one, so walking bytes finds exactly the scalar-sequence matches,
  // shortest first.
  struct Node {
    int32_t pieceId = -1;
    uint32_t edgeBegin = 0;
    uint32_t edgeEnd = 0;
    // Nodes with many edges (the root, the space marker) also have a table of
    // 256 children by byte at denseChildren_[dense * 256]; -1 when they have none.
    int32_t dense = -1;
  };
  struct Edge {
    uint8_t byte;
    int32_t child;
  };

  void buildTrie();
  int32_t child(int32_t node, uint8_t byte) const;
  std::vector<int> viterbiDecode(const std::string& marked, const std::vector<uint32_t>& scalarStarts) const;
  std::vector<int> fallbackEncode(const std::string& marked, const std::vector<uint32_t>& scalarStarts) const;

  std::vector<SentencePieceProto::Piece> pieces_;
  std::unordered_map<std::string, int> pieceToId_;
  int maxPieceLength_ = 0;
  std::vector<Node> nodes_;
  std::vector<Edge> edges_;
  std::vector<int32_t> denseChildren_;
};

}  // namespace tessaro
