/*
 * Offers two process-wide strings and a set of functions that turn values into screen text. init
 * replaces both strings from a single word, and doneAnimationString is the one text function that
 * reads them. The others depend only on their arguments, so they give the same result before and
 * after init.
 */
#pragma once
// The database file name, the client word for asset paths and the texts built from values.
// Counts are whole numbers; amounts and names arrive already formatted.

#include <QString>

namespace tabrune {

// Everything is static, so no object is needed. The two strings are public, writable and have no
// lock: change them at start, before other threads read them.
class AppString {
public:
    // Sets dbName to the word + "Pos.db" and tabRune to the word.
    static void init(const QString& clientWord);
    // The default equals what init("kelvor") would store, so a read before init still gives a
    // complete file name.
    static inline QString dbName = QStringLiteral("kelvorPos.db");
    // Constant keeps its own copy of the client word. applyClientConfig sets both from the same
    // configuration; changing one alone would send asset paths to two different folders.
    static inline QString tabRune = QStringLiteral("kelvor");
    static QString doneAnimationString();

    static QString accountUpdatedOnlyDue(const QString& amount);
    static QString accountDuePlusAdvance(const QString& due, const QString& advance);
    static QString accountPaymentDialogTitle(const QString& name);
    static QString accountAdvanceDialogTitle(const QString& name);
    static QString accountAdvanceQuestion(const QString& amount, const QString& rest);
    // Both arguments are whole numbers, so swapping them compiles without complaint: (2, 5) reads
    // "2 of 5 paid".
    static QString itemUnitsPaid(qint64 paid, qint64 total);
    static QString clearBalanceConfirmAction(const QString& amount);
    static QString clearBalanceConfirmMessage(const QString& amount);
    // A blank provider is allowed and gives a sentence without a name.
    static QString noMenuAssignedToProvider(const QString& provider);
    static QString outboxUploadingProgress(qint64 done, qint64 total);
    static QString outboxStateRetrying(qint64 n);
    static QString outboxStateRefused(const QString& reason);
    static QString accountChargedOrders(qint64 n);
    static QString accountAvailableOf(const QString& amount);
    static QString accountAdvanceOf(const QString& amount);
    static QString statementPreviewCount(qint64 n);
    // lastTill may be empty when there is no till to name.
    static QString networkStatusTillCounts(qint64 sent, qint64 received, const QString& lastTill);
    static QString networkMasterName(const QString& name);
    static QString networkDevicesReachable(qint64 n, qint64 total);
    static QString networkCountNotChecked(qint64 n);
    static QString networkCountNotReachable(qint64 n);
    static QString networkKdsNotReachable(const QString& name);
    static QString networkDevicesOnline(qint64 n, qint64 total);
    static QString networkPrinterInUse(const QString& printer);
    static QString networkCountInUse(qint64 n);
    static QString networkPrinterOffline(const QString& printer);
    static QString networkCountOffline(qint64 n);
    static QString networkWaitingOrders(qint64 n);
    static QString requestRaised(const QString& label, const QString& table);
    static QString requestCompleted(const QString& label, const QString& table);
    static QString raiseRequest(const QString& label);
    static QString reportTotal(qint64 n);
    static QString reportOfLimit(const QString& amount);
    static QString reportPaymentsInPeriod(qint64 n);
    static QString reportOrdersInPeriod(qint64 n);
    static QString reportOwing(qint64 n);
    static QString reportPrintCount(qint64 n);
    static QString reportSelectedOf(qint64 n, qint64 total);
    static QString reportPaymentsCount(qint64 n);
    static QString reportOrders(qint64 n);
    // networkName may be empty; the sentence then speaks of "a network".
    static QString autoOfflineNoInternet(const QString& networkName);
};

}  // namespace tabrune
