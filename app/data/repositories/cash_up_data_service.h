#pragma once
// The trading days of this till: the rows of "CashUPTable" and the counted settlement modes of
// "CashUpPaymentMode". This is the one home of their SQL and of what the rows mean:
//   - the open day is the row with dayOpening "true" and dayClosing "false" (a unique index lets
//     the table hold one at most; an opening is one transaction);
//   - flags are the texts "true" and "false", times milliseconds since the epoch as text;
//   - syncPending "1" marks a day opened, closed or edited without the back office;
//   - figures are major units of the currency (the back office's minor units divided once).
// A closed day keeps its own copy of the counted settlement modes, so its day record never
// takes the counts of a later day.

#include "core/database/database_helper.h"
#include "core/database/sqlite_connection.h"
#include "domain/entities/cashup/cash_up_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace tabrune::data {

class CashUpDataService {
public:
    using Json = nlohmann::ordered_json;

    // A day to open or to complete (`insertCashUpRecord`). Figures of the back office come in
    // minor units and are divided by `subdivision` here, once.
    struct DayInput {
        QString dayClosing = QStringLiteral("false");
        QString dayOpening = QStringLiteral("true");
        std::optional<qint64> openedAtMs;
        std::optional<double> openingBalance;
        QString employeeName;
        QString employeeUuid;
        std::optional<double> cashSaleCount, cashAccountAndVoucherSaleCount, cashOut, cardSaleCount,
            cardAccountAndVoucherSaleCount, wastageCount, complementaryCount, discountCount;
        std::optional<double> accountSaleCount, accountClearBalanceCount, accountDiscountCount;  // stored as given
        bool markSyncPending = false;
        std::optional<int> subdivision;
        std::optional<qint64> saleCashMinor;  // the active day's cash sale total (expected closing cash)
    };
    // What an opening or completion did: the new row's id, the rows changed, 0 or -1 (refused).
    static constexpr qint64 kRefused = -1;

    struct RepairCounts {
        qint64 closedTwins = 0;
        qint64 markedClosed = 0;
        qint64 sameDay = 0;
    };

    struct PaymentModeTotals {
        std::vector<std::pair<QString, double>> byLabel;  // table order, a repeated label keeps the last amount
        double total = 0.0;                               // every row's amount
    };

    explicit CashUpDataService(DatabaseHelper& helper) : helper_(helper) {}

    // mode "insert": opens a new day, or completes the current day row that is not opened yet;
    // refused (-1) while a day is open. mode "update": rewrites the open day's expected closing
    // cash (0 without an open day). Any other mode: -1. Look-up and write are one transaction.
    QCoro::Task<DbResult<qint64>> insertCashUpRecord(DayInput day, QString mode);

    // The open day (highest id), or none.
    QCoro::Task<DbResult<std::optional<DbRow>>> openDayRow();
    // Inside a job on `c`: the opening time of the newest day not closed yet (a row made before
    // its opening too), or none. The day's figures are bounded by it.
    static DbResult<std::optional<qint64>> unclosedDayOpeningAt(SqliteConnection& c);
    // Every stored day, newest first.
    QCoro::Task<DbResult<std::vector<DbRow>>> allDays();
    // The day stored under `id`, or none.
    QCoro::Task<DbResult<std::optional<DbRow>>> dayRow(qint64 id);

    // Closes the open day offline: remark "Auto closed by system", unmatched, pending upload, with
    // the day's own sales figures of this till (`deviceId`), counted in the same transaction.
    QCoro::Task<DbResult<qint64>> markDayClosedBySystem(double cardTip, double cashRoundOff, double cashTip, qint64 nowMs,
                                                        QString deviceId = {});
    // Closes the open day with the closing `body` (its remark, match flag and the numeric figures
    // it carries). The sync-pending mark is left as it is, or set with `markPending` (a closing
    // stored before it goes up: until the back office has taken it, the day push would send it).
    QCoro::Task<DbResult<qint64>> markDayClosedLocally(Json body, qint64 nowMs, bool markPending = false);
    // A closing the back office refused: the day's row as it was before the closing was stored
    // (`before`, read just then), while that row is still closed and no other day has opened;
    // one transaction. Answers the rows put back (0: the row changed meanwhile, left as it is).
    QCoro::Task<DbResult<qint64>> restoreDayRow(DbRow before);
    // A closing counted by staff while the back office cannot take it: the open day is closed
    // with these figures and marked for upload, its counted settlement modes stored with it,
    // all in one transaction. Answers the rows closed (0: no day was open any more).
    struct CountedClosing {
        double expected = 0.0, counted = 0.0;
        bool matched = false;
        QString remark;
        double cashSaleCount = 0.0, cashAccountAndVoucherSaleCount = 0.0, cardSaleCount = 0.0,
               cardAccountAndVoucherSaleCount = 0.0;
        std::optional<double> accountSaleCount, accountClearBalanceCount, accountDiscountCount;
        double cashOut = 0.0;
        QString drawerText;
        double totalCashCount = 0.0, pettyCash = 0.0, posCashTake = 0.0, actualCashTake = 0.0;
        double eftPos = 0.0, visa = 0.0, masterCard = 0.0, otherCard = 0.0, posCardTake = 0.0, actualCardTake = 0.0;
        double complementary = 0.0, nextDayOpening = 0.0, cashRoundOff = 0.0, cashTip = 0.0, cardTip = 0.0;
        std::vector<std::pair<QString, double>> settlementCounts;
    };
    QCoro::Task<DbResult<qint64>> updateCashUpTable(CountedClosing closing, qint64 nowMs);
    QCoro::Task<DbResult<qint64>> updateDayOpeningBalance(bool markSyncPending, double balance, qint64 nowMs);
    QCoro::Task<DbStatus> clearEditedMark(std::optional<qint64> dayOpeningAt, bool openRow, std::optional<QString> uuid);

