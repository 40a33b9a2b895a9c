// The finished-orders and foreign-customers memos: what they keep, for how long, and what
// survives a restart (a fresh read of the settings store).

#include "core/settings/shared_pref.h"
#include "features/till_sync/till_sync_memos.h"
#include "support/manual_clock.h"
#include "support/temp_home.h"

#include <QCoro/QCoroTask>
#include <QSettings>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::till_sync;

namespace {

// Each test writes through the memos' static calls, drops their memory with restart(), then reads
// again, so what it checks afterwards comes from the text in the settings store. The memos and the
// preferences are shared by the whole process, so the fixture resets them around each test and
// gives each one its own settings file. Time comes from a manual clock that the tests advance
// themselves, which lets them compare ages and stored times to the millisecond.
constexpr qint64 kHour = 3'600'000;

class MemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
        QCoro::waitFor(SharedPref::warmUp(home.filePath(QStringLiteral("prefs.ini"))));
        // An earlier test's entries could still be in memory, and a loaded memo would not read
        // this test's store.
        FinishedOrdersMemo::unload();
        ForeignCustomersMemo::unload();
    }
    void TearDown() override
    {
        FinishedOrdersMemo::unload();
        ForeignCustomersMemo::unload();
        // This runs before the fixture's members are destroyed, so the preferences let go of their
        // file while the temporary home still exists.
        SharedPref::unload();
    }
    // A restart: memory forgotten, the next use reads the settings store.
    static void restart()
    {
        // Unloading leaves the stored text alone. clear() differs: it empties the text too.
        FinishedOrdersMemo::unload();
        ForeignCustomersMemo::unload();
    }
    static void store(const char* key, const QString& text) { SharedPref::preferences()->setValue(QLatin1String(key), text); }
    static QString stored(const char* key) { return SharedPref::preferences()->value(QLatin1String(key)).toString(); }

    test::TempHome home;
    test::ManualClock clock;
};

