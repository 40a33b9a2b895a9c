/*
 * Merges account copies from the back office and other tills into the local database, and fills
 * the account lists and charge totals that the screens observe. Both routes in, the fetched list
 * and loose JSON, end in storeAccountInLocalDB, which merges copy by copy. The upload bookkeeping
 * and the id and JSON reads are thin database jobs that hand success or error back to the caller.
 * Results for the screens go through the controller pointer; a service made without one publishes
 * nothing. The search works on the list in memory, so getAllAccounts has to fill it first.
 */
#include "features/accounts/voucher_controller.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/api/back_office_api.h"
#include "data/accounts/account_charge.h"
#include "data/accounts/account_log_service.h"
#include "data/repositories/customer_store.h"
#include "data/repositories/db_jobs.h"

#include <QDebug>

#include <cmath>
#include <stdexcept>

namespace tabrune::accounts {

using data::AccountStore;
using records::account::AccountModel;
using Json = nlohmann::ordered_json;

VoucherDataService::VoucherDataService(VoucherController* controller, DatabaseHelper* helper)
    : controller_(controller), helper_(helper)
{
}

// Looked up at each call, so a service made without a helper does not touch the shared instance
// until it first needs the database.
DatabaseHelper& VoucherDataService::helper() const { return helper_ ? *helper_ : DatabaseHelper::instance(); }

QCoro::Task<> VoucherDataService::storeAccountInLocalDB(std::vector<AccountModel> copies, bool fromTill)
{
    DatabaseHelper& db = helper();
    auto job0 = data::runJob(db, [](SqliteConnection& c) { return AccountStore::unitSubdivision(c); });
    auto sub = co_await std::move(job0);
    // A failed read does not stop the merge: 100 stands in. The value is read once and serves
    // every copy of this call.
    const qint64 subdivision = sub ? *sub : 100;
    for (const AccountModel& copy : copies) {
        const qint64 now = Clock::instance().nowMs();
        // `copy` refers into the by-value parameter, which lives in the coroutine's frame, so it
        // is still valid after the awaits below. The job captures its own copy of everything it
        // uses.
        auto job1 = data::runTransaction(db, [copy, subdivision, fromTill, now](SqliteConnection& c) {
            return AccountStore::mergeCopy(c, copy, subdivision, fromTill, now);
        });
        auto merged = co_await std::move(job1);
        if (!merged) {
            AppErrors::report(merged.error().message, {},
                              QStringLiteral("VoucherDataService.insertAccount(id=%1)").arg(copy.accountId.value_or(QString())),
                              ErrorSeverity::recoverable);
            continue;
        }
        // A merge can succeed and still give an empty optional, which means there is nothing to
        // log. The log entry is written after the merge's transaction has been awaited, so it is
        // not part of that transaction.
        if (const std::optional<data::AccountStatusChange> change = *merged) {
            data::AccountLogService accountLog(db);
            auto logging = accountLog.logStatusChange(
                change->limit, change->from, change->localAccountId, QStringLiteral("Changed in the Admin Panel"),
                records::logs::AccountLogSource::admin, change->owed, change->owed, change->to);
            co_await std::move(logging);
        }
    }
}

QCoro::Task<int> VoucherDataService::storeAccountJson(Json accounts, bool fromTill)
{
    std::vector<AccountModel> copies;
    // A single object is wrapped into a list of one. Without this the array test would turn it
    // away, and looping over it directly would visit its member values instead of the account.
    // Null, text or a number gives 0.
    if (accounts.is_object()) {
        Json one = Json::array();
        one.push_back(accounts);
        accounts = std::move(one);
    }
    if (!accounts.is_array())
        co_return 0;
    for (const Json& object : accounts) {
        QString error;
        auto copy = object.is_object() ? AccountModel::tryFromJson(object, &error) : std::nullopt;
        if (!copy) {
            // `error` is still empty when the element was no object, because tryFromJson was not
            // called; the fixed text takes its place.
            AppErrors::report(error.isEmpty() ? QStringLiteral("An account is not an object") : error, {},
                              QStringLiteral("VoucherDataService.readAccount"), ErrorSeverity::recoverable);
            continue;
        }
        copies.push_back(std::move(*copy));
    }
    // Counted before the move, which gives the vector away.
    const int count = static_cast<int>(copies.size());
    auto storing = storeAccountInLocalDB(std::move(copies), fromTill);
    co_await std::move(storing);
    co_return count;
}

QCoro::Task<DbStatus> VoucherDataService::markAccountPushed(AccountModel copy)
{
    // The store answers with a status, while the transaction helper expects a result, so a failure
    // is turned into an error result and success into a `true` that nobody reads.
    // recordServerAccountId and setAccountSyncError carry their status the same way.
    auto job2 = data::runTransaction(helper(), [copy](SqliteConnection& c) -> DbResult<bool> {
        DbStatus s = AccountStore::markAccountPushed(c, copy);
        if (!s.ok())
            return s.error();
        return true;
    });
    auto done = co_await std::move(job2);
    co_return done ? DbStatus() : DbStatus(done.error());
}

QCoro::Task<DbStatus> VoucherDataService::recordServerAccountId(QString localAccountId, QString accountId)
{
    auto job3 = data::runTransaction(helper(), [localAccountId, accountId](SqliteConnection& c) -> DbResult<bool> {
        DbStatus s = AccountStore::recordServerAccountId(c, localAccountId, accountId);
        if (!s.ok())
            return s.error();
        return true;
    });
    auto done = co_await std::move(job3);
    co_return done ? DbStatus() : DbStatus(done.error());
}

QCoro::Task<DbStatus> VoucherDataService::setAccountSyncError(QString localAccountId, QString message)
{
    // Goes through runJob, not runTransaction as the two methods above do.
    auto job4 = data::runJob(helper(), [localAccountId, message](SqliteConnection& c) -> DbResult<bool> {
        DbStatus s = AccountStore::setAccountSyncError(c, localAccountId, message);
        if (!s.ok())
            return s.error();
        return true;
    });
    auto done = co_await std::move(job4);
    co_return done ? DbStatus() : DbStatus(done.error());
}

QCoro::Task<DbResult<QStringList>> VoucherDataService::pendingLocalAccountIds()
{
    // As in the three reads that follow, the store's result goes back unchanged, error included;
    // nothing is reported here, so the caller has to test it.
    auto job5 = data::runJob(helper(), [](SqliteConnection& c) { return AccountStore::pendingLocalAccountIds(c); });
    co_return co_await std::move(job5);
}

QCoro::Task<DbResult<std::optional<data::AccountEventState>>> VoucherDataService::eventState(QString accountId,
                                                                                            QString localAccountId)
{
    auto job = data::runJob(helper(), [accountId, localAccountId](SqliteConnection& c) {
        return AccountStore::eventState(c, accountId, localAccountId);
    });
    co_return co_await std::move(job);
}

QCoro::Task<DbResult<QStringList>> VoucherDataService::localAccountIdsWithOwnTransactionsSince(qint64 sinceMs, bool allDevices)
{
    auto job6 = data::runJob(helper(), [sinceMs, allDevices](SqliteConnection& c) {
        return AccountStore::localAccountIdsWithOwnTransactionsSince(c, sinceMs, allDevices);
    });
    co_return co_await std::move(job6);
}

QCoro::Task<DbResult<Json>> VoucherDataService::constructAccountJson(QStringList ids, std::optional<qint64> alsoOwnSince, bool anyOrigin)
{
    auto job7 = data::runJob(helper(), [ids, alsoOwnSince, anyOrigin](SqliteConnection& c) {
        return AccountStore::constructAccountJson(c, ids, alsoOwnSince, anyOrigin);
    });
    co_return co_await std::move(job7);
}

Json VoucherDataService::normalisedForBackOffice(const Json& account)
{
    Json out = AccountModel::fromJson(account).toJson();
    // Taken from the input, not from the round trip through the model: a limit of 250 goes out
    // exactly as it was given, and a missing one goes out as 0. `account` must be a JSON object,
    // since `value` throws on other kinds.
    out["limit"] = account.value("limit", Json(0));
    return out;
}

QCoro::Task<> VoucherDataService::getAllAccounts()
{
    data::CustomerStore store(helper());
    auto reading = store.fetchAllAccount();
    auto rows = co_await std::move(reading);
    // On a failed read the controller keeps the list it had, so the screens do not fall empty.
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("VoucherDataService.getAllAccounts"), ErrorSeverity::recoverable);
        co_return;
    }
    if (controller_)
        controller_->allAccounts.set(*rows);
}

