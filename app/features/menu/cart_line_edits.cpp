/*
 * Adds, requantifies and removes lines of the open order, refusing bad input before anything is
 * written. The order id is read from the controller once at the start, because the controller may
 * have moved to another order by the time an awaited call returns. Adding first looks for an equal
 * line through CartLineMerge and inserts a row only when none is found. The tax split travels with
 * the write as a callback handed to the repository. The result of the cart reload is dropped, so a
 * failed reload does not turn a stored edit into an error.
 */
#include "features/menu/cart_line_edits.h"

#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "data/repositories/cart_line_repository.h"
#include "data/repositories/order_store_support.h"
#include "features/menu/menu_list_controller.h"

#include <cmath>

namespace tabrune {

namespace {

// Upper bound for a line's gross amount. In cents it is 1e11, which a qint64 and a double both
// hold exactly.
constexpr double kMaxLineAmount = 1e9;

DbError refusal(const QString& message) { return DbError{1, message}; }

bool validQuantity(qint64 q) { return q >= 1 && q <= kMaxLineQuantity; }


// Appends without looking for duplicates, so adding the same item twice leaves two entries. The
// list is copied, changed and set back as a whole.
void rememberTitle(MenuListController& c, const QString& title)
{
    QStringList titles = c.addedItemTitles.get();
    titles << title;
    c.addedItemTitles.set(titles);
}

// Takes out one occurrence, so a title added twice is still listed once afterwards. Nothing is set
// when the title was not there.
void forgetTitle(MenuListController& c, const QString& title)
{
    QStringList titles = c.addedItemTitles.get();
    if (titles.removeOne(title))
        c.addedItemTitles.set(titles);
}

// The stored line of the open order, or a refusal.
QCoro::Task<DbResult<RowMap>> openOrderLine(QString orderId, qint64 itemId)
{
    data::CartLineRepository lines(DatabaseHelper::instance());
    auto found = co_await lines.orderLine(orderId, itemId);
    if (!found)
        co_return found.error();
    // The result has two layers: the outer one fails when the read fails, the inner one is empty
    // when the order has no such line.
    if (!*found)
        co_return refusal(QStringLiteral("This line is no longer in the order"));
    co_return cartline::rowMapOf(**found);
}

}  // namespace

QCoro::Task<DbResult<CartLineAdded>> CartLineEdits::addLine(MenuListController& controller, NewCartLine added)
{
    const QString orderId = controller.orderId.get();
    if (orderId.isEmpty())
        co_return refusal(QStringLiteral("No order is open"));
    const qint64 quantity = added.line.quantity;
    if (!validQuantity(quantity))
        co_return refusal(QLatin1String(kQuantityMessage));
    // The finite test is needed because NaN makes both range comparisons false and would pass
    // them. Zero is accepted, so a free item can be added.
    if (!std::isfinite(added.grossAmount) || added.grossAmount < 0 || added.grossAmount > kMaxLineAmount)
        co_return refusal(QStringLiteral("Enter a valid price"));
    const std::shared_ptr<cartport::LineTaxWriter> taxWriter = controller.ports().lineTax;
    if (!taxWriter)
        co_return refusal(QStringLiteral("The line tax writer is not set up"));
    // Asked before the merge and the insert, so an order closed elsewhere gets no new line.
    // Without a sync port the check is skipped.
    if (const auto sync = controller.ports().orderSync) {
        const bool blocked = co_await sync->blockIfClosedElsewhere(orderId);
        if (blocked)
            co_return refusal(QStringLiteral("This order was closed on another till"));
    }
    const QString title = added.line.itemTitle;
    if (added.mergeAllowed) {
        auto found = co_await CartLineMerge::findLine(orderId, added.match);
        if (!found)
            co_return found.error();
        if (*found) {
            const RowMap line = **found;
            const DbStatus merged = co_await CartLineMerge::mergeInto(quantity, line, controller, added.taxUuids,
                                                                      added.grossAmount, added.aggregateTaxPercentage);
            // A failed merge ends the add instead of falling back to a second line. With 9990
            // units in the cart, adding 10 more is refused here because the sum would be 10000.
            if (!merged.ok())
                co_return merged.error();
            (void)(co_await controller.fetchCartDataFor(orderId));
            // The user may have switched orders during the awaits, and then the titles and the
            // scroll position belong to another cart.
            if (controller.orderId.get() == orderId) {
                rememberTitle(controller, title);
                controller.scrollCartToEnd.set(true);
            }
            co_return CartLineAdded{static_cast<qint64>(cartline::numberOf(line.value(QStringLiteral("itemId"))).value_or(0)), true};
        }
    }
    data::NewOrderLine row = added.line;
    row.orderId = orderId;
    // Values the caller supplied are kept and only blanks are filled. The id must be settled
    // before the tax request below copies it.
    if (row.localItemId.isEmpty())
        row.localItemId = data::newUuid();
    const QString now = QString::number(Clock::instance().nowMs());
    if (row.createdAt.isEmpty())
        row.createdAt = now;
    if (row.modifiedAt.isEmpty())
        row.modifiedAt = now;
    row.itemSurchargeAmount = controller.calculateSurcharge(added.grossAmount, quantity);
    cartport::LineTaxRequest tax;
    tax.orderId = orderId;
    tax.localItemId = row.localItemId;
    tax.taxUuids = added.taxUuids;
    tax.grossAmount = cartline::round2(added.grossAmount);
    tax.aggregateTaxPercentage = added.aggregateTaxPercentage;
    tax.pricesIncludeTax = controller.restaurantDetail.get().showItemPriceWithTax.value_or(false);
    const bool checkMenu = !row.itemUuid.isEmpty() && row.miscellaneousItem != QStringLiteral("true");
    const QString options =
        added.optionItems.isEmpty() ? QString() : QString::fromStdString(cartline::jsonOfVariant(added.optionItems).dump());
    // The item id is known only once the row has been inserted, so the request is completed inside
    // the callback. Both captures are by value, which keeps the tax writer alive while the
    // coroutine is suspended.
    const data::LinePricer price = [tax, taxWriter](SqliteConnection& c, qint64 itemId, const QString&) {
        cartport::LineTaxRequest request = tax;
        request.itemId = itemId;
        return taxWriter->writeLineTax(c, request);
    };
    data::CartLineRepository lines(DatabaseHelper::instance());
    auto inserted = co_await lines.insertLine(row, checkMenu, options, price);
    if (!inserted)
        co_return inserted.error();
    (void)(co_await controller.fetchCartDataFor(orderId));
    if (controller.orderId.get() == orderId) {
        rememberTitle(controller, title);
        controller.scrollCartToEnd.set(true);
    }
    co_return CartLineAdded{*inserted, false};
}

QCoro::Task<DbStatus> CartLineEdits::changeQuantity(MenuListController& controller, qint64 itemId, qint64 quantity)
{
    const QString orderId = controller.orderId.get();
    if (!validQuantity(quantity))
        co_return refusal(QLatin1String(kQuantityMessage));
    const std::shared_ptr<cartport::LineTaxWriter> taxWriter = controller.ports().lineTax;
    if (!taxWriter)
        co_return refusal(QStringLiteral("The line tax writer is not set up"));
    auto found = co_await openOrderLine(orderId, itemId);
    if (!found)
        co_return found.error();
    const RowMap line = *found;
    if (cartline::isVoided(line) || cartline::isPlaced(line))
        co_return refusal(QStringLiteral("A line sent to the kitchen cannot be changed"));
    const bool inclusive = controller.restaurantDetail.get().showItemPriceWithTax.value_or(false);
    // A stored quantity that is missing or below 1 counts as 1, so the division below never meets
    // zero.
    const qint64 oldQuantity = std::max<qint64>(1, cartline::lineQuantity(line, 1));
    // The basis must agree with pricesIncludeTax in the request: the amount with tax when menu
    // prices include it, the plain amount otherwise.
    const double oldGross = inclusive ? cartline::lineAmountWithTax(line) : cartline::lineAmount(line);
    // Rounding comes last, so the unit price keeps its fraction. A line of 10.00 for 3 changed to
    // 2 gives 6.67, while rounding the unit to 3.33 first would give 6.66.
    const double newGross = cartline::round2(oldGross / static_cast<double>(oldQuantity) * static_cast<double>(quantity));
    const double surcharge = controller.calculateSurcharge(newGross, quantity);
    cartport::LineTaxRequest tax;
    tax.orderId = orderId;
    tax.localItemId = cartline::textOf(line.value(QStringLiteral("localItemId")));
    tax.itemId = itemId;
    tax.grossAmount = newGross;
    tax.aggregateTaxPercentage = cartline::numberOf(line.value(QStringLiteral("aggregateTaxPercentage"))).value_or(0.0);
    tax.pricesIncludeTax = inclusive;
    const QString modifiedAt = QString::number(Clock::instance().nowMs());
    // The tax ids come from the repository through the callback, as this edit has none of its own;
    // the item id is already in the request.
    const data::LinePricer price = [tax, taxWriter](SqliteConnection& c, qint64, const QString& taxUuids) {
        cartport::LineTaxRequest request = tax;
        request.taxUuids = taxUuids;
        return taxWriter->writeLineTax(c, request);
    };
    data::CartLineRepository lines(DatabaseHelper::instance());
    const DbStatus status = co_await lines.requantifyLine(itemId, quantity, surcharge, modifiedAt, false, price);
    if (!status.ok())
        co_return status;
    (void)(co_await controller.fetchCartDataFor(orderId));
    co_return DbStatus{};
}

QCoro::Task<DbStatus> CartLineEdits::deleteLine(MenuListController& controller, qint64 itemId)
{
    const QString orderId = controller.orderId.get();
    auto found = co_await openOrderLine(orderId, itemId);
    if (!found)
        co_return found.error();
    const RowMap line = *found;
    // Deleting a line that is already voided succeeds without a write, so repeating the call is
    // harmless and sends no second void to the displays.
    if (cartline::isVoided(line))
        co_return DbStatus{};
    const bool placed = cartline::isPlaced(line);
    const QString modifiedAt = QString::number(Clock::instance().nowMs());
    data::CartLineRepository lines(DatabaseHelper::instance());
    const DbStatus status = co_await lines.removeOrVoidLine(orderId, itemId, placed, modifiedAt);
    if (!status.ok())
        co_return status;
    // Runs after the removal so that the totals are worked out without the line. When it fails,
    // the error is returned before the reload and the display update.
    if (const auto sync = controller.ports().orderSync) {
        const DbStatus totals = co_await sync->recalcAndPersistOrderTotals(orderId);
        if (!totals.ok())
            co_return totals;
    }
    (void)(co_await controller.fetchCartDataFor(orderId));
    // An unplaced line gives back its remembered title, if the same order is still open. A placed
    // one keeps it and is announced to the kitchen displays as a void instead.
    if (!placed) {
        if (controller.orderId.get() == orderId)
            forgetTitle(controller, cartline::textOf(line.value(QStringLiteral("itemTitle"))));
    } else {
        co_await controller.sendOrderUpdateToKds(orderId, cartport::KdsLogAction::itemVoid);
    }
    co_return DbStatus{};
}

}  // namespace tabrune
