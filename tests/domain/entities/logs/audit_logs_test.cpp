// Order-sync failure, account and cash-up logs: rows, uploads and fall-backs.
#include "domain/entities/logs/account_log.h"
#include "domain/entities/logs/cash_up_log.h"
#include "domain/entities/logs/order_sync_failure_log.h"

#include <gtest/gtest.h>

namespace audit_logs_test {

using namespace tabrune;
using namespace tabrune::records;
using namespace tabrune::records::logs;

namespace {
Json j(const char* text) { return Json::parse(text); }
}  // namespace

TEST(OrderSyncFailureLogs, ReadingFallbacksAndTitle)
{
    // Row values may be text even for numbers, and unknown words must not stop an old row from
    // loading, so the odd values here test what each column falls back to.
    const auto l = OrderSyncFailureLog::fromMap(DbRow({{QStringLiteral("Scope"), QStringLiteral("order")},
                                                      {QStringLiteral("FailureKind"), QStringLiteral("WHATEVER")},
                                                      {QStringLiteral("ErrorCode"), QString()},
                                                      {QStringLiteral("Attempts"), QStringLiteral("x")},
                                                      {QStringLiteral("LocalOrderId"), QStringLiteral("L1")},
                                                      {QStringLiteral("OrderTotal"), QStringLiteral("12.5")}}));
    EXPECT_EQ(l.scope, OrderSyncFailureScope::order);
    // An unknown failure kind is read as rejected.
    EXPECT_EQ(l.failureKind, OrderSyncFailureKind::rejected);
    // An empty text in this column counts as absent, which also keeps the key out of the upload
    // below.
    EXPECT_FALSE(l.errorCode.has_value());
    // An unreadable attempt count falls back to 1, since a logged failure implies one attempt.
    EXPECT_EQ(l.attempts, 1);
    EXPECT_EQ(l.orderTotal, 12.5);
    EXPECT_EQ(l.title(), QStringLiteral("L1"));
    EXPECT_FALSE(l.toJson().contains("errorCode"));
    EXPECT_EQ(orderSyncFailureScopeFromWire(QStringLiteral("ITEM")), OrderSyncFailureScope::item);
    EXPECT_EQ(labelText(OrderSyncFailureKind::conflictItemSkipped), QStringLiteral("Item missing on server"));

    OrderSyncFailureLog item;
    item.scope = OrderSyncFailureScope::item;
    item.itemUuid = QStringLiteral("U");
    // The title follows the scope: the order above is named by its local id, an item by its uuid.
    EXPECT_EQ(item.title(), QStringLiteral("U"));
    // Unlike Attempts, a quantity that is no number throws instead of falling back, and so does a
    // fractional Id.
    EXPECT_THROW(OrderSyncFailureLog::fromMap(DbRow({{QStringLiteral("ItemQuantity"), QStringLiteral("two")}})), RecordTypeError);
    EXPECT_THROW(OrderSyncFailureLog::fromMap(DbRow({{QStringLiteral("Id"), 1.5}})), RecordTypeError);
}

TEST(OrderSyncFailureLogs, UploadAndRow)
{
    OrderSyncFailureLog l;
    l.id = 3;
    l.logId = QStringLiteral("G");
    l.reason = QStringLiteral("rejected");
    l.firstFailedAt = 10;
    l.lastFailedAt = 20;
    l.serverOrderId = QStringLiteral("S1");
    l.orderSnapshot = QStringLiteral(R"({"orderId":"S1"})");
    l.status = OrderStuckStatus::synced;
    l.resolvedAt = 30;
    const Json out = l.toJson();
    // The server id is uploaded under the plain name orderId; the local id was never set, so its
    // key is left out.
    EXPECT_EQ(out["orderId"], Json("S1"));
    EXPECT_FALSE(out.contains("localOrderId"));
    // The status and the time of resolving go out under other names than their fields, syncStatus
    // and syncedAtTimeStamp.
    EXPECT_EQ(out["syncStatus"], Json("SYNCED"));
    EXPECT_EQ(out["syncedAtTimeStamp"], Json(30));
    // A snapshot that parses is uploaded as nested JSON, not as a quoted text.
    EXPECT_EQ(out["orderSnapshot"], j(R"({"orderId":"S1"})"));
    EXPECT_FALSE(out.contains("uploadStatus"));
    // A snapshot that does not parse is still uploaded, as plain text, so nothing recorded is
    // lost.
    l.orderSnapshot = QStringLiteral("not json");
    EXPECT_EQ(l.toJson()["orderSnapshot"], Json("not json"));

    const DbRow row = l.toMap();
    EXPECT_EQ(row.columns().front(), QStringLiteral("Id"));
    // The time is a number in the record but text in the row.
    EXPECT_EQ(row.value(QStringLiteral("FirstFailedAt")).text(), QStringLiteral("10"));
    // The rows are compared, so a column that is written but not read back would show up as a
    // difference.
    EXPECT_EQ(OrderSyncFailureLog::fromMap(row).toMap(), row);
    OrderSyncFailureLog pending;
    // A new log counts as pending, and without a resolving time that key is missing rather than
    // null.
    EXPECT_EQ(pending.toJson()["syncStatus"], Json("PENDING"));
    EXPECT_FALSE(pending.toJson().contains("syncedAtTimeStamp"));
}

TEST(AccountLogs, UploadMoneyInMinorUnits)
{
    struct Case {
        // The amount in major units, the number of minor units in one major unit, and the whole
        // number expected in the upload.
        double amount;
        qint64 multiplier;
        qint64 expected;
    };
    // Halves round away from zero: 12.345 times 100 is 1234.5 and gives 1235, and the negative
    // amount gives -1235. 19.99 times 100 can land just under 1999 in binary, so cutting off the
    // fraction would lose a cent.
    for (const Case& c : {Case{12.345, 100, 1235}, Case{-12.345, 100, -1235}, Case{19.99, 100, 1999}, Case{0.5, 1, 1}}) {
        AccountLog l;
        l.amount = c.amount;
        EXPECT_EQ(l.toJson(c.multiplier)["amount"], Json(c.expected)) << c.amount;
    }
    AccountLog l;
    l.balanceBefore = 10;
    l.creditLimit = 0.125;
    l.remark = QString();
    l.localOrderId = QString();
    const Json out = l.toJson(100);
    EXPECT_EQ(out["balanceBefore"], Json(1000));
    // 0.125 times 100 is 12.5 and gives 13; rounding halves to even would give 12.
    EXPECT_EQ(out["creditLimit"], Json(13));
    // Unset amounts and empty texts are left out of the upload, not sent as zero or "".
    EXPECT_FALSE(out.contains("balanceAfter"));
    EXPECT_FALSE(out.contains("remark"));
    EXPECT_FALSE(out.contains("localOrderId"));
    EXPECT_FALSE(out.contains("syncStatus"));
}

TEST(AccountLogs, DetailLimitConversion)
{
    AccountLog l;
    // Numbers inside limit are money and are multiplied, 50 to 5000 and 75.5 to 7550; the note and
    // the keys beside limit stay as they are.
    l.detail = QStringLiteral(R"({"limit":{"old":50,"new":75.5,"note":"x"},"name":"A"})");
    EXPECT_EQ(l.toJson(100)["detail"], j(R"({"limit":{"old":5000,"new":7550,"note":"x"},"name":"A"})"));
    // A null limit stays null, and 1.5 under another key is not taken for money.
    l.detail = QStringLiteral(R"({"limit":null,"a":1.5})");
    EXPECT_EQ(l.toJson(100)["detail"], j(R"({"limit":null,"a":1.5})"));
    // The limit may also be a bare number, which is converted in the same way.
    l.detail = QStringLiteral(R"({"limit":20})");
    EXPECT_EQ(l.toJson(100)["detail"], j(R"({"limit":2000})"));
    // An array is uploaded as parsed JSON, but detailMap gives nothing because it accepts just an
    // object.
    l.detail = QStringLiteral("[1,2]");
    EXPECT_EQ(l.toJson(100)["detail"], j("[1,2]"));
    EXPECT_FALSE(l.detailMap().has_value());
    l.detail = QStringLiteral("plain words");
    EXPECT_EQ(l.toJson(100)["detail"], Json("plain words"));
    EXPECT_FALSE(l.detailMap().has_value());
    l.detail = QString();
    EXPECT_FALSE(l.toJson(100).contains("detail"));
    EXPECT_FALSE(l.detailMap().has_value());
    l.detail = QStringLiteral(R"({"b":1,"a":2})");
    // The dump keeps b before a, so the keys stay in the order of the stored text instead of being
    // sorted.
    EXPECT_EQ(l.detailMap()->dump(), R"({"b":1,"a":2})");
}

TEST(AccountLogs, RowFallbacks)
{
    const auto l = AccountLog::fromMap(DbRow({{QStringLiteral("LogType"), QStringLiteral("MERGED")},
                                             {QStringLiteral("Source"), QStringLiteral("robot")},
                                             {QStringLiteral("CreatedAt"), QStringLiteral("123")},
                                             {QStringLiteral("Remark"), QString()},
                                             {QStringLiteral("Amount"), qint64(5)}}));
    // An unknown type falls back to edited and an unknown source to employee.
    EXPECT_EQ(l.logType, AccountLogType::edited);
    EXPECT_EQ(l.source, AccountLogSource::employee);
    EXPECT_EQ(l.createdAt, 123);
    // The row keeps the difference between empty and absent, although the upload leaves an empty
    // remark out.
    EXPECT_EQ(l.remark, QString());  // an empty text stays empty
    // A whole number in a money column is read as a real.
    EXPECT_EQ(l.amount, 5.0);
    EXPECT_EQ(AccountLog::fromMap(l.toMap()).toMap(), l.toMap());
    EXPECT_THROW(AccountLog::fromMap(DbRow({{QStringLiteral("BalanceAfter"), QStringLiteral("lots")}})), RecordTypeError);
    EXPECT_EQ(labelText(AccountLogType::statusChanged), QStringLiteral("Status"));
}

TEST(CashUpLogs, BalanceChangeUploadAndRow)
{
    CashUpLog l;
    l.oldBalance = 100;
    l.newBalance = 150.5;
    EXPECT_EQ(l.balanceChange(), QStringLiteral("100.00 → 150.50"));
    // With one side missing, the change is shown from 0.00; with both missing there is no text at
    // all.
    l.oldBalance.reset();
    l.newBalance = 20;
    EXPECT_EQ(l.balanceChange(), QStringLiteral("0.00 → 20.00"));
    EXPECT_FALSE(CashUpLog().balanceChange().has_value());

    l.detail = QStringLiteral(R"({"auto":true})");
    l.dayOpeningAt = 5;
    const Json out = l.toJson();
    // The stored text is parsed, so the upload carries an object.
    EXPECT_EQ(out["detail"], j(R"({"auto":true})"));
    EXPECT_EQ(out["newBalance"], Json(20.0));
    // The missing old balance shows as 0.00 in balanceChange but is not uploaded as a zero.
    EXPECT_FALSE(out.contains("oldBalance"));
    EXPECT_FALSE(out.contains("dayClosingAtTimeStamp"));
    EXPECT_EQ(out["dayOpeningAtTimeStamp"], Json(5));

    const auto r = CashUpLog::fromMap(DbRow({{QStringLiteral("Source"), QStringLiteral("employee")},
                                            {QStringLiteral("LogType"), QStringLiteral("NOPE")},
                                            {QStringLiteral("OldBalance"), QStringLiteral("1.5")}}));
    // The source falls back to system here, where the account log falls back to employee.
    EXPECT_EQ(r.source, CashUpLogSource::system);
    EXPECT_EQ(r.logType, CashUpLogType::editDayClosing);
    EXPECT_EQ(r.oldBalance, 1.5);
    EXPECT_EQ(CashUpLog::fromMap(l.toMap()).toMap(), l.toMap());
    // "1.5" above is a number in text form and is read; "x" is not a number and throws.
    EXPECT_THROW(CashUpLog::fromMap(DbRow({{QStringLiteral("NewBalance"), QStringLiteral("x")}})), RecordTypeError);
    EXPECT_EQ(enumText(CashUpLogType::autoOpenDay), QStringLiteral("CashUpLogType.autoOpenDay"));
}

}  // namespace audit_logs_test
