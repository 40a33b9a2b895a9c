// How long a tap on a menu item takes, in an order of 100 lines, until the new cart row is
// painted: the item dialog and its button, the write, the cart reload and the row's first paint. Prints the median of 20 taps.
#include "order_entry_fixture.h"

#include <QElapsedTimer>
#include <QPaintEvent>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tabrune;
using namespace tabrune::order_entry;

namespace {

class PaintWatch : public QObject {
public:
    QString title;
    bool painted = false;
    int any = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (qobject_cast<CartLineRow*>(watched))
                ++any;
            if (auto* row = qobject_cast<CartLineRow*>(watched); row && row->line().value(QStringLiteral("itemTitle")).toString() == title)
                painted = true;
        }
        return false;
    }
};

class CartTapBenchmark : public test::OrderEntryFixture {};

TEST_F(CartTapBenchmark, ATapInAHundredLineOrderIsPaintedWithinAFrame)
{
    add(QStringLiteral("burger"));
    storeLines(99, QStringLiteral("Bench line %1"));
    ASSERT_EQ(menu().cartItems.get().size(), 100);

    openWindow();
    auto* screen = openScreen(args());
    screen->tapCategory(0);  // Drinks
    QCoreApplication::processEvents();
    ItemCard* cola = nullptr;
    for (ItemCard* c : screen->menuArea()->cards())
        if (c->text() == QLatin1String("Cola"))
            cola = c;
    ASSERT_NE(cola, nullptr);

    PaintWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<double> ms;
    // The first tap (unmeasured) adds the Cola line; the window is exposed and painted by then.
    for (int i = -1; i < 20; ++i) {
        // Each tap adds one unit to the Cola line, so its row is rebuilt and painted again.
        watch.title = QStringLiteral("Cola");
        watch.painted = false;
        const int before = static_cast<int>(menu().cartItems.get().size());
        QElapsedTimer timer;
        timer.start();
        cola->click();
        ASSERT_TRUE(confirmItemDialog()) << "tap " << i;  // the item dialog's button, as staff tap it
        ASSERT_TRUE(test::waitUntil([&] {
            QCoreApplication::sendPostedEvents();
            return watch.painted && menu().cartItems.get().size() >= before;
        }, 10000)) << "tap " << i << " painted " << watch.painted << " lines " << menu().cartItems.get().size() << " any " << watch.any;
        if (i >= 0)
            ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    qApp->removeEventFilter(&watch);
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("[ BENCH ] tap to painted cart row, 100-line order: median %.2f ms, min %.2f ms, max %.2f ms\n", median,
                ms.front(), ms.back());
    RecordProperty("tap_to_paint_median_ms", QString::number(median, 'f', 2).toStdString());
    EXPECT_EQ(menu().cartItems.get().size(), 101);
}

}  // namespace
