/*
 * Turns a stored order into the printer bytes of its bill and hands them to the print queue, and
 * builds the slip a cardholder signs. printBILL checks the link, reads the order unless the caller
 * passes it in, gathers names, address and round-off, and has layOutBill work out the receipt with
 * its amounts. queueBill wraps the two in an encoder for the queue, and printBillFunction runs
 * inside that encoder because the job id it prints comes from the recorder. The amounts are worked
 * out before queueing, so the encoder reads no database. The signature slip goes a separate way,
 * from its own record straight to bytes.
 */
#include "features/bill/bill_ticket_builder.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/network/connectivity_events.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/bill/bill_lookups.h"
#include "features/bill/bot_layout.h"
#include "features/bill/bot_logo.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "features/cart/cart_line.h"
#include "features/cart/cart_totals.h"
#include "features/cart/item_variation.h"
#include "shared/format/payment_mode.h"
#include "shared/pricing/net_gst.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace tabrune::bill {

using kitchen::EscPosGenerator;
using kitchen::PosAlign;
using kitchen::PosColumn;
using kitchen::PosStyles;
using records::print::PrintAction;
using records::print::PrintJobStatus;
using records::print::PrintType;
namespace O = db::OrderTable;
namespace I = db::OrderItemTable;

// The locale is fixed to English so that the day and month names do not follow the machine's
// language. With AP in the pattern the hours run from 01 to 12: 19:05 local time prints as
// 07:05PM.
QString billDateText(const QDateTime& at)
{
    return QLocale(QLocale::English).toString(at.toLocalTime(), QStringLiteral("dddd dd MMM yyyy, hh:mmAP"));
}

// One entry other than mobile or none is enough, so a device on both mobile data and Wi-Fi may
// print. False is left for a list made up wholly of those two.
bool BillTicketBuilder::linkAllowsBill(const std::optional<QStringList>& results)
{
    if (!results || results->isEmpty())
        return true;  // the platform cannot tell (no network manager): never a reason to refuse
    for (const QString& r : *results)
        if (r != QLatin1String("mobile") && r != QLatin1String("none"))
            return true;  // Wi-Fi, Ethernet, or a link the platform reports only as "other"
    return false;
}

