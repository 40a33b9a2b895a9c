/*
 * Feeds kitchen display messages to OrderUpdateReceiver::processOrder() and checks what they
 * change in the till's order and line tables. A message names the order by the till's own id and
 * one line by its local id; the receiver sets that line's bumped mark and marks the order ready
 * once none of its remaining lines is waiting. Malformed messages must come back with an error and
 * leave the rows alone. The last test listens on the platform channel to check that repeated
 * refusals are not reported again and again.
 */
#include "tables_fixture.h"

#include "core/errors/peer_input_reports.h"
#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"
#include "features/tables/order_update_receiver.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

// Builds a message as the display sends it. The line record is JSON carried as text inside the
// outer JSON, hence the dump(). An empty posId is left out altogether, so bump("", ...) stands for
// a message without the field, while blanks are sent as they are.
Json bump(const std::string& posId, const std::string& serverId, const std::string& line, bool bumped)
{
    Json message{{"orderId", serverId}, {"tokenNumber", 7}};
    if (!posId.empty())
        message["posId"] = posId;
    message["itemDetailsJson"] = Json{{"localItemId", line}, {"bumped", bumped}, {"title", "Soup"}}.dump();
    return message;
}

}  // namespace

TEST_F(TablesFixture, KitchenBumpsAreKeyedByTheTillsOwnOrderId)
{
    // Two orders not uploaded yet: both have an empty back-office id.
    insertOrder(QStringLiteral("a"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("1"), QString());
    insertOrder(QStringLiteral("b"), QStringLiteral("t2"), QStringLiteral("Preparing"), QStringLiteral("1"), QString());
    insertLine(QStringLiteral("a"), QStringLiteral("a1"));
    insertLine(QStringLiteral("a"), QStringLiteral("a2"));
    insertLine(QStringLiteral("b"), QStringLiteral("b1"));
    const QString ready = QStringLiteral("SELECT orderStatusViaKDS FROM OrderTable WHERE orderId = ?");

    // Order a holds two lines. After a1 one of two is bumped, so the order is not ready; the
    // second message for a2 completes it.
    auto out = QCoro::waitFor(OrderUpdateReceiver::processOrder(bump("a", "", "a1", true)));
    EXPECT_TRUE(out.applied);
    EXPECT_EQ(out.linesChanged, 1);
    EXPECT_FALSE(out.orderReady);
    out = QCoro::waitFor(OrderUpdateReceiver::processOrder(bump("a", "", "a2", true)));
    EXPECT_TRUE(out.orderReady);
    EXPECT_EQ(cell(ready, {QStringLiteral("a")}).toString(), QStringLiteral("true"));
    EXPECT_NE(cell(ready, {QStringLiteral("b")}).toString(), QStringLiteral("true"));  // never the other offline order

    // Un-bumping a line leaves the order mark alone.
    out = QCoro::waitFor(OrderUpdateReceiver::processOrder(bump("a", "", "a1", false)));
    // The line goes back to false while the order keeps its ready mark, so the mark is not worked
    // out again on an un-bump.
    EXPECT_EQ(cell(QStringLiteral("SELECT itemBumped FROM OrderItemTable WHERE localItemId = 'a1'")).toString(),
              QStringLiteral("false"));
    EXPECT_EQ(cell(ready, {QStringLiteral("a")}).toString(), QStringLiteral("true"));
}

TEST_F(TablesFixture, AnOrderIsReadyWhenTheLastBumpNamesALineTheTillNoLongerHolds)
{
    insertOrder(QStringLiteral("a"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("1"), QString());
    insertLine(QStringLiteral("a"), QStringLiteral("a1"));
    insertLine(QStringLiteral("a"), QStringLiteral("a2"));
    const QString ready = QStringLiteral("SELECT orderStatusViaKDS FROM OrderTable WHERE orderId = ?");
    auto out = QCoro::waitFor(OrderUpdateReceiver::processOrder(bump("a", "", "a1", true)));
    EXPECT_FALSE(out.orderReady);
    // Staff removed the second line after it reached the kitchen; the display bumps it last.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(
                                   QStringLiteral("DELETE FROM OrderItemTable WHERE localItemId = 'a2'")))
                    .ok());
    out = QCoro::waitFor(OrderUpdateReceiver::processOrder(bump("a", "", "a2", true)));
    // No row matched a2, yet the order became ready: readiness is judged on the lines still
    // stored, and a1, the one that is left, was bumped earlier.
    EXPECT_EQ(out.linesChanged, 0);
    EXPECT_TRUE(out.orderReady);
    EXPECT_EQ(cell(ready, {QStringLiteral("a")}).toString(), QStringLiteral("true"));
    // An order that is not on this till is never marked.
    out = QCoro::waitFor(OrderUpdateReceiver::processOrder(bump("elsewhere", "", "a1", true)));
    EXPECT_FALSE(out.orderReady);
}

