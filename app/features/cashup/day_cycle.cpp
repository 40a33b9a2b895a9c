/*
 * Runs the day's automatic opening and closing from two stamps and answers day-state questions out
 * of the local table. The timer, a return to the foreground, start and resume lead to one check:
 * it reconciles with the server, closes a day past its deadline, considers today's start, then
 * arms the timer for the next event. busy_ spans all the awaits of a check, so overlapping
 * triggers fall away. The open state is read back after each opening or closing, and the day marks
 * are written only once it confirms the change. A shared alive_ flag tells a resumed check that
 * its service is gone.
 */
#include "features/cashup/day_cycle.h"

#include "core/errors/app_errors.h"
#include "core/reactive/next_emission.h"
#include "core/session/session.h"
#include "data/repositories/cash_up_units.h"
#include "features/cashup/cash_up_settings.h"
#include "features/cashup/day_session.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QGuiApplication>

namespace tabrune::cashup {

namespace {

using Json = nlohmann::ordered_json;

void reportCycle(const std::exception& e, const char* source)
{
    AppErrors::report(e, QString::fromLatin1(source), ErrorSeverity::recoverable);
}

// A stamp of 0 or below counts as not set, so callers need only test for presence.
std::optional<qint64> positive(const std::optional<qint64>& v)
{
    return v && *v > 0 ? v : std::nullopt;
}

QString dayTime(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

}  // namespace

// ---- DayStateService --------------------------------------------------------------------

QCoro::Task<> DayStateService::repairDuplicateOpenRows()
{
    // The state is a one-way latch. It turns to running before the first await, so a second caller
    // arriving meanwhile waits for the signal instead of starting another pass over the same rows.
    if (repair_ == Repair::done)
        co_return;
    if (repair_ == Repair::running) {
        co_await nextEmission(&repairFinished_, &RepairFinished::finished);
        co_return;
    }
    repair_ = Repair::running;
    auto counts = co_await controller_.data().repairDuplicateOpenRows(CashUpDayMarker::lastClosedDayOpenedAt());
    // Set before the signal goes out, so a waiter that resumes and asks again finds the repair
    // finished. A failed repair also counts as done: it is reported and not tried again in this
    // run.
    repair_ = Repair::done;
    Q_EMIT repairFinished_.finished();
    if (!counts) {
        AppErrors::report(counts.error().message, {}, QStringLiteral("DayStateService.repairDuplicateOpenRows"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    qDebug().noquote() << QStringLiteral("🧹 cash-up repair: removed %1 open row(s) with a closed twin, %2 for a day marked "
                                         "closed, %3 same-day duplicate(s)")
                              .arg(counts->closedTwins)
                              .arg(counts->markedClosed)
                              .arg(counts->sameDay);
}

// The repair comes first, so the answer never rests on a duplicate still to be removed. A failed
// read is reported and answered as "not open", which callers can't tell from a day that is really
// closed.
QCoro::Task<bool> DayStateService::isDayOpen()
{
    co_await repairDuplicateOpenRows();
    auto open = co_await controller_.data().isDayOpen();
    if (!open) {
        AppErrors::report(open.error().message, {}, QStringLiteral("DayStateService.isDayOpen"), ErrorSeverity::recoverable);
        co_return false;
    }
    co_return *open;
}

// Empty stands both for no open day and for a failed read; the failure is reported as well.
QCoro::Task<std::optional<qint64>> DayStateService::openedAt()
{
    co_await repairDuplicateOpenRows();
    auto at = co_await controller_.data().openedAt();
    if (!at) {
        AppErrors::report(at.error().message, {}, QStringLiteral("DayStateService.openedAt"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    co_return *at;
}

// The uuid is taken by value because hydrate drops the task while it may still be suspended, when
// a reference could dangle. Exceptions end here for the same reason: nobody awaits that task to
// see them.
QCoro::Task<> DayStateService::hydrateFromServer(QWidget* context, QString employeeUuid)
{
    if (employeeUuid.isEmpty())
        co_return;
    MenuListController& menu = controller_.services().menu;
    // Fills the menu's employee only when it has none, so an employee already held there is not
    // replaced.
    if (menu.employeeUuid.get().isEmpty())
        menu.employeeUuid.set(employeeUuid);
    try {
        co_await controller_.empDayOpeningClosingDetail(context, employeeUuid, QStringLiteral("insert"),
                                                        QStringLiteral("DayState"));
    } catch (const std::exception& e) {
        reportCycle(e, "DayStateService.hydrateFromServer");
    }
}

// The menu's employee goes before the session's. The result can still be empty, and check then
// does nothing.
QString DayStateService::resolveEmployeeUuid() const
{
    const QString held = controller_.services().menu.employeeUuid.get();
    return held.isEmpty() ? Session::instance().employeeUuid : held;
}

// ---- DayAutoCycleService ----------------------------------------------------------------

DayAutoCycleService::DayAutoCycleService(CashUpController& controller, DayStateService& dayState)
    : controller_(controller), dayState_(dayState)
{
}

// A suspended check and the timer callback hold their own copy of the flag's pointer, so they can
// still read it after this object has gone.
DayAutoCycleService::~DayAutoCycleService()
{
    *alive_ = false;
    QObject::disconnect(lifecycle_);
}

// The device type is compared without regard to case, so "NoSettlement" also keeps the cycle off.
bool DayAutoCycleService::allowed() const
{
    return started_ && !paused_ &&
           controller_.services().menu.tillDeviceType.get().compare(QLatin1String("nosettlement"), Qt::CaseInsensitive) != 0;
}

QCoro::Task<> DayAutoCycleService::start()
{
    // Connects the foreground handler once per start/stop span; a repeated start would otherwise
    // add a second connection and run the handler twice. Calling start again still lifts a pause
    // and checks at once.
    if (!started_) {
        started_ = true;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            lifecycle_ = connect(app, &QGuiApplication::applicationStateChanged, this,
                                 &DayAutoCycleService::onApplicationStateChanged);
    }
    paused_ = false;
    co_await check();
}

// Clearing started_ makes a later resume do nothing, so only start brings the cycle back.
void DayAutoCycleService::stop()
{
    timer_.reset();
    if (started_) {
        QObject::disconnect(lifecycle_);
        started_ = false;
    }
    paused_ = false;
}

// The lifecycle connection stays, but allowed() turns its checks away while paused_ is set.
void DayAutoCycleService::pause()
{
    paused_ = true;
    timer_.reset();
}

void DayAutoCycleService::resume()
{
    if (!started_)
        return;
    paused_ = false;
    // QCoro starts a task as soon as it is called, so the check runs without being awaited.
    auto checking = check();  // not awaited
    Q_UNUSED(checking);
}

void DayAutoCycleService::hydrate(const QString& employeeUuid)
{
    // Only a canSync that is set and answers false stops the load; an unset one lets it go on.
    if (controller_.services().canSync && !controller_.services().canSync())
        return;
    QWidget* context = controller_.services().currentContext ? controller_.services().currentContext() : nullptr;
    auto loading = dayState_.hydrateFromServer(context, employeeUuid);  // not awaited
    Q_UNUSED(loading);
}

void DayAutoCycleService::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    // A time may have passed while the application was in the background, so coming back checks at
    // once instead of waiting for the timer.
    auto checking = check();
    Q_UNUSED(checking);
}

void DayAutoCycleService::autoToast(const QString& text)
{
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        Utils::showToast(text);
    else
        qDebug().noquote() << "🔕 auto-cycle: app not in foreground, toast skipped: " + text;
}

// Either mark is enough: a session that was started, or already closed, is not started again.
// Without a key there is nothing to compare and the answer is no, and an empty mark never equals a
// key that is present.
QCoro::Task<bool> DayAutoCycleService::thisSessionAlreadyRan(qint64 nowMs) const
{
    const auto key = controller_.currentSessionKey(false);
    Q_UNUSED(nowMs);
    if (!key)
        co_return false;
    co_return key == CashUpDayMarker::lastStartSession() || key == CashUpDayMarker::lastCloseSession();
}

void DayAutoCycleService::arm(qint64 delayMs, const QDateTime& event)
{
    const std::shared_ptr<bool> alive = alive_;
    // Kept beside the timer because armedForMs() reports this value for as long as timer_ is set.
    armedForMs_ = Clock::instance().nowMs() + delayMs;
    timer_ = Clock::instance().startTimer(delayMs, [this, alive] {
        if (!*alive)
            return;
        auto checking = check();
        Q_UNUSED(checking);
    });
    qDebug().noquote() << QStringLiteral("⏰ auto-cycle armed for %1 (in %2 min)").arg(dayTime(event)).arg(delayMs / 60000);
}

QCoro::Task<> DayAutoCycleService::check()
{
    // No await lies between this test and setting busy_, so two checks on the same thread can't
    // both pass. A check turned away here leaves the armed timer as it is.
    if (busy_ || !allowed())
        co_return;
    busy_ = true;
    timer_.reset();
    const std::shared_ptr<bool> alive = alive_;
    try {
        const QTimeZone zone = controller_.services().zone;
        const auto& restaurant = controller_.services().menu.restaurantDetail.get();
        // Both stamps are copied out before the first await, so the rest of this check works with
        // one pair of times even if the restaurant's details change meanwhile.
        const auto startStamp = positive(restaurant.cashupForceOpenTimeStamp);
        const auto closeStamp = positive(restaurant.cashupForceCloseTimeStamp);
        const QString employee = dayState_.resolveEmployeeUuid();
        if ((!startStamp && !closeStamp) || employee.isEmpty()) {
            busy_ = false;
            co_return;
        }
        // One instant serves the whole check; closing, starting and the delay are all judged
        // against it.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), zone);
        // Runs before the local state is read, since it may pull a day from the server into the
        // local table, and openedAt() below must see that day.
        if (startStamp)
            co_await reconcileTodayCycle(employee, now, *startStamp);
        // With the service gone, even busy_ must not be touched, so these exits leave without
        // resetting it.
        if (!*alive)
            co_return;
        auto opening = co_await dayState_.openedAt();
        if (!*alive)
            co_return;
        std::optional<QDateTime> deadline;
        bool changed = false;
        if (opening && closeStamp) {
            deadline = session::resolveDeadline(QDateTime::fromMSecsSinceEpoch(*opening, zone), closeStamp, zone);
            if (deadline && now >= *deadline) {
                qDebug().noquote() << QStringLiteral("⏰ auto-cycle: day opened %1 is past %2")
                                          .arg(dayTime(QDateTime::fromMSecsSinceEpoch(*opening, zone)), dayTime(*deadline));
                const bool closed = co_await closeDay(employee);
                if (!*alive)
                    co_return;
                if (closed) {
                    // Forgetting the opening lets the start step below be considered in this same
                    // check. If the closing was refused, opening and deadline stay and the next
                    // try comes after the minimum delay.
                    opening.reset();
                    deadline.reset();
                    changed = true;
                }
            }
        }
        if (!opening && startStamp) {
            const QDateTime todayStart = session::todayAt(now, *startStamp, zone);
            if (now >= todayStart) {
                const bool ran = co_await thisSessionAlreadyRan(now.toMSecsSinceEpoch());
                // Past today's closing time a start is skipped, or the new day would run into
                // tomorrow's deadline.
                if (!ran && session::withinStartWindow(now, todayStart, closeStamp, zone)) {
                    qDebug().noquote() << "⏰ auto-cycle: starting day for " + dayTime(todayStart);
                    const bool started = co_await startDay(employee);
                    if (!*alive)
                        co_return;
                    if (started) {
                        // Read back from the table, so the deadline follows the stored opening
                        // rather than this check's instant.
                        opening = co_await dayState_.openedAt();
                        if (!*alive)
                            co_return;
                        if (opening)
                            deadline = session::resolveDeadline(QDateTime::fromMSecsSinceEpoch(*opening, zone), closeStamp, zone);
                        changed = true;
                    }
                }
            }
        }
        // A closing and a start in the same check raise the revision once.
        if (changed) {
            revision.set(revision.get() + 1);
            qDebug().noquote() << QStringLiteral("⏰ auto-cycle: day state changed (revision=%1)").arg(revision.get());
        }
        std::optional<QDateTime> next;
        // An open day waits for its deadline; without a close stamp there is none and no timer is
        // armed. With no open day the next start counts: for a start at 08:00, a check at 07:30
        // takes today's and one at 09:00 takes tomorrow's.
        if (opening)
            next = deadline;
        else if (startStamp) {
            const QDateTime todayStart = session::todayAt(now, *startStamp, zone);
            next = todayStart > now ? todayStart : session::todayAt(now.addDays(1), *startStamp, zone);
        }
        if (next) {
            // The extra second puts the timer just past the event, so the comparison with now
            // holds when it fires. An event 20 minutes away gives 1,201,000 ms; a deadline already
            // past gives a negative value, raised to 300,000 ms.
            const qint64 delay = std::max<qint64>(now.msecsTo(*next) + 1000, kMinDelayMs);
            arm(delay, *next);
        }
    } catch (const std::exception& e) {
        if (!*alive)
            co_return;
        reportCycle(e, "DayAutoCycleService.check");
        // After an exception nothing is armed; the next try comes from a return to the foreground,
        // resume or start.
        timer_.reset();
    }
    busy_ = false;
}

// Keeps the till from starting a session that has already begun elsewhere. Local evidence is asked
// first (open day, marks, stored openings) and the server only when none of it settles the matter.
// Failures are reported here, so the check carries on with local knowledge.
QCoro::Task<> DayAutoCycleService::reconcileTodayCycle(QString employeeUuid, QDateTime now, qint64 startStamp)
{
    try {
        if (co_await dayState_.isDayOpen())
            co_return;
        const QTimeZone zone = controller_.services().zone;
        const auto closeStamp = positive(controller_.services().menu.restaurantDetail.get().cashupForceCloseTimeStamp);
        const QDateTime todayStart = session::todayAt(now, startStamp, zone);
        if (co_await thisSessionAlreadyRan(now.toMSecsSinceEpoch()))
            co_return;
        // Reaches back a day because an opening before today's start can share today's deadline.
        // With start 08:00 and close 23:00, a day opened yesterday at 23:30 ends today at 23:00,
        // as today's own session does.
        auto openings = co_await controller_.data().openingsSince(todayStart.addDays(-1).toMSecsSinceEpoch());
        if (!openings)
            throw std::runtime_error(openings.error().message.toStdString());
        for (qint64 opened : *openings)
            if (session::inTodaysWindow(opened, todayStart, closeStamp, zone))
                co_return;
        const auto& services = controller_.services();
        if (!services.canSync || !services.canSync())
            co_return;
        QWidget* context = services.currentContext ? services.currentContext() : nullptr;
        if (!context)
            co_return;
        auto answer = co_await controller_.backOffice().getEmployeeCashUpList(context, employeeUuid);
        if (!answer.status || !answer.data.is_array())
            co_return;
        const auto days = records::cashup::cashUpListModelFromJson(QByteArray::fromStdString(answer.data.dump()));
        const auto snapshot = session::classifyTodayCycle(now, startStamp, days, zone);
        qDebug().noquote() << QStringLiteral("⏰ auto-cycle: today's cycle on the server: ") + session::toString(snapshot);
        if (snapshot.status == session::DayCycleStatus::none || !snapshot.openedAt)
            co_return;
        const QDateTime opened = QDateTime::fromMSecsSinceEpoch(*snapshot.openedAt, zone);
        // The key is worked out from the server's opening time, not from now: opened at 08:10 with
        // a start of 08:00 gives today's 08:00. Marking it before the two cases part blocks a new
        // start for a finished cycle and for a half-finished one.
        const auto key = session::sessionStartFor(opened, startStamp, closeStamp, false, zone);
        CashUpDayMarker::recordStart(key ? std::optional<qint64>(key->toMSecsSinceEpoch()) : std::nullopt, *snapshot.openedAt);
        if (snapshot.status == session::DayCycleStatus::complete) {
            qDebug().noquote() << QStringLiteral("⏰ auto-cycle: today's cycle already ran on the server (opened %1, closed) — no new day")
                                      .arg(dayTime(opened));
            co_return;
        }
        qDebug().noquote() << QStringLiteral("⏰ auto-cycle: server has a half-finished cycle (opened %1, never closed) — "
                                             "pulling it back to close it")
                                  .arg(dayTime(opened));
        // Asked for again because the widget fetched earlier may have gone while the list was
        // loading.
        QWidget* again = services.currentContext ? services.currentContext() : nullptr;
        if (again)
            co_await dayState_.hydrateFromServer(again, employeeUuid);
    } catch (const std::exception& e) {
        reportCycle(e, "DayAutoCycleService._reconcileTodayCycle");
    }
}

// False means the back office refused or no day is open afterwards; a failed local write throws
// and ends up in check's handler.
QCoro::Task<bool> DayAutoCycleService::startDay(QString employeeUuid)
{
    const auto& services = controller_.services();
    QWidget* context = services.currentContext ? services.currentContext() : nullptr;
    const bool online = context && services.canSync && services.canSync();
    const double amount = DayOpeningBalanceConfig::currentAmountOrZero(services.menu.restaurantDetail.get());
    // Taken before the network call, so the stored opening and the start mark carry the same time
    // however long the call takes.
    const qint64 now = Clock::instance().nowMs();
    // The back office goes first, so a refused opening leaves no local row behind. The body takes
    // the amount through onWire, while the local record takes it unconverted along with the
    // subdivision.
    if (online) {
        Json body = Json::object();
        body["dayOpeningBalance"] = cashup_units::onWire(amount, controller_.subdivision());
        const bool taken = co_await controller_.empDayOpening(body, context, employeeUuid);
        if (!taken)
            co_return false;
    }
    data::CashUpDataService::DayInput day;
    day.openedAtMs = now;
    day.openingBalance = amount;
    day.employeeName = services.menu.employeeName.get();
    day.employeeUuid = employeeUuid;
    day.markSyncPending = !online;
    day.subdivision = controller_.subdivision();
    auto stored = co_await controller_.data().insertCashUpRecord(day, QStringLiteral("insert"));
    if (!stored)
        throw std::runtime_error(stored.error().message.toStdString());
    const bool open = co_await dayState_.isDayOpen();
    if (open) {
        CashUpDayMarker::recordStart(controller_.currentSessionKey(false), now);
        const QString name = services.menu.employeeName.get();
        // Logs the opening time the table holds, and falls back to this call's time if it can't be
        // read.
        const qint64 openedAt = (co_await dayState_.openedAt()).value_or(now);
        auto logging = controller_.log().logAutoOpenDay(openedAt, name, employeeUuid);
        co_await std::move(logging);
        autoToast(QStringLiteral("Your day was opened automatically by the system."));
    }
    co_return open;
}

// False means the closing was refused or a day is still open; check then keeps the old deadline
// and tries again later.
QCoro::Task<bool> DayAutoCycleService::closeDay(QString employeeUuid)
{
    const auto& services = controller_.services();
    // Read before closing, because the uuid, opening time and employee name are needed afterwards,
    // when the row no longer counts as open.
    auto row = co_await controller_.data().openDayRow();
    if (!row)
        throw std::runtime_error(row.error().message.toStdString());
    QWidget* context = services.currentContext ? services.currentContext() : nullptr;
    // The body is built from the row, so without one the closing takes the local branch even when
    // the till is online.
    const bool online = context && *row && services.canSync && services.canSync();
    // Both must finish before the three figures are read from the controller below.
    co_await controller_.resolveCashRoundOff(std::nullopt);
    co_await controller_.resolveTips(std::nullopt, std::nullopt);
    const double roundOff = controller_.cashRoundOff.get();
    const double cashTip = controller_.cashTip.get();
    const double cardTip = controller_.cardTip.get();
    const qint64 now = Clock::instance().nowMs();
    if (online) {
        auto json = co_await controller_.data().mapCashUpRowToJson(**row, controller_.subdivision());
        if (!json)
            throw std::runtime_error(json.error().message.toStdString());
        Json body = *json;
        // These entries replace whatever the row's mapping gave under the same names.
        body["closingBalanceMatched"] = false;
        body["remark"] = "Auto closed by system";
        body["dayClosingAtTimeStamp"] = now;
        body["dayClosing"] = true;
        body["cashOrderRoundOffAmount"] = cashup_units::onWire(roundOff, controller_.subdivision());
        body["cashTipCount"] = cashup_units::onWire(cashTip, controller_.subdivision());
        body["cardTipCount"] = cashup_units::onWire(cardTip, controller_.subdivision());
        const bool taken = co_await controller_.empDayClosing(body, context, employeeUuid, true, false);
        if (!taken)
            co_return false;
    } else {
        auto closed = co_await controller_.data().markDayClosedBySystem(cardTip, roundOff, cashTip, now, controller_.deviceId());
        if (!closed)
            throw std::runtime_error(closed.error().message.toStdString());
    }
    const bool stillOpen = co_await dayState_.isDayOpen();
    if (!stillOpen) {
        std::optional<qint64> openedAt;
        if (*row) {
            bool ok = false;
            const qint64 ms = (*row)->value(QStringLiteral("dayOpeningAt")).toString().toLongLong(&ok);
            // An unreadable opening time stays empty instead of becoming 0, which toLongLong
            // returns on failure.
            if (ok)
                openedAt = ms;
        }
        CashUpDayMarker::recordClose(openedAt, controller_.currentSessionKey(true), now);
        const QString dayUuid = *row ? (*row)->value(QStringLiteral("uuid")).toString() : QString();
        // Whose day it was: the closed row's employee, not whoever is signed in now.
        const QString name = *row ? (*row)->value(QStringLiteral("employeeName")).toString() : QString();
        auto logging = controller_.log().logAutoCloseDay(dayUuid, now, openedAt, name, employeeUuid);
        co_await std::move(logging);
        autoToast(QStringLiteral("Your day was closed automatically by the system."));
    }
    co_return !stillOpen;
}

}  // namespace tabrune::cashup