namespace {

// Adds `amount` to `total`; a total below 0.01 in size is 0.
void addToChargeTotal(Observable<double>& total, double amount)
{
    // Clears the small remainders that adding and taking away doubles leaves behind: 0.30 plus
    // -0.295 gives 0.005, which is stored as 0, while a sum of -0.02 is kept.
    const double sum = total.get() + amount;
    total.set(std::abs(sum) < 0.01 ? 0.0 : sum);
}

}  // namespace

// Adds to the running total on every call, so calling it twice for one line counts that line's tax
// twice. A failed read throws before the total changes, and the exception surfaces where the
// caller awaits. updateSurchargeTotal works the same way.
QCoro::Task<> VoucherDataService::updateItemTaxTotal(QString localItemId)
{
    auto job = data::runJob(helper(), [localItemId](SqliteConnection& c) { return data::AccountChargeStore::lineTaxTotal(c, localItemId); });
    auto tax = co_await std::move(job);
    if (!tax)
        throw std::runtime_error(tax.error().message.toStdString());
    if (controller_)
        addToChargeTotal(controller_->itemTaxTotal, *tax);
}

QCoro::Task<> VoucherDataService::updateSurchargeTotal(QString localItemId)
{
    auto job = data::runJob(helper(), [localItemId](SqliteConnection& c) { return data::AccountChargeStore::lineSurchargeTotal(c, localItemId); });
    auto surcharge = co_await std::move(job);
    if (!surcharge)
        throw std::runtime_error(surcharge.error().message.toStdString());
    if (controller_)
        addToChargeTotal(controller_->surchargeTotal, *surcharge);
}