namespace {

PosStyles centred(bool bold = false)
{
    PosStyles s;
    s.align = PosAlign::center;
    s.bold = bold;
    return s;
}

// The row is a grid of 12 units: a label of 8 leaves 4 for the value. labelUnits has to stay
// between 1 and 11, or one of the two columns has no width.
QByteArray twoColumns(const EscPosGenerator& gen, const QString& label, int labelUnits, const QString& value,
                      bool bold = false)
{
    return gen.rowSafe({PosColumn{label, labelUnits, PosAlign::left, bold},
                        PosColumn{value, 12 - labelUnits, PosAlign::right, bold}});
}

// Integer and real cells are taken as they are; other cells go through their text. Text that does
// not parse gives 0 with ok false, so a caller that passes no ok cannot tell it from a stored 0.
double numberRead(const DbValue& v, bool* ok = nullptr)
{
    if (ok)
        *ok = true;
    if (auto i = v.integer())
        return static_cast<double>(*i);
    if (auto r = v.real())
        return *r;
    bool read = false;
    const double d = v.toString().trimmed().toDouble(&read);
    if (ok)
        *ok = read && std::isfinite(d);
    return read && std::isfinite(d) ? d : 0.0;
}

// Keyed by column name, the form that computeCartTotals and LineVariation::fromRow take their
// lines in.
QVariantMap mapOf(const DbRow& row)
{
    QVariantMap m;
    for (const auto& [name, value] : row.cells())
        m.insert(name, value.toVariant());
    return m;
}

// The option titles of a line's stored option texts: each text is JSON (an option, or a list of
// options) or, when it is not JSON, the title itself.
QStringList optionTitles(const QStringList& texts)
{
    QStringList titles;
    // An option that is not an object or has no title adds nothing. A title that is not a string
    // is written as its JSON text, so 7 becomes "7", since get<std::string> would throw on it.
    auto add = [&titles](const nlohmann::ordered_json& option) {
        if (option.is_object() && option.contains("title")) {
            const auto& t = option["title"];
            titles << (t.is_string() ? QString::fromStdString(t.get<std::string>()) : QString::fromStdString(t.dump()));
        }
    };
    for (const QString& text : texts) {
        const auto json = cartline::readStoredJson(text);
        if (!json) {
            titles << text;
        } else if (json->is_array()) {
            for (const auto& o : *json)
                add(o);
        } else {
            add(*json);
        }
    }
    return titles;
}


// ---- Laying out: one item text and one bill item per live line.
struct BillItems {
    // The loop in billItems appends once per stored line to this list, to items and to lineMaps,
    // so the same index means the same line in each of them.
    QStringList texts;
    // Shared so that the receipt's options can hold the list without copying it; printBillFunction
    // lays the item rows out from it.
    std::shared_ptr<std::vector<BotTicketItem>> items = std::make_shared<std::vector<BotTicketItem>>();
    // The rows as maps, kept for computeCartTotals.
    RowMaps lineMaps;
};

// Throws when a line's amount cannot be read, so that no bill goes out with that line left out of
// its total. It must therefore be called inside the try of printBILL, which turns the throw into
// an error result.
BillItems billItems(const data::StoredBill& stored, bool dineIn)
{
    BillItems out;
    for (size_t i = 0; i < stored.lines.size(); ++i) {
        const DbRow& row = stored.lines[i].row;
        const QStringList options = optionTitles(stored.lines[i].optionTexts);
        const QVariantMap line = mapOf(row);
        out.lineMaps << line;
        const DbValue titleValue = row.value(QLatin1String(I::itemTitle));
        const QString title = titleValue.isNull() ? QStringLiteral("Unknown") : titleValue.toString();
        // The flag is compared as text, without regard to case; a null or other value counts as
        // not packed.
        const bool packed = row.value(QLatin1String(I::pack)).toString().toLower() == QLatin1String("true");
        // The label marks a line that differs from its order: a packed line on a dine-in order, or
        // an unpacked one on another type. A line that agrees with its order gets none.
        QString label;
        if (packed && dineIn)
            label = QStringLiteral("(Pack Item)");
        else if (!packed && !dineIn)
            label = QStringLiteral("(Dine-In Item)");
        bool ok = false;
        const double amount = row.value(QLatin1String(I::itemTotalPrice)).toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(amount))
            throw std::runtime_error(QStringLiteral("The amount of line %1 is not a number")
                                         .arg(row.value(QLatin1String(I::localItemId)).toString())
                                         .toStdString());
        // This overwrites the ok of the amount check, and both qty and the item text below rely on
        // the new value. A quantity that does not read as a whole number counts as 1 in both
        // places.
        const qint64 quantity = row.value(QLatin1String(I::quantity)).toString().trimmed().toLongLong(&ok);
        const double qty = ok ? static_cast<double>(quantity) : 1.0;
        const auto variation = LineVariation::fromRow(line);

        // The extra rows follow a fixed order: variation, pack label, then one row per option.
        QStringList extra;
        if (variation)
            extra << variation->billLine();
        if (!label.isEmpty())
            extra << QStringLiteral("  ") + label;
        for (const QString& o : options)
            extra << QStringLiteral("  > ") + o;
        // For the first line, a Latte with quantity 2 and amount 9.50, this gives "1. Latte 2
        // 9.5": the shortest form drops the closing zero. These texts go to the job's printed
        // lines; the paper is laid out from the items built below.
        QString itemText = QStringLiteral("%1. %2 %3 %4\n")
                               .arg(i + 1)
                               .arg(title)
                               .arg(ok ? quantity : 1)
                               .arg(QString::number(amount, 'g', QLocale::FloatingPointShortest));
        if (!extra.isEmpty())
            itemText += extra.join(QLatin1Char('\n')) + QLatin1Char('\n');
        out.texts << itemText;

        BotTicketItem item;
        item.quantity = qty;
        item.title = title;
        item.amount = amount;
        if (variation)
            item.note = variation->ticketLine();
        // Blank options are dropped here, so they take up no row under the item.
        for (const QString& o : options)
            if (!o.trimmed().isEmpty())
                item.customizations << o.trimmed();
        out.items->push_back(item);
    }
    return out;
}

