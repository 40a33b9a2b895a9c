/*
 * Writes account log entries through the log service and reads them back, mostly as raw
 * AccountLogs rows, to check what each kind of entry records. The fixture signs in one employee
 * and installs a manual clock before it builds the service, so the names, device and times in the
 * entries are known. Ledger movements are stored first and logged second, because the logged
 * balances are worked out from the ledger. Creations, edits and status changes are logged directly
 * from the values passed in.
 */
#include "core/session/session.h"
#include "data/accounts/account_log_service.h"
#include "data/repositories/repository_fixtures.h"
#include "support/manual_clock.h"
#include "support/signed_in_staff.h"

#include <nlohmann/json.hpp>

namespace tabrune::testing {
namespace {

using records::logs::AccountLogSource;
using records::logs::AccountLogType;

class AccountLogWritersTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the log service below is built on its helper().
        RepositoryTest::SetUp();
        clock.install();
        tabrune::testing::signInStaff({.employeeUuid = QStringLiteral("emp-7"), .firstName = QStringLiteral("Ana"), .lastName = QStringLiteral("Reyes"),
                              .serverDeviceId = QStringLiteral("dev-2"), .deviceName = QStringLiteral("Front Till")});
        log = std::make_unique<data::AccountLogService>(helper());
    }
    void TearDown() override
    {
        // The session is one instance for the whole process, so without this reset the signed-in
        // employee would carry over into the next test.
        Session::instance().resetForTests();
        RepositoryTest::TearDown();
    }

    // The server id is the local id with a prefix ("A" becomes "S-A"), so an entry that mixed up
    // the two would be noticed.
    void account(const QString& localId, const QString& name, double limit)
    {
        insertRow(QStringLiteral("accountTable"), DbValues({{QStringLiteral("localAccountId"), localId},
                                                            {QStringLiteral("accountId"), QStringLiteral("S-") + localId},
                                                            {QStringLiteral("name"), name},
                                                            {QStringLiteral("accountLimit"), limit}}));
    }

    // A ledger row stored, then logged as the ledger writer does.
    void movement(const QString& localId, const QString& txnId, const char* type, double amount, const QString& paymentType = {},
                  const QString& note = {})
    {
        // The same values are inserted and then handed to the log, so the entry and the ledger row
        // can't disagree.
        DbValues row({{QStringLiteral("localAccountId"), localId},
                      {QStringLiteral("localAccountTransactionId"), txnId},
                      {QStringLiteral("transactionType"), QString::fromLatin1(type)},
                      {QStringLiteral("transactionAmount"), amount}});
        if (!paymentType.isEmpty())
            row.set(QStringLiteral("paymentType"), paymentType);
        // The note doubles as the order number: "103" also gives the order id "O-103". Payments
        // pass no note and so have neither.
        if (!note.isEmpty()) {
            row.set(QStringLiteral("note"), note);
            row.set(QStringLiteral("orderID"), QStringLiteral("O-") + note);
        }
        insertRow(QStringLiteral("accountTransactionTable"), row);
        await(log->logTransaction(row));
    }

    // Ordered by Id and not by time, because entries written without moving the clock share one
    // time. An empty log gives an empty row, so the comparisons that follow fail instead of
    // reading past the end.
    DbRow last()
    {
        const DbRows r = rows(QStringLiteral("SELECT * FROM AccountLogs ORDER BY Id DESC LIMIT 1"));
        return r.empty() ? DbRow() : r.front();
    }
    int count() { return scalar(QStringLiteral("SELECT COUNT(*) FROM AccountLogs")).toInt(); }

    // Declared before the log, so it is destroyed after it. The fixed start makes the written
    // times the same in each run.
    test::ManualClock clock{1'767'260'260'000};
    std::unique_ptr<data::AccountLogService> log;
};

