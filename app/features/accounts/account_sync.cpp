/*
 * Keeps the till's accounts and the back office's in step. HttpAccountSyncApi turns each answer
 * into a push or pull result; AccountSyncService pushes pending accounts, pulls single ones after
 * an event and fetches the whole list in a catch-up; AccountSyncWorker decides when that happens.
 * The service's public calls queue up in serial(), while the functions ending in Now do the work
 * and call each other directly. The worker runs on a timer, on a kick after a change and when the
 * connection reopens, and waits longer after failures.
 */
#include "features/accounts/account_sync.h"
#include "core/reactive/next_emission.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "data/api/back_office_api.h"
#include "data/repositories/column_text.h"
#include "features/accounts/voucher_controller.h"

#include <QDebug>

namespace tabrune::accounts {

using records::account::AccountModel;
using Json = nlohmann::ordered_json;

namespace account_sync_impl {

// Lets ids and codes be compared as text whichever way they were sent: 0 and "0" both give "0".
// Booleans, null, lists and objects give an empty text.
QString textOfJson(const Json& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<long long>());
    if (v.is_number())
        return QString::number(v.get<double>());
    return {};
}

// Fractions are cut, so 1.9 gives 1. A text must be a whole number once trimmed: " 1700 " gives
// 1700, while "12.5" gives nothing.
std::optional<qint64> wholeOf(const Json& v)
{
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_float())
        return static_cast<qint64>(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        const qint64 w = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return w;
    }
    return std::nullopt;
}

// An ended session is known only by its message, so callers test for it apart from the status
// code.
bool sessionEnded(const ApiResponse& r) { return r.message == QLatin1String(ApiResponse::kSessionEndedMessage); }

// An answer came but its body was not a JSON object (the client gives no status for it).
bool unreadable(const ApiResponse& r) { return r.statusCode == -1 && !r.isNetworkError && !r.isOffline; }
const QString kUnparseable = QStringLiteral("unparseable response");

// A pull that got no usable answer: its status, or what the client says went wrong.
QString pullFailure(const ApiResponse& r)
{
    if (unreadable(r))
        return kUnparseable;
    return r.statusCode > 0 ? QStringLiteral("HTTP %1").arg(r.statusCode) : r.message;
}

// The answer's "errorCode" as text ("" when none).
QString errorCodeOf(const ApiResponse& r)
{
    if (!r.envelope.is_object() || !r.envelope.contains("errorCode"))
        return {};
    return textOfJson(r.envelope["errorCode"]);
}

// The account calls' success: "errorCode" 0 (as a number or a text), or "success" true.
bool isSuccess(const ApiResponse& r)
{
    if (r.status || errorCodeOf(r) == QLatin1String("0"))
        return true;
    // The type is tested before get<bool>(), which would throw on a "success" sent as a text or a
    // number.
    return r.envelope.is_object() && r.envelope.contains("success") && r.envelope["success"].is_boolean() &&
           r.envelope["success"].get<bool>();
}

// A refusal in the back office's words: its message, else "errorCode <code>".
QString refusalOf(const ApiResponse& r)
{
    if (!r.message.isEmpty())
        return r.message;
    return QStringLiteral("errorCode ") + errorCodeOf(r);
}

// The accounts of an answer's packet: a list element by element (non-objects skipped), a single
// object as a list of one, anything else none.
std::vector<AccountModel> accountsOf(const Json& packet)
{
    std::vector<AccountModel> out;
    // An object that can't be read is reported and left out, so one bad account doesn't cost the
    // others of the same answer.
    const auto take = [&out](const Json& object) {
        if (!object.is_object())
            return;
        QString error;
        if (auto copy = AccountModel::tryFromJson(object, &error))
            out.push_back(std::move(*copy));
        else
            AppErrors::report(error, {}, QStringLiteral("HttpAccountSyncApi.read"), ErrorSeverity::recoverable);
    };
    if (packet.is_array())
        for (const Json& e : packet)
            take(e);
    else
        take(packet);
    return out;
}

}  // namespace account_sync_impl

using namespace account_sync_impl;

QString toString(AccountEventOutcome outcome)
{
    // Indexed by the enum's numeric value: the names must follow the enum's order, and a new
    // outcome needs its name here.
    static const char* const names[] = {"offline", "alreadyApplied", "pulled", "notFound", "failed"};
    return QStringLiteral("AccountEventOutcome.") + QLatin1String(names[static_cast<int>(outcome)]);
}

