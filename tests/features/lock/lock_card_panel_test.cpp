/*
 * Shows the card panel at a fixed size and checks which of its states is visible: loading, empty,
 * cards or lock-out. Cards are fed in as plain records, taps are made with the mouse or by a click
 * call, and signal spies catch what the panel sends back. One picture file written at set-up
 * serves as the valid image; other cards have no path or point to a file that does not exist.
 */
#include "features/lock/lock_card_panel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace tabrune {
namespace {

using records::staff::LockCharDetails;

// With an empty path the picture field stays unset rather than holding an empty text, which is how
// the tests get a card without a picture.
LockCharDetails card(const char* seq, const QString& path = {})
{
    LockCharDetails c;
    c.characterSeq = QString::fromLatin1(seq);
    if (!path.isEmpty())
        c.characterImageUrl = path;
    return c;
}

class LockCardPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::red);
        picture = dir.filePath(QStringLiteral("card.png"));
        ASSERT_TRUE(image.save(picture));
        // The size is fixed before the panel is shown, because the tests measure heights and
        // proportions and click on real positions.
        panel.resize(560, 700);
        panel.setPanelWidth(560);
        panel.show();
    }
    QTemporaryDir dir;
    QString picture;
    LockCardPanel panel;
};

TEST_F(LockCardPanelTest, ShowsTheSpinnerWhileLoadingThenTheCardsOrAMessageWithTryAgain)
{
    EXPECT_EQ(panel.showing(), QStringLiteral("loading"));
    panel.setLoading(false);
    EXPECT_EQ(panel.showing(), QStringLiteral("empty"));  // never a ring that turns forever
    QSignalSpy retry(&panel, &LockCardPanel::retryRequested);
    auto* again = panel.findChild<QWidget*>(QStringLiteral("lockCardsRetry"));
    ASSERT_NE(again, nullptr);
    // The named widget may be the button itself or a wrapper around it, so both are accepted.
    auto* button = qobject_cast<QAbstractButton*>(again);
    if (!button)
        button = again->findChild<QAbstractButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->height(), 48);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(retry.count(), 1);

    panel.setCards({card("1", picture), card("10"), card("2", dir.filePath(QStringLiteral("gone.png")))});
    EXPECT_EQ(panel.showing(), QStringLiteral("cards"));
    ASSERT_EQ(panel.tiles().size(), 3);
    EXPECT_TRUE(panel.tiles()[0]->hasPicture());
    EXPECT_FALSE(panel.tiles()[1]->hasPicture());  // no path: the missing-picture mark
    EXPECT_FALSE(panel.tiles()[2]->hasPicture());  // file gone
    for (auto* tile : panel.tiles()) {
        EXPECT_GE(tile->height(), 48);
        // Width to height must be 1.3 within 0.02, which leaves room for rounding to whole pixels:
        // a tile 100 high may be 128 to 132 wide.
        EXPECT_NEAR(double(tile->width()) / tile->height(), 1.3, 0.02);
    }
}

TEST_F(LockCardPanelTest, ATapGivesTheCardsValueAndChosenCardsAreMarked)
{
    panel.setLoading(false);
    panel.setCards({card("1", picture), card("10", picture), card("2", picture)});
    QSignalSpy taps(&panel, &LockCardPanel::cardTapped);
    QTest::mouseClick(panel.tiles()[1], Qt::LeftButton);
    ASSERT_EQ(taps.count(), 1);
    // The signal carries the card's value and not its place: the second tile sends 10, not 1.
    EXPECT_EQ(taps.first().first().toInt(), 10);

    // The chosen cards are named by value too, so {10, 2} marks the second and third tiles.
    panel.setSelected({10, 2});
    EXPECT_FALSE(panel.tiles()[0]->isChosen());
    EXPECT_TRUE(panel.tiles()[1]->isChosen());
    EXPECT_TRUE(panel.tiles()[2]->isChosen());
}

TEST_F(LockCardPanelTest, ALockOutHidesTheCardsAndCountsDown)
{
    panel.setLoading(false);
    panel.setCards({card("1", picture)});
    panel.setLockout(true, 30);
    EXPECT_EQ(panel.showing(), QStringLiteral("lockout"));
    EXPECT_EQ(panel.lockoutText(), QStringLiteral("Too many wrong attempts. Try again in 30 sec"));
    QSignalSpy taps(&panel, &LockCardPanel::cardTapped);
    // The tiles still exist during a lock-out, so the click is made directly on one of them to
    // prove that no tap gets out.
    panel.tiles()[0]->click();
    EXPECT_EQ(taps.count(), 0);
    panel.setLockout(false, 0);
    EXPECT_EQ(panel.showing(), QStringLiteral("cards"));
}

}  // namespace
}  // namespace tabrune
