#pragma once
// A small LuxTTS pronunciation front end for tests: the fixture lexicon of a
// few hundred rows (data/luxtts_fixture_lexicon.tsv) compressed here as the
// bundled one is, and its auxiliary file (data/luxtts_fixture_g2p_aux.json).

#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"
#include "tests/support/TestEnvironment.h"

#include <zlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tessaro::test {

// A raw DEFLATE stream (no header) of `text`.
inline std::string deflateRaw(const std::string& text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(stream.total_out);
  return out;
}

inline std::string fixtureText(const std::string& name) {
  std::ifstream in(tolvane::test::sourceFolder() / "tests/TessaroAudio/TTS/LuxTts/G2p/data" / name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The fixture's two files in a temporary folder; the lexicon text and the
// auxiliary JSON may be replaced or extended before `g2p()` reads them.
class LuxTtsFixture {
public:
  std::string lexicon = fixtureText("luxtts_fixture_lexicon.tsv");
  std::string aux = fixtureText("luxtts_fixture_g2p_aux.json");

  std::filesystem::path lexiconFile() const { return folder_ / "lexicon.tsv.zz"; }
  std::filesystem::path auxFile() const { return folder_ / "aux.json"; }

  LuxTtsG2p g2p() const {
    writeBytes(lexiconFile(), deflateRaw(lexicon));
    writeBytes(auxFile(), aux);
    return LuxTtsG2p(lexiconFile(), auxFile());
  }

private:
  tolvane::test::TemporaryFolder folder_;
};

}  // namespace tessaro::test
