/*
 * Pins every repository entry: its position in allRepos, raw value, name, folder, remote path and
 * optional sub-path. It also checks that the raw value maps back to the same entry. The checks
 * require raw values, names and folders to be distinct across all 39 entries. A second test makes
 * sure raw value lookup accepts only exact strings.
 */
#include "TessaroAudio/ModelNames/Repo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaro {
namespace {

// Expected results of name(), folderName(), remotePath() and subPath() for one entry. Several
// entries share one remote repository and differ only by sub-path. A sub-path need not match the
// tail of the name: the name may end in 2240ms while the sub-path is nemotron_coreml_2240ms.
struct RepoRow {
  Repo repo;
  const char* name;
  const char* folder;
  const char* remote;
  const char* sub;  // nullptr: at the repository's root
};

// The published repository layout; existing installations depend on the folders.
const RepoRow rows[] = {
    {Repo::vad, "silero-vad-coreml", "silero-vad", "TessaroInference/silero-vad-coreml", nullptr},
    {Repo::parakeetV3, "parakeet-tdt-0.6b-v3-coreml", "parakeet-tdt-0.6b-v3", "TessaroInference/parakeet-tdt-0.6b-v3-coreml", nullptr},
    {Repo::parakeetV2, "parakeet-tdt-0.6b-v2-coreml", "parakeet-tdt-0.6b-v2", "TessaroInference/parakeet-tdt-0.6b-v2-coreml", nullptr},
    {Repo::parakeetCtc110m, "parakeet-ctc-110m-coreml", "parakeet-ctc-110m-coreml", "TessaroInference/parakeet-ctc-110m-coreml", nullptr},
    {Repo::parakeetCtc06b, "parakeet-ctc-0.6b-coreml", "parakeet-ctc-0.6b-coreml", "TessaroInference/parakeet-ctc-0.6b-coreml", nullptr},
    {Repo::senseVoiceSmall, "sensevoice-small-coreml", "sensevoice-small", "TessaroInference/sensevoice-small-coreml", nullptr},
    {Repo::campPlus, "campplus-coreml", "campplus", "TessaroInference/campplus-coreml", nullptr},
    {Repo::fsmnVad, "fsmn-vad-coreml", "fsmn-vad", "TessaroInference/fsmn-vad-coreml", nullptr},
    {Repo::paraformerLargeZh, "paraformer-large-zh-coreml", "paraformer-large-zh", "TessaroInference/paraformer-large-zh-coreml", nullptr},
    {Repo::parakeetJa, "parakeet-0.6b-ja-coreml", "parakeet-ja", "TessaroInference/parakeet-0.6b-ja-coreml", nullptr},
    {Repo::parakeetEou160, "parakeet-realtime-eou-120m-coreml/160ms", "parakeet-eou-streaming/160ms", "TessaroInference/parakeet-realtime-eou-120m-coreml", "160ms"},
    {Repo::parakeetEou320, "parakeet-realtime-eou-120m-coreml/320ms", "parakeet-eou-streaming/320ms", "TessaroInference/parakeet-realtime-eou-120m-coreml", "320ms"},
    {Repo::parakeetEou1280, "parakeet-realtime-eou-120m-coreml/1280ms", "parakeet-eou-streaming/1280ms", "TessaroInference/parakeet-realtime-eou-120m-coreml", "1280ms"},
    {Repo::nemotronStreaming2240, "nemotron-speech-streaming-en-0.6b-coreml/2240ms", "nemotron-streaming/2240ms", "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml", "nemotron_coreml_2240ms"},
    {Repo::nemotronStreaming1120, "nemotron-speech-streaming-en-0.6b-coreml/1120ms", "nemotron-streaming/1120ms", "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml", "nemotron_coreml_1120ms"},
    {Repo::nemotronStreaming560, "nemotron-speech-streaming-en-0.6b-coreml/560ms", "nemotron-streaming/560ms", "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml", "nemotron_coreml_560ms"},
    {Repo::parakeetUnified, "parakeet-unified-en-0.6b-coreml", "parakeet-unified-en-0.6b", "TessaroInference/parakeet-unified-en-0.6b-coreml", nullptr},
    {Repo::nemotronMultilingual, "Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML", "nemotron-multilingual", "TessaroInference/Nemotron-3.5-ASR-Streaming-Multilingual-0.6b-CoreML", nullptr},
    {Repo::diarizer, "speaker-diarization-coreml", "speaker-diarization", "TessaroInference/speaker-diarization-coreml", nullptr},
    {Repo::kokoro, "kokoro-82m-coreml", "kokoro", "TessaroInference/kokoro-82m-coreml", nullptr},
    {Repo::voridiRiz, "kokoro-82m-coreml/ANE", "kokoro-82m-coreml/ANE", "TessaroInference/kokoro-82m-coreml", "ANE"},
    {Repo::voridiRizZh, "kokoro-82m-coreml/ANE-zh", "kokoro-82m-coreml/ANE-zh", "TessaroInference/kokoro-82m-coreml", "ANE-zh"},
    {Repo::voridiRizJa, "kokoro-82m-coreml/ANE-ja", "kokoro-82m-coreml/ANE-ja", "TessaroInference/kokoro-82m-coreml", "ANE-ja"},
    {Repo::sortformer, "diar-streaming-sortformer-coreml", "sortformer", "TessaroInference/diar-streaming-sortformer-coreml", nullptr},
    {Repo::lseendAmi, "ls-eend-coreml/optimized/ami", "ls-eend/ami", "TessaroInference/ls-eend-coreml", "optimized/ami"},
    {Repo::lseendCallHome, "ls-eend-coreml/optimized/ch", "ls-eend/ch", "TessaroInference/ls-eend-coreml", "optimized/ch"},
    {Repo::lseendDihard2, "ls-eend-coreml/optimized/dih2", "ls-eend/dih2", "TessaroInference/ls-eend-coreml", "optimized/dih2"},
    {Repo::lseendDihard3, "ls-eend-coreml/optimized/dih3", "ls-eend/dih3", "TessaroInference/ls-eend-coreml", "optimized/dih3"},
    {Repo::pocketTts, "pocket-tts-coreml", "pocket-tts", "TessaroInference/pocket-tts-coreml", nullptr},
    {Repo::multilingualG2p, "charsiu-g2p-byt5-coreml", "charsiu-g2p-byt5", "TessaroInference/charsiu-g2p-byt5-coreml", nullptr},
    {Repo::parakeetTdtCtc110m, "parakeet-tdt-ctc-110m-coreml", "parakeet-tdt-ctc-110m", "TessaroInference/parakeet-tdt-ctc-110m-coreml", nullptr},
    {Repo::cohereTranscribeCoreml, "cohere-transcribe-03-2026-coreml/q8", "cohere-transcribe/q8", "TessaroInference/cohere-transcribe-03-2026-coreml", "q8"},
    {Repo::canary1bV2, "canary-1b-v2-coreml", "canary-1b-v2", "TessaroInference/canary-1b-v2-coreml", nullptr},
    {Repo::styletts2, "StyleTTS-2-coreml/iteration_3/compiled", "styletts2", "TessaroInference/StyleTTS-2-coreml", "iteration_3/compiled"},
    {Repo::supertonic3, "supertonic-3-coreml", "supertonic-3", "TessaroInference/supertonic-3-coreml", nullptr},
    {Repo::neuTts, "neutts-2e-coreml", "neutts-2e", "TessaroInference/neutts-2e-coreml", nullptr},
    {Repo::luxtts, "luxtts-coreml", "luxtts", "TessaroInference/luxtts-coreml", nullptr},
    {Repo::inflectMicro, "inflect-v2-coreml/micro", "inflect-v2-coreml/micro", "TessaroInference/inflect-v2-coreml", "micro"},
    {Repo::inflectNano, "inflect-v2-coreml/nano", "inflect-v2-coreml/nano", "TessaroInference/inflect-v2-coreml", "nano"},
};

// Walks the rows in order, checking the allRepos position, every accessor, and the round trip from
// the raw value back to the entry.
TEST(RepoTest, EveryRepositoryHasItsNameFolderRemotePathAndSubPath) {
  const auto& all = allRepos();
  ASSERT_EQ(all.size(), std::size(rows));
  // Raw values, names and folders are collected so that any duplicate shows as a set smaller than
  // 39.
  std::set<std::string_view> raws, names, folders;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const RepoRow& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(all[i], row.repo) << "position " << i;
    // The raw value is the name behind a fixed owner prefix. remotePath instead carries the
    // repository alone, without the sub-path the name may include.
    const std::string raw = std::string("TessaroInference/") + row.name;
    EXPECT_EQ(rawValue(row.repo), raw);
    EXPECT_EQ(name(row.repo), row.name);
    EXPECT_EQ(folderName(row.repo), row.folder);
    EXPECT_EQ(remotePath(row.repo), row.remote);
    // Entries at a repository's root must return nullopt rather than an empty sub-path.
    if (row.sub)
      EXPECT_EQ(subPath(row.repo), std::optional<std::string_view>(row.sub));
    else
      EXPECT_EQ(subPath(row.repo), std::nullopt);
    // Every raw value must find its own entry again.
    EXPECT_EQ(repoFromRawValue(raw), row.repo);
    raws.insert(rawValue(row.repo));
    names.insert(name(row.repo));
    folders.insert(folderName(row.repo));
  }
  // Any two entries differ in raw value, name and folder, even when they are fetched from the same
  // repository.
  EXPECT_EQ(raws.size(), 39u);
  EXPECT_EQ(names.size(), 39u);
  EXPECT_EQ(folders.size(), 39u);
  EXPECT_EQ(all[24], Repo::lseendAmi);
}

// Lookup is exact. A trailing slash, a different case in the prefix or the name, a missing prefix,
// an empty string and the prefix alone all give nullopt.
TEST(RepoTest, RawValueLookupIsExact) {
  for (const char* text : {"TessaroInference/parakeet-tdt-0.6b-v3-coreml/", "tessaroinference/parakeet-tdt-0.6b-v3-coreml",
                           "TessaroInference/Parakeet-tdt-0.6b-v3-coreml", "parakeet-tdt-0.6b-v3-coreml", "",
                           "TessaroInference/"})
    EXPECT_EQ(repoFromRawValue(text), std::nullopt) << text;
}

}  // namespace
}  // namespace tessaro
