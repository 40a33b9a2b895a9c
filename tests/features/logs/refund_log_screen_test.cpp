#include "features/logs/refund_log_screen.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "shared/ui/button_builders.h"

#include <QLabel>
#include <QToolButton>

#include <set>

#include <gtest/gtest.h>

namespace refund_log_screen_test {

using namespace tabrune;

// Pages of refund rows that take a second of the test's clock to come; a call in `failing`
// (by its number, from 0) reads nothing, as a failed database read.
struct SlowPages {
    int total = 150;
    std::vector<int> offsets;
    std::set<int> failing;

    logs::RefundLogScreen::PageSource source()
    {
        return [this](int offset) -> QCoro::Task<std::optional<DbRows>> {
            const int call = static_cast<int>(offsets.size());
            offsets.push_back(offset);
            const bool fails = failing.contains(call);
            co_await Clock::instance().delay(1000);
            if (fails)
                co_return std::nullopt;
            DbRows page;
            for (int i = offset; i < std::min(total, offset + logs::RefundLogScreen::kPage); ++i) {
                DbRow row;
                row.set("action", DbValue(QStringLiteral("refundInitiated")));
                row.set("orderId", DbValue(QStringLiteral("BO-%1").arg(i)));
                row.set("timestamp", DbValue(qint64(1'700'000'000'000) - i));
                page.push_back(std::move(row));
            }
            co_return page;
        };
    }
};

class RefundLogScreenTest : public ::testing::Test {
protected:
    void SetUp() override { clock.install(); }
    void TearDown() override { screen.reset(); }

    void open()
    {
        screen = std::make_unique<logs::RefundLogScreen>(pages.source());
        screen->resize(900, 600);
        screen->show();
        test::drainPosted();
        clock.advance(1000);
        test::drainPosted();
        ASSERT_FALSE(screen->loading());
    }
    QString emptyText() const
    {
        for (auto* label : screen->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == QStringLiteral("No refund logs found"))
                return label->text();
        return {};
    }

    test::ManualClock clock;
    SlowPages pages;
    std::unique_ptr<logs::RefundLogScreen> screen;
};

// Refresh pressed while the next page is still being read: the page that comes afterwards
// belongs to the old list and is dropped, and paging goes on from the new first page.
TEST_F(RefundLogScreenTest, RefreshWhileTheNextPageLoadsLeavesPagingWorking)
{
    open();
    ASSERT_EQ(screen->rows().size(), 100u);
    auto more = screen->loadMore();  // not awaited: due at +1000
    clock.advance(500);
    auto* refresh = screen->findChild<QToolButton*>(QStringLiteral("refundLogRefresh"));
    ASSERT_NE(refresh, nullptr);
    refresh->click();  // due at +1500
    clock.advance(500);
    test::drainPosted();
    EXPECT_EQ(screen->rows().size(), 100u);  // the old next page was dropped
    clock.advance(500);
    test::drainPosted();
    ASSERT_FALSE(screen->loading());
    EXPECT_EQ(screen->rows().size(), 100u);
    EXPECT_TRUE(screen->hasMore());

    auto next = screen->loadMore();
    clock.advance(1000);
    test::drainPosted();
    EXPECT_EQ(pages.offsets, (std::vector<int>{0, 100, 0, 100}));
    EXPECT_EQ(screen->rows().size(), 150u);
    EXPECT_FALSE(screen->hasMore());
}

// A refresh or a next page whose read fails keeps the rows on screen.
TEST_F(RefundLogScreenTest, AFailedReadKeepsTheRowsShown)
{
    pages.failing = {1, 2};
    open();
    ASSERT_EQ(screen->rows().size(), 100u);

    auto refreshing = screen->load();
    clock.advance(1000);
    test::drainPosted();
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(screen->rows().size(), 100u);
    EXPECT_TRUE(emptyText().isEmpty());

    auto more = screen->loadMore();
    clock.advance(1000);
    test::drainPosted();
    EXPECT_EQ(screen->rows().size(), 100u);

    auto again = screen->loadMore();  // the failure left paging open
    clock.advance(1000);
    test::drainPosted();
    EXPECT_EQ(screen->rows().size(), 150u);
}

// While a page is read the screen shows spinners: in place of the list and of the refresh icon
// (which takes no taps) for the first page, and as a row at the list's end for the next one.
TEST_F(RefundLogScreenTest, SpinnersShowWhilePagesAreRead)
{
    screen = std::make_unique<logs::RefundLogScreen>(pages.source());
    screen->resize(900, 600);
    screen->show();
    test::drainPosted();
    auto* refresh = screen->findChild<QToolButton*>(QStringLiteral("refundLogRefresh"));
    auto* firstLoad = screen->findChild<QWidget*>(QStringLiteral("refundLogFirstLoad"));
    auto* more = screen->findChild<QWidget*>(QStringLiteral("refundLogLoadingMore"));
    ASSERT_TRUE(refresh && firstLoad && more);
    auto ringOf = [](QToolButton* button) { return button->findChild<BusySpinner*>(QStringLiteral("reload-spinner")); };
    ASSERT_TRUE(screen->loading());
    EXPECT_TRUE(firstLoad->isVisible());
    EXPECT_FALSE(refresh->isEnabled());
    ASSERT_NE(ringOf(refresh), nullptr);
    EXPECT_TRUE(ringOf(refresh)->isVisible());
    EXPECT_TRUE(emptyText().isEmpty());

    clock.advance(1000);
    test::drainPosted();
    ASSERT_FALSE(screen->loading());
    EXPECT_FALSE(firstLoad->isVisible());
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->text(), QStringLiteral("⟳"));
    EXPECT_FALSE(ringOf(refresh)->isVisible());

    auto next = screen->loadMore();
    test::drainPosted();
    EXPECT_TRUE(more->isVisible());
    clock.advance(1000);
    test::drainPosted();
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(screen->rows().size(), 150u);

    pages.total = 0;
    auto refreshing = screen->load();
    clock.advance(1000);
    test::drainPosted();
    EXPECT_EQ(emptyText(), QStringLiteral("No refund logs found"));
}

}  // namespace refund_log_screen_test
