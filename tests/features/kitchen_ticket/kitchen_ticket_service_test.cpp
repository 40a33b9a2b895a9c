/*
 * Drives kitchen tickets from stored order rows through KitchenTicketService, or KOTBuilder
 * directly, into PrintJobs, then checks the payloads, the job columns and the isKotPrint flag of
 * each line concerned. Where delivery matters, a PrintQueueWorker sends the jobs to a loopback
 * socket. Database, queue and a hand-moved clock are shared by the steps of a test: the clock's
 * time becomes the KOT id of a new batch, and repeating an id for the same order is suppressed.
 * Tests therefore move the clock when they want a new batch and leave it alone when they want a
 * repeat.
 */
#include "data/repositories/repository_fixtures.h"
#include "features/kitchen_ticket/kitchen_ticket_service.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "features/kitchen_ticket/kot_layout.h"
#include "features/kitchen_ticket/kot_payment_status.h"
#include "features/kitchen_ticket/kot_stamp.h"
#include "data/repositories/order_entry_repository.h"
#include "features/print_queue/print_failure_notice.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/print_queue/print_queue_worker.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "support/tcp_sink.h"
#include "support/installed_cart_source.h"

#include <QLocale>

namespace tabrune::testing {
namespace {

using namespace kitchen;
using namespace records::print;

constexpr qint64 kNow = 1'765'000'000'000;         // the till's clock in these tests
constexpr qint64 kCreated = 1'764'999'400'000;     // the order was opened ten minutes earlier

// The ESC/POS a line of the ticket is made of, written out byte by byte.
QByteArray styleBytes(bool bold, int align, int width = 1, int height = 1, bool fontB = false, bool reverse = false)
{
    // The lengths are passed explicitly because these commands hold zero bytes, at which a plain C
    // string would end.
    QByteArray b("\x1b\x74\x00\x1b\x4d", 5);
    b.append(char(fontB ? 1 : 0));
    // Width and height share one byte, each stored less one: width in the high four bits, height
    // in the low four. Size 2 by 2 gives 0x11 and the normal 1 by 1 gives 0x00.
    b.append("\x1d\x21", 2).append(char(((width - 1) << 4) | (height - 1)));
    b.append("\x1b\x45", 2).append(char(bold ? 1 : 0));
    b.append("\x1b\x2d\x00", 3);
    b.append("\x1d\x42", 2).append(char(reverse ? 1 : 0));
    b.append("\x1b\x61", 2).append(char(align));
    return b;
}
QByteArray line(const QByteArray& style, const QByteArray& text) { return style + text + '\n'; }
// The distance travels in a single byte, so n has to stay within 0 to 255; the largest feed used
// here is 240.
QByteArray feed(int n) { return QByteArray("\x1b\x4a", 2) + char(n); }
QByteArray dateText(qint64 ms)
{
    // The English locale fixes the month name and the AM/PM text whatever the machine's language.
    // The time itself is shown in the machine's local zone, so the expected text has to be
    // computed rather than written out.
    return QLocale(QLocale::English)
        .toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("dd MMM yyyy, hh:mmAP"))
        .toLatin1();
}

// Holds one till: a queue that starts no worker by itself, a service on top of it, and a socket
// standing in for the printer. Tests change `context` between calls to alter what the till's
// settings and screen say.
class KitchenTicketTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the queue and the service are both built on
        // helper().
        RepositoryTest::SetUp();
        clock.install();
        queue = std::make_unique<PrintQueueManager>(helper(), &notice);
        // With the kick emptied, queueing starts no delivery. Jobs stay as stored until a test
        // makes its own worker, which leaves time to point them at the socket's port.
        queue->kickWorker = [] {};
        queue->requester = [] { return PrintRequester{"pos-1", "dev-1", "Front", "emp-1", "Maya Chen", "4.0.9+75"}; };
        service = std::make_unique<KitchenTicketService>(helper(), *queue, tabrune::test::installedCartSource());
        // The lambda captures `this` and returns a copy of the context as it is at the moment of
        // the call, so a change made later in a test reaches the next ticket.
        service->contextSource = [this] { return context; };
        context.staffName = "Maya Chen";
        context.tillName = "Front";
        context.showPaymentStamp = false;
        context.restaurantId = "rest-1";
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // listening socket.
        ASSERT_TRUE(sink.listen());
    }

    // An empty `ip` counts as no address when a ticket is routed, unlike in the kitchen display
    // check, where an empty text is an address.
    void addPrinter(const QString& id, const QString& name, const QString& ip, bool isDefault)
    {
        insertRow("PrinterTable", values({{"id", id}, {"name", name}, {"defaultPrinter", isDefault ? 1 : 0}, {"ipAddress", ip}}));
    }
    // The order names its table by id alone; the number 12 on the ticket is found through the
    // floor plan stored here. Till name and `sno` together give the printed order id, Front-42.
    void addOrder(const QString& orderId)
    {
        insertRow("table_List",
                  values({{"jsonTableData", QStringLiteral(R"([{"floorTableList":[{"tableId":"t-12","tableNumber":"12"}]}])")}}));
        insertRow("OrderTable", values({{"orderId", orderId}, {"sno", 42}, {"tillName", "Front"}, {"orderType", "DineIn"},
                                        {"tableUuid", "t-12"}, {"createdAt", QString::number(kCreated)}, {"orderTotal", 30.0}}));
    }
    // The item id is "item-" plus the title, which is how a test ties a line to an itemTable row,
    // for instance item-Salad to exclude it or item-Soup to give it a course. isKotPrint is left
    // out, so a new line has not been printed yet.
    QString addLine(const QString& orderId, const QString& title, int quantity, const QString& printerId = {},
                    const QString& note = {}, const QString& option = {})
    {
        const QString id = newUuid();
        insertRow("OrderItemTable", values({{"localItemId", id}, {"orderId", orderId}, {"itemUuid", "item-" + title},
                                            {"itemTitle", title}, {"quantity", quantity}, {"printerId", printerId},
                                            {"itemSpecialInstruction", note}, {"pack", "false"}, {"deleteFlag", "false"}}));
        if (!option.isEmpty())
            insertRow("ItemCustomizationTable",
                      values({{"localItemId", id}, {"optionItems", QStringLiteral(R"({"title":"%1","price":1.5})").arg(option)}}));
        return id;
    }
    // The flag is text. Tests compare with NE "true" where a line may never have been given a
    // value, and with EQ "false" where the flag must have been written back.
    QString kotPrint(const QString& lineId)
    {
        return scalar("SELECT isKotPrint FROM OrderItemTable WHERE localItemId = ?", {lineId}).toString();
    }
    // Ordering by rowid gives the order of insertion, so front() is the first job stored and
    // indexes follow the order of queueing.
    DbRows jobs() { return rows("SELECT * FROM PrintJobs ORDER BY rowid"); }

    test::ManualClock clock{kNow};
    test::TcpSink sink;
    QStringList toasts;
    // The till's print notices, toasted into `toasts`.
    PrintFailureToast notice{[this](const QString& t) { toasts << t; }, [] { return true; }};
    // Members are destroyed in reverse order of declaration: the service goes first, then the
    // queue it refers to, then the notice whose address the queue was given. Keep this order when
    // adding members.
    std::unique_ptr<PrintQueueManager> queue;
    std::unique_ptr<KitchenTicketService> service;
    KitchenContext context;
};

