#include "window/platform_integration.h"

namespace tabrune::host {

// A Linux program inherits its parent's terminal: there is no console to attach.
void attachParentConsole() {}
// No COM apartment exists on Linux.
void initialisePlatformThread() {}
void shutdownPlatformThread() {}
// The window manager draws the title bar in the desktop's own theme.
void applyTitleBarTheme(QWidget*) {}

}  // namespace tabrune::host
