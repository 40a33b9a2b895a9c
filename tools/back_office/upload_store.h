#pragma once
// The local back office's own SQLite file: what the till uploads (orders, day openings and
// closings, customers, card transactions, logs), digests of the API tokens it handed out, which account
// device each till is bound to, the restaurant's LAN secret and the floor plan as the till's
// floor-plan editor last left it. Everything runs on one database worker; a restart keeps it all.

#include "core/database/db_result.h"
#include "core/database/db_worker.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tabrune::back_office {

using Json = nlohmann::ordered_json;

// One page of the table bookings and how many there are of its kind.
struct ReservationPage {
    std::vector<Json> entries;
    qint64 totalItems = 0;
};

class UploadStore {
public:
    UploadStore();
    ~UploadStore();

    // Opens (creating when absent) the file and its tables. Blocks: called once at start.
    DbStatus open(const QString& path);

    // One upload kept as it arrived: `kind` names the family ("order", "log:print", ...).
    QCoro::Task<DbStatus> recordUpload(QString kind, QString path, QByteArray body, qint64 nowMs);

    // Keeps an uploaded order and answers the back office's copy: the order with its back-office
    // "orderId" (given on the first upload, kept afterwards), "fyInvoiceNumber" and
    // "orderSyncedDateTimestamp". Orders are matched by their "localOrderId".
    // `origin` ({"parentUuid", "parentTitle"}) names the till that uploads it: an order keeps
    // the till of its first upload as its "posDeviceDetail", whichever till uploads it later.
    QCoro::Task<DbResult<Json>> storeOrder(Json order, qint64 nowMs, Json origin = Json());
    // Keeps an uploaded customer account (matched by "localAccountId", else "accountId"; numbered
    // "ACC-…" on its first upload) and answers the kept copy: its ledger is the rows kept before
    // plus the new ones (by "localAccountTransactionId"), each numbered, and its totals follow it.
    QCoro::Task<DbResult<Json>> storeAccount(Json account, qint64 nowMs);
    // The sample restaurant's accounts, each kept once.
    QCoro::Task<DbStatus> seedAccounts(Json accounts, qint64 nowMs);
    // The kept accounts (all when `accountId` is empty).
    QCoro::Task<DbResult<std::vector<Json>>> accounts(QString accountId);
    // One more printed bill of the order with this back-office id (or, for an order the till
    // names by its own id, this "localOrderId"): its "orderBillPrintCount" grows by one. False
    // when no such order is kept.
    QCoro::Task<DbResult<bool>> countBillPrinted(QString orderId);
    // The stored orders with these back-office ids, in the order asked (unknown ids left out).
    QCoro::Task<DbResult<std::vector<Json>>> orders(QStringList orderIds);
    // The stored order with this back-office id or, where none has it, the one a till uploaded
    // under this id of its own (its "localOrderId"), as kept; none when unknown.
    QCoro::Task<DbResult<std::optional<Json>>> order(QString id);
    // The back-office ids of the stored orders that are not finished.
    QCoro::Task<DbResult<QStringList>> liveOrderIds();
    // The status of each order uploaded at or after `sinceMs`, by back-office id: the live ones,
    // and the finished ones too unless `sinceMs` is 0 (a till that starts over needs only the
    // orders still live).
    QCoro::Task<DbResult<std::vector<std::pair<QString, QString>>>> orderStatusesSince(qint64 sinceMs);
    // Every stored order, in the order they were first uploaded.
    QCoro::Task<DbResult<std::vector<Json>>> allOrders();

    // Keeps a new table booking (its "uuid" given) and answers it with its "reservationId".
    QCoro::Task<DbResult<Json>> saveReservation(Json reservation);
    // A page of the live bookings (asked for or approved, soonest first) or of the past ones
    // (latest first).
    QCoro::Task<DbResult<ReservationPage>> reservations(bool live, int pageNumber, int pageSize);
    // Sets a booking's status and note; false when no booking has that uuid.
    QCoro::Task<DbResult<bool>> setReservationStatus(QString uuid, QString status, QString note);
    // The floor plan (the list of floors with their tables) as last saved, replacing the one before.
    QCoro::Task<DbStatus> saveFloors(Json floors, qint64 nowMs);
    // The floor plan last saved, none when the floor plan was never changed. Blocks: called once at
    // start, after open().
    DbResult<std::optional<Json>> savedFloors();

    // Tokens: `kind` "access" or "refresh"; kept as their SHA-256 only.
    QCoro::Task<DbStatus> saveToken(QString token, QString kind, qint64 nowMs);
    QCoro::Task<bool> hasToken(QString token, QString kind);
    QCoro::Task<DbStatus> dropToken(QString token);

    // Which machine each account device is bound to (device key to machine id).
    QCoro::Task<DbStatus> bindDevice(QString deviceKey, QString machineId);
    QCoro::Task<DbResult<std::map<QString, QString>>> deviceBindings();

    // The restaurant's LAN secret that signed-in tills derive their till-to-till key from: the
    // stored one, or `candidate` (a fresh random text) kept as the secret when none is stored yet.
    QCoro::Task<DbResult<QString>> tillSyncSecret(QString candidate);

    // Trading days of the employees (cash-up), one row each; an employee has one open day at most.
    // The open day of `employeeUuid`, none when none is open.
    QCoro::Task<DbResult<std::optional<Json>>> openDay(QString employeeUuid);
    // Opens a day; an error "Day already opened" while one is open.
    QCoro::Task<DbResult<Json>> openNewDay(QString employeeUuid, QString employeeName, double balance, qint64 nowMs);
    // Closes the open day with the figures of `closing`; none when no day is open.
    QCoro::Task<DbResult<std::optional<Json>>> closeOpenDay(QString employeeUuid, Json closing, qint64 nowMs);
    // A closed day of the employee corrected (`closing` names it by "uuid"): its counted figures
    // and remark replaced, its times and ids kept; none when the employee has no such closed day.
    QCoro::Task<DbResult<std::optional<Json>>> correctClosedDay(QString employeeUuid, Json closing, qint64 nowMs);
    // A whole day record a till sends (a day it opened, closed or edited offline): the same day
    // (its "uuid", else its employee and opening time) is kept once, replaced by the newer copy.
    QCoro::Task<DbResult<Json>> syncDay(Json record, qint64 nowMs);
    // The employee's days, newest opening first (every employee's for an empty text).
    QCoro::Task<DbResult<std::vector<Json>>> days(QString employeeUuid);

    // How many uploads of a kind are kept (every kind for an empty text).
    QCoro::Task<DbResult<qint64>> uploadCount(QString kind);
    // The bodies kept for a kind, oldest first.
    QCoro::Task<DbResult<QStringList>> uploadBodies(QString kind);
    // The same with when each arrived (ms since the epoch).
    QCoro::Task<DbResult<std::vector<std::pair<QString, qint64>>>> uploadsReceived(QString kind);

private:
    std::unique_ptr<DbWorker> worker_;
};

}  // namespace tabrune::back_office
