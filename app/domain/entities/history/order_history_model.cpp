/*
 * Gives past orders one shape from two sources: JSON pages are read through the field lists, and
 * local order rows through datumOf. A JSON map is looked up by column name, while database rows
 * are first matched to column positions, which fromRows reuses as long as the layout stays the
 * same. Both ways hand datumOf a function that returns the value of a column, so the rules for
 * fallbacks and strict columns stand in one place. Times and amounts go through parseInt and
 * parseDouble in either case.
 */
#include "domain/entities/history/order_history_model.h"

#include "domain/entities/record/converters.h"

#include <array>
#include <iterator>

namespace tabrune::records::history {

// These are the keys of the server's form; a local row uses other column names and is read by
// datumOf instead. A new field that both sources carry must be added in both places.
// settlementList is the one member whose JSON key differs from its field name.
TABRUNE_RECORD_DEFINE(Datum,
    field("createdAtTimestamp", &Datum::createdAtTimestamp).via(parseInt),
    field("posDeviceDetail", &Datum::posDeviceDetail),
    field("modifiedAtTimestamp", &Datum::modifiedAtTimestamp).via(parseInt),
    field("orderSyncedDateTimestamp", &Datum::orderSyncedDateTimestamp).via(parseInt),
    field("uuid", &Datum::uuid),
    field("orderId", &Datum::orderId),
    field("localOrderId", &Datum::localOrderId),
    field("posOrderId", &Datum::posOrderId),
    field("tableUuid", &Datum::tableUuid),
    field("tableDetail", &Datum::tableDetail),
    field("orderType", &Datum::orderType),
    field("deliveryProvider", &Datum::deliveryProvider),
    field("orderStatus", &Datum::orderStatus),
    field("pointOfSell", &Datum::pointOfSell),
    field("orderTotal", &Datum::orderTotal).via(parseDouble),
    field("orderTaxTotal", &Datum::orderTaxTotal).via(parseDouble),
    field("tipAmount", &Datum::tipAmount).via(parseDouble),
    field("orderSettledDateTimestamp", &Datum::orderSettledDateTimestamp).via(parseInt),
    field("paymentStatus", &Datum::paymentStatus),
    field("discountValue", &Datum::discountValue).via(parseDouble),
    field("orderRoundOffAmount", &Datum::orderRoundOffAmount).via(parseDouble),
    field("settlementList", &Datum::settlementList).key("orderBillSettlementList"),
    field("schedule", &Datum::schedule),
    field("showYearInvoiceNumber", &Datum::showYearInvoiceNumber),
    field("fyInvoiceNumber", &Datum::fyInvoiceNumber),
    field("orderId1", &Datum::orderId1),
    field("sno", &Datum::sno),
    field("tokenNumber", &Datum::tokenNumber))

TABRUNE_RECORD_DEFINE(OrderHistoryModel,
    field("currentPage", &OrderHistoryModel::currentPage),
    field("pageSize", &OrderHistoryModel::pageSize),
    field("totalPages", &OrderHistoryModel::totalPages),
    field("totalItems", &OrderHistoryModel::totalItems),
    field("data", &OrderHistoryModel::data))

Whole parseInt(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    if (v.is_number_integer())
        return detail::wholeFromNumber(v);
    if (!v.is_string())
        return std::nullopt;
    // Blanks around the digits do not count: " 42 " gives 42.
    const QString text = toQString(v).trimmed();
    // parseWholeText also reads hexadecimal, which is not wanted here. Searching the whole text
    // instead of its start catches a signed form such as "-0x10" too.
    if (text.contains(QLatin1String("0x"), Qt::CaseInsensitive))
        return std::nullopt;
    return parseWholeText(text);
}

Real parseDouble(const Json& v)
{
    // Booleans, arrays and maps stop here with none, so the conversion sees numbers and texts
    // alone.
    if (!v.is_number() && !v.is_string())
        return std::nullopt;
    return convert::realOrNone(v);
}

namespace {

// The columns of a stored order row that an entry reads, in the order of `RowColumn`.
constexpr const char* kRowColumns[] = {
    "orderId1",   "sno",          "orderId",    "orderType",  "deliveryProvider",
    "orderStatus", "tableUuid",   "isOrderSchedule", "discountValue", "createdAtTimestamp",
    "createdAt",  "orderSyncedAtTimestamp", "orderSyncedDateTimestamp", "orderSettledDateTime",
    "orderSettledDateTimestamp", "modifiedAt", "orderTotal", "orderTaxTotal", "tipAmount",
    "pointOfSale", "tokenNumber", "orderRoundOffAmount"};
// Each value is the index of its name in kRowColumns, and kRowColumnCount must stay last because
// it doubles as the number of columns. Insert a new column at the same place in both lists.
enum RowColumn {
    cOrderId1, cSno, cOrderId, cOrderType, cDeliveryProvider, cOrderStatus, cTableUuid, cIsOrderSchedule,
    cDiscountValue, cCreatedAtTimestamp, cCreatedAt, cOrderSyncedAtTimestamp, cOrderSyncedDateTimestamp,
    cOrderSettledDateTime, cOrderSettledDateTimestamp, cModifiedAt, cOrderTotal, cOrderTaxTotal, cTipAmount,
    cPointOfSale, cTokenNumber, cOrderRoundOffAmount, kRowColumnCount
};
// Compares the lengths only; two names in a different order would still compile and fill the wrong
// members.
static_assert(std::size(kRowColumns) == kRowColumnCount);

const Json& column(const Json& row, const char* name)
{
    static const Json null;
    const auto it = row.find(name);
    return it == row.end() ? null : *it;
}

// An entry from a row's columns; `at(c)` gives the value of column `c` (null when absent).
template <class Column>
Datum datumOf(const Column& at)
{
    // The first value that is not null wins, before anyone checks that it can be parsed. With
    // createdAtTimestamp null and createdAt 1700 the result is 1700; with createdAtTimestamp "abc"
    // it is "abc", which parseInt turns into none without trying createdAt.
    const auto firstPresent = [&at](std::initializer_list<RowColumn> columns) -> const Json& {
        for (RowColumn c : columns)
            if (const Json& v = at(c); !v.is_null())
                return v;
        static const Json null;
        return null;
    };
    // Null gives none, but a number or boolean throws instead of being turned into text. In
    // fromRows that throw drops the row.
    const auto strictText = [&at](RowColumn c) -> Text {
        const Json& v = at(c);
        if (v.is_null())
            return std::nullopt;
        if (!v.is_string())
            throwTypeError("Datum", kRowColumns[c], "text", v);
        return toQString(v);
    };
    Datum d;
    // The displayed number falls back to the serial number: an empty orderId1 with sno 57 gives
    // "57". If both are null the member stays none.
    const Json& orderId1 = at(cOrderId1);
    if (!orderId1.is_null() && !jsonText(orderId1).isEmpty())
        d.orderId1 = jsonText(orderId1);
    else if (const Json& sno = at(cSno); !sno.is_null())
        d.orderId1 = jsonText(sno);
    d.orderId = strictText(cOrderId);
    // Stricter than the times below: a real such as 57.0 or the text "57" throws here, where
    // parseInt would give none or 57.
    if (const Json& sno = at(cSno); !sno.is_null()) {
        if (!sno.is_number_integer())
            throwTypeError("Datum", "sno", "whole number", sno);
        d.sno = detail::wholeFromNumber(sno);
    }
    d.orderType = strictText(cOrderType);
    d.deliveryProvider = strictText(cDeliveryProvider);
    d.orderStatus = strictText(cOrderStatus);
    d.tableUuid = strictText(cTableUuid);
    // Only the exact text "true" counts. Null, a boolean true or the number 1 all give false, so
    // the flag is never none for an entry built from a row.
    const Json& schedule = at(cIsOrderSchedule);
    d.schedule = schedule.is_string() && schedule.template get_ref<const std::string&>() == "true";
    d.discountValue = parseDouble(at(cDiscountValue));
    d.createdAtTimestamp = parseInt(firstPresent({cCreatedAtTimestamp, cCreatedAt}));
    d.orderSyncedDateTimestamp = parseInt(firstPresent({cOrderSyncedAtTimestamp, cOrderSyncedDateTimestamp}));
    // An order without either settlement time takes its last modification time instead.
    d.orderSettledDateTimestamp = parseInt(firstPresent({cOrderSettledDateTime, cOrderSettledDateTimestamp, cModifiedAt}));
    d.orderTotal = parseDouble(at(cOrderTotal));
    d.orderTaxTotal = parseDouble(at(cOrderTaxTotal));
    d.tipAmount = parseDouble(at(cTipAmount));
    d.orderRoundOffAmount = parseDouble(at(cOrderRoundOffAmount));
    // The column is spelled pointOfSale, the member and its server key pointOfSell.
    d.pointOfSell = strictText(cPointOfSale);
    d.tokenNumber = strictText(cTokenNumber);
    return d;
}

// Where each read column sits in rows of one layout (-1: absent).
std::array<int, kRowColumnCount> positionsIn(const DbRow& row)
{
    std::array<int, kRowColumnCount> at;
    at.fill(-1);
    const auto& cells = row.cells();
    // If a row holds the same column name twice, the first one is used.
    for (int c = 0; c < kRowColumnCount; ++c)
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].first == QLatin1String(kRowColumns[c])) {
                at[static_cast<size_t>(c)] = static_cast<int>(i);
                break;
            }
    return at;
}

