// Adding one item to a 100-line open order and recomputing its totals, as the item dialog's
// confirm does on the till: find the equal line, raise it with its surcharge and tax rewrite in
// one transaction, reload the 100 lines with their options and taxes, and sum them. Goal: well
// under half a 60 Hz frame.
#include "core/database/database_helper.h"
#include "core/di/container.h"
#include "features/item_entry/item_entry_service.h"
#include "features/cart/cart_totals.h"
#include "features/cart/menu_list_controller.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tabrune;

constexpr int kLines = 100;

// One unit of item `i` with its one option chosen, as the dialog hands it to the add.
item_entry::ItemDraft draftOf(int i)
{
    const QString uuid = QStringLiteral("item-%1").arg(i);
    item_entry::ItemDraft draft;
    draft.prepared.item = DbRow({{QStringLiteral("uuid"), uuid}, {QStringLiteral("aggregateTaxPercentage"), 15.0}});
    draft.prepared.title = uuid;
    draft.prepared.itemUuid = uuid;
    draft.prepared.taxUuids = QStringLiteral("gst");
    item_entry::OptionChoice option;
    option.id = 1;
    option.title = QStringLiteral("opt");
    option.price = 0.5;
    option.row = DbRow({{QStringLiteral("uuid"), QStringLiteral("opt")}, {QStringLiteral("price"), 0.5}});
    item_entry::OptionGroup group;
    group.uuid = QStringLiteral("extras");
    group.type = QStringLiteral("MultiSelection");
    group.options = {option};
    draft.options = item_entry::OptionSelection({group});
    (void)draft.options.tap(0, 1);
    draft.quantity = 1;
    draft.unitPrice = 3.0 + i * 0.01;
    draft.serveType = QStringLiteral("DineIn");
    return draft;
}

bool add(MenuListController& cart, int i, bool phone, QString* message)
{
    const item_entry::EntryOutcome outcome = QCoro::waitFor(item_entry::addDraft(cart, draftOf(i), {}, phone));
    if (!outcome.done && message)
        *message = outcome.message;
    return outcome.done;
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
        (void)QCoro::waitFor(db.insert(QStringLiteral("taxDetails"), DbValues({{QStringLiteral("uuid"), QStringLiteral("gst")},
                                                                             {QStringLiteral("taxPercentage"), 15.0}})));
        (void)QCoro::waitFor(db.insert(QStringLiteral("OrderTable"), DbValues({{QStringLiteral("orderId"), QStringLiteral("bench")}})));
        Container::instance().remove<MenuListController>();
        MenuListController& c = *Container::instance().put<MenuListController>(std::make_unique<MenuListController>(CartPorts{}));
        c.orderId.set(QStringLiteral("bench"));
        // Every item is another line.
        for (int i = 0; i < kLines; ++i) {
            QString message;
            if (!add(c, i, false, &message))
                qFatal("%s", qPrintable(message));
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
        QString message;
        if (!add(cart, i++ % kLines, false, &message)) {
            state.SkipWithError(qPrintable(message));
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
