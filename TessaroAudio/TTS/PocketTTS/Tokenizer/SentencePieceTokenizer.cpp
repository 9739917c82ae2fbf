/*
 * Splits text into vocabulary ids by the highest-scoring segmentation. markText turns the input
 * into marker-prefixed UTF-8 and records where each scalar starts. viterbiDecode then walks a byte
 * trie from every scalar boundary to score each reachable split. fallbackEncode takes over when no
 * split covers the whole text. The constructor parses the model and fills the id map and the
 * longest piece length before buildTrie lays the pieces out as flat arrays: nodes_, edges_, and
 * 256-slot dense tables for the root and wide nodes.
 */
#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceTokenizer.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace tessaro {
namespace {

constexpr std::string_view marker = "\xE2\x96\x81";  // U+2581

// Counts scalars by counting bytes that are not UTF-8 continuation bytes (10xxxxxx): "▁a" has 4
// bytes and 2 scalars.
int scalarCount(std::string_view text) {
  int count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

// "▁" + text with every space as "▁", ill-formed bytes replaced by U+FFFD,
// and the byte offset of every scalar (plus the end).
void markText(std::string_view text, std::string& marked, std::vector<uint32_t>& starts) {
  // Only a size hint; each space grows from one byte to three.
  marked.reserve(text.size() + text.size() / 2 + 3);
  starts.reserve(text.size() + 2);
  // Entry 0 is the leading marker's scalar, and the last entry is the end offset. For "a b",
  // marked is "▁a▁b" and starts is {0,3,4,7,8}, which is 4 scalars.
  starts.push_back(0);
  marked.append(marker);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto total = int32_t(text.size());
  int32_t index = 0;
  while (index < total) {
    starts.push_back(uint32_t(marked.size()));
    const int32_t from = index;
    UChar32 scalar;
    // Advances index past one scalar, or past the ill-formed bytes with scalar set negative.
    U8_NEXT(bytes, index, total, scalar);
    if (scalar == ' ') {
      marked.append(marker);
    } else if (scalar < 0) {
      // U+FFFD in UTF-8 keeps the marked text valid UTF-8, which the trie's boundary reasoning
      // needs.
      marked.append("\xEF\xBF\xBD");
    } else {
      marked.append(text.data() + from, std::size_t(index - from));
    }
  }
  starts.push_back(uint32_t(marked.size()));
}

}  // namespace

// The root is still built and always gets a dense table, so child() works on an empty vocabulary
// and every walk fails at once.
SentencePieceTokenizer::SentencePieceTokenizer() { buildTrie(); }

SentencePieceTokenizer::SentencePieceTokenizer(std::span<const uint8_t> modelData)
    : pieces_(SentencePieceProto::parse(modelData)) {
  pieceToId_.reserve(pieces_.size());
  for (std::size_t id = 0; id < pieces_.size(); ++id) {
    // Duplicate texts overwrite, so the later id stays, matching the trie.
    pieceToId_[pieces_[id].piece] = int(id);
    maxPieceLength_ = std::max(maxPieceLength_, scalarCount(pieces_[id].piece));
  }
  buildTrie();
}

void SentencePieceTokenizer::buildTrie() {
  // Built with ordered maps, then laid out flat with each node's edges sorted.
  struct BuildNode {
    int32_t pieceId = -1;
    std::map<uint8_t, int32_t> children;
  };
  // Element 0 is the root; nodes are referred to by index because emplace_back may reallocate the
  // vector.
  std::vector<BuildNode> build(1);
  for (std::size_t id = 0; id < pieces_.size(); ++id) {
    const std::string& text = pieces_[id].piece;
    if (text.empty()) continue;  // lengths start at one scalar: the empty text never matches
    int32_t node = 0;
    for (unsigned char byte : text) {
      auto found = build[std::size_t(node)].children.find(byte);
      if (found == build[std::size_t(node)].children.end()) {
        build.emplace_back();
        // The new node is the last element, reached by index since the emplace_back above may have
        // moved build.
        found = build[std::size_t(node)].children.emplace(byte, int32_t(build.size() - 1)).first;
      }
      node = found->second;
    }
    build[std::size_t(node)].pieceId = int32_t(id);  // the later of two equal texts wins
  }
  constexpr std::size_t denseFrom = 12;  // edges; below this a scan is as fast as a table
  nodes_.resize(build.size());
  for (std::size_t i = 0; i < build.size(); ++i) {
    nodes_[i].pieceId = build[i].pieceId;
    nodes_[i].edgeBegin = uint32_t(edges_.size());
    // std::map iterates in key order, so each node's contiguous edge run is sorted by byte.
    for (const auto& [byte, next] : build[i].children) edges_.push_back({byte, next});
    nodes_[i].edgeEnd = uint32_t(edges_.size());
    // The root always gets a table, so the first step of every walk is one lookup; dense is the
    // index of the node's 256-slot block.
    if (i == 0 || build[i].children.size() >= denseFrom) {
      nodes_[i].dense = int32_t(denseChildren_.size() / 256);
      denseChildren_.resize(denseChildren_.size() + 256, -1);
      for (const auto& [byte, next] : build[i].children) denseChildren_[std::size_t(nodes_[i].dense) * 256 + byte] = next;
    }
  }
}

// Returns -1 when the node has no edge for the byte.
int32_t SentencePieceTokenizer::child(int32_t node, uint8_t byte) const {
  const Node& n = nodes_[std::size_t(node)];
  if (n.dense >= 0) return denseChildren_[std::size_t(n.dense) * 256 + byte];
  const Edge* first = edges_.data() + n.edgeBegin;
  const Edge* last = edges_.data() + n.edgeEnd;
  for (; first != last; ++first) {
    if (first->byte == byte) return first->child;
  }
  return -1;
}

std::vector<int> SentencePieceTokenizer::encode(std::string_view text) const {
  // An empty input gives no ids rather than the lone marker.
  if (text.empty()) return {};
  std::string marked;
  std::vector<uint32_t> starts;
  markText(text, marked, starts);
  return viterbiDecode(marked, starts);
}

std::vector<int> SentencePieceTokenizer::viterbiDecode(const std::string& marked,
                                                       const std::vector<uint32_t>& scalarStarts) const {
  // best[k] is the highest total score over splits of the first k scalars; back[k] is the last
  // piece of that split and the scalar where it began.
  const std::size_t n = scalarStarts.size() - 1;
  constexpr float minusInfinity = -std::numeric_limits<float>::infinity();
  struct Back {
    int32_t pieceId = 0;
    uint32_t start = 0;
  };
  std::vector<float> best(n + 1, minusInfinity);
  std::vector<Back> back(n + 1);
  best[0] = 0.0f;
  const auto* bytes = reinterpret_cast<const uint8_t*>(marked.data());
  const std::size_t byteCount = marked.size();
  for (std::size_t k = 0; k < n; ++k) {
    const float here = best[k];
    // Positions no split reaches are skipped, as are NaN totals from NaN scores.
    if (here == minusInfinity || std::isnan(here)) continue;
    // Walk the trie along the text; candidates come in increasing length and
    // replace a position's best only when strictly higher, so among equal
    // totals the last piece that starts earliest (the longest) stays.
    int32_t node = 0;
    std::size_t end = k + 1;  // scalar index that the next scalar boundary closes
    for (std::size_t b = scalarStarts[k]; b < byteCount; ++b) {
      node = child(node, bytes[b]);
      if (node < 0) break;
      // Bytes inside a multi-byte scalar only extend the walk; pieces are scored at scalar ends.
      if (b + 1 != scalarStarts[end]) continue;
      const int32_t id = nodes_[std::size_t(node)].pieceId;
      if (id >= 0) {
        const float candidate = pieces_[std::size_t(id)].score + here;
        // With "▁a" scoring -1 and "▁" and "a" each scoring -2, end 2 keeps "▁a" at -1 over
        // "▁"+"a" at -4.
        if (best[end] < candidate) {
          best[end] = candidate;
          back[end] = {id, uint32_t(k)};
        }
      }
      ++end;
    }
  }
  // No split covers the text.
  if (best[n] == minusInfinity || std::isnan(best[n])) return fallbackEncode(marked, scalarStarts);
  std::vector<int> ids;
  // Follows the start links from the end back to 0, collecting pieces last-first, hence the
  // reverse.
  for (std::size_t pos = n; pos > 0; pos = back[pos].start) ids.push_back(back[pos].pieceId);
  std::reverse(ids.begin(), ids.end());
  return ids;
}

std::vector<int> SentencePieceTokenizer::fallbackEncode(const std::string& marked,
                                                        const std::vector<uint32_t>& scalarStarts) const {
  std::vector<int> ids;
  const auto* bytes = reinterpret_cast<const uint8_t*>(marked.data());
  for (std::size_t k = 0; k + 1 < scalarStarts.size(); ++k) {
    int32_t node = 0;
    // Walks just the bytes of scalar k.
    for (uint32_t b = scalarStarts[k]; b < scalarStarts[k + 1] && node >= 0; ++b) node = child(node, bytes[b]);
    // node > 0 excludes the root and a failed walk; a scalar that is not exactly a piece gives
    // nothing.
    if (node > 0 && nodes_[std::size_t(node)].pieceId >= 0) ids.push_back(nodes_[std::size_t(node)].pieceId);
  }
  return ids;
}

}  // namespace tessaro
