/*
 * Reads stored order and settlement rows into history entries, combines them with the server's
 * entries and derives the texts and figures shown for them. Entries come from `localEntries`, get
 * their settlements in `withLocalSettlements`, and go through `mergeHistory` or `localOnly`, which
 * sort them and record the local ids. Those ids are what `offlineOf` and `onlineOf` split by
 * later, so the entries and the id set must stay together. Filtering works on positions and leaves
 * the entries untouched. The functions share no changing state; results depend on the arguments,
 * apart from the time zone used for a time's text.
 */
#include "features/history/history_list.h"

#include "core/database/schema/columns.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/converters.h"
#include "domain/entities/record/json_value.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>

namespace tabrune::history {

namespace {

namespace hl_st = db::OrderBillSettlement;

// The settlement columns an entry reads, in the order of `SettlementColumn`.
const char* const kSettlementColumns[] = {
    hl_st::orderBillSettlementId, hl_st::seqId,      hl_st::createdAt,         hl_st::settlementSection,
    hl_st::settlementType,        hl_st::otherSettlementType, hl_st::paymentTransactionId, hl_st::accountId,
    hl_st::accountTransactionId,  hl_st::complementaryHead, hl_st::complementaryNote, hl_st::paymentStatus,
    hl_st::orderId,               hl_st::cashIn,     hl_st::cashOut,           hl_st::amount};
// Each value is an index into `kSettlementColumns`, so a new column goes at the same place in both
// lists. A shift between them still compiles but reads cells under the wrong name, and
// `kSettlementColumnCount` must stay last because it sizes the position array and bounds the
// search loop.
enum SettlementColumn {
    sId, sSeqId, sCreatedAt, sSection, sType, sOtherType, sTransactionId, sAccountId, sAccountTransactionId,
    sComplementaryHead, sComplementaryNote, sPaymentStatus, sOrderId, sCashIn, sCashOut, sAmount, kSettlementColumnCount
};
using SettlementPositions = std::array<int, kSettlementColumnCount>;

// Where each read column sits in the row (-1: absent); rows of one query share them.
SettlementPositions settlementPositions(const DbRow& row)
{
    SettlementPositions at;
    // Columns the query did not select keep -1, which `cellAt` turns into a null cell.
    at.fill(-1);
    const auto& cells = row.cells();
    for (int c = 0; c < kSettlementColumnCount; ++c)
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].first == QLatin1String(kSettlementColumns[c])) {
                at[static_cast<size_t>(c)] = static_cast<int>(i);
                // The first column of a given name wins if a row has it twice.
                break;
            }
    return at;
}

// Whether two rows have the same columns (the rows of one query share their names' text).
bool sameColumns(const DbRow& a, const DbRow& b)
{
    if (a.cells().size() != b.cells().size())
        return false;
    // Comparing the text pointers first makes the usual case cheap; the characters are compared
    // only when the pointers differ. Order counts too, because positions found for one row are
    // reused for the other.
    for (size_t i = 0; i < a.cells().size(); ++i)
        if (a.cells()[i].first.constData() != b.cells()[i].first.constData() && a.cells()[i].first != b.cells()[i].first)
            return false;
    return true;
}

// Returns a reference into the row, or to one shared null value when the column is absent, so
// callers need no check of their own. The reference must not outlive the row.
const DbValue& cellAt(const DbRow& row, const SettlementPositions& at, SettlementColumn c)
{
    static const DbValue null;
    const int i = at[static_cast<size_t>(c)];
    return i >= 0 && static_cast<size_t>(i) < row.cells().size() ? row.cells()[static_cast<size_t>(i)].second : null;
}

