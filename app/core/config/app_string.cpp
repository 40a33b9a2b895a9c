/*
 * Builds screen texts by joining fixed English phrases to values supplied by the caller. Amounts
 * and names go in exactly as given, so currency signs and decimals must already be in them. Counts
 * become plain digits through num, and counted picks the singular or plural word where the whole
 * noun phrase depends on the count. The two strings set by init are shared by the whole process,
 * and doneAnimationString reads one of them at each call, so init belongs before the first use of
 * an asset path.
 */
#include "core/config/app_string.h"

namespace tabrune {

namespace {
// QString::number ignores the user's locale and adds no group separators, so 12500 reads "12500".
QString num(qint64 n) { return QString::number(n); }
// "1 order" / "n orders": exactly 1 takes the singular, every other count the plural.
QString counted(qint64 n, const char* one, const char* many)
{
    // Zero and negative counts fall to the plural: 0 gives "0 orders". The words are read as
    // Latin-1, so a word with characters outside that set would come out wrong.
    return n == 1 ? QStringLiteral("1 ") + QLatin1String(one) : num(n) + QLatin1Char(' ') + QLatin1String(many);
}
}  // namespace

// Sets both strings from one word so that the database name and the asset folder stay in step.
void AppString::init(const QString& clientWord)
{
    // The word is joined as given, with no trimming or change of case; applyClientConfig passes
    // one that KelvorConfig has already trimmed and lowered. "kelvor" gives "kelvorPos.db".
    dbName = clientWord + QStringLiteral("Pos.db");
    tabRune = clientWord;
}

// The path is built from the current tabRune, so a path fetched before init keeps the default word
// even after init changes it.
QString AppString::doneAnimationString() { return QStringLiteral("assets/images/") + tabRune + QStringLiteral("/gif/done.gif"); }

QString AppString::accountUpdatedOnlyDue(const QString& amount)
{
    // The amount is the part still owed, not the part just paid.
    return QStringLiteral("Account updated - only ") + amount + QStringLiteral(" is due");
}
QString AppString::accountDuePlusAdvance(const QString& due, const QString& advance)
{
    return QStringLiteral("Balance Due ") + due + QStringLiteral(" + Advance ") + advance;
}
QString AppString::accountPaymentDialogTitle(const QString& name) { return QStringLiteral("Payment: ") + name; }
QString AppString::accountAdvanceDialogTitle(const QString& name) { return QStringLiteral("Advance Payment: ") + name; }
QString AppString::accountAdvanceQuestion(const QString& amount, const QString& rest)
{
    // The first value is the whole sum taken and the second the part of it kept as advance:
    // "50.00" and "20.00" read "Take 50.00 and keep 20.00 as advance on this account?".
    return QStringLiteral("Take ") + amount + QStringLiteral(" and keep ") + rest +
           QStringLiteral(" as advance on this account?");
}
QString AppString::itemUnitsPaid(qint64 paid, qint64 total) { return num(paid) + QStringLiteral(" of ") + num(total) + QStringLiteral(" paid"); }
QString AppString::clearBalanceConfirmAction(const QString& amount) { return QStringLiteral("Write Off ") + amount; }
QString AppString::clearBalanceConfirmMessage(const QString& amount)
{
    // The text must keep telling a write-off apart from a payment, since no money changes hands.
    // The two line breaks set the advice about real payments in a paragraph of its own.
    return QStringLiteral("This writes off ") + amount +
           QStringLiteral(". No money is received \u2014 the amount is forgiven and recorded as written off, not as a "
                          "payment.\n\nTo take a payment, use Cash, Card or Other instead.");
}
QString AppString::noMenuAssignedToProvider(const QString& provider)
{
    // Trimming first makes a name of only spaces count as no name, and keeps stray spaces from
    // standing before the full stop.
    const QString name = provider.trimmed();
    return name.isEmpty() ? QStringLiteral("No menu is assigned to this delivery provider.")
                          : QStringLiteral("No menu is assigned to ") + name + QStringLiteral(".");
}
// The two numbers are not compared or limited here, so a total of 0 reads "Uploading 0 / 0".
QString AppString::outboxUploadingProgress(qint64 done, qint64 total) { return QStringLiteral("Uploading ") + num(done) + QStringLiteral(" / ") + num(total); }
QString AppString::outboxStateRetrying(qint64 n)
{
    // Only the ending inside the bracket depends on the count: 1 gives "Retrying (1 attempt)", 3
    // gives "Retrying (3 attempts)".
    return QStringLiteral("Retrying (") + num(n) + (n == 1 ? QStringLiteral(" attempt)") : QStringLiteral(" attempts)"));
}
QString AppString::outboxStateRefused(const QString& reason) { return QStringLiteral("Refused: ") + reason; }
QString AppString::accountChargedOrders(qint64 n) { return counted(n, "charged order", "charged orders"); }
QString AppString::accountAvailableOf(const QString& amount) { return amount + QStringLiteral(" available"); }
QString AppString::accountAdvanceOf(const QString& amount) { return amount + QStringLiteral(" advance"); }
QString AppString::statementPreviewCount(qint64 n)
{
    // The second sentence holds for every count, so only the leading words go through counted: "1
    // transaction in this period."
    return counted(n, "transaction", "transactions") +
           QStringLiteral(" in this period. The ticket on the right is exactly what prints.");
}
QString AppString::networkStatusTillCounts(qint64 sent, qint64 received, const QString& lastTill)
{
    // The escape is a middle dot, written as a code point so that the source file's encoding does
    // not matter.
    QString text = num(sent) + QStringLiteral(" sent \u00b7 ") + num(received) + QStringLiteral(" received");
    // An empty name leaves the bracket out, so the text never ends in "(last from )". With 4, 2
    // and "Till 2" it reads "4 sent · 2 received (last from Till 2)".
    if (!lastTill.isEmpty())
        text += QStringLiteral(" (last from ") + lastTill + QStringLiteral(")");
    return text;
}
QString AppString::networkMasterName(const QString& name) { return QStringLiteral("Master POS: ") + name; }
QString AppString::networkDevicesReachable(qint64 n, qint64 total) { return num(n) + QStringLiteral(" of ") + num(total) + QStringLiteral(" reachable"); }
QString AppString::networkCountNotChecked(qint64 n) { return num(n) + QStringLiteral(" not checked yet"); }
QString AppString::networkCountNotReachable(qint64 n) { return num(n) + QStringLiteral(" not reachable"); }
QString AppString::networkKdsNotReachable(const QString& name) { return name + QStringLiteral(" not reachable"); }
QString AppString::networkDevicesOnline(qint64 n, qint64 total) { return num(n) + QStringLiteral(" of ") + num(total) + QStringLiteral(" online"); }
QString AppString::networkPrinterInUse(const QString& printer) { return printer + QStringLiteral(" in use"); }
QString AppString::networkCountInUse(qint64 n) { return num(n) + QStringLiteral(" in use"); }
QString AppString::networkPrinterOffline(const QString& printer) { return printer + QStringLiteral(" offline"); }
QString AppString::networkCountOffline(qint64 n) { return num(n) + QStringLiteral(" offline"); }
// Gives the same result as counted with "order" and "orders": 1 is "1 order", 0 is "0 orders".
QString AppString::networkWaitingOrders(qint64 n) { return num(n) + (n == 1 ? QStringLiteral(" order") : QStringLiteral(" orders")); }
QString AppString::requestRaised(const QString& label, const QString& table) { return label + QStringLiteral(" raised for Table ") + table; }
QString AppString::requestCompleted(const QString& label, const QString& table) { return label + QStringLiteral(" completed for Table ") + table; }
QString AppString::raiseRequest(const QString& label) { return QStringLiteral("Raise: ") + label; }
QString AppString::reportTotal(qint64 n)
{
    // The count stands in the middle of the text, so the singular is a complete phrase of its own;
    // 3 gives "Total · 3 accounts".
    return n == 1 ? QStringLiteral("Total \u00b7 1 account") : QStringLiteral("Total \u00b7 ") + num(n) + QStringLiteral(" accounts");
}
QString AppString::reportOfLimit(const QString& amount) { return QStringLiteral("of ") + amount + QStringLiteral(" limit"); }
QString AppString::reportPaymentsInPeriod(qint64 n) { return counted(n, "payment in period", "payments in period"); }
QString AppString::reportOrdersInPeriod(qint64 n) { return counted(n, "order in period", "orders in period"); }
QString AppString::reportOwing(qint64 n) { return num(n) + QStringLiteral(" owing"); }
QString AppString::reportPrintCount(qint64 n) { return QStringLiteral("Print (") + num(n) + QStringLiteral(")"); }
QString AppString::reportSelectedOf(qint64 n, qint64 total) { return num(n) + QStringLiteral(" of ") + num(total) + QStringLiteral(" selected"); }
QString AppString::reportPaymentsCount(qint64 n) { return counted(n, "payment", "payments"); }
QString AppString::reportOrders(qint64 n) { return counted(n, "order", "orders"); }
QString AppString::autoOfflineNoInternet(const QString& networkName)
{
    // Both heads must end in "has", because the shared tail goes on with "no internet". Only an
    // empty name takes the general wording; the name is not trimmed here, and it appears twice
    // when present.
    const QString head = networkName.isEmpty()
                             ? QStringLiteral("This till is connected to a network, but it has")
                             : QStringLiteral("This till is connected to ") + networkName + QStringLiteral(", but the ") +
                                   networkName + QStringLiteral(" has");
    // The tail promises that orders are kept and that the till returns Online unaided, so this
    // wording must change if that behaviour does.
    return head + QStringLiteral(" no internet, so it was switched Offline. Orders are saved here and upload when the "
                                 "internet is back. It will switch back Online by itself.");
}

}  // namespace tabrune