// Callers tell the three results apart by whether accounts is set and by the not-found flag. An
// empty list is still a success.
AccountPullResult AccountPullResult::success(std::vector<AccountModel> accounts) { return {std::move(accounts), false, std::nullopt}; }
AccountPullResult AccountPullResult::notFound(std::optional<QString> message) { return {std::nullopt, true, std::move(message)}; }
AccountPullResult AccountPullResult::failed(QString message) { return {std::nullopt, false, std::move(message)}; }

AccountPushResult AccountPushResult::success(QString accountId, std::optional<qint64> updatedAt)
{
    // The first two fields are ok and retryable. retry() keeps the second true, which ends the
    // current run in pushPendingNow(); rejected() clears both, and the run goes on to the next
    // account.
    return {true, true, std::move(accountId), updatedAt, std::nullopt};
}
AccountPushResult AccountPushResult::retry(QString message) { return {false, true, {}, std::nullopt, std::move(message)}; }
AccountPushResult AccountPushResult::rejected(QString message) { return {false, false, {}, std::nullopt, std::move(message)}; }

QString AccountPushResult::toString() const
{
    if (ok)
        return QStringLiteral("AccountPushResult(ok, accountId: %1, updatedAt: %2)")
            .arg(accountId, updatedAt ? QString::number(*updatedAt) : QStringLiteral("null"));
    return QStringLiteral("AccountPushResult(failed, retryable: %1, %2)")
        .arg(QLatin1String(retryable ? "true" : "false"), message.value_or(QString()));
}

QString AccountPushSummary::toString() const
{
    return QStringLiteral("AccountPushSummary(pushed: %1, retryable: %2, rejected: %3)").arg(pushed).arg(retryable).arg(rejected);
}

// ---- HttpAccountSyncApi ----

namespace {
// Without a sign-in token nothing is sent: the back office would only answer that the sign-in is
// gone.
QCoro::Task<bool> hasToken()
{
    Session& session = Session::instance();
    // The session may not have been read yet at start, and its token would then look empty.
    if (!session.isLoaded) {
        auto loading = session.load();
        co_await std::move(loading);
    }
    co_return !session.authToken.isEmpty();
}
const QString kNoToken = QStringLiteral("no auth token");
}  // namespace

QCoro::Task<AccountPushResult> HttpAccountSyncApi::push(Json body)
{
    if (!co_await hasToken())
        co_return AccountPushResult::retry(kNoToken);
    const ApiResponse r = co_await VoucherApi::syncAccount(std::move(body));
    const int status = r.statusCode;
    // Tested before the other 4xx codes: a refused sign-in says nothing about the account, so the
    // push stays retryable. A 404 or 422, by contrast, is a rejection of this account.
    if (status == 401 || status == 403)
        co_return AccountPushResult::retry(QStringLiteral("HTTP %1").arg(status));
    if (status >= 400 && status < 500)
        co_return AccountPushResult::rejected(QStringLiteral("HTTP %1").arg(status));
    // With the 4xx codes gone, what remains here is no status at all, a redirect or a server
    // error, and each of them may be tried again.
    if (status < 200 || status > 299) {
        if (unreadable(r))
            co_return AccountPushResult::retry(kUnparseable);
        if (status <= 0)
            co_return AccountPushResult::retry(r.message.isEmpty() ? QStringLiteral("no answer") : r.message);
        co_return AccountPushResult::retry(QStringLiteral("HTTP %1").arg(status));
    }
    // Must come before the final rejection, since an ended session arrives with a 2xx status and
    // would otherwise be counted against the account.
    if (sessionEnded(r))
        co_return AccountPushResult::retry(QStringLiteral("errorCode 100"));
    if (isSuccess(r)) {
        if (r.data.is_object()) {
            // "updatedAt" wins when it holds a whole number; "modifiedAtTimeStamp" is read only
            // when it doesn't.
            std::optional<qint64> updatedAt = r.data.contains("updatedAt") ? wholeOf(r.data["updatedAt"]) : std::nullopt;
            if (!updatedAt && r.data.contains("modifiedAtTimeStamp"))
                updatedAt = wholeOf(r.data["modifiedAtTimeStamp"]);
            // A missing "accountId" becomes an empty text, and pushOne() then falls back on the id
            // the account already had.
            co_return AccountPushResult::success(textOfJson(r.data.value("accountId", Json())), updatedAt);
        }
        co_return AccountPushResult::success();
    }
    co_return AccountPushResult::rejected(refusalOf(r));
}

