// Writes the LuxTTS pronunciation lexicon "luxtts_en_us_lexicon.tsv.zz": every
// word of a word list said by espeak-ng (its "mid" form), then hand-written
// rows (the function words with their context forms, and the all-capital
// words said as words), which replace generated rows of the same words. Rows are sorted by word and
// compressed as one raw DEFLATE stream, so the same inputs give the same file.
//
//   gen_luxtts_lexicon <word list> <hand-written rows> <output file>
//
// Words are kept lower-cased, spelled in ASCII letters with inner
// apostrophes ("don't"); possessives ("cat's") and all-capital
// abbreviations are left out, since the front end reads those itself.

#include "WholeFile.h"
#include "TessaroAudio/TTS/G2P/EspeakPhonemizer.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// ASCII letters, with apostrophes only between letters, and not a possessive.
bool isKeptWord(const std::string& word) {
  if (word.empty() || !isAsciiLetter(word.front()) || !isAsciiLetter(word.back())) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (isAsciiLetter(word[i])) continue;
    if (word[i] != '\'' || !isAsciiLetter(word[i + 1])) return false;
  }
  if (word.size() >= 2 && word.compare(word.size() - 2, 2, "'s") == 0) return false;
  bool allCapitals = word.size() > 1;
  for (char c : word) allCapitals = allCapitals && !(c >= 'a' && c <= 'z');
  return !allCapitals;
}

std::string lowerCased(std::string word) {
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return word;
}

std::string deflateRaw(const std::string& text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("cannot start the compressor");
  }
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("the compressor did not finish");
  out.resize(stream.total_out);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: gen_luxtts_lexicon <word list> <hand-written rows> <output file>\n";
    return 2;
  }
  try {
    std::ifstream wordList(argv[1]);
    if (!wordList) throw std::runtime_error(std::string("cannot read the word list ") + argv[1]);
    std::map<std::string, std::string> rows;  // word → the rest of its line, sorted by word
    std::size_t unsaid = 0;
    for (std::string word; std::getline(wordList, word);) {
      if (!isKeptWord(word)) continue;
      const std::string key = lowerCased(word);
      if (rows.count(key)) continue;
      const auto symbols = tessaro::EspeakPhonemizer::shared().phonemize(key);
      if (!symbols) {
        ++unsaid;
        continue;
      }
      std::string mid;
      for (const auto& symbol : *symbols) mid += symbol;
      rows.emplace(key, mid);
    }
    if (rows.empty()) throw std::runtime_error("espeak-ng said none of the words (is its data installed?)");

    std::ifstream handWritten(argv[2]);
    if (!handWritten) throw std::runtime_error(std::string("cannot read the hand-written rows ") + argv[2]);
    for (std::string line; std::getline(handWritten, line);) {
      if (line.empty() || line.front() == '#') continue;
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) throw std::runtime_error("hand-written row without a tab: " + line);
      rows[line.substr(0, tab)] = line.substr(tab + 1);
    }

    std::string text;
    for (const auto& [word, forms] : rows) text += word + '\t' + forms + '\n';
    const std::filesystem::path output(argv[3]);
    std::filesystem::create_directories(output.parent_path());
    tolvane::tools::writeWholeFile(output, deflateRaw(text));
    std::cout << "gen_luxtts_lexicon: " << rows.size() << " rows (" << unsaid << " words without phonemes)\n";
  } catch (const std::exception& failure) {
    std::cerr << "gen_luxtts_lexicon: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
