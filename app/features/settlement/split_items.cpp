// The payment state's arithmetic of equal split shares and of paying single units of the order's
// lines, in whole minor units, and what it reads and stores of them.
#include "features/settlement/payment_state.h"
#include "shared/order_json/cart_line.h"
#include "core/database/db_value.h"

#include "core/errors/app_errors.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/settlement_repository.h"
#include "data/repositories/split_item_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/bill_settlement_service.h"
#include "features/settlement/cash_rounding.h"
#include "features/settlement/payment_cart_totals_service.h"
#include "features/settlement/tender_line.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace tabrune::payment {

using settlement::CashRoundingService;
using settlement::ItemQuantityShare;

namespace {

double splitRound2(double x) { return money::rounded(x, 2, money::Rounding::decimal); }

}  // namespace

// ---- equal split --------------------------------------------------------------------------------

int PaymentState::splitChipCount() const { return std::max(1, splitSharesLeft.get()); }

// The size of one equal share in minor units; the division drops the remainder, which the last
// share picks up in `splitChipAmount`. While the basis is locked, the frozen amount and count are
// used, so shares keep their size as the balance falls: 100.00 over 3 gives 10000 / 3 = 3333, and
// still 3333 after the first is paid. Both divisors are at least 1, since `lockSplitBasisIfNeeded`
// stores no less.
qint64 PaymentState::splitPerShareCents() const
{
    const int s = subdivision();
    const double base = isSplitBasisLocked() ? splitBaseAmount : remainingAmount.get();
    const int divisor = isSplitBasisLocked() ? splitBaseShares : std::max(1, splitSharesLeft.get());
    return CashRoundingService::toMinorUnits(base, s) / divisor;
}

double PaymentState::splitChipAmount(int index) const
{
    const int s = subdivision();
    const int n = splitChipCount();
    const qint64 per = splitPerShareCents();
    if (index < n - 1)
        return CashRoundingService::toUnits(per, s);
    // The last share is whatever the others leave of the balance, so all of them together meet it
    // exactly. With 66.67 due, two shares left and 3333 per share, the first is 33.33 and the last
    // 6667 - 3333 = 3334, or 33.34. It stops at 0 when the balance is smaller than the shares
    // before it.
    const qint64 last = CashRoundingService::toMinorUnits(remainingAmount.get(), s) - static_cast<qint64>(n - 1) * per;
    return CashRoundingService::toUnits(std::max<qint64>(0, last), s);
}

double PaymentState::splitSelectedTotal() const
{
    // The list of ticks has a fixed length and may be longer than the number of shares left, so
    // only ticks of existing shares are added.
    const int n = std::min(splitChipCount(), kMaxSplitShares);
    const QList<bool>& checks = splitShareChecks.get();
    double sum = 0.0;
    for (int i = 0; i < n && i < checks.size(); ++i)
        if (checks[i])
            sum += splitChipAmount(i);
    // With nothing ticked, or only shares worth nothing, the first share stands in.
    if (!(sum > 0))
        sum = splitChipAmount(0);
    return splitRound2(sum);
}

double PaymentState::splitTenderPerRecord() const
{
    return splitSelectedTotal() / std::max(1, splitSelectedCount.get());
}

// Ticks the first share alone but does not touch `splitSelectedCount`; the caller has to set that
// to 1 itself, as `restoreSplitCount` does.
void PaymentState::selectAmount()
{
    QList<bool> checks(kMaxSplitShares, false);
    checks[0] = true;
    splitShareChecks.set(checks);
}

void PaymentState::toggleSplitShare(int index)
{
    if (index < 0 || index >= kMaxSplitShares)
        return;
    QList<bool> checks = splitShareChecks.get();
    // The last ticked share cannot be unticked, so a tap never leaves the split without a share to
    // pay.
    if (checks[index] && splitSelectedCount.get() <= 1)
        return;
    checks[index] = !checks[index];
    // Set ahead of the ticks, so whatever reacts to the ticks finds the matching count.
    splitSelectedCount.set(static_cast<int>(std::count(checks.begin(), checks.end(), true)));
    splitShareChecks.set(checks);
}

