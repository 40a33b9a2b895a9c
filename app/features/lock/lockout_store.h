#pragma once
// The lock-code ladder kept in the settings store, so that restarting the till neither ends a
// running lock-out nor forgets wrong codes: the wrong codes of the current series, the number
// of lock-outs since the last match and the wall-clock end of the running lock-out.

#include <QCoro/QCoroTask>

namespace tabrune {

struct LockoutState {
    int wrongAttempts = 0;
    int lockoutCount = 0;
    qint64 blockedUntilMs = 0;  // ms since the epoch; 0: no lock-out running

    bool operator==(const LockoutState&) const = default;
};

class LockoutStore {
public:
    // The longest lock-out of the ladder; a stored end further ahead (the clock was set back,
    // or the file was edited) is cut to it.
    static constexpr qint64 kLongestLockoutMs = 61'000;

    // The stored state, made sane against `nowMs`: counts within the ladder, an end in the
    // past dropped. A failed read gives the empty state.
    static QCoro::Task<LockoutState> load(qint64 nowMs);
    // Writes all three values; failures are reported, never thrown.
    static QCoro::Task<> save(LockoutState state);
    static QCoro::Task<> clear() { return save({}); }
};

}  // namespace tabrune
