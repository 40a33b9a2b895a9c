#include "core/session/session.h"
#include "features/logs/firebase_log_screen.h"
#include "features/logs/logs_screen.h"
#include "features/logs/order_outbox_screen.h"
#include "features/logs/order_sync_log_screen.h"
#include "support/async_helpers.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace tabrune;
using namespace tabrune::logs;
using records::logs::OrderStuckStatus;
using records::logs::OrderSyncFailureKind;
using records::logs::OrderSyncFailureLog;

class LogsScreens : public ::testing::Test {
protected:
    void TearDown() override { Session::instance().resetForTests(); }
};

QStringList tabKeys(LogsScreen& hub)
{
    QStringList keys;
    for (auto* button : hub.findChildren<QPushButton*>())
        if (button->objectName().startsWith(QLatin1String("logs-tab-")))
            keys << button->objectName().mid(9);
    return keys;
}

TEST_F(LogsScreens, TheHubOffersEveryLogOnAnOrdinaryTillAndFiveOnACaptainTill)
{
    int built = 0;
    auto screenFor = [&built](LogTab tab) -> QWidget* {
        ++built;
        auto* page = new QLabel(logTabLabel(tab));
        return page;
    };
    {
        LogsScreen hub(screenFor);
        EXPECT_EQ(tabKeys(hub), (QStringList{"account", "cashUp", "firebase", "kds", "orderSync", "orderOutbox", "payment",
                                             "printer", "refund"}));
        EXPECT_EQ(hub.selected(), LogTab::account);
    }
    Session::instance().tillDevice = QStringLiteral("NoSettlement");  // any letter case
    LogsScreen hub(screenFor);
    EXPECT_EQ(tabKeys(hub), (QStringList{"firebase", "kds", "orderSync", "orderOutbox", "refund"}));
    EXPECT_EQ(hub.selected(), LogTab::firebase);

    // Choosing a tab builds its screen afresh; choosing the selected tab again does nothing.
    const int before = built;
    hub.findChild<QPushButton*>(QStringLiteral("logs-tab-orderSync"))->click();
    hub.findChild<QPushButton*>(QStringLiteral("logs-tab-orderSync"))->click();
    EXPECT_EQ(built, before + 1);
    EXPECT_EQ(static_cast<QLabel*>(hub.tabScreen())->text(), "Order Sync Log");
    hub.findChild<QPushButton*>(QStringLiteral("logs-tab-firebase"))->click();
    hub.findChild<QPushButton*>(QStringLiteral("logs-tab-orderSync"))->click();
    EXPECT_EQ(built, before + 3);
}

// A log of `total` entries served 100 at a time, recording what each page asked for.
struct PagedLog {
    int total = 250;
    QStringList asked;
    OrderSyncLogSource source()
    {
        OrderSyncLogSource s;
        s.page = [this](QString search, std::optional<OrderStuckStatus> status,
                        int offset) -> QCoro::Task<std::vector<OrderSyncFailureLog>> {
            asked << QStringLiteral("%1|%2|%3").arg(search).arg(status ? records::wireText(*status) : QStringLiteral("all")).arg(offset);
            std::vector<OrderSyncFailureLog> page;
            for (int i = offset; i < std::min(total, offset + 100); ++i) {
                OrderSyncFailureLog l;
                l.logId = QString::number(i);
                l.localOrderId = QStringLiteral("L%1").arg(i);
                page.push_back(l);
            }
            co_return page;
        };
        s.counts = []() -> QCoro::Task<std::pair<qint64, qint64>> { co_return std::make_pair(qint64(7), qint64(3)); };
        return s;
    }
};

TEST_F(LogsScreens, TheOrderSyncLogPagesAHundredAtATimeAndFiltersFromTheStart)
{
    PagedLog log;
    OrderSyncLogScreen screen(log.source());
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    EXPECT_EQ(screen.rows().size(), 100u);
    EXPECT_TRUE(screen.hasMore());
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("counts"))->text(), "7 stuck · 3 not synced");
    QCoro::waitFor(screen.loadMore());
    QCoro::waitFor(screen.loadMore());
    EXPECT_EQ(screen.rows().size(), 250u);
    EXPECT_FALSE(screen.hasMore());
    QCoro::waitFor(screen.loadMore());  // nothing more is asked
    EXPECT_EQ(log.asked, (QStringList{"|all|0", "|all|100", "|all|200"}));

    screen.setStatusFilter(OrderStuckStatus::pending);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    screen.setSearch(QStringLiteral("  L1 "));
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading(); }));
    screen.setSearch(QStringLiteral("L1"));  // the same search after trimming: no new load
    EXPECT_EQ(log.asked.mid(3), (QStringList{"|PENDING|0", "L1|PENDING|0"}));
    EXPECT_EQ(screen.rows().size(), 100u);
    EXPECT_EQ(screen.list()->count(), 100);
}

