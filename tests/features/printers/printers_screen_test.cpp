// The "Printers & KDS" screen against a real database: the stored printers as rows, its tabs,
// and the kitchen displays with their send counts from the send log.

#include "core/di/container.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/printer_health_repository.h"
#include "data/repositories/repository_fixtures.h"
#include "features/kds_log/kds_send_log.h"
#include "features/cart/menu_list_controller.h"
#include "features/printers/kds_devices_tab.h"
#include "features/printers/printers_screen.h"
#include "support/async_helpers.h"
#include "shared/ui/dialog_route.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <atomic>
#include <future>
#include "support/stored_printers.h"

namespace tabrune::testing {
namespace {

using namespace printers;
using records::print::PrinterModel;

class PrintersScreenTest : public RepositoryTest {};

TEST_F(PrintersScreenTest, RowsFollowTheStoredPrintersAndTheTabsSwitchPages)
{
    std::vector<PrinterModel> stored(3);
    stored[0].id = QStringLiteral("p1");
    stored[0].name = QStringLiteral("Kitchen");
    stored[0].defaultPrinter = true;
    stored[0].ipAddress = "192.168.1.60";
    stored[1].id = QStringLiteral("p2");
    stored[1].name = QStringLiteral("Bar");
    stored[1].defaultPrinter = false;
    stored[2].id = QStringLiteral("p3");
    stored[2].name = QStringLiteral("Patio");
    stored[2].ipAddress = "  ";
    ASSERT_TRUE(test::storePrintersAsSynced(helper(), stored).ok());

    MenuListController cart;  // the cart and menu controller, as the start builds it
    kds::KdsHealth kdsHealth(cart);
    PrintersScreen screen(kdsHealth, {}, &helper());
    screen.resize(1200, 700);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.rows().size() == 3; }));
    auto texts = [](QWidget* row) {
        QStringList out;
        for (QLabel* l : row->findChildren<QLabel*>())
            out << l->toolTip() + l->text();
        return out.join('|');
    };
    EXPECT_TRUE(texts(screen.rows().at(0)).contains("Yes"));
    EXPECT_TRUE(texts(screen.rows().at(1)).contains("No"));
    EXPECT_TRUE(texts(screen.rows().at(1)).contains("N/A"));  // no address
    EXPECT_TRUE(texts(screen.rows().at(2)).contains("N/A"));  // a blank one
    EXPECT_TRUE(texts(screen.rows().at(0)).contains("Unknown"));  // no health worker
    // Without a health worker there is nothing to refresh.
    EXPECT_FALSE(screen.refreshButton()->isVisible());
    screen.selectKds(true);
    EXPECT_TRUE(screen.showsKds());
    EXPECT_NE(screen.findChild<KdsDevicesTab*>(), nullptr);
    EXPECT_TRUE(screen.rows().isEmpty());
    screen.selectKds(false);
    ASSERT_TRUE(test::waitUntil([&] { return screen.rows().size() == 3; }));
}

TEST_F(PrintersScreenTest, TheKdsTabCountsEachDisplaysSendsAndSaysWhenNoneIsKnown)
{
    kdslog::KdsSendLog log(helper(), {});
    log.menu = [] { return static_cast<MenuListController*>(nullptr); };
    const nlohmann::ordered_json payload{{"itemRequestList", nlohmann::ordered_json::array()}};
    using cartport::KdsLogAction;
    using cartport::KdsLogMessage;
    using cartport::KdsLogReason;
    for (int i = 0; i < 3; ++i)
        await(log.recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, "L-1"}, "10.9.0.1", 28082, payload, 1000 + i, 1010 + i,
                                std::nullopt, std::nullopt, 200));
    await(log.recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, "L-1"}, "10.9.0.1", 28082, payload, 2000, 2100,
                            QStringLiteral("refused"), KdsLogReason::httpError, 500));

    MenuListController menu;  // the cart and menu controller, as the start builds it
    kds::KdsHealth kdsHealth(menu);
    {
        KdsDevicesTab none(kdsHealth, log);
        none.resize(1000, 600);
        EXPECT_EQ(none.toolbarText(), "0 KDS found");
        EXPECT_EQ(none.emptyText(), "No KDS found.");
    }
    menu.kdsDevices.set({QStringLiteral("10.9.0.1"), QStringLiteral("10.9.0.2")});
    KdsDevicesTab tab(kdsHealth, log);
    tab.resize(1000, 600);
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return tab.stats().size() == 2; }));
    EXPECT_TRUE(tab.toolbarText().startsWith("2 KDS found"));
    EXPECT_EQ(tab.rows().size(), 2);
    const kdslog::KdsDeviceStats& first = tab.stats().at("10.9.0.1");
    EXPECT_EQ(first.sentCount, 3);
    EXPECT_EQ(first.failedCount, 1);
    EXPECT_EQ(kdsSuccessRate(first), "75.0%");
    EXPECT_EQ(kdsSuccessRate(tab.stats().at("10.9.0.2")), "—");
    menu.kdsDevices.set({});
}

