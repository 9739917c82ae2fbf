#pragma once
// The model repositories of the speech package. Each model set lives in one
// hub repository (optionally in a folder of it) and in one local folder below
// the models directory. Nothing else in the package spells a repository id.

#include <array>
#include <optional>
#include <string_view>

namespace tessaro {

// Declaration order is the order of allRepos(); the LS-EEND variants find
// their repository by position (lseendAmi + variant index), so keep it.
enum class Repo {
  vad,
  parakeetV3,
  parakeetV2,
  parakeetCtc110m,
  parakeetCtc06b,
  senseVoiceSmall,
  campPlus,
  fsmnVad,
  paraformerLargeZh,
  parakeetJa,
  parakeetEou160,
  parakeetEou320,
  parakeetEou1280,
  nemotronStreaming2240,
  nemotronStreaming1120,
  nemotronStreaming560,
  parakeetUnified,
  nemotronMultilingual,
  diarizer,
  kokoro,
  voridiRiz,
  voridiRizZh,
  voridiRizJa,
  sortformer,
  lseendAmi,
  lseendCallHome,
  lseendDihard2,
  lseendDihard3,
  pocketTts,
  multilingualG2p,
  parakeetTdtCtc110m,
  cohereTranscribeCoreml,
  canary1bV2,
  styletts2,
  supertonic3,
  neuTts,
  luxtts,
  inflectMicro,
  inflectNano,
};

inline constexpr std::size_t repoCount = 39;

const std::array<Repo, repoCount>& allRepos();

// "TessaroInference/" + name(repo), e.g. "TessaroInference/parakeet-tdt-0.6b-v3-coreml".
std::string_view rawValue(Repo repo);

// The repository whose raw value equals `text` exactly (case-sensitive, whole text).
std::optional<Repo> repoFromRawValue(std::string_view text);

// The raw value without the "TessaroInference/" prefix.
std::string_view name(Repo repo);

// The local folder below the models directory; may contain "/" (a nested folder).
std::string_view folderName(Repo repo);

// The hub repository to fetch from, "owner/name". Several cases share one.
std::string_view remotePath(Repo repo);

// The folder inside the hub repository holding this set; nullopt at the root.
std::optional<std::string_view> subPath(Repo repo);

}  // namespace tessaro
