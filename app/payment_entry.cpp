#include "payment_entry.h"
#include "order_screen_wiring.h"

#include "features/bill/bill_print_service.h"
#include "features/home/home_screen.h"
#include "features/kitchen_ticket/print_controller.h"
#include "features/payment/bill_print_port.h"
#include "features/payment/cart_payment_port.h"
#include "features/payment/payment_controller.h"

#include "shared/ui/toasts.h"

#include <QDebug>

#include <memory>

namespace tabrune {

namespace {

payment::PrintOutcome outcomeOf(const bill::BillPrintResult& result)
{
    payment::PrintOutcome out;
    out.queued = result.status == bill::BillPrintStatus::queued;
    out.message = out.queued ? QString() : result.message;
    return out;
}

// The payment flow's view of the bill service: one job each, the outcome's message for staff.
class BillServicePort final : public payment::BillPrintPort {
public:
    QCoro::Task<payment::PrintOutcome> printBill(QString orderId, QString paymentMode) override
    {
        const bill::BillPrintResult result = co_await service().printBill(orderId, paymentMode);
        co_return outcomeOf(result);
    }
    QCoro::Task<payment::PrintOutcome> openCashDrawer() override
    {
        const bill::BillPrintResult result = co_await service().openCashDrawer();
        co_return outcomeOf(result);
    }
    QCoro::Task<payment::BillNumbers> billNumbers(QString orderId) override
    {
        const bill::BillOrderInfo info = co_await kitchen::PrintController::shared().resolveLiveBillOrderInfo(orderId);
        co_return payment::BillNumbers{info.orderNumber, info.tillSerial};
    }

private:
    // Made on first use, once the database and the print queue are up.
    bill::BillPrintService& service()
    {
        if (!service_)
            service_ = std::make_unique<bill::BillPrintService>();
        return *service_;
    }
    std::unique_ptr<bill::BillPrintService> service_;
};

// The home screen's "Cash Drawer": the same drawer kick as after a cash sale, on the default
// printer; a kick that is not queued tells staff.
QCoro::Task<> openDrawerFromHome()
{
    bill::BillPrintService service;
    auto kick = service.openCashDrawer(records::print::PrintAction::openDrawer);
    const bill::BillPrintResult result = co_await std::move(kick);
    if (result.status == bill::BillPrintStatus::queued)
        co_return;
    qDebug().noquote() << "Cash drawer enqueue failed: " + result.message;
    Utils::showErrorToast(QStringLiteral("Cash drawer not available"));
}

}  // namespace

void connectPayment(cashup::CashUpPaymentGate& gate)
{
    payment::PaymentController& payments = payment::PaymentController::shared();
    if (!payments.billPrint)
        payments.billPrint = std::make_shared<BillServicePort>();
    homeHooks().openCashDrawer = [] {
        auto opening = openDrawerFromHome();  // not awaited
        Q_UNUSED(opening);
    };
    // Pay on the order screen ends on the payment screen.
    auto& open = OrderScreenWiring::instance().openPaymentScreen;
    if (!open)
        open = [gate = &gate](const QString& orderId, const QString& undoSettlement) {
            payment::CartPaymentPort(gate).openPaymentScreen(orderId, undoSettlement);
        };
}

}  // namespace tabrune
