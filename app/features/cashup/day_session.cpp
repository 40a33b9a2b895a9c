/*
 * Works out which session an instant belongs to, from stamps that count only for their time of
 * day, and keeps the marks of the last start and close in the preferences. resolveDeadline gives
 * the first closing time after an instant; the window tests compare two instants by that deadline,
 * so a session running past midnight needs no case of its own. A session's key is its start in
 * milliseconds, which the marks store for later comparison. Reading or writing a mark first runs
 * migrate, which gathers suffixed marks under the device's keys.
 */
#include "features/cashup/day_session.h"

#include "core/settings/shared_pref.h"
#include "core/time/clock.h"

#include <QDebug>
#include <QSettings>

namespace tabrune::cashup {

namespace session {

namespace {

// Date and seconds are dropped: a stamp of any day at 08:00:45 gives 08:00.
QTime timeOfStamp(qint64 stamp, const QTimeZone& zone)
{
    const QTime t = QDateTime::fromMSecsSinceEpoch(stamp, zone).time();
    return QTime(t.hour(), t.minute());
}

// The local date `date` at the stamp's time of day (a time inside a spring-forward gap moves
// past the gap, as the clock on the wall does).
QDateTime at(QDate date, qint64 stamp, const QTimeZone& zone)
{
    return QDateTime(date, timeOfStamp(stamp, zone), zone);
}

}  // namespace

// The date is taken in the given zone, not in that of `now`: 22:30 UTC is already 00:30 of the
// next day at UTC+2, and "today" is then that next day.
QDateTime todayAt(const QDateTime& now, qint64 stamp, const QTimeZone& zone)
{
    return at(now.toTimeZone(zone).date(), stamp, zone);
}

// With a close at 03:00, a day opened on the 5th at 18:00 ends on the 6th at 03:00, and so does
// one opened on the 6th at 01:00.
std::optional<QDateTime> resolveDeadline(const QDateTime& opening, std::optional<qint64> closeStamp, const QTimeZone& zone)
{
    if (!closeStamp || *closeStamp < 1)
        return std::nullopt;
    const QDate date = opening.toTimeZone(zone).date();
    const QDateTime sameDay = at(date, *closeStamp, zone);
    // Strictly later: a day opened exactly at the closing time runs until the next day's close
    // instead of ending at once.
    if (sameDay > opening)
        return sameDay;
    return at(date.addDays(1), *closeStamp, zone);
}

// With start 18:00 and close 03:00, 01:00 on the 6th still belongs to the session of the 5th. At
// 10:00 that session is over: an opening then counts for the 6th at 18:00, while a closing
// (`forClose`) still counts for the 5th, the session it ends.
std::optional<QDateTime> sessionStartFor(const QDateTime& now, std::optional<qint64> startStamp,
                                         std::optional<qint64> closeStamp, bool forClose, const QTimeZone& zone)
{
    if (!startStamp || *startStamp <= 0)
        return std::nullopt;
    const QDateTime today = todayAt(now, *startStamp, zone);
    if (now >= today)
        return today;
    const QDateTime previous = at(now.toTimeZone(zone).date().addDays(-1), *startStamp, zone);
    if (forClose)
        return previous;
    // Without a close stamp there is no deadline, so an opening before today's start goes to
    // today's session.
    const auto deadline = resolveDeadline(previous, closeStamp, zone);
    if (deadline && now < *deadline)
        return previous;
    return today;
}

bool withinStartWindow(const QDateTime& now, const QDateTime& todayStart, std::optional<qint64> closeStamp,
                       const QTimeZone& zone)
{
    if (!closeStamp || *closeStamp <= 0)
        return true;
    // Equal deadlines mean no closing time lies between the start and now. With start 08:00 and
    // close 23:00, 22:00 shares today's 23:00 and passes; 23:30 already belongs to tomorrow's
    // 23:00 and fails.
    const auto ofNow = resolveDeadline(now, closeStamp, zone);
    const auto ofStart = resolveDeadline(todayStart, closeStamp, zone);
    if (!ofNow || !ofStart)
        return true;
    if (*ofNow == *ofStart)
        return true;
    qDebug().noquote() << QStringLiteral("⏰ auto-cycle: start skipped — %1 is past this day's close (%2); next start is tomorrow")
                              .arg(now.toString(Qt::ISODate), ofStart->toString(Qt::ISODate));
    return false;
}

// With a close stamp, an opening before today's start can count too: for start 08:00 and close
// 23:00, 07:30 today does and 22:00 yesterday does not. Without one, only openings from today's
// start on count.
bool inTodaysWindow(std::optional<qint64> openedMs, const QDateTime& todayStart, std::optional<qint64> closeStamp,
                    const QTimeZone& zone)
{
    if (!openedMs || *openedMs <= 0)
        return false;
    const QDateTime opened = QDateTime::fromMSecsSinceEpoch(*openedMs, zone);
    if (!closeStamp || *closeStamp < 1)
        return opened >= todayStart;
    const auto a = resolveDeadline(opened, closeStamp, zone);
    const auto b = resolveDeadline(todayStart, closeStamp, zone);
    return a && b && *a == *b;
}

// Instants of one session give the same key, so equality is enough to recognise it: with a start
// at 08:00, 08:05 and 14:00 both give today's 08:00.
std::optional<qint64> sessionKey(qint64 nowMs, std::optional<qint64> startStamp, std::optional<qint64> closeStamp,
                                 bool forClose, const QTimeZone& zone)
{
    const auto start = sessionStartFor(QDateTime::fromMSecsSinceEpoch(nowMs, zone), startStamp, closeStamp, forClose, zone);
    if (!start)
        return std::nullopt;
    return start->toMSecsSinceEpoch();
}

QString toString(DayCycleStatus status)
{
    // Indexed by the enum's value, so the names must stay in the enum's order.
    static const char* const names[] = {"none", "open", "complete"};
    return QStringLiteral("DayCycleStatus.") + QLatin1String(names[static_cast<int>(status)]);
}

QString toString(const DayCycleSnapshot& snapshot)
{
    return QStringLiteral("DayCycleSnapshot(%1, openedAt=%2)")
        .arg(toString(snapshot.status), snapshot.openedAt ? QString::number(*snapshot.openedAt) : QStringLiteral("null"));
}

// The latest opening from today's start on decides; of equal ones the first in the list stays.
// Days without an opening time are passed over, and with no candidate the status is none.
DayCycleSnapshot classifyTodayCycle(const QDateTime& now, std::optional<qint64> startStamp,
                                    const std::vector<records::cashup::CashUpListModel>& days, const QTimeZone& zone)
{
    if (!startStamp || *startStamp <= 0)
        return {};
    const qint64 todayStart = todayAt(now, *startStamp, zone).toMSecsSinceEpoch();
    const records::cashup::CashUpListModel* best = nullptr;
    for (const auto& day : days) {
        if (!day.dayOpeningAtTimeStamp || *day.dayOpeningAtTimeStamp < todayStart)
            continue;
        if (best && *day.dayOpeningAtTimeStamp <= *best->dayOpeningAtTimeStamp)
            continue;
        best = &day;
    }
    if (!best)
        return {};
    // Either sign is enough: the closing flag, or a closing time above 0.
    const bool closed = best->dayClosing.value_or(false) || best->dayClosingAtTimeStamp.value_or(0) > 0;
    return {closed ? DayCycleStatus::complete : DayCycleStatus::open, best->dayOpeningAtTimeStamp};
}

}  // namespace session

namespace {

QSettings* markStore() { return SharedPref::preferences(); }

// No store, no such key and an unreadable value all give empty, so a 0 returned here was really
// stored.
std::optional<qint64> wholeValue(QSettings* p, const QString& key)
{
    if (!p || !p->contains(key))
        return std::nullopt;
    bool ok = false;
    const qint64 n = p->value(key).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

}  // namespace

void CashUpDayMarker::migrate()
{
    QSettings* p = markStore();
    // Without a store nothing is flagged as migrated, so a later call tries again.
    if (!p || p->value(QString::fromLatin1(kMigrated)).toBool())
        return;
    QString startSuffix, closeSuffix;
    qint64 bestStart = 0, bestClose = 0;
    const QString startPrefix = QStringLiteral("cashup_last_start_");
    const QString closePrefix = QStringLiteral("cashup_last_close_at_");
    for (const QString& key : p->allKeys()) {
        // The start prefix also matches the session keys, whose values would otherwise compete as
        // start times.
        if (key.startsWith(QLatin1String("cashup_last_start_session_")) ||
            key.startsWith(QLatin1String("cashup_last_close_session_")))
            continue;
        for (auto [prefix, best, suffix] : {std::tuple{&startPrefix, &bestStart, &startSuffix},
                                            std::tuple{&closePrefix, &bestClose, &closeSuffix}}) {
            if (!key.startsWith(*prefix))
                continue;
            const QString rest = key.mid(prefix->size());
            if (rest == QLatin1String("device"))
                continue;
            const qint64 value = wholeValue(p, key).value_or(0);
            // The latest time wins for start and close separately, so the two may come from
            // different suffixes. Values of 0 or below never win.
            if (value > *best) {
                *best = value;
                *suffix = rest;
            }
        }
    }
    // A mark already under the device's key is not overwritten. The session is taken from the
    // winning suffix, so it belongs to the same start.
    if (!startSuffix.isEmpty() && !p->contains(QString::fromLatin1(kStart))) {
        p->setValue(QString::fromLatin1(kStart), bestStart);
        if (auto s = wholeValue(p, QStringLiteral("cashup_last_start_session_") + startSuffix); s && *s > 0)
            p->setValue(QString::fromLatin1(kStartSession), *s);
    }
    if (!closeSuffix.isEmpty() && !p->contains(QString::fromLatin1(kCloseAt))) {
        p->setValue(QString::fromLatin1(kCloseAt), bestClose);
        if (auto s = wholeValue(p, QStringLiteral("cashup_last_closed_day_opened_at_") + closeSuffix); s && *s > 0)
            p->setValue(QString::fromLatin1(kClosedDayOpenedAt), *s);
        if (auto s = wholeValue(p, QStringLiteral("cashup_last_close_session_") + closeSuffix); s && *s > 0)
            p->setValue(QString::fromLatin1(kCloseSession), *s);
    }
    // Set last, and even when nothing was found, so the scan of all keys isn't repeated.
    p->setValue(QString::fromLatin1(kMigrated), true);
    p->sync();
    qDebug().noquote() << QStringLiteral("📌 cash-up: marks moved to the device (start from %1, close from %2)")
                              .arg(startSuffix, closeSuffix);
}

std::optional<qint64> CashUpDayMarker::readInt(const char* key)
{
    migrate();
    return wholeValue(markStore(), QString::fromLatin1(key));
}

void CashUpDayMarker::recordStart(std::optional<qint64> sessionKey, qint64 atMillis)
{
    migrate();
    QSettings* p = markStore();
    if (!p) {
        qDebug().noquote() << "📌 cash-up: could not mark day start — the preferences are not loaded";
        return;
    }
    p->setValue(QString::fromLatin1(kStart), atMillis);
    // Without a usable key the old one is removed, or the new start would stand beside an earlier
    // day's session.
    if (sessionKey && *sessionKey > 0)
        p->setValue(QString::fromLatin1(kStartSession), *sessionKey);
    else
        p->remove(QString::fromLatin1(kStartSession));
    p->sync();
    qDebug().noquote() << QStringLiteral("📌 cash-up: day start marked at %1 (session %2)")
                              .arg(atMillis)
                              .arg(sessionKey ? QString::number(*sessionKey) : QStringLiteral("none"));
}

void CashUpDayMarker::recordClose(std::optional<qint64> closedDayOpenedAt, std::optional<qint64> sessionKey,
                                  qint64 closedAtMillis)
{
    migrate();
    QSettings* p = markStore();
    if (!p) {
        qDebug().noquote() << "📌 cash-up: could not mark day close — the preferences are not loaded";
        return;
    }
    // A closing time of 0 or below is replaced by the present time.
    if (closedAtMillis <= 0)
        closedAtMillis = Clock::instance().nowMs();
    p->setValue(QString::fromLatin1(kCloseAt), closedAtMillis);
    // Without a usable opening time the earlier mark stays, whereas a missing session key below
    // clears its mark.
    if (closedDayOpenedAt && *closedDayOpenedAt > 0)
        p->setValue(QString::fromLatin1(kClosedDayOpenedAt), *closedDayOpenedAt);
    if (sessionKey && *sessionKey > 0)
        p->setValue(QString::fromLatin1(kCloseSession), *sessionKey);
    else
        p->remove(QString::fromLatin1(kCloseSession));
    p->sync();
    qDebug().noquote() << QStringLiteral("📌 cash-up: day close marked (closed at %1, day opened at %2)")
                              .arg(closedAtMillis)
                              .arg(closedDayOpenedAt ? QString::number(*closedDayOpenedAt) : QStringLiteral("none"));
}

std::optional<qint64> CashUpDayMarker::lastClosedDayOpenedAt() { return readInt(kClosedDayOpenedAt); }
std::optional<qint64> CashUpDayMarker::lastCloseSession() { return readInt(kCloseSession); }
std::optional<qint64> CashUpDayMarker::lastStartSession() { return readInt(kStartSession); }

}  // namespace tabrune::cashup
