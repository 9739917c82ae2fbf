/*
 * Holds one constant row per repository and answers every lookup declared in Repo.h from it. Row i
 * describes the enumerator whose value is i, so row() indexes the table directly and allRepos()
 * lists repositories in declaration order; a compile-time check enforces this and that every raw
 * value starts with the owner prefix. All returned names are views of string literals, so they
 * stay valid for the whole program. allRepos() builds its array once on first call and returns the
 * same reference afterwards.
 */
#include "TessaroAudio/ModelNames/Repo.h"

namespace tessaro {

namespace {

// One repository's names: rawValue is its public id, folderName the local folder, remotePath the
// hub repository fetched and subPath the folder inside it. Several rows share a remotePath and
// differ only in subPath, as the three end-of-utterance rows do.
struct RepoRow {
  Repo repo;
  std::string_view rawValue;
  std::string_view folderName;
  std::string_view remotePath;
  std::string_view subPath;  // empty: the set sits at the repository's root
};

// The slash belongs to the prefix, so name() cuts 17 characters and leaves no leading slash.
constexpr std::string_view owner = "TessaroInference/";

// The local folder names are those of existing installations: the CTC sets
// keep "-coreml", the batch Parakeet sets drop it. A Nemotron streaming
// sub-path is not the last part of its raw value.
constexpr std::array<RepoRow, repoCount> repoTable{{
    {Repo::vad, "TessaroInference/silero-vad-coreml", "silero-vad", "TessaroInference/silero-vad-coreml", ""},
    {Repo::parakeetV3, "TessaroInference/parakeet-tdt-0.6b-v3-coreml", "parakeet-tdt-0.6b-v3",
     "TessaroInference/parakeet-tdt-0.6b-v3-coreml", ""},
    {Repo::parakeetV2, "TessaroInference/parakeet-tdt-0.6b-v2-coreml", "parakeet-tdt-0.6b-v2",
     "TessaroInference/parakeet-tdt-0.6b-v2-coreml", ""},
    {Repo::parakeetCtc110m, "TessaroInference/parakeet-ctc-110m-coreml", "parakeet-ctc-110m-coreml",
     "TessaroInference/parakeet-ctc-110m-coreml", ""},
    {Repo::parakeetCtc06b, "TessaroInference/parakeet-ctc-0.6b-coreml", "parakeet-ctc-0.6b-coreml",
     "TessaroInference/parakeet-ctc-0.6b-coreml", ""},
    {Repo::senseVoiceSmall, "TessaroInference/sensevoice-small-coreml", "sensevoice-small",
     "TessaroInference/sensevoice-small-coreml", ""},
    {Repo::campPlus, "TessaroInference/campplus-coreml", "campplus", "TessaroInference/campplus-coreml", ""},
    {Repo::fsmnVad, "TessaroInference/fsmn-vad-coreml", "fsmn-vad", "TessaroInference/fsmn-vad-coreml", ""},
    {Repo::paraformerLargeZh, "TessaroInference/paraformer-large-zh-coreml", "paraformer-large-zh",
     "TessaroInference/paraformer-large-zh-coreml", ""},
    {Repo::parakeetJa, "TessaroInference/parakeet-0.6b-ja-coreml", "parakeet-ja",
     "TessaroInference/parakeet-0.6b-ja-coreml", ""},
    {Repo::parakeetEou160, "TessaroInference/parakeet-realtime-eou-120m-coreml/160ms", "parakeet-eou-streaming/160ms",
     "TessaroInference/parakeet-realtime-eou-120m-coreml", "160ms"},
    {Repo::parakeetEou320, "TessaroInference/parakeet-realtime-eou-120m-coreml/320ms", "parakeet-eou-streaming/320ms",
     "TessaroInference/parakeet-realtime-eou-120m-coreml", "320ms"},
    {Repo::parakeetEou1280, "TessaroInference/parakeet-realtime-eou-120m-coreml/1280ms",
     "parakeet-eou-streaming/1280ms", "TessaroInference/parakeet-realtime-eou-120m-coreml", "1280ms"},
    {Repo::nemotronStreaming2240, "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml/2240ms",
     "nemotron-streaming/2240ms", "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml",
     "nemotron_coreml_2240ms"},
    {Repo::nemotronStreaming1120, "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml/1120ms",
     "nemotron-streaming/1120ms", "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml",
     "nemotron_coreml_1120ms"},
    {Repo::nemotronStreaming560, "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml/560ms",
     "nemotron-streaming/560ms", "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml",
     "nemotron_coreml_560ms"},
    {Repo::parakeetUnified, "TessaroInference/parakeet-unified-en-0.6b-coreml", "parakeet-unified-en-0.6b",
     "TessaroInference/parakeet-unified-en-0.6b-coreml", ""},
    {Repo::nemotronMultilingual, "TessaroInference/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML",
     "nemotron-multilingual", "TessaroInference/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML", ""},
    {Repo::diarizer, "TessaroInference/speaker-diarization-coreml", "speaker-diarization",
     "TessaroInference/speaker-diarization-coreml", ""},
    {Repo::kokoro, "TessaroInference/kokoro-82m-coreml", "kokoro", "TessaroInference/kokoro-82m-coreml", ""},
    {Repo::voridiRiz, "TessaroInference/kokoro-82m-coreml/ANE", "kokoro-82m-coreml/ANE",
     "TessaroInference/kokoro-82m-coreml", "ANE"},
    {Repo::voridiRizZh, "TessaroInference/kokoro-82m-coreml/ANE-zh", "kokoro-82m-coreml/ANE-zh",
     "TessaroInference/kokoro-82m-coreml", "ANE-zh"},
    {Repo::voridiRizJa, "TessaroInference/kokoro-82m-coreml/ANE-ja", "kokoro-82m-coreml/ANE-ja",
     "TessaroInference/kokoro-82m-coreml", "ANE-ja"},
    {Repo::sortformer, "TessaroInference/diar-streaming-sortformer-coreml", "sortformer",
     "TessaroInference/diar-streaming-sortformer-coreml", ""},
    {Repo::lseendAmi, "TessaroInference/ls-eend-coreml/optimized/ami", "ls-eend/ami", "TessaroInference/ls-eend-coreml",
     "optimized/ami"},
    {Repo::lseendCallHome, "TessaroInference/ls-eend-coreml/optimized/ch", "ls-eend/ch",
     "TessaroInference/ls-eend-coreml", "optimized/ch"},
    {Repo::lseendDihard2, "TessaroInference/ls-eend-coreml/optimized/dih2", "ls-eend/dih2",
     "TessaroInference/ls-eend-coreml", "optimized/dih2"},
    {Repo::lseendDihard3, "TessaroInference/ls-eend-coreml/optimized/dih3", "ls-eend/dih3",
     "TessaroInference/ls-eend-coreml", "optimized/dih3"},
    {Repo::pocketTts, "TessaroInference/pocket-tts-coreml", "pocket-tts", "TessaroInference/pocket-tts-coreml", ""},
    {Repo::multilingualG2p, "TessaroInference/charsiu-g2p-byt5-coreml", "charsiu-g2p-byt5",
     "TessaroInference/charsiu-g2p-byt5-coreml", ""},
    {Repo::parakeetTdtCtc110m, "TessaroInference/parakeet-tdt-ctc-110m-coreml", "parakeet-tdt-ctc-110m",
     "TessaroInference/parakeet-tdt-ctc-110m-coreml", ""},
    {Repo::cohereTranscribeCoreml, "TessaroInference/cohere-transcribe-03-2026-coreml/q8", "cohere-transcribe/q8",
     "TessaroInference/cohere-transcribe-03-2026-coreml", "q8"},
    {Repo::canary1bV2, "TessaroInference/canary-1b-v2-coreml", "canary-1b-v2", "TessaroInference/canary-1b-v2-coreml",
     ""},
    {Repo::styletts2, "TessaroInference/StyleTTS-2-coreml/iteration_3/compiled", "styletts2",
     "TessaroInference/StyleTTS-2-coreml", "iteration_3/compiled"},
    {Repo::supertonic3, "TessaroInference/supertonic-3-coreml", "supertonic-3", "TessaroInference/supertonic-3-coreml",
     ""},
    {Repo::neuTts, "TessaroInference/neutts-2e-coreml", "neutts-2e", "TessaroInference/neutts-2e-coreml", ""},
    {Repo::luxtts, "TessaroInference/luxtts-coreml", "luxtts", "TessaroInference/luxtts-coreml", ""},
    {Repo::inflectMicro, "TessaroInference/inflect-v2-coreml/micro", "inflect-v2-coreml/micro",
     "TessaroInference/inflect-v2-coreml", "micro"},
    {Repo::inflectNano, "TessaroInference/inflect-v2-coreml/nano", "inflect-v2-coreml/nano",
     "TessaroInference/inflect-v2-coreml", "nano"},
}};

// Runs at compile time. A table with fewer rows than repoCount fills the rest with rows whose repo
// is vad and whose raw value is empty, so both checks fail on them; a row moved out of declaration
// order fails the index check.
constexpr bool tableIsWellFormed() {
  for (std::size_t i = 0; i < repoTable.size(); ++i) {
    if (static_cast<std::size_t>(repoTable[i].repo) != i) return false;
    if (!repoTable[i].rawValue.starts_with(owner)) return false;
  }
  return true;
}
static_assert(tableIsWellFormed(), "the repository table is indexed by the enumeration and owned by one account");

// Indexes without searching, which is correct because the static_assert ties each position to its
// enumerator value.
const RepoRow& row(Repo repo) { return repoTable[static_cast<std::size_t>(repo)]; }

}  // namespace

// Copied from the table's repo column, so the order is declaration order, which LSEEND::repo
// relies on when it adds a variant index to lseendAmi.
const std::array<Repo, repoCount>& allRepos() {
  static const std::array<Repo, repoCount> repos = [] {
    std::array<Repo, repoCount> result{};
    for (std::size_t i = 0; i < repoCount; ++i) result[i] = repoTable[i].repo;
    return result;
  }();
  return repos;
}

// The view points at a string literal, so callers may keep it.
std::string_view rawValue(Repo repo) { return row(repo).rawValue; }

// Linear scan over all 39 rows; the first match wins. The text must include the owner:
// TessaroInference/kokoro-82m-coreml/ANE gives voridiRiz, while kokoro-82m-coreml/ANE gives
// nullopt.
std::optional<Repo> repoFromRawValue(std::string_view text) {
  for (const auto& entry : repoTable)
    if (entry.rawValue == text) return entry.repo;
  return std::nullopt;
}

// Never cuts past the end, as every raw value starts with the owner. Sub-path rows keep their
// folder: lseendAmi gives ls-eend-coreml/optimized/ami.
std::string_view name(Repo repo) { return row(repo).rawValue.substr(owner.size()); }

// Not derived from the raw value: parakeetV3 gives parakeet-tdt-0.6b-v3 without the -coreml ending
// of its raw value, while parakeetCtc110m keeps that ending.
std::string_view folderName(Repo repo) { return row(repo).folderName; }

// For parakeetEou320 this is the shared TessaroInference/parakeet-realtime-eou-120m-coreml; the
// 320ms part comes from subPath.
std::string_view remotePath(Repo repo) { return row(repo).remotePath; }

// Maps the table's empty string to nullopt: vad gives nullopt, styletts2 gives
// iteration_3/compiled.
std::optional<std::string_view> subPath(Repo repo) {
  const std::string_view path = row(repo).subPath;
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace tessaro