TEST_F(KitchenTicketTest, DineInTicketReachesTheLoopbackPrinterByteForByte)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    addOrder("order-1");
    const QString burger = addLine("order-1", "Burger", 2, "[p1]", "no salt", "Cheese");
    // Fries name no printer and fall to the default, which is also the burger's printer, so both
    // lines share one job.
    const QString fries = addLine("order-1", "Fries", 1);

    const KitchenTicketOutcome sent = await(service->sendKitchenTicket("order-1"));
    ASSERT_TRUE(sent.error.isEmpty()) << sent.error.toStdString();
    ASSERT_EQ(sent.jobIds.size(), 1);
    // Lines of an ordinary send are marked when their job is queued, before any worker has run.
    EXPECT_EQ(kotPrint(burger), "true");
    EXPECT_EQ(kotPrint(fries), "true");
    exec("UPDATE PrintJobs SET PrinterPort = ?", {sink.port()});

    // The worker is made only after the stored port has been changed, since it would otherwise
    // deliver to the port the job was queued with.
    PrintQueueWorker worker(helper(), {}, &notice);
    test::start(worker.start());
    const QString jobId = sent.jobIds.front();
    QByteArray expected;
    // With the payment stamp off, the ticket still feeds the full 240 dots of the stamp area, so
    // the header starts at the same height with or without a stamp.
    expected += feed(240);
    expected += line(styleBytes(true, 1, 2, 2), "DINE-IN");
    expected += line(styleBytes(true, 1), "Kitchen");
    expected += feed(10);
    // Labels are padded to ten columns so that the values line up: "ID" takes eight spaces,
    // "Table" five and "Created" three.
    expected += line(styleBytes(false, 0), "ID        Front-42");
    expected += line(styleBytes(false, 0), "Table     12");
    expected += line(styleBytes(false, 0), "Staff     Maya Chen");
    expected += line(styleBytes(false, 0), "Created   " + dateText(kCreated));
    expected += line(styleBytes(false, 0), "Printed   " + dateText(kNow));
    expected += feed(6) + line(styleBytes(true, 0), QByteArray(48, '-')) + feed(8);
    expected += line(styleBytes(true, 0, 2, 2), "2  Burger");
    const QByteArray bareHeading = styleBytes(true, 0);
    // Only the heading's own text is reversed. The indent before it and the line end after it use
    // the bare style, so the dark box does not stretch across them.
    const QByteArray heading = styleBytes(true, 0, 1, 1, false, true);
    expected += feed(4) + bareHeading + "      " + heading + " ADD-ONS " + bareHeading + "\n";
    // An option is put in capitals after ADD, whereas the note below keeps the case it was typed
    // in. Both are indented by six spaces.
    expected += line(styleBytes(false, 0), "      ADD CHEESE") + feed(8);
    expected += feed(4) + bareHeading + "      " + heading + " NOTE " + bareHeading + "\n";
    expected += line(styleBytes(false, 0), "      no salt") + feed(8);
    expected += feed(10);
    expected += line(styleBytes(true, 0, 2, 2), "1  Fries") + feed(10);
    // The job id closes the ticket, centred in font B. It is made when the job is queued, so the
    // expected bytes take it from the outcome.
    expected += QByteArray("\x1b\x64\x01", 3) + line(styleBytes(false, 1, 1, 1, true), jobId.toLatin1());
    expected += QByteArray(5, '\n') + QByteArray("\x1d\x56\x30", 3);

    // The byte count is awaited first and the PRINTED status second. Comparing the whole stream
    // after both also shows up anything sent beyond the expected length.
    ASSERT_TRUE(sink.waitForBytes(expected.size()));
    ASSERT_TRUE(test::waitUntil([&] { return jobs().front().value("Status").toString() == "PRINTED"; }));
    EXPECT_EQ(sink.allBytes(), expected);
    const DbRow job = jobs().front();
    EXPECT_EQ(job.value("PosOrderId").toString(), "Front-42");
    EXPECT_EQ(job.value("TableId").toString(), "t-12");
    EXPECT_EQ(job.value("KOTId").toString(), QString::number(kNow));  // the batch's punch time
    EXPECT_EQ(job.value("BytesSent").toInt(), expected.size());
    EXPECT_EQ(scalar("SELECT punchAt FROM OrderItemTable WHERE localItemId = ?", {burger}).toString(), QString::number(kNow));

    // Nothing new: no second ticket.
    const KitchenTicketOutcome again = await(service->sendKitchenTicket("order-1"));
    // Both lines are already marked, so the service has nothing to queue and the job count stays
    // at one.
    EXPECT_FALSE(again.queued);
    EXPECT_EQ(jobs().size(), 1u);
}