QCoro::Task<AccountPullResult> HttpAccountSyncApi::fetchOne(QString accountId)
{
    if (!co_await hasToken())
        co_return AccountPullResult::failed(kNoToken);
    const ApiResponse r = co_await VoucherApi::getAccountDetail(accountId);
    if (r.statusCode < 200 || r.statusCode > 299)
        co_return AccountPullResult::failed(pullFailure(r));
    if (isSuccess(r))
        co_return AccountPullResult::success(accountsOf(r.data));
    if (sessionEnded(r))
        co_return AccountPullResult::failed(QStringLiteral("errorCode 100"));
    // Any other refusal with a 2xx status counts as the account not being there. fetchAll() treats
    // the same kind of answer as a failure, as a list can't be "not found".
    co_return AccountPullResult::notFound(r.message.isEmpty() ? std::nullopt : std::optional<QString>(r.message));
}

QCoro::Task<AccountPullResult> HttpAccountSyncApi::fetchAll()
{
    if (!co_await hasToken())
        co_return AccountPullResult::failed(kNoToken);
    const ApiResponse r = co_await VoucherApi::getAccountListForSync();
    if (r.statusCode < 200 || r.statusCode > 299)
        co_return AccountPullResult::failed(pullFailure(r));
    if (!isSuccess(r))
        co_return AccountPullResult::failed(sessionEnded(r) ? QStringLiteral("errorCode 100") : refusalOf(r));
    co_return AccountPullResult::success(accountsOf(r.data));
}

// ---- AccountSyncService ----

AccountSyncService::AccountSyncService() : api_(std::make_unique<HttpAccountSyncApi>()) {}

