// The order-entry rules: availability by order type, grid shapes, line texts and amounts, the
// footer's totals, buttons and notes, the header's titles, tokens and table order., the category tiles' titles.
#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"
#include "features/order_entry/order_entry_rules.h"
#include "features/order_entry/order_entry_widgets.h"
#include "shared/ui/dimen.h"
#include "shared/ui/network_image_cache.h"
#include "support/async_helpers.h"
#include "support/navigator_window.h"
#include "support/scripted_http_server.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QBuffer>

#include <gtest/gtest.h>

using namespace tabrune::order_entry;

namespace {

// Checks the order-entry rules as plain functions over hand-built row maps, then the cart row,
// category tile and item card that show their results. The rule tests leave out the keys they do
// not care about, so they also fix how a missing key is read. The widget tests use process-wide
// state: the platform channel handler, the window measures in Dimen and the shared picture cache.
// The handler is removed and Dimen is reset again, and in the web picture test the order of the
// calls decides whether a picture is missing, loading or already kept.
RowMap priced(const char* prices) { return RowMap{{QStringLiteral("availabilityPrices"), QString::fromUtf8(prices)}}; }

// The rule is not symmetric: a take-away price alone also sells the item for dine-in, but a
// dine-in price does not sell it for take-away. HomeDelivery neither lends its price to dine-in
// nor, in these cases, borrows one.
TEST(OrderEntryRules, AnItemIsSoldByTheOrderTypesItHasAPriceFor)
{
    struct Case {
        const char* prices;
        const char* type;
        bool sold;
    };
    // A price of 0 still counts as a price, while a null one does not. For a type outside the
    // three, such as "Quick Order" or an empty one, a price under some other type is enough, but
    // an empty text, an array or broken JSON sells nothing.
    const Case cases[] = {
        {R"({"TakeAway": 5})", "DineIn", true},       {R"({"HomeDelivery": 5})", "DineIn", false},
        {R"({"DineIn": 5})", "TakeAway", false},      {R"({"DineIn": 0})", "DineIn", true},
        {R"({"DineIn": null})", "DineIn", false},     {R"({"HomeDelivery": 1})", "HomeDelivery", true},
        {R"({"DineIn": 1})", "Quick Order", true},    {R"({"DineIn": 1})", "", true},
        {"", "Quick Order", false},                    {"[]", "DineIn", false},
        {"[1]", "Quick Order", false},                 {"not json", "", false},
    };
    // All cases share this one check, so the message prints the price text and the order type to
    // show which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(isItemAvailableForOrderType(priced(c.prices), QString::fromUtf8(c.type)), c.sold) << c.prices << " / " << c.type;
}

// The phone decides on the spot, and for an order type other than the three a price text that
// reads as any JSON sells the item there (not on the till).
TEST(OrderEntryRules, ThePhoneSellsByTheSameRuleSaveForOtherOrderTypes)
{
    // The row that differs from the till is "[1]" with "Quick Order": true here, false in the
    // table above. The same text with "DineIn" stays unsold, because a named type still needs its
    // own price.
    const struct {
        const char* prices;
        const char* type;
        bool sold;
    } cases[] = {
        {"[1]", "Quick Order", true},        {"[1]", "DineIn", false},        {"not json", "Quick Order", false},
        {"", "", false},                     {R"({"DineIn": 5})", "TakeAway", false},
        {R"({"TakeAway": 5})", "DineIn", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isItemAvailableOnPhone(priced(c.prices), QString::fromUtf8(c.type)), c.sold) << c.prices << " / " << c.type;
    // Starts false so that the first call has to raise it. The second call gets the variable while
    // it is still true, so it passes only if the function also clears the flag. A null text means
    // no customizations, not a failed read.
    bool unreadable = false;
    EXPECT_TRUE(customizationUuids(RowMap{{QStringLiteral("itemCustomizationUuids"), QStringLiteral("not json")}}, &unreadable).isEmpty());
    EXPECT_TRUE(unreadable);
    customizationUuids(RowMap{{QStringLiteral("itemCustomizationUuids"), QString()}}, &unreadable);
    EXPECT_FALSE(unreadable);
}

// A search result without a title still shows a card to tap, named "Unknown Item".
TEST(OrderEntryRules, AFoundItemWithoutATitleIsAnUnknownItem)
{
    MenuArea area(false);
    // The row has a price for the order type it is shown under, so the title is the only thing it
    // lacks.
    RowMap untitled = priced(R"({"TakeAway": 5})");
    area.showResults({untitled}, QStringLiteral("TakeAway"), tabletGridShape(4));
    // An assertion, not an expectation: front() on an empty list would be undefined.
    ASSERT_EQ(area.cards().size(), 1);
    EXPECT_EQ(area.cards().front()->text(), QStringLiteral("Unknown Item"));
}

// The ratio does not grow steadily with the count (2.8, 1.9, 4.4 for three, four and five), so it
// has to be chosen per count and cannot be worked out from the columns.
TEST(OrderEntryRules, TheGridFollowsTheStoresTileCount)
{
    EXPECT_EQ(tabletGridShape(3).columns, 3);
    EXPECT_DOUBLE_EQ(tabletGridShape(3).ratio, 2.8);
    EXPECT_DOUBLE_EQ(tabletGridShape(4).ratio, 1.9);
    EXPECT_DOUBLE_EQ(tabletGridShape(5).ratio, 4.4);
    // No stored count is not the same as a stored 4: both give four columns, but the ratio is 4.4
    // here and 1.9 there.
    EXPECT_EQ(tabletGridShape(std::nullopt).columns, 4);
    EXPECT_DOUBLE_EQ(tabletGridShape(std::nullopt).ratio, 4.4);
    EXPECT_EQ(tabletGridShape(0).columns, 1);  // a grid needs a column
    // The phone has its own table: a count of 4 gives three columns at 1.6, where the tablet gives
    // 1.9.
    EXPECT_EQ(phoneGridShape(4).columns, 3);
    EXPECT_DOUBLE_EQ(phoneGridShape(4).ratio, 1.6);
    EXPECT_DOUBLE_EQ(phoneGridShape(6).ratio, 4.4);
}

TEST(OrderEntryRules, StickersTitlesAndOptionsAreShortened)
{
    // Sixteen characters fit and stay untouched; the seventeenth is dropped and replaced by three
    // dots.
    EXPECT_EQ(stickerText(QStringLiteral("1234567890123456")), QStringLiteral("1234567890123456"));
    EXPECT_EQ(stickerText(QStringLiteral("12345678901234567")), QStringLiteral("1234567890123456..."));
    // A line title has a different edge from a sticker: at exactly 24 characters the dots are
    // added although no letter is lost, and 23 characters stay as they are.
    const QString t24(24, QLatin1Char('a'));
    EXPECT_EQ(lineTitle(RowMap{{QStringLiteral("itemTitle"), t24}}), t24 + QStringLiteral("..."));
    EXPECT_EQ(lineTitle(RowMap{{QStringLiteral("itemTitle"), t24.left(23)}}), t24.left(23));
    EXPECT_EQ(lineTitle(RowMap{}), QStringLiteral("Unknown Item"));
    EXPECT_EQ(customizationUuids(RowMap{{QStringLiteral("itemCustomizationUuids"), QStringLiteral(R"([{"uuid":"a"},{"uuid":"b"}])")}}),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The entries are expected to be objects with a uuid. A bare number has none, so it adds
    // nothing to the result.
    EXPECT_TRUE(customizationUuids(RowMap{{QStringLiteral("itemCustomizationUuids"), QStringLiteral("[1]")}}).isEmpty());
}

TEST(OrderEntryRules, ALinesAmountIsCountedOnce)
{
    // A stored line of three units holds the amount of all three in itemPrice.
    const RowMap line{{QStringLiteral("itemPrice"), 30.0}, {QStringLiteral("quantity"), 3}, {QStringLiteral("deleteFlag"), QStringLiteral("false")}};
    // Multiplying by the quantity again would give 90 for this line.
    EXPECT_DOUBLE_EQ(lineAmount(line), 30.0);
    const RowMap voided{{QStringLiteral("itemPrice"), 7.0}, {QStringLiteral("deleteFlag"), QStringLiteral("true")}};
    // The voided line's 7 is left out, so the bill is 30 + 3 = 33; counting it would give 40.
    const tabrune::order_entry::CartTotals totals = cartTotals({line, voided}, 3.0, 0.0);
    EXPECT_DOUBLE_EQ(totals.itemTotal, 30.0);
    EXPECT_DOUBLE_EQ(totals.totalBill, 33.0);
}

// 10.006 becomes 10.01 and 1.004 becomes 1.00, and the bill is 11.01, so the figures staff see add
// up. The row has no deleteFlag, and a missing flag counts as a live line.
TEST(OrderEntryRules, TotalsAreRoundedBeforeTheyAreAdded)
{
    const tabrune::order_entry::CartTotals totals = cartTotals({RowMap{{QStringLiteral("itemPrice"), 10.006}}}, 1.004, 0);
    EXPECT_DOUBLE_EQ(totals.itemTotal, 10.01);
    EXPECT_DOUBLE_EQ(totals.tax, 1.00);
    EXPECT_DOUBLE_EQ(totals.totalBill, 11.01);
}

// Either mark alone is enough to make a line placed. A sequence of 0 and a punch time of "0" or an
// empty text all mean not set, the same as a missing key.
TEST(OrderEntryRules, PlacedLinesAreKnownBySequenceOrPunchTime)
{
    EXPECT_FALSE(isPlacedItem(RowMap{{QStringLiteral("itemSequenceNo"), 0}, {QStringLiteral("punchAt"), QStringLiteral("0")}}));
    EXPECT_TRUE(isPlacedItem(RowMap{{QStringLiteral("itemSequenceNo"), 2}}));
    EXPECT_TRUE(isPlacedItem(RowMap{{QStringLiteral("punchAt"), QStringLiteral("1700000000000")}}));
    EXPECT_FALSE(isPlacedItem(RowMap{{QStringLiteral("punchAt"), QStringLiteral("")}}));
}

// The unusual wording goes to the line that differs from its order: a packed line on a dine-in
// order reads "Pack Item", an unpacked one on a take-away order "Dine-In Item". A line that agrees
// with its order shows the plain type.
TEST(OrderEntryRules, TheServeMarkDependsOnOrderTypeAndPack)
{
    const RowMap packed{{QStringLiteral("pack"), QStringLiteral("true")}, {QStringLiteral("itemServeType"), QStringLiteral("TakeAway")}};
    const RowMap plain{{QStringLiteral("pack"), QStringLiteral("false")}, {QStringLiteral("itemServeType"), QStringLiteral("DineIn")}};
    EXPECT_EQ(serveMark(packed, QStringLiteral("DineIn")), QStringLiteral("Pack Item"));
    EXPECT_EQ(serveMark(plain, QStringLiteral("DineIn")), QStringLiteral("DineIn"));
    EXPECT_EQ(serveMark(packed, QStringLiteral("TakeAway")), QStringLiteral("TakeAway"));
    EXPECT_EQ(serveMark(plain, QStringLiteral("TakeAway")), QStringLiteral("Dine-In Item"));
}

TEST(OrderEntryRules, AnEmptyEntryOfAStoredListIsNoIngredient)
{
    bool failed = false;
    // A null in the list is no ingredient: it never reaches a ticket as the text "null".
    EXPECT_EQ(removedIngredientNames(QStringLiteral(R"(["Onion", null, 2, true])"), &failed),
              (QStringList{QStringLiteral("Onion"), QStringLiteral("2"), QStringLiteral("true")}));
    // Skipping the null is not a read error; the number and the boolean are kept as their texts.
    EXPECT_FALSE(failed);
}

TEST(OrderEntryRules, RemovedIngredientsAreReadFromTheirForms)
{
    bool failed = false;
    // This form is not JSON, since the names have no quotes: it is split at the comma and the
    // blank before "Garlic" is dropped.
    EXPECT_EQ(removedIngredientNames(QStringLiteral("[Onion, Garlic]"), &failed), (QStringList{QStringLiteral("Onion"), QStringLiteral("Garlic")}));
    EXPECT_FALSE(failed);
    EXPECT_EQ(removedIngredientNames(QStringLiteral(R"(["Onion"])"), &failed), QStringList{QStringLiteral("Onion")});
    EXPECT_TRUE(removedIngredientNames(QStringLiteral("[]"), &failed).isEmpty());
    // Without brackets the text is neither form, so no names come back and the flag is raised. An
    // empty list also gives no names, which is why a caller needs the flag to tell the two apart.
    EXPECT_TRUE(removedIngredientNames(QStringLiteral("Onion"), &failed).isEmpty());
    EXPECT_TRUE(failed);
}

// A cart line whose removed ingredients cannot be read keeps its heading and is reported; a
// readable list is not.
TEST(OrderEntryRules, ACartLineWithUnreadableRemovedIngredientsIsReported)
{
    // The handler below captures this list by reference, so the handler must be removed before the
    // list goes out of scope.
    QStringList reasons;
    // Takes the place of the platform's end of the channel, so error reports land in the list.
    // Every method gets a success reply, not just recordError, so no caller is left waiting for an
    // answer.
    PlatformChannels::instance().setMethodHandler(
        QString::fromLatin1(channels::kPushCore), [&reasons](const QString& method, const QVariant& arguments, engine::ReplyFn reply) {
            if (method == QLatin1String("recordError"))
                reasons << arguments.toMap().value(QStringLiteral("reason")).toString();
            reply(engine::ChannelReply::success());
        });
    // Builds a cart row, counts the labels whose text is exactly the heading, and drops the row on
    // return. The count, rather than a yes or no, also catches a heading shown twice.
    const auto headingsOf = [](const QString& removed, bool phone = false) {
        CartLineRow row(RowMap{{QStringLiteral("itemTitle"), QStringLiteral("Soup")}, {QStringLiteral("quantity"), 1},
                               {QStringLiteral("removeItemIngredientList"), removed}},
                        CartLineRow::Options{.phone = phone});
        int headings = 0;
        for (const QLabel* l : row.findChildren<QLabel*>())
            headings += l->text() == QLatin1String("Remove Ingredients:") ? 1 : 0;
        return headings;
    };
    EXPECT_EQ(headingsOf(QStringLiteral("[Onion, Garlic]")), 1);
    // Lets queued reports arrive first; without this the empty list below would prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reasons.isEmpty());
    EXPECT_EQ(headingsOf(QStringLiteral("Onion")), 1);
    headingsOf(QStringLiteral("Onion"), true);  // the phone's cart page names itself
    QCoreApplication::processEvents();
    // Comes after the last processEvents, so that the reports of both unreadable rows are still
    // caught.
    PlatformChannels::instance().removeMethodHandler(QString::fromLatin1(channels::kPushCore));
    // Comparing the whole list checks the order and also that each unreadable row reported once:
    // the till's first, then the phone's.
    EXPECT_EQ(reasons, (QStringList{QStringLiteral("MenuScreen.decodeRemoveItemIngredientList"),
                                    QStringLiteral("CartMobileScreen.decodeRemoveItemIngredientList")}));
}

TEST(OrderEntryRules, TheOrderButtonsAndTheKitchenNoteFollowTheOrder)
{
    // The flags are ranked: the first gives deleteOnly and the second saveOnly even though the
    // third is set. Only when both are false does the third choose between paying alone and saving
    // with paying.
    EXPECT_EQ(buttonLayout(true, false, true), ButtonLayout::deleteOnly);
    EXPECT_EQ(buttonLayout(false, true, true), ButtonLayout::saveOnly);
    EXPECT_EQ(buttonLayout(false, false, false), ButtonLayout::saveAndPay);
    EXPECT_EQ(buttonLayout(false, false, true), ButtonLayout::payOnly);
    // An empty result means no note at all. The first flag set, or the second one not set,
    // suppresses it whatever the last two say.
    EXPECT_FALSE(kotNote(true, true, true, true));
    EXPECT_FALSE(kotNote(false, false, true, true));
    EXPECT_EQ(kotNote(false, true, true, true)->text, QStringLiteral("* KOT will print after payment"));
    EXPECT_EQ(kotNote(false, true, true, false)->text, QStringLiteral("* Auto KOT Off - No KOT"));
    EXPECT_EQ(kotNote(false, true, false, true)->text, QStringLiteral("* Auto KOT On"));
    // With both of the last flags false there is still a note, but it is not marked good; the
    // check reads through the result and so relies on one being there.
    EXPECT_FALSE(kotNote(false, true, false, false)->good);
    // For dine-in the first of the three settings decides: unset is pre-paid, set is not. "Quick
    // Order" stays pre-paid with all three set, and an unknown type is not pre-paid even with the
    // defaults.
    EXPECT_TRUE(isPrePaidOrder(QStringLiteral("DineIn"), {}));
    EXPECT_FALSE(isPrePaidOrder(QStringLiteral("DineIn"), {true, false, false}));
    EXPECT_TRUE(isPrePaidOrder(QStringLiteral("Quick Order"), {true, true, true}));
    EXPECT_FALSE(isPrePaidOrder(QStringLiteral("Other"), {}));
}

TEST(OrderEntryRules, TheHeaderNamesTheOrderTypeAndItsSeat)
{
    EXPECT_EQ(orderTypeTitle(QStringLiteral("DineIn")), QStringLiteral("Dine In Order"));
    // The title and the label treat "Quick Order" differently: the title is empty, while the label
    // falls back to "Take Away".
    EXPECT_EQ(orderTypeTitle(QStringLiteral("Quick Order")), QString());
    EXPECT_EQ(orderTypeLabel(QStringLiteral("Quick Order")), QStringLiteral("Take Away"));
    EXPECT_EQ(tokenChipText(QStringLiteral("DineIn"), QStringLiteral("12"), QString()), QStringLiteral("Table No-12"));
    // The table name "Default" stands for no table, so the token is shown instead.
    EXPECT_EQ(tokenChipText(QStringLiteral("DineIn"), QStringLiteral("Default"), QStringLiteral("A-4")), QStringLiteral("A-4"));
    // A take-away order ignores the table number 12, and with no token yet the chip shows its
    // placeholder.
    EXPECT_EQ(tokenChipText(QStringLiteral("TakeAway"), QStringLiteral("12"), QString()), QStringLiteral("Token No."));
}

TEST(OrderEntryRules, ATokenSplitsByItsPrefixAndIsNeverStoredWithTwoSeparators)
{
    const QStringList prefixes{QStringLiteral("A"), QStringLiteral("B")};
    EXPECT_EQ(splitToken(QStringLiteral("B-7"), prefixes).prefix, QStringLiteral("B"));
    EXPECT_EQ(splitToken(QStringLiteral("B-7"), prefixes).number, QStringLiteral("7"));
    // Only a known prefix is split off. C is not in the list, so "C-7" stays whole as the number;
    // in "A-C-7" only the A is taken and "C-7" remains.
    EXPECT_EQ(splitToken(QStringLiteral("C-7"), prefixes).number, QStringLiteral("C-7"));
    EXPECT_EQ(splitToken(QStringLiteral("A-C-7"), prefixes).number, QStringLiteral("C-7"));
    // Blanks around the number are trimmed before joining. Without a prefix no separator is added,
    // and without a number there is no token even if a prefix is chosen.
    EXPECT_EQ(composeToken(QStringLiteral("A"), QStringLiteral(" 7 "), prefixes).token, QStringLiteral("A-7"));
    EXPECT_EQ(composeToken(QString(), QStringLiteral("7"), prefixes).token, QStringLiteral("7"));
    EXPECT_EQ(composeToken(QStringLiteral("A"), QString(), prefixes).token, QString());
    // "C-7" shown whole with A chosen would become "A-C-7": refused.
    const TokenChoice refused = composeToken(QStringLiteral("A"), QStringLiteral("C-7"), prefixes);
    // An empty token also comes from an empty number, so a caller has to look at the error to
    // recognise a refusal.
    EXPECT_TRUE(refused.token.isEmpty());
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST(OrderEntryRules, TablesSortTextsFirstThenNumbersByValue)
{
    QStringList names{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("A1"), QStringLiteral("patio"), QStringLiteral("Bar"), QString()};
    // The comparison is three-way, while std::sort needs a strict "less than", hence the test
    // against 0. By value 2 comes before 10, where plain text order would reverse them; "A1" is
    // not a whole number and sorts with the texts, and a null name comes first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return tableNumberCompare(a, b) < 0; });
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("A1"), QStringLiteral("Bar"), QStringLiteral("patio"), QStringLiteral("2"),
                                  QStringLiteral("10")}));
}

}  // namespace

