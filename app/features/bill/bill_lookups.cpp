/*
 * Reads single facts of an order for the printed bills and turns stored minor units into currency
 * amounts. The lookups go through a shared database helper, and the order number and the round-off
 * can also be taken from a row the caller already holds. A failed order or address read ends as an
 * empty or zero value, while the tax reads hand their error on to the caller. The row builders at
 * the end make printer bytes from the values they are given and read nothing.
 */
#include "features/bill/bill_lookups.h"

#include "core/database/schema/columns.h"
#include "shared/order_json/cart_line.h"
#include "data/repositories/customer_store.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_rows_repository.h"
#include "domain/entities/account/account_rules.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/bill/bot_layout.h"
#include "shared/format/format_utils.h"

#include <QDebug>

#include <cmath>

namespace tabrune::bill {

using kitchen::PosAlign;
using kitchen::PosColumn;
using kitchen::PosStyles;
namespace O = db::OrderTable;

BillOrderInfo BillOrderInfo::resolve(const QString& invoiceNumber, const QString& tillSerial, const QString& orderId,
                                     bool showYearInvoiceNumber)
{
    return {showYearInvoiceNumber && !invoiceNumber.isEmpty() ? invoiceNumber : orderId, tillSerial};
}

namespace {

// The OrderTable row of the local (or, `eitherId`, also the back-office) order id; none when there is none.
QCoro::Task<DbResult<std::optional<DbRow>>> orderRow(DatabaseHelper& helper, QString orderId, bool eitherId)
{
    auto job = [orderId, eitherId](SqliteConnection& c) {
        return eitherId ? data::readOrderRowByEitherId(c, orderId) : data::readOrderRow(c, orderId);
    };
    co_return co_await data::runJob(helper, std::move(job));
}

}  // namespace

QCoro::Task<BillOrderInfo> BillLookups::liveOrderInfo(QString orderId, bool showYearInvoiceNumber)
{
    const auto row = co_await orderRow(helper_, orderId, false);
    // The first test catches a failed read, the second a read that found no order; the caller gets
    // the same empty info for both.
    if (!row || !*row)
        co_return BillOrderInfo{};
    co_return liveOrderInfoOf(**row, showYearInvoiceNumber);
}

BillOrderInfo BillLookups::liveOrderInfoOf(const DbRow& r, bool showYearInvoiceNumber)
{
    const QString sno = r.value(QLatin1String(O::sno)).toString();
    const QString till = r.value(QLatin1String(O::tillName)).toString();
    // Till "T1" with serial "42" gives "T1-42". Without a till name the serial stands alone, and
    // without a serial the result is empty even when a till name is stored.
    const QString serial = !till.isEmpty() && !sno.isEmpty() ? till + QLatin1Char('-') + sno : sno;
    return BillOrderInfo::resolve(r.value(QLatin1String(O::fyInvoiceNumber)).toString(), serial,
                                  r.value(QLatin1String(O::orderId1)).toString(), showYearInvoiceNumber);
}

TaxDetails TaxBreakdownService::calculateTaxDetails(const std::vector<data::BillTaxRow>& taxes)
{
    TaxDetails details;
    for (const data::BillTaxRow& tax : taxes) {
        // A new title starts at zero, so rows of 2.5 and 1.5 under one title end as a single entry
        // of 4.0. The map keeps its titles sorted, not in row order.
        details.taxWiseTotal[tax.title] += tax.amount;
        details.finalTaxTotal += tax.amount;
    }
    return details;
}

QCoro::Task<DbResult<TaxDetails>> TaxBreakdownService::calculateTaxDetails(QList<QVariantMap> lines)
{
    std::vector<data::OrderBillRepository::LineRef> live;
    for (const QVariantMap& line : lines) {
        if (order_json::isVoidedLine(line))
            continue;
        live.push_back({DbValue::fromVariant(line.value(QStringLiteral("itemId"))),
                        line.value(QStringLiteral("localItemId")).toString()});
    }
    // When every line is voided, or there are none, the tax is zero and no query is made.
    if (live.empty())
        co_return TaxDetails{};
    // This overload is static and has no helper of its own, so it reads through the process-wide
    // instance, unlike taxDetailsForOrder, which uses the helper given to BillLookups.
    data::OrderBillRepository repository(DatabaseHelper::instance());
    const DbResult<std::vector<data::BillTaxRow>> taxes = co_await repository.taxRowsOfLines(std::move(live));
    if (!taxes)
        co_return taxes.error();
    co_return calculateTaxDetails(*taxes);
}

QCoro::Task<DbResult<TaxDetails>> BillLookups::taxDetailsForOrder(QString orderId)
{
    data::OrderBillRepository repository(helper_);
    const DbResult<std::vector<data::BillTaxRow>> taxes = co_await repository.taxRows(orderId);
    if (!taxes)
        co_return taxes.error();
    co_return TaxBreakdownService::calculateTaxDetails(*taxes);
}

QCoro::Task<QString> BillLookups::deliveryAddressForOrder(QString orderId)
{
    data::CustomerStore store(helper_);
    // The address saved for the order itself wins; the linked customer address is read when that
    // one is missing or empty.
    const std::optional<QString> saved = co_await store.getSavedOrderDeliveryAddress(orderId);
    if (saved && !saved->isEmpty())
        co_return *saved;
    const auto linked = co_await store.getDeliveryAddressByOrderId(orderId);
    if (!linked) {
        qDebug().noquote() << QStringLiteral("Delivery address lookup failed for %1: %2").arg(orderId, linked.error().message);
        co_return QString();
    }
    if (!*linked)
        co_return QString();
    const DbRow& a = **linked;
    // Keeps a NULL column as nullopt, apart from an empty text, so the formatter receives the
    // difference.
    auto part = [&a](const char* column) -> std::optional<QString> {
        const DbValue v = a.value(QLatin1String(column));
        return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
    };
    namespace C = db::CustomerAddress;
    co_return Utils::formatDeliveryAddress(part(C::addressLine1), part(C::addressLine2), part(C::addressLine3), part(C::pinCode));
}

QCoro::Task<QString> BillLookups::deliveryProviderForOrder(QString orderId)
{
    if (orderId.isEmpty())
        co_return QString();
    // Matches either id, because a history bill without a local id passes the id the history knows
    // the order by.
    const auto row = co_await orderRow(helper_, orderId, true);
    if (!row) {
        qDebug().noquote() << QStringLiteral("deliveryProviderForOrder failed for %1: %2").arg(orderId, row.error().message);
        co_return QString();
    }
    co_return *row ? (*row)->value(QLatin1String(O::deliveryProvider)).toString().trimmed() : QString();
}

QCoro::Task<double> BillLookups::roundOffForOrder(QString orderId)
{
    if (orderId.isEmpty())
        co_return 0.0;
    const auto row = co_await orderRow(helper_, orderId, true);
    if (!row) {
        qDebug().noquote() << QStringLiteral("roundOffForOrder failed for %1: %2").arg(orderId, row.error().message);
        co_return 0.0;
    }
    if (!*row)
        co_return 0.0;
    co_return roundOffOf(**row);
}

double BillLookups::roundOffOf(const DbRow& order) const
{
    // A stored round-off of -2.6 minor units is -3, not -2: rounded, never cut.
    const DbValue v = order.value(QLatin1String(O::orderRoundOffAmount));
    double stored = 0;
    if (auto i = v.integer())
        stored = static_cast<double>(*i);
    else if (auto r = v.real())
        stored = *r;
    else
        stored = v.toString().trimmed().toDouble();
    // The factor of 1 leaves the size alone and just rounds. At 100 minor units per unit, a stored
    // -2.6 becomes -3 and is returned as -0.03.
    return centsToMajor(money::scaled(stored, 1, money::Rounding::decimal));
}

// Divides without rounding: 1234 gives 12.34 at a divisor of 100 and 1.234 at 1000. The divisor is
// at least 1, so this cannot divide by zero.
double BillLookups::centsToMajor(qint64 amount) const { return static_cast<double>(amount) / divisor(); }

// Rounds to two decimals whatever the subdivision: at 1000 minor units per unit, 1234.0 gives
// 1.23, where centsToMajor keeps 1.234.
double BillLookups::centsToMajorDouble(double amount) const
{
    return static_cast<double>(money::scaled(amount / divisor(), 100, money::Rounding::decimal)) / 100.0;
}

double round2(double value)
{
    // The nudge carries over values that binary holds just short of a half: 1.005 is stored
    // slightly lower and would otherwise be able to round down, but gives 1.01 here.
    return static_cast<double>(money::scaled(value + 0.000000001, 100, money::Rounding::binary)) / 100.0;
}

QByteArray roundOffRow(const kitchen::EscPosGenerator& gen, double amount)
{
    if (amount == 0)
        return {};
    // The sign is printed by the prefix, so the amount itself is made positive first: -0.03 prints
    // "(-)" followed by the text of 0.03.
    const QString value = amount >= 0 ? QStringLiteral("(+)") + amountText(amount)
                                      : QStringLiteral("(-)") + amountText(std::abs(amount));
    return gen.rowSafe({PosColumn{QStringLiteral("Round Off                 "), 8, PosAlign::left, false},
                        PosColumn{value, 4, PosAlign::right, false}});
}

QByteArray accountChargeRows(const kitchen::EscPosGenerator& gen, const AccountChargeLine* charge)
{
    if (!charge)
        return {};
    QByteArray out;
    out += gen.textSafe(QString(47, QLatin1Char('-')));
    PosStyles title;
    title.bold = true;
    title.align = PosAlign::center;
    out += gen.textSafe(QStringLiteral("CHARGED TO ACCOUNT"), title);
    // The widths 7 and 5 add up to the same 12 units as the 8 and 4 of the round-off row.
    auto row = [&gen](const QString& label, const QString& value, bool bold = false) {
        return gen.rowSafe({PosColumn{label, 7, PosAlign::left, bold}, PosColumn{value, 5, PosAlign::right, bold}});
    };
    out += row(QStringLiteral("Account"), charge->accountName.left(22));
    if (charge->discount > 0)
        out += row(QStringLiteral("Account discount"), amountText(charge->discount));
    out += row(QStringLiteral("Amount"), amountText(charge->amount));
    // The balance is unset when the charge was built from an account id and an amount alone; the
    // block then ends after the amount.
    if (charge->balance) {
        // What the account owes after the charge, and the advance it still holds.
        const double due = accounts::AccountCredit::due(*charge->balance);
        const double advance = accounts::AccountCredit::advance(*charge->balance);
        out += row(QStringLiteral("Account Balance"), amountText(due), true);
        // The balance row is printed even when nothing is due, the advance row just when there is
        // one.
        if (advance > 0)
            out += row(QStringLiteral("Advance Left"), amountText(advance));
    }
    return out;
}

}  // namespace tabrune::bill
