#pragma once
// What the Windows build of the host did through the Windows API (console attach, COM, the
// dark title bar from the user's theme setting). On Linux the toolkit does these itself, so
// the functions here do nothing; they keep the host's start sequence in one shape.

class QWidget;

namespace tabrune::host {

void attachParentConsole();
void initialisePlatformThread();
void shutdownPlatformThread();
void applyTitleBarTheme(QWidget* window);

}  // namespace tabrune::host