    // A closed day corrected by staff: its counted figures (`values`, the closing record's keys)
    // written into its row, found by `uuid`, else by `openedAt`; with no row, one is inserted only
    // when `insertWhenMissing`. Marked edited now, and for upload with `markPending`. A figure
    // that is absent or no number leaves its column as it was. Answers what was written:
    // "updated", "inserted" or "none". One transaction.
    struct EditedDay {
        std::optional<qint64> closedAt, openedAt;
        std::optional<double> openingBalance;
        QString employeeName, employeeUuid, uuid;
        bool insertWhenMissing = false;
        bool markPending = false;
    };
    QCoro::Task<DbResult<QString>> upsertEditedCashUp(EditedDay day, Json values, qint64 nowMs);

    // Sets the counted amount of the modes whose label is named (labels without a row are skipped).
    QCoro::Task<DbStatus> updatePaymentModeAmount(std::vector<std::pair<QString, double>> amounts);
    // Replaces the stored settlement modes with `modes` (already read whole), in one transaction.
    QCoro::Task<DbStatus> replacePaymentModes(std::vector<records::cashup::CashUpPaymentModeModel> modes);
    QCoro::Task<DbResult<PaymentModeTotals>> getPaymentModeMapAndTotal();

    // Orders created after the opening of the last closed day exist.
    QCoro::Task<DbResult<bool>> checkOfflineOrdersExist();
    // A closed day is still stored.
    QCoro::Task<DbResult<bool>> closedDayStored();

    QCoro::Task<DbResult<std::optional<double>>> readOpenDayServerRoundOff();
    // Remembers the back office's round-off of the open day; a 0 never replaces a non-zero figure.
    QCoro::Task<DbResult<double>> saveOpenDayServerRoundOff(double amount);

    // The day record the back office takes for one row (see the .cpp for its keys). Fails on a
    // stored time that is not a whole number.
    // Its amounts rounded to the decimals of the currency's `subdivision` (none counts as 100).
    QCoro::Task<DbResult<Json>> mapCashUpRowToJson(DbRow row, std::optional<int> subdivision = std::nullopt);
    static std::vector<std::pair<QString, qint64>> parseTillDrawerCashCount(const QString& stored);

    // ---- the day push ----
    QCoro::Task<DbResult<std::vector<DbRow>>> pendingRows(bool onlyOpen);
    // After the back office took the row as `sent` (as `pendingRows` read it): a closed row
    // goes, an open one loses its mark. A row changed while it was on its way (closed, edited)
    // keeps its mark, so its present state goes at the next push.
    QCoro::Task<DbStatus> settlePushedRow(DbRow sent);
    QCoro::Task<DbResult<bool>> hasPending();
    QCoro::Task<DbStatus> markOpenRowPending();
    // Deletes the closed days (without an edit mark unless `includeEdited`); never the open day.
    QCoro::Task<DbStatus> clearCashUpTable(bool includeEdited);

    // ---- the day state ----
    QCoro::Task<DbResult<RepairCounts>> repairDuplicateOpenRows(std::optional<qint64> lastClosedDayOpenedAt);
    QCoro::Task<DbResult<bool>> isDayOpen();
    // The open day's opening time, none when there is none or it is below 1.
    QCoro::Task<DbResult<std::optional<qint64>>> openedAt();
    // The opening times of every row opened at or after `sinceMs`.
    QCoro::Task<DbResult<std::vector<qint64>>> openingsSince(qint64 sinceMs);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
