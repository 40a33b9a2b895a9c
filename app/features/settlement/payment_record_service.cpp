#include "features/settlement/payment_record_service.h"

#include "core/errors/app_errors.h"
#include "shared/order_json/cart_line.h"
#include "core/database/db_value.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/cash_rounding.h"
#include "features/settlement/notice.h"
#include "features/settlement/order_settlement_service.h"
#include "features/settlement/payment_receipt_builder.h"
#include "features/settlement/remaining_amount_service.h"
#include "features/settlement/settlement_store.h"
#include "features/settlement/tender_line.h"

#include <algorithm>
#include <cmath>

namespace tabrune::settlement {

using payment::Section;

namespace {

double round2(double x) { return money::fixed(x, 2, money::Rounding::decimal).toDouble(); }

const QStringList& allowedTypes()
{
    static const QStringList types{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Account"),
                                   QStringLiteral("Complementary"), QStringLiteral("Other")};
    return types;
}

QString sectionText(int section)
{
    switch (section) {
    case Section::split:
        return QStringLiteral("Split");
    case Section::items:
        return QStringLiteral("Item");
    case Section::partial:
        return QStringLiteral("Partial");
    default:
        return QStringLiteral("Remainder");
    }
}

// The plan of one tender: cash in minor units, other types as they come.
struct CashTender {
    qint64 charged = 0;
    int subdivision = 100;
    std::optional<double> plainAmount;
    qint64 roundOff = 0;
    bool clears = false;
    int count = 1;
};

CashTender resolveCashTender(const payment::PaymentState& pc, bool keepRoundOff, const QString& type, int count,
                             double amount)
{
    CashTender t;
    t.count = count < 1 ? 1 : count;
    if (type != QLatin1String("Cash")) {
        t.plainAmount = amount;
        return t;
    }
    const int s = pc.subdivision();
    t.subdivision = s;
    const qint64 balance = CashRoundingService::toMinorUnits(pc.remainingAmount.get(), s);
    qint64 tender = 0;
    // A Split tender's amount is the ticked shares together; the last shares take the balance.
    if (pc.paymentIndex.get() != Section::split || t.count < pc.splitSharesLeft.get())
        tender = CashRoundingService::toMinorUnits(amount, s);
    else
        tender = balance < 0 ? 0 : balance;
    const CashTenderPlan plan = CashRoundingService::planCashTender(keepRoundOff, balance, tender);
    t.charged = plan.charged;
    t.roundOff = plan.roundOff;
    t.clears = plan.clears;
    return t;
}

// The money one tender takes: the cash as charged, any other type as it comes.
double tenderAmountOf(const CashTender& plan)
{
    return plan.plainAmount ? *plan.plainAmount : CashRoundingService::toUnits(plan.charged, plan.subdivision);
}

// The tender's rows, one per share (`n`): each share but the last in whole minor units, the last
// what the others leave; one row is the tender itself. A split tender other than cash gives each
// share the amount per record of the ticked shares (`perRecord`, cut to whole minor units);
// cash shares what the rounding charged.
QList<double> rowAmountsOf(const CashTender& plan, int n, int subdivision, double amount, double perRecord)
{
    if (n == 1)
        return {tenderAmountOf(plan)};
    const bool cash = !plan.plainAmount.has_value();
    const int sMinor = cash ? plan.subdivision : subdivision;
    const qint64 tenderMinor = cash ? plan.charged : CashRoundingService::toMinorUnits(amount, sMinor);
    qint64 share = tenderMinor / n;
    if (!cash) {
        const qint64 perRecordMinor = money::scaled(perRecord, CashRoundingService::safeSubdivision(sMinor), money::Rounding::cut);
        if (perRecordMinor >= 0 && perRecordMinor * n <= tenderMinor)
            share = perRecordMinor;
    }
    QList<double> rows;
    for (int i = 0; i < n - 1; ++i)
        rows << CashRoundingService::toUnits(share, sMinor);
    rows << CashRoundingService::toUnits(tenderMinor - (n - 1) * share, sMinor);
    return rows;
}

// What the tender's transaction writes: its rows and what they carry (the staff, the till, the
// time, the card's reference, the lines it pays), and the round-off it adds to the order.
TenderWrite tenderWriteOf(const payment::PaymentState& pc, const TenderRequest& r, int section, const CashTender& plan,
                          QList<double> rowAmounts, const QMap<QString, int>& itemUnits)
{
    const QString& type = r.paymentType;
    TenderWrite w;
    w.orderId = r.orderId;
    w.settlementType = type;
    w.settlementSection = sectionText(section);
    if (type == QLatin1String("Other"))
        w.otherSettlementType = r.otherSettlementType && !r.otherSettlementType->isEmpty()
                                    ? *r.otherSettlementType
                                    : pc.selectedPaymentLabel.value_or(QString());
    w.rowAmounts = std::move(rowAmounts);
    if (r.isCardFlow || type == QLatin1String("Card"))
        w.paymentTransactionId = pc.card.txnReferenceId.get().isEmpty() ? std::nullopt : std::optional<QString>(pc.card.txnReferenceId.get());
    if (!r.complementaryHead.isEmpty())
        w.complementaryHead = r.complementaryHead;
    if (!r.complementaryNote.isEmpty())
        w.complementaryNote = r.complementaryNote;
    w.localOrderItemIds = r.lineIds.join(QLatin1Char(','));
    if (section == Section::items)
        w.localOrderItemQuantities = ItemQuantityShare::encode(itemUnits);
    if (r.isCardFlow || type == QLatin1String("Cash")) {
        w.cashIn = r.cashIn.value_or(0.0);
        w.cashOut = r.cashOut.value_or(0.0);
    }
    const MenuListController* cart = pc.cart();
    w.employeeUuid = cart ? cart->employeeUuid.get() : QString();
    w.deviceId = Session::instance().serverDeviceId;
    w.createdAtMs = Clock::instance().nowMs();
    w.roundOffDeltaCents = plan.roundOff;
    if (type == QLatin1String("Card"))
        w.cardSurchargeAmount = r.cardSurchargeAmount;
    return w;
}

}  // namespace

PaymentRecordService::PaymentRecordService(payment::PaymentState& controller, OrderUpload upload)
    : pc_(controller), upload_(std::move(upload)), receipts_(controller.receipts())
{
}

QCoro::Task<> PaymentRecordService::printPartReceipts(QString orderId, int section, DbRows written)
{
    // Each tender of an order paid in parts gets a receipt of its own: a split, an item or a
    // partial payment, and the remainder of an order that one of those paid before.
    const PaymentSummary summary = pc_.paymentSummary.get();
    bool inParts = section == Section::split || section == Section::items || section == Section::partial;
    for (const PaymentTenderLine& line : summary.paidLines())
        inParts = inParts || line.settlementSection == QLatin1String("Split") || line.settlementSection == QLatin1String("Item") ||
                  line.settlementSection == QLatin1String("Partial");
    if (!inParts || !summary.belongsTo(orderId) || !receipts_)
        co_return;
    for (const DbRow& row : written) {
        if (!PaymentTenderLine::countsAsPaid(row))
            continue;
        auto printing = receipts_->printReceipt(orderId, row.value(QStringLiteral("seqId")).toInt(0), summary);
        co_await std::move(printing);
    }
}

bool PaymentRecordService::onlyZeroItemsLeftUnpaid() const
{
    const QStringList& paid = pc_.paidItemIds.get();
    bool any = false;
    for (const QVariantMap& line : pc_.paymentCartList.get()) {
        if (order_json::isVoidedLine(line) ||
            paid.contains(order_json::lineLocalId(line)))
            continue;
        any = true;
        if (lenientNumber(line.value(QStringLiteral("itemTotalPrice"))) - lenientNumber(line.value(QStringLiteral("itemDiscount"))) > 0.01)
            return false;
    }
    return any;
}

QCoro::Task<std::optional<QString>> PaymentRecordService::interruptedCardRefusal(QString orderId)
{
    if (!pc_.interruptedCards.ask)
        co_return std::nullopt;
    auto asking = pc_.interruptedCards.ask(orderId);
    const InterruptedCards cards = co_await std::move(asking);
    if (cards == InterruptedCards::none)
        co_return std::nullopt;
    // A recovered payment changed the balance: the screen of this order shows the new one.
    if (cards == InterruptedCards::recovered && (pc_.orderId.get() == orderId || pc_.orderId.get().isEmpty()))
        co_await pc_.remaining().getRemainingAmount(orderId);
    const QString refusal = cards == InterruptedCards::recovered ? InterruptedCardCheck::kRecoveredMessage
                                                                 : InterruptedCardCheck::kUnknownMessage;
    pc_.notice.show(refusal);
    co_return refusal;
}

QCoro::Task<bool> PaymentRecordService::moveBalance(Moved m)
{
    // The balance moves by what was written.
    if (m.roundOffCents != 0) {
        pc_.remainingAmount.set(round2(pc_.remainingAmount.get() + CashRoundingService::toUnits(m.roundOffCents, m.subdivision)));
        pc_.roundOffCents.set(pc_.roundOffCents.get() + m.roundOffCents);
    }
    pc_.remainingAmount.set(round2(pc_.remainingAmount.get()));
    bool cleared = false;
    const double remainingBefore = pc_.remainingAmount.get();
    if (m.section == Section::split) {
        pc_.splitSharesLeft.set(std::max(1, pc_.splitSharesLeft.get() - m.shares));
        pc_.selectAmount();
        pc_.splitSelectedCount.set(1);
        pc_.remainingAmount.set(round2(remainingBefore - m.amount));
        cleared = !(pc_.remainingAmount.get() >= 0.10) && !std::isnan(pc_.remainingAmount.get());
    } else if (m.section == Section::items || m.section == Section::partial || m.section == Section::remainder) {
        pc_.remainingAmount.set(round2(remainingBefore - m.amount));
        if (m.section == Section::partial)
            pc_.clearKeypad();
        if (m.section == Section::items)
            co_await pc_.markItemUnitsPaid(m.itemUnits);
        cleared = !(pc_.remainingAmount.get() >= 0.02) && !std::isnan(pc_.remainingAmount.get()) &&
                  !(m.section == Section::items && onlyZeroItemsLeftUnpaid());
    } else if (pc_.remainingAmount.get() != 0.0) {
        pc_.remainingAmount.set(round2(remainingBefore - m.amount));
    }
    if (cleared)
        pc_.remainingAmount.set(0.0);
    else if (m.section <= Section::remainder)
        pc_.settlement().announcePaymentLeft(m.isCardFlow);

    // The order keeps how many shares its split has: those paid and those left (none once the
    // bill is cleared).
    if (m.section == Section::split) {
        if (cleared)
            pc_.splitSharesLeft.set(0);
        co_await pc_.persistSplitCount(m.orderId);
    }
    co_return cleared;
}

QCoro::Task<RecordResult> PaymentRecordService::updatePaymentRecord(TenderRequest r)
{
    RecordResult result;
    // A card approval being recorded is that money, so it is never held up.
    if (!r.isCardFlow && allowedTypes().contains(r.paymentType)) {
        auto asking = interruptedCardRefusal(r.orderId);
        if (std::optional<QString> held = co_await std::move(asking)) {
            result.refusal = *held;
            co_return result;
        }
    }
    const QString type = r.paymentType;
    const bool allowed = allowedTypes().contains(type);
    const int section = pc_.paymentIndex.get();
    const int n = section == Section::split ? std::max(1, pc_.splitSelectedCount.get()) : 1;
    if (section == Section::split)
        pc_.lockSplitBasisIfNeeded();
    // A card tender on the Items section pays the lines ticked on the screen.
    if (section == Section::items && r.lineIds.isEmpty())
        for (const QString& id : pc_.checkedItemIds.get())
            if (pc_.itemWiseTenderQuantities({id}).value(id) > 0)
                r.lineIds << id;
    const bool keepRoundOff = section == Section::split || section == Section::items;
    const CashTender plan = resolveCashTender(pc_, keepRoundOff, type, n, r.amount);
    const bool cash = !plan.plainAmount.has_value();

    // A cash tender that charges nothing (or less than nothing) without clearing the balance is
    // worthless; only a zero Item tender settles zero-priced lines.
    if (cash && plan.charged <= 0 && !plan.clears && !(section == Section::items && r.amount <= 0)) {
        result.refusal = QString::fromUtf8(kTenRefusal);
        pc_.notice.show(result.refusal);
        co_return result;
    }
    if (!cash && !(r.amount >= 0)) {
        result.refusal = QStringLiteral("Please enter valid amount");
        pc_.notice.show(result.refusal);
        co_return result;
    }
    if (!allowed) {
        // "Pay Later" and unknown types write nothing; the dispatch's slot takes Pay Later.
        co_await pc_.remaining().refreshPaymentSummary(r.orderId);
        co_return result;
    }
    if (!r.tapToken.isEmpty()) {
        if (usedTokens_.contains(r.tapToken)) {
            result.repeat = true;
            co_return result;
        }
        usedTokens_.insert(r.tapToken);
    }

    QMap<QString, int> itemUnits;
    if (section == Section::items)
        itemUnits = pc_.itemWiseTenderQuantities(r.lineIds);
    const double perRecord = section == Section::split ? pc_.splitTenderPerRecord() : r.amount;
    const TenderWrite w = tenderWriteOf(pc_, r, section, plan, rowAmountsOf(plan, n, pc_.subdivision(), r.amount, perRecord), itemUnits);
    const double tenderAmount = tenderAmountOf(plan);

    const QString orderId = r.orderId;
    auto written = co_await SettlementStore::recordTender(w, pc_.subdivision());
    if (!written) {
        usedTokens_.remove(r.tapToken);  // nothing was written: the same tap may try again
        result.refusal = written.error().message;
        AppErrors::report(result.refusal, {}, QStringLiteral("PaymentRecordService.updatePaymentRecord"),
                          ErrorSeverity::recoverable);
        pc_.notice.show(result.refusal);
        co_return result;
    }
    result.rows = written->rows;
    const std::shared_ptr<const OrderRead> order = written->order;

    Moved moved{orderId, section, n, plan.roundOff, plan.subdivision, tenderAmount, itemUnits, r.isCardFlow};
    auto moving = moveBalance(std::move(moved));
    const bool cleared = co_await std::move(moving);
    pc_.remaining().publishSummary(orderId, order->state);
    co_await printPartReceipts(orderId, section, result.rows);
    if (cleared) {
        result.cleared = true;
        co_await pc_.settlement().finalizeBillCleared(orderId, type, r.isCardFlow, true, order);
    } else if (const MenuListController* cart = pc_.cart();
               cart && !MenuListController::isPrePaidOrderType(order->state.orderType, cart->restaurantDetail.get())) {
        // A part payment: the still open order is stamped and uploaded as it stands (not awaited).
        auto uploading = pc_.settlement().markOrderAsDelivered2(orderId);
        (void)uploading;
    } else {
        upload_.queue(orderId);  // the outbox takes it on its next cycle
    }
    co_return result;
}

}  // namespace tabrune::settlement
