/*
 * Keeps the payment screen's working state for one order at a time and gives out the services that
 * act on it. Keypad presses build a text from which the typed amounts are derived, and a reset
 * puts the tender, split, item and discount fields back to their start. The services are built at
 * their first use and then kept; nearly all receive this object by reference, so they work on the
 * same balance, selections and notices. Recording a tender therefore reads what the keypad and the
 * ticked lines left here and moves the balance in place.
 */
#include "features/settlement/payment_state.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/discount_distribution_repository.h"
#include "data/repositories/settlement_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "core/session/session.h"
#include "features/accounts/voucher_controller.h"
#include "features/card_terminal/terminal_settings.h"
#include "features/cart/cart_line.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/discount_controller.h"
#include "features/settlement/order_settlement_service.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/settlement/payment_cart_totals_service.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/payment_receipt_builder.h"
#include "features/settlement/payment_record_service.h"
#include "features/settlement/remaining_amount_service.h"

#include <QDebug>

#include <cmath>

namespace tabrune::payment {

PaymentState::PaymentState(card_terminal::TerminalClients terminals, std::shared_ptr<BillPrintPort> billPrint,
                           settlement::Notice notice, std::function<MenuListController*()> cart,
                           kitchen::PrintQueueManager* printQueue, settlement::QuickOrderMenu quickOrderMenu)
    : gateway(card, terminals), billPrint(std::move(billPrint)), notice(std::move(notice)), printQueue(printQueue),
      quickOrderMenu(std::move(quickOrderMenu)), cart_(std::move(cart))
{
}
// Defined here, where the service headers are included, because the owning pointers need complete
// types to delete what they hold.
PaymentState::~PaymentState() = default;

// Key -1 is the decimal point, 0 to 9 are digits, and other keys change no text. The keys 1, 2,
// -1, 5, 0 build "12.50", so the amount is 12.5.
void PaymentState::calculations(int key)
{
    calcHasPoint = calcInput.contains(QLatin1Char('.'));
    if (key == -1) {
        if (calcHasPoint)
            return;
        // A point pressed first becomes "0.", so a following 5 reads as 0.5.
        if (calcInput.isEmpty())
            calcInput = QStringLiteral("0");
        calcInput += QLatin1Char('.');
        calcHasPoint = true;
        updateKeypadAmounts();
        return;
    }
    if (key < 0 || key > 9)
        return;
    // A typed amount replaces a chosen quick percentage, also when the digit itself is refused.
    discountApplied.set(false);
    discountPreset.set(QString());
    const int point = calcInput.indexOf(QLatin1Char('.'));
    // Two decimals are the limit: in "12.50" the point is at 2 and the size is 5, so 5 - 2 - 1 = 2
    // and the next digit is dropped.
    if (point >= 0 && calcInput.size() - point - 1 >= 2)
        return;
    calcInput += QString::number(key);
    updateKeypadAmounts();
}

// The text is the source and both amounts follow it, so each edit of calcInput must end here. Text
// that does not parse, the empty one included, counts as 0.
void PaymentState::updateKeypadAmounts()
{
    bool ok = false;
    double v = calcInput.toDouble(&ok);
    if (!ok)
        v = 0.0;
    v = tabrune::money::fixed(v, 2, money::Rounding::decimal).toDouble();
    calcAmount.set(v);
    calcDisplayAmount.set(v);
}

void PaymentState::clearKeypad()
{
    calcInput.clear();
    calcHasPoint = false;
    calcAmount.set(0.0);
    calcDisplayAmount.set(0.0);
}

// The device list is emptied first, so an early return leaves it empty while the chosen gateway
// and device stay as they were. Otherwise the first gateway and its first device become the
// choice, or no device if that gateway has none.
void PaymentState::getCardIdList()
{
    cardDevices.set({});
    if (Session::instance().posPaymentDeviceIds.trimmed().isEmpty())
        return;
    CardDevices devices = card_terminal::TerminalSettings::deviceMap();
    if (devices.empty())
        return;
    paymentGateway.set(devices.front().first);
    selectedDevice.set(devices.front().second.empty() ? std::nullopt
                                                      : std::optional<records::payment::DeviceItem>(devices.front().second.front()));
    // Moved last, because the lines above still read from the local map.
    cardDevices.set(std::move(devices));
    qDebug().noquote() << "pay gat>> " + paymentGateway.get();
}

// Loads the devices while the list is empty, which can also set the chosen gateway; hence the
// gateway is compared only afterwards. A gateway without an entry gives an empty list.
std::vector<records::payment::DeviceItem> PaymentState::paymentGatewayDevices()
{
    if (cardDevices.get().empty())
        getCardIdList();
    for (const auto& [gateway, devices] : cardDevices.get())
        if (gateway == paymentGateway.get())
            return devices;
    return {};
}

// True only when there is at least one line and none still needs its punch stamp; the first unsent
// line decides, and an empty order gives false.
void PaymentState::getReprintKotStatus(const RowMaps& lines)
{
    bool all = !lines.isEmpty();
    for (const QVariantMap& line : lines) {
        const bool punched = !cartline::needsPunchStamp(line);
        qDebug().noquote() << QStringLiteral("[KOT] reprint check: %1 punchAt '%2' -> %3")
                                  .arg(cartline::textOf(line.value(QStringLiteral("localItemId"))),
                                       cartline::textOf(line.value(QStringLiteral("punchAt"))).trimmed(),
                                       punched ? QStringLiteral("sent") : QStringLiteral("not sent"));
        if (!punched) {
            all = false;
            break;
        }
    }
    qDebug().noquote() << QStringLiteral("[KOT] reprint status: %1").arg(all ? QStringLiteral("true") : QStringLiteral("false"));
    isReprintKot.set(all);
}

// Compares within half a hundredth, since doubles rarely match exactly: with 20.00 confirmed,
// 20.004 passes and 20.01 does not. Without a confirmed advance nothing matches.
bool PaymentState::isConfirmedAdvance(double amount) const
{
    return confirmedAdvance && std::abs(*confirmedAdvance - amount) < 0.005;
}

QCoro::Task<DbResult<std::optional<QString>>> PaymentState::getOrderId1(QString orderId)
{
    auto job = [orderId](SqliteConnection& c) { return data::SettlementRepository::serverOrderId(c, orderId); };
    co_return co_await data::runJob(DatabaseHelper::instance(), std::move(job));
}

// A failed read is reported and leaves the earlier labels and choice in place.
QCoro::Task<> PaymentState::loadPaymentLabels()
{
    auto read = co_await data::DiscountDistributionRepository(DatabaseHelper::instance()).paymentTypeLabels();
    if (!read) {
        AppErrors::report(read.error().message, {}, QStringLiteral("PaymentController.loadPaymentLabels"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    const QStringList labels = *read;
    paymentLabels.set(labels);
    // The choice survives a reload while its label is still listed, else the first label takes
    // over. An "Other" tender without a name of its own is recorded under this label.
    if (!selectedPaymentLabel || !labels.contains(*selectedPaymentLabel))
        selectedPaymentLabel = labels.isEmpty() ? std::nullopt : std::optional<QString>(labels.first());
}

// Writes no log: it clears what an earlier order left in the payment fields. The body itself sets
// neither orderId nor remainingAmount, so the caller can't count on it for those.
void PaymentState::insertOrderLogs(bool isAccountPayment)
{
    paymentIndex.set(Section::remainder);
    splitSharesLeft.set(1);
    unlockSplitBasis();
    splitSelectedCount.set(1);
    selectAmount();
    selectedItems.set({});
    paidItemIds.set({});
    checkedItemIds.set({});
    paidUnits.set({});
    selectedUnits.set({});
    settledItemIds.clear();
    selectedTaxAmount.set(0.0);
    selectedSurchargeAmount.set(0.0);
    clearKeypad();
    // Each recorded tender adds its round-off to this sum, so it has to start from zero.
    roundOffCents.set(0);
    tipAmount.set(0.0);
    changeDue.set(0.0);
    displayOrderNumber.set(QString());
    displaySerialNumber.set(QString());
    paymentSummary.set(settlement::PaymentSummary{});
    accountMode.set(isAccountPayment);
    accountRemark.set(QString());
    // A card tender stores this reference with its rows; a leftover one would be written to the
    // next order's payment.
    card.txnReferenceId.set({});
    couponCodeUuid.set(QString());
    couponTitle.set(QString());
    couponCode.clear();
    discountType.clear();
    discountValue = 0.0;
    appliedCoupon = DbRow();
    discountApplied.set(false);
    discountPreset.set(QString());
    couponDiscountAmount.set(0.0);
    card.cardSurchargeAmount.set(0.0);
}

settlement::RemainingAmountService& PaymentState::remaining()
{
    if (!remaining_)
        remaining_ = std::make_unique<settlement::RemainingAmountService>(*this);
    return *remaining_;
}

// Const callers may be the first to need the service, whose constructor wants a non-const state.
// The cast relies on the object itself not being declared const.
settlement::PaymentCartTotalsService& PaymentState::cartTotals() const
{
    if (!cartTotals_)
        cartTotals_ = std::make_unique<settlement::PaymentCartTotalsService>(const_cast<PaymentState&>(*this));
    return *cartTotals_;
}

QCoro::Task<bool> PaymentState::getRemainingAmount(QString orderId, bool stampDiscountToObs)
{
    return remaining().getRemainingAmount(std::move(orderId), stampDiscountToObs);
}

QCoro::Task<bool> PaymentState::getRemainingAmount1(QString orderId) { return remaining().getRemainingAmount1(std::move(orderId)); }

QCoro::Task<bool> PaymentState::getRemainingAmount2(QString orderId) { return remaining().getRemainingAmount2(std::move(orderId)); }

QCoro::Task<> PaymentState::refreshPaymentSummary(QString orderId) { return remaining().refreshPaymentSummary(std::move(orderId)); }

// The result refers to the member by address, so it must not be used after this object is gone.
settlement::OrderUpload PaymentState::uploadThroughMember()
{
    // Read at each call, so the services built before the entry set `orderUpload` reach it too.
    return settlement::OrderUpload::forwardingTo(&orderUpload);
}

// One instance has to serve all tenders, because it remembers the tap tokens already used. Its
// constructor calls receipts() and keeps that pointer, so a print queue set after the first call
// here would not reach it.
settlement::PaymentRecordService& PaymentState::paymentRecord()
{
    if (!record_)
        record_ = std::make_unique<settlement::PaymentRecordService>(*this, uploadThroughMember());
    return *record_;
}

// Null while there is no print queue, and callers must check for that. Sharing one builder lets
// its busy flag cover every caller that gets it here.
settlement::PaymentReceiptBuilder* PaymentState::receipts()
{
    if (!receipts_ && printQueue)
        receipts_ = std::make_unique<settlement::PaymentReceiptBuilder>(DatabaseHelper::instance(), *printQueue, cart_);
    return receipts_.get();
}

accounts::VoucherController& PaymentState::accounts()
{
    if (!accounts_)
        accounts_ = std::make_unique<accounts::VoucherController>();
    return *accounts_;
}

settlement::PaymentDispatchService& PaymentState::dispatch()
{
    if (!dispatch_)
        dispatch_ = std::make_unique<settlement::PaymentDispatchService>(*this);
    return *dispatch_;
}

settlement::OrderSettlementService& PaymentState::settlement()
{
    if (!settlement_)
        settlement_ = std::make_unique<settlement::OrderSettlementService>(*this, uploadThroughMember());
    return *settlement_;
}

settlement::DiscountController& PaymentState::discounts()
{
    if (!discounts_)
        discounts_ = std::make_unique<settlement::DiscountController>(*this);
    return *discounts_;
}

// Minor units per currency unit. Without a menu, or with a value below 1, it falls back to 100, so
// 12.50 counts as 1250 and no caller divides by zero.
int PaymentState::subdivisionOf(const MenuListController* menu)
{
    const int s = menu ? menu->unitSubdivision.get() : 0;
    return s < 1 ? 100 : s;
}

QString PaymentState::currencySymbolOf(const MenuListController* menu)
{
    if (!menu)
        return {};
    if (!menu->currencySymbol.get().isEmpty())
        return menu->currencySymbol.get();
    // No symbol downloaded: the currency code says which money it is, never a guessed sign.
    return menu->currencyCode.get().isEmpty() ? QString() : menu->currencyCode.get() + QLatin1Char(' ');
}

// With the symbol "$" 12.5 reads "$12.50"; with only the code "EUR" it reads "EUR 12.50", and
// without a menu just "12.50".
QString PaymentState::moneyTextOf(const MenuListController* menu, double amount)
{
    return currencySymbolOf(menu) + tabrune::money::fixed(amount, 2, money::Rounding::decimal);
}

}  // namespace tabrune::payment