TEST_F(KitchenTicketTest, LinesOfTicketsThatWereNotQueuedStayUnprinted)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    addPrinter("p2", "Bar", "", false);  // no address
    addOrder("order-2");
    // A bare printer id is accepted as well as the bracketed form used for the burger above.
    const QString soup = addLine("order-2", "Soup", 1, "p1");
    const QString beer = addLine("order-2", "Beer", 1, "p2");
    const QString salad = addLine("order-2", "Salad", 1, "p1");
    insertRow("itemTable", values({{"uuid", "item-Salad"}, {"isKOTExclude", "1"}}));

    const KitchenTicketOutcome sent = await(service->sendKitchenTicket("order-2"));
    ASSERT_TRUE(sent.error.isEmpty()) << sent.error.toStdString();
    // The flags follow the fate of each line: soup is queued and marked, salad is excluded on
    // purpose and marked, beer could not be routed and stays owed.
    EXPECT_EQ(kotPrint(soup), "true");
    EXPECT_EQ(kotPrint(salad), "true");   // kept off the kitchen printers: handled
    EXPECT_NE(kotPrint(beer), "true");    // its printer has no address: picked up next time
    const DbRows stored = jobs();
    // Tickets that go nowhere still get a row, so the log accounts for all three lines: one
    // queued, one skipped for want of an address, one excluded. The first two are shown to share a
    // parent, as parts of one request.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].value("Status").toString(), "SKIPPED");
    EXPECT_EQ(stored[1].value("Remarks").toString(), "unroutable: NO_IP");
    EXPECT_EQ(stored[2].value("ErrorCode").toString(), "EXCLUDED_BY_ADMIN");
    EXPECT_EQ(stored[0].value("ParentJobId"), stored[1].value("ParentJobId"));
    EXPECT_EQ(toasts, QStringList{"KOT not printed"});  // one notice for the request

    // A second run of the same batch (the same KOT id) is suppressed and marks nothing more.
    exec("UPDATE OrderItemTable SET isKotPrint = 'false' WHERE localItemId = ?", {soup});
    const KitchenTicketOutcome twice = await(service->sendKitchenTicket("order-2"));
    ASSERT_TRUE(twice.error.isEmpty());
    // Suppression leaves the flag as the test set it. Marking the soup here would claim a print
    // that this run did not queue; the count below confirms that p1 still has its single job.
    EXPECT_EQ(kotPrint(soup), "false");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PrintJobs WHERE PrinterId = 'p1' AND Status = 'QUEUED'").toInt(), 1);
}

// A batch the back office asks for marks at once only the lines kept off the kitchen printers;
// the others count as printed once their jobs print.
TEST_F(KitchenTicketTest, ARequestedBatchMarksOnlyItsExcludedLinesAtOnce)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    addOrder("order-r");
    const QString soup = addLine("order-r", "Soup", 1, "p1");
    const QString salad = addLine("order-r", "Salad", 1, "p1");
    insertRow("itemTable", values({{"uuid", "item-Salad"}, {"isKOTExclude", "1"}}));
    // The builder takes the lines from its caller and the run names its own KOT id, so this test
    // loads the rows itself and goes past the service.
    std::vector<DbRow> lines;
    for (const DbRow& r : rows("SELECT * FROM OrderItemTable WHERE orderId = 'order-r' ORDER BY rowid"))
        lines.push_back(r);
    TicketRun run;
    run.action = PrintAction::onlineKot;
    run.orderId = "order-r";
    run.includePrinted = true;
    run.remote = true;
    run.kotId = kNow;
    KOTBuilder builder(helper(), *queue);
    const TicketRunResult result = await(builder.run(run, lines, context));
    ASSERT_TRUE(result.handedToQueue);
    // Two lines go in and one job is queued, because the salad is taken out before the queue.
    EXPECT_EQ(result.enqueued.queued.size(), 1);
    EXPECT_NE(kotPrint(soup), "true");   // waits for its job to print
    EXPECT_EQ(kotPrint(salad), "true");  // kept off the kitchen printers: handled
}

TEST_F(KitchenTicketTest, LinesAddedAfterTheClockWasSetBackStillReachTheKitchen)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    addOrder("order-b");
    // This first batch gets kNow as its id, the larger of the two ids in this test.
    addLine("order-b", "Steak", 1);
    ASSERT_TRUE(await(service->sendKitchenTicket("order-b")).queued);

    // The till's clock is set back an hour (a restart with the clock wrong, a time correction);
    // a line added now is stamped before the one already sent. Its ticket is a new batch.
    clock.setNow(kNow - 3'600'000);
    const QString wine = addLine("order-b", "Wine", 1);
    const KitchenTicketOutcome added = await(service->sendKitchenTicket("order-b"));
    ASSERT_TRUE(added.error.isEmpty()) << added.error.toStdString();
    // The new id is 1'764'996'400'000, an hour below the stored 1'765'000'000'000. It is accepted,
    // so a batch counts as a repeat because its id was already used and not because its id is
    // lower than the last one.
    ASSERT_EQ(added.jobIds.size(), 1);
    EXPECT_EQ(kotPrint(wine), "true");
    const DbRows stored = jobs();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].value("KOTId").toString(), QString::number(kNow));
    EXPECT_EQ(stored[1].value("KOTId").toString(), QString::number(kNow - 3'600'000));

    // The same batch again is still a repeat.
    exec("UPDATE OrderItemTable SET isKotPrint = 'false' WHERE localItemId = ?", {wine});
    EXPECT_EQ(await(service->sendKitchenTicket("order-b")).jobIds.size(), 0);
    EXPECT_EQ(jobs().size(), 2u);
}

