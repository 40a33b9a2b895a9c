// An account's statement from the local ledger: the period's bounds to the millisecond, the
// opening and running balances, the three kinds of row, totals, the stored order lines and the
// pricing of one stored line.
#include "data/accounts/account_statement.h"
#include "data/repositories/repository_fixtures.h"
#include "support/report_capture.h"

#include <QCoreApplication>

#include <ctime>

namespace tabrune::testing {
namespace account_statement_test {

using data::AccountStatement;
using data::AccountStatementKind;
using data::AccountStatementService;

// 20 March 2026, 00:00 UTC.
const QDateTime kDay20 = QDateTime(QDate(2026, 3, 20), QTime(0, 0));

// Seeds one account's ledger with raw rows and loads statements from it. Everything belongs to
// "acc-1", so the tests differ only in rows and periods.
class AccountStatementTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // A QDateTime built from a date and a time alone is in local time, and the statement's
        // days begin and end at local midnight. Fixing the zone keeps the expected milliseconds
        // the same on each machine; tzset makes the C library take up the new value.
        qputenv("TZ", "UTC");
        tzset();
        RepositoryTest::SetUp();
    }

    // Amount and time are plain database values so that a test can store text, NULL or nonsense in
    // them. Payments get an order id and a discount too, which lets the tests show that the
    // statement reports these for charges only. An empty id is replaced by a new UUID.
    void row(const char* type, DbValue amount, DbValue createdOn, const char* paymentType = nullptr, const QString& id = {},
             const char* other = nullptr)
    {
        insertRow(QStringLiteral("accountTransactionTable"),
                  DbValues({{QStringLiteral("localAccountId"), QStringLiteral("acc-1")},
                            {QStringLiteral("localAccountTransactionId"), id.isEmpty() ? newUuid() : id},
                            {QStringLiteral("transactionType"), QString::fromLatin1(type)},
                            {QStringLiteral("transactionAmount"), amount},
                            {QStringLiteral("paymentType"), paymentType ? DbValue(paymentType) : DbValue()},
                            {QStringLiteral("otherPaymentType"), other ? DbValue(other) : DbValue()},
                            {QStringLiteral("orderID"), QStringLiteral("order-") + id},
                            {QStringLiteral("note"), QStringLiteral("  null ")},
                            {QStringLiteral("discountAmount"), 1.5},
                            {QStringLiteral("createdOn"), createdOn}}));
    }

    // Without a start the statement reaches back to the first row. A failed load is recorded as a
    // test failure and gives an empty statement, so the caller never reads a value that isn't
    // there.
    AccountStatement load(std::optional<QDateTime> from, QDateTime to = kDay20)
    {
        AccountStatementService service(helper());
        auto s = await(service.load(QStringLiteral("acc-1"), from, to));
        EXPECT_TRUE(s.ok());
        return s.ok() ? *s : AccountStatement{};
    }

    // Times are stored as text holding milliseconds since the epoch; the offset places a row just
    // inside or just outside a bound.
    static QString ms(const QDateTime& at, qint64 plus = 0) { return QString::number(at.toMSecsSinceEpoch() + plus); }
};