// Turns the shared idle_ flag into a queue for coroutines. Work passed in must not call a public
// method that goes through serial() itself: it would wait for a flag that only its own end can
// set.
template <class T>
QCoro::Task<T> AccountSyncService::serial(std::function<QCoro::Task<T>()> work)
{
    // One piece of account sync work at a time, in the order asked.
    std::shared_ptr<Observable<bool>> idle = idle_;
    // Tested again after each wake-up, because another waiter may have taken the turn first. No
    // await stands between the last test and set(false), so two waiters can't both get through.
    while (!idle->get())
        co_await nextEmission(idle->notifier(), &ObservableNotifier::changed);
    idle->set(false);
    std::exception_ptr failure;
    // The result is made before the work runs, so T needs a default constructor.
    T result{};
    try {
        auto running = work();
        result = co_await std::move(running);
    } catch (...) {
        // Held back until the flag is idle again. Thrown from here, it would leave the flag false
        // and every later caller waiting for good.
        failure = std::current_exception();
    }
    idle->set(true);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<AccountEventOutcome> AccountSyncService::onAccountEvent(AccountEventMessage event)
{
    // The event is captured by value, as the work may start long after the caller asked, once
    // earlier work is done.
    std::function<QCoro::Task<AccountEventOutcome>()> work = [this, event]() { return eventNow(event); };
    auto running = serial<AccountEventOutcome>(std::move(work));
    co_return co_await std::move(running);
}

QCoro::Task<AccountPushSummary> AccountSyncService::pushPending()
{
    std::function<QCoro::Task<AccountPushSummary>()> work = [this]() { return pushPendingNow(); };
    auto running = serial<AccountPushSummary>(std::move(work));
    co_return co_await std::move(running);
}

QCoro::Task<bool> AccountSyncService::catchUp()
{
    std::function<QCoro::Task<bool>()> work = [this]() { return catchUpNow(); };
    auto running = serial<bool>(std::move(work));
    co_return co_await std::move(running);
}

QCoro::Task<AccountEventOutcome> AccountSyncService::eventNow(AccountEventMessage event)
{
    try {
        // A service that was given no online test counts as offline.
        if (!online || !online())
            co_return AccountEventOutcome::offline;
        VoucherDataService data;
        auto reading = data.eventState(event.accountId, event.localAccountId);
        auto state = co_await std::move(reading);
        if (!state)
            throw std::runtime_error(state.error().message.toStdString());
        if (*state) {
            const data::AccountEventState& row = **state;
            // A row with its own unsent change doesn't count as up to date, even when status and
            // time match the event's.
            const bool pending = row.syncStatus == QLatin1String("PENDING");
            // Both fields must be filled in as well as equal, so two empty values don't pass for a
            // match and the account is pulled instead.
            if (!pending && !event.accountStatus.isEmpty() && event.accountStatus == row.accountStatus && !event.updatedAt.isEmpty() &&
                event.updatedAt == row.modifiedOn)
                co_return AccountEventOutcome::alreadyApplied;
            const QString local = row.localAccountId;
            if (!local.isEmpty()) {
                // A local change goes up before anything is pulled. pushOne() fetches the account
                // itself after a successful push, which is why the outcome is then "pulled"
                // without a second pull. If the list can't be read or the push fails, the plain
                // pull below follows.
                auto listing = data.pendingLocalAccountIds();
                auto pendingIds = co_await std::move(listing);
                if (pendingIds && pendingIds->contains(local)) {
                    auto pushing = pushOne(local);
                    auto pushed = co_await std::move(pushing);
                    if (pushed && pushed->ok)
                        co_return AccountEventOutcome::pulled;
                }
            }
        }
        auto pulling = pullOne(event.accountId);
        const AccountEventOutcome pulled = co_await std::move(pulling);
        co_return pulled;
    } catch (const std::exception& error) {
        // Standard exceptions end here as "failed", so the caller gets an outcome to act on.
        AppErrors::report(error, QStringLiteral("AccountSyncService.onAccountEvent"), ErrorSeverity::recoverable);
        co_return AccountEventOutcome::failed;
    }
}

QCoro::Task<AccountEventOutcome> AccountSyncService::pullOne(QString accountId)
{
    const AccountPullResult result = co_await api_->fetchOne(accountId);
    // Asked first, because a not-found result has no accounts either and would otherwise be taken
    // for a failure.
    if (result.isNotFound)
        co_return AccountEventOutcome::notFound;
    if (!result.accounts)
        co_return AccountEventOutcome::failed;
    VoucherDataService data;
    co_await data.storeAccountInLocalDB(*result.accounts);
    // Comes after the store has been awaited, so whoever reads again on the new revision doesn't
    // do so ahead of it.
    if (bumpRevision)
        bumpRevision();
    co_return AccountEventOutcome::pulled;
}

// Sends one account and records the answer: build the body, post it, note the server's id, mark
// the account as pushed, then fetch it back. Expects to be called from work already inside
// serial().
QCoro::Task<std::optional<AccountPushResult>> AccountSyncService::pushOne(QString localAccountId)
{
    try {
        VoucherDataService data;
        auto building = data.constructAccountJson(QStringList(localAccountId));
        auto built = co_await std::move(building);
        if (!built)
            throw std::runtime_error(built.error().message.toStdString());
        // Nothing to send for this id; pushPendingNow() skips it without counting it.
        if (built->empty())
            co_return std::nullopt;
        const Json body = VoucherDataService::normalisedForBackOffice(built->front());
        // Taken before the call, so the marking below gets the account as it was sent, not as it
        // may have been edited during the wait.
        const AccountModel uploaded = AccountModel::fromJson(built->front());
        auto posting = api_->push(body);
        const AccountPushResult result = co_await std::move(posting);
        qDebug().noquote() << QStringLiteral("[ACCOUNTSYNC] push %1: %2").arg(localAccountId, result.toString());
        if (!result.ok) {
            // The reason is kept with the account for retryable and rejected pushes alike. The row
            // isn't marked as pushed on this path.
            auto keeping = data.setAccountSyncError(localAccountId, result.message.value_or(QString()));
            DbStatus kept = co_await std::move(keeping);
            if (!kept.ok())
                throw std::runtime_error(kept.error().message.toStdString());
            co_return result;
        }
        // The id is recorded first. If that fails, the exception skips the marking, and the push
        // is reported as retryable.
        auto recording = data.recordServerAccountId(localAccountId, result.accountId);
        DbStatus recorded = co_await std::move(recording);
        if (!recorded.ok())
            throw std::runtime_error(recorded.error().message.toStdString());
        auto marking = data.markAccountPushed(uploaded);
        DbStatus marked = co_await std::move(marking);
        if (!marked.ok())
            throw std::runtime_error(marked.error().message.toStdString());
        // The answer's id is preferred, then the one the account was sent with. With neither,
        // there is nothing to fetch by. The pull's own outcome doesn't change the result of the
        // push.
        const QString pullId = !result.accountId.isEmpty() ? result.accountId : uploaded.accountId.value_or(QString());
        if (!pullId.isEmpty()) {
            auto pulling = pullOne(pullId);
            co_await std::move(pulling);
        }
        co_return result;
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("AccountSyncService.pushOne(%1)").arg(localAccountId), ErrorSeverity::recoverable);
        // A local error counts as retryable too, so pushPendingNow() stops there and the worker
        // tries again later.
        co_return AccountPushResult::retry(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<AccountPushSummary> AccountSyncService::pushPendingNow()
{
    AccountPushSummary summary;
    // The empty summary looks like a run with nothing to do, so the worker goes on at its usual
    // period and not at a backoff.
    if (!online || !online())
        co_return summary;
    VoucherDataService data;
    auto ids = co_await data.pendingLocalAccountIds();
    if (!ids)
        throw std::runtime_error(ids.error().message.toStdString());
    // The break keeps retryable at 0 or 1. Of five ids answered ok, rejected, retryable, the
    // summary is 1, 1 and 1 and the last two aren't tried.
    for (const QString& id : *ids) {
        const auto result = co_await pushOne(id);
        if (!result)
            continue;
        if (result->ok) {
            ++summary.pushed;
        } else if (result->retryable) {
            ++summary.retryable;
            break;  // the rest wait for the next run
        } else {
            ++summary.rejected;
        }
    }
    qDebug().noquote() << QStringLiteral("[ACCOUNTSYNC] ") + summary.toString();
    co_return summary;
}

QCoro::Task<bool> AccountSyncService::catchUpNow()
{
    if (!online || !online())
        co_return false;
    // Pushing first lets the list fetched next contain this till's own changes. The direct call
    // matters: pushPending() would queue behind this very work and wait forever.
    co_await pushPendingNow();
    const AccountPullResult all = co_await api_->fetchAll();
    // Without a list nothing is stored and no revision is bumped, so the local accounts stay as
    // they are.
    if (!all.accounts)
        co_return false;
    VoucherDataService data;
    co_await data.storeAccountInLocalDB(*all.accounts);
    if (bumpRevision)
        bumpRevision();
    co_return true;
}

// ---- AccountSyncWorker ----

namespace account_sync_impl {
// Set from start() to stop(). A plain pointer that owns nothing; the destructor calls stop(), so
// it doesn't outlast the worker.
AccountSyncWorker* runningWorker = nullptr;
// The till's one worker from its making to its end, started or not.
AccountSyncWorker* madeWorker = nullptr;
}

AccountSyncWorker::AccountSyncWorker(AccountSyncService& service, logupload::SyncReach reach, std::function<void()> tellTills)
    : service_(service), reach_(std::move(reach)), tellTills_(std::move(tellTills))
{
    // Hands the worker's reach test to the service, which asks it before each piece of work. With
    // none given, the service keeps the test it had.
    if (reach_.canSyncNow)
        service_.online = reach_.canSyncNow;
    madeWorker = this;
}

AccountSyncWorker::~AccountSyncWorker()
{
    // Timers and the listener go first, then the flag turns false, which tells a run() still
    // waiting in an await that the worker is gone.
    stop();
    if (madeWorker == this)
        madeWorker = nullptr;
    *alive_ = false;
}

void AccountSyncWorker::start()
{
    // A second start would listen twice and begin another catch-up.
    if (started_)
        return;
    started_ = true;
    runningWorker = this;
    if (reach_.reopened) {
        reachWatch_ = std::make_unique<QObject>();
        reach_.reopened->listen(reachWatch_.get(), [this](bool open) {
            // Changes made elsewhere during the gap weren't heard, so a reopened connection gets a
            // full catch-up and not just a push.
            if (open && started_)
                run(true);  // not awaited
        });
    }
    arm(kPeriodMs);
    run(true);  // not awaited
}

void AccountSyncWorker::stop()
{
    // Ends future runs only. A run already under way goes on to its end and may arm the timer
    // again, but the callback then finds started_ false.
    timer_.reset();
    kickTimer_.reset();
    reachWatch_.reset();
    started_ = false;
    if (runningWorker == this)
        runningWorker = nullptr;
}

void AccountSyncWorker::arm(qint64 ms)
{
    // The callback must not touch the worker before this test. A waiting run() holds the flag too,
    // so it can outlive the worker; hence its value is read as well as its expiry.
    std::weak_ptr<bool> alive = alive_;
    timer_ = Clock::instance().startTimer(ms, [this, alive] {
        if (!alive.expired() && *alive.lock() && started_)
            run(false);  // not awaited
    });
}

void AccountSyncWorker::kick()
{
    if (!started_)
        return;
    std::weak_ptr<bool> alive = alive_;
    // Each kick replaces the timer of the one before, so several changes in quick succession share
    // one push, kKickDelayMs after the last.
    kickTimer_ = Clock::instance().startTimer(kKickDelayMs, [this, alive] {
        if (!alive.expired() && *alive.lock() && started_)
            run(false);  // not awaited
    });
}

void AccountSyncWorker::kickIfRunning()
{
    if (runningWorker)
        runningWorker->kick();
    // The other tills hear of the change also while this till's uploads are stopped.
    AccountSyncWorker* worker = runningWorker ? runningWorker : madeWorker;
    // Falls back on the worker that was made but isn't started; with no worker at all, nobody is
    // told.
    if (worker && worker->tellTills_)
        worker->tellTills_();
}

// One pass: a catch-up or a push, then the choice of the next timer. Callers don't await it, so
// standard exceptions from the service are caught and reported here. After each await the alive
// flag is tested before a member is touched.
QCoro::Task<> AccountSyncWorker::run(bool catchUp)
{
    if (!started_)
        co_return;
    // Calls during a run collapse into a single further push, started once this run ends.
    if (running_) {
        rerun_ = true;
        co_return;
    }
    running_ = true;
    // A copy in the coroutine's frame, readable even when the worker is destroyed during an await.
    std::shared_ptr<bool> alive = alive_;
    // Accounts are the signed-in till's business: before the sign-in a call would only meet "the
    // sign-in is gone" and send whoever stands at the till back to the brand code screen.
    Session& session = Session::instance();
    if (!session.isLoaded) {
        auto loading = session.load();
        co_await std::move(loading);
        if (!*alive)
            co_return;
    }
    if (!session.loggedIn || session.authToken.isEmpty()) {
        // A catch-up asked for before the sign-in is remembered, and the first run that finds a
        // signed-in session does it, even if that run was only meant to push.
        catchUpOwed_ = catchUpOwed_ || catchUp;
        running_ = false;
        rerun_ = false;
        // Looks again after a normal period; having no sign-in doesn't count as a failed attempt.
        arm(kPeriodMs);
        co_return;
    }
    if (catchUpOwed_) {
        catchUp = true;
        catchUpOwed_ = false;
    }
    bool failed = false;
    int retryable = 0;
    try {
        if (catchUp) {
            auto catching = service_.catchUp();
            co_await std::move(catching);
        } else {
            auto pushing = service_.pushPending();
            const AccountPushSummary summary = co_await std::move(pushing);
            retryable = summary.retryable;
        }
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("AccountSyncWorker._run"), ErrorSeverity::recoverable);
        failed = true;
    }
    if (!*alive)
        co_return;
    // Each failure in a row raises attempt_, so after three the wait is backoffFor(3). One good
    // run sets it back to 0 and returns to the normal period.
    if (failed || retryable > 0) {
        ++attempt_;
        arm(backoffFor(attempt_));
    } else {
        attempt_ = 0;
        arm(kPeriodMs);
    }
    // Must be cleared before the rerun below, which would otherwise find a run in progress and
    // only set rerun_ again.
    running_ = false;
    // Set after failed runs too, so it tells when a run last ended, not when one last succeeded.
    lastRun.set(Clock::instance().nowMs());
    if (rerun_) {
        rerun_ = false;
        run(false);  // not awaited
    }
}

}  // namespace tabrune::accounts
