#pragma once
// The reading and writing ends of a progress session: values between 0 and 1,
// buffered without limit, ending normally or with an error (see ValueStream).

#include "TessaroAudio/Shared/ValueStream.h"

namespace tessaro {

using ProgressStream = ValueStream<double>;
using ProgressContinuation = ValueContinuation<double>;

}  // namespace tessaro
