#pragma once
// The accounts controller ("voucher" is the code's word for a customer account): the observable
// state the accounts and payment screens share, with the revision that rises after every merge
// of account copies, and its data service: the merge of copies from the back office and the
// other tills, the bookkeeping after an upload, the account list and its search.
//
// The till has one: the payment state keeps it (`PaymentState::accounts()`), and the start hands
// it to the accounts screens, the account sync and the LAN's account merges.

#include "core/database/database_helper.h"
#include "core/reactive/observable.h"
#include "data/accounts/account_store.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace tabrune::accounts {

class VoucherController;

class VoucherDataService {
public:
    explicit VoucherDataService(VoucherController* controller = nullptr, DatabaseHelper* helper = nullptr);

    // Merges every copy, each in a transaction of its own; a copy that fails is reported
    // ("VoucherDataService.insertAccount(id=…)") and the next one is merged. A status change the
    // back office made by hand is written to the account log.
    QCoro::Task<> storeAccountInLocalDB(std::vector<records::account::AccountModel> copies, bool fromTill = false);
    // The same for account JSON objects (another till's or the back office's), each read into a
    // copy first; an object that does not read is reported and skipped. The number merged.
    QCoro::Task<int> storeAccountJson(nlohmann::ordered_json accounts, bool fromTill);

    QCoro::Task<DbStatus> markAccountPushed(records::account::AccountModel copy);
    QCoro::Task<DbStatus> recordServerAccountId(QString localAccountId, QString accountId);
    QCoro::Task<DbStatus> setAccountSyncError(QString localAccountId, QString message);
    QCoro::Task<DbResult<QStringList>> pendingLocalAccountIds();
    QCoro::Task<DbResult<std::optional<data::AccountEventState>>> eventState(QString accountId, QString localAccountId);
    QCoro::Task<DbResult<QStringList>> localAccountIdsWithOwnTransactionsSince(qint64 sinceMs, bool allDevices);
    QCoro::Task<DbResult<nlohmann::ordered_json>> constructAccountJson(QStringList ids, std::optional<qint64> alsoOwnSince = std::nullopt,
                                                                     bool anyOrigin = false);
    // The first account object in the form the back office takes (read as a copy and written
    // back, the limit kept as the built whole number).
    static nlohmann::ordered_json normalisedForBackOffice(const nlohmann::ordered_json& account);

    // What the line `localItemId` adds to the charge's footer: its tax to `itemTaxTotal`, its
    // surcharge to `surchargeTotal`; a total that ends below 0.01 in size becomes 0. A failing
    // read reaches the caller.
    QCoro::Task<> updateItemTaxTotal(QString localItemId);
    QCoro::Task<> updateSurchargeTotal(QString localItemId);

    // `allAccounts` of the controller: every account, newest first.
    QCoro::Task<> getAllAccounts();
    // `searchResults`: the accounts whose trimmed, lower-cased name holds the trimmed, lower-cased text.
    void filterAccounts(const QString& text);
    // The back office's account list merged (a data sync); true when it arrived and was merged.
    QCoro::Task<bool> getAccountDetails(QWidget* context);

private:
    DatabaseHelper& helper() const;
    VoucherController* controller_;
    DatabaseHelper* helper_;
};

class VoucherController {
public:
    VoucherController();

    Observable<qint64> accountsRevision{0};
    Observable<std::vector<DbRow>> allAccounts{{}};
    Observable<std::vector<DbRow>> searchResults{{}};
    Observable<QString> searchText;
    Observable<QString> selectedAccountId;
    Observable<double> selectedOwed{0.0};
    Observable<double> chargeAmount{0.0};
    Observable<double> billTotal{0.0};
    Observable<double> itemTaxTotal{0.0};
    Observable<double> surchargeTotal{0.0};
    Observable<double> chargeTaxTotal{0.0};
    Observable<QStringList> chargeLineIds{{}};

    void bumpRevision() { accountsRevision.set(accountsRevision.get() + 1); }
    VoucherDataService& data() { return data_; }
    void filterAccounts(const QString& text) { data_.filterAccounts(text); }
    QCoro::Task<> getAllAccounts() { return data_.getAllAccounts(); }
    QCoro::Task<bool> getAccountDetails(QWidget* context) { return data_.getAccountDetails(context); }

private:
    VoucherDataService data_;
};

}  // namespace tabrune::accounts
