// The receipt of a payment into a customer account, queued through the print queue to a
// loopback printer. The ledger is made by hand: charges of 30.00 (order 101) and 20.00 (order
// 102), then a cash payment of 35.00 and later one of 15.00. The first payment leaves 15.00 of
// order 102 due; the second settles the account.
#include "data/repositories/repository_fixtures.h"
#include "features/bill/account_ticket_builder.h"
#include "features/cart/menu_list_controller.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "shared/print/print_text.h"
#include "support/async_helpers.h"
#include "support/tcp_sink.h"
#include "support/temp_home.h"
#include "support/installed_cart.h"

#include <ctime>

namespace tabrune::testing {
namespace account_ticket_builder_test {

using namespace kitchen;
using bill::AccountDueOrder;
using bill::AccountPaymentData;
using bill::AccountTicketBuilder;

// The printed text of a ticket: the ESC/POS commands dropped (each of those the tickets use is
// ESC or GS, a letter and one value; ESC @ has none), the lines joined by "|", each line's runs of
// spaces made one.
QString printed(const QByteArray& bytes)
{
    QByteArray plain;
    for (int i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (b == '\x1b' || b == '\x1d') {
            // i += 2 lands on the command's value byte and the loop's ++i then moves past it, so
            // 1b 45 01 in front of "Due" leaves just "Due". ESC @ advances one byte less, or the
            // first character after it would be lost. Testing i + 1 first keeps an ESC that ends
            // the bytes from reading beyond them.
            const bool noValue = b == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '@';
            i += noValue ? 1 : 2;
            continue;
        }
        plain += b;
    }
    QStringList lines;
    // The commands go before the split, because a value byte equal to a line feed would otherwise
    // cut a line in two.
    for (const QString& line : PrintText::decodeCp437(plain).split(QLatin1Char('\n'))) {
        const QString clean = line.simplified();
        if (!clean.isEmpty())
            lines << clean;
    }
    return lines.join(QLatin1Char('|'));
}

// Takes a receipt the whole way: the builder queues it, the queue's kick wakes the worker, and the
// worker sends it to the sink, whose bytes the tests read back. The account row in SetUp agrees
// with the ledger: usedLimit 15.00 is 30.00 + 20.00 - 35.00. A test that adds ledger rows must
// move usedLimit itself if it wants the two to stay in step.
class AccountReceipt : public RepositoryTest {
protected:
    void SetUp() override
    {
        // Receipt dates are checked as text, so the zone is fixed before anything is formatted.
        // Order 102 was charged at 05:48 UTC on 6 December; six hours further west the same time
        // would print as 05 Dec.
        qputenv("TZ", "UTC");
        tzset();
        RepositoryTest::SetUp();
        tabrune::test::cart().currencySymbol.set(QStringLiteral("€"));
        // The sink has to listen before its port is handed to the queue below.
        ASSERT_TRUE(sink.listen());
        queue = std::make_unique<PrintQueueManager>(helper(), &notice);
        queue->requester = [] { return PrintRequester{"pos-1", "dev-1", "Front", "emp-1", "Maya Chen", "4.0.9+75"}; };
        queue->printerPort = sink.port();
        worker = std::make_unique<PrintQueueWorker>(helper(), PrintWorkerConfig{}, &notice);
        // The lambda looks the worker up when it is called, so a queue kick is valid only while
        // the fixture still holds a worker.
        queue->kickWorker = [this] { worker->kick(); };
        test::start(worker->start());
        builder = std::make_unique<AccountTicketBuilder>(helper(), *queue, tabrune::test::installedCartSource());
        insertRow("PrinterTable", values({{"id", "p-1"}, {"name", "Counter"}, {"defaultPrinter", 1}, {"ipAddress", "127.0.0.1"}}));
        // The billing address mixes CRLF, a bare line feed and an empty line; the receipt is
        // expected to show just its two filled lines.
        insertRow("accountTable", values({{"localAccountId", "acc-1"}, {"name", "Zoë Park"}, {"accountType", "Customer"},
                                          {"businessName", "Park & Co"}, {"billingAddress", "1 Quay St\r\n\nAuckland"},
                                          {"accountLimit", 100.0}, {"usedLimit", 15.0}, {"accountStatus", "ACTIVE"}}));
        // LESS raises what the customer owes and ADD lowers it. The times are milliseconds held as
        // text, 100 seconds apart, and a charge carries its order number in the note.
        ledger("c-1", "LESS", 30.0, "101", "1765000000000");
        ledger("c-2", "LESS", 20.0, "102", "1765000100000");
        ledger("pay-1", "ADD", 35.0, "", "1765000200000", "Cash");
    }
    void TearDown() override
    {
        // stop() alone does not mean that nothing is being sent, so the lanes are waited for
        // before the members they work with are destroyed.
        worker->stop();
        EXPECT_TRUE(test::waitUntil([this] { return worker->activeLanes() == 0; }));
    }

