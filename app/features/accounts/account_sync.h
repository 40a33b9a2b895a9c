#pragma once
// Keeps the till's customer accounts and the back office's in step: every account with local
// changes goes up, one at a time, and the back office's fresh copy is merged after each accepted
// upload; a realtime "AccountEvent" pulls one account; a catch-up (at start and whenever the
// back office is reachable again) uploads what waits and pulls the whole list. The worker runs
// the uploads every 60 s, backs off after retryable failures and runs 800 ms after local changes.
//
// An upload's result tells three things apart: pushed, retryable (transport, 5xx, 401/403, a
// removed device: tried again with back-off) and rejected (another 4xx or an error answer: the
// message is kept on the account, the account stays pending and is offered again, no back-off).

#include "core/reactive/observable.h"
#include "core/time/clock.h"
#include "data/sync/realtime_messages.h"
#include "domain/entities/account/account_model.h"
#include "features/log_upload/log_upload.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tabrune::accounts {

enum class AccountEventOutcome { offline, alreadyApplied, pulled, notFound, failed };
QString toString(AccountEventOutcome outcome);  // "AccountEventOutcome.pulled"

struct AccountPullResult {
    std::optional<std::vector<records::account::AccountModel>> accounts;
    bool isNotFound = false;
    std::optional<QString> message;

    static AccountPullResult success(std::vector<records::account::AccountModel> accounts);
    static AccountPullResult notFound(std::optional<QString> message);
    static AccountPullResult failed(QString message);
};

struct AccountPushResult {
    bool ok = false;
    bool retryable = false;
    QString accountId;
    std::optional<qint64> updatedAt;
    std::optional<QString> message;

    static AccountPushResult success(QString accountId = {}, std::optional<qint64> updatedAt = std::nullopt);
    static AccountPushResult retry(QString message);
    static AccountPushResult rejected(QString message);
    QString toString() const;
};

struct AccountPushSummary {
    int pushed = 0;
    int retryable = 0;
    int rejected = 0;
    QString toString() const;
};

// The three back-office calls. Never throws.
class HttpAccountSyncApi {
public:
    virtual ~HttpAccountSyncApi() = default;
    virtual QCoro::Task<AccountPushResult> push(nlohmann::ordered_json body);
    virtual QCoro::Task<AccountPullResult> fetchOne(QString accountId);
    virtual QCoro::Task<AccountPullResult> fetchAll();
};

class AccountSyncService {
public:
    AccountSyncService();

    QCoro::Task<AccountEventOutcome> onAccountEvent(AccountEventMessage event);
    QCoro::Task<AccountPushSummary> pushPending();
    QCoro::Task<bool> catchUp();

    // The online test (the start hands the master-till rule).
    std::function<bool()> online = &logupload::directlyOnline;
    // Called after each merge of account copies (the accounts controller's revision goes up).
    std::function<void()> bumpRevision;
    void setApi(std::unique_ptr<HttpAccountSyncApi> api) { api_ = std::move(api); }

private:
    template <class T>
    QCoro::Task<T> serial(std::function<QCoro::Task<T>()> work);
    QCoro::Task<AccountEventOutcome> eventNow(AccountEventMessage event);
    QCoro::Task<AccountEventOutcome> pullOne(QString accountId);
    QCoro::Task<std::optional<AccountPushResult>> pushOne(QString localAccountId);
    QCoro::Task<AccountPushSummary> pushPendingNow();
    QCoro::Task<bool> catchUpNow();

    std::unique_ptr<HttpAccountSyncApi> api_;
    bool busy_ = false;
    std::shared_ptr<Observable<bool>> idle_ = std::make_shared<Observable<bool>>(true);
};

class AccountSyncWorker {
public:
    static constexpr qint64 kPeriodMs = 60'000;
    static constexpr qint64 kKickDelayMs = 800;

    // Runs `service`'s uploads and catch-ups; `tellTills`: the till-to-till sync's "accounts
    // changed", raised with every kick.
    explicit AccountSyncWorker(AccountSyncService& service, logupload::SyncReach reach = {}, std::function<void()> tellTills = {});
    ~AccountSyncWorker();

    void start();
    void stop();
    void onClose() { stop(); }
    // A plain run 800 ms after the last kick (only when started).
    void kick();
    // Kicks the running worker (when there is one) and, whenever a worker was made, tells the
    // other tills that accounts changed.
    static void kickIfRunning();

    int attempt() const { return attempt_; }
    bool isStarted() const { return started_; }
    Observable<qint64> lastRun{0};

    static qint64 backoffFor(int attempt) { return logupload::logUploadBackoffMs(attempt); }

private:
    QCoro::Task<> run(bool catchUp);
    void arm(qint64 ms);

    AccountSyncService& service_;
    logupload::SyncReach reach_;
    std::function<void()> tellTills_;
    std::unique_ptr<ClockTimer> timer_;
    std::unique_ptr<ClockTimer> kickTimer_;
    std::unique_ptr<QObject> reachWatch_;
    bool started_ = false;
    bool running_ = false;
    bool rerun_ = false;
    // A catch-up asked for before anyone signed in, done at the first run after the sign-in.
    bool catchUpOwed_ = false;
    int attempt_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::accounts
