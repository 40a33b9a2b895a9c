// The shared sync controller and its stored menu-update flag.
#include "core/network/network_fixture.h"
#include "features/store_data_sync/sync_controller.h"

using namespace tabrune;

namespace {

// Checks that the controller's menu-update flag and its copy in SharedPref change together. Each
// test starts with the preferences loaded again, and the observer adds the key of each write to
// writes, so a test can tell a skipped write from one that stored the same value again.
class SyncControllerTest : public NetworkFixture {
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        // The store loaded again, with an observer that notes every write.
        SharedPref::unload();
        QCoro::waitFor(SharedPref::warmUp(dir.filePath(QStringLiteral("preferences.ini")), [this](QString key) -> QCoro::Task<> {
            writes << key;
            co_return;
        }));
    }
    QStringList writes;
};

TEST_F(SyncControllerTest, AStoredPendingFlagIsRestoredWhenTheControllerIsBuilt)
{
    QCoro::waitFor(SharedPref::setSharedData(SharedPref::menuSyncPending(), true));
    const std::unique_ptr<SyncController> built = SyncController::restored();
    SyncController& controller = *built;
    // The stored value may arrive after restored() has returned, so the flag is waited for instead
    // of read at once.
    ASSERT_TRUE(test::waitUntil([&] { return controller.menuSyncPending.get(); }));
    EXPECT_TRUE(controller.isSyncing.get());
}

TEST_F(SyncControllerTest, ClearingAFlagThatIsNotSetWritesNothing)
{
    const std::unique_ptr<SyncController> built = SyncController::restored();
    SyncController& controller = *built;
    // The restore is finished and the noted keys dropped first, so that whatever writes holds
    // afterwards comes from the clear alone.
    QCoro::waitFor(controller.restoreMenuSyncPending());
    writes.clear();
    QCoro::waitFor(controller.clearMenuSyncPending());
    EXPECT_TRUE(writes.isEmpty());

    QCoro::waitFor(controller.markMenuSyncPending());
    EXPECT_TRUE(controller.menuSyncPending.get());
    EXPECT_EQ(writes, QStringList{QStringLiteral("menuSyncPending")});
    EXPECT_TRUE(QCoro::waitFor(SharedPref::getSharedData(SharedPref::menuSyncPending())).value);

    QCoro::waitFor(controller.clearMenuSyncPending());
    EXPECT_FALSE(controller.menuSyncPending.get());
    EXPECT_FALSE(QCoro::waitFor(SharedPref::getSharedData(SharedPref::menuSyncPending())).value);
}

}  // namespace
