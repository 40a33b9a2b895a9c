/*
 * Runs the till's working day: opens it, loads its figures, corrects its float and closes it,
 * keeping the till's stored row and the back office in step. The controller holds the shown day in
 * activeCashUp, with tips and round-off beside it, and reads local totals for what the back office
 * has not supplied. An opening, a closing or a float change that cannot reach the back office
 * stays in the day's row, marked as pending, and CashUpDaySync sends such rows later. Openings,
 * closings and float changes first push rows already waiting, so the back office gets them in
 * order. Each co_await may let other code run, so shared state is read again after one and widgets
 * are held through guarded pointers.
 */
#include "features/cashup/cash_up_controller.h"
#include "core/reactive/next_emission.h"

#include "core/database/storage_failure.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/cash_up_units.h"
#include "data/sync/order_sync_failure_log_service.h"
#include "data/repositories/order_outbox_repository.h"
#include "domain/entities/cashup/cash_up_bounds.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cashup/day_session.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/toasts.h"
#include "domain/entities/record/converters.h"

#include <QDebug>

#include <cmath>

namespace tabrune::cashup {

namespace {

using records::cashup::CashUpModel;
using Json = nlohmann::ordered_json;

// None stays none instead of becoming 0.0, so later steps can still tell a figure that was not
// sent from one that is zero.
std::optional<double> major(const std::optional<double>& minor, std::optional<int> s)
{
    if (!minor)
        return std::nullopt;
    return cashup_units::toMajor(*minor, s);
}

std::optional<double> lenient(const Json& v)
{
    return records::convert::realOrNone(v);
}

// The day's sales by tender as a row stores them (JSON text), none when it stores none.
std::optional<Json> saleTotalsOf(const DbRow& row)
{
    const DbValue stored = row.value(QStringLiteral("SaleTotalMap"));
    // A null, blank, unreadable or non-object value gives none without an error report, so callers
    // simply leave the totals out.
    if (stored.isNull() || stored.toString().trimmed().isEmpty())
        return std::nullopt;
    auto read = readBoundedJson(stored.toString().toUtf8());
    if (!read.ok() || !read.value().is_object())
        return std::nullopt;
    return Json(std::move(read).value());
}

}  // namespace

// ---- CashUpDaySync ----------------------------------------------------------------------

QCoro::Task<> CashUpDaySync::pushPending(bool onlyOpen)
{
    // A second caller does not start a push of its own. It waits for the running one to end and
    // returns, so the running push's onlyOpen decides which rows were tried.
    if (running_) {
        co_await nextEmission(this, &CashUpDaySync::pushEnded);
        co_return;
    }
    // No co_await stands between the test above and this line, so two callers on one thread cannot
    // both get past the test.
    running_ = true;
    co_await push(onlyOpen);
    // Lowered before the signal, so that code woken by pushEnded can start a new push instead of
    // finding this one still marked as running.
    running_ = false;
    Q_EMIT pushEnded();
}

// Sends the waiting rows one at a time and settles each before the next goes out. The first
// failure of any kind ends the pass, so a later day is not sent ahead of one that failed; the rows
// left over stay for the next push.
QCoro::Task<> CashUpDaySync::push(bool onlyOpen)
{
    auto rows = co_await controller_.data().pendingRows(onlyOpen);
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("CashUpDaySync.push"), ErrorSeverity::recoverable);
        co_return;
    }
    for (const DbRow& row : *rows) {
        // A row that cannot be turned into JSON stops the whole pass, not just its own sending,
        // which keeps the order of the days.
        auto json = co_await controller_.data().mapCashUpRowToJson(row, controller_.subdivision());
        if (!json) {
            AppErrors::report(json.error().message, {}, QStringLiteral("CashUpDaySync.push"), ErrorSeverity::recoverable);
            co_return;
        }
        qDebug().noquote() << QStringLiteral("CASHUP JSON>> ") + QString::fromStdString(json->dump());
        // Asked for again with every row, because the screen may have changed while the previous
        // row was being sent.
        QWidget* context = controller_.services().currentContext ? controller_.services().currentContext() : nullptr;
        if (!context)
            co_return;  // no screen shown: the rest waits for the next trigger
        const QPointer<QWidget> guard(context);
        auto answer = co_await controller_.backOffice().syncDayOpenClose(context, *json);
        if (!answer.status)
            co_return;  // this row and the later ones wait for the next push
        // Reached only once the back office has accepted the row. If settling fails, the pass ends
        // here and the rows after this one are not tried.
        const DbStatus settled = co_await controller_.data().settlePushedRow(row);
        if (!settled) {
            AppErrors::report(settled.error().message, {}, QStringLiteral("CashUpDaySync.push"), ErrorSeverity::recoverable);
            co_return;
        }
    }
}

// A failed read is reported and answered with false, so false means either nothing waiting or not
// known. Code that must tell the two apart asks the data service itself, as clearTakenDays does.
QCoro::Task<bool> CashUpDaySync::hasPending()
{
    auto pending = co_await controller_.data().hasPending();
    if (!pending) {
        AppErrors::report(pending.error().message, {}, QStringLiteral("CashUpDaySync.hasPending"), ErrorSeverity::recoverable);
        co_return false;
    }
    co_return *pending;
}