// ---- Gathering: what the bill prints beside the order's own rows (its number and till serial,
// delivery address, round-off, staff and the account it is charged to).
struct BillFacts {
    // The till serial in it becomes the receipt's kotId and the job's posOrderId; the order number
    // is printed on the receipt.
    BillOrderInfo info;
    QString address;
    // Signed: printBillFunction adds it to the total, so a negative value lowers what is due.
    double roundOff = 0;
    OrderStaff staff;
    // Null unless the payment mode is "Account" and a charge was found.
    std::shared_ptr<const AccountChargeLine> charge;
};

// `order`: the order's row as read for this bill (its number and round-off come from it).
QCoro::Task<BillFacts> gatherBillFacts(DatabaseHelper& helper, QString orderId, QString paymentMode,
                                       const BillSettings& settings, DbRow order)
{
    // settings is a reference used across several suspensions, so the caller has to keep it alive
    // until this task ends. printBILL does so by awaiting the task while it holds its own copy.
    BillFacts facts;
    BillLookups lookups(helper, settings.unitSubdivision);
    const bool showYear = settings.restaurant.showYearInvoiceNumber.value_or(false);
    facts.info = BillLookups::liveOrderInfoOf(order, showYear);
    facts.address = co_await lookups.deliveryAddressForOrder(orderId);
    facts.roundOff = lookups.roundOffOf(order);
    OrderStaffService staffService(helper, settings.staff);
    facts.staff = co_await staffService.forLocalOrder(orderId);
    // The test is on the mode the caller passed, not on the stored settlements. No account id is
    // given to forOrder, so its fallback to a named account does not come into play.
    if (paymentMode == QLatin1String("Account")) {
        QStringList chargedIds;
        chargedIds << orderId;
        auto lookup = AccountChargeLine::forOrder(helper, chargedIds);
        const auto found = co_await std::move(lookup);
        if (found)
            facts.charge = std::make_shared<const AccountChargeLine>(*found);
    }
    co_return facts;
}

// The payment mode the bill names: the tender just taken, or, for an order paid by several kinds
// of tender, each of them ("Cash, Card"), as the order history names the order's payments.
QString billPaymentMode(const DbRows& settlements, const QString& tendered)
{
    // The stored settlements win once they give two or more names. With one name or none, the
    // tender the caller passed is printed, which also covers an order that has no settlement rows
    // yet.
    std::vector<TenderEntry> tenders;
    namespace S = db::OrderBillSettlement;
    for (const DbRow& s : settlements)
        tenders.push_back({s.value(QLatin1String(S::settlementType)).toString(),
                           s.value(QLatin1String(S::otherSettlementType)).toString(),
                           s.value(QLatin1String(S::settlementSection)).toString()});
    const QStringList names = tenderNames(tenders);
    return names.size() > 1 ? paymentModeText(names) : tendered;
}

// ---- Laying out: the receipt and the amounts its encoder prints. What was charged comes all from
// the stored order: the lines' tax (their tax rows, to the cent), the items before tax and their
// surcharges, less the order's discount; the tip, the card fees of its card tenders and the
// account discounts of its settlements.
struct LaidOutBill {
    // Carries the texts and options to print; its total is still without tip, card fee, round-off
    // and account discount.
    ReceiptWidget receipt;
    // The amounts printBillFunction needs as numbers, beside the restaurant whose header and
    // sign-off it prints.
    BillEncodeValues values;
};

