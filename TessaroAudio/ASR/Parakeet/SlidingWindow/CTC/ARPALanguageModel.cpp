#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/ARPALanguageModel.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/ARPAError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/Shared/AppLogger.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tessaro {

namespace {

constexpr std::string_view unigramSection = "\\1-grams:";
constexpr std::string_view bigramSection = "\\2-grams:";

// Lines of a byte stream, split at line feeds, keeping one chunk and the
// unfinished line in memory.
class ARPALineReader {
public:
  explicit ARPALineReader(const ARPALanguageModel::ChunkReader& readChunk) : readChunk_(readChunk) {}

  // The next line without its line feed, or nullopt at the end. The view is
  // valid until the next call.
  std::optional<std::string_view> readLine() {
    std::size_t searchFrom = start_;
    for (;;) {
      const char* begin = buffer_.data() + start_;
      const char* end = buffer_.data() + buffer_.size();
      // An empty buffer has no data pointer, which memchr must not be given.
      const void* found = searchFrom < buffer_.size()
                              ? std::memchr(buffer_.data() + searchFrom, '\n', buffer_.size() - searchFrom)
                              : nullptr;
      if (found != nullptr) {
        const auto* feed = static_cast<const char*>(found);
        start_ = static_cast<std::size_t>(feed - buffer_.data()) + 1;
        return std::string_view(begin, static_cast<std::size_t>(feed - begin));
      }
      if (eof_) {
        if (begin == end) return std::nullopt;
        start_ = buffer_.size();
        return std::string_view(begin, static_cast<std::size_t>(end - begin));
      }
      // Keep the unfinished line, then append the next chunk after it.
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
      searchFrom = buffer_.size();
      start_ = 0;
      buffer_.resize(searchFrom + ARPALanguageModel::chunkSize);
      const std::size_t got = readChunk_(buffer_.data() + searchFrom, ARPALanguageModel::chunkSize);
      buffer_.resize(searchFrom + got);
      if (got == 0) eof_ = true;
    }
  }

private:
  const ARPALanguageModel::ChunkReader& readChunk_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;
  bool eof_ = false;
};

bool isAscii(std::string_view text) {
  unsigned char any = 0;
  for (char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

bool isAsciiWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmedAscii(std::string_view text) {
  while (!text.empty() && isAsciiWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A whole field as a float in the "C" locale; nullopt for anything else.
std::optional<float> parseFloat(std::string_view field) {
  float value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The first `capacity` fields of a line split at runs of spaces and tabs;
// returns how many there are, up to `capacity`.
std::size_t splitFields(std::string_view line, std::string_view* fields, std::size_t capacity) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (count < capacity) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t begin = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    fields[count++] = line.substr(begin, i - begin);
  }
  return count;
}

// The line with every ill-formed sequence shown as U+FFFD, for the log.
std::string printable(std::string_view line) {
  std::string text;
  for (char32_t c : UnicodeText::codePoints(line)) UnicodeText::appendUtf8(text, c);
  return text;
}

void warnMalformed(std::string_view line) {
  ARPALanguageModel::logger().warning("Skipping malformed ARPA line: " + printable(line));
}

float backoffFrom(const std::string_view* fields, std::size_t count, std::size_t index) {
  if (index >= count) return 0.0f;
  const auto value = parseFloat(fields[index]);
  return value ? ARPALanguageModel::log10ToNat * *value : 0.0f;
}

}  // namespace

const AppLogger& ARPALanguageModel::logger() {
  static const AppLogger instance("ARPALanguageModel");
  return instance;
}

ARPALanguageModel ARPALanguageModel::read(const ChunkReader& readChunk) {
  ARPALanguageModel model;
  ARPALineReader reader(readChunk);
  std::string section;
  // Bigrams usually come grouped by their first word: keep its map at hand.
  std::string firstWord;
  WordMap<Entry>* firstWordBigrams = nullptr;
  while (const auto raw = reader.readLine()) {
    std::string_view line;
    if (isAscii(*raw)) {
      line = trimmedAscii(*raw);
    } else if (UnicodeText::isValidUtf8(*raw)) {
      line = UnicodeText::trimmedWhiteSpace(*raw);
    } else {
      // Skipped rather than ending the reading: a stray byte must not
      // silently cut the model short.
      warnMalformed(*raw);
      continue;
    }
    if (line.empty() || line.starts_with("\\data\\")) continue;
    if (line == "\\end\\") break;
    if (line.front() == '\\') {
      section = line;
      continue;
    }
    if (line.starts_with("ngram ")) continue;

    std::string_view fields[4];
    const std::size_t count = splitFields(line, fields, 4);
    if (count == 0) continue;
    const auto probability = parseFloat(fields[0]);
    if (!probability) {
      warnMalformed(line);
      continue;
    }
    if (section == unigramSection && count >= 2) {
      model.unigrams.insert_or_assign(std::string(fields[1]),
                                      Entry{*probability * log10ToNat, backoffFrom(fields, count, 2)});
    } else if (section == bigramSection && count >= 3) {
      if (!firstWordBigrams || fields[1] != firstWord) {
        firstWord.assign(fields[1]);
        firstWordBigrams = &model.bigrams[firstWord];  // elements keep their address as the map grows
      }
      firstWordBigrams->insert_or_assign(std::string(fields[2]),
                                         Entry{*probability * log10ToNat, backoffFrom(fields, count, 3)});
    }
  }
  return model;
}

ARPALanguageModel ARPALanguageModel::parse(std::string_view bytes) {
  return read([&bytes](char* buffer, std::size_t capacity) {
    const std::size_t count = std::min(capacity, bytes.size());
    if (count == 0) return count;  // an empty view may have no data pointer
    std::memcpy(buffer, bytes.data(), count);
    bytes.remove_prefix(count);
    return count;
  });
}

ARPALanguageModel ARPALanguageModel::load(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw ARPAError::cannotOpen(file);
  struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  return read([&](char* buffer, std::size_t capacity) -> std::size_t {
    for (;;) {
      const ssize_t got = ::read(descriptor, buffer, capacity);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw ARPAError::cannotRead(file, std::strerror(errno));
    }
  });
}

float ARPALanguageModel::score(std::string_view word, std::optional<std::string_view> prev) const {
  float backoff = 0.0f;
  if (prev) {
    if (const auto first = bigrams.find(*prev); first != bigrams.end())
      if (const auto pair = first->second.find(word); pair != first->second.end()) return pair->second.logProb;
    if (const auto unigram = unigrams.find(*prev); unigram != unigrams.end()) backoff = unigram->second.backoff;
  }
  const auto unigram = unigrams.find(word);
  return backoff + (unigram != unigrams.end() ? unigram->second.logProb : unkLogProb);
}

}  // namespace tessaro
