#pragma once
// Daily sessions of the trading day and the marks that keep one session from opening twice.
//
// The back office sets two times of day: the force-open time starts a trading day, the
// force-close time ends it. Only the hour and minute of each stamp count, read in the till's
// local time zone. A daily session begins at a force-open time; its start in milliseconds is the
// session key. Days follow the local calendar: "the next day at 09:00" is 09:00 on the next
// date, which is 23 or 25 hours away across a clock change.
//
// CashUpDayMarker keeps five marks in the preferences store: the last start and close of a day
// on this device and their sessions.

#include "domain/entities/cashup/cash_up_list_model.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace tabrune::cashup {

namespace session {

// The date of `now` at the hour and minute of `stamp` (seconds 0), in `zone`.
QDateTime todayAt(const QDateTime& now, qint64 stamp, const QTimeZone& zone);
// The first force-close time strictly after `opening`; none without a close stamp (below 1).
std::optional<QDateTime> resolveDeadline(const QDateTime& opening, std::optional<qint64> closeStamp, const QTimeZone& zone);
// The start of the session that is current at `now`; none without a start stamp (above 0).
std::optional<QDateTime> sessionStartFor(const QDateTime& now, std::optional<qint64> startStamp,
                                         std::optional<qint64> closeStamp, bool forClose, const QTimeZone& zone);
// A start at `now` still belongs to the day that began at `todayStart`.
bool withinStartWindow(const QDateTime& now, const QDateTime& todayStart, std::optional<qint64> closeStamp,
                       const QTimeZone& zone);
// An opening at `openedMs` falls in the day that began at `todayStart`.
bool inTodaysWindow(std::optional<qint64> openedMs, const QDateTime& todayStart, std::optional<qint64> closeStamp,
                    const QTimeZone& zone);
std::optional<qint64> sessionKey(qint64 nowMs, std::optional<qint64> startStamp, std::optional<qint64> closeStamp,
                                 bool forClose, const QTimeZone& zone);

enum class DayCycleStatus { none, open, complete };
// "DayCycleStatus.open"
QString toString(DayCycleStatus status);
struct DayCycleSnapshot {
    DayCycleStatus status = DayCycleStatus::none;
    std::optional<qint64> openedAt;
};
// "DayCycleSnapshot(DayCycleStatus.open, openedAt=1735430400000)", "openedAt=null" without one.
QString toString(const DayCycleSnapshot& snapshot);
// Today's cycle as the back office's list of days shows it.
DayCycleSnapshot classifyTodayCycle(const QDateTime& now, std::optional<qint64> startStamp,
                                    const std::vector<records::cashup::CashUpListModel>& days, const QTimeZone& zone);

}  // namespace session

class CashUpDayMarker {
public:
    static constexpr const char* kStart = "cashup_last_start_device";
    static constexpr const char* kStartSession = "cashup_last_start_session_device";
    static constexpr const char* kCloseAt = "cashup_last_close_at_device";
    static constexpr const char* kClosedDayOpenedAt = "cashup_last_closed_day_opened_at_device";
    static constexpr const char* kCloseSession = "cashup_last_close_session_device";
    static constexpr const char* kMigrated = "cashup_marks_device_scoped";

    // Every access first moves the marks of the older per-suffix form (once).
    static void recordStart(std::optional<qint64> sessionKey, qint64 atMillis);
    // A close time of 0 or less: now. An opening time of none or 0 keeps the mark it had.
    static void recordClose(std::optional<qint64> closedDayOpenedAt, std::optional<qint64> sessionKey, qint64 closedAtMillis);
    static std::optional<qint64> lastClosedDayOpenedAt();
    static std::optional<qint64> lastCloseSession();
    static std::optional<qint64> lastStartSession();

private:
    static void migrate();
    static std::optional<qint64> readInt(const char* key);
};

}  // namespace tabrune::cashup
