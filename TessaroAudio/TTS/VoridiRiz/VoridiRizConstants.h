/*
 * Compile-time values only, read by the model store, the voice-pack loader, the variant table and
 * the asset downloader. The voice-pack geometry fixes the element count VoridiRizVoicePack
 * demands. Each Remote name is defined as its local name.
 */
#pragma once
// The numbers and names every part of the Kokoro voice shares: its limits and
// boundary token ids, the voice-pack geometry, the default voices and the
// Mandarin front end's asset files (whose local and remote names are equal).

#include <cstdint>
#include <string_view>

namespace tessaro::VoridiRizConstants {

inline constexpr int sampleRate = 24000;
// The phonemeSequenceTooLong message writes 510 literally, so changing this limit needs that text
// changed too.
inline constexpr int maxPhonemeLength = 510;
inline constexpr int maxInputTokens = 512;
inline constexpr int32_t bosTokenId = 0;
inline constexpr int32_t eosTokenId = 0;
// Equal to maxPhonemeLength, so each allowed phoneme count from 1 to 510 has its own voice-pack
// row.
inline constexpr int voicePackRows = 510;
// Must stay even, because VoridiRizVoicePack::slice splits each row into two halves of
// voicePackCols / 2.
inline constexpr int voicePackCols = 256;
inline constexpr int maxAcousticFrames = 2000;
inline constexpr float defaultSpeed = 1.0f;

inline constexpr std::string_view defaultVoice = "af_heart";
inline constexpr std::string_view defaultVoiceMandarin = "zf_001";
inline constexpr std::string_view defaultVoiceJapanese = "jf_alpha";

inline constexpr std::string_view g2pPinyinPhrasesFile = "pinyin_phrases.bin";
inline constexpr std::string_view g2pPinyinPhrasesRemoteFile = g2pPinyinPhrasesFile;
inline constexpr std::string_view g2pPinyinSingleFile = "pinyin_single.bin";
inline constexpr std::string_view g2pPinyinSingleRemoteFile = g2pPinyinSingleFile;
inline constexpr std::string_view jiebaHmmStartFile = "jieba_hmm_start.bin";
inline constexpr std::string_view jiebaHmmStartRemoteFile = jiebaHmmStartFile;
inline constexpr std::string_view jiebaHmmTransFile = "jieba_hmm_trans.bin";
inline constexpr std::string_view jiebaHmmTransRemoteFile = jiebaHmmTransFile;
inline constexpr std::string_view jiebaHmmEmitFile = "jieba_hmm_emit.bin";
inline constexpr std::string_view jiebaHmmEmitRemoteFile = jiebaHmmEmitFile;
// This file, the polyphonic-character list and g2pwModelBundle are loaded from the same g2pW
// folder; if any of them fails to load, g2pW is left off.
inline constexpr std::string_view g2pwVocabFile = "vocab.txt";
inline constexpr std::string_view g2pwVocabRemoteFile = g2pwVocabFile;
inline constexpr std::string_view g2pwPolyphonicCharsFile = "POLYPHONIC_CHARS.txt";
inline constexpr std::string_view g2pwPolyphonicCharsRemoteFile = g2pwPolyphonicCharsFile;

inline constexpr std::string_view g2pSubdir = "g2p";
inline constexpr std::string_view g2pRemoteRepo = "TessaroInference/kokoro-82m-coreml";
inline constexpr std::string_view g2pRemoteSubdir = "ANE-zh/assets";
inline constexpr std::string_view g2pwSubdir = "g2pw";
inline constexpr std::string_view g2pwRemoteSubdir = "ANE-zh/g2pw";
inline constexpr std::string_view g2pwModelBundle = "g2pw.mlmodelc";

}  // namespace tessaro::VoridiRizConstants