// Keeps null apart from an empty text: null gives no value, an empty text stays a value.
records::Text optionalText(const DbValue& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// Tries an integer, then a real, then text, and gives no value when none fits. A real is cut
// toward zero, so 12.9 becomes 12; a text reaching the last step may have spaces around it, so "
// 42 " becomes 42.
records::Whole wholeOf(const DbValue& v)
{
    if (v.isNull())
        return std::nullopt;
    if (auto i = v.integer())
        return *i;
    if (auto r = v.real())
        return static_cast<qint64>(*r);
    bool ok = false;
    const qint64 parsed = v.toString().trimmed().toLongLong(&ok);
    return ok ? records::Whole(parsed) : std::nullopt;
}

// Builds a settlement from positions found beforehand, so a run of rows with the same columns
// needs a single name search. `at` must come from a row with the same columns as `row`.
BillSettlementModel settlementAt(const DbRow& row, const SettlementPositions& at, double scale)
{
    const auto cell = [&](SettlementColumn c) -> const DbValue& { return cellAt(row, at, c); };
    BillSettlementModel s;
    s.orderBillSettlementId = wholeOf(cell(sId));
    s.seqId = wholeOf(cell(sSeqId));
    // The creation time is the one number here that falls back to 0; the others stay without a
    // value.
    s.createdAtTimestamp = wholeOf(cell(sCreatedAt)).value_or(0);
    s.settlementSection = optionalText(cell(sSection));
    s.settlementType = optionalText(cell(sType));
    s.otherSettlementType = optionalText(cell(sOtherType));
    s.paymentTransactionId = optionalText(cell(sTransactionId));
    s.accountId = optionalText(cell(sAccountId));
    s.accountTransactionId = optionalText(cell(sAccountTransactionId));
    s.complementaryHead = optionalText(cell(sComplementaryHead));
    s.complementaryNote = optionalText(cell(sComplementaryNote));
    s.paymentStatus = optionalText(cell(sPaymentStatus));
    s.orderId = cell(sOrderId).toString();
    s.cashIn = wholeOf(cell(sCashIn));
    s.cashOut = wholeOf(cell(sCashOut));
    const DbValue& amount = cell(sAmount);
    // A null amount leaves the settlement's amount as it was constructed, without a log line.
    if (!amount.isNull()) {
        bool ok = false;
        // A text can fail to parse and sets `ok` accordingly; for other kinds the comma expression
        // sets `ok` to true first, as nothing is parsed.
        const double value = amount.isText() ? amount.toString().trimmed().toDouble(&ok) : (ok = true, amount.toDouble());
        // The amount is scaled and then rounded to a whole minor unit: "12.5" with a scale of 100
        // gives 1250. A text that is no number is logged and the rest of the settlement is kept.
        if (ok)
            s.amount = money::rounded(value * scale, 0, money::Rounding::decimal);
        else
            qDebug().noquote() << QStringLiteral("fetchOrderSettlementData: amount parse failed for orderId=") +
                                      s.orderId.value_or(QString()) + QStringLiteral(", raw value=") + amount.toString();
    }
    return s;
}

// A settle time that is present wins; the creation time is read only when it is missing. With
// neither, the key is 0 and the entry sorts behind those with a positive time.
qint64 sortKey(const Datum& d)
{
    if (d.orderSettledDateTimestamp)
        return *d.orderSettledDateTimestamp;
    return d.createdAtTimestamp.value_or(0);
}

}  // namespace

// An empty query would match any entry that has one of these numbers, since every text contains
// the empty text. `matchingPositions` therefore skips this call when there is no query.
bool matchesSearch(const Datum& entry, const QString& lowerQuery, const QString& tillName)
{
    // Compared without case and without lower-cased copies: this runs over every entry per key.
    if (entry.posOrderId && entry.posOrderId->contains(lowerQuery, Qt::CaseInsensitive))
        return true;
    if (entry.orderId1 && entry.orderId1->contains(lowerQuery, Qt::CaseInsensitive))
        return true;
    // Without a serial there is no till label either, so nothing is left to search.
    if (!entry.sno)
        return false;
    const QString serial = QString::number(*entry.sno);
    if (serial.contains(lowerQuery))
        return true;
    // The label is built only after the serial alone has failed. It finds queries that reach
    // across the dash, such as "1-2" in "till1-27".
    QString label;
    label.reserve(tillName.size() + 1 + serial.size());
    label.append(tillName).append(QLatin1Char('-')).append(serial);
    return label.contains(lowerQuery, Qt::CaseInsensitive);
}