// A display's detail shows its figures as text staff can select and copy.
TEST_F(PrintersScreenTest, TheDisplayDetailShowsItsFiguresAsSelectableText)
{
    kdslog::KdsSendLog log(helper(), {});
    log.menu = [] { return static_cast<MenuListController*>(nullptr); };
    const nlohmann::ordered_json payload{{"itemRequestList", nlohmann::ordered_json::array()}};
    using cartport::KdsLogAction;
    using cartport::KdsLogMessage;
    for (int i = 0; i < 3; ++i)
        await(log.recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, "L-1"}, "10.9.0.1", 28082, payload, 1000 + i, 1010 + i,
                                std::nullopt, std::nullopt, 200));
    await(log.recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, "L-1"}, "10.9.0.1", 28082, payload, 2000, 2100,
                            QStringLiteral("refused"), cartport::KdsLogReason::httpError, 500));
    QWidget window;
    window.resize(1280, 720);
    window.show();
    auto shown = showKdsDeviceDetailDialog(&window, std::nullopt, QStringLiteral("10.9.0.1"), kds::KdsReachability::reachable, log);
    auto* route = DialogRoute::topmost(&window);
    ASSERT_NE(route, nullptr);
    QTextEdit* rate = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (rate = route->findChild<QTextEdit*>(QStringLiteral("value:Success Rate"))) != nullptr; }));
    EXPECT_EQ(rate->toPlainText(), "75.0%");
    auto* ip = route->findChild<QTextEdit*>(QStringLiteral("value:KDS IP"));
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->toPlainText(), "10.9.0.1");
    EXPECT_TRUE(ip->isReadOnly());
    EXPECT_TRUE(ip->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    route->dismiss();
    QCoro::waitFor(std::move(shown));
}

// A refresh asks for every display's counts at once: with the database worker held, all three
// reads are queued before a read the test queues afterwards, so once that read is answered every
// display's counts are there.
TEST_F(PrintersScreenTest, TheKdsTabAsksForEveryDisplaysCountsAtOnce)
{
    kdslog::KdsSendLog log(helper(), {});
    log.menu = [] { return static_cast<MenuListController*>(nullptr); };
    ASSERT_TRUE(await(helper().database()).ok());
    MenuListController menu;
    kds::KdsHealth kdsHealth(menu);
    menu.kdsDevices.set({QStringLiteral("127.0.0.201"), QStringLiteral("127.0.0.202"), QStringLiteral("127.0.0.203")});

    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<bool> held{false};
    auto hold = data::runJob(helper(), [gate, &held](SqliteConnection&) -> DbResult<int> {
        held = true;
        gate.wait();
        return 0;
    });
    ASSERT_TRUE(test::waitUntil([&] { return held.load(); }));

    KdsDevicesTab tab(kdsHealth, log);
    tab.resize(1000, 600);
    tab.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    std::size_t shownWhenAnswered = 0;
    auto marker = data::runJob(helper(), [](SqliteConnection&) -> DbResult<int> { return 0; }).then([&](const DbResult<int>&) {
        shownWhenAnswered = tab.stats().size();
    });
    release.set_value();
    EXPECT_TRUE(await(std::move(hold)).ok());
    await(std::move(marker));
    EXPECT_EQ(shownWhenAnswered, 3u);
    ASSERT_TRUE(test::waitUntil([&] { return tab.stats().size() == 3; }));
    menu.kdsDevices.set({});
}

}  // namespace
}  // namespace tabrune::testing
