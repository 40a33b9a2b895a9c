/*
 * Turns one day's record into ESC/POS bytes and hands them to the print queue. `printCashUp` reads
 * the restaurant title, queues an encoder that calls `printCashUpFunction`, and maps the queue's
 * answer to a print result. The layout code appends to one byte buffer from top to bottom, so the
 * order of its statements is the order on paper. Bad data throws out of the layout code; the
 * encoder reports it and throws it on to the queue.
 */
#include "features/cashup/cash_up_ticket.h"

#include "core/errors/app_errors.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cashup/cash_up_totals.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "features/print_queue/print_queue_manager.h"
#include "shared/print/print_text.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace tabrune::cashup {

namespace {

using kitchen::EscPosGenerator;
using kitchen::PosAlign;
using kitchen::PosColumn;
using kitchen::PosStyles;
using records::cashup::CashUpListModel;
using Json = nlohmann::ordered_json;

const QString kSeparator = QString(47, QLatin1Char('-'));

// An absent or non-finite figure prints as 0.00 instead of stopping the ticket. The card counts
// are stricter, see `cardCount`.
double ticketFigure(const std::optional<double>& v) { return v && std::isfinite(*v) ? *v : 0.0; }

// Two decimals; a negative zero prints as 0.00.
QString amount(double v) { return money::fixed(v, 2, money::Rounding::decimal); }
// Rounded: 1e-9 added, to cents, halves away from zero.
double roundedCents(double v) { return money::rounded(v, 2, money::Rounding::nudged); }
// Cut: to cents toward zero.
double cutCents(double v) { return money::rounded(v, 2, money::Rounding::cut); }

// A card count of the record: a number, 0 when absent; any other kind stops the ticket.
double cardCount(const Json& v, const char* name)
{
    if (v.is_null())
        return 0.0;
    if (v.is_number())
        return v.get<double>();
    // The row's label goes into the message, for example "The day's Visa is not a number", so the
    // report tells which field of the record to look at.
    throw std::runtime_error(std::string("The day's ") + name + " is not a number");
}

// Collects the ticket's bytes; each helper appends, nothing is inserted or removed later. The
// widths in a row are shares of 12 and have to add up to 12, as in 5 + 7, 6 + 3 + 3 or 6 + 2 + 4.
class Ticket {
public:
    QByteArray bytes;
    EscPosGenerator gen = kitchen::PrintText::newGenerator();

    void text(const QString& t, const PosStyles& s = {}) { bytes += gen.textSafe(t, s); }
    void row(std::vector<PosColumn> columns) { bytes += gen.rowSafe(columns); }
    void separator() { text(kSeparator); }
    void heading(const QString& t)
    {
        PosStyles s;
        s.bold = true;
        s.align = PosAlign::center;
        text(t, s);
        // Puts the default styles back, so bold and centring do not carry over into the rows after
        // the heading.
        bytes += gen.styles(PosStyles{});
    }
    void labelValue(const QString& label, const QString& value)
    {
        row({{label, 5, PosAlign::left, true}, {value, 7, PosAlign::left, false}});
    }
    // One figure fills both the Expected and the Counted column, for cash amounts that have no
    // separate count.
    void cashRow(const QString& label, double v)
    {
        row({{label, 6, PosAlign::left, true}, {amount(v), 3, PosAlign::center, true}, {amount(v), 3, PosAlign::right, true}});
    }
    void cardRow(const QString& label, double pos, double counted)
    {
        row({{label, 6, PosAlign::left, true}, {amount(pos), 2, PosAlign::right, true}, {amount(counted), 4, PosAlign::right, true}});
    }
    // `labelWidth` must lie between 1 and 11, since the value gets the rest of the 12: a label of
    // 7 leaves 5, a label of 9 leaves 3.
    void twoColumns(const QString& label, const QString& value, int labelWidth, PosAlign valueAlign)
    {
        row({{label, labelWidth, PosAlign::left, true}, {value, 12 - labelWidth, valueAlign, true}});
    }
};

}  // namespace

// The queue is held by reference and must outlive this builder. `restaurantTitle` may be an empty
// function; the title then counts as empty and the encoder refuses the ticket.
CashUpTicketBuilder::CashUpTicketBuilder(kitchen::PrintQueueManager& queue, std::function<QString()> restaurantTitle)
    : queue_(queue), restaurantTitle_(std::move(restaurantTitle))
{
}