// Whether `row` has the layout of `model` (the rows of one query share their column names).
bool sameLayout(const DbRow& row, const DbRow& model)
{
    const auto& a = row.cells();
    const auto& b = model.cells();
    if (a.size() != b.size())
        return false;
    // Names that share one text buffer are equal without comparing characters, which is cheap for
    // rows that share their column names. The full comparison runs only when the buffers differ.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first.constData() != b[i].first.constData() && a[i].first != b[i].first)
            return false;
    return true;
}

Datum datumOfRow(const DbRow& row, const std::array<int, kRowColumnCount>& positions)
{
    // The values start as null, so a column with position -1 reads as absent. datumOf receives
    // references into this array, which lives until the finished entry is returned.
    std::array<Json, kRowColumnCount> values;
    const auto& cells = row.cells();
    for (size_t c = 0; c < values.size(); ++c)
        if (positions[c] >= 0)
            values[c] = jsonFromDbValue(cells[static_cast<size_t>(positions[c])].second);
    return datumOf([&values](RowColumn c) -> const Json& { return values[static_cast<size_t>(c)]; });
}

}  // namespace

Datum Datum::fromMap(const Json& row)
{
    if (!row.is_object())
        throwTypeError("Datum", "", "map", row);
    return datumOf([&row](RowColumn c) -> const Json& { return column(row, kRowColumns[c]); });
}

Datum Datum::fromMap(const DbRow& row) { return datumOfRow(row, positionsIn(row)); }

std::vector<Datum> Datum::fromRows(const DbRows& rows)
{
    std::vector<Datum> entries;
    entries.reserve(rows.size());
    // Points into rows, which does not change during the loop. It moves to the current row
    // whenever the layout differs, and positions must be renewed with it, since old positions
    // would read other columns.
    const DbRow* model = nullptr;
    std::array<int, kRowColumnCount> positions{};
    for (const DbRow& row : rows) {
        if (!model || !sameLayout(row, *model)) {
            model = &row;
            positions = positionsIn(row);
        }
        // The try stands inside the loop so that a bad row costs only itself. The result keeps the
        // order of the rows but can be shorter, so an index into it need not match one into rows.
        try {
            entries.push_back(datumOfRow(row, positions));
        } catch (const std::exception&) {
            // a row with a column of the wrong kind is not listed
        }
    }
    return entries;
}

}  // namespace tabrune::records::history