LaidOutBill layOutBill(const data::StoredBill& stored, const TaxDetails& taxes, const BillItems& items,
                       const BillFacts& facts, const BillSettings& settings, const QString& key,
                       const QString& paymentMode)
{
    // Nothing here waits or reads the database: the result follows from the arguments and the
    // clock. The stored order has to outlive the call, since h and the text helper refer into it.
    const DbRow& h = stored.order;
    auto text = [&h](const char* column) { return h.value(QLatin1String(column)).toString(); };
    const QString orderType = text(O::orderType);
    const bool dineIn = orderType == QLatin1String("DineIn");
    // The count is the one stored before this print, so the first bill has 0 and carries no
    // duplicate heading.
    const bool duplicate = numberRead(h.value(QLatin1String(O::orderBillPrintCount))) > 0;
    const QString date = billDateText(Clock::instance().now());

    // The tax is brought to whole cents before it enters the totals: 4.547 becomes 455 cents and
    // then 4.55. The receipt is still given the unrounded total further down.
    const double taxTotal = static_cast<double>(money::scaled(taxes.finalTaxTotal, 100, money::Rounding::decimal)) / 100.0;
    const CartTotals totals = computeCartTotals(items.lineMaps, taxTotal);
    const double discount = numberRead(h.value(QLatin1String(O::couponDiscountAmount)));
    const double tip = numberRead(h.value(QLatin1String(O::tipAmount)));
    // Tip, card fees, round-off and account discount are left out on purpose of this sum, as
    // printBillFunction adds or takes them off. Including one here would count it twice.
    const double finalAmount = totals.billTotal - discount;

    ReceiptOptions options;
    options.accountCharge = facts.charge;
    options.accountDiscount = NetGst::accountDiscountOf(stored.settlements);
    options.botItems = items.items;
    options.captain = facts.staff.captainLine();
    // An order whose cashier is not known is signed with the name of whoever is signed in now.
    options.cashier = facts.staff.cashier.isEmpty() ? settings.staff.signedInName : facts.staff.cashier;
    options.deliveryAddress = facts.address;
    options.kotId = facts.info.tillSerial;
    options.roundOff = facts.roundOff;
    options.surchargeTotal = totals.surchargeTotal;
    options.tip = tip;
    options.orderType = orderType;
    // The table title is offered for dine-in orders alone; other types pass an empty title beside
    // their token number.
    const QString token =
        kitchen::TicketIdentity::resolve(dineIn ? settings.tableTitle : QString(), text(O::tokenNumber)).token;

    BillEncodeValues values;
    values.currencySymbol = settings.currencySymbol;
    values.restaurant = settings.restaurant;
    values.itemsTaxTotal = taxTotal;
    values.surcharge = totals.surchargeTotal;
    values.discount = discount;
    values.tip = tip;
    // The rate the tip was taxed at: the order's once it is closed, the store's until then.
    const double storedRate = numberRead(h.value(QLatin1String(O::tipPercentage)));
    // A stored rate of 0, or one that cannot be read, counts as not set and gives way to the
    // restaurant's rate, which may itself be absent.
    values.tipTaxRate = storedRate > 0 ? std::optional<double>(storedRate) : settings.restaurant.tipPercentage;
    values.cardSurcharge = cardSurchargeOf(stored.settlements);
    // The total travels as text and printBillFunction parses it back, taking 0 when it cannot. It
    // has to stay a plain number, without a currency symbol.
    return LaidOutBill{ReceiptWidget(settings.staff.signedInName, text(O::deliveryProvider).trimmed(), duplicate,
                                     items.texts, facts.info.orderNumber, 0, totals.itemTotal, taxes.finalTaxTotal, date,
                                     QStringList{}, amountText(finalAmount), billPaymentMode(stored.settlements, paymentMode),
                                     text(O::mobileNumber), date, key,
                                     text(O::customerName), QString(), taxes.taxWiseTotal, token, options),
                       values};
}

}  // namespace

// Adds in whole cents so that binary fractions do not pile up: 0.10 and 0.20 are summed as 10 and
// 20 and give 0.30. Fees that are unreadable, zero or negative are passed over.
double cardSurchargeOf(const DbRows& settlements)
{
    qint64 cents = 0;
    for (const DbRow& row : settlements) {
        bool ok = false;
        const double fee = numberRead(row.value(QLatin1String(db::OrderBillSettlement::cardSurchargeAmount)), &ok);
        if (ok && fee > 0)
            cents += money::scaled(fee, 100, money::Rounding::decimal);
    }
    return static_cast<double>(cents) / 100.0;
}