// Depends on its arguments alone, so a repeated call gives the same ticket. Some checks throw
// halfway through, at the card counts and settlement modes; the buffer is local, so no partial
// ticket gets out.
QByteArray CashUpTicketBuilder::printCashUpFunction(const CashUpListModel& day, const QString& restaurantTitle, const QString& jobId)
{
    // Must come before anything reads `employeeDetail`, which is dereferenced for the user name
    // below.
    if (!day.employeeDetail)
        throw std::runtime_error("The day names no employee");
    // A title made of blanks is refused like an empty one.
    if (restaurantTitle.trimmed().isEmpty())
        throw std::runtime_error("The restaurant has no title");
    const QString user = day.employeeDetail->parentTitle.value_or(QString());
    const double openingFloat = ticketFigure(day.dayOpeningBalance);
    // The drawer is worked out again from the recorded pieces, not taken from a stored total:
    // {"50.0": 3, "0.5": 4} gives 150 + 2 = 152. A key that is no number is skipped, and a piece
    // count that is no number adds 0.
    double drawer = 0.0;
    if (day.tillDrawerCashCount)
        for (const auto& [denomination, pieces] : day.tillDrawerCashCount.json().items()) {
            bool ok = false;
            const double d = QString::fromStdString(denomination).toDouble(&ok);
            const double n = pieces.is_number() ? pieces.get<double>() : 0.0;
            if (ok && std::isfinite(d))
                drawer += d * n;
        }
    // The sum of products can carry binary noise, so it is brought to cents before it is printed
    // or subtracted from.
    drawer = roundedCents(drawer);
    // Drawer less opening float, which is the cash the day added and not a shortage: 552 counted
    // with a float of 200 gives 352.
    const double drawerDifference = roundedCents(drawer - openingFloat);
    const double cashSales = ticketFigure(day.cashSaleCount);

    Ticket t;
    // Comes first, so styles left in the printer by an earlier job do not affect this ticket.
    t.bytes += EscPosGenerator::reset();
    PosStyles title;
    title.bold = true;
    title.height = 2;
    title.width = 2;
    t.text(QStringLiteral("Register closure summary"), title);
    t.row({{QStringLiteral("Current User"), 12, PosAlign::left, false}});
    t.row({{user, 12, PosAlign::left, false}});
    t.labelValue(QStringLiteral("Outlet"), restaurantTitle);
    t.labelValue(QStringLiteral("Register"), QString());
    t.labelValue(QStringLiteral("Closure #"), QString());
    // A missing time stamp leaves the value blank; the label still prints.
    t.labelValue(QStringLiteral("Opening time"), dayTimeText(day.dayOpeningAtTimeStamp));
    t.labelValue(QStringLiteral("Closing time"), dayTimeText(day.dayClosingAtTimeStamp));
    t.row({{QStringLiteral("Payment Types     "), 6, PosAlign::left, true},
           {QStringLiteral("  Expected "), 3, PosAlign::left, true},
           {QStringLiteral("Counted"), 3, PosAlign::right, true}});
    t.separator();
    // What the drawer should hold beside what was counted in it: the float and the cash taken,
    // for sales and paid into accounts, less the cash handed out on cards.
    const double drawerExpected = roundedCents(openingFloat + cashSales + ticketFigure(day.cashAccountAndVoucherSaleCount) -
                                               ticketFigure(day.cashOut));
    // With a float of 200, cash sales of 400, 50 paid into accounts and 30 handed out, the
    // expected side reads 620.00. Petty cash and tips do not enter it.
    t.row({{QStringLiteral("Cash"), 6, PosAlign::left, true},
           {amount(drawerExpected), 3, PosAlign::center, true},
           {amount(drawer), 3, PosAlign::right, true}});
    t.separator();
    t.row({{QStringLiteral("Cash Movements"), 12, PosAlign::left, false}});
    t.row({{QStringLiteral("User     "), 6, PosAlign::left, true},
           {QStringLiteral("  Amount "), 3, PosAlign::left, true},
           {QStringLiteral("Type"), 3, PosAlign::right, true}});
    t.separator();
    t.row({{user, 5, PosAlign::left, true},
           {amount(openingFloat), 3, PosAlign::right, true},
           {QStringLiteral("Opening float"), 4, PosAlign::right, true}});
    t.separator();
    t.twoColumns(QStringLiteral("Drawer Cash Count"), amount(drawer), 7, PosAlign::left);
    t.twoColumns(QStringLiteral("Opening Float"), amount(openingFloat), 7, PosAlign::left);
    t.twoColumns(QStringLiteral("Difference"), amount(drawerDifference), 9, PosAlign::right);
    t.separator();
    t.twoColumns(QStringLiteral("Cash Payment Received"), amount(cashSales), 7, PosAlign::left);
    t.twoColumns(QStringLiteral("Closing Float"), amount(0.0), 7, PosAlign::left);
    t.twoColumns(QStringLiteral("Cash to Bank"), amount(cashSales), 9, PosAlign::right);
    t.separator();
    t.heading(QStringLiteral("Cash"));
    t.cashRow(QStringLiteral("Account Settlement"), ticketFigure(day.cashAccountAndVoucherSaleCount));
    t.cashRow(QStringLiteral("Less Cash Out"), ticketFigure(day.cashOut));
    // Round-off and tip rows appear when they are not zero, negative amounts included; the other
    // rows of this block print even at 0.00.
    if (ticketFigure(day.cashOrderRoundOffAmount) != 0.0)
        t.cashRow(QStringLiteral("Order Round Off"), ticketFigure(day.cashOrderRoundOffAmount));
    if (ticketFigure(day.cashTipCount) != 0.0)
        t.cashRow(QStringLiteral("Voluntary Tip"), ticketFigure(day.cashTipCount));
    t.cashRow(QStringLiteral("Petty Cash"), ticketFigure(day.pettyCashReceiptCount));
    t.separator();
    t.heading(QStringLiteral("Card"));
    t.cardRow(QStringLiteral("Card Sales"), ticketFigure(day.cardSaleCount), ticketFigure(day.actualCardTakeCount));
    t.cardRow(QStringLiteral("Account Settlement"), ticketFigure(day.cardAccountAndVoucherSaleCount),
              ticketFigure(day.cardAccountAndVoucherSaleCount));
    if (ticketFigure(day.cardTipCount) != 0.0)
        t.cardRow(QStringLiteral("Voluntary Tip"), ticketFigure(day.cardTipCount), ticketFigure(day.cardTipCount));
    // Pointers into `day`, which outlives the loop, so the JSON values are not copied. Each label
    // serves as row text and as the name in `cardCount`'s error.
    const std::pair<const char*, const Json*> cards[] = {{"Eftpos", &day.eftPosCount},
                                                          {"Visa", &day.visaCount},
                                                          {"Master Card", &day.masterCardCount},
                                                          {"Other Card", &day.otherCardCount}};
    for (const auto& [label, value] : cards) {
        // Each card type has one recorded figure, so it stands in both columns.
        const double v = cardCount(*value, label);
        t.cardRow(QString::fromLatin1(label), v, v);
    }
    // Gathered before anything is printed, so that the separator and the "Other" heading appear
    // only when at least one mode has an amount other than zero.
    std::vector<std::pair<QString, double>> others;
    if (day.cashupSettlementModeCount.is_object())
        for (const auto& [name, value] : day.cashupSettlementModeCount.items()) {
            // Null passes as 0 and is then left out, while text or any other kind stops the whole
            // ticket.
            if (!value.is_null() && !value.is_number())
                throw std::runtime_error("A settlement mode's amount is not a number");
            const double v = value.is_number() ? value.get<double>() : 0.0;
            if (v != 0.0)
                others.emplace_back(QString::fromStdString(name), v);
        }
    if (!others.empty()) {
        t.separator();
        t.heading(QStringLiteral("Other"));
        for (const auto& [name, v] : others)
            t.cardRow(name, v, v);
    }
    // Presence decides here, not the amount: a recorded 0 for either figure still prints the block
    // with 0.00 rows. The discount row needs an amount above 0.
    if (day.accountSaleCount || day.accountClearBalanceCount) {
        t.separator();
        t.heading(QStringLiteral("Account"));
        t.cardRow(QStringLiteral("Account Sale"), ticketFigure(day.accountSaleCount), ticketFigure(day.accountSaleCount));
        t.cardRow(QStringLiteral("Bad Debt"), ticketFigure(day.accountClearBalanceCount), ticketFigure(day.accountClearBalanceCount));
        if (ticketFigure(day.accountDiscountCount) > 0)
            t.cardRow(QStringLiteral("Account Discount"), ticketFigure(day.accountDiscountCount), ticketFigure(day.accountDiscountCount));
    }
    t.separator();
    // Cut, unlike the rounded sums above: 12.349 prints as 12.34, where rounding would give 12.35.
    const double complimentary = cutCents(ticketFigure(day.complementaryCount));
    t.cardRow(QStringLiteral("Complementary"), complimentary, complimentary);
    t.separator();
    const double expected = ticketFigure(day.posCashupSummaryCount);
    const double counted = ticketFigure(day.actualCashupSummaryCount);
    // The totals print without a sign, but the difference below uses the signed values: expected
    // -20 and counted 10 print as 20.00 and 10.00 with a difference of 30.00.
    t.cardRow(QStringLiteral("Total"), std::abs(expected), std::abs(counted));
    // Counted less expected: a shortage prints with its minus sign.
    t.twoColumns(QStringLiteral("Difference"), amount(roundedCents(counted - expected)), 7, PosAlign::left);
    // The footer has to precede the cut to stay on the same piece of paper.
    if (!jobId.isEmpty())
        t.bytes += kitchen::jobIdFooter(jobId);
    t.bytes += EscPosGenerator::cut();
    return t.bytes;
}

