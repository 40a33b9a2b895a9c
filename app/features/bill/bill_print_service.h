#pragma once
// What the payment flow asks of printing: the live bill of an order, the cash-drawer kick and
// the EFTPOS signature receipt. Each call queues one print job and answers with a value:
// queued, stored without a printer ("no printer configured"; the bill can be printed again
// later), not done (no order, or the till reports only a mobile link), or an error message.

#include "core/database/database_helper.h"
#include "domain/entities/order/order_dtail_model.h"
#include "domain/entities/print/print_enums.h"
#include "features/bill/bill_ticket_builder.h"
#include "features/print_queue/print_queue_manager.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace tabrune::bill {

class BillPrintService {
public:
    BillPrintService(DatabaseHelper& helper, kitchen::PrintQueueManager& queue);

    // The live bill of `orderId` from its stored rows, on the bill printer. `paymentMode` is the
    // tender's name ("Cash", "Account", ...) or empty when the bill is only viewed.
    // `key` travels with the receipt ("bill-" and the order id when empty). `read`: the order's
    // rows as the caller has just read them (none: read here).
    QCoro::Task<BillPrintResult> printBill(QString orderId, QString paymentMode = {},
                                           records::print::PrintAction action = records::print::PrintAction::settlementPay,
                                           QString key = {}, std::shared_ptr<const data::StoredBill> read = {});
    // The bill of a past order this till does not hold, from the back office's copy `order`
    // (see history_bill.h), recorded with `action`. `orderId` is the id the history knows the
    // order by; `key` travels with the receipt.
    // `taxes`: the tax of the lines the till stores of the order by title (none: it holds none).
    QCoro::Task<BillPrintResult> printHistoryBill(records::orderdetail::OrderDetailModel order, QString orderId,
                                                  QString paymentMode,
                                                  records::print::PrintAction action = records::print::PrintAction::historyBot,
                                                  QString key = {}, TaxDetails taxes = {});
    // The drawer kick (ESC p 0 51 48) on the default printer; the job's bytes are written by the
    // registered print controller.
    QCoro::Task<BillPrintResult> openCashDrawer(
        records::print::PrintAction action = records::print::PrintAction::settlementOpenDrawer);
    // The merchant copy of a card payment for the customer to sign, on the bill printer; it
    // counts as a bill print of the order.
    QCoro::Task<BillPrintResult> printSignatureReceipt(QString orderId, SignatureReceipt receipt);

    // The store's and the screen's values, taken at every bill; defaults to the cart and
    // sign-in controllers (see bill_settings_source.h).
    std::function<BillSettings()> settings;

    // The five bytes of the drawer kick.
    static QByteArray drawerKick();
    // The drawer job's encode step: the drawer kick as one ticket, nothing else; a failure is
    // reported and the job records nothing.
    static void writeDrawerKick(kitchen::PayloadRecorder& recorder);

private:
    static BillPrintResult resultOf(const kitchen::EnqueueResult& result, const QString& encoderName);

    DatabaseHelper& helper_;
    kitchen::PrintQueueManager& queue_;
};

}  // namespace tabrune::bill