namespace {

TEST(CategoryTiles, ATitleTooLongForOneLineTakesTwoAndIsCutOnlyWhenTwoCannotHoldIt)
{
    using tabrune::order_entry::CategoryTile;
    // The tiles take their size from the till's window: the tablet and the phone sizes.
    for (const auto& [size, phone] : {std::pair{QSize(1280, 720), false}, std::pair{QSize(400, 860), true}}) {
        tabrune::Navigator* navigator = nullptr;
        auto window = tabrune::test::navigatorWindow(navigator);
        window->resize(size);
        window->show();
        // Done once the window has its size, so that the phone pass does not go on with the
        // measures of the 1280 by 720 pass.
        tabrune::Dimen::resetForTests();
        const CategoryTile single(QStringLiteral("Drinks"), false, phone);
        EXPECT_EQ(single.shownTitle(), QStringList{QStringLiteral("Drinks")});
        const CategoryTile two(QStringLiteral("Burgers & Sandwiches"), false, phone);
        ASSERT_EQ(two.shownTitle().size(), 2) << phone << " " << two.width() << " " << two.shownTitle().join('|').toStdString();
        // Joining the two lines with a blank gives back the full title, so the break falls between
        // words and nothing is cut.
        EXPECT_EQ(two.shownTitle().join(QLatin1Char(' ')), QStringLiteral("Burgers & Sandwiches")) << phone;
        const CategoryTile longest(QStringLiteral("Seasonal Specials From The Chef's Garden Kitchen"), false, phone);
        ASSERT_EQ(longest.shownTitle().size(), 2) << phone;
        // The cut is marked with the single ellipsis character, not the three dots used for
        // stickers and line titles.
        EXPECT_TRUE(longest.shownTitle().last().endsWith(QString::fromUtf8("…"))) << phone;
    }
    // The last pass used the phone's size; later tests must not inherit its measures.
    tabrune::Dimen::resetForTests();
}

// The picture of every tile: the brand's icon file, else the edition's logo; grey on a tile that
// is not selected, white on the selected one, round.
TEST(CategoryTiles, ThePictureIsTheBrandsFileOrTheEditionsLogoInTheTilesTone)
{
    using tabrune::order_entry::CategoryTile;
    // The decoded side is ratio times side, held between 48 and 256: 3 x 40 = 120 and 2 x 30 = 60
    // pass through, 1 x 30 is raised to 48 and 4 x 80 = 320 is lowered to 256.
    const struct {
        double ratio;
        int side;
        int decoded;
    } sizes[] = {{3, 40, 120}, {1, 30, 48}, {4, 80, 256}, {2, 30, 60}};
    for (const auto& s : sizes)
        EXPECT_EQ(CategoryTile::decodeSize(s.ratio, s.side), s.decoded) << s.ratio << " " << s.side;
    // The stored text wraps the path in a "File: '...'" form; the wrapping and the trailing blank
    // must go before the path can be opened.
    EXPECT_EQ(CategoryTile::pictureSource(QStringLiteral("File: '/data/brand/icon.png' ")), QStringLiteral("/data/brand/icon.png"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("icon.png"));
    QImage red(64, 32, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(file));
    const int redGrey = 54;                                     // 0.2126 x 255
    const int logoGrey = 71;                                    // the logo's blue #1F4E79 as grey
    const QString stored = QStringLiteral("File: '%1'").arg(file);
    const struct {
        QString brand;
        int grey;
    } cases[] = {{stored, redGrey},
                 {QString(), logoGrey},
                 {QStringLiteral("File: '%1'").arg(dir.filePath(QStringLiteral("gone.png"))), logoGrey}};
    // The three brands are a readable file, none at all, and a path to a file that does not exist;
    // the last two must both end at the logo.
    for (const auto& c : cases) {
        for (bool selected : {false, true}) {
            SCOPED_TRACE(c.brand.toStdString() + (selected ? " selected" : ""));
            CategoryTile tile(QStringLiteral("Drinks"), selected, false);
            tile.setBrandImage(c.brand);
            const QImage picture = tile.buildImage(40).toImage().convertToFormat(QImage::Format_ARGB32);
            // The side follows the screen's pixel ratio: at a ratio of 1 a 40 pixel picture is
            // decoded at 48.
            ASSERT_EQ(picture.width(), CategoryTile::decodeSize(tile.devicePixelRatioF(), 40));
            // Near the top of the circle (inside the logo's disc, above its letter).
            const QRgb inside = picture.pixel(picture.width() / 2, picture.height() / 6);
            EXPECT_EQ(qAlpha(inside), 255);
            // On a selected tile the source no longer matters: the red file and the blue logo both
            // come out white.
            const int expected = selected ? 255 : c.grey;
            EXPECT_NEAR(qRed(inside), expected, 2);
            // The brightness may be off by 2, but the three channels must match exactly, or the
            // picture would carry a tint.
            EXPECT_EQ(qRed(inside), qGreen(inside));
            EXPECT_EQ(qGreen(inside), qBlue(inside));
            EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "the corner lies outside the circle";
        }
    }
}

// A brand picture or an item picture given as a web address comes from that address: the logo
// (or an empty box) while it loads and when the address fails.
TEST(CategoryTiles, PicturesFromTheWebArriveOnceAndAFailedAddressKeepsTheStandIn)
{
    using tabrune::order_entry::CategoryTile;
    using tabrune::order_entry::ItemCard;
    tabrune::test::ScriptedHttpServer server;
    QImage green(40, 40, QImage::Format_ARGB32);
    green.fill(QColor(0, 255, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(green.save(&buffer, "PNG"));
    server.on("GET", "/brand.png", tabrune::test::ScriptedResponse::text(200, png, "image/png"));
    server.on("GET", "/dish.png", tabrune::test::ScriptedResponse::text(200, png, "image/png"));
    server.on("GET", "/gone.png", tabrune::test::ScriptedResponse::text(404, "no"));
    const QString brand = server.baseUrl() + QStringLiteral("/brand.png");
    auto& cache = tabrune::NetworkImageCache::instance();

    CategoryTile tile(QStringLiteral("Drinks"), false, false);
    tile.setBrandImage(brand);
    // Samples near the top of the circle, the same spot as in the test above, so the logo's letter
    // is not hit.
    const auto middle = [](const QPixmap& p) {
        const QImage i = p.toImage();
        return i.pixel(i.width() / 2, i.height() / 6);
    };
    // This first build also starts the download, and it returns without waiting for it.
    EXPECT_NEAR(qRed(middle(tile.buildImage(40))), 71, 2) << "the logo while the picture loads";
    // The cache is asked by address and decoded size together, so this has to be the size that
    // buildImage(40) uses.
    const QSize decoded(CategoryTile::decodeSize(tile.devicePixelRatioF(), 40), CategoryTile::decodeSize(tile.devicePixelRatioF(), 40));
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return cache.settled(brand, decoded); }));
    const QRgb arrived = middle(tile.buildImage(40));
    EXPECT_NEAR(qRed(arrived), 182, 2) << "green as grey: 0.7152 x 255";
    EXPECT_EQ(server.requests().size(), 1);
    (void)tile.buildImage(40);
    EXPECT_EQ(server.requests().size(), 1) << "kept, not fetched again";

    // A tile drawn while its picture was still on the way fades it in over 120 ms once it is
    // there; one whose picture was there already shows it at once.
    server.on("GET", "/later.png", tabrune::test::ScriptedResponse::text(200, png, "image/png"));
    const QString later = server.baseUrl() + QStringLiteral("/later.png");
    CategoryTile waiting(QStringLiteral("Mains"), true, false);
    waiting.setBrandImage(later);
    (void)waiting.grab();
    EXPECT_EQ(waiting.pictureOpacity(), 1.0) << "the logo stands in at full strength";
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return cache.settled(later, decoded); }));
    (void)waiting.grab();
    // The fade starts when the tile is next drawn after the arrival, so the opacity is read right
    // after that draw, before the 120 ms are over.
    EXPECT_LT(waiting.pictureOpacity(), 1.0) << "the arrived picture starts faded";
    EXPECT_TRUE(tabrune::test::waitUntil([&] { return waiting.pictureOpacity() == 1.0; }));
    // A fresh tile with an address that is already loaded: it never showed the logo, so there is
    // nothing to fade from.
    CategoryTile shownAtOnce(QStringLiteral("Mains"), true, false);
    shownAtOnce.setBrandImage(later);
    (void)shownAtOnce.grab();
    EXPECT_EQ(shownAtOnce.pictureOpacity(), 1.0);

    const QString gone = server.baseUrl() + QStringLiteral("/gone.png");
    tile.setBrandImage(gone);
    (void)tile.buildImage(40);
    // An address counts as settled when it has failed too; otherwise this wait could not end on a
    // 404.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return cache.settled(gone, decoded); }));
    EXPECT_NEAR(qRed(middle(tile.buildImage(40))), 71, 2) << "a failed address shows the logo";

    // The item card: a picture box only where the store shows pictures and the item has one.
    const RowMap dish{{QStringLiteral("title"), QStringLiteral("Pho")},
                      {QStringLiteral("itemImageUrl"), server.baseUrl() + QStringLiteral("/dish.png")}};
    // Has a picture address but was never told to show pictures; the next card is the reverse,
    // told to show them but without an address. Both must leave the box empty.
    ItemCard plain(dish, false);
    plain.resize(200, 110);
    EXPECT_TRUE(plain.pictureBox().isEmpty());
    ItemCard none(RowMap{{QStringLiteral("title"), QStringLiteral("Rice")}}, false);
    none.setShowImage(true);
    none.resize(200, 110);
    EXPECT_TRUE(none.pictureBox().isEmpty());
    ItemCard card(dish, false);
    card.setShowImage(true);
    card.resize(200, 110);
    const QRect box = card.pictureBox();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(card.rect().contains(box));
    (void)card.grab();
    ASSERT_TRUE(tabrune::test::waitUntil(
        [&] { return cache.settled(dish.value(QStringLiteral("itemImageUrl")).toString(), card.pictureDecodeSize()); }));
    const QImage drawn = card.grab().toImage();
    // The box is in the card's coordinates and is used directly as a pixel position, which holds
    // at a pixel ratio of 1. The green must be pure: an item's picture is not turned grey as a
    // tile's is.
    const QRgb inBox = drawn.pixel(box.center());
    EXPECT_EQ(qGreen(inBox), 255);
    EXPECT_EQ(qRed(inBox), 0);
    EXPECT_EQ(card.pictureOpacity(), 1.0) << "the till shows its picture at once";

    // The phone's card fades its picture in once it is there.
    ItemCard phone(dish, false);
    // The second argument is what turns the fade on; the till's card above leaves it out and shows
    // its picture at full strength.
    phone.setShowImage(true, true);
    phone.resize(300, 160);
    const QRect phoneBox = phone.pictureBox();
    ASSERT_FALSE(phoneBox.isEmpty());
    const QString dishUrl = dish.value(QStringLiteral("itemImageUrl")).toString();
    (void)cache.image(dishUrl, phone.pictureDecodeSize());
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return cache.settled(dishUrl, phone.pictureDecodeSize()); }));
    // The picture was loaded through the cache before this card was ever drawn, yet the first
    // drawing still starts at opacity 0, unlike a category tile whose picture is already there.
    const QRgb first = phone.grab().toImage().pixel(phoneBox.center());
    EXPECT_EQ(phone.pictureOpacity(), 0.0);
    EXPECT_LT(qGreen(first) - qRed(first), 255) << "the first frame with the picture starts the fade";
    // Waits for the fade to finish, since a pixel taken earlier would be a blend with the card's
    // background.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return phone.pictureOpacity() == 1.0; }));
    const QRgb faded = phone.grab().toImage().pixel(phoneBox.center());
    EXPECT_EQ(qGreen(faded), 255);
    EXPECT_EQ(qRed(faded), 0);
}

}  // namespace
