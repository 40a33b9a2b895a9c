#pragma once
// The down-sync of the store's data in two phases. First every step downloads its kind and
// reads it into rows, writing nothing; the steps of one stage run side by side and the next
// stage starts when all of them have finished. Only when every download succeeded does one
// database job run every step's writer inside one transaction. Any failure (a refused or
// unreadable answer, a time-out, a failed write) stops the run and leaves every table as it
// was before, byte for byte. The delivery providers are the one side matter: lists of theirs
// that cannot be had keep what was stored before and the run goes on.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tabrune {

class DatabaseHelper;
class CustomerController;
class MenuListController;
class ServerOrderStore;

namespace sync {

// What the steps of one run share: values a later step needs from an earlier download.
struct DownSyncShared {
    // The restaurant detail downloaded in this run (the delivery-provider gate reads it).
    std::optional<QString> restaurantDetailJson;
};

// What one step's download gave.
struct StepDownload {
    QString error;  // why it failed; empty when it did not
    // Writes the step's tables inside the run's one transaction; may be empty.
    std::function<DbStatus(SqliteConnection&)> writer;
    // Runs after the transaction committed (reloading in-memory copies, queued work).
    std::function<QCoro::Task<>()> afterCommit;

    static StepDownload failed(QString why)
    {
        StepDownload d;
        d.error = std::move(why);
        return d;
    }
    bool ok() const { return error.isEmpty(); }
};

struct DownSyncStep {
    QString name;  // the step's name, used in the failure text
    int stage = 1;
    // Starts the download; never called with a temporary capturing coroutine: the function
    // calls a plain coroutine function with its arguments.
    std::function<QCoro::Task<StepDownload>(QWidget* context, std::shared_ptr<DownSyncShared> shared)> download;
    // An extra step of another area that the menu-only refresh runs too (in its one stage).
    bool alsoInMenuSync = false;
};

struct DownSyncOutcome {
    bool ok = false;
    QString failedStep;  // empty when the write failed or the run succeeded
    QString error;
    // The run stopped because what it worked for went (its screen closed, or the till was reset
    // while it ran): no further call was made and nothing written after it went.
    bool stopped = false;
};

// What a run or a step works for, held across its waits: `gone()` once the screen it started
// with was closed, or once the running syncs were stopped (a reset); a step that finds it gone
// makes no further call and writes nothing.
class SyncOwner {
public:
    explicit SyncOwner(QWidget* context);
    QWidget* context() const { return screen_.data(); }
    bool gone() const;

private:
    QPointer<QWidget> screen_;
    bool owned_ = false;
    quint64 generation_ = 0;
};

class DownSync {
public:
    // "Fetching user & restaurant details...", "Fetching menu & configuration...",
    // "Fetching customers & vouchers...", "Fetching live orders...".
    static QStringList fullSyncStageTexts();
    // The steps of a full sync; the live orders go to `orderStore`, else to the realtime
    // events' order store (no live-order step without either).
    // A new menu restarts the open order's serial number of `cart` (none: nothing to restart);
    // the country codes and token prefixes go into the lists of `customers` (none: stored only).
    static std::vector<DownSyncStep> fullSyncSteps(std::shared_ptr<ServerOrderStore> orderStore = nullptr,
                                                   MenuListController* cart = nullptr,
                                                   CustomerController* customers = nullptr);
    // The steps of the menu-only refresh (one stage, "Fetching menu..."), with the extra steps
    // marked `alsoInMenuSync`.
    static std::vector<DownSyncStep> menuSyncSteps(MenuListController* cart = nullptr);
    // The master-data lists of the catalog area (printers, complimentary heads, dietary tags,
    // surcharges, payment types in stage 2; customers, addresses and coupons in stage 3).
    static std::vector<DownSyncStep> masterDataSteps();
    // Stage 4: the live orders, queued on the order down-sync after the commit.
    static DownSyncStep liveOrderStep(std::shared_ptr<ServerOrderStore> store);
    // Steps other areas add to the full sync (their stage says where they run).
    static std::vector<DownSyncStep>& extraFullSyncSteps();

    // Runs the steps stage by stage (stage N shows stageTexts[N - 1]), then writes everything
    // in one transaction on `database`.
    // `showStage` (may be null) gets each stage's text as the stage starts.
    static QCoro::Task<DownSyncOutcome> run(QWidget* context, std::vector<DownSyncStep> steps, QStringList stageTexts,
                                            std::function<void(const QString&)> showStage, DatabaseHelper* database);

    // Stops every run in progress: each ends at its next wait with `stopped`, writing nothing.
    // The reset calls it before it empties the tables.
    static void stopRunning();
    static quint64 generation();
    // The text of a run that stopped.
    static QString stoppedText();

    // The individual steps, for tests and for the menu-only refresh.
    static DownSyncStep restaurantDetailStep();
    static DownSyncStep employeeListStep();
    static DownSyncStep menuStep(MenuListController* cart = nullptr);
    static DownSyncStep tableListStep();
    // The customer form's two code lists, downloaded and stored by the form's own operations
    // (`CustomerController::getIsdList`, `getTokenPrefixList`) as the step runs: a short list
    // of their own, stored outside the sync's one transaction.
    static DownSyncStep isdCodeStep(CustomerController* customers = nullptr);
    static DownSyncStep tokenPrefixStep(CustomerController* customers = nullptr);
    static DownSyncStep deliveryProviderStep();
};

}  // namespace sync
}  // namespace tabrune
