#pragma once
// The two dialogs of the back-office client: the modal loader shown while calls run, and the
// "Session Expired" dialog. Both are drawn inside the till's window, over its dimmed screen,
// like every dialog of the kit; neither a tap outside nor the back action closes them. The
// client raises its screens' callbacks; addNetworkDialogs() fills them with these dialogs.

#include "core/network/networking_manager.h"
#include "shared/ui/dialog_panel.h"
#include "shared/ui/dialog_route.h"

#include <functional>

namespace tabrune {

// The loader's panel: a small spinning ring.
class LoaderDialog final : public DialogPanel {
    Q_OBJECT
public:
    explicit LoaderDialog(QWidget* parent = nullptr);
};

// The panel of "Session Expired": a lock, the title, the text and the full-width "Login Again"
// button, which closes the dialog and then runs `onLoginAgain`.
class SessionExpiredDialog final : public DialogPanel {
    Q_OBJECT
public:
    explicit SessionExpiredDialog(std::function<void()> onLoginAgain, QWidget* parent = nullptr);
};

// Open them over the window of `context`; null when it has no window.
DialogRoute* openLoaderDialog(QWidget* context);
DialogRoute* openSessionExpiredDialog(QWidget* context, std::function<void()> onLoginAgain);

// Sets the loader and session-expired callbacks of `screens` to these dialogs: the loader over
// the window of the calling screen, "Session Expired" over the calling screen or, without one,
// over the navigation stack. The start builds the client's screens link with them.
void addNetworkDialogs(NetworkingManager::Screens& screens);

}  // namespace tabrune
