#pragma once
// What a final transcription settles on when its first decode loops: one more
// decode at a higher temperature, whose text wins unless it loops too.

#include <functional>
#include <string>

namespace tolvane {

// `first` when it holds no loop (`retry` is not called). Otherwise the text of
// `retry()` unless that loops as well, in which case `first`. A retry that
// fails with a WhisperError, or whose text is empty or white space only,
// keeps `first`: the second decode only tries to improve a transcript that
// already exists. Loops are not collapsed here.
std::string settleLoopingText(std::string first, const std::function<std::string()>& retry);

}  // namespace tolvane
