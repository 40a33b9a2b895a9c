// The closing wizard's differences as staff read them: counted less expected, signed as the
// cash-up ticket prints them and labelled over or short, red when they differ by half a cent or
// more, green otherwise; the note row only for a difference.
#include "features/cashup/cash_up_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

using namespace tabrune;

namespace {

struct DifferenceCase {
    const char* name;
    double recordedCash;
    const char* tens;  // pieces of 10.00 counted
    const char* shown;
    bool matched;
};

QString textOf(QWidget& page, const char* name)
{
    auto* l = page.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("(no %1)").arg(QString::fromLatin1(name));
}

}  // namespace

TEST(ClosingScreenDifferences, ShowCountedLessExpectedOverOrShortAndWhetherTheyMatch)
{
    const DifferenceCase cases[] = {
        {"more counted than recorded", 10.0, "2", "$10.00 over", false},
        {"less counted than recorded", 30.0, "2", "$-10.00 short", false},
        {"as recorded", 20.0, "2", "$0.00", true},
    };
    for (const DifferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        records::cashup::CashUpModel day;
        day.dayOpening = true;
        day.dayClosing = false;
        day.dayOpeningBalance = 0.0;
        day.cashSaleCount = c.recordedCash;
        cashup::ClosingScreen page(day, {}, 100, QStringLiteral("$"), QStringLiteral("Maya Chen"), 0.0, 0.0, 0.0);
        page.countField(3)->setText(QString::fromLatin1(c.tens));  // the 10.00 field
        EXPECT_EQ(textOf(page, "cashDifference"), QString::fromLatin1(c.shown));
        EXPECT_EQ(textOf(page, "grandDifference"), QString::fromLatin1(c.shown));
        EXPECT_EQ(textOf(page, "closingDifference"), QStringLiteral("DIFFERENCE\n") + QString::fromLatin1(c.shown));
        const QColor ink = page.findChild<QLabel*>(QStringLiteral("cashDifference"))->palette().color(QPalette::WindowText);
        EXPECT_EQ(ink, c.matched ? QColor(0x00, 0xB8, 0x77) : QColor(0xC6, 0x28, 0x28));
        // The note row shows only when the totals differ.
        EXPECT_EQ(!page.findChild<QLineEdit*>(QStringLiteral("closingNote"))->isHidden() &&
                      !page.findChild<QLineEdit*>(QStringLiteral("closingNote"))->parentWidget()->isHidden(),
                  !c.matched);
        // The totals themselves keep their sign: recorded less counted.
        EXPECT_DOUBLE_EQ(page.totals().cashDifference, c.recordedCash - 20.0);
    }
}

// "Less Cash Out" is the till's figure on both sides: the wizard offers no field for it, so no
// typed figure can seem to count, and the closing sends the recorded cash-out as counted.
TEST(ClosingScreenCashOut, IsTheRecordedFigureOnBothSides)
{
    records::cashup::CashUpModel day;
    day.dayOpening = true;
    day.dayClosing = false;
    day.dayOpeningBalance = 0.0;
    day.cashSaleCount = 40.0;
    day.cashOut = 5.0;
    cashup::ClosingScreen page(day, {}, 100, QStringLiteral("$"), QStringLiteral("Maya Chen"), 0.0, 0.0, 0.0);
    EXPECT_EQ(textOf(page, "cashOutPos"), QStringLiteral("$5.00"));
    EXPECT_EQ(textOf(page, "cashOutAct"), QStringLiteral("$5.00"));
    for (auto* field : page.findChildren<QLineEdit*>())
        EXPECT_TRUE(field->objectName() != QLatin1String("actualCashOut") || field->isHidden());
    EXPECT_DOUBLE_EQ(page.totals().posCash, 35.0);
    EXPECT_EQ(page.inputs().actualCashOut, QStringLiteral("5.00"));
}

namespace {

struct LayoutCase {
    const char* name;
    int width;
    int height;
    bool pageScrolls;     // the page scrolls as a whole (one column)
    bool panelsScroll;    // the reconcile panels scroll on their own (side by side)
    bool drawerScrolls;   // the denomination rows scroll inside the drawer
};

int scrollRange(QWidget& page, const char* name)
{
    auto* area = page.findChild<QScrollArea*>(QString::fromLatin1(name));
    return area ? area->verticalScrollBar()->maximum() : -1;
}

}  // namespace