TEST_F(TablesFixture, KitchenMessagesWithoutTheTillsOrderIdOrALineAreRefused)
{
    insertOrder(QStringLiteral("a"), QStringLiteral("t1"), QStringLiteral("Preparing"));
    insertLine(QStringLiteral("a"), QStringLiteral("a1"));
    // Each message lacks something the receiver needs or carries it in the wrong type. The second
    // has a usable back-office id beside a blank posId and is still refused, so there is no
    // falling back to that id.
    const Json refused[] = {
        bump("", "", "a1", true),
        bump("   ", "server-1", "a1", true),
        Json{{"posId", "a"}, {"itemDetailsJson", "not json"}},
        Json{{"posId", "a"}, {"itemDetailsJson", "[1]"}},
        Json{{"posId", "a"}},
        bump("a", "", "", true),
        // A line that does not read as the display's line record changes nothing: a done mark
        // sent as text is no done mark.
        Json{{"posId", "a"}, {"itemDetailsJson", R"({"localItemId":"a1","bumped":"true"})"}},
        Json{{"posId", "a"}, {"itemDetailsJson", R"({"localItemId":7,"bumped":true})"}},
        // Order ids that are not texts.
        Json{{"orderId", 5}, {"posId", "a"}, {"itemDetailsJson", R"({"localItemId":"a1","bumped":true})"}},
        Json{{"posId", 12}, {"itemDetailsJson", R"({"localItemId":"a1","bumped":true})"}},
    };
    for (const Json& message : refused) {
        const auto out = QCoro::waitFor(OrderUpdateReceiver::processOrder(message));
        EXPECT_FALSE(out.applied) << message.dump();
        EXPECT_FALSE(out.error.isEmpty()) << message.dump();
    }
    // There is a single line in the table, so the query needs no condition. It must still read
    // false after the whole list.
    EXPECT_EQ(cell(QStringLiteral("SELECT itemBumped FROM OrderItemTable")).toString(), QStringLiteral("false"));
    // A line of an order that is not on this till changes nothing.
    const auto out = QCoro::waitFor(OrderUpdateReceiver::processOrder(bump("elsewhere", "", "a1", true)));
    // Line a1 exists, but under order a. The line id alone is not enough; the order id has to
    // match too.
    EXPECT_EQ(out.linesChanged, 0);
}

TEST_F(TablesFixture, AKitchenMessageRefusedAgainAndAgainIsReportedOnce)
{
    QList<QVariantMap> reports;
    // Stands in for the platform side and collects the recordError calls. The handler writes to a
    // local list by reference, so it has to be removed before this test returns.
    PlatformChannels::instance().setMethodHandler(
        QString::fromLatin1(channels::kPushCore), [&reports](const QString& method, const QVariant& arguments, engine::ReplyFn reply) {
            if (method == QLatin1String("recordError"))
                reports << arguments.toMap();
            reply(engine::ChannelReply::success());
        });
    // The memory of what was already reported is shared by the process. It is cleared here so an
    // earlier test cannot have used up a report, and again at the end for the tests that follow.
    PeerInputReports::forgetForTests();
    // All 1000 messages fail for the same reason, a missing posId, and give one report. The
    // message after the loop has a posId but no line details, which is a second kind, so two
    // reports are expected.
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(QCoro::waitFor(OrderUpdateReceiver::processOrder(Json{{"orderId", "s"}})).applied);
    EXPECT_FALSE(QCoro::waitFor(OrderUpdateReceiver::processOrder(Json{{"posId", "a"}})).applied);  // another kind
    // Lets events still queued be handled while the handler is in place.
    QCoreApplication::processEvents();
    PlatformChannels::instance().removeMethodHandler(QString::fromLatin1(channels::kPushCore));
    PeerInputReports::forgetForTests();
    ASSERT_EQ(reports.size(), 2);
    for (const QVariantMap& r : reports) {
        EXPECT_EQ(r.value(QStringLiteral("severity")).toString(), QStringLiteral("ErrorSeverity.recoverable"));
        EXPECT_EQ(r.value(QStringLiteral("reason")).toString(), QStringLiteral("TabsScreen.processOrder"));
    }
}