QCoro::Task<BillPrintResult> BillTicketBuilder::printBILL(QString key, QString paymentMode, PrintAction action,
                                                          QString orderId, BillSettings settings,
                                                          std::shared_ptr<const data::StoredBill> read)
{
    // The link: refused only on a link the platform reports as mobile or none.
    // A bill printer on a loopback address is on this machine and needs no link.
    const std::optional<QStringList> link = co_await ConnectivityEvents::check();
    // The printer is looked up just in this case, to see whether its address needs the local
    // network at all. With no printer to be found the answer is notConnected as well.
    if (!linkAllowsBill(link)) {
        auto resolving = queue_.printers().resolveBill();
        const std::optional<kitchen::PrinterTarget> printer = co_await std::move(resolving);
        if (!printer || ConnectivityEvents::needsLan(printer->ip))
            co_return BillPrintResult{BillPrintStatus::notConnected, QString(), std::nullopt};
    }

    // The order as it is stored: its row and bill print count, its live lines with their options,
    // their tax rows and the settlements, in one read (the caller's, when it has just read them).
    if (!read) {
        // A failed read and an order that does not exist are told apart: the first gives error
        // with the message, the second noOrder.
        data::OrderBillRepository repository(helper_);
        DbResult<std::optional<data::StoredBill>> fresh = co_await repository.read(orderId);
        if (!fresh)
            co_return BillPrintResult{BillPrintStatus::error, fresh.error().message, std::nullopt};
        if (!*fresh)
            co_return BillPrintResult{BillPrintStatus::noOrder, QString(), std::nullopt};
        // From here on the fresh copy and the caller's are handled alike. The stored reference
        // below points into it, and read keeps it alive across the later waits.
        read = std::make_shared<const data::StoredBill>(std::move(**fresh));
    }
    const data::StoredBill& stored = *read;
    const TaxDetails taxes = TaxBreakdownService::calculateTaxDetails(stored.taxes);

    // Covers the steps from the item rows to the queueing. A throw is reported and comes back as
    // an error result, so the caller gets a status to show instead of an exception.
    try {
        const bool dineIn = stored.order.value(QLatin1String(O::orderType)).toString() == QLatin1String("DineIn");
        const BillItems items = billItems(stored, dineIn);
        auto gathering = gatherBillFacts(helper_, orderId, paymentMode, settings, stored.order);
        const BillFacts facts = co_await std::move(gathering);
        const LaidOutBill bill = layOutBill(stored, taxes, items, facts, settings, key, paymentMode);
        co_return co_await queueBill(bill.receipt, bill.values, action, orderId, facts.info, items.texts, settings);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("BillTicketBuilder.printBILL"), ErrorSeverity::critical, true);
        co_return BillPrintResult{BillPrintStatus::error, QString::fromUtf8(e.what()), std::nullopt};
    }
}

QCoro::Task<BillPrintResult> BillTicketBuilder::queueBill(ReceiptWidget receipt, BillEncodeValues values,
                                                          PrintAction action, QString orderId, BillOrderInfo info,
                                                          QStringList itemTexts, BillSettings settings)
{
    // Receipt and values are captured by copy, so the encoder does not depend on this coroutine's
    // frame still being there when it is called.
    kitchen::SingleJob job;
    job.encoder = [receipt, values](kitchen::PayloadRecorder& recorder) {
        try {
            recorder.printTicket(printBillFunction(receipt, values, recorder.jobId()));
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("BillTicketBuilder.printBillFunction"), ErrorSeverity::recoverable);
            // Passed on after the report, so that whoever runs the encoder learns that no ticket
            // was recorded.
            throw;
        }
    };
    job.restaurantId = settings.restaurant.uuid;
    // A blank till serial leaves the field unset instead of storing an empty one.
    if (!info.tillSerial.trimmed().isEmpty())
        job.posOrderId = info.tillSerial.trimmed();
    if (!itemTexts.isEmpty())
        job.printedLines = records::List<QString>(std::vector<QString>(itemTexts.begin(), itemTexts.end()));
    job.showYearInvoiceNumber = settings.restaurant.showYearInvoiceNumber.value_or(false);
    auto enqueued = queue_.enqueueBot(action, orderId, std::move(job));
    const kitchen::EnqueueResult result = co_await std::move(enqueued);
    // The order of these checks is the ranking of outcomes: one queued job makes the print queued
    // even if others were skipped, and a skipped one counts before a failed one. The id returned
    // is the first of its group.
    if (!result.queued.isEmpty())
        co_return BillPrintResult{BillPrintStatus::queued, QString(), result.queued.front()};
    if (!result.skipped.isEmpty())
        co_return BillPrintResult{BillPrintStatus::noPrinter, QString::fromLatin1(kitchen::kNoPrinterRemarks),
                                  result.skipped.front()};
    // Reached when nothing was queued or skipped; the failed job's id is passed along if there is
    // one.
    co_return BillPrintResult{BillPrintStatus::error, QStringLiteral("printBillFunction produced no bytes"),
                              result.failed.isEmpty() ? std::nullopt : std::optional<QString>(result.failed.front())};
}