// None means the rows could not be read, which is not the same as a count of 0. Open and closed
// days both count, since the rows are not limited to the open one.
QCoro::Task<std::optional<int>> CashUpDaySync::pendingCount()
{
    auto rows = co_await controller_.data().pendingRows(false);
    if (!rows) {
        AppErrors::report(rows.error().message, {}, QStringLiteral("CashUpDaySync.pendingCount"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    co_return static_cast<int>(rows->size());
}

QCoro::Task<> CashUpDaySync::markOpenRowPending()
{
    const DbStatus marked = co_await controller_.data().markOpenRowPending();
    if (!marked)
        AppErrors::report(marked.error().message, {}, QStringLiteral("CashUpDaySync.markOpenRowPending"),
                          ErrorSeverity::recoverable);
}

QCoro::Task<> CashUpDaySync::clearTakenDays()
{
    auto waiting = co_await controller_.data().hasPending();
    // A failed read is treated like a waiting day: nothing is cleared unless the table is known to
    // hold no unsent day.
    if (!waiting || *waiting)
        co_return;  // a day still waits: nothing closed goes before it is sent
    const DbStatus cleared = co_await controller_.data().clearCashUpTable(true);
    if (!cleared)
        AppErrors::report(cleared.error().message, {}, QStringLiteral("CashUpSyncService.clearCashUpTable"),
                          ErrorSeverity::recoverable);
}

// ---- CashUpController -------------------------------------------------------------------

CashUpController::CashUpController(CashUpServices services)
    : services_(std::move(services)), data_(services_.database), totals_(services_.database), log_(services_.database)
{
}

// Adds up three kinds of unsent work: the day (1, however many day rows wait), finished orders and
// account payments. With a waiting day, three finished orders of which one was refused, and two
// payments, the result is 1 + 2 + 2 = 5. If any of the three reads fails, the error is reported
// and the whole answer is 0, whatever was counted before.
QCoro::Task<int> CashUpController::offlineWorkWaitingToUpload()
{
    auto day = co_await data_.hasPending();
    if (!day) {
        AppErrors::report(day.error().message, {}, QStringLiteral("CashUp._offlineWorkWaitingToUpload"), ErrorSeverity::recoverable);
        co_return 0;
    }
    int count = *day ? 1 : 0;
    data::OrderOutboxRepository outbox(services_.database);
    auto finished = co_await outbox.pendingFinishedOrderIds();
    if (!finished) {
        AppErrors::report(finished.error().message, {}, QStringLiteral("CashUp._offlineWorkWaitingToUpload"), ErrorSeverity::recoverable);
        co_return 0;
    }
    if (!finished->isEmpty()) {
        // Unreadable, the log holds no order back: every finished order then keeps the wait.
        auto reading = data::OrderSyncFailureLogService(services_.database).stuckByOrder();
        const QHash<QString, data::PendingFailure> stuck = co_await std::move(reading);
        // An order the back office refused (not a lost link) is held back: it does not keep the wait.
        for (const QString& id : *finished) {
            // An order counts when the failure log does not know it or when its failure was the
            // transport. An order with another kind of failure is left out, since waiting longer
            // would not send it.
            auto it = stuck.constFind(id);
            if (it == stuck.constEnd() || it->kind == records::logs::OrderSyncFailureKind::transport)
                ++count;
        }
    }
    auto counting = totals_.pendingAccountPaymentCount(deviceId());
    auto payments = co_await std::move(counting);
    if (!payments) {
        AppErrors::report(payments.error().message, {}, QStringLiteral("CashUp._offlineWorkWaitingToUpload"), ErrorSeverity::recoverable);
        co_return 0;
    }
    co_return count + int(*payments);
}

// The menu's employee comes first; the session's stands in while the menu has none.
QString CashUpController::employeeUuid() const
{
    const QString fromMenu = services_.menu.employeeUuid.get();
    return fromMenu.isEmpty() ? Session::instance().employeeUuid : fromMenu;
}

QCoro::Task<> CashUpController::upsertEditedCashUp(std::optional<qint64> closedAt, std::optional<qint64> openedAt,
                                                   std::optional<double> openingBalance, QString employeeName,
                                                   QString employeeUuid, bool insertWhenMissing, bool markPending, Json values,
                                                   QString uuid)
{
    data::CashUpDataService::EditedDay day;
    day.closedAt = closedAt;
    day.openedAt = openedAt;
    day.openingBalance = openingBalance;
    day.employeeName = std::move(employeeName);
    day.employeeUuid = std::move(employeeUuid);
    day.uuid = std::move(uuid);
    day.insertWhenMissing = insertWhenMissing;
    day.markPending = markPending;
    // Copied before day is moved into the call below, because the log lines at the end still need
    // the id.
    const QString id = day.uuid;
    // Tasks are built before they are awaited: GCC 12 mishandles temporaries inside a co_await.
    auto writing = data_.upsertEditedCashUp(std::move(day), std::move(values), Clock::instance().nowMs());
    auto written = co_await std::move(writing);
    if (!written)
        throw std::runtime_error(written.error().message.toStdString());
    // The data service answers with a word saying what it did to the row. "none" is a normal
    // outcome, not an error: the edited day has no row on this till, so nothing local changed.
    if (*written == QLatin1String("none"))
        qDebug().noquote() << QStringLiteral("[CASHUP] edited day %1 has no local row — only sent").arg(id);
    else
        qDebug().noquote() << QStringLiteral("[CASHUP] edited day %1: local row %2").arg(id, *written);
}

QCoro::Task<> CashUpController::clearEditedMark(QString uuid, std::optional<qint64> dayOpeningAt)
{
    // An empty uuid is passed on as none, so the data service does not search for a day whose id
    // is an empty string.
    std::optional<QString> id;
    if (!uuid.isEmpty())
        id = uuid;
    auto clearing = data_.clearEditedMark(dayOpeningAt, false, id);
    const DbStatus cleared = co_await std::move(clearing);
    if (!cleared)
        AppErrors::report(cleared.error().message, {}, QStringLiteral("CashUpDataService.clearEditedMark"),
                          ErrorSeverity::recoverable);
}

std::optional<int> CashUpController::subdivision() const { return services_.menu.unitSubdivision.get(); }

QString CashUpController::deviceId() const { return Session::instance().serverDeviceId; }

QString CashUpController::employeeName() const { return services_.menu.employeeName.get(); }

void CashUpController::toast(const QString& message) const
{
    // A refusal that carries no text shows nothing, so callers can pass on an answer's message
    // without testing it.
    if (!message.isEmpty())
        Utils::showToast(message);
}

std::optional<qint64> CashUpController::currentSessionKey(bool forClose) const
{
    const auto& r = services_.menu.restaurantDetail.get();
    return session::sessionKey(Clock::instance().nowMs(), r.cashupForceOpenTimeStamp, r.cashupForceCloseTimeStamp,
                               forClose, services_.zone);
}

namespace {

// Who opened the stored day, when and with which float.
void fillOpenedDay(CashUpModel& model, const DbRow& r)
{
    records::staff::EmployeeDetail employee;
    employee.parentUuid = r.value(QStringLiteral("employeeUuid")).toString();
    employee.parentTitle = r.value(QStringLiteral("employeeName")).toString();
    model.employeeDetail = employee;
    // The numbers are read through their text form, and one that does not parse leaves its field
    // unset. A day with no readable float therefore differs from a day opened with 0.
    bool ok = false;
    const qint64 opened = r.value(QStringLiteral("dayOpeningAt")).toString().toLongLong(&ok);
    if (ok)
        model.dayOpeningAtTimeStamp = opened;
    const double balance = r.value(QStringLiteral("dayOpeningBalance")).toString().toDouble(&ok);
    if (ok)
        model.dayOpeningBalance = balance;
}

}  // namespace

// Fills activeCashUp from the till's own open row. When no day is open the property keeps the
// value it had, unlike in loadLocalDay, which publishes an empty day then. A failed read throws.
QCoro::Task<> CashUpController::getActiveCashUp()
{
    auto row = co_await data_.openDayRow();
    if (!row)
        throw std::runtime_error(row.error().message.toStdString());
    if (!*row)
        co_return;
    const DbRow& r = **row;
    CashUpModel model;
    fillOpenedDay(model, r);
    // The flags are stored as the words "true" and "false", so they are compared as text; anything
    // else, an empty value included, counts as false.
    model.dayOpening = r.value(QStringLiteral("dayOpening")).toString().toLower() == QLatin1String("true");
    model.dayClosing = r.value(QStringLiteral("dayClosing")).toString().toLower() == QLatin1String("true");
    // Totals that are missing or unreadable leave saleTotalMap unset, and the rest of the day is
    // still shown.
    if (auto totals = saleTotalsOf(r))
        if (auto read = records::cashup::SaleTotalMap::tryFromJson(*totals))
            model.saleTotalMap = *read;
    activeCashUp.set(model);
}

// Settles each tip separately: the back office's figure where there is one, else the till's. With
// 4.00 cash from the back office, no card figure, and 1.50 cash and 2.25 card on the till, the
// result is 4.00 and 2.25. The two sources are not added together, unlike the round-off in
// resolveCashRoundOff.
QCoro::Task<> CashUpController::resolveTips(std::optional<double> serverCash, std::optional<double> serverCard)
{
    data::TipsByTender local;
    // The local tips are queried only when at least one figure is missing, so a full answer from
    // the back office costs no database read and cannot fail on one.
    if (!serverCash || !serverCard) {
        auto tips = co_await totals_.getOfflineTipByTender(deviceId());
        if (!tips)
            throw std::runtime_error(tips.error().message.toStdString());
        local = *tips;
    }
    cashTip.set(cashup_units::cents(serverCash.value_or(local.cash)));
    cardTip.set(cashup_units::cents(serverCard.value_or(local.card)));
}

QCoro::Task<double> CashUpController::getOfflineCashRoundOff()
{
    auto local = co_await totals_.getOfflineCashRoundOff(subdivision(), deviceId());
    if (!local)
        throw std::runtime_error(local.error().message.toStdString());
    co_return *local;
}

QCoro::Task<std::map<QString, double>> CashUpController::getOtherSettlementSummary(std::optional<int> subdivision)
{
    auto others = co_await totals_.otherSettlementSummary(subdivision, deviceId(), false);
    if (!others)
        throw std::runtime_error(others.error().message.toStdString());
    co_return *others;
}

// Same query as getOtherSettlementSummary with the last argument set to true, which limits it to
// what still waits to be uploaded. mergePendingOtherSettlements adds this part to the back
// office's counts; the full summary would count uploaded amounts twice there.
QCoro::Task<std::map<QString, double>> CashUpController::getPendingOtherSettlementSummary(std::optional<int> subdivision)
{
    auto pending = co_await totals_.otherSettlementSummary(subdivision, deviceId(), true);
    if (!pending)
        throw std::runtime_error(pending.error().message.toStdString());
    co_return *pending;
}

QCoro::Task<> CashUpController::fetchActiveCashUp()
{
    auto open = co_await data_.isDayOpen();
    if (!open)
        throw std::runtime_error(open.error().message.toStdString());
    // Copied after the await, so changes made to the day while the database was read are kept.
    // Only the two flags are replaced.
    CashUpModel model = activeCashUp.get();
    model.dayOpening = *open;
    model.dayClosing = false;
    activeCashUp.set(model);
}

QCoro::Task<> CashUpController::checkCashUpSyncFlag()
{
    auto stored = co_await data_.closedDayStored();
    if (!stored)
        throw std::runtime_error(stored.error().message.toStdString());
    // The flag is only raised here. Finding no stored closed day does not lower it.
    if (*stored)
        syncRequired.set(true);
}

// Hands the database result over as it is, so the caller must deal with a failure itself instead
// of catching an exception.
QCoro::Task<DbResult<bool>> CashUpController::checkOfflineOrdersExist1()
{
    co_return co_await data_.checkOfflineOrdersExist();
}

QCoro::Task<> CashUpController::resolveCashRoundOff(std::optional<double> serverAmount)
{
    const double local = co_await getOfflineCashRoundOff();
    double server = 0.0;
    if (serverAmount) {
        auto saved = co_await data_.saveOpenDayServerRoundOff(*serverAmount);
        // The figure the save returns is the one used, not the argument. If the save fails, the
        // argument is used instead and only the remembering is lost.
        if (saved)
            server = *saved;
        else {
            AppErrors::report(saved.error().message, {}, QStringLiteral("CashUpDataService.saveOpenDayServerRoundOff"),
                              ErrorSeverity::recoverable);
            server = *serverAmount;
        }
    } else {
        auto remembered = co_await data_.readOpenDayServerRoundOff();
        // Nothing remembered, or a failed read, counts as 0.0 and leaves the till's own part
        // alone.
        if (remembered)
            server = remembered->value_or(0.0);
        else
            AppErrors::report(remembered.error().message, {}, QStringLiteral("CashUpDataService.readOpenDayServerRoundOff"),
                              ErrorSeverity::recoverable);
    }
    cashRoundOff.set(cashup_units::cents(server + local));
}

// Loads the employee's day from the back office, stores it on the till and publishes it. The
// result tells a refusal apart from figures out of bounds; neither of those changes activeCashUp
// or the stored row. An answer that is not an object or cannot be read throws, as a failed
// database step does.
QCoro::Task<DayLoad> CashUpController::empDayOpeningClosingDetail(QWidget* context, QString employeeUuid, QString mode,
                                                                 QString screen)
{
    auto answer = co_await backOffice_.getDayOpeningClosingDetail(context, employeeUuid);
    if (!answer.status) {
        toast(answer.message);
        co_return DayLoad::refused;
    }
    if (!answer.data.is_object())
        throw std::runtime_error("The back office's day record is not an object");
    auto read = CashUpModel::tryFromJson(answer.data);
    if (!read)
        throw std::runtime_error("The back office's day record cannot be read");
    const std::optional<int> s = subdivision();
    // A figure no day has refuses the whole record: the till's own figures stand instead. One
    // within the bounds is taken as it is, a negative one too (a correction).
    if (const QString why = records::cashup::implausibleDayValue(*read, cashup_units::subdivision(s)); !why.isEmpty()) {
        refuseFigures(why, "CashUpSyncService.empDayOpeningClosingDetail");
        co_return DayLoad::outOfBounds;
    }
    const CashUpModel received = *read;

    // Every conversion reads from received and writes to the copy, so no figure can be divided
    // twice. received itself stays in minor units and is used again below.
    const CashUpModel converted = received.copyWith([&](CashUpModel& m) {
        m.cashSaleCount = cashup_units::toMajor(received.cashSaleCount.value_or(0), s);
        m.cashAccountAndVoucherSaleCount = cashup_units::toMajor(received.cashAccountAndVoucherSaleCount.value_or(0), s);
        m.cashOut = cashup_units::toMajor(received.cashOut.value_or(0), s);
        m.cashOrderRoundOffAmount = cashup_units::toMajor(received.cashOrderRoundOffAmount.value_or(0), s);
        m.cardSaleCount = cashup_units::toMajor(received.cardSaleCount.value_or(0), s);
        m.cardAccountAndVoucherSaleCount = cashup_units::toMajor(received.cardAccountAndVoucherSaleCount.value_or(0), s);
        m.complementarySaleCount = cashup_units::toMajor(received.complementarySaleCount.value_or(0), s);
        // The day's order discounts, information on the closing's summary (minor units, as the rest).
        m.discountCount = cashup_units::toMajor(received.discountCount.value_or(0), s);
        // From here on a missing figure stays none, where the ones above become 0. The tips depend
        // on this: resolveTips turns to the till's own figures only for none, and a 0 would hide
        // them.
        m.accountSaleCount = major(received.accountSaleCount, s);
        m.accountClearBalanceCount = major(received.accountClearBalanceCount, s);
        m.accountDiscountCount = major(received.accountDiscountCount, s);
        m.cashTipCount = major(received.cashTipCount, s);
        m.cardTipCount = major(received.cardTipCount, s);
    });
    activeCashUp.set(converted);

    // An employee in the record is the sign that the back office holds a day; dayOpenAtBackOffice
    // uses the same test. Without one, the till's own open row is read into activeCashUp instead.
    if (converted.employeeDetail) {
        data::CashUpDataService::DayInput day;
        day.dayClosing = converted.dayClosing.value_or(false) ? QStringLiteral("true") : QStringLiteral("false");
        day.dayOpening = converted.dayOpening.value_or(false) ? QStringLiteral("true") : QStringLiteral("false");
        day.openedAtMs = converted.dayOpeningAtTimeStamp;
        day.openingBalance = converted.dayOpeningBalance;
        day.employeeName = services_.menu.employeeName.get();
        day.employeeUuid = services_.menu.employeeUuid.get();
        // The sale figures are passed as received, in minor units, while the account figures
        // further down come from converted, in major units. Keep each on its own source when
        // changing this block.
        day.cashSaleCount = received.cashSaleCount;
        day.cashAccountAndVoucherSaleCount = received.cashAccountAndVoucherSaleCount;
        day.cashOut = received.cashOut;
        day.cardSaleCount = received.cardSaleCount;
        day.cardAccountAndVoucherSaleCount = received.cardAccountAndVoucherSaleCount;
        day.wastageCount = received.wastageCount;
        day.discountCount = received.discountCount;
        day.complementaryCount = received.complementarySaleCount;
        day.accountSaleCount = converted.accountSaleCount;
        day.accountClearBalanceCount = converted.accountClearBalanceCount;
        day.accountDiscountCount = converted.accountDiscountCount;
        day.subdivision = s;
        if (converted.saleTotalMap)
            day.saleCashMinor = converted.saleTotalMap->cash;
        auto stored = co_await data_.insertCashUpRecord(day, mode);
        if (!stored)
            throw std::runtime_error(stored.error().message.toStdString());
    } else {
        co_await getActiveCashUp();
    }
    // A missing amount arrives here as 0.0, not as none, so resolveCashRoundOff saves it instead
    // of using the remembered one. This runs after the row is stored, because the amount is kept
    // with the open day.
    co_await resolveCashRoundOff(converted.cashOrderRoundOffAmount.value_or(0.0));
    co_await resolveTips(converted.cashTipCount, converted.cardTipCount);

    // A float corrected here that the back office has not taken yet is the day's float.
    co_await keepWaitingFloat();
    if (screen == QLatin1String("CashUp")) {
        // Read again instead of using converted, since keepWaitingFloat may just have put the
        // till's float into the property.
        const CashUpModel model = activeCashUp.get();
        if (model.saleTotalMap) {
            // Only what the back office does not hold yet: the tenders still stored on the till.
            auto figures = co_await totals_.currentDayFigures(deviceId(), data::TenderScope::stillOnTill);
            if (!figures)
                throw std::runtime_error(figures.error().message.toStdString());
            // saleTotalMap is in minor units, so the till's cash is converted before it is added.
            // With 100 minor units to the major one, 12.50 still on the till and 5000 from the
            // back office give 1250 + 5000 = 6250. No figures on the till count as 0, and the
            // other tenders in the map are not touched.
            const qint64 localCash = cashup_units::toMinor(*figures ? (*figures)->cash() : 0.0, s);
            const records::cashup::SaleTotalMap totals = model.saleTotalMap->copyWith(
                [localCash](records::cashup::SaleTotalMap& t) { t.cash = localCash + t.cash.value_or(0); });
            activeCashUp.set(model.copyWith([&totals](CashUpModel& m) { m.saleTotalMap = totals; }));
        }
    }
    co_return DayLoad::taken;
}

// Reports the refusal and tells the staff, but changes no figure and does not stop anything: the
// caller has to return without storing or publishing what it read. The reason is put inside the
// sentence shown, so it has to read as part of it.
void CashUpController::refuseFigures(const QString& why, const char* source) const
{
    AppErrors::report(QStringLiteral("Refused: ") + why, {}, QString::fromLatin1(source), ErrorSeverity::recoverable);
    toast(QStringLiteral("The back office sent cash-up figures that cannot be right, so the till's own are used: %1.").arg(why));
}

QCoro::Task<bool> CashUpController::empDayOpening(Json body, QWidget* context, QString employeeUuid)
{
    // Every waiting day goes first, closed ones included, so the new opening does not overtake an
    // earlier day. The opening is posted even if some of them could not be sent.
    co_await daySync_.pushPending(false);
    auto answer = co_await backOffice_.postDayOpening(context, employeeUuid, body);
    if (answer.status)
        co_return true;
    toast(answer.message);
    co_return false;
}

void CashUpController::applyServerRoundOff(const Json& data)
{
    // An answer without the field is normal and leaves cashRoundOff as it was.
    if (!data.is_object() || !data.contains("cashOrderRoundOffAmount"))
        return;
    if (const auto amount = lenient(data["cashOrderRoundOffAmount"])) {
        // The bounds check works on a whole day model, so the single amount is put into an
        // otherwise empty one to pass through the same check as a loaded day.
        records::cashup::CashUpModel figures;
        figures.cashOrderRoundOffAmount = *amount;
        if (const QString why = records::cashup::implausibleDayValue(figures, cashup_units::unitFactor(subdivision()));
            !why.isEmpty()) {
            refuseFigures(why, "CashUpSyncService._applyServerRoundOff");
            return;
        }
        // Replaces the shown round-off outright. The till's own part is not added here, as it is
        // in resolveCashRoundOff.
        cashRoundOff.set(cashup_units::closingRoundOff(*amount, subdivision()));
    }
}

QCoro::Task<bool> CashUpController::empDayClosing(Json body, QWidget* context, QString employeeUuid, bool isAuto, bool isEdit)
{
    // The counted figure, else the drawer's; the remark as text whatever its JSON type.
    ClosingNote note;
    // The note must be filled before body is moved into the call below. Automatic closings and
    // corrections leave it empty.
    if (!isAuto && !isEdit && body.is_object()) {
        // The keys are tried in this order and the first that yields a number wins. If
        // actualCashupSummaryCount is missing or unreadable, dayClosingBalance is used.
        for (const char* key : {"actualCashupSummaryCount", "dayClosingBalance"})
            if (!note.counted && body.contains(key))
                note.counted = lenient(body[key]);
        if (body.contains("remark") && !body["remark"].is_null())
            note.remark = body["remark"].is_string() ? QString::fromStdString(body["remark"].get<std::string>())
                                                     : QString::fromStdString(body["remark"].dump());
    }
    // No counted closing is passed, so the day is marked closed from the body alone and a refusal
    // by the back office puts the open day back.
    const ClosedDay done = co_await closeWithBackOffice(std::move(body), context, std::move(employeeUuid), isAuto, isEdit,
                                                        std::move(note));
    co_return done.closed;
}

// Closes the day in a fixed order: push the open day, store the closing on the till, post it, then
// finish, keep or undo it. With counted set, the closing may be kept on the till although the post
// failed; without it, each failed post is undone. A local failure before the post throws, so
// nothing has been sent by then.
QCoro::Task<ClosedDay> CashUpController::closeWithBackOffice(Json body, QWidget* context, QString employeeUuid, bool isAuto,
                                                             bool isEdit, ClosingNote note,
                                                             std::optional<data::CashUpDataService::CountedClosing> counted)
{
    // The widget may be destroyed during any of the awaits below. guard.data() then gives null
    // instead of a dangling pointer.
    const QPointer<QWidget> guard(context);
    ClosedDay out;
    if (isEdit) {
        // A correction of a closed day: the back office's alone (its caller stores it first).
        auto answer = co_await backOffice_.postDayClosing(guard.data(), employeeUuid, body);
        if (!answer.status)
            toast(answer.message);
        out.closed = answer.status;
        co_return out;
    }
    // A day opened without the back office goes up first, so the closing names a day it knows.
    co_await daySync_.pushPending(true);
    auto row = co_await data_.openDayRow();
    if (!row)
        throw std::runtime_error(staffText(row.error()).toStdString());
    // This copy of the row as it was before the closing is used later to undo it, to name the
    // opener in the log and to find the closed row again by its id.
    const std::optional<DbRow> open = *row;
    // The closing is stored on the till before it goes up, marked for the day push: a till that
    // cannot store it (a full disk) sends nothing, and a closing the back office took is never
    // one the till lost. A refusal puts the day back as it was.
    qint64 stored = 0;
    // Without an open row there is nothing to close on the till, but the closing is still posted.
    // stored then stays 0, which also switches off the keeping and undoing below.
    if (open) {
        const qint64 now = Clock::instance().nowMs();
        DbResult<qint64> closing;
        if (counted)
            closing = co_await data_.updateCashUpTable(*counted, now);
        else
            closing = co_await data_.markDayClosedLocally(body, now, true);
        if (!closing)
            throw std::runtime_error(staffText(closing.error()).toStdString());
        stored = *closing;
    }
    auto answer = co_await backOffice_.postDayClosing(guard.data(), employeeUuid, body);
    if (answer.status) {
        applyServerRoundOff(answer.data);
        out.closed = true;
        out.day = co_await finishClosing(open, stored > 0, isAuto, employeeUuid, note, true);
        co_return out;
    }
    if (stored > 0 && counted) {
        // Staff counted this closing: it is not thrown away because the back office could not
        // be asked, or because it holds the day closed already.
        const bool reachable = services_.canSync && services_.canSync();
        std::optional<bool> openThere;
        if (reachable)
            openThere = co_await dayOpenAtBackOffice(guard.data(), employeeUuid);
        // Taken from the copy made before the closing, since storing the closing sets the mark
        // anyway. The open day was pushed just before that copy was read, so a mark still on it
        // means the push did not settle the row.
        const bool waitedForPush = open->value(QStringLiteral("syncPending")).toString() == QLatin1String("1");
        // The closing stays in two cases: the back office cannot be reached, or it says that the
        // day is not open there. If it holds the day open, or gives no usable answer (none), the
        // post counts as a real refusal and the code goes on to the undo.
        if (!reachable || (openThere && !*openThere)) {
            out.closed = true;
            // The back office closed the day itself (another till, or an earlier closing whose
            // answer was lost): its record of the day stands, unless it may not have had this
            // till's latest copy of it, which the day push then sends.
            const bool takenThere = reachable && !waitedForPush;
            // With the link gone, takenThere is false and the closed row waits for the push. With
            // the day closed there and no mark on the earlier copy, takenThere is true and the row
            // may be cleared. With the day closed there but the mark set, the row is kept and
            // sent, so figures missing there are not lost.
            out.keptHere = !takenThere;
            if (takenThere)
                toast(QStringLiteral("The back office had already closed this day: it is closed on the till too."));
            out.day = co_await finishClosing(open, true, isAuto, employeeUuid, note, takenThere);
            co_return out;
        }
    }
    if (stored > 0) {
        // open holds a row here, because stored can exceed 0 only when there was one.
        auto restored = co_await data_.restoreDayRow(*open);
        // A failed undo is critical, because the till then shows a day as closed that the back
        // office refused. A result of 0 means the row no longer matched, so the newer state is
        // left alone.
        if (!restored)
            AppErrors::report(restored.error().message, {}, QStringLiteral("CashUpSyncService.empDayClosing"),
                              ErrorSeverity::critical);
        else if (*restored <= 0)
            AppErrors::report(QStringLiteral("A refused closing could not be undone: the day changed meanwhile"), {},
                              QStringLiteral("CashUpSyncService.empDayClosing"), ErrorSeverity::recoverable);
    }
    // Reached with closed still false, so the caller keeps its counts on screen. The message comes
    // after the undo, when the day is open again.
    toast(answer.message);
    co_return out;
}

QCoro::Task<std::optional<records::cashup::CashUpListModel>> CashUpController::finishClosing(
    std::optional<DbRow> open, bool storedHere, bool isAuto, QString employeeUuid, ClosingNote note, bool backOfficeHasIt)
{
    // An automatic closing sets no day marker and writes no manual entry in the log; the steps
    // after this block run for both kinds.
    if (!isAuto) {
        std::optional<qint64> openedAt;
        QString dayUuid;
        if (open) {
            bool ok = false;
            const qint64 ms = open->value(QStringLiteral("dayOpeningAt")).toString().toLongLong(&ok);
            // An unreadable opening time stays none and is passed on like that, instead of as the
            // time 0.
            if (ok)
                openedAt = ms;
            dayUuid = open->value(QStringLiteral("uuid")).toString();
        }
        const qint64 now = Clock::instance().nowMs();
        CashUpDayMarker::recordClose(openedAt, currentSessionKey(true), now);
        // Who opened the day closes it in the log, else the signed-in employee.
        const QString opener = open ? open->value(QStringLiteral("employeeName")).toString() : QString();
        const QString name = opener.isEmpty() ? employeeName() : opener;
        auto logging = log_.logManualCloseDay(note.counted, openedAt, name, employeeUuid, note.remark, dayUuid, now);
        co_await std::move(logging);
    }
    // The day as closed, read before the closed days the back office now holds are cleared.
    std::optional<records::cashup::CashUpListModel> day;
    // Without a row closed on this till there is no day to return. storedDay may also give none;
    // the closing stands all the same.
    if (open && storedHere)
        day = co_await storedDay(open->value(QStringLiteral("id")).toInt());
    // The row must stay when the back office lacks the closing, because it is what the day push
    // will send.
    if (!backOfficeHasIt)
        co_return day;
    // The back office holds the day now: the till's closed copy goes. Should that fail, the copy
    // waits for the day push, which the back office takes as the same day.
    const DbStatus cleared = co_await data_.clearCashUpTable(false);
    if (!cleared)
        AppErrors::report(cleared.error().message, {}, QStringLiteral("CashUpSyncService.clearCashUpTable"),
                          ErrorSeverity::recoverable);
    co_return day;
}

// Three answers: true for an open day there, false for a closed day or none at all, and none when
// the question failed. Keep the last apart from false, since closeWithBackOffice keeps a refused
// closing on false but undoes it on none.
QCoro::Task<std::optional<bool>> CashUpController::dayOpenAtBackOffice(QWidget* context, QString employeeUuid)
{
    auto answer = co_await backOffice_.getDayOpeningClosingDetail(context, employeeUuid);
    if (!answer.status || !answer.data.is_object())
        co_return std::nullopt;
    auto read = CashUpModel::tryFromJson(answer.data);
    if (!read)
        co_return std::nullopt;
    co_return read->employeeDetail.has_value() && !read->dayClosing.value_or(false);
}

QString CashUpController::staffText(const DbError& error)
{
    return storage::failureText(error, error.message);
}

// Sends a record as given and touches no row on the till. Rows marked as pending go through
// CashUpDaySync instead, which also settles them.
QCoro::Task<> CashUpController::empSyncDayOpeningClosing(Json dayRecord, QWidget* context)
{
    auto answer = co_await backOffice_.syncDayOpenClose(context, dayRecord);
    if (!answer.status)
        toast(answer.message);
}

// The list is replaced whole or not at all: one day with an impossible figure refuses every day in
// it, and cashUpList keeps its former content.
QCoro::Task<DayLoad> CashUpController::empCashUpList(QWidget* context, QString employeeUuid)
{
    auto answer = co_await backOffice_.getEmployeeCashUpList(context, employeeUuid);
    if (!answer.status) {
        toast(answer.message);
        co_return DayLoad::refused;
    }
    try {
        // The reader takes JSON text, so the parsed answer is written out again for it.
        const auto days = records::cashup::cashUpListModelFromJson(QByteArray::fromStdString(answer.data.dump()));
        const double minorPerMajor = cashup_units::subdivision(subdivision());
        for (const auto& day : days)
            if (const QString why = records::cashup::implausibleDayValue(day, minorPerMajor); !why.isEmpty()) {
                refuseFigures(why, "CashUpSyncService.empCashUpList");
                co_return DayLoad::outOfBounds;
            }
        cashUpList.set(QList<records::cashup::CashUpListModel>(days.begin(), days.end()));
    } catch (const std::exception& e) {
        // A list that cannot be read gives the caller the same result as a request that was turned
        // down; only the report and the message differ.
        AppErrors::report(e, QStringLiteral("CashUpSyncService.parseCashUpList"), ErrorSeverity::critical);
        toast(QStringLiteral("Something went wrong while parsing data"));
        co_return DayLoad::refused;
    }
    co_return DayLoad::taken;
}

QCoro::Task<bool> CashUpController::cashUpSettlementDetail(QWidget* context)
{
    // The start builds a new controller on every start: this one may be gone by the answer.
    const QPointer<CashUpController> self(this);
    auto answer = co_await backOffice_.getCashUpSettlement(context);
    // Must come before anything else, since toast and refuseFigures belong to an object that may
    // no longer exist.
    if (!self)
        co_return false;
    if (!answer.status) {
        toast(answer.message);
        co_return false;
    }
    if (!answer.data.is_array())
        throw std::runtime_error("The back office's settlement modes are not a list");
    // The whole list is read before the stored modes are touched: an element that cannot be
    // read leaves them as they were.
    std::vector<records::cashup::CashUpPaymentModeModel> modes;
    for (const auto& element : answer.data) {
        auto mode = records::cashup::CashUpPaymentModeModel::tryFromJson(element);
        if (!mode)
            throw std::runtime_error("A settlement mode of the back office cannot be read");
        if (const QString why = records::cashup::implausibleModeValue(*mode, cashup_units::subdivision(subdivision()));
            !why.isEmpty()) {
            refuseFigures(why, "CashUpSyncService.cashUpSettlementDetail");
            co_return false;
        }
        modes.push_back(*mode);
    }
    const DbStatus stored = co_await data_.replacePaymentModes(modes);
    if (!stored)
        throw std::runtime_error(stored.error().message.toStdString());
    // The second await needs its own test. The modes are already stored by now, so a false here
    // means only that there was no controller left to show them.
    if (!self)
        co_return false;
    paymentModes.set(QList<records::cashup::CashUpPaymentModeModel>(modes.begin(), modes.end()));
    co_return true;
}

// Opens a day with the given float and returns whether one is open on the till afterwards. Online,
// the back office is asked first and its day is loaded; offline, or when it took the opening but
// no day arrived, the row is written here. A refusal with no day to take up ends in false.
QCoro::Task<bool> CashUpController::openDayByHand(QWidget* context, double balance)
{
    const QPointer<QWidget> guard(context);
    const QString employee = services_.menu.employeeUuid.get().isEmpty() ? Session::instance().employeeUuid
                                                                          : services_.menu.employeeUuid.get();
    const bool online = services_.canSync && services_.canSync();
    const qint64 now = Clock::instance().nowMs();
    if (online) {
        Json body = Json::object();
        body["dayOpeningBalance"] = cashup_units::onWire(balance, subdivision());
        const bool taken = co_await empDayOpening(body, context, employee);
        // Either way the employee's day is the back office's: one it opened now, or one already
        // open there (opened on another till) that this till takes up.
        co_await empDayOpeningClosingDetail(guard.data(), employee, QStringLiteral("insert"), QStringLiteral("CashUp"));
        // The result of the load is not looked at: the row now stored on the till decides. A
        // refused opening can therefore still end in true, when the back office had the day open
        // already.
        auto loaded = co_await data_.isDayOpen();
        if (loaded && *loaded) {
            // The marker and the log entry belong to an opening made here. A day taken up from
            // elsewhere gets neither.
            if (taken) {
                CashUpDayMarker::recordStart(currentSessionKey(false), now);
                const QString name = employeeName();
                auto logging = log_.logManualOpenDay(now, name, employee, balance);
                co_await std::move(logging);
            }
            co_return true;
        }
        if (!taken)
            co_return false;
        // The back office took the opening but sent no day back: the day is kept here as opened.
    }
    {
        data::CashUpDataService::DayInput day;
        day.openedAtMs = now;
        day.openingBalance = balance;
        day.employeeName = employeeName();
        day.employeeUuid = employee;
        // Only an offline opening is marked for the push. Online, this point is reached after the
        // back office accepted the opening, so a mark would send the day a second time.
        day.markSyncPending = !online;
        day.subdivision = subdivision();
        auto stored = co_await data_.insertCashUpRecord(day, QStringLiteral("insert"));
        if (!stored)
            throw std::runtime_error(stored.error().message.toStdString());
    }
    auto open = co_await data_.isDayOpen();
    // A failed read counts as not open, so nothing is marked or logged for a day that cannot be
    // confirmed.
    const bool isOpen = open && *open;
    if (isOpen) {
        CashUpDayMarker::recordStart(currentSessionKey(false), now);
        const QString name = employeeName();
        auto logging = log_.logManualOpenDay(now, name, employee, balance);
        co_await std::move(logging);
    }
    co_return isOpen;
}

// Returns every day stored on the till; no employee filter is applied here. A row that cannot be
// turned into a list entry is reported by listDayOf and skipped, so one bad row does not hide the
// others.
QCoro::Task<QList<records::cashup::CashUpListModel>> CashUpController::getCashUpByEmployeeUuid()
{
    auto rows = co_await data_.allDays();
    if (!rows)
        throw std::runtime_error(rows.error().message.toStdString());
    QList<records::cashup::CashUpListModel> days;
    for (const DbRow& row : *rows)
        if (auto day = co_await listDayOf(row))
            days.append(*day);
    co_return days;
}

// Starts from the JSON form used for the upload and adds what the list needs, so both share one
// mapping of the stored columns. Any failure is reported here and gives none.
QCoro::Task<std::optional<records::cashup::CashUpListModel>> CashUpController::listDayOf(DbRow row)
{
    auto json = co_await data_.mapCashUpRowToJson(row, subdivision());
    if (!json) {
        AppErrors::report(json.error().message, {}, QStringLiteral("CashUpController.getCashUpByEmployeeUuid"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    Json day = *json;
    Json employee = Json::object();
    employee["parentUuid"] = row.value(QStringLiteral("employeeUuid")).toString().toStdString();
    employee["parentTitle"] = row.value(QStringLiteral("employeeName")).toString().toStdString();
    day["employeeDetail"] = employee;
    // An open day has no closing time yet.
    if (!day.value("dayClosing", false))
        day.erase("dayClosingAtTimeStamp");
    // The list keeps what the upload form leaves out: the count and the two closing balances.
    for (const char* column : {"totalCashCount", "dayClosingBalanceExpected", "dayClosingBalance"}) {
        bool ok = false;
        const DbValue stored = row.value(QString::fromLatin1(column));
        const double figure = stored.isNull() ? 0.0 : stored.toString().toDouble(&ok);
        // A null, unreadable, infinite or NaN value becomes JSON null, not 0, so the list can tell
        // a figure that was not recorded from a counted zero.
        day[column] = ok && std::isfinite(figure) ? Json(figure) : Json(nullptr);
    }
    if (auto totals = saleTotalsOf(row))
        day["saleTotalMap"] = *totals;
    QString error;
    if (auto model = records::cashup::CashUpListModel::tryFromJson(day, &error))
        co_return *model;
    AppErrors::report(error, {}, QStringLiteral("CashUpController.getCashUpByEmployeeUuid"), ErrorSeverity::recoverable);
    co_return std::nullopt;
}

// A row that is gone gives none without a report, while a failed read is reported first. Both
// leave the caller without the day's record, and neither throws, because a closing has already
// been stored when this is called.
QCoro::Task<std::optional<records::cashup::CashUpListModel>> CashUpController::storedDay(qint64 id)
{
    auto row = co_await data_.dayRow(id);
    if (!row) {
        AppErrors::report(row.error().message, {}, QStringLiteral("CashUpController.closedDay"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    if (!*row)
        co_return std::nullopt;
    co_return co_await listDayOf(**row);
}

// Builds the day from the till's data alone. Round-off and tips are resolved first, even with no
// day open; passing none makes them use the remembered and local figures.
QCoro::Task<> CashUpController::loadLocalDay()
{
    co_await resolveCashRoundOff(std::nullopt);
    co_await resolveTips(std::nullopt, std::nullopt);
    auto row = co_await data_.openDayRow();
    if (!row)
        throw std::runtime_error(row.error().message.toStdString());
    CashUpModel model;
    model.dayClosing = false;
    model.dayOpening = row->has_value();
    // No open day is published as a model with both flags false, so figures of an earlier day do
    // not stay on screen.
    if (!*row) {
        activeCashUp.set(model);
        co_return;
    }
    fillOpenedDay(model, **row);
    // Called without a scope, where empDayOpeningClosingDetail asks only for tenders still on the
    // till. There the back office's total already covers the rest; here nothing else does.
    auto figures = co_await totals_.currentDayFigures(deviceId());
    if (!figures)
        throw std::runtime_error(figures.error().message.toStdString());
    auto accounts = co_await totals_.currentDayAccounts(deviceId());
    if (!accounts)
        throw std::runtime_error(accounts.error().message.toStdString());
    // Missing figures become an empty set, so the sale counts below are filled even when nothing
    // was sold.
    const data::DayFigures day = figures->value_or(data::DayFigures{});
    const data::AccountFigures account = accounts->value_or(data::AccountFigures{});
    const auto payment = [&account](const char* type) {
        auto it = account.paymentsByType.find(QString::fromLatin1(type));
        return it == account.paymentsByType.end() ? 0.0 : it->second;
    };
    model.cashSaleCount = day.cash();
    model.cashAccountAndVoucherSaleCount = payment("Cash");
    model.cashOut = day.cardCashOut();
    model.cardSaleCount = day.card();
    model.cardAccountAndVoucherSaleCount = payment("Card");
    model.complementarySaleCount = day.complimentary();
    auto discounts = co_await totals_.currentDayOrderDiscounts(deviceId());
    if (!discounts)
        throw std::runtime_error(discounts.error().message.toStdString());
    model.discountCount = *discounts;
    // Tests the query result, not the defaulted copy: without account figures these three fields
    // stay unset instead of showing 0.
    if (accounts->has_value()) {
        model.accountSaleCount = account.sales;
        model.accountClearBalanceCount = account.badDebt;
        model.accountDiscountCount = account.discounts;
    }
    const auto others = co_await getOtherSettlementSummary(subdivision());
    // With no other settlements the counts stay unset, which mergePendingOtherSettlements treats
    // as an empty object.
    if (!others.empty()) {
        Json counts = Json::object();
        for (const auto& [type, amount] : others)
            counts[type.toStdString()] = money::scaled(amount, 1, money::Rounding::cut);
        model.cashupSettlementModeCount = records::Map(counts);
    }
    // Published once, when complete. If a read above throws, the former day stays in the property
    // instead of a half-filled one.
    activeCashUp.set(model);
}

QCoro::Task<> CashUpController::mergePendingOtherSettlements()
{
    // Cash and card paid into accounts here that the back office has not had yet count in the
    // day's expected takings, as the back office counts them once they are uploaded.
    auto payments = co_await totals_.pendingAccountPayments(deviceId());
    if (!payments)
        throw std::runtime_error(payments.error().message.toStdString());
    if (!payments->empty()) {
        // The amounts are added to what the property holds, so this must run once per freshly
        // loaded day; a second run would add them again. With 120.00 loaded and 15.50 pending, the
        // cash figure becomes 135.50. A tender without pending payments adds 0.
        CashUpModel model = activeCashUp.get();
        const auto paid = [&payments](const char* type) {
            auto it = payments->find(QString::fromLatin1(type));
            return it == payments->end() ? 0.0 : it->second;
        };
        model.cashAccountAndVoucherSaleCount = cashup_units::cents(model.cashAccountAndVoucherSaleCount.value_or(0.0) + paid("Cash"));
        model.cardAccountAndVoucherSaleCount = cashup_units::cents(model.cardAccountAndVoucherSaleCount.value_or(0.0) + paid("Card"));
        activeCashUp.set(model);
    }
    const auto pending = co_await getPendingOtherSettlementSummary(subdivision());
    if (pending.empty())
        co_return;
    // Read again after the await, so the account payments merged above are part of the copy that
    // is published at the end.
    CashUpModel model = activeCashUp.get();
    Json counts = model.cashupSettlementModeCount ? model.cashupSettlementModeCount.json() : Json::object();
    for (const auto& [type, amount] : pending) {
        const std::string key = type.toStdString();
        // A mode the back office did not list, or one whose count is not a number, starts from 0.
        // For a mode at 30 with 12.5 pending, 42.5 goes into the rounding below.
        const double before = counts.contains(key) && counts[key].is_number() ? counts[key].get<double>() : 0.0;
        counts[key] = money::scaled(before + amount, 1, money::Rounding::decimal);
    }
    model.cashupSettlementModeCount = records::Map(counts);
    activeCashUp.set(model);
}

// Closes on the till without asking the back office and passes on only whether it worked; the
// closed day's record is dropped.
QCoro::Task<bool> CashUpController::closeDayCounted(ClosingInputs inputs, ClosingTotals totals, ClosingExtras extras)
{
    const ClosedDay done = co_await closeCountedHere(std::move(inputs), std::move(totals), std::move(extras));
    co_return done.closed;
}

QCoro::Task<ClosedDay> CashUpController::closeCountedDay(QWidget* context, ClosingInputs inputs, ClosingTotals totals,
                                                         ClosingExtras extras)
{
    const QPointer<QWidget> guard(context);
    if (services_.canSync && services_.canSync()) {
        // The posted body and the counted closing stored on the till are built from the same three
        // values, so both sides get the same count. They are still needed for the second one,
        // which is why this branch does not move them.
        const Json body = closingBody(inputs, totals, extras);
        ClosingNote note;
        note.counted = totals.counted;
        note.remark = extras.remark;
        const QString employee = employeeUuid();
        // Refused while the back office could be reached: nothing is closed, the counts stay.
        // The link gone meanwhile: the closing is kept on the till instead.
        co_return co_await closeWithBackOffice(body, guard.data(), employee, false, false, std::move(note),
                                               countedClosing(inputs, totals, extras));
    }
    co_return co_await closeCountedHere(std::move(inputs), std::move(totals), std::move(extras));
}

// Gathers the row's closing values from three sources: the loaded day, the amounts staff typed and
// the computed totals. Missing sale figures become 0, while missing account figures stay none, so
// the row still shows that there were none.
data::CashUpDataService::CountedClosing CashUpController::countedClosing(const ClosingInputs& inputs, const ClosingTotals& t,
                                                                         const ClosingExtras& extras)
{
    const CashUpModel& day = inputs.day;
    data::CashUpDataService::CountedClosing k;
    k.expected = t.expected;
    k.counted = t.counted;
    k.matched = t.matched();
    k.remark = extras.remark;
    k.cashSaleCount = day.cashSaleCount.value_or(0.0);
    k.cashAccountAndVoucherSaleCount = day.cashAccountAndVoucherSaleCount.value_or(0.0);
    k.cardSaleCount = day.cardSaleCount.value_or(0.0);
    k.cardAccountAndVoucherSaleCount = day.cardAccountAndVoucherSaleCount.value_or(0.0);
    k.accountSaleCount = day.accountSaleCount;
    k.accountClearBalanceCount = day.accountClearBalanceCount;
    k.accountDiscountCount = day.accountDiscountCount;
    // The amount typed at closing is stored, not the cashOut figure of the loaded day.
    k.cashOut = typedAmount(inputs.actualCashOut);
    k.drawerText = drawerText(t.drawer);
    k.totalCashCount = t.drawerCount;
    k.pettyCash = typedAmount(inputs.pettyCash);
    k.posCashTake = t.posCash;
    k.actualCashTake = t.actualCash;
    // The position in cards decides the column: 0, 1, 2 and 3 are these four in this order.
    // Whoever fills inputs must keep to it.
    k.eftPos = typedAmount(inputs.cards[0]);
    k.visa = typedAmount(inputs.cards[1]);
    k.masterCard = typedAmount(inputs.cards[2]);
    k.otherCard = typedAmount(inputs.cards[3]);
    k.posCardTake = t.posCard;
    k.actualCardTake = t.actualCard;
    k.complementary = t.complimentary;
    // The cash counted now is also stored as the next day's opening amount, the same value as
    // actualCashTake.
    k.nextDayOpening = t.actualCash;
    k.cashRoundOff = extras.cashRoundOff;
    k.cashTip = extras.cashTip;
    k.cardTip = extras.cardTip;
    k.settlementCounts = t.settlementCounts;
    return k;
}

QCoro::Task<ClosedDay> CashUpController::closeCountedHere(ClosingInputs inputs, ClosingTotals t, ClosingExtras extras)
{
    ClosedDay out;
    // Set before anything is stored, so it is also true on a closing that failed. Callers must
    // look at closed first.
    out.keptHere = true;
    // Read before the closing, because afterwards the row is no longer the open day and could not
    // be found this way. Its id is needed at the end.
    auto open = co_await data_.openDayRow();
    if (!open)
        throw std::runtime_error(staffText(open.error()).toStdString());
    const CashUpModel& day = inputs.day;
    auto closed = co_await data_.updateCashUpTable(countedClosing(inputs, t, extras), Clock::instance().nowMs());
    if (!closed)
        throw std::runtime_error(staffText(closed.error()).toStdString());
    // No row was changed, for example because no day was open. The result says not closed, and
    // neither marker nor log is written.
    if (*closed <= 0)
        co_return out;
    out.closed = true;
    const qint64 now = Clock::instance().nowMs();
    CashUpDayMarker::recordClose(day.dayOpeningAtTimeStamp, currentSessionKey(true), now);
    const QString name = employeeName();
    const QString employee = employeeUuid();
    auto logging = log_.logManualCloseDay(t.counted, day.dayOpeningAtTimeStamp, name, employee, extras.remark, QString(), now);
    co_await std::move(logging);
    if (*open) {
        // Looked up by id to return the row as it stands after the closing, with the counted
        // figures in it.
        const qint64 id = (**open).value(QStringLiteral("id")).toInt();
        out.day = co_await storedDay(id);
    }
    co_return out;
}

QCoro::Task<bool> CashUpController::changeOpeningFloat(QWidget* context, double amount)
{
    const QPointer<QWidget> guard(context);
    const QString employee = employeeUuid();
    // Taken before any await, so the log can name the float that was replaced.
    const double oldBalance = activeCashUp.get().dayOpeningBalance.value_or(0.0);
    // The float is stored once the back office has it, or kept for the day push: the screen,
    // the closing and the day's record then all hold the one float.
    bool pending = !(services_.canSync && services_.canSync());
    // Together with pending this tells three cases apart: not pending means the back office took
    // the float, pending without a refusal means it was not asked, and pending with one means it
    // was asked and said no.
    std::optional<QString> refusal;
    if (!pending) {
        co_await daySync_.pushPending(false);
        Json body = Json::object();
        body["dayOpeningBalance"] = cashup_units::onWire(amount, subdivision());
        auto answer = co_await backOffice_.postDayOpening(guard.data(), employee, body);
        if (!answer.status) {
            // A back office that keeps the day's float with the day's own record (it refuses a
            // second opening): the open day goes up as that record, now.
            refusal = answer.message;
            pending = true;
        }
    }
    // pending decides whether the row is marked for the day push along with the new amount.
    auto stored = co_await data_.updateDayOpeningBalance(pending, amount, Clock::instance().nowMs());
    if (!stored)
        throw std::runtime_error(stored.error().message.toStdString());
    // No open day was updated, so nothing is shown or logged.
    if (*stored <= 0)
        co_return false;
    if (!pending) {
        // The back office has this float, so the mark is removed; left in place it would send the
        // day again and make keepWaitingFloat prefer the till's amount.
        const DbStatus cleared = co_await data_.clearEditedMark(std::nullopt, true, std::nullopt);
        if (!cleared)
            AppErrors::report(cleared.error().message, {}, QStringLiteral("CashUpController.changeOpeningFloat"),
                              ErrorSeverity::recoverable);
    } else if (refusal) {
        // Must follow the update above, since the push sends the row as stored and would otherwise
        // carry the old float.
        co_await daySync_.pushPending(true);
        auto row = co_await data_.openDayRow();
        // A mark still set after the push means the record was not accepted either, and only then
        // is the refusal shown. If the push settled the row, the new float has arrived and the
        // message would mislead.
        if (row && *row && (**row).value(QStringLiteral("syncPending")).toString() == QLatin1String("1"))
            toast(*refusal);  // kept on the till: the next push sends it
    }
    const QString name = employeeName();
    auto logging = log_.logOpeningEdit(activeCashUp.get().dayOpeningAtTimeStamp, name, employee, amount, oldBalance);
    co_await std::move(logging);
    // Shown last: the screen's reload follows at once, before a closing can be started on it.
    CashUpModel model = activeCashUp.get();
    model.dayOpeningBalance = amount;
    activeCashUp.set(model);
    co_return true;
}

// Puts the float of a row still waiting for the push over the one just loaded. It has to run after
// the loaded day was published, which would overwrite it otherwise.
QCoro::Task<> CashUpController::keepWaitingFloat()
{
    auto row = co_await data_.openDayRow();
    if (!row || !*row)
        co_return;
    const DbRow& r = **row;
    // Without the mark the back office has the till's latest float, so the one it sent stands.
    if (r.value(QStringLiteral("syncPending")).toString() != QLatin1String("1"))
        co_return;
    bool ok = false;
    const double balance = r.value(QStringLiteral("dayOpeningBalance")).toString().toDouble(&ok);
    if (!ok)
        co_return;
    CashUpModel model = activeCashUp.get();
    model.dayOpeningBalance = balance;
    activeCashUp.set(model);
}

// The pointer is taken by value, so the coroutine keeps its own copy and sees null once the
// controller is destroyed.
QCoro::Task<> pushWaitingDays(QPointer<CashUpController> cashUp)
{
    if (!cashUp)
        co_return;
    const bool waiting = co_await cashUp->daySync().hasPending();
    // Tested again because the controller may have gone while the database was read.
    if (waiting && cashUp)
        co_await cashUp->daySync().pushPending();
}

}  // namespace tabrune::cashup
