/*
 * Gives the print and kitchen-display log enums their text names, with one overload of toString
 * per enum. The switches have no default branch, so a compiler that checks enum switches can point
 * out an enumerator that was added without a text.
 */
#include "features/menu/order_ports.h"

namespace tabrune::cartport {

QString toString(PrintAction action)
{
    switch (action) {
    case PrintAction::none: return QStringLiteral("none");
    case PrintAction::cartPlaceOrder: return QStringLiteral("cartPlaceOrder");
    case PrintAction::cartUpdateOrder: return QStringLiteral("cartUpdateOrder");
    }
    // A value outside the enumerators ends up here and gives a null string, for which isEmpty() is
    // true.
    return {};
}

// cartPlaceOrder has the same text here as in PrintAction, so the text alone does not tell which
// enum it came from.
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

// The texts are separate literals: renaming an enumerator leaves its text as it was until the
// literal is changed too.
QString toString(KdsLogReason reason)
{
    switch (reason) {
    case KdsLogReason::autoKotOff: return QStringLiteral("autoKotOff");
    case KdsLogReason::noUnprintedItems: return QStringLiteral("noUnprintedItems");
    case KdsLogReason::kdsDisabled: return QStringLiteral("kdsDisabled");
    case KdsLogReason::nothingToSend: return QStringLiteral("nothingToSend");
    case KdsLogReason::noKdsFound: return QStringLiteral("noKdsFound");
    case KdsLogReason::orderAlreadyDelivered: return QStringLiteral("orderAlreadyDelivered");
    }
    return {};
}

}  // namespace tabrune::cartport
