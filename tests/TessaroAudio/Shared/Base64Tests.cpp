// Lenient Base64 decoding of parameter files.

#include "TessaroAudio/Shared/Base64.h"

#include <gtest/gtest.h>

using tessaro::decodeBase64IgnoringUnknownCharacters;

// Characters outside the alphabet are dropped before grouping, so the fifth case decodes as TWFu
// plus TQ==. A short final group, three pads, or data after padding all give nullopt.
TEST(Base64Tests, DecodesPaddedGroupsAndSkipsCharactersOutsideTheAlphabet) {
  const struct {
    std::string text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"", std::string()},
      {"TWFu", std::string("Man")},
      {"TWE=", std::string("Ma")},
      {"TQ==", std::string("M")},
      {"TW\nFu\r\n TQ=\n=", std::string("ManM")},
      {"//79", std::string("\xff\xfe\xfd")},
      {"TWF", std::nullopt},
      {"T===", std::nullopt},
      {"TQ==TWFu", std::nullopt},
      {"TWFuT", std::nullopt},
  };
  // The input text is streamed after a failure so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(decodeBase64IgnoringUnknownCharacters(c.text), c.bytes) << c.text;
}
