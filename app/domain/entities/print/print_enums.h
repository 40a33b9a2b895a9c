#pragma once
// The enums of the print queue. Rows store each value's wire text; an unknown wire text is
// refused (RecordArgumentError "Unknown <Enum>: <text>"), so a row carrying one cannot be
// read and the queue can mark that job failed.

#include "domain/entities/record/record.h"
#include "domain/entities/record/wire_enum.h"

namespace tabrune::records::print {

enum class PrintJobStatus { queued, processing, printed, failed, skipped, cancelled };
enum class PrintType { kot, bot, cashUp, drawer };
enum class PrinterType { kitchen, bar, receipt, unknown };
enum class FailureReason {
    connectTimeout,
    socketError,
    noIp,
    noPrinter,
    writeFailed,
    offline,
    maxRetry,
    cancelledByUser,
    encodeFailed,
};
enum class SyncStatus { pending, synced, failed, skipped };
enum class PrintAction {
    cartPlaceOrder,
    cartUpdateOrder,
    settlementPay,
    settlementViewBill,
    settlementPrintKot,
    settlementDuplicateKot,
    settlementPaymentReceipt,
    historyBot,
    historyKot,
    onlineBot,
    onlineKot,
    cashUp,
    cashUpOpenDrawer,
    settlementOpenDrawer,
    openDrawer,
    orderDelete,
};

using records::enumTypeName;
using records::enumValueName;

// Exact, case-sensitive look-up of a wire text; throws RecordArgumentError
// ("Unknown PrintJobStatus: DONE") for a text no value carries.
PrintJobStatus printJobStatusFromWire(const QString& text);
PrintType printTypeFromWire(const QString& text);
PrinterType printerTypeFromWire(const QString& text);
FailureReason failureReasonFromWire(const QString& text);
SyncStatus syncStatusFromWire(const QString& text);
PrintAction printActionFromWire(const QString& text);

}  // namespace tabrune::records::print

#define TABRUNE_PE(E, v, w, l) {tabrune::records::print::E::v, #v, w, l}
TABRUNE_WIRE_ENUM(tabrune::records::print::PrintJobStatus, "PrintJobStatus", 6,
    TABRUNE_PE(PrintJobStatus, queued, "QUEUED", "Queued"),
    TABRUNE_PE(PrintJobStatus, processing, "PROCESSING", "Processing"),
    TABRUNE_PE(PrintJobStatus, printed, "PRINTED", "Printed"),
    TABRUNE_PE(PrintJobStatus, failed, "FAILED", "Failed"),
    TABRUNE_PE(PrintJobStatus, skipped, "SKIPPED", "Skipped"),
    TABRUNE_PE(PrintJobStatus, cancelled, "CANCELLED", "Cancelled"))
TABRUNE_WIRE_ENUM(tabrune::records::print::PrintType, "PrintType", 4,
    TABRUNE_PE(PrintType, kot, "KOT", "KOT"),
    TABRUNE_PE(PrintType, bot, "BOT", "BOT"),
    TABRUNE_PE(PrintType, cashUp, "CASHUP", "Cash Up"),
    TABRUNE_PE(PrintType, drawer, "DRAWER", "Drawer"))
TABRUNE_WIRE_ENUM(tabrune::records::print::PrinterType, "PrinterType", 4,
    TABRUNE_PE(PrinterType, kitchen, "KITCHEN", "Kitchen"),
    TABRUNE_PE(PrinterType, bar, "BAR", "Bar"),
    TABRUNE_PE(PrinterType, receipt, "RECEIPT", "Receipt"),
    TABRUNE_PE(PrinterType, unknown, "UNKNOWN", "Unknown"))
TABRUNE_WIRE_ENUM(tabrune::records::print::FailureReason, "FailureReason", 9,
    TABRUNE_PE(FailureReason, connectTimeout, "CONNECT_TIMEOUT", "Connect timeout"),
    TABRUNE_PE(FailureReason, socketError, "SOCKET_ERROR", "Socket error"),
    TABRUNE_PE(FailureReason, noIp, "NO_IP", "No IP"),
    TABRUNE_PE(FailureReason, noPrinter, "NO_PRINTER", "No printer"),
    TABRUNE_PE(FailureReason, writeFailed, "WRITE_FAILED", "Write failed"),
    TABRUNE_PE(FailureReason, offline, "OFFLINE", "Offline"),
    TABRUNE_PE(FailureReason, maxRetry, "MAX_RETRY", "Max retry"),
    TABRUNE_PE(FailureReason, cancelledByUser, "CANCELLED_BY_USER", "Cancelled by user"),
    TABRUNE_PE(FailureReason, encodeFailed, "ENCODE_FAILED", "Encode failed"))
TABRUNE_WIRE_ENUM(tabrune::records::print::SyncStatus, "SyncStatus", 4,
    TABRUNE_PE(SyncStatus, pending, "PENDING", "Pending"),
    TABRUNE_PE(SyncStatus, synced, "SYNCED", "Synced"),
    TABRUNE_PE(SyncStatus, failed, "FAILED", "Failed"),
    TABRUNE_PE(SyncStatus, skipped, "SKIPPED", "Skipped"))
TABRUNE_WIRE_ENUM(tabrune::records::print::PrintAction, "PrintAction", 16,
    TABRUNE_PE(PrintAction, cartPlaceOrder, "CART_PLACE_ORDER", "Cart Place Order"),
    TABRUNE_PE(PrintAction, cartUpdateOrder, "CART_UPDATE_ORDER", "Cart Update Order"),
    TABRUNE_PE(PrintAction, settlementPay, "SETTLEMENT_PAY", "Settlement Pay"),
    TABRUNE_PE(PrintAction, settlementViewBill, "SETTLEMENT_VIEW_BILL", "Settlement View Bill"),
    TABRUNE_PE(PrintAction, settlementPrintKot, "SETTLEMENT_PRINT_KOT", "Settlement Print KOT"),
    TABRUNE_PE(PrintAction, settlementDuplicateKot, "SETTLEMENT_DUPLICATE_KOT", "Settlement Duplicate KOT"),
    TABRUNE_PE(PrintAction, settlementPaymentReceipt, "SETTLEMENT_PAYMENT_RECEIPT", "Settlement Payment Receipt"),
    TABRUNE_PE(PrintAction, historyBot, "HISTORY_BOT", "History BOT"),
    TABRUNE_PE(PrintAction, historyKot, "HISTORY_KOT", "History KOT"),
    TABRUNE_PE(PrintAction, onlineBot, "ONLINE_BOT", "Online BOT"),
    TABRUNE_PE(PrintAction, onlineKot, "ONLINE_KOT", "Online KOT"),
    TABRUNE_PE(PrintAction, cashUp, "CASHUP", "Cash Up"),
    TABRUNE_PE(PrintAction, cashUpOpenDrawer, "CASHUP_OPEN_DRAWER", "Cash Up Open Drawer"),
    TABRUNE_PE(PrintAction, settlementOpenDrawer, "SETTLEMENT_OPEN_DRAWER", "Settlement Open Drawer"),
    TABRUNE_PE(PrintAction, openDrawer, "OPEN_DRAWER", "Open Drawer"),
    TABRUNE_PE(PrintAction, orderDelete, "ORDER_DELETE", "Order Delete"))
#undef TABRUNE_PE