TEST_F(MemoTest, TheEarliestFinishTimeStaysWhileTheStatusFollowsTheLatestCall)
{
    const qint64 t1 = clock.nowMs() - kHour;
    ASSERT_TRUE(FinishedOrdersMemo::remember(QStringLiteral("L-1"), QStringLiteral("Delivered"), t1));
    // Ten seconds later than t1, so the new status is taken but the time stays at t1.
    ASSERT_TRUE(FinishedOrdersMemo::remember(QStringLiteral("L-1"), QStringLiteral("CancelByPos"), t1 + 10'000));
    restart();
    const auto entry = FinishedOrdersMemo::lookup(QStringLiteral("L-1"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (FinishedOrder{QStringLiteral("L-1"), QStringLiteral("CancelByPos"), t1}));
    // A later call with an earlier time moves the time back.
    FinishedOrdersMemo::remember(QStringLiteral("L-1"), QStringLiteral("Delivered"), t1 - 5);
    EXPECT_EQ(FinishedOrdersMemo::lookup(QStringLiteral("L-1"))->at, t1 - 5);
    // The list carries the id inside each entry, while the stored text is an object keyed by id.
    EXPECT_EQ(FinishedOrdersMemo::all(),
              nlohmann::ordered_json::array({{{"localOrderId", "L-1"}, {"status", "Delivered"}, {"at", t1 - 5}}}));
}

TEST_F(MemoTest, ManyFinishesAreTakenByTheSameRulesAndSurviveARestart)
{
    const qint64 t1 = clock.nowMs() - kHour;
    ASSERT_TRUE(FinishedOrdersMemo::remember(QStringLiteral("L-1"), QStringLiteral("Delivered"), t1));
    // L-1 is already known with an earlier time, so only its status may change. L-3 is past the
    // 48-hour limit and the last entry has no id, so neither is kept.
    std::vector<FinishedOrder> finishes{{QStringLiteral("L-1"), QStringLiteral("CancelByPos"), t1 + 10'000},
                                        {QStringLiteral("L-2"), QStringLiteral("Delivered"), 0},  // no time: now
                                        {QStringLiteral("L-3"), QStringLiteral("Delivered"), clock.nowMs() - 49 * kHour},
                                        {QString(), QStringLiteral("Delivered"), t1}};
    for (int i = 0; i < 3000; ++i)
        finishes.push_back({QStringLiteral("M-%1").arg(i), QStringLiteral("Delivered"), t1 + i});
    // The call succeeds even though two of its entries are not kept.
    ASSERT_TRUE(FinishedOrdersMemo::rememberAll(finishes));
    // Taken again, one by one: nothing changes.
    for (const FinishedOrder& f : finishes) {
        // Skips the entry without an id and L-2, which has no time of its own. L-3 does go
        // through: remember() returns true for it although it is too old to keep.
        if (!f.localOrderId.isEmpty() && f.at >= 1) {
            ASSERT_TRUE(FinishedOrdersMemo::remember(f.localOrderId, f.status, f.at));
        }
    }
    restart();
    EXPECT_EQ(*FinishedOrdersMemo::lookup(QStringLiteral("L-1")), (FinishedOrder{QStringLiteral("L-1"), QStringLiteral("CancelByPos"), t1}));
    EXPECT_EQ(FinishedOrdersMemo::lookup(QStringLiteral("L-2"))->at, clock.nowMs());
    EXPECT_FALSE(FinishedOrdersMemo::lookup(QStringLiteral("L-3")));
    // L-1, L-2 and the 3000 M entries.
    EXPECT_EQ(FinishedOrdersMemo::all().size(), 3002u);
    EXPECT_EQ(FinishedOrdersMemo::lookup(QStringLiteral("M-2999"))->at, t1 + 2999);
}

TEST_F(MemoTest, WhatTheFinishedMemoRecords)
{
    struct Case {
        const char* id;
        std::optional<qint64> agoMs;  // none: no time given (now)
        bool kept;
    };
    const Case cases[] = {
        {"now", std::nullopt, true},
        {"47h", 47 * kHour, true},
        {"48h", 48 * kHour, false},  // not later than the cut-off
        {"49h", 49 * kHour, false},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto at = c.agoMs ? std::optional<qint64>(clock.nowMs() - *c.agoMs) : std::nullopt;
        // The result is ignored because some cases are meant to be turned down; the lookup after
        // the restart decides.
        FinishedOrdersMemo::remember(QString::fromLatin1(c.id), QStringLiteral("Delivered"), at);
        restart();
        const auto entry = FinishedOrdersMemo::lookup(QString::fromLatin1(c.id));
        // Entries of earlier cases stay in the store, which does no harm as each case looks up its
        // own id.
        EXPECT_EQ(entry.has_value(), c.kept) << c.id;
        if (entry && !c.agoMs) {
            EXPECT_EQ(entry->at, clock.nowMs()) << c.id;
        }
    }
}

TEST_F(MemoTest, ForgetAndClearAndExpiryAcrossARestart)
{
    FinishedOrdersMemo::remember(QStringLiteral("L-1"), QStringLiteral("Delivered"));
    FinishedOrdersMemo::remember(QStringLiteral("L-2"), QStringLiteral("CancelByAdmin"));
    FinishedOrdersMemo::forget(QStringLiteral("L-1"));
    const QString afterForget = stored(FinishedOrdersMemo::kPrefKey);
    FinishedOrdersMemo::forget(QStringLiteral("L-absent"));  // writes nothing
    EXPECT_EQ(stored(FinishedOrdersMemo::kPrefKey), afterForget);
    EXPECT_FALSE(FinishedOrdersMemo::lookup(QStringLiteral("L-1")));

    // 49 hours later a restart drops L-2; memory alone still shows it until then.
    clock.advance(49 * kHour);
    // Age is checked when the store is read, not on lookup, so an entry of 49 hours is still found
    // here.
    EXPECT_TRUE(FinishedOrdersMemo::lookup(QStringLiteral("L-2")));
    restart();
    EXPECT_FALSE(FinishedOrdersMemo::lookup(QStringLiteral("L-2")));

    FinishedOrdersMemo::remember(QStringLiteral("L-3"), QStringLiteral("Delivered"));
    FinishedOrdersMemo::clear();
    EXPECT_TRUE(stored(FinishedOrdersMemo::kPrefKey).isEmpty());
    // After a clear the store is not read again, even when something wrote it meanwhile.
    store(FinishedOrdersMemo::kPrefKey, QStringLiteral(R"({"L-9":{"status":"Delivered","at":%1}})").arg(clock.nowMs()));
    EXPECT_FALSE(FinishedOrdersMemo::lookup(QStringLiteral("L-9")));
}

TEST_F(MemoTest, AnUnreadableFinishedMemoKeepsWhatCouldBeRead)
{
    const qint64 now = clock.nowMs();
    struct Case {
        QString text;
        QStringList ids;
    };
    // Entries are read in order. In the third text the time "x" ends the reading, so A stays and C
    // is lost. In the fourth, B is no object and is passed over alone, and C is kept although it
    // has no status.
    const Case cases[] = {
        {QStringLiteral("not json"), {}},
        {QStringLiteral("[1,2]"), {}},
        {QStringLiteral(R"({"A":{"status":"Delivered","at":%1},"B":{"status":"Delivered","at":"x"},"C":{"at":%1}})").arg(now),
         {QStringLiteral("A")}},
        {QStringLiteral(R"({"A":{"status":"Delivered","at":%1},"B":7,"C":{"at":%1}})").arg(now - 1),
         {QStringLiteral("A"), QStringLiteral("C")}},
        {QStringLiteral(R"({"A":{"status":"Delivered","at":%1}})").arg(now - 49 * kHour), {}},
    };
    for (const Case& c : cases) {
        // Written past the memo, so only the restart makes it read this text.
        store(FinishedOrdersMemo::kPrefKey, c.text);
        restart();
        QStringList ids;
        for (const auto& e : FinishedOrdersMemo::all())
            ids << QString::fromStdString(e["localOrderId"].get<std::string>());
        EXPECT_EQ(ids, c.ids) << c.text.toStdString();
    }
}

TEST_F(MemoTest, ForeignCustomersKeepTheirFirstTimeForSevenDays)
{
    ForeignCustomersMemo::add({QStringLiteral("c-1"), QString(), QStringLiteral("a-1")});
    EXPECT_EQ(ForeignCustomersMemo::uuids(), (QSet<QString>{QStringLiteral("c-1"), QStringLiteral("a-1")}));
    const QString written = stored(ForeignCustomersMemo::kPrefKey);
    clock.advance(6 * 24 * kHour);
    // The stored text staying the same shows that c-1 keeps its first time; a renewed one would
    // let it outlive the seven days.
    ForeignCustomersMemo::add({QStringLiteral("c-1"), QString()});  // known or empty: nothing written
    EXPECT_EQ(stored(ForeignCustomersMemo::kPrefKey), written);
    // Added on day six, so c-2 is only two days old at the restart on day eight.
    ForeignCustomersMemo::add({QStringLiteral("c-2")});
    // Eight days after the first: c-1 and a-1 are gone after a restart, c-2 stays.
    clock.advance(2 * 24 * kHour);
    restart();
    EXPECT_EQ(ForeignCustomersMemo::uuids(), QSet<QString>{QStringLiteral("c-2")});
    store(ForeignCustomersMemo::kPrefKey, QStringLiteral("{broken"));
    restart();
    EXPECT_TRUE(ForeignCustomersMemo::uuids().isEmpty());
    // Adding still works after the broken text was read as an empty memo, so clear() has an entry
    // to remove.
    ForeignCustomersMemo::add({QStringLiteral("c-3")});
    ForeignCustomersMemo::clear();
    EXPECT_TRUE(ForeignCustomersMemo::uuids().isEmpty());
    EXPECT_TRUE(stored(ForeignCustomersMemo::kPrefKey).isEmpty());
}

}  // namespace
