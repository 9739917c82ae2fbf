#pragma once
// The heads-up display's two modes, in this order: listening while audio is
// captured, processing while it is recognized and inserted.

namespace tolvane {

enum class HUDMode { listening, processing };

}  // namespace tolvane
