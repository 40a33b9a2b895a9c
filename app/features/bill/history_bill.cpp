/*
 * Turns a stored order into a bill in two steps: one lays the order out as a receipt with a few
 * extra values, the other encodes those into ticket bytes. The order's amounts are in minor units
 * and are divided by the store's subdivision during layout, so the encoder works in currency
 * units. Lines marked deleted are kept out of the taxes, the surcharge and the items by the same
 * test. The encoder sees the order only through the receipt and its values, takes the logo from
 * its cache, and appends bytes in paper order.
 */
#include "features/bill/history_bill.h"

#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_value.h"
#include "domain/entities/record/converters.h"
#include "features/bill/bot_layout.h"
#include "features/bill/bot_logo.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "features/print_queue/kot_ticket.h"
#include "features/cart/item_variation.h"
#include "shared/pricing/net_gst.h"

#include <QLocale>

#include <cmath>

namespace tabrune::bill {

using kitchen::PosAlign;
using kitchen::PosColumn;
using kitchen::PosStyles;
using records::orderdetail::OrderDetailModel;

namespace {

using HbJson = nlohmann::ordered_json;

double hbNumberOr0(const HbJson& v) { return records::convert::realOrNone(v).value_or(0.0); }

// Two decimals after a tiny nudge, halves away from zero.
double hbCents2(double v) { return std::round((v + 1e-9) * 100.0) / 100.0; }

// The two columns share 12 units, so a label of 8 leaves 4 for the right-aligned value.
QByteArray hbTwoColumns(const EscPosGenerator& gen, const QString& label, int labelUnits, const QString& value)
{
    return gen.rowSafe({PosColumn{label, labelUnits, PosAlign::left, false},
                        PosColumn{value, 12 - labelUnits, PosAlign::right, false}});
}

bool hbDeletedLine(const records::orderdetail::FoodOrderItem& line)
{
    return line.orderItemStatus.value_or(QString()) == QLatin1String("Deleted");
}

// "1.0", "2.5": at least one decimal digit.
QString hbQuantityText(double q)
{
    QString t = QString::number(q, 'g', QLocale::FloatingPointShortest);
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')))
        t += QStringLiteral(".0");
    return t;
}

// The object test comes first because value() throws on other JSON types.
QString hbCustomerDetailText(const HbJson& detail, const char* key)
{
    return detail.is_object() ? records::jsonText(detail.value(key, HbJson())) : QString();
}

}  // namespace

HistoryBill layOutHistoryBill(const OrderDetailModel& order, const QString& orderId, const QString& paymentMode,
                              const BillSettings& settings, const HistoryBillFacts& facts, const QString& key,
                              const QDateTime& now)
{
    // The unit subdivision; a store without one counts cents.
    const double D = settings.unitSubdivision < 1 ? 100.0 : static_cast<double>(settings.unitSubdivision);

    // Tax and surcharge of the order's own live lines: a line's tax rows, or, for a line that
    // lists none (the till's own copy of an order carries each line's tax as one figure), its tax.
    double taxMinor = 0;
    // Both sums stay in minor units over the loop, so division and rounding happen once for the
    // order, not once a line.
    double surchargeMinor = 0;
    for (const auto& line : order.foodOrderItems) {
        if (hbDeletedLine(line))
            continue;
        for (const auto& tax : line.taxes)
            if (tax.taxAmount.is_number())
                taxMinor += tax.taxAmount.get<double>();
        // Depends on the list being empty, not on its sum: adding the single figure to a line that
        // lists tax rows would count its tax twice.
        if (line.taxes.empty() && line.itemTotalTax.is_number())
            taxMinor += line.itemTotalTax.get<double>();
        if (line.itemSurchargeAmount.is_number())
            surchargeMinor += line.itemSurchargeAmount.get<double>();
    }
    // With D at 100 a sum of 1234.5 is 12.345 and becomes 12.35; the nudge in hbCents2 keeps a tie
    // that a double stores slightly low from rounding down.
    const double taxTotal = hbCents2(taxMinor / D);
    const double surcharge = hbCents2(surchargeMinor / D);

    // The items: text lines and bill items.
    QStringList texts;
    auto items = std::make_shared<std::vector<BotTicketItem>>();
    int number = 0;
    for (const auto& line : order.foodOrderItems) {
        if (hbDeletedLine(line))
            continue;
        // Counted after the deleted lines are skipped, so the printed numbers have no gaps.
        ++number;
        QString title = line.itemDetail.is_object() ? records::jsonText(line.itemDetail.value("parentTitle", HbJson())) : QString();
        if (title.isEmpty())
            title = QStringLiteral("Unknown");
        bool ok = false;
        // The price may be stored as a number or as text, so it is read through its text. It is
        // the whole line's price: "1350" with D at 100 gives 13.50 whatever the quantity. A
        // missing, unreadable or infinite price counts as 0.
        const QString priceText = line.itemTotalPrice.is_null() ? QStringLiteral("0") : records::jsonText(line.itemTotalPrice);
        double price = priceText.trimmed().toDouble(&ok);
        price = ok && std::isfinite(price) ? price / D : 0.0;
        // A missing or unreadable quantity counts as 1; a stored 0 stays 0.
        const double quantity = line.quantity.is_null() ? 1.0 : records::convert::realOrNone(line.quantity).value_or(1.0);
        QStringList optionTexts;
        QStringList optionTitles;
        for (const auto& group : line.itemCustomizations)
            for (const auto& option : group.customizationOptions) {
                // The text lines keep an option without a title; the bill items drop it, or a bare
                // "+" would print.
                optionTexts << QStringLiteral("  > ") + option.title.value_or(QString());
                if (!option.title.value_or(QString()).trimmed().isEmpty())
                    optionTitles << option.title->trimmed();
            }
        const auto variation =
            LineVariation::fromServer(line.itemVariationUuid, line.itemVariationTitle, line.itemVariationRef.json());
        if (variation)
            optionTexts.prepend(variation->billLine());
        BotTicketItem item;
        item.quantity = quantity;
        item.title = title;
        item.amount = price;
        // As the note, the variation prints even when the store turns customizations off, because
        // itemLines tests that setting only for the option titles.
        if (variation)
            item.note = variation->ticketLine();
        item.customizations = optionTitles;
        items->push_back(item);
        // The three texts are filled in by one arg call, so a "%3" inside a title is not taken for
        // a placeholder. The first line, such as "1. Latte 2.0 9.00", ends in quantity and amount,
        // the form BotLayout::fromLegacy reads back.
        QString text = QStringLiteral("%1. %2 %3 %4\n").arg(number).arg(title, hbQuantityText(quantity), amountText(price));
        if (!optionTexts.isEmpty())
            text += optionTexts.join(QLatin1Char('\n')) + QLatin1Char('\n');
        texts << text;
    }

    // The order's number and till serial.
    const QString serial = order.posOrderId.value_or(QString());
    const QString device = order.posDeviceDetail ? order.posDeviceDetail->parentTitle.value_or(QString()) : QString();
    // Device "T2" and serial "57" give "T2-57". Without a device the serial stands alone, and
    // without a serial the result is empty even if the device is known.
    const QString tillSerial = !device.isEmpty() && !serial.isEmpty() ? device + QLatin1Char('-') + serial : serial;
    const bool showYear = settings.restaurant.showYearInvoiceNumber.value_or(false);
    const BillOrderInfo info =
        BillOrderInfo::resolve(order.fyInvoiceNumber.value_or(QString()), tillSerial, order.orderId.value_or(QString()), showYear);

    const QString orderType = order.orderType.value_or(QString());
    QString table;
    if (orderType == QLatin1String("DineIn") && order.tableDetail) {
        table = order.tableDetail->parentTitle.value_or(QString());
        // These placeholder names count as no table, in any letter case. They are cleared before
        // the token is resolved, so that step sees no table either.
        if (table.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0
            || table.compare(QLatin1String("table name"), Qt::CaseInsensitive) == 0)
            table.clear();
    }
    const QString token = kitchen::TicketIdentity::resolve(table, order.tokenNumber.value_or(QString())).token;

    // A tab name that is present replaces the customer name even when it is empty; the customer
    // detail is asked only if the result is empty. The mobile number below follows the same steps.
    QString customerName = order.tabName ? *order.tabName : order.customerName.value_or(QString());
    if (customerName.isEmpty())
        customerName = hbCustomerDetailText(order.customerDetail, "firstName");
    QString customerMobile = order.mobileNumber ? *order.mobileNumber : order.customerMobile.value_or(QString());
    if (customerMobile.isEmpty())
        customerMobile = hbCustomerDetailText(order.customerDetail, "mobile");

    // Kept as the text of a millisecond timestamp, which the encoder parses. The settling time
    // goes before the creation time.
    QString orderTime;
    if (!order.orderSettledDateTimestamp.is_null())
        orderTime = records::jsonText(order.orderSettledDateTimestamp);
    else if (!order.createdAtTimestamp.is_null())
        orderTime = records::jsonText(order.createdAtTimestamp);

    const bool hasYearInvoice = !order.fyInvoiceNumber.value_or(QString()).isEmpty();
    ReceiptOptions options;
    options.accountCharge = facts.charge;
    options.accountDiscount = facts.accountDiscount;
    options.botItems = items;
    options.captain = facts.staff.captainLine();
    options.cashier = facts.staff.cashier;
    options.deliveryAddress = facts.deliveryAddress;
    options.kotId = info.tillSerial;
    // facts.roundOff is already in currency units. The order's own figure serves only when that is
    // 0, and the cast cuts it to whole minor units: -2.7 becomes -2, then -0.02 with D at 100.
    options.roundOff = facts.roundOff != 0 ? facts.roundOff
                                           : static_cast<double>(static_cast<qint64>(hbNumberOr0(order.orderRoundOffAmount))) / D;
    options.surchargeTotal = surcharge;
    options.tip = hbCents2(hbNumberOr0(order.tipAmount) / D);
    options.orderType = orderType;
    // The stored tax total is taken only with a year invoice number; otherwise the encoder works
    // the tax out itself.
    if (hasYearInvoice && !order.orderTaxTotal.is_null())
        options.serverTaxTotal = NetGst::round2(hbNumberOr0(order.orderTaxTotal) / D);
    const double charge = hbNumberOr0(order.orderChargeTotal);
    options.orderCharge = charge > 0 ? charge / D : 0.0;

    const double discount = order.couponDiscountAmount.is_null() ? 0.0 : hbCents2(hbNumberOr0(order.couponDiscountAmount) / D);
    const double subTotal = order.orderTotal.is_null() ? 0.0 : hbCents2(hbNumberOr0(order.orderSubTotal) / D);
    // The encoder parses this text back into a number, so it must stay free of a currency symbol
    // and of group separators.
    const QString finalAmount = amountText(hbNumberOr0(order.orderTotal) / D);
    const bool duplicate = hbNumberOr0(order.orderBillPrintCount) > 0;
    const QString provider = !facts.deliveryProvider.isEmpty() ? facts.deliveryProvider
                                                              : order.deliveryProvider.value_or(QString()).trimmed();
    const QString printed = billDateText(now);
    // The staff who took the order's first line.
    QString taker;
    if (!order.foodOrderItems.empty() && order.foodOrderItems.front().orderCreatedByUserDetail)
        taker = order.foodOrderItems.front().orderCreatedByUserDetail->parentTitle.value_or(QString());

    HistoryBillValues values;
    values.currencySymbol = settings.currencySymbol;
    values.restaurant = settings.restaurant;
    values.tipPercentage = records::convert::realOrNone(order.tipPercentage);
    // The payment screen's card surcharge belongs on this bill only while that screen settles this
    // order: another order's fee never shows on a reprint.
    const QString paying = settings.paymentOrderId.trimmed();
    // The empty test matters: an order without a local id puts an empty text in the list below,
    // which an empty payment id would match. The payment screen may name the order by one of three
    // ids, so each is compared.
    if (!paying.isEmpty() && settings.paymentCardSurcharge > 0) {
        for (const QString& id : {orderId, order.localOrderId.value_or(QString()), order.orderId.value_or(QString())})
            if (id.trimmed() == paying) {
                values.paymentCardSurcharge = settings.paymentCardSurcharge;
                break;
            }
    }
    // Many neighbouring arguments share a type, so the compiler does not notice two of them
    // swapped.
    return HistoryBill{ReceiptWidget(taker, provider, duplicate, texts, info.orderNumber, discount, subTotal, taxTotal,
                                     orderTime, QStringList{}, finalAmount, paymentMode, customerMobile, printed, key,
                                     customerName, table, facts.taxWiseTotal, token, options),
                       values, info, texts};
}

QByteArray printHistoryBillFunction(const ReceiptWidget& r, const HistoryBillValues& v, const QString& jobId)
{
    const EscPosGenerator gen = kitchen::PrintText::newGenerator();
    QByteArray out;
    out += BotLogo::rasterFor(gen);
    if (r.isDuplicate()) {
        PosStyles bold;
        bold.align = PosAlign::center;
        bold.bold = true;
        out += gen.textSafe(QStringLiteral("DUPLICATE BILL"), bold);
    }
    // The order's own date; none when it is unknown.
    bool ok = false;
    // Text that is no number, or a value below 1, gives an empty date, and the header then leaves
    // out its Date row.
    const qint64 ms = r.orderTime().trimmed().toLongLong(&ok);
    const QString date = ok && ms >= 1 ? billDateText(QDateTime::fromMSecsSinceEpoch(ms)) : QString();
    out += BotLayout::header(gen, v.restaurant, r, date);

    const auto* setup = v.restaurant.printerSetup.get();
    const bool printCustomizations = setup && setup->printItemCustomization.value_or(false);
    // Items rebuilt from the text lines come without notes and options, because fromLegacy reads
    // just the first line of each.
    const std::vector<BotTicketItem> items = r.hasBotItems() ? *r.botItems() : BotLayout::fromLegacy(r.itemLines());
    const auto [itemBytes, itemsSum] = BotLayout::items(gen, items, printCustomizations);
    out += itemBytes;

    // The tax cut (not rounded) at two decimals.
    const double tax = money::rounded(r.taxTotal(), 2, money::Rounding::cut);
    const double surcharge = r.surchargeTotal().value_or(0.0);
    // A receipt that carries no tip has none to state: the bill still prints, without a tip row.
    const double tip = r.tip().value_or(0.0);

    PosStyles dividerStyle;
    dividerStyle.align = PosAlign::right;
    out += gen.textSafe(BotLayout::divider(), dividerStyle);
    // Uses the sum of the items just printed instead of the receipt's subtotal, so the row agrees
    // with the block above it.
    out += hbTwoColumns(gen, QStringLiteral("Total (Inclusive GST)"), 8, amountText(itemsSum));
    if (surcharge > 0)
        out += hbTwoColumns(gen, QStringLiteral("Surcharge        "), 8, amountText(surcharge));
    // The payment screen's card surcharge of the order, then the order's own card charge.
    if (v.paymentCardSurcharge > 0)
        out += hbTwoColumns(gen, QStringLiteral("Card Surcharge   "), 8, amountText(v.paymentCardSurcharge));
    if (r.orderCharge() > 0)
        out += hbTwoColumns(gen, QStringLiteral("Card Surcharge   "), 8, amountText(r.orderCharge()));
    if (r.discount() != 0)
        out += hbTwoColumns(gen, QStringLiteral("Discount                  "), 9, amountText(r.discount()));
    if (tip > 0)
        out += hbTwoColumns(gen, QStringLiteral("Voluntary Tip"), 9, amountText(tip));
    // Tested against 0 and not for being positive, since a round-off can lower the total.
    if (r.roundOff() != 0)
        out += roundOffRow(gen, r.roundOff());
    out += gen.textSafe(BotLayout::divider(), dividerStyle);

    bool read = false;
    double finalAmount = r.totalText().trimmed().toDouble(&read);
    if (!read || !std::isfinite(finalAmount))
        finalAmount = 0;
    // The order's total holds its tip already (as the till uploads it and rebuilds a local order):
    // only the cash round-off and the order's card charge come on top (the payment screen's card
    // surcharge is shown, not added).
    const double total = finalAmount + r.roundOff() + r.orderCharge();
    // A final amount of 25.00 with a round-off of -0.02 and an order charge of 0.50 prints 25.48.
    out += BotLayout::totalLine(gen, v.currencySymbol + amountText(total));
    // The tax the customer paid, the tip's own included, as the paid bill states it: the back
    // office's figure (net of the discounts, with the tip's tax), else worked out the same way.
    const double gst = r.serverTaxTotal()
                           ? NetGst::round2(*r.serverTaxTotal())
                           : NetGst::compute(r.accountDiscount(), itemsSum, r.discount(), r.grandTotal(), surcharge, tax, tip,
                                             v.tipPercentage);
    out += hbTwoColumns(gen, QStringLiteral("GST Amount              "), 8, amountText(gst));
    out += hbTwoColumns(gen, QStringLiteral("Payment Mode              "), 7,
                      r.paymentMode().isEmpty() ? QStringLiteral("N/A") : r.paymentMode());
    out += accountChargeRows(gen, r.accountCharge());
    out += gen.textSafe(QString(47, QLatin1Char('-')));
    const QString signOff = setup ? setup->signOffMessage.value_or(QString()) : QString();
    // Without a sign-off an empty line still separates the dashes from the footer.
    if (signOff.isEmpty()) {
        out += QByteArray("\n", 1);
    } else {
        PosStyles bold;
        bold.align = PosAlign::center;
        bold.bold = true;
        out += gen.textSafe(signOff, bold);
    }
    out += kitchen::jobIdFooter(jobId);
    // The cut comes last; text sent after it would land on the next ticket.
    out += EscPosGenerator::cut();
    return out;
}

}  // namespace tabrune::bill