// Freezes amount and count at the first call; later calls change nothing until the basis is
// unlocked. It has to run before the balance falls, otherwise the shares would be measured from
// the reduced amount.
void PaymentState::lockSplitBasisIfNeeded()
{
    if (isSplitBasisLocked())
        return;
    splitBaseShares = std::max(1, splitSharesLeft.get());
    splitBaseAmount = remainingAmount.get();
}

void PaymentState::unlockSplitBasis()
{
    splitBaseShares = 0;
    splitBaseAmount = 0.0;
}

QCoro::Task<> PaymentState::persistSplitCount(QString orderId)
{
    if (orderId.isEmpty())
        co_return;
    // Read before the job starts, so the stored count belongs to the moment of the call even if
    // the shares change while the job waits.
    const qint64 left = std::max(0, splitSharesLeft.get());
    auto job = [orderId, left](SqliteConnection& c) -> DbResult<std::pair<qint64, qint64>> {
        auto paid = data::SplitItemRepository::paidSplitShares(c, orderId);
        if (!paid)
            return paid.error();
        // What is stored is the whole split, paid shares included: 3 left and 1 paid give 4, 0
        // left and 2 paid give 2. One share left with none paid is no split and is stored as 0.
        const qint64 stored = (*paid != 0 || left > 1) ? left + *paid : 0;
        auto written = data::SplitItemRepository::storeSplitCount(c, orderId, stored);
        if (!written)
            return written.error();
        return std::make_pair(stored, *paid);
    };
    auto done = co_await data::runJob(DatabaseHelper::instance(), job);
    if (!done) {
        AppErrors::report(done.error().message, {}, QStringLiteral("PaymentController.persistSplitCount"), ErrorSeverity::recoverable);
        co_return;
    }
    qDebug().noquote() << QStringLiteral("[SPLIT] persisted splitCount=%1 paid=%2 order=%3").arg(done->first).arg(done->second).arg(orderId);
}

QCoro::Task<> PaymentState::restoreSplitCount(QString orderId)
{
    if (orderId.isEmpty())
        co_return;
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::pair<qint64, qint64>> {
        auto count = data::SplitItemRepository::splitCount(c, orderId);
        if (!count)
            return count.error();
        auto paid = data::SplitItemRepository::paidSplitShares(c, orderId);
        if (!paid)
            return paid.error();
        return std::make_pair(count->value_or(0), *paid);
    };
    auto read = co_await data::runJob(DatabaseHelper::instance(), job);
    if (!read) {
        AppErrors::report(read.error().message, {}, QStringLiteral("PaymentController.restoreSplitCount"), ErrorSeverity::recoverable);
        co_return;
    }
    const auto [stored, paid] = *read;
    // A split of which no share is paid yet is not brought back; the state keeps what it has.
    if (stored < 1 || paid < 1)
        co_return;
    // At least one share stays for the balance: 4 stored and 1 paid leave 3, while 2 stored and 2
    // paid leave 1, not 0.
    const int left = static_cast<int>(std::max<qint64>(1, stored - paid));
    // The shares are worked out again from what is due now: shares paid elsewhere may have left
    // the count as it was (another till changed it and paid), and a basis frozen before would
    // share the balance wrongly.
    unlockSplitBasis();
    if (splitSharesLeft.get() == left)
        co_return;  // already in line: the shares ticked now stay ticked
    qDebug().noquote() << QStringLiteral("[SPLIT] restoring splitCount=%1 paid=%2 left=%3").arg(stored).arg(paid).arg(left);
    // These three belong together: a new number of shares makes the old ticks meaningless, so the
    // selection starts again with the first share and a count of 1.
    splitSharesLeft.set(left);
    splitSelectedCount.set(1);
    selectAmount();
}

