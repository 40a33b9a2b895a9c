/*
 * Runs the cash up log screen over a real database file: the service writes openings and closings,
 * the controller loads them, and the visible labels are read back by object name. The screen is
 * shown while the log is still empty, so the entries written afterwards appear through an explicit
 * load(). Filter chips start loads of their own, and settle() waits for these before labels are
 * read. The screen uses the service and the service uses the database, which fixes the order of
 * release in TearDown().
 */
#include "features/cashup/cash_up_log.h"
#include "features/logs/cash_up_log_screen.h"
#include "support/async_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cash_up_log_screen_test {

using namespace tabrune;
using records::logs::CashUpLogType;

class CashUpLogScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        helper = std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("till.db")));
        ASSERT_TRUE(QCoro::waitFor(helper->database()).ok());
        log = std::make_unique<cashup::CashUpLogService>(*helper);
    }
    void TearDown() override
    {
        screen.reset();
        log.reset();
        helper.reset();
    }
    void show()
    {
        screen = std::make_unique<logs::CashUpLogScreen>(log.get());
        screen->resize(1024, 700);
        screen->show();
        settle();
    }
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([this] { return !screen->controller().loading && !screen->controller().loadingMore; }, 5000));
        test::drainPosted();
    }
    // Labels not visible to the screen are skipped. The test relies on the result following the
    // rows from top to bottom.
    QStringList texts(const char* name) const
    {
        QStringList out;
        for (auto* label : screen->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (label->isVisibleTo(screen.get()))
                out << label->text();
        return out;
    }
    // The chip's name ends in the type's stored text or "ALL". Settling here lets the caller read
    // the filtered rows straight away.
    void tap(const QString& chip)
    {
        auto* button = screen->findChild<QPushButton*>(QStringLiteral("cashUpLogChip-") + chip);
        ASSERT_NE(button, nullptr) << chip.toStdString();
        button->click();
        settle();
    }

    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> helper;
    std::unique_ptr<cashup::CashUpLogService> log;
    std::unique_ptr<logs::CashUpLogScreen> screen;
};

TEST_F(CashUpLogScreenTest, ListsTheEventsNewestFirstFiltersThemAndCountsTheUnsent)
{
    show();
    EXPECT_EQ(texts("cashUpLogEmpty"), QStringList{"No cash up activity recorded yet"});
    EXPECT_TRUE(texts("cashUpLogPending").isEmpty());

    const QString uuid = QStringLiteral("704b2595-ec22-5396-a355-89de4fd61b14");
    // The three events are written oldest first, so this opening ends up last in the list and the
    // closing without a name lands at index 1.
    QCoro::waitFor(log->logAutoOpenDay(1000, QStringLiteral("Maya Chen"), uuid));
    QCoro::waitFor(log->logManualCloseDay(55.8, 1000, QString(), QString(), QStringLiteral("short"), {}, 2000));
    QCoro::waitFor(log->logManualCloseDay(60.0, 3000, QStringLiteral("Tom"), QStringLiteral("emp-2"), {}, {}, 4000));
    auto pending = QCoro::waitFor(log->pending());
    ASSERT_TRUE(pending && pending->size() == 3u);
    // All three entries start unsent; marking one of them leaves the "2 Not synced" read below.
    ASSERT_TRUE(QCoro::waitFor(log->markSynced({pending->front().logId})));

    QCoro::waitFor(screen->controller().load());
    settle();
    EXPECT_EQ(screen->controller().logs.size(), 3u);
    EXPECT_EQ(texts("cashUpLogPending"), QStringList{"2 Not synced"});
    const QStringList badges = texts("cashUpLogBadge");
    ASSERT_EQ(badges.size(), 3);
    EXPECT_EQ(badges.last(), "Auto Open Day");
    const QStringList fields = texts("cashUpLogFields");
    ASSERT_EQ(fields.size(), 3);
    // The automatic opening: the name with the uuid's first eight characters, balances of 0.
    EXPECT_TRUE(fields.last().contains(QStringLiteral("Maya Chen (704b2595)"))) << fields.last().toStdString();
    EXPECT_TRUE(fields.last().contains(QStringLiteral("0.00 → "))) << fields.last().toStdString();
    // A closing without an employee name shows "—".
    EXPECT_TRUE(fields[1].contains(QStringLiteral("— (—)"))) << fields[1].toStdString();
    // The second closing was written without a remark, so three rows give two remark labels.
    EXPECT_EQ(texts("cashUpLogRemark").size(), 2);  // "Auto opened by system" and "short"

    tap(QStringLiteral("MANUAL_CLOSE_DAY"));
    EXPECT_EQ(screen->controller().type, CashUpLogType::manualCloseDay);
    // The chosen chip is dark with white bold text, as on the account log.
    const QString chosen = screen->findChild<QPushButton*>(QStringLiteral("cashUpLogChip-MANUAL_CLOSE_DAY"))->styleSheet();
    EXPECT_TRUE(chosen.contains(QStringLiteral("background: #212121; color: white; font-weight: 700;"))) << chosen.toStdString();
    EXPECT_EQ(texts("cashUpLogBadge"), (QStringList{"Manual Close Day", "Manual Close Day"}));
    // No closing was edited, so this filter leaves nothing, and the note is the same one an empty
    // log shows.
    tap(QStringLiteral("EDIT_DAY_CLOSING"));
    EXPECT_EQ(texts("cashUpLogEmpty"), QStringList{"No cash up activity recorded yet"});
    tap(QStringLiteral("ALL"));
    EXPECT_EQ(texts("cashUpLogBadge").size(), 3);
    // The short form is cut at eight characters: eight pass whole, the ninth is dropped, and an
    // empty id becomes a dash.
    EXPECT_EQ(logs::CashUpLogScreen::shortId(QString()), "—");
    EXPECT_EQ(logs::CashUpLogScreen::shortId(QStringLiteral("abcdefgh")), "abcdefgh");
    EXPECT_EQ(logs::CashUpLogScreen::shortId(QStringLiteral("abcdefghi")), "abcdefgh");
}

}  // namespace cash_up_log_screen_test
