/*
 * Reads and writes the ladder's three settings; while the settings are not warm, load() gives the
 * empty state and save() writes nothing.
 */
#include "features/lock/lockout_store.h"

#include "core/errors/app_errors.h"
#include "core/settings/shared_pref.h"

#include <algorithm>

namespace tabrune {

QCoro::Task<LockoutState> LockoutStore::load(qint64 nowMs)
{
    LockoutState state;
    if (!SharedPref::isWarm())
        co_return state;
    const auto wrong = co_await SharedPref::getSharedData(SharedPref::lockCodeWrongAttempts());
    const auto count = co_await SharedPref::getSharedData(SharedPref::lockCodeLockoutCount());
    const auto until = co_await SharedPref::getSharedData(SharedPref::lockCodeBlockedUntil());
    if (!wrong.ok() || !count.ok() || !until.ok())
        co_return state;
    // Two is the highest count that still waits for another code. A 3 saved just before the logout
    // comes back as 2, so after a restart one more wrong code makes it 3 again.
    state.wrongAttempts = static_cast<int>(std::clamp<qint64>(wrong.value, 0, 2));
    state.lockoutCount = static_cast<int>(std::clamp<qint64>(count.value, 0, 2));
    // An end stored five minutes ahead becomes nowMs + 61,000, and one equal to nowMs counts as
    // past.
    if (until.value > nowMs)
        state.blockedUntilMs = std::min(until.value, nowMs + kLongestLockoutMs);
    co_return state;
}

QCoro::Task<> LockoutStore::save(LockoutState state)
{
    if (!SharedPref::isWarm())
        co_return;
    const PrefResult a = co_await SharedPref::setSharedData(SharedPref::lockCodeWrongAttempts(), qint64(state.wrongAttempts));
    const PrefResult b = co_await SharedPref::setSharedData(SharedPref::lockCodeLockoutCount(), qint64(state.lockoutCount));
    const PrefResult c = co_await SharedPref::setSharedData(SharedPref::lockCodeBlockedUntil(), state.blockedUntilMs);
    // All three writes are tried even if one fails, but only the first failure is reported.
    for (const PrefResult& r : {a, b, c})
        if (!r.ok) {
            AppErrors::report(r.error, {}, QStringLiteral("LockoutStore.save"), ErrorSeverity::recoverable);
            break;
        }
}

}  // namespace tabrune
