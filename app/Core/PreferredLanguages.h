#pragma once
// The user's preferred languages, most preferred first, as language
// identifiers ("de-DE", "zh-Hant", "en"). On Linux they come from the
// environment: the colon-separated LANGUAGE list, else the first of LC_ALL,
// LC_MESSAGES and LANG that is set; each locale name loses its encoding and
// modifier ("de_DE.UTF-8@euro" is "de-DE"), and "C" and "POSIX" name no language.

#include <string>
#include <vector>

namespace platform {
class Environment;
}

namespace tolvane {

std::vector<std::string> preferredLanguages(const platform::Environment& environment);

}  // namespace tolvane
