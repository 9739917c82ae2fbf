#pragma once
// Xlib's default reaction to a protocol error (a request the server refused)
// is to end the process. Our X11 backends check their results instead, so
// this replaces that reaction, process-wide, with an entry in the system log.

namespace platform {

// Installs the logging error handler once; later calls do nothing. Call before
// opening a display. Thread-safe.
void installX11ErrorLogging();

}  // namespace platform
