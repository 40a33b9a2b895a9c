#pragma once
// Keeps the till's screen lit while the till runs: the display's screen saver and its power
// saving are held off for as long as the program stays connected to the display. Where the
// platform offers no such hold (no display server, the screens drawn offscreen, or a display
// without the screen-saver extension) nothing changes.

namespace tabrune {

class WakeLock {
public:
    // Holds the screen on; true when the display took the hold. Calling it again does nothing more.
    static bool enable();
};

}  // namespace tabrune