TEST_F(AccountStatementTest, ThePeriodTakesWholeDaysToTheMillisecondWithTheOpeningBalanceBefore)
{
    const QDateTime start(QDate(2026, 3, 5), QTime(0, 0));
    const QDateTime endOfDay(QDate(2026, 3, 20), QTime(23, 59, 59, 999));
    row("LESS", 40.0, ms(start, -1), nullptr, "before");            // the opening balance
    row("ADD", 15.0, ms(start, -5000), "Cash", "before-pay");       // the opening balance
    row("LESS", 10.0, ms(start), nullptr, "midnight");              // first of the period
    row("ADD", 30.0, ms(endOfDay), "Card", "last");                 // last of the period
    row("LESS", 99.0, ms(endOfDay, 1), nullptr, "after");           // not shown
    row("LESS", 7.0, DbValue(), nullptr, "no-time");                // belongs nowhere
    // The times of day must not matter: 14:30 is moved back to midnight and 09:00 forward to
    // 23:59:59.999. Taken as given, they would leave out both "midnight" and "last".
    const AccountStatement s = load(QDateTime(QDate(2026, 3, 5), QTime(14, 30)), QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    EXPECT_EQ(s.from, start);
    EXPECT_EQ(s.to, endOfDay);
    // 40 charged less 15 paid before the period. The row without a time would make it 32 if it
    // were counted.
    EXPECT_DOUBLE_EQ(s.openingBalance, 25.0);
    ASSERT_EQ(s.entries.size(), 2u);
    EXPECT_EQ(s.entries[0].id, "midnight");
    EXPECT_EQ(s.entries[0].kind, AccountStatementKind::charge);
    EXPECT_EQ(s.entries[0].note, "");  // "null" reads as empty
    EXPECT_DOUBLE_EQ(s.entries[0].discountAmount, 1.5);
    // The running balance starts from the opening one: 25 + 10 = 35, and the payment of 30 then
    // leaves 5.
    EXPECT_DOUBLE_EQ(s.entries[0].runningBalance, 35.0);
    EXPECT_EQ(s.entries[1].id, "last");
    EXPECT_EQ(s.entries[1].paymentType, "Card");
    EXPECT_EQ(s.entries[1].orderId, "");  // only charges carry their order
    // The stored row does have a discount of 1.5, but it is a payment.
    EXPECT_DOUBLE_EQ(s.entries[1].discountAmount, 0.0);
    EXPECT_DOUBLE_EQ(s.entries[1].runningBalance, 5.0);
    EXPECT_DOUBLE_EQ(s.closingBalance(), 5.0);
    EXPECT_DOUBLE_EQ(s.chargesTotal(), 10.0);
    EXPECT_DOUBLE_EQ(s.paymentsTotal(), 30.0);
}

TEST_F(AccountStatementTest, KindsTotalsAdvanceAndRowsOfTheSameTimeInTheirWrittenOrder)
{
    // Five of the six rows share this time, so only the order in which they were written can sort
    // them.
    const QString t = ms(kDay20, 3600'000);
    row("LESS", QStringLiteral("12.5"), t, nullptr, "a");          // an amount stored as text
    row("LESS", 0.333, t, nullptr, "b");                           // more than two decimals
    row("ADD", 0.333, t, "ClearBalance", "c");                     // a write-off
    row("ADD", 20.0, t, "Other", "d", " Voucher ");                // a payment into advance
    row("LESS", DbValue(), t, nullptr, "e");                       // a missing amount counts 0
    row("LESS", 3.0, QStringLiteral("soon"), nullptr, "f");        // not a number: SQL makes 0
    const AccountStatement all = load(std::nullopt);
    EXPECT_FALSE(all.from.has_value());
    EXPECT_DOUBLE_EQ(all.openingBalance, 0.0);
    QStringList ids;
    for (const auto& e : all.entries)
        ids << e.id;
    // "f" was written last but comes first, because its unreadable time counts as 0.
    EXPECT_EQ(ids, QStringList({"f", "a", "b", "c", "d", "e"}));
    EXPECT_EQ(all.entries[0].createdOn, 0);
    // 3, then + 12.5, + 0.333 shown as 15.83, - 0.333, - 20 and + 0. Balances are kept to two
    // decimals, and a negative one means the customer has paid in advance.
    const std::vector<double> running{3.0, 15.5, 15.83, 15.5, -4.5, -4.5};
    for (std::size_t i = 0; i < running.size(); ++i)
        EXPECT_DOUBLE_EQ(all.entries[i].runningBalance, running[i]) << i;
    EXPECT_DOUBLE_EQ(all.entries[2].amount, 0.333);  // shown as stored
    EXPECT_EQ(all.entries[3].kind, AccountStatementKind::writeOff);
    EXPECT_EQ(all.entries[4].kind, AccountStatementKind::payment);
    EXPECT_EQ(all.entries[4].otherPaymentType, "Voucher");
    // 3 + 12.5 + 0.333 = 15.833, rounded to cents. The write-off lowers the balance but has a
    // total of its own and is not part of the payments.
    EXPECT_DOUBLE_EQ(all.chargesTotal(), 15.83);
    EXPECT_DOUBLE_EQ(all.paymentsTotal(), 20.0);
    EXPECT_DOUBLE_EQ(all.writtenOffTotal(), 0.33);
    EXPECT_DOUBLE_EQ(all.closingBalance(), -4.5);

    // All rows lie before this period, so their result is both its opening and its closing
    // balance.
    const AccountStatement empty = load(QDateTime(QDate(2026, 3, 21), QTime(0, 0)), QDateTime(QDate(2026, 3, 22), QTime(0, 0)));
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_DOUBLE_EQ(empty.openingBalance, -4.5);
    EXPECT_DOUBLE_EQ(empty.closingBalance(), -4.5);
    EXPECT_DOUBLE_EQ(empty.chargesTotal() + empty.paymentsTotal() + empty.writtenOffTotal(), 0.0);
}

TEST_F(AccountStatementTest, StoredOrderLinesSkipBadRowsAndKeepObjectsOnly)
{
    auto order = [this](DbValue id, DbValue json) {
        insertRow(QStringLiteral("accountOrderTable"),
                  DbValues({{QStringLiteral("accountId"), QStringLiteral("acc-1")}, {QStringLiteral("orderID"), id}, {QStringLiteral("orderJSON"), json}}));
    };
    // The number and the string inside the array are dropped, and the one object is kept.
    order(QStringLiteral("o-1"), QStringLiteral(R"([{"itemTitle":"Soup","quantity":2}, 5, "x"])"));
    // The text "null", blanks and a NULL are all treated as no order id, so these three rows are
    // skipped without a report.
    order(QStringLiteral("null"), QStringLiteral(R"([{"itemTitle":"Lost"}])"));
    order(QStringLiteral("  "), QStringLiteral(R"([{"itemTitle":"Lost"}])"));
    order(DbValue(), QStringLiteral(R"([{"itemTitle":"Lost"}])"));
    order(QStringLiteral("o-2"), QStringLiteral("{not json"));
    // This is valid JSON but not a list of lines, so it is skipped and, unlike broken JSON, not
    // reported.
    order(QStringLiteral("o-3"), QStringLiteral(R"({"itemTitle":"An object"})"));
    order(QStringLiteral("o-4"), DbValue());  // no JSON at all: nothing, and nothing to report
    test::ReportCapture capture;
    AccountStatementService service(helper());
    auto items = await(service.localOrderItems(QStringLiteral("acc-1")));
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(items->keys(), QStringList({"o-1"}));
    // Reports that are still queued have to be delivered before they are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(capture.reports.size(), 1);  // only the row that is not JSON
    EXPECT_EQ(capture.reports[0].toMap().value(QStringLiteral("reason")).toString(), "AccountStatementService.localOrderItems(o-2)");
    const QVariantList lines = items->value(QStringLiteral("o-1"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].toMap().value(QStringLiteral("itemTitle")).toString(), "Soup");
}

TEST_F(AccountStatementTest, LineAmountsAndLenientNumbers)
{
    const QVariantMap option{{QStringLiteral("title"), QStringLiteral("Extra")}, {QStringLiteral("price"), 1}};
    // One unit costs 10 + 1 for the option, so two cost 22. With tax on top, 10 % adds 2.2; with
    // tax inside, 22 / 1.1 = 20 is the amount and 2 the tax. The total price of 0 counts as not
    // given.
    const QVariantMap parts{{QStringLiteral("itemPrice"), 10}, {QStringLiteral("itemTotalPrice"), 0}, {QStringLiteral("quantity"), 2},
                            {QStringLiteral("customizations"), QVariantList{option}}, {QStringLiteral("aggregateTaxPercentage"), 10}};
    struct Case {
        const char* name;
        QVariantMap line;
        bool inclusive;
        double amount;
        double tax;
    };
    // The cases follow the order in which the sources are tried: a numeric lineTotal, then the
    // item's price with its total (tax 11.5 - 10 = 1.5), then the parts. Only a number is accepted
    // as lineTotal, whereas a price may be text: "4.25" times 3 gives 12.75.
    const Case cases[] = {
        {"lineTotal number wins", {{"lineTotal", 8.7}, {"lineTax", 1.3}, {"itemPrice", 99}}, false, 8.7, 1.3},
        {"lineTotal as text falls through", {{"lineTotal", "8.7"}, {"itemPrice", 10}, {"itemTotalPrice", 11.5}}, false, 10, 1.5},
        {"price and total", {{"itemPrice", 10}, {"itemTotalPrice", 11.5}}, false, 10, 1.5},
        {"from parts, tax on top", parts, false, 22, 2.2},
        {"from parts, tax inside", parts, true, 20, 2},
        {"no tax", {{"itemPrice", "4.25"}, {"quantity", 3}}, false, 12.75, 0},
    };
    for (const Case& c : cases) {
        const auto [amount, tax] = AccountStatement::lineAmounts(c.line, c.inclusive);
        EXPECT_DOUBLE_EQ(amount, c.amount) << c.name;
        EXPECT_DOUBLE_EQ(tax, c.tax) << c.name;
    }
    // Missing, empty and unreadable values all count as 0 instead of failing, so one bad field
    // can't stop a statement.
    EXPECT_DOUBLE_EQ(AccountStatementService::num(QVariant()), 0.0);
    EXPECT_DOUBLE_EQ(AccountStatementService::num(QVariant(QString())), 0.0);
    EXPECT_DOUBLE_EQ(AccountStatementService::num(QVariant(QStringLiteral("word"))), 0.0);
    EXPECT_DOUBLE_EQ(AccountStatementService::num(QVariant(QStringLiteral("3"))), 3.0);
    EXPECT_EQ(AccountStatementService::endOfDay(QDateTime(QDate(2026, 3, 5), QTime(8, 0))),
              QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 999)));
}

}  // namespace account_statement_test
}  // namespace tabrune::testing