    // Adds one row to the ledger of acc-1. Without a tender, as for a charge, paymentType is
    // stored as null, not as an empty text. The order of the calls matters too, since it is what
    // separates rows with equal times.
    void ledger(const QString& id, const QString& type, double amount, const QString& note, const QString& at, const QString& tender = {})
    {
        insertRow("accountTransactionTable",
                  values({{"localAccountId", "acc-1"}, {"localAccountTransactionId", id}, {"transactionType", type},
                          {"transactionAmount", amount}, {"note", note}, {"createdOn", at},
                          {"paymentType", tender.isEmpty() ? DbValue() : DbValue(tender)}}));
    }

    // The receipt's text as the loopback printer received it (the euro sign prints as "EUR").
    QString printedReceipt(bool reprint, const QString& transactionId)
    {
        // Taken before printing, so that the waits below see the new ticket and not an earlier
        // one. The same number serves as the count of PRINTED jobs, which holds as long as each
        // earlier connection belongs to one printed job: for a test's second receipt it is 1, and
        // the wait ends at 2.
        const int before = sink.connectionCount();
        const bool queued = await(reprint ? builder->reprintPayment("acc-1", transactionId) : builder->printPayment("acc-1", transactionId));
        EXPECT_TRUE(queued);
        // EXPECT_TRUE does not leave the function, and a ticket that was not queued would let both
        // waits run out.
        if (!queued)
            return {};
        // A connection can be counted before its bytes are there, hence the test for content; the
        // wait for PRINTED then keeps a half-sent ticket from being read.
        EXPECT_TRUE(test::waitUntil([&] { return sink.connectionCount() > before && !sink.connections().back().isEmpty(); }));
        EXPECT_TRUE(test::waitUntil([&] { return scalar("SELECT COUNT(*) FROM PrintJobs WHERE Status = 'PRINTED'").toInt() > before; }));
        return printed(sink.connections().back());
    }