// The positions are valid only as long as `entries` keeps its order and size; sorting or merging
// calls for a new search.
std::vector<int> matchingPositions(const std::vector<Datum>& entries, const HistoryFilter& filter, const QString& tillName)
{
    std::vector<int> kept;
    kept.reserve(entries.size());
    if (!filter.hasActiveFilter()) {
        for (size_t i = 0; i < entries.size(); ++i)
            kept.push_back(static_cast<int>(i));
        return kept;
    }
    // Prepared once outside the loop. A search of spaces alone becomes empty and excludes nothing,
    // which agrees with `isSearching`.
    const QString query = filter.searchText.trimmed().toLower();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Datum& d = entries[i];
        if (!query.isEmpty() && !matchesSearch(d, query, tillName))
            continue;
        // The comparison is exact, case included. An entry without an order type compares as empty
        // and fails any type that is set.
        if (!filter.orderTypeFilter.isEmpty() && filter.orderTypeFilter != d.orderType.value_or(QString()))
            continue;
        // An entry that does not name its point of sale counts as "PosApp", so it passes that
        // filter and fails the others.
        if (!filter.appTypeFilter.isEmpty() && filter.appTypeFilter != d.pointOfSell.value_or(QStringLiteral("PosApp")))
            continue;
        // A provider made of spaces counts as no provider.
        if (filter.thirdPartyOnly && d.deliveryProvider.value_or(QString()).trimmed().isEmpty())
            continue;
        kept.push_back(static_cast<int>(i));
    }
    return kept;
}

// Copies the kept entries; callers that can work with indexes avoid that cost through
// `matchingPositions`.
std::vector<Datum> applyFilter(const std::vector<Datum>& entries, const HistoryFilter& filter, const QString& tillName)
{
    if (!filter.hasActiveFilter())
        return entries;
    std::vector<Datum> kept;
    for (int i : matchingPositions(entries, filter, tillName))
        kept.push_back(entries[static_cast<size_t>(i)]);
    return kept;
}

std::vector<Datum> localEntries(const DbRows& orders) { return Datum::fromRows(orders); }

// Searches the column names on each call, which suits a single row; `withLocalSettlements` reuses
// the positions for a whole list.
BillSettlementModel settlementFromRow(const DbRow& row, double scale)
{
    return settlementAt(row, settlementPositions(row), scale);
}

// Works in two passes: the settlements are grouped by order id first, then each entry looks up its
// group, so the cost grows with the two lists' lengths and not with their product.
std::vector<Datum> withLocalSettlements(std::vector<Datum> entries, const DbRows& settlements, double scale)
{
    QHash<QString, std::vector<BillSettlementModel>> groups;
    // Points at the row whose columns `at` describes. Positions are searched again only when a
    // row's columns differ from it, so rows of mixed layouts are still read correctly.
    const DbRow* model = nullptr;
    SettlementPositions at{};
    for (const DbRow& row : settlements) {
        if (!model || !sameColumns(row, *model)) {
            model = &row;
            at = settlementPositions(row);
        }
        BillSettlementModel s = settlementAt(row, at, scale);
        // Copied out because `s` is moved into its group below.
        const QString orderId = s.orderId.value_or(QString());
        // Rows without an order id are dropped. Grouped under the empty text, they would be
        // attached to entries that have no id.
        if (!orderId.isEmpty())
            groups[orderId].push_back(std::move(s));
    }
    for (Datum& d : entries) {
        auto found = groups.constFind(d.orderId.value_or(QString()));
        // The local id is tried only when the order id found nothing. The test for a non-empty
        // text also ensures that the value exists before it is dereferenced.
        if (found == groups.constEnd() && !d.localOrderId.value_or(QString()).isEmpty())
            found = groups.constFind(*d.localOrderId);
        // The group is copied, not moved, because a second entry may look up the same order.
        if (found != groups.constEnd())
            d.settlementList = records::List<BillSettlementModel>(*found);
    }
    return entries;
}