// Bytes reach the paper in the order they are appended, so moving a block here moves it on the
// bill. It takes what it prints from its arguments and works out just the final total and the GST.
QByteArray BillTicketBuilder::printBillFunction(const ReceiptWidget& r, const BillEncodeValues& v, const QString& jobId)
{
    const EscPosGenerator gen = kitchen::PrintText::newGenerator();
    QByteArray out;
    out += BotLogo::rasterFor(gen);
    if (r.isDuplicate())
        out += gen.textSafe(QStringLiteral("DUPLICATE BILL"), centred(true));
    out += BotLayout::header(gen, v.restaurant, r, r.orderTime());

    // The printer setup may be null, so each use checks it first: without one, customizations stay
    // off and there is no sign-off text.
    const auto* setup = v.restaurant.printerSetup.get();
    const bool printCustomizations = setup && setup->printItemCustomization.value_or(false);
    // A receipt without structured items falls back to reading them out of its plain item texts.
    const std::vector<BotTicketItem> items =
        r.hasBotItems() ? *r.botItems() : BotLayout::fromLegacy(r.itemLines());
    // The sum comes from the same items whose rows are printed. It serves twice below: as the
    // "Total (Inclusive GST)" row and as an input to the GST.
    const auto [itemBytes, itemsSum] = BotLayout::items(gen, items, printCustomizations);
    out += itemBytes;

    bool ok = false;
    double finalAmount = r.totalText().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(finalAmount))
        finalAmount = 0;
    // The encode values take precedence; when they hold no positive tax or surcharge, the
    // receipt's own figure is used.
    const double tax = v.itemsTaxTotal > 0 ? v.itemsTaxTotal : r.taxTotal();
    const double surcharge = v.surcharge > 0 ? money::fixed(v.surcharge, 2, money::Rounding::decimal).toDouble()
                                             : r.surchargeTotal().value_or(0.0);

    PosStyles dividerStyle;
    dividerStyle.align = PosAlign::right;
    out += gen.textSafe(BotLayout::divider(), dividerStyle);
    out += twoColumns(gen, QStringLiteral("Total (Inclusive GST)"), 8, amountText(itemsSum));
    if (surcharge > 0)
        out += twoColumns(gen, QStringLiteral("Surcharge        "), 8, amountText(surcharge));
    if (v.cardSurcharge > 0)
        out += twoColumns(gen, QStringLiteral("Card Surcharge   "), 8, amountText(v.cardSurcharge));
    // Tested against zero, not for being positive as the rows around it are, so a negative
    // discount is shown too. The same goes for the round-off.
    if (v.discount != 0)
        out += twoColumns(gen, QStringLiteral("Discount                  "), 9, amountText(v.discount));
    if (v.tip > 0)
        out += twoColumns(gen, QStringLiteral("Voluntary Tip"), 8, amountText(v.tip));
    if (r.roundOff() != 0)
        out += roundOffRow(gen, r.roundOff());
    out += gen.textSafe(BotLayout::divider(), dividerStyle);

    // With 45.00 after discount, a tip of 3.00, card fees of 0.60, a round-off of -0.10 and an
    // account discount of 2.00, the customer pays 46.50. The order discount and the surcharge are
    // already inside finalAmount and must not be applied again.
    const double total = finalAmount + v.tip + v.cardSurcharge + r.roundOff() - r.accountDiscount();
    out += BotLayout::totalLine(gen, v.currencySymbol + amountText(total));
    // A tax invoice states all the tax the customer pays: the tip's own GST too.
    const double gst = NetGst::compute(r.accountDiscount(), itemsSum, v.discount, r.grandTotal(), surcharge, tax, v.tip,
                                       v.tipTaxRate);
    out += twoColumns(gen, QStringLiteral("GST Amount "), 8, amountText(gst));
    out += twoColumns(gen, QStringLiteral("Payment Mode              "), 7,
                      r.paymentMode().isEmpty() ? QStringLiteral("N/A") : r.paymentMode());
    out += accountChargeRows(gen, r.accountCharge());
    out += gen.textSafe(QString(47, QLatin1Char('-')));
    const QString signOff = setup ? setup->signOffMessage.value_or(QString()) : QString();
    if (signOff.isEmpty())
        out += QByteArray("\n", 1);
    else
        out += gen.textSafe(signOff, centred(true));
    out += kitchen::jobIdFooter(jobId);
    // The cut has to be the last thing written; anything after it would come out at the top of the
    // next ticket.
    out += EscPosGenerator::cut();
    return out;
}

