/*
 * Sorts print jobs into the kinds shown to staff and turns database rows into the small records of
 * the history views. The print type settles the kind by itself except for bot jobs, where the
 * encoder name is looked up in the lists from encodersOf. specialBillEncoders joins those same
 * lists, so both work from one set of names. Names and labels come from arrays indexed by the
 * enum's integer value, and the toString methods format only what a record already holds.
 */
#include "domain/entities/print/print_history.h"

#include "core/database/schema/columns.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/row_reading.h"

namespace tabrune::records::print {

namespace col = db::PrintJobs;

namespace {

// Indexed by the enum's integer value, so entries must keep the order of HistoryStatusGroup in the
// header. A new value needs an entry at the same position, or valueName reads the wrong one or
// runs past the end.
constexpr const char* kStatusGroupNames[] = {"all", "success", "failed", "other"};
constexpr const char* kPrintKindNames[] = {"kot", "bot", "historyBot", "signatureSlip", "accountSettlement",
                                           "accountStatement", "accountsSummary", "paymentReceipt", "cashUp",
                                           "drawer"};

QString orNull(const Text& t) { return t ? *t : QStringLiteral("null"); }
QString orNull(const Whole& w) { return w ? QString::number(*w) : QStringLiteral("null"); }

}  // namespace

const char* valueName(HistoryStatusGroup v) { return kStatusGroupNames[static_cast<int>(v)]; }
const char* valueName(HistoryPrintKind v) { return kPrintKindNames[static_cast<int>(v)]; }

QString enumText(HistoryStatusGroup v)
{
    return QStringLiteral("HistoryStatusGroup.") + QLatin1String(valueName(v));
}

QString enumText(HistoryPrintKind v)
{
    return QStringLiteral("HistoryPrintKind.") + QLatin1String(valueName(v));
}

QString labelOf(HistoryStatusGroup v)
{
    static const char* const labels[] = {"All", "Success", "Failed", "Other"};
    return QString::fromLatin1(labels[static_cast<int>(v)]);
}

QString labelOf(HistoryPrintKind v)
{
    static const char* const labels[] = {"KOT", "BOT", "History BOT", "Signature Slip", "Account Settlement",
                                         "Account Statement", "Accounts Report", "Payment Receipt", "CashUp", "Drawer"};
    return QString::fromLatin1(labels[static_cast<int>(v)]);
}

// Six kinds have encoders. The rest, plain bot included, give an empty list and so can't be
// matched by name. signatureSlip has two encoders, and both lead to that one kind.
QStringList encodersOf(HistoryPrintKind v)
{
    switch (v) {
    case HistoryPrintKind::historyBot: return {QStringLiteral("printHistoryBillFunction")};
    case HistoryPrintKind::signatureSlip: return {QStringLiteral("signature_transaction_receipt"), QStringLiteral("eftpos_receipt")};
    case HistoryPrintKind::accountSettlement: return {QStringLiteral("account_payment_receipt")};
    case HistoryPrintKind::accountStatement: return {QStringLiteral("account_summary")};
    case HistoryPrintKind::accountsSummary: return {QStringLiteral("all_accounts_summary")};
    case HistoryPrintKind::paymentReceipt: return {QStringLiteral("partial_payment_receipt")};
    default: return {};
    }
}

const QStringList& specialBillEncoders()
{
    // Built on the first call and then returned by reference. It holds seven names: two from
    // signatureSlip and one from each of the other five kinds.
    static const QStringList all = [] {
        QStringList out;
        for (HistoryPrintKind k : {HistoryPrintKind::historyBot, HistoryPrintKind::signatureSlip, HistoryPrintKind::accountSettlement,
                                   HistoryPrintKind::accountStatement, HistoryPrintKind::accountsSummary,
                                   HistoryPrintKind::paymentReceipt})
            out << encodersOf(k);
        return out;
    }();
    return all;
}

HistoryPrintKind printKindOf(PrintType type, const Text& encoderName)
{
    switch (type) {
    case PrintType::kot: return HistoryPrintKind::kot;
    case PrintType::cashUp: return HistoryPrintKind::cashUp;
    case PrintType::drawer: return HistoryPrintKind::drawer;
    // The print type alone can't tell a plain bill from a slip or receipt, so bot goes on to the
    // encoder check.
    case PrintType::bot: break;
    }
    // No encoder belongs to two kinds, so the loop order doesn't affect the answer.
    // "eftpos_receipt" gives signatureSlip, while a missing or unlisted name drops to plain bot. A
    // new kind with encoders must join this list and the one in specialBillEncoders.
    if (encoderName)
        for (HistoryPrintKind k : {HistoryPrintKind::historyBot, HistoryPrintKind::signatureSlip, HistoryPrintKind::accountSettlement,
                                   HistoryPrintKind::accountStatement, HistoryPrintKind::accountsSummary,
                                   HistoryPrintKind::paymentReceipt})
            if (encodersOf(k).contains(*encoderName))
                return k;
    return HistoryPrintKind::bot;
}

bool kindHasOrder(HistoryPrintKind v)
{
    switch (v) {
    case HistoryPrintKind::kot:
    case HistoryPrintKind::bot:
    case HistoryPrintKind::historyBot:
    case HistoryPrintKind::signatureSlip:
    case HistoryPrintKind::paymentReceipt: return true;
    default: return false;
    }
}

HistoryPrinter HistoryPrinter::fromMap(const DbRow& row)
{
    return HistoryPrinter{rows::requiredText(row, "HistoryPrinter", "pid"),
                          rows::optionalText(row, "HistoryPrinter", "pname")};
}

// Covers the same two fields as operator==, so equal printers hash alike.
size_t HistoryPrinter::hash() const
{
    return detail::hashCombine(detail::hashOf(printerId), detail::hashOf(printerName));
}

QString PrinterStats::toString() const
{
    // Jobs that neither succeeded nor failed stay out of the rate: 7 successful and 1 failed give
    // 700.0 / 8 = 87.5, even if total is 10. Without outcomes the dash avoids a division by zero.
    const qint64 outcomes = successful + failed;
    const QString rate = outcomes == 0
        ? QStringLiteral("—")
        : money::fixed(static_cast<double>(successful) * 100.0 / static_cast<double>(outcomes), 1, money::Rounding::decimal);
    return QStringLiteral("PrinterStats(total=%1, ok=%2, failed=%3, rate=%4%)")
        .arg(total)
        .arg(successful)
        .arg(failed)
        .arg(rate);
}

PrintFailureEntry PrintFailureEntry::fromMap(const DbRow& row)
{
    constexpr const char* rec = "PrintFailureEntry";
    PrintFailureEntry e;
    // Read as text first and converted only when present, so a NULL leaves the field empty and
    // never reaches the converter.
    const Text type = rows::optionalText(row, rec, col::PrintType);
    const Text reason = rows::optionalText(row, rec, col::FailureReason);
    e.jobId = rows::requiredText(row, rec, col::JobId);
    e.completedAt = rows::requiredWhole(row, rec, col::CompletedAt);
    if (type)
        e.printType = printTypeFromWire(*type);
    if (reason)
        e.failureReason = failureReasonFromWire(*reason);
    e.errorCode = rows::optionalText(row, rec, col::ErrorCode);
    e.errorMessage = rows::optionalText(row, rec, col::ErrorMessage);
    return e;
}

QString PrintFailureEntry::toString() const
{
    // Both values go into one arg call, so a "%2" inside the job id isn't taken for the second
    // placeholder.
    return QStringLiteral("PrintFailureEntry(%1, %2)")
        .arg(jobId, failureReason ? wireText(*failureReason) : QStringLiteral("null"));
}

QString PrintHistoryCursor::toString() const
{
    return QStringLiteral("PrintHistoryCursor(%1, %2)").arg(completedAt).arg(jobId);
}

Text PrintHistoryFilter::normalisedSearch(const Text& typed)
{
    if (!typed)
        return std::nullopt;
    // Only outer whitespace goes: " table 4 " becomes "table 4", and a search of blanks counts as
    // no search.
    const QString t = typed->trimmed();
    return t.isEmpty() ? Text() : Text(t);
}

QString PrintHistoryFilter::toString() const
{
    return QStringLiteral("PrintHistoryFilter(") + QLatin1String(valueName(statusGroup)) + QStringLiteral(", ")
        + (printKind ? QString::fromLatin1(valueName(*printKind)) : QStringLiteral("null")) + QStringLiteral(", ")
        + orNull(printerId) + QStringLiteral(", \"") + orNull(search) + QStringLiteral("\", ") + orNull(from)
        + QStringLiteral("..") + orNull(to) + QLatin1Char(')');
}

}  // namespace tabrune::records::print