void sortNewestFirst(std::vector<Datum>& entries)
{
    // The keys are sorted, and each entry moved once into its place.
    std::vector<std::pair<qint64, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(sortKey(entries[i]), i);
    // The strict comparison gives descending keys and lets the stable sort keep equal ones in
    // their input order; `>=` would not be a valid ordering for the sort.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Datum> sorted;
    sorted.reserve(entries.size());
    for (const auto& [key, i] : keys)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

// For example, a server entry with order id "A" and local id "L1" makes a local "L1" disappear,
// while a local "L2" is appended and its id noted in `localIds`.
MergedHistory mergeHistory(std::vector<Datum> server, std::vector<Datum> local)
{
    QSet<QString> known;
    for (const Datum& d : server) {
        if (!d.orderId.value_or(QString()).isEmpty())
            known.insert(*d.orderId);
        if (!d.localOrderId.value_or(QString()).isEmpty())
            known.insert(*d.localOrderId);
    }
    MergedHistory merged;
    merged.orders = std::move(server);
    merged.orders.reserve(merged.orders.size() + local.size());
    for (Datum& d : local) {
        // Taken as a copy so that it does not depend on `d`, which is moved into the list below.
        const QString id = d.orderId.value_or(QString());
        if (known.contains(id))
            continue;
        merged.localIds.insert(id);
        merged.orders.push_back(std::move(d));
    }
    // The local orders were appended at the end, so the combined list has to be sorted as a whole.
    sortNewestFirst(merged.orders);
    return merged;
}

MergedHistory localOnly(std::vector<Datum> local)
{
    MergedHistory merged;
    merged.localIds.reserve(static_cast<qsizetype>(local.size()));
    // The ids are read before the list is moved from on the way into `merged.orders`.
    for (const Datum& d : local)
        merged.localIds.insert(d.orderId.value_or(QString()));
    merged.orders = std::move(local);
    sortNewestFirst(merged.orders);
    return merged;
}

// Uses the opposite test to `onlineOf`, so an entry lands in exactly one of the two lists. Both
// return copies.
std::vector<Datum> offlineOf(const MergedHistory& merged)
{
    std::vector<Datum> out;
    for (const Datum& d : merged.orders)
        if (merged.localIds.contains(d.orderId.value_or(QString())))
            out.push_back(d);
    return out;
}

std::vector<Datum> onlineOf(const MergedHistory& merged)
{
    std::vector<Datum> out;
    for (const Datum& d : merged.orders)
        if (!merged.localIds.contains(d.orderId.value_or(QString())))
            out.push_back(d);
    return out;
}

// A missing section compares as empty and so counts as a payment. The text is not trimmed before
// the comparison.
bool isRefund(const BillSettlementModel& settlement)
{
    return settlement.settlementSection.value_or(QString()).compare(QLatin1String("refund"), Qt::CaseInsensitive) == 0;
}

QString settlementTypeLabel(const BillSettlementModel* settlement)
{
    // A missing type and an empty one both end here, so the type has a value when it is
    // dereferenced below.
    if (!settlement || settlement->settlementType.value_or(QString()).isEmpty())
        return QStringLiteral("-");
    return isRefund(*settlement) ? *settlement->settlementType + QStringLiteral("(Refund)") : *settlement->settlementType;
}

// With a subdivision of 100, 1250 gives "12.50"; with 0 it gives "1250.00".
QString minorAmountText(double minor, int subdivision)
{
    const double major = minor / (subdivision == 0 ? 1.0 : static_cast<double>(subdivision));
    return money::fixed(major, 2, money::Rounding::decimal);
}

QString historyRowAmount(const Datum& entry, bool offline, int subdivision)
{
    const double roundOff = entry.orderRoundOffAmount.value_or(0);
    // Example with a subdivision of 100: a total of 10.50 and a tip of 1.25 make 11.75, scaled to
    // 1175; a round-off of -25 leaves 1150, shown as "11.50". The scaling must come before the
    // round-off is added, as the two are in different units.
    if (offline && entry.localOrderId.value_or(QString()).isEmpty()) {
        const double major = entry.orderTotal.value_or(0) + entry.tipAmount.value_or(0);
        const qint64 minor = money::scaled(major, subdivision == 0 ? 1 : subdivision, money::Rounding::decimal);
        return minorAmountText(static_cast<double>(minor) + roundOff, subdivision);
    }
    // Without a total the row shows zero, even if a round-off is present.
    if (!entry.orderTotal)
        return QStringLiteral("0.00");
    return minorAmountText(*entry.orderTotal + roundOff, subdivision);
}

QString tableNumberFor(const Datum& entry, const QHash<QString, QString>& tableNumbers)
{
    QString table = entry.tableDetail && entry.tableDetail->parentTitle ? entry.tableDetail->parentTitle->trimmed() : QString();
    if (table.isEmpty())
        table = tableNumbers.value(entry.tableUuid.value_or(QString()).trimmed()).trimmed();
    // Applied after both sources, so the word is hidden wherever it came from. A title of
    // "Default" ends as an empty text and does not lead to a lookup in `tableNumbers`.
    if (table.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        table.clear();
    return table;
}

// The payment status is asked first and answers in one fixed spelling, whatever case it was stored
// in.
QString historyRowStatus(const Datum& entry)
{
    if (entry.paymentStatus.value_or(QString()).trimmed().compare(QLatin1String("Refunded"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Refunded");
    return entry.orderStatus.value_or(QString());
}

QString orderTypeLabel(const QString& orderType)
{
    if (orderType == QLatin1String("DineIn"))
        return QStringLiteral("Dine In");
    if (orderType == QLatin1String("TakeAway"))
        return QStringLiteral("Take Away");
    if (orderType == QLatin1String("HomeDelivery"))
        return QStringLiteral("Delivery");
    // The comparisons above are exact; an unknown type is shown as it is stored.
    return orderType;
}

QString historyTimeText(std::optional<qint64> ms)
{
    if (!ms || *ms <= 0)
        return QStringLiteral("—");
    // The English locale keeps month names and AM/PM the same whatever language the system uses.
    return QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(*ms), QStringLiteral("dd MMM yyyy, h:mm AP"));
}

DetailTotals detailTotalsOf(const records::orderdetail::OrderDetailModel& d, int subdivision, double roundOff,
                            double accountDiscount)
{
    // A figure that cannot be read as a number counts as 0, so an incomplete detail still gives
    // totals.
    const auto number = [](const nlohmann::ordered_json& v) { return records::convert::realOrNone(v).value_or(0.0); };
    const auto cents = [](double major) { return money::rounded(major, 2, money::Rounding::decimal); };
    // Line prices divide by 1 in a currency without a subdivision, the tip by 100 (as the
    // back office's figures are then cents), and a card charge counts only with a subdivision.
    const double D = subdivision == 0 ? 1.0 : static_cast<double>(subdivision);
    // The order of the assignments matters: the total bill reads the round-off and the card
    // charge, and the items may be derived from all the figures before them.
    DetailTotals f;
    f.surcharge = cents(number(d.orderSurchargeAmount) / D);
    f.tip = cents(number(d.tipAmount) / (subdivision > 0 ? D : 100.0));
    f.discount = number(d.couponDiscountAmount) > 0 ? cents(number(d.couponDiscountAmount) / D) : 0.0;
    // Not divided by `D`, because this discount and the round-off arrive in major units.
    f.accountDiscount = accountDiscount > 0 ? cents(accountDiscount) : 0.0;
    f.roundOff = roundOff;
    f.cardCharge = number(d.orderChargeTotal) > 0 && subdivision > 0 ? cents(number(d.orderChargeTotal) / D) : 0.0;
    f.totalBill = number(d.orderTotal) / D + f.roundOff + f.cardCharge;
    // `anyLine` tells an order without lines from one whose lines cost nothing, which a sum of 0
    // could not. Deleted lines do not count, so an order with only those derives its items from
    // the total. Example: a bill of 23.50 with a surcharge of 1.00, a tip of 2.00 and a discount
    // of 0.50 gives items of 21.00; the round-off and the card charge cancel out because the bill
    // contains them.
    double lineSum = 0;
    bool anyLine = false;
    for (const auto& line : d.foodOrderItems) {
        if (line.orderItemStatus.value_or(QString()) == QLatin1String("Deleted"))
            continue;
        anyLine = true;
        lineSum += number(line.itemTotalPrice);
    }
    // An order known only from its list entry has no lines: its items are what the total leaves.
    f.items = anyLine ? cents(lineSum / D)
                      : cents(f.totalBill - f.surcharge - f.tip + f.discount + f.accountDiscount - f.roundOff - f.cardCharge);
    // The order's own tax total is preferred even when it is 0; only a null one, or a currency
    // without a subdivision, leads to the sum over the lines.
    if (!d.orderTaxTotal.is_null() && subdivision > 0) {
        f.gst = cents(number(d.orderTaxTotal) / D);
    } else {
        double tax = 0;
        for (const auto& line : d.foodOrderItems)
            tax += number(line.itemTotalTax);
        // The sum is rounded once at the end, so the rounding of single lines cannot add up.
        f.gst = money::rounded(tax / D, 2, money::Rounding::nudged);
    }
    return f;
}

}  // namespace tabrune::history
