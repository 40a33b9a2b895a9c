#pragma once
// The till's manual data sync. The usual run first uploads what the till owes the back office,
// then replaces its local copies of the store's data (down-sync, one transaction at the end)
// and leads to the employee sign-in screen. Flags choose the narrower jobs: upload only (then
// the cash-up screen), upload then log out, a menu-only refresh, and the first sync of a newly
// paired till. At most one flag is set.
//
// The view follows the sync controller: a spinner with the stage text while a run goes on,
// "✅ Sync complete!" after a run that succeeded, and after a failed run a failed state that
// says why, with "Retry" and "Continue" (a failed run changes no table). "Continue" to the
// sign-in screen is offered only to a till that can be used without this sync: not in the first
// sync, and only with a stored menu and staff list.

#include "features/store_data_sync/down_sync.h"
#include "features/store_data_sync/sync_services.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tabrune {

class DialogRoute;

class SyncController;

struct SyncScreenMode {
    bool isUpSyncOnly = false;
    bool isLogout = false;
    bool isMenuSync = false;
    bool isFirstSync = false;
};

class SyncScreen : public QWidget {
    Q_OBJECT
public:
    explicit SyncScreen(SyncScreenMode mode = {}, SyncServices services = {}, QWidget* parent = nullptr);

    // The screen in its "upload, then Cash Up" form (isUpSyncOnly): what the payment gate and the
    // drawer's "Cash Up" open while a closed day's work is still on the till.
    static inline const QString kThenCashUpRoute = QStringLiteral("SyncScreen.cashUp");

    // "Orders not uploaded": how many stay on the till, Cancel, and "Log out anyway" (logout) or
    // "Go to cash up anyway" (upload-only), answering true.
    static DialogRoute* openUnsentOrdersDialog(QWidget* context, int unsentOrders, bool logout, int unsentDays = 0);

    const SyncScreenMode& mode() const { return mode_; }

    // The runs, as the start picks them; each returns when done and never throws.
    QCoro::Task<> apiCall();
    QCoro::Task<> menuUpdate();
    // The last outcome of a down-sync of this screen.
    const sync::DownSyncOutcome& lastOutcome() const { return outcome_; }
    // Whether the failed state offers "Continue" (see above).
    bool canContinue() const { return canContinue_; }

Q_SIGNALS:
    // A run ended (after its navigation, if any).
    void runFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> start();
    QCoro::Task<> apiCallInner();
    QCoro::Task<> menuUpdateInner();
    QCoro::Task<> downSyncApiCall();
    // Before a logout or a cash-up with orders or days left unsent: true when staff choose to go on.
    QCoro::Task<bool> askGoOnWithout(int unsentOrders, int unsentDays);
    QCoro::Task<> storeRecordId();
    // The screen may be gone by then: the cart is passed, not read from the screen.
    static QCoro::Task<> reloadCaches(MenuListController* cart);
    // The request kinds of the tables, fetched by the start's service while the screen is open.
    static QCoro::Task<> storeRequestTypes(QPointer<SyncScreen> self);
    void navigateNewScreen();
    void retry();
    void refreshView();
    // Decides `canContinue_` after a failed run or an offline start.
    QCoro::Task<> weighContinue();

    SyncScreenMode mode_;
    SyncServices services_;
    SyncController* controller_ = nullptr;  // the start's, from the services
    sync::DownSyncOutcome outcome_;
    bool started_ = false;
    bool running_ = false;
    bool canContinue_ = true;

    QWidget* spinner_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* complete_ = nullptr;
    QWidget* failedPanel_ = nullptr;
    QLabel* failedText_ = nullptr;
    QLabel* keptText_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* continue_ = nullptr;
};

}  // namespace tabrune
