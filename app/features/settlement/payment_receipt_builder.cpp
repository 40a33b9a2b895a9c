/*
 * Prints a receipt for one tender of an order. printReceipt holds the busy flag, lets load gather
 * the tender, order number, staff, item lines and cart details into a PaymentReceiptData, and
 * gives the print queue an encoder that calls encodeReceipt with copies of that data. The queue
 * supplies the job id when it runs the encoder, so the bytes are built then and not at the tap.
 * Errors while loading or queuing are reported and end as "nothing" instead of reaching the
 * caller.
 */
#include "features/settlement/payment_receipt_builder.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/split_item_repository.h"
#include "features/bill/account_ticket_builder.h"
#include "features/bill/bill_lookups.h"
#include "features/bill/bill_settings_source.h"
#include "features/bill/bill_staff.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "features/cart/menu_list_controller.h"
#include "features/print_queue/kot_ticket.h"
#include "features/print_queue/print_queue_manager.h"
#include "shared/print/print_text.h"

#include <QDebug>
#include <QLocale>

#include <cmath>

namespace tabrune::settlement {

namespace payment_receipt_impl {

using bill::AccountTicketBuilder;
using kitchen::EscPosGenerator;
using kitchen::PosAlign;
using kitchen::PosColumn;
using kitchen::PosStyles;

const QString kReceiptSeparator = QString(47, QLatin1Char('-'));

// Collects the ESC/POS bytes of one receipt in print order. Column widths are twelfths of the
// line, so the widths of a row must add up to 12, as 3 + 9 or 5 + 4 + 3 do here.
class ReceiptTicket {
public:
    QByteArray bytes;
    EscPosGenerator gen = kitchen::PrintText::newGenerator();