// ---- units of the lines ------------------------------------------------------------------------

std::optional<QVariantMap> PaymentState::cartLine(const QString& localItemId) const
{
    for (const QVariantMap& line : paymentCartList.get())
        if (!order_json::isVoidedLine(line) && order_json::lineLocalId(line) == localItemId)
            return line;
    return std::nullopt;
}

// Answers at least 1, also for a line that is not in the cart or has no readable quantity. A
// caller that must tell an absent line from a single unit has to ask `cartLine` first.
int PaymentState::lineQuantity(const QString& localItemId) const
{
    const std::optional<QVariantMap> line = cartLine(localItemId);
    if (!line)
        return 1;
    const QVariant v = line->value(QStringLiteral("quantity"));
    int q = 1;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // Limited before the cast, because converting a double outside the range of int is
        // undefined. Fractions are cut off, so 2.7 counts as 2.
        q = std::isfinite(v.toDouble()) ? static_cast<int>(std::clamp(v.toDouble(), -1e9, 1e9)) : 1;
    } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt ||
               v.typeId() == QMetaType::ULongLong) {
        q = static_cast<int>(std::clamp<qint64>(v.toLongLong(), -1'000'000'000, 1'000'000'000));
    } else {
        bool ok = false;
        // Text has to be a whole number: " 3 " gives 3, but "2.5" does not parse and falls back to
        // 1.
        q = v.toString().trimmed().toInt(&ok);
        if (!ok)
            q = 1;
    }
    return q < 1 ? 1 : q;
}

// An id listed as paid counts with its full quantity, whatever its unit count says. Otherwise the
// count is held between 0 and the quantity: 3 units paid on a line now at 2 count as 2. That keeps
// `unpaidUnitsOf` from going negative.
int PaymentState::paidUnitsOf(const QString& localItemId) const
{
    const int q = lineQuantity(localItemId);
    if (paidItemIds.get().contains(localItemId))
        return q;
    return std::clamp(paidUnits.get().value(localItemId, 0), 0, q);
}

int PaymentState::unpaidUnitsOf(const QString& localItemId) const { return lineQuantity(localItemId) - paidUnitsOf(localItemId); }

int PaymentState::selectedUnitsOf(const QString& localItemId) const
{
    const int unpaid = unpaidUnitsOf(localItemId);
    if (!checkedItemIds.get().contains(localItemId) || unpaid <= 0)
        return 0;
    // A ticked line without a stored count means all its unpaid units. With 5 units of which 2 are
    // paid, the default is 3, and a stored 4 is cut to 3.
    return std::clamp(selectedUnits.get().value(localItemId, unpaid), 1, unpaid);
}

double PaymentState::selectedShareOf(const QVariantMap& line, double amount) const
{
    const QString id = order_json::lineLocalId(line);
    return ItemQuantityShare::portion(paidUnitsOf(id), selectedUnitsOf(id), lineQuantity(id), amount);
}

QMap<QString, int> PaymentState::itemWiseTenderQuantities(const QStringList& localItemIds) const
{
    QMap<QString, int> units;
    for (const QString& id : localItemIds) {
        int n = selectedUnitsOf(id);
        // A line named here but not ticked is tendered with all its unpaid units; a line already
        // paid in full is left out of the map.
        if (n < 1)
            n = unpaidUnitsOf(id);
        if (n > 0)
            units.insert(id, n);
    }
    return units;
}

// `selectedItems` holds copies of cart lines, so this must run after each change to the ticks or
// to the cart. The result follows the cart's order, and a ticked id without a line there drops
// out.
void PaymentState::syncSelectedItemsFromChecked()
{
    RowMaps selected;
    const QStringList& checked = checkedItemIds.get();
    for (const QVariantMap& line : paymentCartList.get())
        if (checked.contains(order_json::lineLocalId(line)))
            selected << line;
    selectedItems.set(selected);
}