// Each ledger movement is logged with what was owed before and after it, the payment with
// whether it cleared the balance, a charge with its order.
TEST_F(AccountLogWritersTest, MovementsCarryTheirBalancesAndTheirKind)
{
    // The balance owed runs 50, 0, 50, 30, 40, 0 over the six movements.
    account("A", "Harbour Rowing Club", 500);
    movement("A", "T1", "LESS", 50.0, {}, "101");
    movement("A", "T2", "ADD", 50.0, "Cash");
    movement("A", "T3", "LESS", 50.0, {}, "102");
    movement("A", "T4", "ADD", 20.0, "Card");
    movement("A", "T5", "LESS", 10.0, {}, "103");  // owes 40.00
    movement("A", "T6", "ADD", 40.0, "ClearBalance");

    struct Want {
        const char* txn;
        const char* type;
        double before, after;
        const char* detail;  // "" for none
    };
    // T2 pays 50 of 50 and is marked as clearing the balance, while T4 pays 20 of 50 and leaves
    // 30. T6 has the payment type ClearBalance, so it gets a log type of its own and needs no
    // detail.
    const Want wants[] = {
        {"T1", "CHARGE", 0.0, 50.0, ""},   {"T2", "PAYMENT", 50.0, 0.0, R"({"clearBalance":true})"},
        {"T3", "CHARGE", 0.0, 50.0, ""},   {"T4", "PAYMENT", 50.0, 30.0, R"({"clearBalance":false})"},
        {"T5", "CHARGE", 30.0, 40.0, ""},  {"T6", "CLEAR_BALANCE", 40.0, 0.0, ""},
    };
    // Each movement is looked up by its transaction id, and the size check also catches a movement
    // logged twice.
    for (const Want& w : wants) {
        SCOPED_TRACE(w.txn);
        const DbRows r = rows(QStringLiteral("SELECT * FROM AccountLogs WHERE LocalAccountTransactionId = ?"), {QString(w.txn)});
        ASSERT_EQ(r.size(), 1u);
        const DbRow& e = r.front();
        EXPECT_EQ(e.value("LogType").toString(), w.type);
        EXPECT_DOUBLE_EQ(e.value("BalanceBefore").toDouble(), w.before);
        EXPECT_DOUBLE_EQ(e.value("BalanceAfter").toDouble(), w.after);
        EXPECT_EQ(e.value("Detail").toString(), w.detail);
        EXPECT_EQ(e.value("Source").toString(), "EMPLOYEE");
        EXPECT_EQ(e.value("EmployeeName").toString(), "Ana Reyes");
        EXPECT_EQ(e.value("DeviceId").toString(), "dev-2");
        EXPECT_EQ(e.value("AccountName").toString(), "Harbour Rowing Club");
        EXPECT_DOUBLE_EQ(e.value("CreditLimit").toDouble(), 500.0);
        EXPECT_EQ(e.value("SyncStatus").toString(), "PENDING");
        EXPECT_TRUE(e.value("Remark").isNull());
        const bool charge = QLatin1String(w.type) == QLatin1String("CHARGE");
        // Order number and payment type exclude each other: a charge has only the first, a payment
        // or a cleared balance only the second.
        EXPECT_EQ(e.value("OrderNumber").isNull(), !charge);
        EXPECT_EQ(e.value("PaymentType").isNull(), charge);
    }
    const DbRow t5 = rows(QStringLiteral("SELECT * FROM AccountLogs WHERE LocalAccountTransactionId = 'T5'")).front();
    EXPECT_EQ(t5.value("OrderNumber").toString(), "103");
    EXPECT_EQ(t5.value("LocalOrderId").toString(), "O-103");

    // A movement of an account that is gone keeps the movement, not the account.
    movement("gone", "T7", "LESS", 5.0, {}, "104");
    // The account's texts are stored empty but its credit limit is NULL, since a 0 would read as a
    // real limit.
    const DbRow gone = last();
    EXPECT_EQ(gone.value("AccountId").toString(), "");
    EXPECT_EQ(gone.value("AccountName").toString(), "");
    EXPECT_TRUE(gone.value("CreditLimit").isNull());
}

