// Text given to the Mandarin front end: any UTF-8 text becomes a phoneme
// string or fails with VoridiRizError::inputProcessingFailed, never another
// exception, with numbers of any length and any mix of scripts.

#include <cstdlib>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinG2P.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SilentLog.h"

namespace {

// Builds the front end once, on the first call, from small hand-written tables instead of model
// files, so every input runs the whole pipeline quickly; later calls return that same object.
const tessaro::MandarinG2P& pipeline() {
  static const tessaro::MandarinG2P g2p = [] {
    // The singles include 好 with two readings and 空 with an empty reading list.
    tessaro::MandarinPinyinDict::Singles singles{
        {U'你', {"nǐ"}}, {U'好', {"hǎo", "hào"}}, {U'一', {"yī"}},   {U'不', {"bù"}}, {U'儿', {"ér"}},
        {U'二', {"èr"}}, {U'零', {"líng"}},       {U'点', {"diǎn"}}, {U'嗯', {"ńg"}}, {U'空', {}},
    };
    tessaro::MandarinPinyinDict::Phrases phrases{{"你好", {"nǐ", "hǎo"}}, {"一点儿", {"yī", "diǎn", "ér"}}};
    auto dict = std::make_shared<const tessaro::MandarinPinyinDict>(std::move(phrases), std::move(singles));
    // Four start values, a 4×4 transition table whose rows are all alike, and emission rows for
    // only 你 and 好.
    auto hmm = std::make_shared<const tessaro::MandarinJiebaHmm>(tessaro::MandarinJiebaHmmTables(
        {-0.3, -1e30, -1e30, -1.4}, std::vector<std::vector<double>>(4, std::vector<double>{-1, -2, -0.5, -0.8}),
        {{"你", {-1, -2, -3, -4}}, {"好", {-4, -3, -2, -1}}}));
    tessaro::MandarinG2P built(dict, hmm, nullptr);
    // The custom lexicon is set after construction and before any input is phonemized.
    built.setCustomLexicon(tessaro::MandarinCustomLexicon::parse("好人 hao3 @ㄖㄣ2\n"));
    return built;
  }();
  return g2p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int silenced = tolvane::fuzz::silenceLog();
  (void)silenced;
  const std::string_view text = tolvane::fuzz::asText(data, size);
  // Ill-formed text is skipped: the target makes promises only about UTF-8.
  if (!tessaro::MandarinText::isValidUtf8(text)) return 0;
  try {
    // An empty phoneme string aborts for any input, empty text included, so the front end must
    // either produce phonemes or throw.
    if (pipeline().phonemize(text).empty()) std::abort();
  } catch (const tessaro::VoridiRizError& error) {
    // Only inputProcessingFailed is an accepted refusal; any other kind aborts.
    if (error.kind() != tessaro::VoridiRizError::Kind::inputProcessingFailed) std::abort();
  }
  return 0;
}
