#pragma once
// The two dialogs of the back-office client: the modal loader shown while calls run, and the
// "Session Expired" dialog. The client raises its screens' callbacks; addNetworkDialogs() fills
// them with these dialogs.

#include "core/network/networking_manager.h"

#include <QDialog>

#include <functional>

namespace tabrune {

class LoaderDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LoaderDialog(QWidget* parent);

protected:
    void reject() override {}  // neither a tap outside nor the back action closes it
};

class SessionExpiredDialog final : public QDialog {
    Q_OBJECT
public:
    SessionExpiredDialog(QWidget* parent, std::function<void()> onLoginAgain);

protected:
    void reject() override {}
};

// Sets the loader and session-expired callbacks of `screens` to these dialogs: the loader over
// the window of the calling screen, "Session Expired" over the calling screen or, without one,
// over the navigation stack. The start builds the client's screens link with them.
void addNetworkDialogs(NetworkingManager::Screens& screens);

}  // namespace tabrune
