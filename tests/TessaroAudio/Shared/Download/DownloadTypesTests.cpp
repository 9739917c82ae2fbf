/*
 * Pins the defaults of DownloadConfig and the exact message that each DownloadError factory
 * produces; DomainError supplies an underlying error for the failure case.
 */
#include "TessaroAudio/Shared/Download/DomainError.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"

#include <gtest/gtest.h>

using namespace tessaro;

TEST(DownloadTypesTests, DefaultConfig) {
  auto config = DownloadConfig::defaultConfig();
  EXPECT_EQ(config.timeout, 1800.0);
  // 1048576 is 1 MiB; the 120 s stall window matches the "120s" in the stall message below.
  EXPECT_EQ(config.minStallBytes, 1048576);
  EXPECT_EQ(config.stallWindow, 120.0);
  EXPECT_EQ(config.maxConcurrentFiles, 4);
}

TEST(DownloadTypesTests, ErrorTexts) {
  // An HTTP-domain 404 renders as "(HTTP error 404.)" inside the downloadFailed message.
  auto notFound = std::make_exception_ptr(DomainError(DomainError::httpDomain, 404));
  struct Case {
    DownloadError error;
    const char* text;
  };
  // stalled truncates 90.9 to 90, and modelMissing joins names with ", ", so an empty list leaves
  // a trailing ": ".
  const Case cases[] = {
      {DownloadError::rateLimited(429, "Rate limited while downloading a.bin (HTTP 429)"),
       "Hugging Face rate limit encountered: Rate limited while downloading a.bin (HTTP 429)"},
      {DownloadError::downloadFailed("a.bin", notFound),
       "Failed to download a.bin: The operation couldn\u2019t be completed. (HTTP error 404.)"},
      {DownloadError::modelNotFound("Encoder.mlmodelc"), "Model file not found: Encoder.mlmodelc"},
      {DownloadError::htmlErrorResponse("sub", "<html>"),
       "HuggingFace returned HTML instead of JSON for sub (rate limit or server issue): <html>"},
      {DownloadError::invalidArtifact("a.bin", "empty file"),
       "Downloaded artifact for a.bin is invalid (empty file); refusing to cache it."},
      {DownloadError::stalled("a.bin", 120.0),
       "Download of a.bin stalled (no meaningful progress for 120s); cancelled for retry."},
      {DownloadError::stalled("a.bin", 90.9),
       "Download of a.bin stalled (no meaningful progress for 90s); cancelled for retry."},
      {DownloadError::networkDisabled("download(a.bin)"), "TessaroAudio offline mode: download(a.bin) blocked"},
      {DownloadError::modelMissing("silero-vad", {"x", "y"}),
       "TessaroAudio offline mode: required models missing for silero-vad: x, y"},
      {DownloadError::modelMissing("silero-vad", {}), "TessaroAudio offline mode: required models missing for silero-vad: "},
      {DownloadError::invalidResponse(), "Received an invalid response from Hugging Face."},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.error.what(), c.text);
  // The status code is not part of the rate-limit text, so 429 and 503 give the same message.
  EXPECT_STREQ(DownloadError::rateLimited(429, "m").what(), DownloadError::rateLimited(503, "m").what());
}
