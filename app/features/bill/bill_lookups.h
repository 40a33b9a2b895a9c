#pragma once
// What the customer bills share: the order number they print, the stored delivery address,
// delivery provider and round-off of an order, the minor-to-major unit conversions, and the
// round-off row and "CHARGED TO ACCOUNT" block. The lookups only read and never fail.

#include "core/database/database_helper.h"
#include "data/repositories/order_bill_repository.h"
#include "features/bill/bill_staff.h"
#include "shared/print/print_text.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace tabrune::bill {

struct BillOrderInfo {
    QString orderNumber;
    QString tillSerial;

    // The fiscal-year invoice number when it is shown and not empty; the order id otherwise.
    static BillOrderInfo resolve(const QString& invoiceNumber, const QString& tillSerial, const QString& orderId,
                                 bool showYearInvoiceNumber);
};

// The taxes of an order's live lines: per tax title the summed tax amount, and their sum.
struct TaxDetails {
    QMap<QString, double> taxWiseTotal;
    double finalTaxTotal = 0;
};

// The tax breakdown of an order's lines, from their tax rows: per title the summed amount, and
// the sum of all.
struct TaxBreakdownService {
    static TaxDetails calculateTaxDetails(const std::vector<data::BillTaxRow>& taxes);
    // The same of cart lines (OrderItemTable rows as maps): the stored tax rows of each line
    // whose "deleteFlag" is not "true". A failed read comes back.
    static QCoro::Task<DbResult<TaxDetails>> calculateTaxDetails(QList<QVariantMap> lines);
};

class BillLookups {
public:
    BillLookups(DatabaseHelper& helper, int unitSubdivision) : helper_(helper), unitSubdivision_(unitSubdivision) {}

    // The number and till serial of a live order ("tillName-sno", or the serial alone).
    QCoro::Task<BillOrderInfo> liveOrderInfo(QString orderId, bool showYearInvoiceNumber);
    // The same of the order's row as read.
    static BillOrderInfo liveOrderInfoOf(const DbRow& order, bool showYearInvoiceNumber);
    QCoro::Task<QString> deliveryAddressForOrder(QString orderId);
    QCoro::Task<QString> deliveryProviderForOrder(QString orderId);
    // The stored round-off (minor units) in currency units, rounded to a whole minor unit.
    QCoro::Task<double> roundOffForOrder(QString orderId);
    // The same of the order's row as read.
    double roundOffOf(const DbRow& order) const;
    // The order's tax breakdown from the tax rows of its lines that are not deleted. Unlike the
    // other lookups a failure comes back (the bill is not printed without its taxes).
    QCoro::Task<DbResult<TaxDetails>> taxDetailsForOrder(QString orderId);

    double centsToMajor(qint64 amount) const;
    double centsToMajorDouble(double amount) const;

private:
    int divisor() const { return unitSubdivision_ < 1 ? 100 : unitSubdivision_; }
    DatabaseHelper& helper_;
    int unitSubdivision_;
};

// Two decimals, halves away from zero, after a nudge of 1e-9.
double round2(double value);

// "Round Off" with "(+)" or "(-)" and the amount; nothing for 0.
QByteArray roundOffRow(const kitchen::EscPosGenerator& gen, double amount);
// The "CHARGED TO ACCOUNT" block; nothing without a charge.
QByteArray accountChargeRows(const kitchen::EscPosGenerator& gen, const AccountChargeLine* charge);

}  // namespace tabrune::bill
