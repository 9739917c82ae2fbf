// Compiles the text-normalization library's stored grammars and writes each
// as one gzip member, <output folder>/<language>_<role>.fst.gz, checking every
// member's invariants before it is written. Run by the build; the library
// embeds what it writes.
//
//   gen_tn_grammars <output folder>

#include "WholeFile.h"
#include "tools/tn_grammars/StoredGrammars.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_tn_grammars <output folder>\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const textnorm::tools::StoredMember& member : textnorm::tools::storedMembers()) {
      if (!member.problems.empty()) {
        for (const std::string& problem : member.problems) {
          std::fprintf(stderr, "gen_tn_grammars: %s: %s\n", member.fileName.c_str(), problem.c_str());
        }
        return 1;
      }
      tolvane::tools::writeWholeFile(folder / (member.fileName + ".gz"), member.bytes);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gen_tn_grammars: %s\n", error.what());
    return 1;
  }
  return 0;
}