// ---------------------------------------------------------------------------------------------
// EFTPOS signature receipt

namespace {

// The ISO 4217 codes the locale data knows: only these count as a currency code on a receipt.
const QSet<QString>& currencyCodes()
{
    // Built on the first call and kept, because going through every locale for each receipt line
    // would be wasteful. Locales without a three-letter code add nothing.
    static const QSet<QString> codes = [] {
        QSet<QString> s;
        for (const QLocale& l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            const QString code = l.currencySymbol(QLocale::CurrencyIsoCode);
            if (code.size() == 3)
                s.insert(code);
        }
        return s;
    }();
    return codes;
}

}  // namespace

// With "$" as the symbol, "AUD12.50" becomes "$12.50" and "AUD1,234.50" becomes "$1,234.50".
// "AUD12" has no decimals and stays, and so does "REF12.50", since REF is not a known currency
// code.
QString replaceCurrencyCode(const QString& line, const QString& symbol)
{
    // Without a symbol to put in its place, the code is kept, so the amount does not lose its
    // currency.
    if (symbol.isEmpty())
        return line;
    // Three capitals standing on their own (not the end of a longer word) directly in front of
    // an amount with decimals; a reference such as "REF123456" or "AUTH0042" stays as it is.
    static const QRegularExpression code(QStringLiteral("(?<![A-Za-z0-9])([A-Z]{3})(?=-?\\d[\\d,]*\\.\\d+(?![\\d.]))"));
    QString out;
    // Marks how far the line has been copied. A match that is no currency code leaves it alone, so
    // those letters are copied with the next stretch or with the tail after the loop.
    qsizetype last = 0;
    auto it = code.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!currencyCodes().contains(m.captured(1)))
            continue;
        out += line.mid(last, m.capturedStart(1) - last);
        out += symbol;
        last = m.capturedEnd(1);
    }
    out += line.mid(last);
    return out;
}

