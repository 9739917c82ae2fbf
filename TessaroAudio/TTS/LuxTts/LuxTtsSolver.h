#pragma once
// The arithmetic of one LuxTTS synthesis: how many feature frames a text
// gets, the solver's time points, which token each frame is conditioned on,
// and one step of the state from a time point to the next. Time runs from 0
// (pure noise) to 1 (finished features); the state at time t is
// (1 − t)·noise + t·features and the decoder answers the velocity
// features − noise. Pure functions; the synthesizer performs the frame count
// and the step inline in single precision with the same rules.

#include <cstdint>
#include <vector>

namespace tessaro::LuxTtsSolver {

// Prompt frames plus ceil(promptFrames ÷ promptTokenCount × textTokenCount ÷
// speed), evaluated left to right in double precision. The caller keeps
// promptTokenCount ≥ 1 and speed > 0; the quotient must fit an int64.
int64_t featuresLength(int64_t promptFrames, int64_t promptTokenCount, int64_t textTokenCount, double speed);

// The generated-frame part of featuresLength, still in double precision, so
// that callers can compare it with a limit before it becomes an integer.
double generatedFrames(int64_t promptFrames, int64_t promptTokenCount, int64_t textTokenCount, double speed);

// numSteps + 1 points t_i = s·u / (1 + (s − 1)·u), u = i / numSteps; t_0 = 0,
// t_N = 1. numSteps ≥ 1.
std::vector<double> timeSteps(int numSteps, double tShift);

// featuresLength entries: each of the tokensCount tokens owns
// featuresLength / tokensCount consecutive frames in token order, and the
// remainder at the end goes to the pad slot (index tokensCount). Throws
// LuxTtsError::degenerateDuration when there are fewer frames than tokens.
std::vector<int> tokensIndex(int tokensCount, int featuresLength);

// Per element: the anchor x + (1 − tCur)·v on the last step, otherwise the
// blend (1 − tNext)·(x − tCur·v) + tNext·anchor. x and v have one length.
std::vector<double> anchorEulerUpdate(const std::vector<double>& x, const std::vector<double>& v, double tCur,
                                      double tNext, bool isLast);

}  // namespace tessaro::LuxTtsSolver
