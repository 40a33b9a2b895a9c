// The account statement ticket: its lines as printed and previewed (the last 30 lines with one
// earlier-lines row, the cut of long labels, the account's rows, due, advance and available),
// its golden bytes at a loopback printer, a missing printer, and the statement dialog's ranges.
#include "data/repositories/repository_fixtures.h"
#include "features/account_screens/account_statement_dialog.h"
#include "features/bill/account_ticket_builder.h"
#include "features/account_screens/ticket_preview_kit.h"
#include "features/bill/golden.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "shared/print/print_text.h"
#include "support/async_helpers.h"
#include "support/installed_cart_source.h"
#include "support/manual_clock.h"
#include "support/tcp_sink.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <ctime>

namespace tabrune::testing {
namespace account_statement_ticket_test {

using namespace account_screens;
using bill::AccountSummaryData;
using bill::AccountTicketBuilder;
using bill::TicketShopInfo;

// Each ticket line becomes one string with " | " between its cells, so a test can compare a whole
// printed row at once; an empty first cell reads as " | Wharf".
QStringList textsOf(const std::vector<TicketLine>& lines) { return TicketPreviewKit(lines).texts(); }

// Builds charges of 1.00 each, so the running balance after line n is n: summaryWith(31) ends at
// 31.00. Zero gives an account with no transactions and nothing owed.
AccountSummaryData summaryWith(int lines)
{
    AccountSummaryData d;
    d.name = QStringLiteral("Ana Lopez");
    d.accountType = QStringLiteral("Customer");
    // These dates are in local time, so a test must have fixed the zone before it calls this
    // builder.
    d.fromMs = QDateTime(QDate(2026, 3, 5), QTime(0, 0)).toMSecsSinceEpoch();
    d.toMs = QDateTime(QDate(2026, 3, 20), QTime(23, 59, 59, 999)).toMSecsSinceEpoch();
    d.creditLimit = 100;
    double balance = 0;
    for (int i = 0; i < lines; ++i) {
        balance += 1.0;
        // Lines are one minute apart, so 31 of them end at 00:30 and still print as 5 March. The
        // last field is the extra text under a line, left empty here.
        d.lines.push_back({d.fromMs + i * 60'000, QStringLiteral("Order %1").arg(i + 1), 1.0, balance, QString()});
    }
    return d;
}

// Checks the ticket as rows of text only, with no database, queue or printer involved.
class StatementTicketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // tzset makes the C library read the changed TZ. Without the pair, the dates on the ticket
        // would depend on the zone of the machine that runs the tests.
        qputenv("TZ", "UTC");
        tzset();
    }
    // The print time is fixed at 20 March 2026, 10:05, and the shop details are empty, so only the
    // summary and the cashier change what is printed.
    static QStringList lines(const AccountSummaryData& d, const QString& cashier = {})
    {
        return textsOf(AccountTicketBuilder::summaryLines(d, QDateTime(QDate(2026, 3, 20), QTime(10, 5)), TicketShopInfo{}, cashier, "$"));
    }
};

// Covers both sides of the limit: 30 lines print in full, and the 31st pushes the oldest into the
// folded row.
TEST_F(StatementTicketTest, TheLast30LinesShowAndEarlierOnesFoldIntoOneRow)
{
    const QStringList thirty = lines(summaryWith(30));
    EXPECT_FALSE(thirty.join('\n').contains("Earlier"));
    EXPECT_TRUE(thirty.contains("05 Mar | Order 1 | 1.00 | 1.00"));
    const QStringList thirtyOne = lines(summaryWith(31));
    // The folded row holds the number of hidden lines, their sum and the balance after the last of
    // them. With 31 lines only Order 1 is hidden, so all three come to one.
    EXPECT_TRUE(thirtyOne.contains(" | Earlier (1) | 1.00 | 1.00"));
    EXPECT_FALSE(thirtyOne.contains("05 Mar | Order 1 | 1.00 | 1.00"));
    EXPECT_TRUE(thirtyOne.contains("05 Mar | Order 2 | 1.00 | 2.00"));
    // The totals still include the folded line: 31 charges make 31.00 due, and 100.00 of credit
    // less 31.00 leaves 69.00 available.
    EXPECT_TRUE(thirtyOne.contains("Charges (31) | 31.00"));
    EXPECT_TRUE(thirtyOne.contains("BALANCE DUE | $31.00"));
    EXPECT_TRUE(thirtyOne.contains("Available | 69.00"));
    EXPECT_TRUE(thirtyOne.contains("Please settle the balance due."));
}

// One account carries the awkward cases together: text outside ASCII, an untidy address, an amount
// that rounds to zero, long labels and a balance in the customer's favour.
TEST_F(StatementTicketTest, AccountRowsLabelsAndMoney)
{
    AccountSummaryData d = summaryWith(0);
    d.businessName = QStringLiteral("Harbour Café Ltd");
    // Mixed line ends, a blank line and stray spaces must come out as three address rows: 1 Quay
    // St, Wharf, Auckland. Only the first of them carries the "Address:" title.
    d.billingAddress = QStringLiteral("1 Quay St\r\n\n  Wharf  \nAuckland");
    d.phone = QStringLiteral("+64 21 555");
    d.status = QStringLiteral("Active");
    // A negative balance means the shop owes the customer, and it prints as "Adv 12.50" instead of
    // with a minus sign.
    d.openingBalance = -12.5;  // an advance
    // -0.004 rounds to zero at two decimals and must print as 0.00, not -0.00. The label is cut to
    // 19 characters, and the Ü counts as one of them once it has become "?".
    d.lines.push_back({d.fromMs, QStringLiteral("Payment - Other Über12345"), -0.004, -12.5, QString()});
    // -12.50 plus a charge of 5.00 gives -7.50, still an advance. The label is also cut at 19
    // characters, and the discount text goes on a row of its own below.
    d.lines.push_back({d.fromMs, QStringLiteral("Order 1234567890123456"), 5.0, -7.5, QStringLiteral("Acct disc 0.50")});
    // A write-off has its own total and is not counted under Payments, which stays at one payment
    // of 0.00.
    d.lines.push_back({d.fromMs, QStringLiteral("Written off"), -2.0, -9.5, QString()});
    // The cashier's name is padded on purpose, since the ticket must print it trimmed.
    const QStringList t = lines(d, QStringLiteral("  Maya Chen "));
    // The last balance of -9.50 gives nothing due, an advance of 9.50 and 100.00 + 9.50 = 109.50
    // available. With a business name set, the person's name and account type move to the row
    // below it.
    for (const char* expected : {"Account: | Harbour Caf? Ltd", " | Ana Lopez (Customer)", "Address: | 1 Quay St", " | Wharf", " | Auckland",
                                 "Phone: | +64 21 555", "Status: | Active", "Period: | 05 Mar 2026 - 20 Mar 2026", "Cashier: | Maya Chen",
                                 "05 Mar | Payment - Other ?be | 0.00 | Adv 12.50", "05 Mar | Order 1234567890123 | 5.00 | Adv 7.50",
                                 " | Acct disc 0.50 |  | ", "Payments (1) | 0.00", "Written off | -2.00", "BALANCE DUE | $0.00",
                                 "Advance | 9.50", "Credit Limit | 100.00", "Available | 109.50"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.join('\n').toStdString();
    EXPECT_FALSE(t.join('\n').contains("-0.00"));
    // The request to settle belongs to a positive balance only, and this account is in advance.
    EXPECT_FALSE(t.join('\n').contains("Please settle"));
    EXPECT_FALSE(t.join('\n').contains("GST No:"));

    // With no business name the person's name takes the "Account:" row itself, and an empty period
    // prints a note along with zero totals.
    const QStringList none = lines(summaryWith(0));
    for (const char* expected : {"Account: | Ana Lopez (Customer)", "No transactions in this period", "Charges (0) | 0.00", "Payments (0) | 0.00",
                                 "BALANCE DUE | $0.00"})
        EXPECT_TRUE(none.contains(QString::fromUtf8(expected))) << expected;
    // Rows with nothing to tell, such as a missing address or an advance of zero, are left out
    // instead of printed blank.
    EXPECT_FALSE(none.join('\n').contains("Address:"));
    EXPECT_FALSE(none.join('\n').contains("Advance"));
}

// Drives the dialog through its methods without showing it. The steps build on one another,
// because each range starts from the dates the previous step left.
TEST_F(StatementTicketTest, TheDialogsRangesFollowTheChipsAndThePickedDates)
{
    // The creation time is stored as milliseconds in text. Its day, 3 June 2023, is where "All
    // time" must begin, whatever the hour.
    DbRow account({{"localAccountId", "acc-1"}, {"name", "Ana Lopez"}, {"createdOn", QString::number(QDateTime(QDate(2023, 6, 3), QTime(15, 0)).toMSecsSinceEpoch())}});
    // The dialog is given its current time, so "today" is 20 March 2026 on whatever day the tests
    // run.
    AccountStatementDialog dialog(nullptr, "acc-1", account, QDateTime(QDate(2026, 3, 20), QTime(18, 30)), false);
    // The dialog opens on 15 days: 20 March less 15 days is 5 March, before any chip is pressed.
    EXPECT_EQ(dialog.startDate(), QDate(2026, 3, 5));
    EXPECT_EQ(dialog.endDate(), QDate(2026, 3, 20));
    EXPECT_EQ(dialog.preset(), "Last 15 days");
    EXPECT_EQ(dialog.statusText(), "Loading the statement…");
    dialog.chooseRange("Last 90 days");
    // 90 days back from 20 March crosses the year: 20 days reach 28 February, 28 more 31 January,
    // 31 more 31 December, and the last 11 reach 20 December.
    EXPECT_EQ(dialog.startDate(), QDate(2025, 12, 20));
    EXPECT_EQ(dialog.endDate(), QDate(2026, 3, 20));
    dialog.chooseRange("All time");
    EXPECT_EQ(dialog.startDate(), QDate(2023, 6, 3));
    dialog.pickedStart(QDate(2026, 1, 10));
    // A date picked by hand matches no chip, so the preset is cleared and no chip goes on claiming
    // the range.
    EXPECT_EQ(dialog.preset(), "");
    // A later end is pulled back to today, 20 March.
    dialog.pickedEnd(QDate(2026, 5, 1));  // no day after today
    EXPECT_EQ(dialog.endDate(), QDate(2026, 3, 20));
    // An end before the start is raised to the start, 10 January, leaving a range of a single day
    // and never a reversed one.
    dialog.pickedEnd(QDate(2025, 1, 1));  // no day before the start
    EXPECT_EQ(dialog.endDate(), QDate(2026, 1, 10));
    // A chip sets both ends again, so the end picked above returns to today and the start becomes
    // 18 February.
    dialog.chooseRange("Last 30 days");
    EXPECT_EQ(dialog.preset(), "Last 30 days");
    EXPECT_EQ(dialog.endDate(), QDate(2026, 3, 20));
    EXPECT_EQ(dialog.startDate(), QDate(2026, 2, 18));

    // When the creation time is not a number above zero, "All time" starts on 1 January 2020.
    EXPECT_EQ(AccountStatementDialog::allTimeStart("", QDate(2026, 3, 20)), QDate(2020, 1, 1));
    EXPECT_EQ(AccountStatementDialog::allTimeStart("abc", QDate(2026, 3, 20)), QDate(2020, 1, 1));
    EXPECT_EQ(AccountStatementDialog::allTimeStart("0", QDate(2026, 3, 20)), QDate(2020, 1, 1));
    // An account created after today, as with a till whose clock is behind, starts today, so the
    // start cannot pass the end.
    EXPECT_EQ(AccountStatementDialog::allTimeStart(QString::number(QDateTime(QDate(2027, 1, 1), QTime(0, 0)).toMSecsSinceEpoch()), QDate(2026, 3, 20)),
              QDate(2026, 3, 20));

    // The count in the status text takes the singular for one transaction and the plural for none.
    dialog.showSummary(summaryWith(1));
    EXPECT_EQ(dialog.statusText(), "1 transaction in this period. The ticket on the right is exactly what prints.");
    ASSERT_NE(dialog.paper(), nullptr);
    dialog.showSummary(summaryWith(0));
    EXPECT_EQ(dialog.statusText(), "0 transactions in this period. The ticket on the right is exactly what prints.");
    dialog.showSummary(std::nullopt);  // the account is gone: the previous count stays
    // Without a summary there must be no ticket to look at; a label takes its place.
    EXPECT_EQ(dialog.paper(), nullptr);
    EXPECT_NE(dialog.findChild<QLabel*>("statementMissing"), nullptr);
}

// Sends a statement the whole way: ledger rows in the database, the summary, the queued job, the
// worker, and a TCP listener on this machine in place of a printer.
class StatementPrintTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        tzset();
        RepositoryTest::SetUp();
        clock.install();
        // The listener opens before its port is handed to the queue below. An assertion stops the
        // set-up here, since no later step could succeed without it.
        ASSERT_TRUE(sink.listen());
        queue = std::make_unique<kitchen::PrintQueueManager>(helper(), &notice);
        queue->requester = [] { return kitchen::PrintRequester{"pos-1", "dev-1", "Front", "emp-1", "Maya Chen", "4.0.9+75"}; };
        // The printer row in the database holds an address only, so the port of the listener is
        // given to the queue directly.
        queue->printerPort = sink.port();
        worker = std::make_unique<kitchen::PrintQueueWorker>(helper(), kitchen::PrintWorkerConfig{}, &notice);
        // The queue wakes the worker through this callback, which looks the worker up in the
        // fixture at each call. The worker must therefore exist before the first job is queued.
        queue->kickWorker = [this] { worker->kick(); };
        test::start(worker->start());
        insertRow("accountTable", DbValues({{"localAccountId", "acc-1"}, {"name", "Ana Lopez"}, {"accountType", "Customer"},
                                            {"accountLimit", 200.0}, {"accountStatus", "ACTIVE"}, {"isdCode", "+64"}, {"phone", "21 555 0101"}}));
        // Worked out by hand: 30.00 owed before 5 March; a charge of 45.00 (4.50 account discount)
        // on 6 March, 60.00 paid by card on 10 March, 5.25 written off on 12 March: 9.75 due.
        ledger("t0", "LESS", 30.0, QDate(2026, 2, 20), nullptr);
        // The note holds the order number that appears as "Order A-1042", and the discount becomes
        // the "Acct disc 4.50" row. The 45.00 is the amount charged and has 4.50 taken off
        // already.
        ledger("t1", "LESS", 45.0, QDate(2026, 3, 6), nullptr, "A-1042", 4.5);
        ledger("t2", "ADD", 60.0, QDate(2026, 3, 10), "Card");
        // The type ClearBalance is what turns an ADD row into a write-off instead of a payment.
        ledger("t3", "ADD", 5.25, QDate(2026, 3, 12), "ClearBalance");
    }
    void TearDown() override
    {
        // Stopping comes first, then a wait until no lane is active. A lane still running could
        // otherwise use the notice or the listener while the fixture is being destroyed.
        worker->stop();
        EXPECT_TRUE(test::waitUntil([this] { return worker->activeLanes() == 0; }));
    }
    // Adds one ledger row: LESS raises what the customer owes and ADD lowers it. A null payment
    // type or note is stored as a database null, and noon keeps the row well away from the day's
    // edges.
    void ledger(const char* id, const char* type, double amount, QDate day, const char* paymentType, const char* note = nullptr,
                double discount = 0)
    {
        insertRow("accountTransactionTable",
                  DbValues({{"localAccountId", "acc-1"}, {"localAccountTransactionId", id}, {"transactionType", type},
                            {"transactionAmount", amount}, {"paymentType", paymentType ? DbValue(paymentType) : DbValue()},
                            {"note", note ? DbValue(note) : DbValue()}, {"discountAmount", discount},
                            {"createdOn", QString::number(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch())}}));
    }

    test::TempHome home;
    test::ManualClock clock{QDateTime(QDate(2026, 3, 20), QTime(10, 5)).toMSecsSinceEpoch()};
    test::TcpSink sink;
    // The notice does nothing with its messages. It is declared before the queue and the worker,
    // which hold its address, so it is destroyed after both.
    kitchen::PrintFailureToast notice{[](const QString&) {}, [] { return true; }};
    std::unique_ptr<kitchen::PrintQueueManager> queue;
    std::unique_ptr<kitchen::PrintQueueWorker> worker;
};

// Compares the ticket in three ways: stored bytes against received bytes, stored bytes against the
// golden file, and the preview's lines encoded again against the stored bytes.
TEST_F(StatementPrintTest, TheLoopbackPrinterReceivesTheGoldenStatement)
{
    insertRow("PrinterTable", DbValues({{"id", "p-1"}, {"name", "Counter"}, {"defaultPrinter", 1}, {"ipAddress", "127.0.0.1"}}));
    AccountTicketBuilder tickets(helper(), *queue, tabrune::test::installedCartSource());
    const QDateTime from(QDate(2026, 3, 5), QTime(0, 0));
    const QDateTime to(QDate(2026, 3, 20), QTime(0, 0));
    const std::optional<AccountSummaryData> data = await(tickets.loadSummary("acc-1", from, to));
    ASSERT_TRUE(data);
    // Only the row of 20 February lies before the period, so it alone forms the opening balance.
    // From there 30.00 + 45.00 - 60.00 - 5.25 = 9.75.
    EXPECT_DOUBLE_EQ(data->openingBalance, 30.0);
    // The dialling code and the number are stored apart and joined with a space, and the stored
    // ACTIVE is shown as "Active".
    EXPECT_EQ(data->phone, "+64 21 555 0101");
    EXPECT_EQ(data->status, "Active");
    EXPECT_DOUBLE_EQ(data->balanceDue(), 9.75);
    ASSERT_TRUE(await(tickets.printSummary("acc-1", from, to)));
    // A true result from printSummary is not taken as proof of printing; the worker runs on its
    // own, so the test waits for the job to reach PRINTED.
    ASSERT_TRUE(test::waitUntil([&] { return scalar("SELECT Status FROM PrintJobs WHERE EncoderName = 'account_summary'").toString() == "PRINTED"; }));
    const QString id = scalar("SELECT JobId FROM PrintJobs").toString();
    const DbValue stored = scalar("SELECT Payload FROM PrintJobs WHERE JobId = ?", {id});
    // The payload is read as a blob where it is one and as UTF-8 text otherwise.
    const QByteArray bytes = stored.blob().value_or(stored.toString().toUtf8());
    ASSERT_TRUE(test::waitUntil([&] { return sink.connections().contains(bytes); }));
    // The job's id is part of the encoded ticket and is passed along with the bytes, so that the
    // comparison knows which id they carry.
    expectGolden(QStringLiteral("account_statement"), bytes, id);
    // The preview's lines are the printed ticket, byte for byte.
    EXPECT_EQ(bill::TicketLines::encode(AccountTicketBuilder::summaryLines(*data, clock.now(), tickets.ticketShopInfo(), QString(),
                                                                           tickets.currency()),
                                        id),
              bytes);
    // The printed bytes use code page 437 and are decoded before the search for readable text.
    const QString text = kitchen::PrintText::decodeCp437(bytes);
    // Payments and write-offs print with a minus sign. The available credit is 200.00 - 9.75 =
    // 190.25.
    for (const char* figure : {"ACCOUNT STATEMENT", "Order A-1042", "Acct disc 4.50", "Payment - Card", "-60.00", "Written off", "-5.25",
                               "BALANCE DUE", "9.75", "190.25", "Please settle the balance due."})
        EXPECT_TRUE(text.contains(QString::fromLatin1(figure))) << figure << "\n" << text.toStdString();
}

TEST_F(StatementPrintTest, NoPrinterOrNoAccountPrintsNothingAndSaysSo)
{
    AccountTicketBuilder tickets(helper(), *queue, tabrune::test::installedCartSource());
    const QDateTime day(QDate(2026, 3, 20), QTime(0, 0));
    // This test adds no printer row, and the fixture's account does exist, so the missing printer
    // alone makes this call fail.
    EXPECT_FALSE(await(tickets.printSummary("acc-1", day, day)));  // no printer configured
    // An unknown account gives an empty optional, which keeps it apart from a known account
    // without transactions.
    EXPECT_FALSE(await(tickets.loadSummary("nobody", day, day)).has_value());
    EXPECT_FALSE(await(tickets.printSummary("nobody", day, day)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PrintJobs WHERE Status = 'PRINTED'").toInt(), 0);
}

}  // namespace account_statement_ticket_test
}  // namespace tabrune::testing

#include "features/account_screens/accounts_report_screen.h"

namespace tabrune::testing {
namespace accounts_report_ticket_test {

using namespace account_screens;
using data::AccountActivityFilter;
using data::AccountsSummaryData;
using data::AccountsSummaryRow;

// Two accounts with opposite balances: the first owes 30.00 of a 100.00 limit, and Ben is 10.00 in
// advance on a limit of 50.00. Ben has a transaction but no charge, which decides whether a filter
// keeps him.
AccountsSummaryData reportSample(AccountActivityFilter filter)
{
    AccountsSummaryRow a;
    a.localAccountId = "a";
    a.name = QString::fromUtf8("Zoë Whitfield-Montgomery");
    a.limit = 100;
    a.balance = 30;
    a.chargedCount = 2;
    a.chargedTotal = 45;
    a.paidCount = 1;
    a.paidTotal = 15;
    a.transactionCount = 1;
    AccountsSummaryRow b;
    b.localAccountId = "b";
    b.name = "Ben";
    b.limit = 50;
    b.balance = -10;
    b.transactionCount = 1;
    b.writtenOff = 0;
    return AccountsSummaryData::build({a, b}, filter, QDate(2026, 3, 1), QDate(2026, 3, 20));
}

// The print time and the currency are fixed, so the rows depend only on the data passed in.
QStringList reportTexts(const AccountsSummaryData& d)
{
    return AccountsReportTicketPreview(d, QDateTime(QDate(2026, 3, 20), QTime(9, 0)), bill::TicketShopInfo{}, {}, "$").texts();
}

TEST(AccountsReportTicket, LinesByFilterAndTheChosenAccountsOnly)
{
    // An advance is not set against another account's debt: 30.00 is due and 10.00 is shown as
    // advance. Available credit adds up as 70.00 + 60.00 = 130.00. Names are cut to 15 characters.
    const QStringList all = reportTexts(reportSample(AccountActivityFilter::all));
    for (const char* expected : {"ACCOUNTS REPORT", "Period: | 01 Mar 2026 - 20 Mar 2026", "Account | Limit | Available | Due",
                                 "Zo? Whitfield-M | 100.00 | 70.00 | 30.00", "Ben | 50.00 | 60.00 | 0.00", "Accounts (2)",
                                 "Charges (2) | 45.00", "Payments (1) | -15.00", "Written off | 0.00", "BALANCE DUE | $30.00",
                                 "Advance | 10.00", "Credit Limit | 150.00", "Available | 130.00"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << "\n" << all.join('\n').toStdString();
    // The "Showing:" row names a filter and is left out when nothing is filtered.
    EXPECT_FALSE(all.join('\n').contains("Showing:"));
    EXPECT_FALSE(all.join('\n').contains("-0.00"));
    const QStringList payments = reportTexts(reportSample(AccountActivityFilter::transactions));
    EXPECT_TRUE(payments.contains("Showing: | Transactions"));
    // A filtered report drops the totals that its filter excludes, instead of printing them as
    // zero.
    EXPECT_FALSE(payments.join('\n').contains("Charges ("));
    const QStringList charged = reportTexts(reportSample(AccountActivityFilter::chargedOrders));
    EXPECT_FALSE(charged.join('\n').contains("Payments ("));
    EXPECT_FALSE(charged.join('\n').contains("Written off"));
    EXPECT_FALSE(charged.join('\n').contains("Advance"));  // Ben has no charge: gone with his advance

    // Choosing accounts works the totals out again from the rows that remain, so Ben alone gives a
    // credit limit of 50.00 and nothing due.
    const AccountsSummaryData onlyBen = AccountsReportScreen::chosen(reportSample(AccountActivityFilter::all), {"b"});
    const QStringList ben = reportTexts(onlyBen);
    EXPECT_TRUE(ben.contains("Accounts (1)"));
    EXPECT_TRUE(ben.contains("BALANCE DUE | $0.00"));
    EXPECT_TRUE(ben.contains("Credit Limit | 50.00"));
    // An empty choice means no accounts. It must not be read as no restriction, which would print
    // them both.
    const QStringList none = reportTexts(AccountsReportScreen::chosen(reportSample(AccountActivityFilter::all), {}));
    EXPECT_TRUE(none.contains("No accounts to show"));
    EXPECT_TRUE(none.contains("Accounts (0)"));
}

TEST(AccountsReportScreenView, FiltersSortAndPeriods)
{
    // This test has no fixture, so it sets the zone itself.
    qputenv("TZ", "UTC");
    tzset();
    AccountsReportScreen screen(nullptr, {}, false);
    std::vector<AccountsSummaryRow> rows = reportSample(AccountActivityFilter::all).rows;
    // The two types differ only in their first letter, which lets the type filter below show that
    // it compares letter case.
    rows[0].accountType = "Customer";
    rows[1].accountType = "customer";
    screen.setRows(rows);
    EXPECT_EQ(screen.shown().rows.front().localAccountId, "a");  // due, largest first
    screen.sortBy(AccountsReportScreen::Sort::name);           // ascending first
    EXPECT_EQ(screen.shown().rows.front().localAccountId, "b");
    screen.setAccountType("Customer");                         // exact letter case
    ASSERT_EQ(screen.shown().rows.size(), 1u);
    // The filters combine, so each is cleared before the next is tried. With "Customer" still set,
    // the advance filter would find nothing, since Ben's type is in lower case.
    screen.setAccountType(QString());
    // Unlike the account type, the search ignores letter case: "zo" finds Zoë.
    screen.setSearch("zo");
    ASSERT_EQ(screen.shown().rows.size(), 1u);
    screen.setSearch(QString());
    // An advance is a balance below zero, which leaves Ben with his -10.
    screen.setFilter(AccountActivityFilter::advance);
    ASSERT_EQ(screen.shown().rows.size(), 1u);
    EXPECT_EQ(screen.shown().rows.front().localAccountId, "b");
    screen.setPeriod(AccountsReportScreen::Period::days7);
    EXPECT_EQ(screen.to(), AccountsReportScreen::today());
    EXPECT_EQ(screen.from(), AccountsReportScreen::today().addDays(-7));
}

// The table keeps its columns at a phone's width and scrolls sideways: each column title shows
// whole, on a second line where its column is narrow, and a long name ends in "…" at its column.
TEST(AccountsReportScreenView, TheTablesTitlesAndNamesFitTheirColumnsOnEveryWindow)
{
    // Runs once at a desktop's size and once at a phone's; the trace adds the width to a failure
    // message to tell the two apart.
    for (const QSize size : {QSize(1280, 720), QSize(400, 860)}) {
        SCOPED_TRACE(size.width());
        AccountsReportScreen screen(nullptr, {}, false);
        screen.resize(size);
        screen.show();
        std::vector<AccountsSummaryRow> rows = reportSample(AccountActivityFilter::all).rows;
        rows[0].name = QString::fromUtf8("Zoë Whitfield-Montgomery the Harbour Rowing Club Juniors");
        screen.setRows(rows);
        // Layout work arrives as posted events, and handling one can post another, so a few rounds
        // let the columns settle before anything is measured.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QWidget* head = screen.findChild<QWidget*>("reportHead");
        ASSERT_NE(head, nullptr);
        const QList<QLabel*> titles = head->findChildren<QLabel*>();
        ASSERT_EQ(titles.size(), 8);
        for (const QLabel* title : titles) {
            const QRect room = title->contentsRect();
            // Measures the rectangle the wrapped title needs within its label. It grows past the
            // label when the text does not fit, and the two checks below catch that.
            const QRect needed = title->fontMetrics().boundingRect(room, Qt::TextWordWrap | title->alignment(), title->text());
            EXPECT_LE(needed.width(), room.width()) << title->text().toStdString();
            EXPECT_LE(needed.height(), room.height()) << title->text().toStdString();
        }
        // The tiles: each title whole (on two lines in a narrow tile), each tile inside the screen.
        int tiles = 0;
        for (QFrame* tile : screen.findChildren<QFrame*>()) {
            // QLabel is a QFrame too, so the search returns far more than tiles; the prefix of the
            // object name picks them out.
            if (!tile->objectName().startsWith("reportTile-"))
                continue;
            ++tiles;
            // The tile's right edge is converted to the screen's coordinates, since its own
            // position is relative to its parent.
            EXPECT_LE(tile->mapTo(&screen, QPoint(tile->width(), 0)).x(), size.width()) << tile->objectName().toStdString();
            // The first label in a tile is its title. value(0) gives null for an empty list, so a
            // tile without labels fails the assertion instead of crashing.
            const QLabel* heading = tile->findChildren<QLabel*>().value(0);
            ASSERT_NE(heading, nullptr);
            const QRect room = heading->contentsRect();
            const QRect needed = heading->fontMetrics().boundingRect(room, Qt::TextWordWrap, heading->text());
            EXPECT_LE(needed.width(), room.width()) << heading->text().toStdString();
            EXPECT_LE(needed.height(), room.height()) << heading->text().toStdString();
        }
        // Without this count the loop would pass even if no tile had been found.
        EXPECT_EQ(tiles, 6);
        // The shown name is cut, so the label is found by its tool tip, which holds the start of
        // the full name.
        QLabel* name = nullptr;
        for (QLabel* label : screen.findChildren<QLabel*>("reportName"))
            if (label->toolTip().startsWith(QString::fromUtf8("Zoë")))
                name = label;
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->text().endsWith(QString::fromUtf8("…"))) << name->text().toStdString();
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width());

        // With no rows the note shows whole inside the window.
        screen.setRows({});
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        auto* none = screen.findChild<QLabel*>("reportEmpty");
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->text(), "No accounts match these filters.");
        // The note's rectangle is converted to the screen's coordinates, so that contains()
        // compares like with like.
        const QRect noteOnScreen(none->mapTo(&screen, QPoint(0, 0)), none->size());
        EXPECT_TRUE(screen.rect().contains(noteOnScreen));
        const QRect noteRoom = none->contentsRect();
        EXPECT_LE(none->fontMetrics().boundingRect(noteRoom, Qt::TextWordWrap, none->text()).width(), noteRoom.width());
    }
}

}  // namespace accounts_report_ticket_test
}  // namespace tabrune::testing
