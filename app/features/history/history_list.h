#pragma once
// The order history's lists: the till's own finished orders and the back office's history merged
// into one list, newest first, split into local ("offline") and server ("online") orders, and
// searched and filtered in memory. Pure functions over the history entries, so the screen, the
// controller and the tests share one rule.

#include "core/database/db_value.h"
#include "domain/entities/history/order_history_model.h"
#include "domain/entities/order/order_dtail_model.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace tabrune::history {

using records::BillSettlementModel;
using records::history::Datum;

// The search box and the three filters the two tabs share.
struct HistoryFilter {
    QString searchText;    // as typed; trimmed and lower-cased when matched
    QString orderTypeFilter;  // "DineIn", "TakeAway", "HomeDelivery"; empty: all
    QString appTypeFilter;    // "PosApp", "KioskApp", "WebCustomerApp", "QROrderingWeb"; empty: all
    bool thirdPartyOnly = false;

    bool isSearching() const { return !searchText.trimmed().isEmpty(); }
    bool hasActiveFilter() const { return isSearching() || !orderTypeFilter.isEmpty() || !appTypeFilter.isEmpty() || thirdPartyOnly; }
    bool operator==(const HistoryFilter&) const = default;
};

// Whether the entry's numbers hold `lowerQuery`: its POS order id, its order number, the till's
// label ("<till>-<sno>") or its serial; matched as typed (no wildcards).
bool matchesSearch(const Datum& entry, const QString& lowerQuery, const QString& tillName);
// The entries that pass the search and every filter, in their order.
std::vector<Datum> applyFilter(const std::vector<Datum>& entries, const HistoryFilter& filter, const QString& tillName);
// The positions of those entries in `entries`, in their order (no entry is copied).
std::vector<int> matchingPositions(const std::vector<Datum>& entries, const HistoryFilter& filter, const QString& tillName);

// The entries of the till's finished order rows; a row that cannot be read is left out.
std::vector<Datum> localEntries(const DbRows& orders);
// A stored settlement row as the back office's settlement; its amounts in minor units (the stored
// amount times `scale`).
BillSettlementModel settlementFromRow(const DbRow& row, double scale);
// Each entry with the stored settlements of its order (by its id, else by its local id) in place
// of what it carried; entries without stored settlements stay as they are.
std::vector<Datum> withLocalSettlements(std::vector<Datum> entries, const DbRows& settlements, double scale);

// Newest first by settle time, else creation time; equal keys keep their order.
void sortNewestFirst(std::vector<Datum>& entries);

struct MergedHistory {
    std::vector<Datum> orders;  // newest first
    QSet<QString> localIds;     // the orderIds of the local orders listed
};
// The server's page followed by the local orders the server does not hold yet (a local order whose
// id the server names as an orderId or a localOrderId is listed once, as the server's entry).
MergedHistory mergeHistory(std::vector<Datum> server, std::vector<Datum> local);
// Only the local orders (the back office could not be read).
MergedHistory localOnly(std::vector<Datum> local);

// The local and the server entries of a merged list, in its order.
std::vector<Datum> offlineOf(const MergedHistory& merged);
std::vector<Datum> onlineOf(const MergedHistory& merged);

// Whether a settlement is a refund (its section reads "refund" in any case).
bool isRefund(const BillSettlementModel& settlement);
// The Payment Type text of a transaction row: "-" without a type, "Cash(Refund)" for a refund.
QString settlementTypeLabel(const BillSettlementModel* settlement);

// An amount of minor units shown in major units: divided by the subdivision (by 1 when it is 0),
// two decimals.
QString minorAmountText(double minor, int subdivision);
// What an order of the list took, two decimals: its total with its tip and its cash round-off.
// A till's own order row (`offline`, no localOrderId) holds its total and tip in major units and
// its round-off in minor units; the back office's entries hold all three in minor units, the tip
// already inside the total. The discount is inside the total in both: an entry's discountValue
// is the discount as it was given (a coupon's percentage, a flat amount), no amount to subtract.
QString historyRowAmount(const Datum& entry, bool offline, int subdivision);
// The table of an order's row: its table title, else the number of its table in the stored floor
// plan (`tableNumbers`: table id to number); empty when that is "default" in any case.
QString tableNumberFor(const Datum& entry, const QHash<QString, QString>& tableNumbers);
// The status a row shows: "Refunded" for an order whose every payment was given back (its
// payment status; its order status stays the one it was served with), else its order status.
QString historyRowStatus(const Datum& entry);
// The display label of an order type ("DineIn" gives "Dine In").
QString orderTypeLabel(const QString& orderType);
// A time in ms since the epoch as "dd MMM yyyy, h:mm a" in local time; "—" when not above 0.
QString historyTimeText(std::optional<qint64> ms);

// The figures of the detail pane's totals box, in major units, read as the bill reads them: the
// items as their lines show them (GST included), plus the surcharge and the tip, less the discount
// and the account discount, with the cash round-off and the card charge, add up to the total bill
// (the order's total, which holds the tip and the discounts, with the round-off and the card
// charge); the GST is what that total holds, the tip's tax included, as the bill prints it.
struct DetailTotals {
    double items = 0;
    double surcharge = 0;
    double tip = 0;
    double discount = 0;
    double accountDiscount = 0;
    double roundOff = 0;
    double cardCharge = 0;
    double totalBill = 0;
    double gst = 0;
};
// `d` in the minor units of `subdivision` (the back office's detail, or a local order's rebuilt
// one); `roundOff` and `accountDiscount` in major units, as the history holds them.
DetailTotals detailTotalsOf(const records::orderdetail::OrderDetailModel& d, int subdivision, double roundOff,
                            double accountDiscount);

}  // namespace tabrune::history