QCoro::Task<> PaymentState::toggleItemChecked(QString localItemId, QString unitsKey)
{
    QStringList checked = checkedItemIds.get();
    QMap<QString, int> units = selectedUnits.get();
    if (checked.contains(localItemId)) {
        checked.removeAll(localItemId);
        units.remove(unitsKey);
    } else {
        checked << localItemId;
        units.insert(unitsKey, unpaidUnitsOf(unitsKey));
    }
    // Unit counts go in before the ticks, and tax and surcharge are recomputed last, once units,
    // ticks and selected lines agree.
    selectedUnits.set(units);
    checkedItemIds.set(checked);
    syncSelectedItemsFromChecked();
    co_await recomputeSelectedTaxAndSurcharge();
}

QCoro::Task<> PaymentState::setSelectedItemUnits(QString localItemId, int units)
{
    const int unpaid = unpaidUnitsOf(localItemId);
    if (!checkedItemIds.get().contains(localItemId) || unpaid <= 0)
        co_return;
    // Units can be lowered to 1 but not to 0; taking a line out of the selection is left to
    // `toggleItemChecked`.
    const int value = std::clamp(units, 1, unpaid);
    QMap<QString, int> stored = selectedUnits.get();
    if (stored.contains(localItemId) && stored.value(localItemId) == value)
        co_return;
    stored.insert(localItemId, value);
    selectedUnits.set(stored);
    co_await recomputeSelectedTaxAndSurcharge();
}

// Joins the lines settled as a whole with those whose paid units reach their quantity. It compares
// the raw counts, because `paidUnitsOf` itself consults the list being rebuilt. The `cartLine`
// test is needed since `lineQuantity` answers 1 for an absent line: a single paid unit would
// otherwise mark it as paid in full.
void PaymentState::recomputePaidItemIds()
{
    QStringList ids = settledItemIds;
    const QMap<QString, int>& paid = paidUnits.get();
    for (auto it = paid.constBegin(); it != paid.constEnd(); ++it)
        if (cartLine(it.key()) && it.value() >= lineQuantity(it.key()) && !ids.contains(it.key()))
            ids << it.key();
    paidItemIds.set(ids);
}

QCoro::Task<> PaymentState::markItemUnitsPaid(QMap<QString, int> units)
{
    QMap<QString, int> paid = paidUnits.get();
    // Adds to the units known so far, so it must run once per tender; `readPaidItemUnits` by
    // contrast replaces them with what is stored.
    for (auto it = units.constBegin(); it != units.constEnd(); ++it)
        paid[it.key()] += it.value();
    paidUnits.set(paid);
    recomputePaidItemIds();
    QStringList checked = checkedItemIds.get();
    QMap<QString, int> selected = selectedUnits.get();
    for (auto it = units.constBegin(); it != units.constEnd(); ++it) {
        // Each line of the tender is unticked, even when units remain: after 2 of 5 are paid, the
        // other 3 have to be ticked anew.
        checked.removeAll(it.key());
        selected.remove(it.key());
    }
    selectedUnits.set(selected);
    checkedItemIds.set(checked);
    syncSelectedItemsFromChecked();
    co_await recomputeSelectedTaxAndSurcharge();
}

QCoro::Task<DbStatus> PaymentState::readPaidItemUnits(QString orderId)
{
    settlement::BillSettlementService settlements(DatabaseHelper::instance());
    auto reading = settlements.getPaidItemUnits(orderId);
    DbResult<settlement::PaidItemUnits> paid = co_await std::move(reading);
    if (!paid)
        co_return paid.error();
    const QMap<QString, int> units = paid->units;
    const QStringList whole = paid->whole;
    // Both sources must be in place before `recomputePaidItemIds`, which reads them. A failed read
    // has returned by now and left them untouched.
    paidUnits.set(units);
    settledItemIds = whole;
    recomputePaidItemIds();
    qDebug().noquote() << "paid units of orderId=" + orderId << paidItemIds.get() << paidUnits.get();
    co_return DbStatus{};
}

