// Adding one item to a 100-line open order and recomputing its totals, as the desktop add does:
// find the equal line, raise it with its surcharge and tax rewrite in one transaction, reload
// the 100 lines with their options and taxes, and sum them. Goal: well under half a 60 Hz frame.
#include "core/database/database_helper.h"
#include "core/di/container.h"
#include "features/menu/cart_line_edits.h"
#include "features/menu/cart_totals.h"
#include "features/menu/menu_list_controller.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tabrune;

constexpr int kLines = 100;

// The tax split as the item dialogs store it: base and total on the line, one tax row.
class BenchTaxWriter final : public cartport::LineTaxWriter {
public:
    DbStatus writeLineTax(SqliteConnection& c, const cartport::LineTaxRequest& r) override
    {
        const double tax = cartline::round2(r.grossAmount * r.aggregateTaxPercentage / 100.0);
        auto updated = c.update(QStringLiteral("OrderItemTable"),
                                DbValues({{QStringLiteral("itemPrice"), r.grossAmount},
                                          {QStringLiteral("itemTotalPrice"), QString::number(r.grossAmount + tax)}}),
                                QStringLiteral("itemId = ?"), {r.itemId});
        if (!updated)
            return updated.error();
        auto removed = c.remove(QStringLiteral("ItemTaxTable"), QStringLiteral("itemId = ?"), {r.itemId});
        if (!removed)
            return removed.error();
        auto inserted = c.insert(QStringLiteral("ItemTaxTable"), DbValues({{QStringLiteral("itemId"), r.itemId},
                                                                          {QStringLiteral("localItemId"), r.localItemId},
                                                                          {QStringLiteral("taxUuid"), QStringLiteral("gst")},
                                                                          {QStringLiteral("taxAmount"), tax}}));
        if (!inserted)
            return inserted.error();
        return {};
    }
};

NewCartLine lineOf(int i)
{
    NewCartLine n;
    const QString uuid = QStringLiteral("item-%1").arg(i);
    n.line.itemUuid = uuid;
    n.line.itemTitle = uuid;
    n.line.quantity = 1;
    n.line.itemServeType = QStringLiteral("DineIn");
    n.match.itemUuid = uuid;
    n.match.lineServeType = QStringLiteral("DineIn");
    n.taxUuids = QStringLiteral("gst");
    n.grossAmount = 3.0 + i * 0.01;
    n.aggregateTaxPercentage = 15;
    n.optionItems = {QVariantMap{{QStringLiteral("uuid"), QStringLiteral("opt")}, {QStringLiteral("price"), 0.5}}};
    n.match.optionList = n.optionItems;
    return n;
}

MenuListController& prepared()
{
    static QTemporaryDir dir;
    static MenuListController* cart = [] {
        DatabaseHelper::setFolder(dir.path());
        auto& db = DatabaseHelper::instance();
        for (int i = 0; i < kLines; ++i)
            (void)QCoro::waitFor(db.insert(QStringLiteral("itemTable"),
                                           DbValues({{QStringLiteral("uuid"), QStringLiteral("item-%1").arg(i)}})));
        (void)QCoro::waitFor(db.insert(QStringLiteral("OrderTable"), DbValues({{QStringLiteral("orderId"), QStringLiteral("bench")}})));
        CartPorts ports;
        ports.lineTax = std::make_shared<BenchTaxWriter>();
        Container::instance().remove<MenuListController>();
        MenuListController& c = *Container::instance().put<MenuListController>(std::make_unique<MenuListController>(ports));
        c.orderId.set(QStringLiteral("bench"));
        for (int i = 0; i < kLines; ++i) {
            NewCartLine n = lineOf(i);
            n.mergeAllowed = false;
            auto added = QCoro::waitFor(CartLineEdits::addLine(c, n));
            if (!added)
                qFatal("%s", qPrintable(added.error().message));
        }
        return &c;
    }();
    return *cart;
}

void BM_AddOneItemToA100LineOrderAndRecomputeTotals(benchmark::State& state)
{
    MenuListController& cart = prepared();
    int i = 0;
    for (auto _ : state) {
        auto added = QCoro::waitFor(CartLineEdits::addLine(cart, lineOf(i++ % kLines)));
        if (!added) {
            state.SkipWithError(qPrintable(added.error().message));
            break;
        }
        if (cart.cartItems.get().size() != kLines) {
            state.SkipWithError(qPrintable(QStringLiteral("cart holds %1 lines").arg(cart.cartItems.get().size())));
            break;
        }
        benchmark::DoNotOptimize(cart.billTotal.get());
    }
}
BENCHMARK(BM_AddOneItemToA100LineOrderAndRecomputeTotals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void BM_TotalsOf100Lines(benchmark::State& state)
{
    const RowMaps lines = prepared().cartItems.get();
    for (auto _ : state)
        benchmark::DoNotOptimize(computeCartTotals(lines, 12.34));
}
BENCHMARK(BM_TotalsOf100Lines)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