void VoucherDataService::filterAccounts(const QString& text)
{
    if (!controller_)
        return;
    // Only a truly empty text clears the results. Text made of blanks passes this test, and its
    // trimmed, empty needle is contained in every name, so all accounts are found.
    if (text.isEmpty()) {
        controller_->searchResults.set({});
        return;
    }
    const QString needle = text.trimmed().toLower();
    std::vector<DbRow> found;
    for (const DbRow& account : controller_->allAccounts.get())
        if (account.value(QLatin1String(db::accountTable::name)).toString().trimmed().toLower().contains(needle))
            found.push_back(account);
    controller_->searchResults.set(found);
}

QCoro::Task<bool> VoucherDataService::getAccountDetails(QWidget* context)
{
    try {
        auto fetching = VoucherApi::getAccountList(context);
        const ApiResponse answer = co_await std::move(fetching);
        if (answer.statusCode != 200 || !answer.data.is_array())
            co_return false;
        std::vector<AccountModel> copies;
        for (const Json& object : answer.data) {
            // The whole list is read before any of it is stored, so one entry that is not an
            // object means nothing is merged. storeAccountJson differs: it skips the bad entry and
            // keeps the rest.
            if (!object.is_object())
                throw std::runtime_error("an account of the list is not an object");
            copies.push_back(AccountModel::fromJson(object));
        }
        auto storing = storeAccountInLocalDB(std::move(copies));
        co_await std::move(storing);
        co_return true;
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("VoucherDataService.accountList"), ErrorSeverity::recoverable);
        co_return false;
    }
}

// The service only stores the pointer here, while the controller is still being built. As it keeps
// the raw address, the controller must stay where it was made for as long as the service is used.
VoucherController::VoucherController() : data_(this) {}

}  // namespace tabrune::accounts
