/*
 * Turns the kitchen enums into text and back. One set of functions gives the enumerator names
 * through switches; the other gives the stored wire text and the screen label from tables indexed
 * by the enumerator's value. Reading wire text back searches the same tables and turns the
 * position found into the enumerator, so both directions rest on each table having its rows in the
 * order of its enum.
 */
#include "features/cart/order_ports.h"

namespace tabrune::cartport {

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// value without a case. A value outside the enum falls through to a null string.
QString toString(PrintAction action)
{
    switch (action) {
    case PrintAction::none: return QStringLiteral("none");
    case PrintAction::cartPlaceOrder: return QStringLiteral("cartPlaceOrder");
    case PrintAction::cartUpdateOrder: return QStringLiteral("cartUpdateOrder");
    case PrintAction::settlementPrintKot: return QStringLiteral("settlementPrintKot");
    }
    return {};
}

// These names differ from the wire text: itemVoid gives "itemVoid" here and "ITEM_VOID" from
// wireOf. The cases need not follow the enum's order, unlike the table rows below.
QString toString(KdsLogAction action)
{
    switch (action) {
    case KdsLogAction::cartPay: return QStringLiteral("cartPay");
    case KdsLogAction::cartPlaceOrder: return QStringLiteral("cartPlaceOrder");
    case KdsLogAction::itemVoid: return QStringLiteral("itemVoid");
    case KdsLogAction::itemMove: return QStringLiteral("itemMove");
    case KdsLogAction::orderMerge: return QStringLiteral("orderMerge");
    case KdsLogAction::orderDelete: return QStringLiteral("orderDelete");
    case KdsLogAction::settlement: return QStringLiteral("settlement");
    case KdsLogAction::paymentPrintKot: return QStringLiteral("paymentPrintKot");
    }
    return {};
}

QString toString(KdsLogMessage message)
{
    switch (message) {
    case KdsLogMessage::newItems: return QStringLiteral("newItems");
    case KdsLogMessage::orderUpdate: return QStringLiteral("orderUpdate");
    case KdsLogMessage::orderCancel: return QStringLiteral("orderCancel");
    }
    return {};
}

QString toString(KdsLogReason reason)
{
    switch (reason) {
    case KdsLogReason::autoKotOff: return QStringLiteral("autoKotOff");
    case KdsLogReason::noUnprintedItems: return QStringLiteral("noUnprintedItems");
    case KdsLogReason::kdsDisabled: return QStringLiteral("kdsDisabled");
    case KdsLogReason::nothingToSend: return QStringLiteral("nothingToSend");
    case KdsLogReason::noKdsFound: return QStringLiteral("noKdsFound");
    case KdsLogReason::orderAlreadyDelivered: return QStringLiteral("orderAlreadyDelivered");
    case KdsLogReason::timeout: return QStringLiteral("timeout");
    case KdsLogReason::connectionFailed: return QStringLiteral("connectionFailed");
    case KdsLogReason::httpError: return QStringLiteral("httpError");
    case KdsLogReason::unknown: return QStringLiteral("unknown");
    case KdsLogReason::orderNotSynced: return QStringLiteral("orderNotSynced");
    case KdsLogReason::excludedByAdmin: return QStringLiteral("excludedByAdmin");
    }
    return {};
}

namespace {

// Both pointers refer to string literals, which live as long as the program, so the tables own
// nothing.
struct WireLabel {
    const char* wire;
    const char* label;
};

// Row n belongs to the enumerator with value n: settlement is 3, so row 3 holds "SETTLEMENT". A
// new enumerator needs its row at the same position, since a row out of place compiles and
// silently gives other actions the wrong text.
constexpr WireLabel kActions[] = {
    {"CART_PLACE_ORDER", "Place Order"}, {"CART_PAY", "Pay"},         {"PAYMENT_PRINT_KOT", "Print KOT"},
    {"SETTLEMENT", "Settlement"},        {"ITEM_VOID", "Void"},       {"ITEM_MOVE", "Move Item"},
    {"ORDER_MERGE", "Merge"},            {"ORDER_DELETE", "Delete Order"},
};
constexpr WireLabel kMessages[] = {
    {"NEW_ITEMS", "New items"}, {"ORDER_UPDATE", "Order update"}, {"ORDER_CANCEL", "Order cancel"}};
// The rows follow the enum, so the four reasons of a failed attempt come first and the sends not
// made after them; autoKotOff is 6 and finds "AUTO_KOT_OFF" in row 6. The label can be reworded
// freely, but changing the wire text would stop entries already stored from being read back.
constexpr WireLabel kReasons[] = {
    {"TIMEOUT", "No answer within 10 s"},
    {"CONNECTION_FAILED", "Could not connect to the KDS"},
    {"HTTP_ERROR", "KDS answered with an error"},
    {"UNKNOWN", "Unknown error"},
    {"NO_KDS_FOUND", "No KDS found on the network"},
    {"KDS_DISABLED", "KDS is turned off for the restaurant"},
    {"AUTO_KOT_OFF", "KOT / auto-print KOT is off"},
    {"NO_UNPRINTED_ITEMS", "No new items for the kitchen"},
    {"NOTHING_TO_SEND", "Nothing to send"},
    {"ORDER_NOT_SYNCED", "Order not synced to the server"},
    {"ORDER_ALREADY_DELIVERED", "Order already completed"},
    {"EXCLUDED_BY_ADMIN", "Excluded by admin"},
};

// The caller names the enum while the row count is deduced from the table, so the loop follows a
// table that grows.
template <class E, std::size_t N>
std::optional<E> fromWireIn(const WireLabel (&table)[N], const QString& wire)
{
    // The comparison is exact and case-sensitive: "ITEM_VOID" matches at row 4 and gives itemVoid,
    // while "item_void" or the label "Void" gives none. With a wire text listed twice, the first
    // row would win.
    for (std::size_t i = 0; i < N; ++i)
        if (wire == QLatin1String(table[i].wire))
            return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

// The index is not range-checked here or in the lookups below, so the value must be a declared
// enumerator; one cast from a stored number has to be checked first.
QString wireOf(KdsLogAction action) { return QString::fromLatin1(kActions[static_cast<int>(action)].wire); }
QString wireOf(KdsLogMessage message) { return QString::fromLatin1(kMessages[static_cast<int>(message)].wire); }
QString wireOf(KdsLogReason reason) { return QString::fromLatin1(kReasons[static_cast<int>(reason)].wire); }
QString labelOf(KdsLogAction action) { return QString::fromUtf8(kActions[static_cast<int>(action)].label); }
QString labelOf(KdsLogMessage message) { return QString::fromUtf8(kMessages[static_cast<int>(message)].label); }
QString labelOf(KdsLogReason reason) { return QString::fromUtf8(kReasons[static_cast<int>(reason)].label); }
// For a declared value this undoes wireOf. Unknown text gives none instead of a default, so the
// caller decides what to do with an entry it does not recognise.
std::optional<KdsLogAction> kdsLogActionFromWire(const QString& wire) { return fromWireIn<KdsLogAction>(kActions, wire); }
std::optional<KdsLogMessage> kdsLogMessageFromWire(const QString& wire) { return fromWireIn<KdsLogMessage>(kMessages, wire); }
std::optional<KdsLogReason> kdsLogReasonFromWire(const QString& wire) { return fromWireIn<KdsLogReason>(kReasons, wire); }

}  // namespace tabrune::cartport
