#pragma once
// The small value types of the print history and printer detail views.

#include "core/database/db_value.h"
#include "domain/entities/print/print_enums.h"

namespace tabrune::records::print {

enum class HistoryStatusGroup { all, success, failed, other };
enum class HistoryPrintKind {
    kot,
    bot,
    historyBot,
    signatureSlip,
    accountSettlement,
    accountStatement,
    accountsSummary,
    paymentReceipt,
    cashUp,
    drawer,
};

QString enumText(HistoryStatusGroup v);  // "HistoryStatusGroup.all"
QString enumText(HistoryPrintKind v);    // "HistoryPrintKind.kot"
const char* valueName(HistoryStatusGroup v);
const char* valueName(HistoryPrintKind v);
// "All", "Success", "Failed", "Other".
QString labelOf(HistoryStatusGroup v);
// "KOT", "BOT", "History BOT", ... "CashUp", "Drawer".
QString labelOf(HistoryPrintKind v);
// The ticket encoders that make a bill a kind of its own (empty for the other kinds).
QStringList encodersOf(HistoryPrintKind v);
// Every such encoder.
const QStringList& specialBillEncoders();
// The kind staff see: by print type, and for a bill by its encoder name (compared exactly).
HistoryPrintKind printKindOf(PrintType type, const Text& encoderName);
// Whether a kind's tickets belong to an order (kitchen tickets, bills, slips and receipts).
bool kindHasOrder(HistoryPrintKind v);

// A printer offered by the history's printer filter ("pid", "pname").
struct HistoryPrinter {
    QString printerId;
    Text printerName;

    static HistoryPrinter fromMap(const DbRow& row);
    size_t hash() const;
    friend bool operator==(const HistoryPrinter& a, const HistoryPrinter& b)
    {
        return a.printerId == b.printerId && a.printerName == b.printerName;
    }
    friend size_t qHash(const HistoryPrinter& p, size_t seed = 0) { return p.hash() ^ seed; }
};

// Print counts of one printer.
struct PrinterStats {
    qint64 total = 0;
    qint64 successful = 0;
    qint64 failed = 0;
    Whole earliestCreatedAt;

    static PrinterStats empty() { return {}; }
    // "PrinterStats(total=10, ok=7, failed=1, rate=87.5%)"; "rate=—%" without outcomes.
    QString toString() const;
    friend bool operator==(const PrinterStats&, const PrinterStats&) = default;
};

// One failed job of a printer.
struct PrintFailureEntry {
    QString jobId;
    qint64 completedAt = 0;
    std::optional<PrintType> printType;
    std::optional<FailureReason> failureReason;
    Text errorCode;
    Text errorMessage;

    // "JobId" and "CompletedAt" required; an unknown print type or reason throws.
    static PrintFailureEntry fromMap(const DbRow& row);
    // "PrintFailureEntry(<jobId>, <reason wire text or null>)"
    QString toString() const;
    friend bool operator==(const PrintFailureEntry&, const PrintFailureEntry&) = default;
};

// Where the next history page starts.
struct PrintHistoryCursor {
    qint64 completedAt = 0;
    QString jobId;

    QString toString() const;  // "PrintHistoryCursor(<completedAt>, <jobId>)"
};

struct PrintHistoryFilter {
    HistoryStatusGroup statusGroup = HistoryStatusGroup::all;
    std::optional<HistoryPrintKind> printKind;
    Text printerId;
    Text search;  // trimmed; none when nothing remains
    Whole from;
    Whole to;

    // Trims `search`; an empty result gives none.
    static Text normalisedSearch(const Text& typed);
    // PrintHistoryFilter(all, null, null, "null", null..null)
    QString toString() const;
};

}  // namespace tabrune::records::print
