#pragma once
// The Online/Offline switch: the row in the drawer and on the network tab, the switch by hand
// (with a confirmation before going Offline), and the two automatic changes the network gate asks
// for when the back office is lost and found again, each told to staff in one notice at a time.

#include "core/network/link_quality.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;

namespace tabrune {

class NetworkGate;

// What the switch needs to know of the till's place among the restaurant's tills.
struct TillRoleInfo {
    bool isMaster = false;
    bool isSlave = false;
    bool masterReachable = false;
    bool relayAvailable = false;
};

struct NetworkModeServices {
    NetworkGate* gate = nullptr;  // none: the switch shows nothing and does nothing
    std::function<TillRoleInfo()> role;
    // Whether background work may talk to the back office now (a slave asks its master).
    std::function<bool()> canSync;
    // Tells the back office (with the device details) which mode staff chose.
    std::function<void(bool online)> reportNetworkMode;
    // After going Online: asks whether to sync a menu the back office changed, `leadIn` first.
    std::function<QCoro::Task<bool>(QString leadIn)> showSyncMenuIfNeeded;
};

class NetworkModeToggle : public QWidget {
    Q_OBJECT
public:
    NetworkModeToggle(bool inDrawer, NetworkModeServices services, QWidget* parent = nullptr);

    // The switch by hand. Going Offline asks first; going Online probes the back office at once and,
    // when it cannot be reached and the till switches by itself, goes back Offline saying why.
    static QCoro::Task<> setOnline(QWidget* context, bool online, NetworkModeServices services);
    // The back office was lost (the gate's hook).
    static void autoSwitchOff(AutoOfflineReason reason, const NetworkModeServices& services);
    // The back office answers again (the gate's hook).
    static QCoro::Task<> autoSwitchOn(NetworkModeServices services);
    // A switch to Online is running (the gate's menu refresh waits for it).
    static bool switchingOnline() { return switchingOnline_; }

    // The notice of an automatic switch-off.
    static QString autoOfflineText(AutoOfflineReason reason, const QString& linkType, const TillRoleInfo& role);
    // The confirmation before going Offline: its title and text for a master till or another.
    static QString confirmTitle(bool isMaster);
    static QString confirmText(bool isMaster);

    // Closes the notice on show (a dialog about to open must not stand over it).
    static void closeAutoDialog();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    static QCoro::Task<bool> confirmOffline(QWidget* context, bool isMaster);
    static QCoro::Task<> announceOnline(NetworkModeServices services, QString leadIn, QString message);
    static void showAutoDialog(const QString& title, const QString& message);
    void showValue(bool online);

    NetworkModeServices services_;
    QCheckBox* box_ = nullptr;
    static inline bool switchingOnline_ = false;
};

}  // namespace tabrune