QCoro::Task<bool> PaymentState::refreshPaidItemIdsFromOtherTill(QString orderId)
{
    // What was ticked is read before the paid units change under it.
    const QStringList checked = checkedItemIds.get();
    const QMap<QString, int> units = selectedUnits.get();
    const DbStatus read = co_await readPaidItemUnits(orderId);
    if (!read) {
        AppErrors::report(read.error().message, {}, QStringLiteral("PaymentController.refreshPaidItemIdsFromOtherTill"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    bool stale = false;
    for (const QString& id : checked) {
        const int unpaid = unpaidUnitsOf(id);
        // The selection is stale when a ticked line has nothing left to pay or fewer units than
        // were ticked: 3 ticked and 2 now unpaid. One such line clears the whole selection below,
        // and true tells the caller so; false is also the answer after a failed read.
        if (unpaid <= 0 || unpaid < units.value(id, 0))
            stale = true;
    }
    if (stale) {
        checkedItemIds.set({});
        selectedUnits.set({});
        selectedItems.set({});
        selectedTaxAmount.set(0.0);
        selectedSurchargeAmount.set(0.0);
        co_return true;
    }
    // The ticks still hold, but the paid units beneath them may have changed, and the selected
    // shares are worked out from those.
    co_await recomputeSelectedTaxAndSurcharge();
    co_return false;
}

// Unlike `refreshPaidItemIdsFromOtherTill`, this drops the selection even when it would still fit.
// After a failed read the selection stays.
QCoro::Task<DbStatus> PaymentState::loadPaidItemIds(QString orderId)
{
    const DbStatus read = co_await readPaidItemUnits(orderId);
    if (!read)
        co_return read;
    checkedItemIds.set({});
    selectedUnits.set({});
    selectedItems.set({});
    selectedTaxAmount.set(0.0);
    selectedSurchargeAmount.set(0.0);
    co_return DbStatus{};
}

double PaymentState::getSelectedItemDiscount() const
{
    double sum = 0.0;
    for (const QVariantMap& line : selectedItems.get())
        if (!order_json::isVoidedLine(line))
            sum += selectedShareOf(line, lenientNumber(line.value(QStringLiteral("itemDiscount"))));
    return splitRound2(sum);
}

double PaymentState::getItemTotalCartAmount() const { return cartTotals().getItemTotalCartAmount(); }

// Relies on the tax and surcharge left by the last recomputation, so that must have finished after
// the selection changed. Tax 1.20, items 20.00, surcharge 0.50 and discount 2.00 give 19.70.
double PaymentState::selectedItemsTotal() const
{
    const double surcharge = splitRound2(selectedSurchargeAmount.get());
    return splitRound2(selectedTaxAmount.get() + getItemTotalCartAmount() + surcharge - getSelectedItemDiscount());
}

QCoro::Task<> PaymentState::recomputeSelectedTaxAndSurcharge() { return cartTotals().recomputeSelectedTaxAndSurcharge(); }

QCoro::Task<DbStatus> PaymentState::loadPaymentCart(QString orderId)
{
    MenuListController* menu = cart();
    if (!menu) {
        paymentCartList.set({});
        co_return DbStatus{};
    }
    auto loaded = co_await menu->fetchCartDataFor(orderId);
    // On failure the lines loaded before stay in place.
    if (!loaded)
        co_return loaded.error();
    paymentCartList.set(loaded->lines);
    // The selected lines are copies from the previous list and have to be taken again from the new
    // one.
    syncSelectedItemsFromChecked();
    co_return DbStatus{};
}

QCoro::Task<std::optional<records::payment::PaymentCheckResult>> PaymentState::isSomeAmountPaid(QString orderId)
{
    // A local of the coroutine, so the service lives until the task it started has been awaited.
    settlement::BillSettlementService settlements(DatabaseHelper::instance());
    auto asking = settlements.isSomeAmountPaid(orderId);
    co_return co_await std::move(asking);
}

}  // namespace tabrune::payment