    // Members are destroyed from the last one up. The builder was given *queue, and the queue and
    // the worker were given &notice, so each must stay below what it refers to.
    test::TempHome home;
    test::TcpSink sink;
    PrintFailureToast notice{[](const QString&) {}, [] { return true; }};
    std::unique_ptr<PrintQueueManager> queue;
    std::unique_ptr<PrintQueueWorker> worker;
    std::unique_ptr<AccountTicketBuilder> builder;
};

TEST_F(AccountReceipt, APartPaymentPrintsWhatIsStillDueOrderByOrder)
{
    // The business name heads the account and the customer's own name follows with its type; ë has
    // no ASCII form and comes out as one question mark. Available is the limit of 100.00 less the
    // 15.00 still used.
    const QString text = printedReceipt(false, "pay-1");
    // 50.00 owed before, 35.00 paid: order 101 paid whole, 5.00 of order 102 paid, 15.00 left.
    for (const char* expected :
         {"ACCOUNT PAYMENT", "Account: Park & Co", "Zo? Park (Customer)", "Address: 1 Quay St|Auckland", "Balance Before 50.00",
          "Amount Paid 35.00", "Payment Mode Cash", "BALANCE DUE EUR15.00", "ORDERS DUE", "Date Order Total Paid Due",
          "06 Dec 102 20.00 5.00 15.00", "Credit Limit 100.00", "Available 85.00", "PARTIALLY PAID", "Balance remains payable."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("DUPLICATE RECEIPT"));
    // The spaces tie the number to a column of the orders table; bare digits could also turn up in
    // the job id.
    EXPECT_FALSE(text.contains(" 101 ")) << text.toStdString();
    EXPECT_EQ(scalar("SELECT EncoderName FROM PrintJobs").toString(), "account_payment_receipt");
}

TEST_F(AccountReceipt, ThePaymentNamedIsPrintedNotTheLatestAndAReprintWorksItsBalanceOutFromTheLedger)
{
    ledger("pay-2", "ADD", 15.0, "", "1765000300000", "ClearBalance");
    // With the account now at 0.00, a reprint that took the current balance would show EUR0.00
    // instead of EUR15.00 for pay-1.
    exec("UPDATE accountTable SET usedLimit = 0");
    // The earlier payment, asked for by its id after a later one: its own amount, its balance
    // from the ledger up to it (not the account's 0.00 now).
    const QString again = printedReceipt(true, "pay-1");
    EXPECT_TRUE(again.startsWith("DUPLICATE RECEIPT")) << again.toStdString();
    EXPECT_TRUE(again.contains("Amount Paid 35.00")) << again.toStdString();
    EXPECT_TRUE(again.contains("BALANCE DUE EUR15.00")) << again.toStdString();
    // The write-off that settled the account.
    const QString last = printedReceipt(false, "pay-2");
    // The text PAID also occurs inside PARTIALLY PAID, so it is the "Account settled" line, with
    // the absence of ORDERS DUE, that tells the settled receipt from a part payment.
    for (const char* expected : {"Balance Before 15.00", "Amount Paid 15.00", "Payment Mode Cleared", "BALANCE DUE EUR0.00", "PAID",
                                 "Account settled - no orders due."})
        EXPECT_TRUE(last.contains(QString::fromUtf8(expected))) << expected << "\n" << last.toStdString();
    EXPECT_FALSE(last.contains("ORDERS DUE"));
    // Nothing is printed for a payment that is not there, or a charge row.
    EXPECT_FALSE(await(builder->printPayment("acc-1", "c-1")));
    // These calls go straight to the builder, because printedReceipt expects a queued ticket. The
    // last one names a payment that exists, but under another account, so a payment id alone is
    // not enough to find it.
    EXPECT_FALSE(await(builder->printPayment("acc-1", "")));
    EXPECT_FALSE(await(builder->reprintPayment("acc-9", "pay-1")));
}

// Equal times are settled by the order of storing. Were c-3 counted, the balance after pay-1 would
// be 30.00 + 20.00 + 7.00 - 35.00 = 22.00 and order 103 would be listed as due.
TEST_F(AccountReceipt, AChargeMadeAtThePaymentsTimeCountsOnlyWhenStoredBeforeIt)
{
    ledger("c-3", "LESS", 7.0, "103", "1765000200000");  // the payment's time, stored after it
    const QString text = printedReceipt(true, "pay-1");
    // Not among the orders due (the ticket's job id at its foot is random, so match the row).
    EXPECT_FALSE(text.contains(" Dec 103 ")) << text.toStdString();
    // Shows that the orders table was printed at all, without which the check for order 103 would
    // pass on an empty receipt.
    EXPECT_TRUE(text.contains(" Dec 102 ")) << text.toStdString();
    EXPECT_TRUE(text.contains("BALANCE DUE EUR15.00")) << text.toStdString();
}

TEST(AccountReceiptRules, MoneyAsciiAndTenderLabels)
{
    EXPECT_EQ(AccountTicketBuilder::money(3), "3.00");
    // An amount that rounds to zero loses its minus sign, so "-0.00" never stands on a receipt for
    // it.
    EXPECT_EQ(AccountTicketBuilder::money(-0.004), "0.00");
    EXPECT_EQ(AccountTicketBuilder::money(-12.5), "-12.50");
    // One question mark stands for ë and one for the tab: the replacement counts characters, not
    // the two UTF-8 bytes of ë.
    EXPECT_EQ(AccountTicketBuilder::ascii("Zoë\tX"), "Zo??X");
    EXPECT_EQ(AccountTicketBuilder::tenderLabel("ClearBalance"), "Cleared");
    EXPECT_EQ(AccountTicketBuilder::tenderLabel(""), "Payment");
    EXPECT_EQ(AccountTicketBuilder::tenderLabel("Card"), "Card");
    // Text amounts are read with the spaces around them ignored, and text that is no number counts
    // as 0 instead of failing.
    EXPECT_DOUBLE_EQ(AccountTicketBuilder::num(DbValue(QStringLiteral(" 12.5 "))), 12.5);
    EXPECT_DOUBLE_EQ(AccountTicketBuilder::num(DbValue(QStringLiteral("abc"))), 0.0);
}

TEST(AccountReceiptRules, SeventeenUnpaidChargesPrintFifteenRowsAndOneEarlierRow)
{
    std::vector<AccountDueOrder::Charge> charges;
    // The charges are one day apart and already in order of age, so number 0 is the one the
    // payment reaches first.
    for (int i = 0; i < 17; ++i)
        charges.push_back({10.0, 1765000000000 + i * 86400000LL, QStringLiteral("Order number %1 long").arg(i)});
    AccountPaymentData data;
    data.amount = 5.0;
    // 17 charges of 10.00 less the 5.00 paid.
    data.balanceAfter = 165.0;
    data.creditLimit = 200.0;
    data.tenderLabel = "Cash";
    data.dueOrders = AccountDueOrder::oldestFirst(charges, 5.0);
    // The payment covers half of the oldest charge, so no charge is cleared and all 17 stay in the
    // list. ASSERT guards the front() that follows.
    ASSERT_EQ(data.dueOrders.size(), 17u);
    EXPECT_DOUBLE_EQ(data.dueOrders.front().stillDue, 5.0);
    // The third argument is the currency symbol and the fourth the cashier. Both are left out
    // here, so the balance prints as a bare 165.00 and there is no "Cashier:" line.
    const QString text = printed(AccountTicketBuilder::encodePaymentReceipt(data, {}, QString(), QString(), QString()));
    // The two oldest together: 20.00 charged, 5.00 paid, 15.00 due; labels cut to 15 characters.
    EXPECT_TRUE(text.contains("Earlier (2) 20.00 5.00 15.00")) << text.toStdString();
    EXPECT_TRUE(text.contains("Order number 16 10.00 0.00 10.00")) << text.toStdString();
    // "Order number 16" is exactly 15 characters long and survives the cut whole. The space after
    // the 1 is needed here, or the rows of orders 10 to 16 would match as well.
    EXPECT_FALSE(text.contains("Order number 1 ")) << text.toStdString();
    EXPECT_FALSE(text.contains("long")) << text.toStdString();
    EXPECT_FALSE(text.contains("Cashier:"));
    EXPECT_TRUE(text.contains("BALANCE DUE 165.00"));
}

// 60.00 paid against 50.00 owed leaves -10.00. The balance before is worked back as -10.00 +
// 60.00, the balance due stops at 0.00 with the rest shown as an advance, and the advance raises
// the available credit to 110.00.
TEST(AccountReceiptRules, APaymentAboveTheBalanceKeepsAnAdvance)
{
    AccountPaymentData data;
    data.amount = 60.0;
    data.balanceAfter = -10.0;
    data.creditLimit = 100.0;
    data.dueOrders = AccountDueOrder::oldestFirst({{50.0, 0, "101"}}, 60.0);
    // A charge that is paid whole leaves the list, so an empty list means no order is due.
    EXPECT_TRUE(data.dueOrders.empty());
    bill::TicketShopInfo shop;
    shop.name = "Harbour Kitchen";
    shop.signOff = "Thank you";
    const QString text = printed(AccountTicketBuilder::encodePaymentReceipt(data, shop, "$", "Maya Chen", QString()));
    for (const char* expected : {"Harbour Kitchen", "Cashier: Maya Chen", "Balance Before 50.00", "BALANCE DUE $0.00", "Advance 10.00",
                                 "Available 110.00", "PAID", "Advance kept on account.", "Thank you"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("GST:"));
}

// The three account tickets share one shop header and footer, read from the printer setup the
// till holds: texts trimmed, "null" and a tax number of "0" empty, stored texts in ASCII.
TEST(AccountTicketLines, EveryAccountTicketOpensWithTheSameShopHeaderAndClosesWithItsFooter)
{
    qputenv("TZ", "UTC");
    tzset();
    records::venue::RestaurentDetailModel restaurant;
    restaurant.restaurantTitle = QStringLiteral("Title only");
    records::venue::PrinterSetup setup;
    setup.restaurantName = QStringLiteral("  Café Harbour ");
    setup.restaurantAddress = QStringLiteral("1 Quay St");
    setup.restaurantPhoneNumber = QStringLiteral("null");
    setup.signOffMessage = QStringLiteral("Thank you");
    setup.taxNumber = QStringLiteral("0");
    restaurant.printerSetup = setup;
    const bill::TicketShopInfo shop = AccountTicketBuilder::ticketShopInfoOf(restaurant);
    // The accent is still there at this point; it turns into a question mark only in the printed
    // ticket below.
    EXPECT_EQ(shop.name, QString::fromUtf8("Café Harbour"));
    EXPECT_EQ(shop.phone, "");
    EXPECT_EQ(shop.taxNumber, "");
    // Without a name in the printer setup, or without a printer setup, the profile's title.
    for (const std::optional<QString>& name : {std::optional<QString>(), std::optional<QString>(QStringLiteral("null")),
                                               std::optional<QString>(QStringLiteral("  "))}) {
        records::venue::RestaurentDetailModel unnamed = restaurant;
        // Only the name is changed and in a copy, so the fallback is tried on its own while
        // `restaurant` keeps its full setup.
        records::venue::PrinterSetup noName = setup;
        noName.restaurantName = name;
        unnamed.printerSetup = noName;
        EXPECT_EQ(AccountTicketBuilder::ticketShopInfoOf(unnamed).name, QStringLiteral("Title only"));
    }
    records::venue::RestaurentDetailModel noSetup;
    noSetup.restaurantTitle = QStringLiteral("Title only");
    EXPECT_EQ(AccountTicketBuilder::ticketShopInfoOf(noSetup).name, QStringLiteral("Title only"));

    const QDateTime at(QDate(2026, 3, 20), QTime(10, 5));
    AccountPaymentData payment;
    // The payment ticket takes the time in its heading from the payment itself, whereas the other
    // two are handed `at`. All three must therefore carry the same moment for one expected heading
    // to fit.
    payment.paymentTime = at.toMSecsSinceEpoch();
    bill::AccountSummaryData statement;
    data::AccountsSummaryData report;
    // The currency symbol is the third argument for the payment ticket but the last one for the
    // other two; swapped, it would be taken for the cashier.
    const struct {
        const char* title;
        std::vector<bill::TicketLine> lines;
    } tickets[] = {
        {"ACCOUNT PAYMENT", AccountTicketBuilder::paymentLines(payment, shop, "$", "")},
        {"ACCOUNT STATEMENT", AccountTicketBuilder::summaryLines(statement, at, shop, "", "$")},
        {"ACCOUNTS REPORT", AccountTicketBuilder::accountsSummaryLines(report, at, shop, "", "$")},
    };
    for (const auto& ticket : tickets) {
        const QString text = printed(bill::TicketLines::encode(ticket.lines, QString()));
        // The address is followed directly by the date, so a phone or tax line printed from "null"
        // or "0" would already break this match.
        const QString expectedStart = QStringLiteral("Caf? Harbour|1 Quay St|Friday 20 Mar 2026, 10:05AM|") + QLatin1String(ticket.title) + "|";
        EXPECT_TRUE(text.startsWith(expectedStart)) << ticket.title << "\n" << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("|-----------------------------------------------|Thank you"))) << text.toStdString();
        EXPECT_FALSE(text.contains("Ph:"));
        EXPECT_FALSE(text.contains("GST:"));
    }
    tabrune::test::cart().restaurantDetail.set(records::venue::RestaurentDetailModel{});
}

}  // namespace account_ticket_builder_test
}  // namespace tabrune::testing
