/*
 * Rebuilds a finished order's detail from the database rows it was stored as. `load` calls `apply`
 * for the detail, then reads the payment label and the round-off from the same rows. `apply` files
 * taxes and options by line, walks the lines once to fill both the item list and the sums, and
 * then writes the order's own fields. Amounts are read in major units and leave as minor units
 * through `minorOf`, except the round-off, which is stored in minor units already. No state
 * outlives a call.
 */
#include "features/history/local_order_detail.h"

#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/money/order_totals.h"
#include "features/history/history_list.h"
#include "shared/format/payment_mode.h"
#include "shared/pricing/net_gst.h"

#include <QHash>

namespace tabrune::history {

namespace {

namespace ld_ot = db::OrderTable;
namespace ld_li = db::OrderItemTable;
namespace ld_tx = db::ItemTaxTable;
namespace ld_opt = db::ItemCustomizationTable;
namespace ld_st = db::OrderBillSettlement;

using Json = nlohmann::ordered_json;

QString ldCol(const char* name) { return QString::fromLatin1(name); }

double cell(const DbRow& row, const char* column) { return row.value(ldCol(column)).toFiniteNumber(); }
QString text(const DbRow& row, const char* column) { return row.value(ldCol(column)).toString(); }

// Turns a stored major amount into whole minor units: 12.5 with a `k` of 100 gives 1250. The terms
// of the order total pass through here one by one, so the total is a sum of whole units.
qint64 minorOf(double major, double k) { return money::scaled(major, static_cast<qint64>(k), money::Rounding::decimal); }

// A stored cell as it is kept: whole numbers and reals as numbers, texts as texts, none as null.
Json storedJson(const DbValue& v)
{
    if (v.isInteger())
        return Json(v.toInt());
    if (v.isReal())
        return Json(v.toDouble());
    // Null has to be tested before the text fallback, or a missing value would be written as a
    // string instead of a JSON null.
    if (v.isNull())
        return Json();
    return Json(v.toString().toStdString());
}

// The option titles and prices of a line's stored option rows.
std::vector<records::orderdetail::CustomizationOption> optionsOf(const DbRows& optionRows)
{
    std::vector<records::orderdetail::CustomizationOption> options;
    for (const DbRow& row : optionRows) {
        const QByteArray stored = text(row, ld_opt::optionItems).toUtf8();
        if (stored.trimmed().isEmpty())
            continue;
        const JsonReadResult read = readBoundedJson(stored);
        // Text that cannot be read, or whose top level is not an array, costs only this row's
        // options; the other rows still count.
        if (!read.ok() || !read->is_array())
            continue;
        for (const Json& item : *read) {
            // nlohmann's `value` with a default throws on anything but an object, so other
            // elements are passed over first.
            if (!item.is_object())
                continue;
            records::orderdetail::CustomizationOption option;
            option.title = records::jsonText(item.value("title", Json()));
            // The price is copied as it stands in the stored text, not scaled to minor units; a
            // missing one stays a JSON null rather than becoming zero.
            option.price = item.value("price", Json());
            options.push_back(std::move(option));
        }
    }
    return options;
}

// Reads the list by hand, not as JSON: brackets are removed wherever they stand, the rest is cut
// at the commas and blank pieces are dropped. "[Onion, Garlic, ]" gives Onion and Garlic.
QList<QString> removedIngredients(const QString& stored)
{
    const QString trimmed = stored.trimmed();
    QList<QString> out;
    if (trimmed.isEmpty() || trimmed == QLatin1String("[]"))
        return out;
    QString inner = trimmed;
    inner.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString& piece : inner.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

}  // namespace

OrderDetailModel LocalOrderDetail::apply(const data::OrderRows& rows, const LocalDetailContext& context)
{
    const double k = context.unitSubdivision == 0 ? 1.0 : static_cast<double>(context.unitSubdivision);
    const DbRow& order = rows.order;

    // Each line's tax and options, found by its row id or its local id.
    QHash<QString, double> taxByLine;
    for (const DbRow& t : rows.lineTaxes) {
        // The prefix keeps the two kinds of id apart: a tax with row id 7 is filed under "7", one
        // that has only local id 7 under "L:7". The options below and the lookups in the line loop
        // build the same keys, so all of them must change together.
        const QString key = t.value(ldCol(ld_tx::itemId)).isNull() ? QStringLiteral("L:") + text(t, ld_tx::localItemId)
                                                                  : text(t, ld_tx::itemId);
        // A line can have several tax rows; a new key starts at 0.0, so they simply add up.
        taxByLine[key] += cell(t, ld_tx::taxAmount);
    }
    QHash<QString, DbRows> optionsByLine;
    for (const DbRow& o : rows.lineOptions) {
        const QString key = o.value(ldCol(ld_opt::itemId)).isNull() ? QStringLiteral("L:") + text(o, ld_opt::localItemId)
                                                                   : text(o, ld_opt::itemId);
        optionsByLine[key].push_back(o);
    }

    // The order's sums, each line's amount taken in the currency's minor units so that the totals
    // agree with the lines they add up; the net tax works on the live lines' plain sums.
    std::vector<money::LineAmounts> amounts;
    // These sums stay unrounded and in major units, and are used only for the net tax. Voided
    // lines are left out of them.
    double liveAmount = 0;
    double liveTotalWithTax = 0;
    double liveSurcharge = 0;
    double liveTax = 0;
    std::vector<records::orderdetail::FoodOrderItem> items;
    for (const DbRow& line : rows.lines) {
        const QString id = text(line, ld_li::itemId);
        const QString localKey = QStringLiteral("L:") + text(line, ld_li::localItemId);
        // Rows filed under the row id win. The local key is tried only when there are none, so the
        // two are not added together; a line with neither has zero tax.
        const double tax = taxByLine.value(id, taxByLine.value(localKey, 0.0));
        const bool voided = data::isVoidedLine(line);
        const double amount = cell(line, ld_li::itemPrice);
        const double surcharge = cell(line, ld_li::itemSurchargeAmount);
        // Voided lines are handed over too, with their flag, because the totals are worked out
        // from this list and not from the live sums.
        amounts.push_back(money::LineAmounts{amount, surcharge, tax, voided});
        if (!voided) {
            liveAmount += amount;
            liveTotalWithTax += cell(line, ld_li::itemTotalPrice);
            liveSurcharge += surcharge;
            liveTax += tax;
        }

        records::orderdetail::FoodOrderItem item;
        item.itemDetail = Json{{"parentTitle", text(line, ld_li::itemTitle).toStdString()}};
        // A voided line stays in the detail and is told apart by this status alone; a live line's
        // status is empty.
        item.orderItemStatus = voided ? QStringLiteral("Deleted") : QString();
        item.itemType = text(line, ld_li::itemType);
        item.title = text(line, ld_li::itemTitle);
        const DbValue quantity = line.value(ldCol(ld_li::quantity));
        // A line stored without a quantity counts as one.
        item.quantity = quantity.isNull() ? Json(1) : Json(quantity.toFiniteNumber());
        item.itemSpecialInstruction = text(line, ld_li::itemSpecialInstruction);
        item.itemTotalTax = static_cast<double>(minorOf(tax, k));
        item.itemTotalPrice = static_cast<double>(minorOf(cell(line, ld_li::itemTotalPrice), k));
        item.itemSurchargeAmount = static_cast<double>(minorOf(cell(line, ld_li::itemSurchargeAmount), k));
        // Only the exact lower-case text counts; "True" or "1" gives false.
        item.pack = text(line, ld_li::pack) == QLatin1String("true");
        item.itemVariationUuid = text(line, ld_li::itemVariationUuid);
        item.itemVariationTitle = text(line, ld_li::itemVariationTitle);
        const QString variation = text(line, ld_li::variationTitle);
        // The title decides: without one no variation reference is set, even if the row holds a
        // variation price or sequence number.
        if (!variation.isEmpty()) {
            Json refJson = {{"sequenceNumber", storedJson(line.value(ldCol(ld_li::variationSequenceNumber)))},
                            {"title", variation.toStdString()},
                            {"price", static_cast<double>(minorOf(cell(line, ld_li::variationPrice), k))},
                            {"dishPreparationTime", storedJson(line.value(ldCol(ld_li::dishPreparationTime)))}};
            item.itemVariationRef = records::Map(refJson);
        }
        auto options = optionsOf(optionsByLine.value(id, optionsByLine.value(localKey)));
        // All options of a line go into a single group, however many rows they came from; a line
        // without options gets no group at all.
        if (!options.empty()) {
            records::orderdetail::ItemCustomization group;
            group.customizationOptions = records::List<records::orderdetail::CustomizationOption>(std::move(options));
            item.itemCustomizations = records::List<records::orderdetail::ItemCustomization>({group});
        }
        const QList<QString> removed = removedIngredients(text(line, ld_li::removeItemIngredientList));
        item.removeItemIngredientList = records::List<QString>(std::vector<QString>(removed.begin(), removed.end()));
        items.push_back(std::move(item));
    }

    // Each surcharge is rounded before it is added: 1.10 and 2.25 at 100 make 110 + 225 = 335.
    qint64 cardSurchargeMinor = 0;
    for (const DbRow& s : rows.settlements)
        cardSurchargeMinor += minorOf(cell(s, ld_st::cardSurchargeAmount), k);
    const double coupon = cell(order, ld_ot::couponDiscountAmount);
    const double tip = cell(order, ld_ot::tipAmount);
    const double tipPercentage = cell(order, ld_ot::tipPercentage);
    const double accountOff = LocalOrderDetail::loadAccountDiscount(rows.settlements);
    // The tax the customer paid once the discounts are off, with the tax the tip carries: the
    // figure the order went to the back office with.
    const double netTax =
        NetGst::compute(accountOff, liveTotalWithTax, coupon, liveAmount, liveSurcharge, liveTax, tip, tipPercentage);
    const auto minor = [](qint64 units) { return static_cast<double>(units); };
    // Rounding each line first can differ from rounding the sum: three lines of 3.333 at 100 make
    // 333 × 3 = 999, while their sum, 9.999, would round to 1000.
    const money::OrderTotals totals = money::orderTotalsIn(amounts, [k](double amount) { return minorOf(amount, k); });

    OrderDetailModel d;
    d.orderId = QString();
    d.localOrderId = text(order, ld_ot::orderId);
    const QString sno = text(order, ld_ot::sno);
    // Without a stored number the whole id stays empty, so no bare "<till>-" is shown.
    d.posOrderId = sno.isEmpty() ? QString() : context.tillName + QLatin1Char('-') + sno;
    d.orderType = text(order, ld_ot::orderType);
    d.deliveryProvider = text(order, ld_ot::deliveryProvider);
    d.orderStatus = text(order, ld_ot::orderStatus);
    d.tableUuid = text(order, ld_ot::tableUuid);
    d.tokenNumber = text(order, ld_ot::tokenNumber);
    d.tabName = text(order, ld_ot::customerName);
    d.mobileNumber = text(order, ld_ot::mobileNumber);
    d.fyInvoiceNumber = QString();
    d.orderSubTotal = minor(totals.itemCents);
    // `netTax` is used only here; the order total below is not derived from it.
    d.orderTaxTotal = minor(minorOf(netTax, k));
    d.orderSurchargeAmount = minor(totals.surchargeCents);
    d.couponDiscountAmount = minor(minorOf(coupon, k));
    d.tipAmount = minor(minorOf(tip, k));
    d.tipTaxTitle = context.tipTaxTitle.toStdString();
    d.tipPercentage = tipPercentage;
    d.orderChargeTotal = minor(cardSurchargeMinor);
    // Copied without `minorOf`: the row already keeps minor units, and scaling again would make it
    // `k` times too large.
    d.orderRoundOffAmount = cell(order, ld_ot::orderRoundOffAmount);
    // With a bill of 5000, a tip of 5.00, a coupon of 10.00 and an account discount of 2.50 at
    // 100, this is 5000 + 500 - 1000 - 250 = 4250. The card surcharge and the round-off are not
    // terms of it; they travel in their own fields.
    d.orderTotal = minor(totals.billCents() + minorOf(tip, k) - minorOf(coupon, k) - minorOf(accountOff, k));
    d.orderBillPrintCount = cell(order, ld_ot::orderBillPrintCount);
    const DbValue created = order.value(ldCol(ld_ot::createdAt));
    // A missing time stays a JSON null, since zero would read as a real moment.
    d.createdAtTimestamp = created.isNull() ? Json() : Json(static_cast<qint64>(created.toFiniteNumber()));
    const DbValue settled = order.value(ldCol(ld_ot::orderSettledDateTime));
    d.orderSettledDateTimestamp = settled.isNull() ? Json() : Json(static_cast<qint64>(settled.toFiniteNumber()));
    Json settlements = Json::array();
    for (const DbRow& s : rows.settlements)
        settlements.push_back(settlementFromRow(s, k).toJson());
    d.orderBillSettlementList = settlements;
    d.foodOrderItems = records::List<records::orderdetail::FoodOrderItem>(std::move(items));
    return d;
}

LocalOrderShown LocalOrderDetail::load(const data::OrderRows& rows, std::optional<QString> shownId,
                                       const LocalDetailContext& context)
{
    LocalOrderShown shown;
    shown.detail = apply(rows, context);
    // Has to follow `apply`, which replaces the whole detail and leaves `orderId` empty.
    if (shownId)
        shown.detail.orderId = *shownId;
    shown.paymentMode = loadPaymentMode(rows.settlements);
    shown.roundOff = roundOff(rows.order, context.unitSubdivision);
    return shown;
}

QString LocalOrderDetail::loadPaymentMode(const DbRows& settlements)
{
    std::vector<TenderEntry> tenders;
    for (const DbRow& s : settlements)
        tenders.push_back({text(s, ld_st::settlementType), text(s, ld_st::otherSettlementType), text(s, ld_st::settlementSection)});
    return paymentModeText(tenderNames(tenders));
}

double LocalOrderDetail::loadAccountDiscount(const DbRows& settlements)
{
    double sum = 0;
    for (const DbRow& s : settlements)
        sum += cell(s, ld_st::accountDiscountAmount);
    // Rounding clears what binary addition leaves behind: 0.1 + 0.2 comes back as 0.3.
    return money::rounded(sum, 2, money::Rounding::decimal);
}

double LocalOrderDetail::roundOff(const DbRow& order, int unitSubdivision)
{
    const double k = unitSubdivision < 1 ? 100.0 : static_cast<double>(unitSubdivision);
    // The inner cast drops any fraction of a minor unit before the division: a stored 250 at 100
    // gives 2.5.
    return static_cast<double>(static_cast<qint64>(cell(order, ld_ot::orderRoundOffAmount))) / k;
}

}  // namespace tabrune::history