// Side by side from 760 wide: the drawer fills the height and keeps its rows in view while the
// reconcile panels scroll beside it, the rows scrolling only once they no longer fit; narrower,
// one column that scrolls as a whole with nothing scrolling inside it.
TEST(ClosingScreenLayout, TheDrawerStaysBesideThePanelsFromAWidthOf760)
{
    const LayoutCase cases[] = {
        {"till window", 1280, 720, false, true, false},
        {"exactly 760", 760, 720, false, true, false},
        {"759: one column", 759, 720, true, false, false},
        {"a window too short for the rows", 1280, 600, false, true, true},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        records::cashup::CashUpModel day;
        day.dayOpening = true;
        day.dayOpeningBalance = 100.0;
        day.cashSaleCount = 50.0;
        cashup::ClosingScreen page(day, {}, 100, QStringLiteral("$"), QStringLiteral("Maya Chen"), 0.0, 0.0, 0.0);
        page.resize(c.width, c.height);
        page.show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(scrollRange(page, "closingBody") > 0, c.pageScrolls);
        EXPECT_EQ(scrollRange(page, "reconcilePanels") > 0, c.panelsScroll);
        EXPECT_EQ(scrollRange(page, "drawerRows") > 0, c.drawerScrolls);
        EXPECT_EQ(page.width(), c.width);  // the page never grows past its window
    }
}

// The drawer rows read "$20.00 x [count] = $40.00"; the round-off is a bare grey amount, and
// neither it nor the tips show when they are 0.
TEST(ClosingScreenRows, TheDrawerRowsAndTheRoundOffReadAsCounted)
{
    records::cashup::CashUpModel day;
    day.dayOpening = true;
    day.dayOpeningBalance = 0.0;
    {
        cashup::ClosingScreen page(day, {}, 100, QStringLiteral("$"), QStringLiteral("Maya Chen"), -0.3, 0.0, 0.0);
        page.countField(2)->setText(QStringLiteral("2"));  // the 20.00 field
        EXPECT_EQ(textOf(page, "value-20.0"), QStringLiteral("$40.00"));
        EXPECT_EQ(textOf(page, "drawerTotal"), QStringLiteral("$40.00"));
        bool equalsSign = false;
        for (auto* l : page.findChildren<QLabel*>())
            equalsSign = equalsSign || l->text() == QLatin1String("=");
        EXPECT_TRUE(equalsSign);
        EXPECT_EQ(textOf(page, "roundOffPos"), QStringLiteral("-0.30"));
        EXPECT_EQ(textOf(page, "roundOffAct"), QStringLiteral("-0.30"));
        EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("cashTipPos")));
    }
    cashup::ClosingScreen plain(day, {}, 100, QStringLiteral("$"), QStringLiteral("Maya Chen"), 0.0, 0.0, 0.0);
    EXPECT_FALSE(plain.findChild<QLabel*>(QStringLiteral("roundOffPos")));
    EXPECT_FALSE(plain.findChild<QLabel*>(QStringLiteral("cashTipPos")));
}

// The closed day a closing prints when it could not hand its day back: the one opened at the
// closing's opening time, else the one closed last within the five minutes before now.
TEST(ClosingScreenAutoPrint, PicksTheDayOpenedThenElseTheLatestClosedWithinFiveMinutes)
{
    const qint64 now = 1'800'000'000'000;
    const auto day = [](const char* uuid, qint64 openedAt, std::optional<qint64> closedAt, bool closed = true) {
        records::cashup::CashUpListModel d;
        d.uuid = QString::fromLatin1(uuid);
        d.dayOpeningAtTimeStamp = openedAt;
        d.dayClosingAtTimeStamp = closedAt;
        d.dayClosing = closed;
        return d;
    };
    struct Case {
        const char* name;
        QList<records::cashup::CashUpListModel> days;
        std::optional<qint64> openedAt;
        const char* printed;  // uuid, or "" for none
    } cases[] = {
        {"the day opened then", {day("a", 100, now - 900'000), day("b", 200, now - 10'000)}, 100, "a"},
        {"an opening not listed: the latest closed lately",
         {day("a", 100, now - 200'000), day("b", 200, now - 100'000), day("c", 300, now - 150'000)},
         999,
         "b"},
        {"no opening time", {day("a", 100, now - 20'000)}, std::nullopt, "a"},
        {"an opening time of 0 is none", {day("a", 0, now - 20'000), day("b", 5, now - 30'000)}, 0, "a"},
        {"closed exactly 300 s ago", {day("a", 100, now - 300'000)}, 7, "a"},
        {"closed 301 s ago", {day("a", 100, now - 301'000)}, 7, ""},
        {"an open day is never printed", {day("a", 100, now - 10'000, false)}, 100, ""},
        {"no closing time counts 0", {day("a", 100, std::nullopt)}, 7, ""},
        {"an empty list", {}, 100, ""},
    };
    for (const Case& c : cases) {
        const auto chosen = cashup::closedDayToPrint(c.days, c.openedAt, now);
        EXPECT_EQ(chosen ? chosen->uuid.value_or(QString()) : QString(), QString::fromLatin1(c.printed)) << c.name;
    }
}
