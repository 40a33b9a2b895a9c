#pragma once
// The customer bill of an order that is open on this till, and the merchant copy of a card
// payment that needs a signature. Gathering reads the order's stored rows into a receipt; the
// encoders turn a receipt (or the terminal's data) into one ticket of ESC/POS bytes.

#include "core/database/database_helper.h"
#include "domain/entities/print/print_enums.h"
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/bill/bill_lookups.h"
#include "features/bill/bill_staff.h"
#include "features/print_queue/print_queue_manager.h"
#include "shared/print/receipt_widget.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune::bill {

// What the store and the signed-in employee say, taken when a bill is made. No amount comes from
// here: every amount of a bill is read from the order's stored rows and settlements.
struct BillSettings {
    QString currencySymbol;
    int unitSubdivision = 100;
    records::venue::RestaurentDetailModel restaurant;
    EmployeeDirectory staff;
    QString tableTitle;      // of the open dine-in order
    // The order the payment screen settles (empty when none) and the card surcharge its card
    // terminal reported for the payment in progress (0 when none).
    QString paymentOrderId;
    double paymentCardSurcharge = 0;
};

// What the bill encoder prints besides the receipt, fixed when the bill is gathered from the
// stored order (a job encoded later prints the same amounts).
struct BillEncodeValues {
    QString currencySymbol;
    records::venue::RestaurentDetailModel restaurant;
    double itemsTaxTotal = 0;   // the order's line taxes, to the cent
    double surcharge = 0;       // the order's line surcharges
    double discount = 0;        // the order's discount
    double tip = 0;             // the voluntary tip
    std::optional<double> tipTaxRate;  // the tax the tip carries, in percent (none: no tax in it)
    double cardSurcharge = 0;   // the card fees of the order's card tenders
};

// The card fees the terminals added to an order's card tenders: the sum of the settlement rows'
// card surcharges, in whole cents.
double cardSurchargeOf(const DbRows& settlements);

enum class BillPrintStatus {
    queued,        // stored for the printer
    noPrinter,     // stored, skipped: no printer is configured; print it again later
    notConnected,  // only a mobile link or none, and the bill printer is not on this machine: nothing was done
    noOrder,       // no such order: nothing was done
    error,         // nothing printable was stored; the message says why
};

struct BillPrintResult {
    BillPrintStatus status = BillPrintStatus::error;
    QString message;
    std::optional<QString> jobId;
};

// The bill's date text: "Tuesday 14 Nov 2023, 10:13AM".
QString billDateText(const QDateTime& at);

class BillTicketBuilder {
public:
    BillTicketBuilder(DatabaseHelper& helper, kitchen::PrintQueueManager& queue) : helper_(helper), queue_(queue) {}

    // Gathers the live bill of `orderId` from its stored rows and queues it on the bill printer.
    // `read`: those rows as the caller has just read them (none: read here).
    QCoro::Task<BillPrintResult> printBILL(QString key, QString paymentMode, records::print::PrintAction action,
                                           QString orderId, BillSettings settings,
                                           std::shared_ptr<const data::StoredBill> read = {});

    // One bill ticket: logo, duplicate mark, header, items, totals, payment mode, account block,
    // sign-off, job-id footer and cut.
    static QByteArray printBillFunction(const ReceiptWidget& receipt, const BillEncodeValues& values, const QString& jobId);

    // Whether the platform's link allows a bill: refused only when the platform positively
    // reports a mobile link or none; an unknown or unreportable link is allowed.
    static bool linkAllowsBill(const std::optional<QStringList>& results);

private:
    // Encodes the laid-out bill as one job on the bill printer.
    QCoro::Task<BillPrintResult> queueBill(ReceiptWidget receipt, BillEncodeValues values,
                                           records::print::PrintAction action, QString orderId, BillOrderInfo info,
                                           QStringList itemTexts, BillSettings settings);

    DatabaseHelper& helper_;
    kitchen::PrintQueueManager& queue_;
};

// The data of one EFTPOS signature receipt.
struct SignatureReceipt {
    QString accountType;
    QString authCode;
    QString cardType;
    QString currencySymbol;
    double amount = 0;
    QString eftposReceiptText;
    QString maskedCardNo;
    int receiptWidth = 0;
    QString referenceNo;
};

// The merchant copy: the terminal's own text between "EFTPOS" and "TOTAL" (with the currency
// code in front of an amount shown as the till's symbol), or a composed receipt; then the
// signature block, the job-id footer and the cut.
QByteArray printSignatureTransactionReceipt(const SignatureReceipt& receipt, const QString& jobId, const QDateTime& now);

// The text of one terminal receipt line with a currency code directly in front of an amount
// ("NZD25.00") shown as the symbol ("$25.00"); nothing else of the line changes.
QString replaceCurrencyCode(const QString& line, const QString& symbol);

}  // namespace tabrune::bill
