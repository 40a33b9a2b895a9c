/*
 * Books one order's whole balance as a single tender and tells the caller whether that left it
 * paid. The steps depend on their order: the stored balance is read into the payment state, the
 * payment type is stored, then the tender is recorded and the balance looked at again. A failure
 * along the way is reported and answered with false.
 */
#include "features/payment/third_party_settle_service.h"

#include "core/errors/app_errors.h"
#include "data/repositories/order_entry_repository.h"
#include "features/settlement/payment_record_service.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/remaining_amount_service.h"

#include <QPointer>

namespace tabrune::payment {

QCoro::Task<bool> ThirdPartySettleService::settle(Order order)
{
    const QString orderId = order.orderId;
    if (orderId.isEmpty())
        co_return false;
    const QString provider = order.providerName.trimmed();
    if (provider.isEmpty()) {
        pc_.notice.show(QString::fromUtf8(kNoProvider));
        co_return false;
    }
    if (running_.contains(orderId))
        co_return false;
    // No co_await lies between the check and this insert, so two calls cannot both get past it.
    // Each exit from here on must remove the id, or the order would be turned away on later calls.
    running_.insert(orderId);
    const QString source = QStringLiteral("ThirdPartySettleService.settle(orderId=%1)").arg(orderId);
    bool paid = false;
    try {
        // The balance from the stored order: the order screen may have changed it since the
        // payment state last read it.
        if (!co_await pc_.remaining().getRemainingAmount(orderId)) {
            running_.remove(orderId);
            co_return false;
        }
        const double balance = pc_.remainingAmount.get();
        if (balance < 0) {
            running_.remove(orderId);
            co_return false;
        }
        pc_.paymentIndex.set(Section::remainder);
        const DbStatus stored = co_await data::OrderEntryRepository(DatabaseHelper::instance()).handlePaymentType(
            orderId, QStringLiteral("Other"), pc_.couponDiscountAmount.get(), order.fullBillTotal);
        if (!stored)
            throw std::runtime_error(stored.error().message.toStdString());
        settlement::TenderRequest tender;
        tender.orderId = orderId;
        tender.amount = balance;
        tender.paymentType = QStringLiteral("Other");
        tender.otherSettlementType = provider;
        const settlement::RecordResult recorded = co_await pc_.paymentRecord().updatePaymentRecord(tender);
        // A refusal counts as a failure only when no row was written; otherwise the balance
        // decides.
        if (!recorded.refusal.isEmpty() && recorded.rows.empty())
            throw std::runtime_error(recorded.refusal.toStdString());
        // A leftover of 0.01 still counts as paid, 0.02 does not.
        paid = pc_.remainingAmount.get() < 0.02;
    } catch (const std::exception& e) {
        AppErrors::report(e, source, ErrorSeverity::critical);
        paid = false;
    }
    running_.remove(orderId);
    co_return paid;
}

}  // namespace tabrune::payment
