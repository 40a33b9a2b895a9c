#pragma once
// The cash-up's one entry: the trading day's local records (through data::CashUpDataService),
// its back-office calls (the employee's day, opening, closing, day list, settlement modes) and
// the day's tips and cash round-off. Built once in the start order and handed to every user
// (the day cycle, the payment gate, the Cash Up page, the day push).
//
// CashUpDaySync sends the days opened, closed or edited without the back office (rows marked
// syncPending "1"), oldest first, one request each, stopping at the first the back office does
// not take; one push runs at a time and later callers join it.

#include "core/reactive/observable.h"
#include "data/repositories/cash_up_data_service.h"
#include "data/repositories/offline_cash_up_totals.h"
#include "data/repositories/server_repositories.h"
#include "domain/entities/cashup/cash_up_list_model.h"
#include "domain/entities/cashup/cash_up_model.h"
#include "features/cashup/cash_up_log.h"
#include "features/cashup/cash_up_totals.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace tabrune {

class DatabaseHelper;
class MenuListController;

namespace cashup {

// What the cash-up is built with.
struct CashUpServices {
    DatabaseHelper& database;
    MenuListController& menu;
    // The till may use the back office now (on a slave: its master's answer). The till's LAN
    // roles are built after the cash-up, so the start order passes their answer in here.
    std::function<bool()> canSync;
    // The screen shown now, none while no screen is shown.
    std::function<QWidget*()> currentContext;
    QTimeZone zone = QTimeZone::systemTimeZone();
    // The back office may be read now: as `canSync`, and on a slave whose master cannot carry
    // calls, this till's own road. None: `canSync` decides.
    std::function<QCoro::Task<bool>()> canRead;
};

class CashUpController;

// What a load of the back office's day record or day list came to: taken; refused by the back
// office (its message shown, the earlier figures kept); or refused here for a figure out of
// bounds (staff told, the till's own figures to be shown instead).
enum class DayLoad { taken, refused, outOfBounds };

// What a closing counted by staff did, and the day as it was closed (for its printout).
struct ClosedDay {
    bool closed = false;    // the open day is closed now
    bool keptHere = false;  // the closing was stored on the till for the day push
    std::optional<records::cashup::CashUpListModel> day;  // the till's record of the closed day
};

class CashUpDaySync : public QObject {
    Q_OBJECT
public:
    explicit CashUpDaySync(CashUpController& controller) : controller_(controller) {}
    // Sends the waiting days (only the open one with `onlyOpen`); joins a push already running.
    QCoro::Task<> pushPending(bool onlyOpen = false);
    QCoro::Task<bool> hasPending();
    // How many days wait for the back office (none when the store cannot be read: reported).
    QCoro::Task<std::optional<int>> pendingCount();
    QCoro::Task<> markOpenRowPending();
    // After an upload that left no day waiting: the closed days still stored here are the back
    // office's (edited ones too) and go, so no closed day holds the Cash Up screen at "Sync Device".
    QCoro::Task<> clearTakenDays();
    bool isPushing() const { return running_; }

Q_SIGNALS:
    void pushEnded();

private:
    QCoro::Task<> push(bool onlyOpen);
    CashUpController& controller_;
    bool running_ = false;
};

class CashUpController : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit CashUpController(CashUpServices services);

    Observable<double> cashRoundOff{0.0};
    Observable<double> cashTip{0.0};
    Observable<double> cardTip{0.0};
    Observable<bool> syncRequired{false};
    Observable<records::cashup::CashUpModel> activeCashUp;
    Observable<QList<records::cashup::CashUpListModel>> cashUpList;
    Observable<QList<records::cashup::CashUpPaymentModeModel>> paymentModes;

    const CashUpServices& services() const { return services_; }
    data::CashUpDataService& data() { return data_; }
    data::OfflineCashUpTotalsService& totals() { return totals_; }
    CashUpDaySync& daySync() { return daySync_; }
    // The cash-up log on the cash-up's database.
    CashUpLogService& log() { return log_; }
    const CashUpRepository& backOffice() const { return backOffice_; }
    // The currency subdivision of the cart (see cashup_units for the one rule).
    std::optional<int> subdivision() const;
    // This till's server device id (settlements stamped with it are this till's).
    QString deviceId() const;
    QString employeeName() const;

