#pragma once
// The till's main menu: a panel that slides in from the left over the screen, with the brand's
// logo, the Online/Offline switch, the entries the signed-in employee may use on this till and the
// application's version. An entry that needs the back office asks for the internet first; then the
// drawer closes and the entry runs. What each entry opens is given by the start when it opens the
// drawer, so the menu itself depends on no screen.

#include "features/access/drawer_access.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include "shared/ui/side_sheet.h"

namespace tabrune {

enum class DrawerEntry {
    home,
    onlineOrder,
    inventory,
    customerRequest,
    history,
    tableBuilder,
    account,
    printersAndKds,
    logs,
    cashUp,
    syncDevice,
    reservation,
    lockDevice,
    storeInfo,
    logout,
};

struct DrawerEntryInfo {
    DrawerEntry entry;
    const char* label;
    const char* icon;                    // an icon of the till's own ("drawer_home", ...)
    std::optional<DrawerSection> section;  // the right that shows it; none: always shown
    bool needsServer;                    // asks for the internet before it runs
    bool marked;                         // carries the signal mark
};

// The fifteen entries in the drawer's order.
const std::array<DrawerEntryInfo, 15>& drawerTable();
const DrawerEntryInfo& drawerInfo(DrawerEntry entry);

// What the drawer shows beside the employee's rights.
struct DrawerState {
    bool dineIn = false;              // the store seats guests: "Table Builder"
    bool showInReservation = false;   // the store takes bookings: "Reservation"
    bool menuSyncPending = false;     // a menu change waits: the arrow on "Sync Device"
    int pendingCustomerRequests = 0;  // the badge on "Customer Request"
    std::optional<DrawerEntry> showing;  // the entry of the screen the drawer opened over: drawn highlighted
};

// The entries shown, in order: the store's flags, the captain-till rule and the employee's rights
// (nobody signed in, or rights that cannot be read, leave only the entries that need no right).
QList<DrawerEntry> shownEntries(const DrawerState& state);
// The badge text of `count` pending customer requests: none for 0, "99+" from 100.
QString requestBadge(int count);

struct DrawerServices {
    std::function<DrawerState()> state;
    // Runs an entry after the drawer closed; `context` is the screen the drawer was opened over.
    std::function<void(DrawerEntry entry, QWidget* context)> open;
    // Whether this till has the screen of an entry yet (none: every entry); an entry without one is
    // left out of the drawer.
    std::function<bool(DrawerEntry entry)> available;
    // The Online/Offline switch row of the drawer, or null.
    std::function<QWidget*()> networkSwitch;
    // The brand's logo file as stored at sign-in ("File: '...'" forms allowed), or empty.
    std::function<QString()> brandLogoPath;
    QString version;
    // Calls `changed` (for as long as `owner` lives) whenever what the panel shows changes: the
    // store's flags, the menu-sync mark, the customer requests, the staff list or the logo.
    std::function<void(QObject* owner, std::function<void()> changed)> follow;
};

// The panel, a sheet from the left; opened over a window by `openDrawer`. It closes on the
// barrier, the back key, or an entry.
class Drawer : public SideSheet {
    Q_OBJECT
public:
    Drawer(DrawerServices services, QWidget* context, QWidget* parent = nullptr);

    // Runs the entry at `index` of the full table (0..14); other indexes do nothing.
    QCoro::Task<> navigateToPage(int index);
    QList<DrawerEntry> entries() const { return shown_; }

private:
    void build();
    // Builds the panel again, once per turn of the event loop however many values changed.
    void rebuildSoon();
    bool rebuildDue_ = false;

    DrawerServices services_;
    QPointer<QWidget> context_;
    QList<DrawerEntry> shown_;
};

// Opens the drawer over the window of `context` and returns it.
Drawer* openDrawer(QWidget* context, DrawerServices services);
// The drawer open over the window of `context`, or null.
Drawer* openDrawerOf(QWidget* context);

// Pushes `make()` on `navigator` under `route` unless the screen on top is already that route
// (an entry never stacks its screen twice in a row).
class Navigator;
bool pushUnlessCurrent(Navigator& navigator, const QString& route, const std::function<QWidget*()>& make);

}  // namespace tabrune