// `day` is taken by value because this is a coroutine: a reference could dangle once the caller
// moves on while the queue is awaited.
QCoro::Task<bill::BillPrintResult> CashUpTicketBuilder::printCashUp(CashUpListModel day)
{
    try {
        // Read once, before queueing, so the ticket carries the title of this moment even if the
        // restaurant changes before the encoder runs.
        const QString title = restaurantTitle_ ? restaurantTitle_() : QString();
        kitchen::SingleJob job;
        // Captures copies of the day and the title, so the encoder does not depend on this
        // coroutine's frame. The job id comes from the recorder, as it is not known here.
        job.encoder = [day, title](kitchen::PayloadRecorder& recorder) {
            try {
                recorder.printTicket(printCashUpFunction(day, title, recorder.jobId()));
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("CashUpTicketBuilder.printCashUpFunction"), ErrorSeverity::critical);
                // Rethrown after the report so the queue learns of the failure; swallowing it
                // would look like an encoder that finished without a ticket.
                throw;
            }
        };
        auto enqueued = queue_.enqueueCashUp(std::move(job.encoder));
        const kitchen::EnqueueResult result = co_await std::move(enqueued);
        qDebug().noquote() << QStringLiteral("✅ CashUp enqueued: ") + result.toString();
        // A queued job wins over skipped and failed ones, and a skipped one over a failed one. The
        // first id of the chosen list goes into the result; if all three lists are empty, the
        // result is an error without an id.
        if (!result.queued.isEmpty())
            co_return bill::BillPrintResult{bill::BillPrintStatus::queued, QString(), result.queued.front()};
        if (!result.skipped.isEmpty())
            co_return bill::BillPrintResult{bill::BillPrintStatus::noPrinter, QString::fromLatin1(kitchen::kNoPrinterRemarks),
                                            result.skipped.front()};
        co_return bill::BillPrintResult{bill::BillPrintStatus::error, QString::fromLatin1(kEncoder) + QStringLiteral(" produced no bytes"),
                                        result.failed.isEmpty() ? std::nullopt : std::optional<QString>(result.failed.front())};
    } catch (const std::exception& e) {
        // Covers failures of the title callback and of queueing itself; the exception's text
        // becomes the remark of the result.
        AppErrors::report(e, QStringLiteral("CashUpTicketBuilder.printCashUp"), ErrorSeverity::critical);
        co_return bill::BillPrintResult{bill::BillPrintStatus::error, QString::fromUtf8(e.what()), std::nullopt};
    }
}

}  // namespace tabrune::cashup