    // ---- the local day ----
    // Loads the open day into `activeCashUp` (kept as it is without one).
    QCoro::Task<> getActiveCashUp();
    // The open/closed flags of the till's open row into `activeCashUp`. Without an open row the
    // day reads as not opened, so "Day Opening" shows even when the back office last sent a
    // closed day. Throws when the store cannot be read.
    QCoro::Task<> fetchActiveCashUp();
    // Sets `syncRequired` when a closed day is still stored on the till (never clears it).
    // Throws when the store cannot be read.
    QCoro::Task<> checkCashUpSyncFlag();
    // Local orders were created after the opening of the last closed day.
    QCoro::Task<DbResult<bool>> checkOfflineOrdersExist1();
    // This till's cash round-off of the day's orders still stored on it, major units.
    QCoro::Task<double> getOfflineCashRoundOff();
    // This till's 'Other' tenders of the day by type, in minor units: every one, or only those
    // the back office has not received (orders still on the till, top-ups still pending).
    QCoro::Task<std::map<QString, double>> getOtherSettlementSummary(std::optional<int> subdivision);
    QCoro::Task<std::map<QString, double>> getPendingOtherSettlementSummary(std::optional<int> subdivision);
    QCoro::Task<> resolveTips(std::optional<double> serverCash, std::optional<double> serverCard);
    QCoro::Task<> resolveCashRoundOff(std::optional<double> serverAmount);

    // ---- the back office ----
    // Loads the employee's day; stores it locally (`mode` "insert" or "update"); for the screen
    // "CashUp" the expected cash adds this till's local cash settlements.
    QCoro::Task<DayLoad> empDayOpeningClosingDetail(QWidget* context, QString employeeUuid, QString mode, QString screen);
    QCoro::Task<bool> empDayOpening(Json body, QWidget* context, QString employeeUuid);
    QCoro::Task<bool> empDayClosing(Json body, QWidget* context, QString employeeUuid, bool isAuto = false,
                                    bool isEdit = false);
    QCoro::Task<> empSyncDayOpeningClosing(Json dayRecord, QWidget* context);
    QCoro::Task<DayLoad> empCashUpList(QWidget* context, QString employeeUuid);
    // Loads the settlement modes; the stored ones are replaced only by a list read whole.
    QCoro::Task<bool> cashUpSettlementDetail(QWidget* context);
    // The session key of now (the force-open/close stamps of the restaurant).
    std::optional<qint64> currentSessionKey(bool forClose) const;

    // Opens the day by hand with `balance`: through the back office when it may be used now,
    // else locally, marked for upload. Records the day start. True when a day is open after it.
    QCoro::Task<bool> openDayByHand(QWidget* context, double balance);

    // ---- the Cash Up screen ----
    // The till's own days, newest first, as list records (each with its employee).
    QCoro::Task<QList<records::cashup::CashUpListModel>> getCashUpByEmployeeUuid();
    // The open day and its sales figures from this till's own rows into `activeCashUp` (no open
    // day: not opened). Throws when the store cannot be read.
    QCoro::Task<> loadLocalDay();
    // Adds this till's settlements and account payments the back office has not had yet to the
    // day's counts.
    QCoro::Task<> mergePendingOtherSettlements();
    // Closes the open day with the counted figures, kept for upload. False: no day was open.
    QCoro::Task<bool> closeDayCounted(ClosingInputs inputs, ClosingTotals totals, ClosingExtras extras);
    // The closing staff counted on the Cash Up screen: through the back office while it may be
    // used, else (or when the link went while it was asked) kept on the till for the day push.
    // A refusal while the back office is reachable closes nothing. Throws when the store fails.
    QCoro::Task<ClosedDay> closeCountedDay(QWidget* context, ClosingInputs inputs, ClosingTotals totals,
                                           ClosingExtras extras);
    // The open day's float corrected: through the back office's opening call when it may be
    // used, else (or when it refuses) as the open day's record, sent now and kept for the day push
    // while it waits. False when no day is open.
    QCoro::Task<bool> changeOpeningFloat(QWidget* context, double amount);
    // The open day's float as stored here while it waits for upload, over the back office's.
    QCoro::Task<> keepWaitingFloat();
    // Work done without the back office that still waits to upload: 1 for a waiting day, the
    // finished orders in the outbox that are not held back by a refusal, and this till's account
    // payments since the day opened. 0 when it cannot be counted (reported).
    QCoro::Task<int> offlineWorkWaitingToUpload();
    // The signed-in employee's uuid (the cart's, else the session's).
    QString employeeUuid() const;