// A new account's entry says how it started; an edit logs only what it changed; a status change
// only a change.
TEST_F(AccountLogWritersTest, CreationEditAndStatusEntriesRecordOnlyWhatHappened)
{
    struct Created {
        const char* status;
        const char* remark;  // nullptr: none
    };
    // Only an account that starts out ACTIVE gets the remark, and an empty status is stored as
    // NULL, not as empty text.
    for (const Created& c : {Created{"PENDING", nullptr}, Created{"ACTIVE", "Auto-approved"}, Created{"", nullptr}}) {
        SCOPED_TRACE(c.status);
        // The spaces around the name and the empty phone are there on purpose: the detail holds
        // the trimmed name and leaves the phone out.
        await(log->logCreated(DbRow({{"localAccountId", QStringLiteral("N")}, {"name", QStringLiteral(" Pier Cafe ")},
                                     {"accountStatus", QString(c.status)}, {"accountLimit", 250.0},
                                     {"phone", QStringLiteral("")}})));
        const DbRow e = last();
        EXPECT_EQ(e.value("LogType").toString(), "ACCOUNT_CREATED");
        EXPECT_EQ(e.value("Remark").isNull(), c.remark == nullptr);
        if (c.remark)
            EXPECT_EQ(e.value("Remark").toString(), c.remark);
        EXPECT_EQ(e.value("StatusAfter").isNull(), QString(c.status).isEmpty());
        EXPECT_EQ(e.value("Detail").toString(), R"({"name":"Pier Cafe","limit":250.0})");
    }

    // The old limit is the text "500.00" while the edits below pass the number 500.0, so the
    // comparison must go by value.
    const DbRow old({{"accountId", QStringLiteral("S-E")}, {"name", QStringLiteral("Quay Bar")},
                     {"phone", QStringLiteral("0211234")}, {"accountLimit", QStringLiteral("500.00")}});
    const int before = count();
    // The name differs from the old one only in its outer spaces, which are trimmed before
    // comparing.
    await(log->logEdited(DbRow({{"name", QStringLiteral(" Quay Bar ")}, {"accountLimit", 500.0}, {"phone", QStringLiteral("0211234")}}),
                         old, QStringLiteral("E")));
    EXPECT_EQ(count(), before) << "the same values are no change";
    // Emptying the phone is a change, from "0211234" to "". The limit is equal and the name is not
    // part of this edit, so neither appears in the detail.
    await(log->logEdited(DbRow({{"phone", QStringLiteral("")}, {"accountLimit", 500.0}}), old, QStringLiteral("E")));
    ASSERT_EQ(count(), before + 1);
    EXPECT_EQ(last().value("LogType").toString(), "ACCOUNT_EDITED");
    EXPECT_EQ(last().value("Detail").toString(), R"({"phone":{"from":"0211234","to":""}})");
    EXPECT_EQ(last().value("AccountName").toString(), "Quay Bar");

    account("S", "Dock Crew", 100);
    const int edited = count();
    const auto status = [&](std::optional<QString> from, std::optional<QString> to, AccountLogSource source) {
        return log->logStatusChange(std::nullopt, from, QStringLiteral("S"), QStringLiteral("After a charge"), source, 100.0, 90.0, to,
                                    QStringLiteral("O-9"));
    };
    // A null string, no new status at all and the same status again each leave the count as it
    // was.
    await(status(QStringLiteral("ACTIVE"), QString(), AccountLogSource::system));
    await(status(QStringLiteral("ACTIVE"), std::nullopt, AccountLogSource::system));
    await(status(QStringLiteral("ACTIVE"), QStringLiteral("ACTIVE"), AccountLogSource::system));
    EXPECT_EQ(count(), edited);
    await(status(QStringLiteral("ACTIVE"), QStringLiteral("HOLD"), AccountLogSource::admin));
    ASSERT_EQ(count(), edited + 1);
    const DbRow e = last();
    EXPECT_EQ(e.value("LogType").toString(), "STATUS_CHANGED");
    EXPECT_EQ(e.value("Source").toString(), "ADMIN");
    // Ana is still signed in, but an entry whose source is the admin must not carry her name.
    EXPECT_EQ(e.value("EmployeeUuid").toString(), "");
    EXPECT_EQ(e.value("EmployeeName").toString(), "");
    EXPECT_EQ(e.value("Remark").toString(), "After a charge");
    EXPECT_EQ(e.value("LocalOrderId").toString(), "O-9");
    EXPECT_DOUBLE_EQ(e.value("CreditLimit").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(e.value("BalanceBefore").toDouble(), 90.0);
}

// The screen's search and type filter, the upload's marking and the day-old purge.
TEST_F(AccountLogWritersTest, ReadingMarkingAndPurging)
{
    account("A", "Golf CLUB", 100);
    account("B", "Cafe", 100);
    movement("A", "T1", "LESS", 5.0, {}, "1");
    // A second between the movements gives each its own time, which makes newest first a definite
    // order.
    clock.advance(1000);
    movement("B", "T2", "LESS", 5.0, {}, "2");
    clock.advance(1000);
    movement("A", "T3", "ADD", 5.0, "Cash");

    const auto names = [&](QString search, std::optional<AccountLogType> type) {
        QStringList out;
        for (const auto& e : await(log->recent(search, type)))
            out << e.localAccountTransactionId.value_or(QString());
        return out;
    };
    // The search text is trimmed and ignores case, so it finds "Golf CLUB". It matches the
    // account's name, which leaves out T2 of "Cafe".
    EXPECT_EQ(names(QStringLiteral("  club "), std::nullopt), QStringList({"T3", "T1"}));
    // T3 belongs to the same account but is a payment, so the type filter drops it.
    EXPECT_EQ(names(QStringLiteral("club"), AccountLogType::charge), QStringList({"T1"}));
    EXPECT_EQ(names({}, std::nullopt), QStringList({"T3", "T2", "T1"}));

    // An empty list is valid input: it marks nothing and returns 0, and all three entries stay
    // pending.
    EXPECT_EQ(*await(log->markSynced({})), 0);
    EXPECT_EQ(*await(log->pendingCount()), 3);
    const QString t1 = scalar(QStringLiteral("SELECT LogId FROM AccountLogs WHERE LocalAccountTransactionId = 'T1'")).toString();
    const QString t2 = scalar(QStringLiteral("SELECT LogId FROM AccountLogs WHERE LocalAccountTransactionId = 'T2'")).toString();
    EXPECT_EQ(*await(log->markSynced({t1, t2})), 2);
    EXPECT_EQ(*await(log->pendingCount()), 1);

    // T1 and T2 synced, written 23 h ago at the next step: kept; 25 h: T1 and T2 go, T3 stays pending.
    clock.advance(23 * 3'600'000LL - 2000);
    EXPECT_EQ(await(log->purgeOldSynced()), 0);
    // T1 is now 25 h old and T2 one second less, both past a day. T3 is nearly as old but was
    // never marked as synced, and the purge must not remove an entry that still waits for its
    // upload.
    clock.advance(2 * 3'600'000LL);
    EXPECT_EQ(await(log->purgeOldSynced()), 2);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(*await(log->pendingCount()), 1);
}

}  // namespace
}  // namespace tabrune::testing
