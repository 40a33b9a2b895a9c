#pragma once
// A trading day's figures from the till's own rows: the day's records of its tenders and of the
// orders' tips and round-off ("DayTenderRecord", "DayOrderRecord": kept after an order the back
// office has is removed from the till) and the customer-account ledger
// ("accountTransactionTable"). A day's figures
// count only that day's rows: those made after its opening and, for a closed day, no later than
// its closing; and only this till's (a settlement without a device id, or stamped with this
// till's server device id). The open day's totals are what a closing needs while offline; its
// figures of the whole day, tips and round-off are read from the running totals the database
// keeps as each tender is recorded ("OpenDayTenderTotals", "OpenDayRoundOff"), so they cost the
// same whatever the number of the day's orders.

#include "core/database/database_helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <map>
#include <optional>

namespace tabrune::data {

// The bounds of one day: after `openedAtMs`, up to `closedAtMs` when it is closed.
struct DayBounds {
    qint64 openedAtMs = 0;
    std::optional<qint64> closedAtMs;
};

struct SettlementFigures {
    double amount = 0.0;
    double cashOut = 0.0;
    qint64 count = 0;
};

struct DayFigures {
    std::map<QString, SettlementFigures> byMode;        // settlementType → figures
    std::map<QString, double> otherByType;              // 'Other' settlements by otherSettlementType
    double cash() const { return of(QStringLiteral("Cash")).amount; }
    double card() const { return of(QStringLiteral("Card")).amount; }
    double complimentary() const { return of(QStringLiteral("Complementary")).amount; }
    double cardCashOut() const { return of(QStringLiteral("Card")).cashOut; }
    SettlementFigures of(const QString& mode) const
    {
        auto it = byMode.find(mode);
        return it == byMode.end() ? SettlementFigures{} : it->second;
    }
};

struct AccountFigures {
    double sales = 0.0;      // 'LESS' transactionAmount
    double discounts = 0.0;  // 'LESS' discountAmount
    double badDebt = 0.0;    // 'ADD' / 'ClearBalance'
    std::map<QString, double> paymentsByType;  // 'ADD' by paymentType
};

struct TipsByTender {
    double card = 0.0;
    double cash = 0.0;
};

// Which of the day's tenders a figure counts: all of them (what the day's closing counts, also
// of orders removed once the back office had them), or only those of orders still stored on the
// till (what the back office has not counted yet).
enum class TenderScope { wholeDay, stillOnTill };

// The settlement figures of one day on the caller's connection (inside its transaction).
DbResult<DayFigures> dayFiguresOn(SqliteConnection& c, const DayBounds& day, const QString& deviceId,
                                  TenderScope scope = TenderScope::wholeDay);

class OfflineCashUpTotalsService {
public:
    explicit OfflineCashUpTotalsService(DatabaseHelper& helper) : helper_(helper) {}

    // The current day's bounds (the row with dayClosing "false", highest id), none without one.
    QCoro::Task<DbResult<std::optional<DayBounds>>> currentDay();

    // Settlement figures per mode of one day, of this till (`deviceId`: its server device id).
    QCoro::Task<DbResult<DayFigures>> dayFigures(DayBounds day, QString deviceId);
    // The current day's; none without a current day.
    QCoro::Task<DbResult<std::optional<DayFigures>>> currentDayFigures(QString deviceId,
                                                                       TenderScope scope = TenderScope::wholeDay);
    QCoro::Task<DbResult<std::optional<AccountFigures>>> currentDayAccounts(QString deviceId);
    // The discounts (manual discounts and coupons) of the orders still on the till that this
    // till took a tender of in the current day; 0 without a current day.
    QCoro::Task<DbResult<double>> currentDayOrderDiscounts(QString deviceId);
    // This till's account payments ("ADD") since the current day opened that still wait to sync;
    // 0 without a current day.
    QCoro::Task<DbResult<qint64>> pendingAccountPaymentCount(QString deviceId);
    // This till's account payments ("ADD") since the current day opened that still wait to sync,
    // by payment type, in currency units; empty without a current day.
    QCoro::Task<DbResult<std::map<QString, double>>> pendingAccountPayments(QString deviceId);
    // Tips shared between cash and card in proportion to what each paid of the order, each
    // rounded to cents; (0, 0) without a current day.
    QCoro::Task<DbResult<TipsByTender>> getOfflineTipByTender(QString deviceId);
    // The cash round-off (stored in minor units) of the current day's orders still stored on the
    // till, in major units: the back office's figure holds the others.
    QCoro::Task<DbResult<double>> getOfflineCashRoundOff(std::optional<int> subdivision, QString deviceId);
    // 'Other' tenders by type in minor units: settlements and account top-ups; `pendingOnly`
    // counts only what the back office has not received (tenders of orders still on the till).
    QCoro::Task<DbResult<std::map<QString, double>>> otherSettlementSummary(std::optional<int> subdivision,
                                                                            QString deviceId, bool pendingOnly);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