TEST_F(LogsScreens, TheCopiedTextOfAnEntryLeavesOutWhatItDoesNotHave)
{
    OrderSyncFailureLog l;
    l.failureKind = OrderSyncFailureKind::conflict;
    l.reason = QStringLiteral("Conflict");
    l.orderTotal = 7;
    l.localOrderId = QStringLiteral("L1");
    const QString text = OrderSyncLogScreen::copyText(l);
    EXPECT_TRUE(text.startsWith(QLatin1String("Failure: Sync conflict\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Total: 7.0")));
    EXPECT_FALSE(text.contains(QLatin1String("Server order")));
    EXPECT_TRUE(text.contains(QStringLiteral("First failed: —")));
    l.errorCode = 11;
    EXPECT_TRUE(OrderSyncLogScreen::copyText(l).startsWith(QLatin1String("Failure: Sync conflict (code 11)")));
}

DbRow row(const char* id, const char* server, const char* sno, const char* status, const char* kind)
{
    DbRow r;
    r.set("orderId", DbValue(QString::fromLatin1(id)));
    r.set("orderId1", DbValue(QString::fromLatin1(server)));
    r.set("sno", DbValue(QString::fromLatin1(sno)));
    r.set("orderStatus", DbValue(QString::fromLatin1(status)));
    r.set("pendingKind", DbValue(QString::fromLatin1(kind)));
    return r;
}

TEST_F(LogsScreens, TheOutboxSaysWhyEachOrderWaits)
{
    OrderOutboxSource source;
    source.rows = []() -> QCoro::Task<DbRows> {
        co_return DbRows{row("L1", "null", "12", "Delivered", "finished"), row("L2", "BO-2", "", "Placed", "open"),
                         row("L3", "", "", "CancelByPos", "finished"), row("L4", "", "4", "Delivered", "finished"),
                         row("L5", "", "", "Delivered", "finished")};
    };
    source.failures = []() -> QCoro::Task<QHash<QString, data::PendingFailure>> {
        QHash<QString, data::PendingFailure> f;
        f.insert(QStringLiteral("L4"), data::PendingFailure{OrderSyncFailureKind::transport, 1, 5});
        f.insert(QStringLiteral("L5"), data::PendingFailure{OrderSyncFailureKind::transport, 3, 5});
        f.insert(QStringLiteral("L2"), data::PendingFailure{OrderSyncFailureKind::rejected, 2, 5});
        co_return f;
    };
    source.tillName = [] { return QStringLiteral("Front"); };
    OrderOutboxScreen screen(source);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.loading() && screen.rowCount() == 5; }));
    struct Case {
        int index;
        const char* label;
        const char* state;
    };
    const Case cases[] = {
        {0, "Front-12", "Settled"},
        {1, "BO-2", "Refused: Rejected by server"},
        {2, "L3", "Cancelled"},
        {3, "Front-4", "Retrying (1 attempt)"},
        {4, "L5", "Retrying (3 attempts)"},
    };
    const DbRows rows = QCoro::waitFor(source.rows());
    for (const Case& c : cases) {
        EXPECT_EQ(screen.orderLabel(rows[c.index]), QLatin1String(c.label)) << c.index;
        EXPECT_EQ(screen.stateLabel(rows[c.index]), QLatin1String(c.state)) << c.index;
    }
    EXPECT_EQ(screen.list()->count(), 5);
}

TEST_F(LogsScreens, TheEventLogCountsWhatArrivedInTheLastDay)
{
    FirebaseLogScreen empty([]() -> QCoro::Task<std::vector<data::EventLogEntry>> { co_return {}; });
    ASSERT_TRUE(test::waitUntil([&] { return !empty.loading(); }));
    EXPECT_EQ(empty.rowCount(), 0);
    FirebaseLogScreen three([]() -> QCoro::Task<std::vector<data::EventLogEntry>> {
        co_return std::vector<data::EventLogEntry>{{"a", "X", 1, false}, {"b", "Y", 2, true}, {"c", "Z", 3, false}};
    });
    ASSERT_TRUE(test::waitUntil([&] { return !three.loading(); }));
    bool counted = false;
    for (auto* label : three.findChildren<QLabel*>())
        counted = counted || label->text() == QLatin1String("3 events in the last 24 hours");
    EXPECT_TRUE(counted);
}

}  // namespace