// A line voided while the ticket that first sent it still waits for the printer: whatever that
// ticket comes to, the kitchen hears of the void exactly once.
TEST_F(KitchenTicketTest, AVoidMadeWhileTheFirstTicketWaitsIsAnnouncedOnceWhateverThatTicketComesTo)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    data::OrderEntryRepository entries(helper());
    // Returns a copy of the payload. The job has to exist with a payload, as neither front() nor
    // the dereference is checked; callers assert the outcome's job count first.
    const auto payloadOf = [&](const QString& jobId) {
        return *rows("SELECT Payload FROM PrintJobs WHERE JobId = ?", {jobId}).front().value("Payload").blob();
    };
    const auto statusOf = [&](const QString& jobId) {
        return scalar("SELECT Status FROM PrintJobs WHERE JobId = ?", {jobId}).toString();
    };
    // Counts each occurrence over all KOT jobs of the order, so a void announced twice within one
    // ticket would be caught as well as one spread over two tickets.
    const auto voidsOf = [&](const QString& orderId) {
        int n = 0;
        for (const DbRow& job : rows("SELECT Payload FROM PrintJobs WHERE OrderId = ? AND PrintType = 'KOT'", {orderId}))
            n += job.value("Payload").blob()->count("DELETED: Cola");
        return n;
    };

    // The first ticket prints after the void.
    addOrder("order-v1");
    const QString steak = addLine("order-v1", "Steak", 1);
    const QString cola = addLine("order-v1", "Cola", 1);
    const KitchenTicketOutcome first = await(service->sendKitchenTicket("order-v1"));
    ASSERT_EQ(first.jobIds.size(), 1);
    // The extra second gives the void a later time than the send it follows.
    clock.advance(1'000);
    ASSERT_TRUE(await(entries.markItemAsDeleted(cola, "order-v1")).ok());
    // No job is singled out here: the first ticket is the only one stored so far.
    exec("UPDATE PrintJobs SET PrinterPort = ?", {sink.port()});
    {
        // The block ends the worker's life before the next send, so the void's ticket stays in the
        // queue and can be examined there.
        PrintQueueWorker worker(helper(), {}, &notice);
        test::start(worker.start());
        ASSERT_TRUE(test::waitUntil([&] { return statusOf(first.jobIds.front()) == "PRINTED"; }));
        worker.stop();
    }
    EXPECT_EQ(kotPrint(steak), "true");
    // The first ticket was made before the void and lists the cola as an ordinary line. Its
    // printing settles the steak, but it must not settle a void that it never showed.
    EXPECT_EQ(kotPrint(cola), "false");  // its void is still owed
    clock.advance(1'000);
    const KitchenTicketOutcome voided = await(service->sendKitchenTicket("order-v1"));
    ASSERT_EQ(voided.jobIds.size(), 1);
    EXPECT_TRUE(payloadOf(voided.jobIds.front()).contains("DELETED: Cola"));
    // The steak was settled by the first ticket, so the second carries the void alone.
    EXPECT_FALSE(payloadOf(voided.jobIds.front()).contains("Steak"));
    EXPECT_EQ(kotPrint(cola), "true");

    // The void's ticket prints, then the first ticket fails: the steak is owed again, the void not.
    addOrder("order-v2");
    const QString fish = addLine("order-v2", "Fish", 1);
    const QString cola2 = addLine("order-v2", "Cola", 1);
    clock.advance(1'000);
    const KitchenTicketOutcome second = await(service->sendKitchenTicket("order-v2"));
    ASSERT_EQ(second.jobIds.size(), 1);
    clock.advance(1'000);
    // This time the void is sent while the first ticket is still queued, so two jobs of the order
    // wait at once and can end differently.
    ASSERT_TRUE(await(entries.markItemAsDeleted(cola2, "order-v2")).ok());
    const KitchenTicketOutcome secondVoid = await(service->sendKitchenTicket("order-v2"));
    ASSERT_EQ(secondVoid.jobIds.size(), 1);
    // A socket is opened just to obtain a free port and then closed, so that connecting to that
    // port is refused. The port has to be read before close().
    test::TcpSink refusing;
    ASSERT_TRUE(refusing.listen());
    exec("UPDATE PrintJobs SET PrinterPort = ? WHERE JobId = ?", {refusing.port(), second.jobIds.front()});
    refusing.close();
    // The other jobs go to the listening socket, so the void's ticket can print while the first
    // one fails.
    exec("UPDATE PrintJobs SET PrinterPort = ? WHERE JobId <> ?", {sink.port(), second.jobIds.front()});
    {
        PrintQueueWorker worker(helper(), {}, &notice);
        test::start(worker.start());
        // Each poll moves the clock a second, which lets the retry delays pass without real
        // waiting. Both end states are awaited because the flags checked below depend on both jobs
        // being finished.
        ASSERT_TRUE(test::waitUntil([&] {
            clock.advance(1'000);  // the worker's tries again
            return statusOf(second.jobIds.front()) == "FAILED" && statusOf(secondVoid.jobIds.front()) == "PRINTED";
        })) << statusOf(second.jobIds.front()).toStdString() << " " << statusOf(secondVoid.jobIds.front()).toStdString();
        worker.stop();
    }
    // Failure hands back only what the kitchen still lacks: the fish is owed again, while the
    // cola's void has already been printed by the other ticket.
    EXPECT_EQ(kotPrint(fish), "false");
    EXPECT_EQ(kotPrint(cola2), "true");
    clock.advance(1'000);
    const KitchenTicketOutcome again = await(service->sendKitchenTicket("order-v2"));
    ASSERT_EQ(again.jobIds.size(), 1);
    EXPECT_TRUE(payloadOf(again.jobIds.front()).contains("Fish"));
    // The failed ticket is counted too, but it holds the cola as an ordinary line and so adds
    // nothing. Only the void's own ticket matches, also after the fish has been sent again.
    EXPECT_EQ(voidsOf("order-v2"), 1);
}

// A placed line is voided while a send that read the order's lines before the void still makes
// its ticket (another order's line was moved in, so the send has a line to print): the ticket is
// not stored as read, which would print the void as an ordinary line and count it as sent; the
// send reads the lines again, and its one ticket carries the void and the new line.
TEST_F(KitchenTicketTest, ALineVoidedWhileItsTicketIsMadeGoesToTheKitchenAsAVoid)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    addOrder("order-r");
    const QString steak = addLine("order-r", "Steak", 1);
    const QString cola = addLine("order-r", "Cola", 1);
    // This send makes the cola known to the kitchen, which is why voiding it later calls for an
    // announcement.
    ASSERT_EQ(await(service->sendKitchenTicket("order-r")).jobIds.size(), 1);
    clock.advance(1'000);
    const QString fish = addLine("order-r", "Fish", 1);

    // The void is stored once the send has read the lines, before it reads which are printed.
    data::OrderEntryRepository entries(helper());
    // The service asks for the context after it has read the lines, so this source serves as a
    // hook into the middle of a send. The counter limits the void to the first call; the second
    // call belongs to the repeated attempt.
    int reads = 0;
    service->contextSource = [&] {
        if (++reads == 1) {
            clock.advance(1'000);
            EXPECT_TRUE(await(entries.markItemAsDeleted(cola, "order-r")).ok());
        }
        return context;
    };
    const KitchenTicketOutcome sent = await(service->sendKitchenTicket("order-r"));
    ASSERT_TRUE(sent.error.isEmpty()) << sent.error.toStdString();
    EXPECT_EQ(reads, 2) << "the ticket was made again from the lines as stored";
    const DbRows kot = rows("SELECT Payload, ItemIds FROM PrintJobs WHERE OrderId = 'order-r' ORDER BY rowid");
    // One job comes from the first send and one from the repeated attempt. The attempt with
    // outdated lines leaves no row behind.
    ASSERT_EQ(kot.size(), 2u);
    const QByteArray payload = *kot[1].value("Payload").blob();
    EXPECT_TRUE(payload.contains("DELETED: Cola")) << payload.toStdString();
    // A count of one, together with the DELETED text above, rules out a ticket that lists the cola
    // both as an ordinary line and as a void.
    EXPECT_EQ(payload.count("Cola"), 1) << "the cola goes only as a void";
    EXPECT_TRUE(payload.contains("Fish"));
    EXPECT_FALSE(payload.contains("Steak"));
    EXPECT_EQ(kotPrint(cola), "true");
    EXPECT_EQ(kotPrint(fish), "true");

    // Nor is a ticket made from a line edited meanwhile: the line stays owed as it is now.
    clock.advance(1'000);
    const QString tea = addLine("order-r", "Tea", 1);
    KOTBuilder builder(helper(), *queue);
    const std::vector<DbRow> read = await(builder.loadOrderLines("order-r"));
    // The clock has been advanced three times by a second and stands at kNow + 3'000, so a change
    // stamped kNow + 5'000 is later than the moment the tea was read with quantity 1.
    exec("UPDATE OrderItemTable SET quantity = 2, modifiedAt = ? WHERE localItemId = ?", {QString::number(kNow + 5'000), tea});
    TicketRun run;
    run.action = PrintAction::cartUpdateOrder;
    run.orderId = "order-r";
    // The builder gets the outdated copy. It reports linesChanged and queues nothing, leaving it
    // to the caller to read the lines again, as the service did above.
    const TicketRunResult stale = await(builder.run(run, read, context));
    EXPECT_TRUE(stale.linesChanged);
    EXPECT_FALSE(stale.handedToQueue);
    // Still the two jobs from before, so the refused run stored nothing, and the tea remains
    // unmarked for a later send.
    EXPECT_EQ(jobs().size(), 2u);
    EXPECT_NE(kotPrint(tea), "true");
}

TEST_F(KitchenTicketTest, ReprintIsMarkedDuplicateAndChangesNoLine)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    addOrder("order-3");
    const QString soup = addLine("order-3", "Soup", 1);
    ASSERT_TRUE(await(service->sendKitchenTicket("order-3")).queued);
    // The order screen now shows another guest's order: the reprint keeps to this order's own row.
    context.customerName = "Other Guest";
    context.mobileNumber = "0400111222";
    context.deliveryProviderName = "Rider Co";
    // The time given equals the id of the first batch and the clock has not moved, yet the reprint
    // is queued: the suppression of repeats does not hold back a reprint.
    const KitchenTicketOutcome again = await(service->reprintKitchenTicket("order-3", kNow));
    ASSERT_EQ(again.jobIds.size(), 1);
    const DbRow reprint = rows("SELECT * FROM PrintJobs WHERE JobId = ?", {again.jobIds.front()}).front();
    EXPECT_TRUE(reprint.value("Payload").blob()->contains("DUPLICATE KOT"));
    for (const char* screenValue : {"Other Guest", "0400111222", "Rider Co"})
        EXPECT_FALSE(reprint.value("Payload").blob()->contains(screenValue)) << screenValue;
    EXPECT_EQ(reprint.value("ActionType").toString(), "SETTLEMENT_DUPLICATE_KOT");
    EXPECT_EQ(kotPrint(soup), "true");

    // A stored job reprinted from the log gains the banner in front, once.
    const QString first = jobs().front().value("JobId").toString();
    // This path starts from a stored job rather than from the order's lines, so the banner is put
    // in front of the payload that was already there.
    const ReprintOutcome fromLog = await(queue->reprintKotJob(first));
    ASSERT_TRUE(fromLog.jobId);
    const QByteArray payload = *rows("SELECT Payload FROM PrintJobs WHERE JobId = ?", {*fromLog.jobId}).front().value("Payload").blob();
    EXPECT_TRUE(payload.startsWith(styleBytes(true, 1) + "DUPLICATE KOT\n"));
    EXPECT_TRUE(payloadHasDuplicateKotBanner(payload));
    // Adding the banner to a payload that has one returns it unchanged, so reprinting a reprint
    // does not stack banners.
    EXPECT_EQ(withDuplicateKotBanner(payload), payload);
    // An unknown job id comes back as a refusal in the outcome.
    EXPECT_EQ(await(queue->reprintKotJob("missing")).refusal, ReprintRefusal::notFound);
}

// Each job keeps what asked for it: the order screen's pay and save, and none for a ticket no
// action asked for (the voids printed on closing the order screen, a pre-paid order once paid).
TEST_F(KitchenTicketTest, AJobKeepsTheActionThatAskedForItAndNoneWhenNoActionDid)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    struct Case {
        const char* order;
        std::optional<PrintAction> action;
        const char* stored;  // nullptr: no action stored
    };
    // The clock stands still, so the three sends use the same time. Each case has an order of its
    // own, as a second batch with the same id on one order would be suppressed.
    for (const Case& c : {Case{"order-pay", PrintAction::cartPlaceOrder, "CART_PLACE_ORDER"},
                          Case{"order-save", PrintAction::cartUpdateOrder, "CART_UPDATE_ORDER"},
                          Case{"order-none", std::nullopt, nullptr}}) {
        addOrder(c.order);
        addLine(c.order, "Soup", 1);
        const KitchenTicketOutcome sent = await(service->sendKitchenTicket(c.order, c.action));
        ASSERT_EQ(sent.jobIds.size(), 1) << c.order;
        const DbValue stored = rows("SELECT ActionType FROM PrintJobs WHERE JobId = ?", {sent.jobIds.front()}).front().value("ActionType");
        // A missing action is checked as a null column, which an empty text would not satisfy.
        if (c.stored)
            EXPECT_EQ(stored.toString(), QString::fromLatin1(c.stored)) << c.order;
        else
            EXPECT_TRUE(stored.isNull()) << c.order << " stored " << stored.toString().toStdString();
    }
}

TEST_F(KitchenTicketTest, OrderDeletedTicketListsOnlyWhatTheKitchenKnows)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    addOrder("order-4");
    const QString cooked = addLine("order-4", "Steak", 1);
    // Sending the steak first marks it as known to the kitchen; the line added afterwards is never
    // sent and has to stay off the deletion ticket.
    ASSERT_TRUE(await(service->sendKitchenTicket("order-4")).queued);
    addLine("order-4", "Never sent", 1);  // the kitchen never saw it
    context.kotEnabled = true;
    context.autoPrintKot = true;
    // Moving the clock gives the deletion ticket a different time from the first send, so it is
    // not taken for a repeat.
    clock.advance(1000);
    const KitchenTicketOutcome deleted = await(service->printOrderDeletedTicket("order-4"));
    ASSERT_EQ(deleted.jobIds.size(), 1);
    const QByteArray payload = *rows("SELECT Payload FROM PrintJobs WHERE JobId = ?", {deleted.jobIds.front()}).front().value("Payload").blob();
    EXPECT_TRUE(payload.contains("ORDER DELETED"));
    EXPECT_TRUE(payload.contains("DELETED: Steak"));
    EXPECT_FALSE(payload.contains("Never sent"));
    EXPECT_EQ(kotPrint(cooked), "true");

    context.autoPrintKot = false;
    // Automatic printing alone is switched off here, with kotEnabled still true, and that is
    // enough to queue no ticket.
    EXPECT_TRUE(await(service->printOrderDeletedTicket("order-4")).jobIds.isEmpty());
}

TEST_F(KitchenTicketTest, PaymentStampShowsOnlyAStateThatWasRead)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    addOrder("order-5");
    addLine("order-5", "Tea", 1);
    insertRow("OrderBillSettlement", values({{"orderId", "order-5"}, {"amount", 30.0}}));
    context.showPaymentStamp = true;
    ASSERT_TRUE(await(service->sendKitchenTicket("order-5")).queued);
    const QByteArray payload = *jobs().front().value("Payload").blob();
    // The stamp of a paid order, as a raster at the left of the 240-dot stamp area.
    const QImage band = KotStamp::band(KotPaymentStatus::paid);
    QByteArray stamp;
    // Blank feed, stamp and closing feed add up to the 240 dots of the area. A band 100 dots high
    // would be preceded by 116 and followed by 24. A band of 216 dots or more gets no leading feed
    // command.
    if (216 - band.height() > 0)
        stamp += feed(216 - band.height());
    stamp += EscPosGenerator().imageRaster(band, PosAlign::left) + feed(24);
    EXPECT_TRUE(payload.startsWith(stamp));
    // The raster for an unpaid order is looked for as well, so a ticket carrying two stamps would
    // not pass.
    EXPECT_FALSE(payload.contains(EscPosGenerator().imageRaster(KotStamp::band(KotPaymentStatus::unpaid), PosAlign::left)));

    // A payment state that cannot be read prints no stamp at all.
    KotEncodeInput in;
    ReceiptOptions none;
    // The input keeps just a pointer to the receipt, so the receipt has to live until
    // printKOTFunction returns.
    const ReceiptWidget receipt("Maya", "", false, {}, "7", 0, 0, 0, "", {}, "", "", "", "", "k", "", "", {}, "", none);
    in.receipt = &receipt;
    // The stamp is asked for while no payment state is filled in, which is how a state that could
    // not be read reaches the encoder.
    in.showPaymentStamp = true;
    in.printedAt = QDateTime::fromMSecsSinceEpoch(kNow);
    const QByteArray bare = KOTBuilder::printKOTFunction(in);
    EXPECT_FALSE(bare.contains("PAID"));
}

// A local order's status comes from its successful settlements against what its live lines come
// to: the order's own payment status text does not make it paid, and settlements that cannot be
// read count as nothing paid.
TEST_F(KitchenTicketTest, ALocalOrdersPaymentStatusComesFromItsSettlements)
{
    // The two small amounts mark the edge of what counts as paid: 0.004 is still nothing and 0.01
    // is a part payment. The full case adds two settlements, 20.0 and 10.0, to reach 30.0. The
    // Completed cases give the same answers as their settlements alone would.
    const struct {
        const char* what;
        std::vector<double> settlements;
        const char* paymentStatus;
        KotPaymentStatus expected;
    } cases[] = {
        {"no settlement", {}, "Pending", KotPaymentStatus::unpaid},
        {"a settlement of 0.004", {0.004}, "Pending", KotPaymentStatus::unpaid},
        {"a settlement of 0.01", {0.01}, "Pending", KotPaymentStatus::partialPaid},
        {"the total covered", {20.0, 10.0}, "Pending", KotPaymentStatus::paid},
        {"a status text of Completed, nothing paid", {}, "Completed", KotPaymentStatus::unpaid},
        {"a status text of Completed, part paid", {5.0}, "Completed", KotPaymentStatus::partialPaid},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("order-s%1").arg(++n);
        insertRow("OrderTable", values({{"orderId", id}, {"orderTotal", 30.0}, {"paymentStatus", c.paymentStatus}}));
        // One live line of 30.0 times 1 sets what has to be covered, equal to the order's stored
        // total.
        insertRow("OrderItemTable", values({{"localItemId", id + QStringLiteral("-1")}, {"orderId", id}, {"itemPrice", 30.0},
                                            {"quantity", 1}, {"deleteFlag", "false"}}));
        for (double amount : c.settlements)
            insertRow("OrderBillSettlement", values({{"orderId", id}, {"amount", amount}, {"paymentStatus", "Success"}}));
        EXPECT_EQ(await(paymentStatusForLocalOrder(helper(), id)), std::optional<KotPaymentStatus>(c.expected)) << c.what;
    }
    // An empty order id gives unpaid, not an absent status.
    EXPECT_EQ(await(paymentStatusForLocalOrder(helper(), QString())), std::optional<KotPaymentStatus>(KotPaymentStatus::unpaid));
    // Dropping the table comes last because the checks above depend on it.
    exec("DROP TABLE OrderBillSettlement");
    // order-s4 is the fourth case, found paid a moment ago with 20.0 plus 10.0. The same order now
    // counts as unpaid, so the change comes from the unreadable settlements.
    EXPECT_EQ(await(paymentStatusForLocalOrder(helper(), QStringLiteral("order-s4"))),
              std::optional<KotPaymentStatus>(KotPaymentStatus::unpaid))
        << "unreadable settlements: nothing paid";
}

TEST_F(KitchenTicketTest, ItemsPrintCourseByCourseUnderTheirTitles)
{
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    addOrder("order-6");
    // Mains are stored first but sort second, so a ticket in order of insertion would put them
    // ahead of the starters and fail.
    insertRow("MenuStructure", values({{"uuid", "c-main"}, {"title", "Mains"}, {"sortOrder", 2}}));
    insertRow("MenuStructure", values({{"uuid", "c-start"}, {"title", "Starters"}, {"sortOrder", 1}}));
    insertRow("itemTable", values({{"uuid", "item-Steak"}, {"courseUuid", "c-main"}}));
    insertRow("itemTable", values({{"uuid", "item-Soup"}, {"courseUuid", "c-start"}}));
    insertRow("itemTable", values({{"uuid", "item-Wings"}, {"courseUuid", "c-start"}}));
    // The lines are added out of course order, with the two starters last, so sorting has to move
    // them. Within a course they keep the order in which they were added: soup, then wings.
    addLine("order-6", "Steak", 1);
    addLine("order-6", "Bread", 1);  // no course: last
    addLine("order-6", "Soup", 1);
    addLine("order-6", "Wings", 1);
    ASSERT_TRUE(await(service->sendKitchenTicket("order-6")).queued);
    const QByteArray payload = *jobs().front().value("Payload").blob();

    const QByteArray divider = styleBytes(true, 0);
    auto item = [](const char* title) { return line(styleBytes(true, 0, 2, 2), QByteArray("1  ") + title); };
    // Each course opens with its title set in a divider 48 columns wide. The bread has no course,
    // so its group opens with a plain row of dashes and closes the ticket.
    const std::vector<QByteArray> order = {
        feed(6) + line(divider, KotLayout::divider("Starters", 48).toLatin1()) + feed(8),
        item("Soup"),
        item("Wings"),
        feed(6) + line(divider, KotLayout::divider("Mains", 48).toLatin1()) + feed(8),
        item("Steak"),
        feed(6) + line(divider, QByteArray(48, '-')) + feed(8),
        item("Bread"),
    };
    // Each part is searched for from the end of the one before, which checks the order as well as
    // the presence. A part that is missing gives -1, below `at`, and stops the test.
    qsizetype at = 0;
    for (const QByteArray& part : order) {
        const qsizetype found = payload.indexOf(part, at);
        ASSERT_GE(found, at) << part.toStdString();
        at = found + part.size();
    }
    EXPECT_EQ(payload.count("Starters"), 1);  // one group for the two starters
}

TEST_F(KitchenTicketTest, AReprintOfAHistoryOrderTakesItsHeaderFromTheHistoryCopy)
{
    using records::orderdetail::OrderDetailModel;
    addPrinter("p1", "Kitchen", "127.0.0.1", true);
    context.showPaymentStamp = true;
    // These rows exist in memory only and the order has no row in OrderTable, so header and stamp
    // have to come from the model handed over. The lines are already flagged as printed, and a
    // reprint includes them all the same.
    auto lineRow = [](const QString& title) {
        DbRow row;
        row.set("localItemId", newUuid());
        row.set("itemUuid", "item-" + title);
        row.set("itemTitle", title);
        row.set("quantity", qint64(1));
        row.set("isKotPrint", "true");
        return row;
    };
    // The till's floor plan: a copy that names its table only by its id shows the table's number.
    insertRow("table_List", values({{"jsonTableData", R"([{"floorTableList":[{"tableId":"t-2","tableNumber":"2"}]}])"}}));
    // tableUuid stands last and has a default, so cases that name their table by title can leave
    // it out.
    struct Case {
        QString tableTitle;
        QString token;
        QString paymentStatus;
        nlohmann::ordered_json settlements;
        KotPaymentStatus stamp;
        QStringList present;
        QStringList absent;
        QString tableUuid = {};
    };
    // "Table Name" and "Default" are taken as no table at all, and a token of one space as no
    // token. A table id is looked up in the floor plan: t-2 prints as 2, while t-404 is not there
    // and prints no table line. Unlike for a local order, a payment status of completed is enough
    // for the paid stamp. The settlement amount "5.5" is given as text and still counts as a part
    // payment.
    const std::vector<Case> cases = {
        {"Patio 4", "", "completed", nullptr, KotPaymentStatus::paid, {"Table     Patio 4", "Customer  Lee | 021 555"}, {"Token"}},
        {"Table Name", " ", "", nlohmann::ordered_json::parse(R"([{"amount":"5.5"}])"), KotPaymentStatus::partialPaid, {},
         {"Table ", "Token"}},
        {"Default", "T9", "", nullptr, KotPaymentStatus::unpaid, {"Token     T9"}, {"Table "}},
        {"", "", "completed", nullptr, KotPaymentStatus::paid, {"Table     2"}, {"Token"}, "t-2"},
        {"", "", "completed", nullptr, KotPaymentStatus::paid, {}, {"Table ", "Token"}, "t-404"},
    };
    // The five rounds use the same order id and the same time, and each one still has to queue its
    // job.
    for (const Case& c : cases) {
        OrderDetailModel order;
        order.posOrderId = "77";
        records::common::Detail device;
        device.parentTitle = "Bar Till";
        order.posDeviceDetail = device;
        order.orderType = "DineIn";
        records::common::Detail table;
        table.parentTitle = c.tableTitle;
        order.tableDetail = table;
        order.tokenNumber = c.token;
        if (!c.tableUuid.isEmpty())
            order.tableUuid = c.tableUuid;
        order.paymentStatus = c.paymentStatus;
        order.orderBillSettlementList = c.settlements;
        order.customerName = "Lee";
        // The mobile number comes from the customer detail and is joined to the name with a bar,
        // giving "Lee | 021 555" in the first case.
        order.customerDetail = nlohmann::ordered_json{{"mobile", "021 555"}};
        std::vector<DbRow> lines{lineRow("Soup")};
        const KitchenTicketOutcome outcome =
            await(service->reprintLines("srv-77", lines, kNow, PrintAction::historyKot, order));
        ASSERT_EQ(outcome.jobIds.size(), 1) << outcome.error.toStdString();
        const DbRow job = rows("SELECT * FROM PrintJobs WHERE JobId = ?", {outcome.jobIds.front()}).front();
        const QByteArray payload = *job.value("Payload").blob();
        EXPECT_TRUE(payload.contains("DUPLICATE KOT"));
        // The printed id joins the device title and the order's own number from the history copy;
        // the id passed to reprintLines, srv-77, is not what shows.
        EXPECT_TRUE(payload.contains("ID        Bar Till-77")) << c.tableTitle.toStdString();
        for (const QString& p : c.present)
            EXPECT_TRUE(payload.contains(p.toUtf8())) << c.tableTitle.toStdString() << ": " << p.toStdString();
        // "Table " is searched for with its trailing space, the padding that follows the label, so
        // it stands for a header line of any table.
        for (const QString& a : c.absent)
            EXPECT_FALSE(payload.contains(a.toUtf8())) << c.tableTitle.toStdString() << ": " << a.toStdString();
        // The three stamps are tried in turn and each must be present exactly when it is the
        // expected one, which also rules out a second stamp on the ticket.
        for (KotPaymentStatus status : {KotPaymentStatus::paid, KotPaymentStatus::partialPaid, KotPaymentStatus::unpaid})
            EXPECT_EQ(payload.contains(EscPosGenerator().imageRaster(KotStamp::band(status), PosAlign::left)),
                      status == c.stamp)
                << c.tableTitle.toStdString() << ": " << kotPaymentLabel(status).toStdString();
        // The action passed in is stored with the job, so a reprint from history can be told from
        // the settlement reprint, which is stored as SETTLEMENT_DUPLICATE_KOT.
        EXPECT_EQ(job.value("ActionType").toString(), "HISTORY_KOT");
        EXPECT_EQ(job.value("KOTId").toString(), QString::number(kNow));
    }
}

}  // namespace
}  // namespace tabrune::testing