// Reprints the terminal's own receipt text when there is one, and otherwise builds the slip from
// the payment's fields. The signature block, footer and cut are the same for both. now is used
// just for the built slip.
QByteArray printSignatureTransactionReceipt(const SignatureReceipt& s, const QString& jobId, const QDateTime& now)
{
    const EscPosGenerator gen = kitchen::PrintText::newGenerator();
    const QString rule(47, QLatin1Char('-'));
    QByteArray out;
    if (!s.eftposReceiptText.trimmed().isEmpty()) {
        QStringList lines;
        // Text with line breaks is split at them. Unbroken text is cut at the receipt width: 100
        // characters at width 42 give rows of 42, 42 and 16. A width below 1 must not reach that
        // loop, which would then never advance.
        if (s.receiptWidth < 1 || s.eftposReceiptText.contains(QLatin1Char('\n'))) {
            lines = s.eftposReceiptText.split(QLatin1Char('\n'));
        } else {
            for (qsizetype at = 0; at < s.eftposReceiptText.size(); at += s.receiptWidth)
                lines << s.eftposReceiptText.mid(at, s.receiptWidth);
        }
        // start takes the first line that mentions EFTPOS, while end is moved on by each line
        // beginning with TOTAL and so rests on the last one.
        qsizetype start = -1;
        qsizetype end = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (start < 0 && lines[i].toUpper().contains(QLatin1String("EFTPOS")))
                start = i;
            if (lines[i].trimmed().toUpper().startsWith(QLatin1String("TOTAL")))
                end = i;
        }
        // Keeps both end lines: start 2 and end 9 give 8 lines. If either mark is missing, or
        // TOTAL comes before EFTPOS, the whole text is printed instead of an empty slip.
        if (start >= 0 && end >= start)
            lines = lines.mid(start, end - start + 1);
        for (const QString& raw : lines) {
            // Trimmed because the line is centred afresh; the terminal's own padding would push it
            // off the middle.
            const QString line = replaceCurrencyCode(raw.trimmed(), s.currencySymbol);
            if (line.isEmpty()) {
                out += '\n';
                continue;
            }
            const QString upper = line.toUpper();
            const bool heading = upper.contains(QLatin1String("EFTPOS")) || upper.startsWith(QLatin1String("TOTAL"));
            out += gen.textSafe(line, centred(heading));
        }
    } else {
        out += gen.textSafe(QStringLiteral("-----------EFTPOS-----------"), centred(true));
        const QLocale english(QLocale::English);
        // The time given is turned into local time once, so the date and the hour on the slip
        // belong to the same moment.
        const QDateTime local = now.toLocalTime();
        out += gen.textSafe(english.toString(local, QStringLiteral("dd MMM yy")).toUpper() + QStringLiteral("  ") +
                                english.toString(local, QStringLiteral("HH:mm")),
                            centred());
        out += '\n';
        // Fields the payment did not supply are left out, so no label stands without a value.
        if (!s.accountType.isEmpty())
            out += gen.textSafe(s.accountType.toUpper(), centred(true));
        if (!s.cardType.isEmpty())
            out += gen.textSafe(s.cardType.toUpper(), centred(true));
        if (!s.maskedCardNo.isEmpty())
            out += gen.textSafe(QStringLiteral("CARD  ") + s.maskedCardNo, centred());
        out += gen.textSafe(rule);
        if (!s.authCode.isEmpty())
            out += twoColumns(gen, QStringLiteral("AUTHORISATION"), 6, s.authCode);
        if (!s.referenceNo.isEmpty())
            out += twoColumns(gen, QStringLiteral("REFERENCE"), 6, s.referenceNo);
        out += gen.textSafe(rule);
        const QString amount = s.currencySymbol + QLatin1Char(' ') + amountText(s.amount);
        out += twoColumns(gen, QStringLiteral("PURCHASE"), 6, amount);
        out += twoColumns(gen, QStringLiteral("TOTAL"), 6, amount, true);
    }
    out += '\n';
    out += gen.textSafe(rule);
    out += gen.textSafe(QStringLiteral("PLEASE SIGN BELOW"), centred(true));
    // Blank space for the signature above the line of underscores.
    out += QByteArray(3, '\n');
    out += gen.textSafe(QString(32, QLatin1Char('_')), centred());
    out += gen.textSafe(QStringLiteral("CARDHOLDER SIGNATURE"), centred());
    out += '\n';
    out += gen.textSafe(rule);
    out += gen.textSafe(QStringLiteral("MERCHANT COPY"), centred(true));
    out += gen.textSafe(QStringLiteral("PLEASE RETAIN FOR YOUR RECORDS"), centred());
    out += '\n';
    out += kitchen::jobIdFooter(jobId);
    out += EscPosGenerator::cut();
    return out;
}

}  // namespace tabrune::bill
