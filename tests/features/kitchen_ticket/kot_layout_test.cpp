/*
 * Checks a kitchen ticket from its parts up to the printed bytes: wrapping and dividing of text,
 * grouping of items, styles read from JSON, and last a whole encoded ticket. The layout calls are
 * compared with exact strings, so one changed space fails a test. The last test runs the builder
 * on a large order and inspects its byte stream.
 */
#include "features/kitchen_ticket/kot_layout.h"
#include "features/kitchen_ticket/kot_style.h"

#include <gtest/gtest.h>

namespace tabrune::kitchen {
namespace {

TEST(KotLayout, WrapsLabelsAndDividesLikeTheTicket)
{
    EXPECT_EQ(KotLayout::wrap(QStringLiteral("   "), 10), QStringList{QString()});
    // A line may be filled exactly: "with extra" takes all 10 characters, while "Chicken burger"
    // would need 14.
    EXPECT_EQ(KotLayout::wrap(QStringLiteral("Chicken burger with extra cheese"), 10),
              (QStringList{"Chicken", "burger", "with extra", "cheese"}));
    // A word longer than the line is cut: 25 letters give 10, 10 and 5, and the remainder shares
    // its line with the next word.
    EXPECT_EQ(KotLayout::wrap(QString(25, QLatin1Char('a')) + " b", 10),
              (QStringList{QString(10, 'a'), QString(10, 'a'), "aaaaa b"}));
    // Width 0 leaves the text unwrapped, and its outer spaces survive.
    EXPECT_EQ(KotLayout::wrap(QStringLiteral("  x  "), 0), QStringList{QStringLiteral("  x  ")});
    EXPECT_EQ(KotLayout::labelRow("Table", "12"), QStringList{"Table     12"});
    EXPECT_EQ(KotLayout::labelRow("Table", "12", 21), QStringList{"Table: 12"});
    // 48 less the 7 characters of " Mains " leaves 41 dashes; the odd one goes to the right.
    EXPECT_EQ(KotLayout::divider("Mains", 48), QString(20, '-') + " Mains " + QString(21, '-'));
    EXPECT_EQ(KotLayout::divider("", 48), QString(48, '-'));
    // An overlong title is cut to 44, which keeps a dash and a space on either side.
    EXPECT_EQ(KotLayout::divider(QString(60, 'x'), 48), "- " + QString(44, 'x') + " -");
}

TEST(KotLayout, ItemsGroupByNeighbouringCoursesAndIndentTheirExtras)
{
    auto item = [](const char* course) {
        KotTicketItem i;
        i.courseTitle = QString::fromLatin1(course);
        return i;
    };
    // Only neighbours merge, so the second run of Starters stays a group of its own and the ticket
    // keeps the order of the items.
    const auto groups = KotLayout::courseGroups({item("Starters"), item("Starters"), item("Mains"), item("Starters")});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].items.size(), 2u);

    KotTicketItem burger;
    burger.quantity = "2";
    burger.itemTitle = "Chicken Burger";
    burger.customizations = {"  ", ""};
    burger.itemSpecialInstruction = "   ";
    EXPECT_EQ(KotLayout::nameLines(burger, 24), QStringList{"2  Chicken Burger"});
    EXPECT_TRUE(KotLayout::itemSections(burger).empty());  // blank add-ons and note add no heading
    // The quantity and its gap take 3 of 24 columns, which equals 6 of 48.
    EXPECT_EQ(KotLayout::nameIndent(burger, 24, 12, 48), 6);
    burger.deleted = true;
    EXPECT_TRUE(burger.toLegacyText().startsWith("DELETED: 2 x Chicken Burger"));
}

TEST(KotStyle, ReadsTheRestaurantsStylesAndKeepsDefaultsForTheRest)
{
    const Json styles = Json::parse(R"({"itemName": {"fontSize": 12}, "banner": {"fontSize": 40, "width": 7},
        "headerRows": {"fontWeight": " Bold ", "align": "Center"}, "packLabel": "big"})");
    const KotStyle s = KotStyle::fromJson(styles, Json("false"));
    EXPECT_TRUE(s.showPaymentStamp());  // a text is not a switch
    EXPECT_EQ(s.of(KotStyleElement::itemName).width, 1);
    EXPECT_TRUE(s.of(KotStyleElement::itemName).fontB);
    EXPECT_EQ(s.of(KotStyleElement::banner).width, 4);
    EXPECT_EQ(s.of(KotStyleElement::banner).height, 3);
    EXPECT_TRUE(s.of(KotStyleElement::headerRows).bold);
    // The requested "Center" has no effect on these rows, though the weight beside it is accepted
    // despite its capital and spaces.
    EXPECT_EQ(s.posStyles(KotStyleElement::headerRows).align, PosAlign::left);
    EXPECT_EQ(s.of(KotStyleElement::packLabel), defaultKotStyle(KotStyleElement::packLabel));
    EXPECT_FALSE(KotStyle::fromJson(nullptr, Json(false)).showPaymentStamp());
    EXPECT_EQ(defaultKotStyle(KotStyleElement::orderType).cols(), 24);
}

}  // namespace
}  // namespace tabrune::kitchen

#include "features/kitchen_ticket/kot_builder.h"

namespace tabrune::kitchen {
namespace {

TEST(KotEncoder, AFiveHundredLineTicketWithLongNotesStaysWithinTheLine)
{
    std::vector<KotTicketItem> items;
    for (int i = 0; i < 500; ++i) {
        KotTicketItem item;
        item.quantity = QString::number(i + 1);
        item.itemTitle = QStringLiteral("Dish %1").arg(i);
        item.itemSpecialInstruction = QString(1000, QLatin1Char('n'));
        items.push_back(item);
    }
    ReceiptOptions options;
    options.kotItems = std::make_shared<const std::vector<KotTicketItem>>(items);
    const ReceiptWidget receipt("Maya", "", false, {}, "1", 0, 0, 0, "not a time", {}, "", "", "", "", "k", "", "",
                                {}, "", options);
    KotEncodeInput in;
    in.receipt = &receipt;
    in.printedAt = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000);
    const QByteArray bytes = KOTBuilder::printKOTFunction(in);
    // GS V 0 is the ESC/POS paper cut, so nothing may follow it.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x1d\x56\x30", 3)));
    // A time that cannot be parsed is printed as it came.
    EXPECT_TRUE(bytes.contains("Created   not a time"));
    // Every printed text line of the notes fits on the 48-character line.
    for (const QByteArray& piece : bytes.split('\n')) {
        if (piece.contains("nnnn")) {
            // Measures only what follows the last ESC a command and its one argument byte, since
            // control bytes take no columns.
            EXPECT_LE(piece.mid(piece.lastIndexOf("\x1b\x61") + 3).size(), 48);
        }
    }
    EXPECT_EQ(bytes.count("500 Dish 499"), 1);  // a three-digit quantity takes four columns
}

}  // namespace
}  // namespace tabrune::kitchen