    // ---- correcting a closed day ----
    // Writes the corrected day into the till's own table: found by `uuid`, else by opening time;
    // inserted only with `insertWhenMissing`; marked for upload with `markPending`.
    QCoro::Task<> upsertEditedCashUp(std::optional<qint64> closedAt, std::optional<qint64> openedAt,
                                     std::optional<double> openingBalance, QString employeeName, QString employeeUuid,
                                     bool insertWhenMissing, bool markPending, Json values, QString uuid);
    QCoro::Task<> clearEditedMark(QString uuid, std::optional<qint64> dayOpeningAt);

private:
    // What the cash-up log records of a closing by staff.
    struct ClosingNote {
        std::optional<double> counted;
        QString remark;
    };
    // The closing through the back office. A closing of the open day is stored on the till first
    // (`counted`: as staff counted it, else from `body`), marked for the day push, then sent:
    // taken, the till's copy goes; refused, the day is put back as it was, unless staff counted
    // it and the back office could not be asked or holds the day closed already (then it stays
    // closed here). Throws, sending nothing, when the till cannot store it.
    QCoro::Task<ClosedDay> closeWithBackOffice(Json body, QWidget* context, QString employeeUuid, bool isAuto,
                                               bool isEdit, ClosingNote note,
                                               std::optional<data::CashUpDataService::CountedClosing> counted = {});
    // A closing that stands: the close mark and the log entry (by staff), the day as closed for
    // its printout, and the till's closed copy cleared once `backOfficeHasIt`.
    QCoro::Task<std::optional<records::cashup::CashUpListModel>> finishClosing(std::optional<DbRow> open, bool storedHere,
                                                                               bool isAuto, QString employeeUuid,
                                                                               ClosingNote note, bool backOfficeHasIt);
    // Whether the back office holds the employee's day open; none when it cannot say.
    QCoro::Task<std::optional<bool>> dayOpenAtBackOffice(QWidget* context, QString employeeUuid);
    static data::CashUpDataService::CountedClosing countedClosing(const ClosingInputs& inputs, const ClosingTotals& totals,
                                                                  const ClosingExtras& extras);
    // A failed store in staff's words (the storage's own text for a full or failing disk).
    static QString staffText(const DbError& error);
    QCoro::Task<ClosedDay> closeCountedHere(ClosingInputs inputs, ClosingTotals totals, ClosingExtras extras);
    // The list record of a stored day row (none when the row cannot be read: reported).
    QCoro::Task<std::optional<records::cashup::CashUpListModel>> listDayOf(DbRow row);
    QCoro::Task<std::optional<records::cashup::CashUpListModel>> storedDay(qint64 id);
    void applyServerRoundOff(const Json& data);
    // A back-office answer refused for a figure out of bounds (`why`): reported, and staff told
    // that the till's own figures are used.
    void refuseFigures(const QString& why, const char* source) const;
    void toast(const QString& message) const;

    CashUpServices services_;
    data::CashUpDataService data_;
    data::OfflineCashUpTotalsService totals_;
    CashUpRepository backOffice_;
    CashUpLogService log_;
    CashUpDaySync daySync_{*this};
};

// The trading days opened, closed or edited offline go to the back office, when any wait; a
// cash-up rebuilt meanwhile (a new start) sends nothing more.
QCoro::Task<> pushWaitingDays(QPointer<CashUpController> cashUp);

}  // namespace cashup
}  // namespace tabrune
