#pragma once
// The trading day's state and its automatic cycle.
//
// DayStateService answers whether a day is open and since when; its first question of a run of
// the till removes duplicate open rows left by earlier tills (once per process).
//
// DayAutoCycleService opens and closes the day at the restaurant's force-open and force-close
// times, on the injected clock: one re-armed timer (never sooner than 300 s), the application
// coming back to the foreground, and `check` on demand. Online an opening or closing goes
// through the back office first; offline it is kept locally and marked for upload. A daily
// session that already ran (a start or close mark holds its key) never opens again by itself.
// It rests while a sign-in screen shows (pause/resume) and stops at logout.

#include "core/reactive/observable.h"
#include "core/time/clock.h"
#include "features/cashup/cash_up_controller.h"
#include "features/lock/sign_in_day_cycle.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

namespace tabrune::cashup {

// Tells the callers that wait for the run's one repair of duplicate open rows that it is over.
class RepairFinished : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

class DayStateService {
public:
    explicit DayStateService(CashUpController& controller) : controller_(controller) {}

    QCoro::Task<bool> isDayOpen();
    QCoro::Task<std::optional<qint64>> openedAt();
    // Removes duplicate open rows; runs once per process: a call while it runs waits for it,
    // later calls return at once.
    QCoro::Task<> repairDuplicateOpenRows();
    // Loads the employee's open day from the back office into the local table.
    QCoro::Task<> hydrateFromServer(QWidget* context, QString employeeUuid);
    QString resolveEmployeeUuid() const;

private:
    enum class Repair { notStarted, running, done };
    CashUpController& controller_;
    Repair repair_ = Repair::notStarted;
    RepairFinished repairFinished_;
};

class DayAutoCycleService : public QObject, public SignInDayCycle {
    Q_OBJECT
public:
    static constexpr qint64 kMinDelayMs = 300'000;

    DayAutoCycleService(CashUpController& controller, DayStateService& dayState);
    ~DayAutoCycleService() override;

    // Raised by one each time a check opens or closes a day.
    Observable<int> revision{0};

    QCoro::Task<> start();
    void stop() override;
    void pause() override;
    void resume() override;
    void hydrate(const QString& employeeUuid) override;
    QCoro::Task<> check();

    bool isStarted() const { return started_; }
    bool isPaused() const { return paused_; }
    bool isBusy() const { return busy_; }
    bool hasTimer() const { return timer_ != nullptr; }
    // When the armed timer fires (ms since the epoch), none without one.
    std::optional<qint64> armedForMs() const { return timer_ ? std::optional<qint64>(armedForMs_) : std::nullopt; }

private:
    bool allowed() const;
    QCoro::Task<> reconcileTodayCycle(QString employeeUuid, QDateTime now, qint64 startStamp);
    QCoro::Task<bool> thisSessionAlreadyRan(qint64 nowMs) const;
    QCoro::Task<bool> startDay(QString employeeUuid);
    QCoro::Task<bool> closeDay(QString employeeUuid);
    void arm(qint64 delayMs, const QDateTime& event);
    void onApplicationStateChanged(Qt::ApplicationState state);
    static void autoToast(const QString& text);

    CashUpController& controller_;
    DayStateService& dayState_;
    bool started_ = false;
    bool paused_ = false;
    bool busy_ = false;
    std::unique_ptr<ClockTimer> timer_;
    qint64 armedForMs_ = 0;
    QMetaObject::Connection lifecycle_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::cashup
