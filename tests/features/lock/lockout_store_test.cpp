/*
 * Checks that a lockout state comes back unchanged once the settings are reloaded from their file,
 * and that values outside the allowed range are forced into bounds on load.
 */
#include "core/network/network_fixture.h"

#include "features/lock/lockout_store.h"

using namespace tabrune;

namespace {

class LockoutStoreTest : public NetworkFixture {};

TEST_F(LockoutStoreTest, TheLadderSurvivesARestartOfTheSettings)
{
    const qint64 now = clock.nowMs();
    QCoro::waitFor(LockoutStore::save({2, 1, now + 45'000}));
    // Dropping the settings and reading them again from preferences.ini makes the load below
    // depend on what reached the file.
    SharedPref::unload();
    QCoro::waitFor(SharedPref::warmUp(dir.filePath(QStringLiteral("preferences.ini"))));
    EXPECT_EQ(QCoro::waitFor(LockoutStore::load(now)), (LockoutState{2, 1, now + 45'000}));
    // Once the end has passed, only the counts remain.
    EXPECT_EQ(QCoro::waitFor(LockoutStore::load(now + 45'000)), (LockoutState{2, 1, 0}));
    QCoro::waitFor(LockoutStore::clear());
    EXPECT_EQ(QCoro::waitFor(LockoutStore::load(now)), LockoutState{});
}

TEST_F(LockoutStoreTest, StoredValuesOutsideTheLadderAreMadeSane)
{
    const qint64 now = clock.nowMs();
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::lockCodeWrongAttempts(), qint64(-4)));
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::lockCodeLockoutCount(), qint64(99)));
    // A day ahead is longer than the longest lockout, so load cuts the end to now +
    // kLongestLockoutMs; likewise -4 is raised to 0 and 99 lowered to 2.
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::lockCodeBlockedUntil(), now + 86'400'000));  // clock set back
    const LockoutState state = QCoro::waitFor(LockoutStore::load(now));
    EXPECT_EQ(state.wrongAttempts, 0);
    EXPECT_EQ(state.lockoutCount, 2);
    EXPECT_EQ(state.blockedUntilMs, now + LockoutStore::kLongestLockoutMs);
}

}  // namespace