    void text(const QString& t, const PosStyles& s = {}) { bytes += gen.textSafe(t, s); }
    void row(std::vector<PosColumn> columns) { bytes += gen.rowSafe(columns); }
    // Sends the default styles, so that alignment or bold left by an earlier block does not carry
    // over.
    void plainLeft() { bytes += gen.styles(PosStyles{}); }
    void separator() { text(kReceiptSeparator); }
    void labelRow(const QString& label, const QString& value)
    {
        row({{label, 3, PosAlign::left, false}, {AccountTicketBuilder::ascii(value), 9, PosAlign::left, false}});
    }
    void amountRow(const QString& label, double x)
    {
        row({{AccountTicketBuilder::ascii(label), 8, PosAlign::left, false}, {AccountTicketBuilder::money(x), 4, PosAlign::right, false}});
    }
    void totalRow(const QString& label, const QString& currency, double x)
    {
        row({{label, 6, PosAlign::left, true}, {currency + AccountTicketBuilder::money(x), 6, PosAlign::right, true}});
    }
    // Label, time and amount share one row. A tender without a time keeps an empty middle column,
    // which holds the amount in its place.
    void tenderRow(const ReceiptTenderLine& tender)
    {
        // The stored time is shown in the till's local zone and always with English names: 14:07
        // on 5 March prints as "05 Mar 02:07PM".
        const QString time = tender.time ? QLocale(QLocale::English).toString(tender.time->toLocalTime(), QStringLiteral("dd MMM hh:mmAP"))
                                         : QString();
        // A label longer than its column wraps with a space before the time, never into it.
        const QString label = AccountTicketBuilder::ascii(tender.label);
        // On a 48-character line the label column has 5 * 48 / 12 = 20 characters, of which 19 are
        // used. The multiplication must come before the integer division.
        constexpr int kLabelChars = 5 * EscPosGenerator::kLineChars / 12 - 1;
        QString wrapped;
        // With 19 usable characters a label of 25 becomes two pieces of 19 and 6, each padded to
        // 20, so the second piece starts on the column's next line.
        for (qsizetype at = 0; at < label.size(); at += kLabelChars)
            wrapped += label.mid(at, kLabelChars).leftJustified(kLabelChars + 1, QLatin1Char(' '));
        row({{wrapped, 5, PosAlign::left, false},
             {time, 4, PosAlign::left, false},
             {AccountTicketBuilder::money(tender.amount), 3, PosAlign::right, false}});
    }
    void itemRow(const ReceiptItemLine& line)
    {
        // A quantity of zero or less prints as 1.
        const int quantity = line.quantity > 0 ? line.quantity : 1;
        row({{QString::number(quantity) + QStringLiteral(" x ") + AccountTicketBuilder::ascii(line.itemTitle), 9, PosAlign::left, false},
             {AccountTicketBuilder::money(line.lineTotal), 3, PosAlign::right, false}});
        // Stored discounts of 2.5 and -2.5 both print as a deduction of 2.5.
        if (line.discount != 0.0)
            row({{QStringLiteral("  Discount"), 9, PosAlign::left, false},
                 {AccountTicketBuilder::money(-std::abs(line.discount)), 3, PosAlign::right, false}});
    }
};

PosStyles receiptCentred(bool bold)
{
    PosStyles s;
    s.align = PosAlign::center;
    s.bold = bold;
    return s;
}

// Reads a database number that may be stored as text. Text is trimmed and parsed with a decimal
// point: " 3.50 " gives 3.5, while "3,50", "abc" and empty text give the fallback, as do null,
// infinity and NaN.
double receiptNumber(const DbValue& v, double fallback)
{
    if (v.isNull())
        return fallback;
    bool ok = true;
    const double d = v.isText() ? v.toString().trimmed().toDouble(&ok) : v.toDouble(fallback);
    return ok && std::isfinite(d) ? d : fallback;
}

}  // namespace payment_receipt_impl

using namespace payment_receipt_impl;

// Gathers what the receipt shows, or gives nullopt when the summary belongs to another order,
// holds no tender with this sequence number, or a step throws. The amounts come from the summary
// passed in; the database adds numbering, staff and item lines.
QCoro::Task<std::optional<PaymentReceiptData>> PaymentReceiptBuilder::load(QString orderId, qint64 seqId, PaymentSummary summary)
{
    if (orderId.isEmpty() || !summary.belongsTo(orderId))
        co_return std::nullopt;
    std::optional<PaymentTenderLine> tender;
    for (const PaymentTenderLine& line : summary.paidLines())
        if (line.seqId == seqId) {
            tender = line;
            break;
        }
    if (!tender)
        co_return std::nullopt;
    try {
        const bill::BillSettings settings = bill::billSettingsFromControllers();
        bill::BillLookups lookups(helper_, settings.unitSubdivision);
        auto numbering = lookups.liveOrderInfo(orderId, settings.restaurant.showYearInvoiceNumber.value_or(false));
        const bill::BillOrderInfo info = co_await std::move(numbering);
        bill::OrderStaffService staff(helper_, settings.staff);
        auto naming = staff.forLocalOrder(orderId);
        const bill::OrderStaff people = co_await std::move(naming);

        PaymentReceiptData data;
        data.orderNumber = info.orderNumber.trimmed();
        data.tillSerial = info.tillSerial.trimmed();
        data.cashier = people.cashier;
        data.summary = summary;
        // Item lines are read for a tender of the Items section alone. For other tenders both item
        // lists stay empty and encodeReceipt leaves those blocks out.
        if (tender->settlementSection == QLatin1String("Item")) {
            auto reading = data::runJob(helper_, [orderId](SqliteConnection& c) { return data::SplitItemRepository::receiptLines(c, orderId); });
            auto rows = co_await std::move(reading);
            // Thrown to reach the catch below: a failed read is reported and gives no receipt,
            // rather than one that lacks its items.
            if (!rows)
                throw std::runtime_error(rows.error().message.toStdString());
            // By line id, in row order; a later row of the same id takes the earlier one's place.
            QStringList ids;
            std::vector<ReceiptItemLine> lines;
            for (const DbRow& row : *rows) {
                const QString id = row.value(QStringLiteral("localItemId")).isNull() ? QString() : row.value(QStringLiteral("localItemId")).toString();
                if (id.isEmpty())
                    continue;
                ReceiptItemLine line;
                line.itemTitle = row.value(QStringLiteral("itemTitle")).isNull() ? QString() : row.value(QStringLiteral("itemTitle")).toString();
                // The cast drops decimals, so 2.7 becomes 2. A null or unreadable quantity counts
                // as 1.
                line.quantity = static_cast<int>(receiptNumber(row.value(QStringLiteral("quantity")), 1.0));
                line.lineTotal = receiptNumber(row.value(QStringLiteral("itemTotalPrice")), 0.0);
                line.discount = receiptNumber(row.value(QStringLiteral("itemDiscount")), 0.0);
                // The two lists run in parallel: position n in one is the line of id n in the
                // other. Rows A, B and a second A leave two entries, the newer A first and then B,
                // so a replaced line keeps its place on the receipt.
                if (const qsizetype at = ids.indexOf(id); at >= 0) {
                    lines[static_cast<std::size_t>(at)] = line;
                } else {
                    ids << id;
                    lines.push_back(line);
                }
            }
            data.itemLines = lines;
            // itemLines holds all the order's lines, paidItems those this tender paid for. An id
            // the order no longer has is skipped.
            for (const QString& id : tender->localOrderItemIds) {
                const qsizetype at = ids.indexOf(id);
                if (at < 0)
                    continue;
                const ReceiptItemLine& line = lines[static_cast<std::size_t>(at)];
                ReceiptPaidItem paid;
                paid.title = line.itemTitle;
                paid.orderedQuantity = line.quantity > 0 ? line.quantity : 1;
                // A tender without a quantity for the line counts as paying all of it. For 3
                // ordered and a stored 1 the receipt says "1 of 3 x"; without an entry it says "3
                // x".
                paid.paidQuantity = tender->localOrderItemQuantities.contains(id) ? tender->localOrderItemQuantities.value(id) : paid.orderedQuantity;
                data.paidItems.push_back(paid);
            }
        }
        data.tender = ReceiptTenderLine{tender->label, tender->amount, tender->createdAt};
        // Without a cart the table, token and customer stay empty, and encodeReceipt prints no row
        // for them.
        if (const MenuListController* menu = cart_ ? cart_() : nullptr) {
            // For an order type other than DineIn an empty table title is passed on, so a title
            // still held by the cart does not reach the receipt.
            const kitchen::TicketIdentity identity = kitchen::TicketIdentity::resolve(
                menu->orderType.get() == QLatin1String("DineIn") ? menu->tableTitle.get() : QString(), menu->tokenNumber.get());
            data.table = identity.tableLabel;
            data.token = identity.token;
            data.customer = menu->customerName.get().trimmed();
        }
        data.printedAt = Clock::instance().now();
        co_return data;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PaymentReceiptBuilder.load"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
}

// Builds the whole ticket from its arguments, with no database or cart access, so it can run later
// inside the print queue. Rows with an empty value are left out, and the cut comes last.
QByteArray PaymentReceiptBuilder::encodeReceipt(const PaymentReceiptData& data, const bill::TicketShopInfo& shop, const QString& currency,
                                                const QString& signedIn, const QString& jobId)
{
    ReceiptTicket t;
    t.bytes += EscPosGenerator::reset();
    t.bytes += AccountTicketBuilder::shopHeader(shop, QStringLiteral("PAYMENT RECEIPT"), data.printedAt.toMSecsSinceEpoch());
    t.plainLeft();
    // With an order number the till serial follows on a second row without a label; without one
    // the serial takes the "Order:" row itself.
    if (!data.orderNumber.isEmpty()) {
        t.labelRow(QStringLiteral("Order:"), data.orderNumber);
        if (!data.tillSerial.isEmpty())
            t.labelRow(QString(), data.tillSerial);
    } else if (!data.tillSerial.isEmpty()) {
        t.labelRow(QStringLiteral("Order:"), data.tillSerial);
    }
    if (!data.table.isEmpty())
        t.labelRow(QStringLiteral("Table:"), data.table);
    if (!data.token.isEmpty())
        t.labelRow(QStringLiteral("Token:"), data.token);
    if (!data.customer.isEmpty())
        t.labelRow(QStringLiteral("Customer:"), data.customer);
    // The order's cashier comes first; the employee signed in at the time of the request stands in
    // when that name is blank.
    const QString cashier = data.cashier.trimmed().isEmpty() ? signedIn.trimmed() : data.cashier.trimmed();
    if (!cashier.isEmpty())
        t.labelRow(QStringLiteral("Cashier:"), cashier);
    t.separator();
    if (!data.itemLines.empty()) {
        for (const ReceiptItemLine& line : data.itemLines)
            t.itemRow(line);
        t.separator();
    }
    const PaymentSummary& s = data.summary;
    // The discount prints as a deduction whatever its stored sign, the tip appears when above
    // zero, and the round-off keeps its own sign because it can go either way.
    t.totalRow(QStringLiteral("TOTAL"), currency, s.orderTotal);
    if (s.discount != 0.0)
        t.amountRow(QStringLiteral("Discount"), -std::abs(s.discount));
    if (s.tip > 0)
        t.amountRow(QStringLiteral("Voluntary Tip"), s.tip);
    if (s.roundOff != 0.0)
        t.amountRow(QStringLiteral("Round Off"), s.roundOff);
    t.bytes += QByteArray("\x1b\x64\x01", 3);  // ESC d 1: one line
    PosStyles heading;
    heading.bold = true;
    t.text(QStringLiteral("PAYMENT"), heading);
    if (!data.paidItems.empty()) {
        t.text(QStringLiteral("Items paid:"));
        for (const ReceiptPaidItem& item : data.paidItems) {
            const QString title = AccountTicketBuilder::ascii(item.title);
            // "1 of 3" is used when fewer units were paid than ordered; equal counts print the
            // paid number alone.
            const QString line = item.paidQuantity < item.orderedQuantity
                                     ? QStringLiteral("  %1 of %2 x %3").arg(item.paidQuantity).arg(item.orderedQuantity).arg(title)
                                     : QStringLiteral("  %1 x %2").arg(item.paidQuantity).arg(title);
            t.row({{line, 12, PosAlign::left, false}});
        }
    }
    t.tenderRow(data.tender);
    t.bytes += QByteArray("\x1b\x64\x01", 3);
    t.separator();
    t.totalRow(QStringLiteral("TOTAL PAID"), currency, s.totalPaid);
    t.totalRow(QStringLiteral("BALANCE DUE"), currency, s.balanceDue);
    t.separator();
    // The closing word follows the whole order's state, not this tender's: a part payment that
    // leaves a balance prints PARTIALLY PAID with the two reminder lines.
    t.text(data.isFullyPaid() ? QStringLiteral("PAID") : QStringLiteral("PARTIALLY PAID"), receiptCentred(true));
    if (!data.isFullyPaid()) {
        t.text(QStringLiteral("Please retain this receipt."), receiptCentred(false));
        t.text(QStringLiteral("Balance remains payable."), receiptCentred(false));
    }
    // The lines above are centred, so the styles are reset before the shop footer is appended.
    t.plainLeft();
    t.bytes += AccountTicketBuilder::shopFooter(shop);
    if (!jobId.isEmpty())
        t.bytes += kitchen::jobIdFooter(jobId);
    t.plainLeft();
    t.bytes += EscPosGenerator::cut();
    return t.bytes;
}

// Answers "busy" while another receipt is in progress, "nothing" when there was no data, an error
// or no job, and "queued" otherwise. Queued means handed to the print queue, not yet on paper.
QCoro::Task<ReceiptPrint> PaymentReceiptBuilder::printReceipt(QString orderId, qint64 seqId, PaymentSummary summary)
{
    // One receipt at a time; a request meanwhile is told so instead of being reported as printed.
    if (busy_)
        co_return ReceiptPrint::busy;
    busy_ = true;
    // Frees the flag on every way out, including the early returns and an exception, and only once
    // the awaits below are over.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{busy_};
    auto loading = load(orderId, seqId, summary);
    const std::optional<PaymentReceiptData> data = co_await std::move(loading);
    if (!data)
        co_return ReceiptPrint::nothing;
    try {
        const MenuListController* menu = cart_ ? cart_() : nullptr;
        // Without a cart the header uses empty shop details and the amounts carry no currency
        // symbol.
        const bill::TicketShopInfo shop = menu ? AccountTicketBuilder::ticketShopInfoOf(menu->restaurantDetail.get()) : bill::TicketShopInfo();
        const QString currency = menu ? menu->currencySymbol.get() : QString();
        const QString signedIn = Session::instance().employeeFullName();
        kitchen::SingleJob job;
        // The encoder owns copies and captures neither the builder nor the cart, so it stays valid
        // after this coroutine has ended.
        job.encoder = [data = *data, shop, currency, signedIn](kitchen::PayloadRecorder& recorder) {
            try {
                recorder.printTicket(encodeReceipt(data, shop, currency, signedIn, recorder.jobId()));
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("PaymentReceiptBuilder.encodeReceipt"), ErrorSeverity::recoverable);
                // Rethrown after the report so that the queue sees the failure instead of taking
                // an empty ticket for a good one.
                throw;
            }
        };
        // An empty till serial is passed as no value rather than as an empty string.
        auto enqueuing = queue_.enqueuePaymentReceipt(std::move(job.encoder), orderId,
                                                      data->tillSerial.isEmpty() ? std::nullopt : std::optional<QString>(data->tillSerial));
        const kitchen::EnqueueResult result = co_await std::move(enqueuing);
        qDebug().noquote() << QStringLiteral("[PAYMENT-RECEIPT] seq %1 enqueued: ").arg(seqId) + result.toString();
        // A skipped job counts as queued too: none queued and one skipped gives "queued", and both
        // lists empty gives "nothing".
        co_return result.queued.isEmpty() && result.skipped.isEmpty() ? ReceiptPrint::nothing : ReceiptPrint::queued;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PaymentReceiptBuilder.printReceipt"), ErrorSeverity::recoverable);
        co_return ReceiptPrint::nothing;
    }
}

}  // namespace tabrune::settlement
