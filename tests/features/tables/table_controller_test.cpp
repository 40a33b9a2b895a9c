/*
 * Covers the floor plan and what hangs on it: table states worked out from stored orders, the list
 * of open tabs, downloading and completing the plan, moving an order to another table, and the
 * geometry of the tiles. The database tests store floors and orders through the fixture, call the
 * controller and then read both its published values and the rows. The others pass JSON or records
 * straight to the rules and need no database. Occupied marks are derived from orders at load time
 * and are not part of the stored plan, so orders have to be inserted before the floors are loaded.
 */
#include "tables_fixture.h"

#include "core/json/bounded_json.h"
#include "features/tables/table_api_service.h"
#include "features/tables/table_rules.h"
#include "features/tables/table_switch.h"
#include "support/sample_store.h"

#include <gtest/gtest.h>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

// Flattens the floors into table number and occupied mark. A table without a number is filed under
// the empty string, and a number used on two floors keeps the later one's mark, so the plans in
// these tests use distinct numbers.
QMap<QString, bool> occupancy(const QList<tables::FloorDetailBean>& floors)
{
    QMap<QString, bool> out;
    for (const auto& f : floors)
        for (const auto& t : f.floorTableList)
            out[t.tableNumber.value_or(QString())] = t.isCheck;
    return out;
}

}  // namespace

TEST_F(TablesFixture, TableStatesComeFromTheStoredOrders)
{
    // Three kinds of floor: one with ordinary tables, one that holds the default table and must be
    // hidden, and one with no tables at all.
    storeFloors(Json::array({floor("f-main", "Main", Json::array({table("t1", "1"), table("t2", "2"), table("t3", "3"),
                                                                  table("t4", "4"), table("t5", "5"), table("t6", "6"), table("t7", "7"),
                                                                  table("t8", "8")})),
                             floor("f-def", "My Default Floor", Json::array({table("t0", "default")})),
                             floor("f-empty", "Patio", Json::array())}));
    // A table of cases: the statuses stored for each table and what the tile shows.
    const struct {
        // One open order is enough to hold a table. On t5 all three orders are closed, so it is
        // free; on t6 the accepted order holds it although the other was delivered. An order
        // without a status holds nothing, as t3 shows.
        QString table;
        QList<std::optional<QString>> statuses;
        bool occupied;
    } cases[] = {
        {QStringLiteral("t1"), {QStringLiteral("Preparing")}, true},
        {QStringLiteral("t2"), {QStringLiteral("Rejected")}, false},
        {QStringLiteral("t3"), {std::nullopt}, false},
        {QStringLiteral("t4"), {QStringLiteral("Ready")}, true},
        {QStringLiteral("t5"), {QStringLiteral("Delivered"), QStringLiteral("CancelByPos"), QStringLiteral("CancelByCustomer")}, false},
        {QStringLiteral("t6"), {QStringLiteral("Delivered"), QStringLiteral("Accepted")}, true},
        {QStringLiteral("t7"), {QStringLiteral("CancelByAdmin")}, true},
        {QStringLiteral("t8"), {QStringLiteral("CancelByRestaurant")}, true},
    };
    // Runs on across the tables, so every order gets an id of its own even where a table has
    // several.
    int n = 0;
    for (const auto& c : cases)
        for (const auto& status : c.statuses)
            insertOrder(QStringLiteral("o%1").arg(++n), c.table, status);

    const auto visible = QCoro::waitFor(controller.getTableListData(false));
    ASSERT_EQ(visible.size(), 2);  // the default floor is hidden
    const auto marks = occupancy(visible);
    // The table ids here are "t" followed by the number, so mid(1) turns "t5" into the key "5".
    // Reading with value() gives false for a missing number, which would fail the occupied cases.
    for (const auto& c : cases)
        EXPECT_EQ(marks.value(c.table.mid(1)), c.occupied) << c.table.toStdString();
    // A floor is marked when one of its tables is.
    EXPECT_TRUE(visible[0].isCheck);
    EXPECT_FALSE(visible[1].isCheck);  // a floor without tables
    // The full list keeps the hidden floor: three here against the two returned. Quick orders rely
    // on finding the default table there.
    EXPECT_EQ(controller.allFloorList.get().size(), 3);
    EXPECT_EQ(controller.selectedFloorUuid.get(), QStringLiteral("f-main"));
    EXPECT_TRUE(controller.hasOccupiedTables.get());

    // The tabs have their own rule: a cancel by the back office or the restaurant closes the tab
    // (its table stays held), a rejected order is still a tab.
    ASSERT_TRUE(static_cast<bool>(QCoro::waitFor(controller.printAllOrders())));
    QStringList tabs;
    for (const auto& row : controller.openOrders.get())
        tabs << row.value(QStringLiteral("tableUuid")).toString() + QLatin1Char(':') + row.value(QStringLiteral("orderStatus")).toString();
    // Sorted because this test is about which orders are tabs; their order has its own test below.
    tabs.sort();
    // t3 has no status and t5 only closed orders, so neither has a tab. t7 and t8 are missing
    // although their tables are shown as occupied above.
    EXPECT_EQ(tabs, (QStringList{"t1:Preparing", "t2:Rejected", "t4:Ready", "t6:Accepted"}));
}

TEST_F(TablesFixture, AnEmptyOrBrokenStoreChangesNothing)
{
    // Set to a value no plan contains, so that a load which wrongly picked a floor would show.
    controller.selectedFloorUuid.set(QStringLiteral("kept"));
    EXPECT_TRUE(QCoro::waitFor(controller.getTableListData(false)).isEmpty());
    EXPECT_EQ(controller.selectedFloorUuid.get(), QStringLiteral("kept"));
    auto& db = DatabaseHelper::instance();
    // The stored text lacks its closing bracket, so it is not valid JSON. The load must give an
    // empty list, not fail.
    ASSERT_TRUE(QCoro::waitFor(db.insert(QStringLiteral("table_List"),
                                         DbValues({{QStringLiteral("jsonTableData"), QStringLiteral("[{\"uuid\": 5}")}})))
                    .ok());
    EXPECT_TRUE(QCoro::waitFor(controller.getTableListData(false)).isEmpty());
    EXPECT_TRUE(controller.floorList.get().isEmpty());
}

TEST_F(TablesFixture, OpenTabsAreNewestFirstAndUnreadableTimesCountAsZero)
{
    // The times are stored as text. 900 comes before 100, and "2024-01-01" does not read as a
    // number, counts as 0 and goes last. The closed order has the highest time, 999, and would
    // lead the list if it were taken for a tab.
    insertOrder(QStringLiteral("old"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("100"));
    insertOrder(QStringLiteral("bad"), QStringLiteral("t1"), QStringLiteral("Preparing"), QStringLiteral("2024-01-01"));
    insertOrder(QStringLiteral("new"), QStringLiteral("t2"), QStringLiteral("Accepted"), QStringLiteral("900"));
    insertOrder(QStringLiteral("closed"), QStringLiteral("t2"), QStringLiteral("CancelByPos"), QStringLiteral("999"));
    ASSERT_TRUE(static_cast<bool>(QCoro::waitFor(controller.printAllOrders())));
    QStringList ids;
    for (const auto& row : controller.openOrders.get())
        ids << row.value(QStringLiteral("orderId")).toString();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("new"), QStringLiteral("old"), QStringLiteral("bad")}));
}

TEST_F(TablesFixture, MovingAnOrderStampsItsChangeTimeEvenWhenItWasNotOnThatTable)
{
    insertOrder(QStringLiteral("o1"), QStringLiteral("t1"), QStringLiteral("Preparing"));
    // The destination is not an argument: the controller moves the order to its selected table.
    // The first argument of the call below is the table the order is expected to be on.
    controller.selectedTableId.set(QStringLiteral("t2"));
    clock.setNow(5000);
    // The order sits on t1, not t9, so no row is moved and the result is 0. This is still a
    // success, and the change time is stamped with the clock's 5000 all the same.
    auto moved = QCoro::waitFor(controller.updateTableUuidForOrder(QStringLiteral("t9"), QStringLiteral("o1")));
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(*moved, 0);
    EXPECT_EQ(cell(QStringLiteral("SELECT tableUuid FROM OrderTable")).toString(), QStringLiteral("t1"));
    EXPECT_EQ(cell(QStringLiteral("SELECT modifiedAt FROM OrderTable")).toString(), QStringLiteral("5000"));
    // Now the expected table is right: one row moves, and the order ends up on t2.
    moved = QCoro::waitFor(controller.updateTableUuidForOrder(QStringLiteral("t1"), QStringLiteral("o1")));
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(*moved, 1);
    EXPECT_EQ(cell(QStringLiteral("SELECT tableUuid FROM OrderTable")).toString(), QStringLiteral("t2"));
}

TEST(FloorPlanDownload, FillsWhatTheBackOfficeLeftOut)
{
    // Floor a leaves out its size and nearly everything about its table, floor b has a zero width
    // and a null table list, and floor c has one table as large as the canvas and one placed
    // outside it.
    Json floors = Json::array({
        Json{{"uuid", "a"}, {"floorTableList", Json::array({Json{{"uuid", "x"}}})}},
        Json{{"uuid", "b"}, {"floorDimension", {{"width", 0}, {"height", 600}}}, {"floorTableList", nullptr}},
        Json{{"uuid", "c"},
             {"floorDimension", {{"width", 1280}, {"height", 720}}},
             {"floorTableList", Json::array({Json{{"tableDimension", {{"width", 1280}, {"height", 720}}}},
                                             Json{{"tablePosition", {{"positionX", 5000}, {"positionY", -3}}}}})}},
    });
    // Replaces the random source with a fixed one: the first draw is 0 and the later ones are 80,
    // so the positions below can be worked out exactly.
    int draws = 0;
    const Json done = TableApiService::completeFloorPlan(floors, QSize(1280, 720), [&] { return (draws++ == 0) ? 0 : 80; });
    EXPECT_EQ(done[0]["floorDimension"], (Json{{"width", 1280}, {"height", 720}}));
    const Json& t = done[0]["floorTableList"][0];
    EXPECT_EQ(t["tableType"], "SquareTable");
    // This is the size given to a table that came without one; the position below is worked out
    // from it.
    EXPECT_EQ(t["tableDimension"], (Json{{"width", 102}, {"height", 80}}));
    // A table without a position goes to the centre plus the draw minus 40. Across that is (1280 -
    // 102) / 2 = 589, and the first draw, 0, takes off 40. Down it is (720 - 80) / 2 = 320, and
    // the draw of 80 adds 40.
    EXPECT_EQ(t["tablePosition"], (Json{{"positionX", 589 - 40}, {"positionY", 320 + 40}}));
    // Only the unusable side is replaced: the width of 0 becomes 1280 while the height of 600
    // stays.
    EXPECT_EQ(done[1]["floorDimension"], (Json{{"width", 1280}, {"height", 600}}));
    EXPECT_EQ(done[1]["floorTableList"], Json::array());
    // The table fills the canvas, so its centred position is 0, 0. The draws of 80 would push it
    // 40 over the edge both ways, and it is held at 0 instead.
    EXPECT_EQ(done[2]["floorTableList"][0]["tablePosition"], (Json{{"positionX", 0}, {"positionY", 0}}));
    // A position that was sent is kept as it is, even outside the canvas; filling in touches
    // missing values alone.
    EXPECT_EQ(done[2]["floorTableList"][1]["tablePosition"], (Json{{"positionX", 5000}, {"positionY", -3}}));
}

TEST_F(TablesFixture, ADownloadReplacesTheStoredPlanWholeAndAFailureKeepsIt)
{
    backOffice.answer("GET", tabrune::test::SampleStore::kFloors,
                      tabrune::test::BackOfficeStandIn::envelope(
                          Json::array({floor("f1", "Main", Json::array({table("t1", "1")}))})));
    // Downloaded twice on purpose: a second row in table_List would mean that plans are added
    // instead of replaced.
    EXPECT_TRUE(QCoro::waitFor(controller.tableListApi(nullptr, QSize(1280, 720))));
    EXPECT_TRUE(QCoro::waitFor(controller.tableListApi(nullptr, QSize(1280, 720))));
    EXPECT_EQ(rowCount(QStringLiteral("table_List")), 1);
    const QString stored = cell(QStringLiteral("SELECT jsonTableData FROM table_List")).toString();
    auto json = readBoundedJson(stored.toUtf8());
    ASSERT_TRUE(json.ok());
    EXPECT_EQ((*json)[0]["floorTableList"][0]["tableId"], "t1");
    // The occupied mark depends on this till's orders, so it must not be saved with the plan,
    // where it would go stale.
    EXPECT_FALSE((*json)[0]["floorTableList"][0].contains("isCheck"));

    // A refusal, and an answer that is no list of floors, leave the stored plan as it was.
    backOffice.answer("GET", tabrune::test::SampleStore::kFloors,
                      tabrune::test::BackOfficeStandIn::envelope(nullptr, 1, "No floors"));
    EXPECT_FALSE(QCoro::waitFor(controller.tableListApi(nullptr, QSize(1280, 720))));
    // The envelope reports success this time, but a floor whose uuid is a number does not read as
    // a floor. The answer has to be checked before the old plan is given up.
    backOffice.answer("GET", tabrune::test::SampleStore::kFloors,
                      tabrune::test::BackOfficeStandIn::envelope(Json::array({Json{{"uuid", 42}}})));
    EXPECT_FALSE(QCoro::waitFor(controller.tableListApi(nullptr, QSize(1280, 720))));
    // Compared as text, so even a rewrite of the same plan in another form would be noticed.
    EXPECT_EQ(cell(QStringLiteral("SELECT jsonTableData FROM table_List")).toString(), stored);
}

TEST(SwitchTableChoice, OffersOtherFreeTablesInLabelOrder)
{
    using tables::FloorDetailBean;
    auto read = [](const Json& j) { return FloorDetailBean::fromJson(j); };
    FloorDetailBean bar = read(Json{{"uuid", "b"}, {"floorTitle", "Bar"},
                                    {"floorTableList", Json::array({Json{{"tableId", "x10"}, {"tableNumber", "10"}},
                                                                    Json{{"tableId", "x9"}, {"tableNumber", "9"}},
                                                                    Json{{"tableId", "xA"}, {"tableNumber", "A"}},
                                                                    Json{{"tableId", "cur"}, {"tableNumber", "4"}}})}});
    FloorDetailBean two = read(Json{{"uuid", "2"}, {"floorTitle", "2"},
                                    {"floorTableList", Json::array({Json{{"tableId", "busy"}, {"tableNumber", "1"}}})}});
    // Marks table 1 as busy. The list is copied out, changed and put back as a new one, and
    // copyWith() returns a new floor without altering the one it was called on.
    two = two.copyWith([](FloorDetailBean& f) {
        auto list = f.floorTableList.toVector();
        list[0].isCheck = true;
        f.floorTableList = records::List<tables::FloorTableList>(list);
    });
    FloorDetailBean ten = read(Json{{"uuid", "10"}, {"floorTitle", "10"},
                                    {"floorTableList", Json::array({Json{{"tableId", "y"}, {"tableNumber", "7"}}})}});
    // Deliberately not in the order expected below, so the result has to come from sorting and not
    // from the input.
    const QList<FloorDetailBean> floors{ten, two, bar};

    QStringList numbers;
    // The table the order is on, "cur", is never offered as a target.
    for (const auto& t : TableSwitch::tablesOf(bar, QStringLiteral("cur"), false))
        numbers << *t.tableNumber;
    // Labels that are not numbers come first, then numbers by value: 9 stands before 10, which a
    // plain text sort would turn round.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("A"), QStringLiteral("9"), QStringLiteral("10")}));

    QStringList titles;
    // The last argument says whether busy tables are offered too. With false, a floor left without
    // a free table drops out; with true, floor 2 returns and stands before 10, again by value.
    for (const auto& f : TableSwitch::floorsOffered(floors, QStringLiteral("cur"), false))
        titles << *f.floorTitle;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Bar"), QStringLiteral("10")}));  // 2 holds only a busy table
    titles.clear();
    for (const auto& f : TableSwitch::floorsOffered(floors, QStringLiteral("cur"), true))
        titles << *f.floorTitle;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Bar"), QStringLiteral("2"), QStringLiteral("10")}));

    EXPECT_EQ(TableSwitch::currentLabel(floors, QStringLiteral("cur")), QStringLiteral("Bar - 4"));
    // The label for " 7" has no floor title, so it is just the trimmed number, without the dash
    // seen in "Main - 4".
    EXPECT_EQ(TableSwitch::confirmText(QStringLiteral("Main - 4"), tables::tableLabel(QString(), QStringLiteral(" 7"))),
              QStringLiteral("Are you sure you want to switch this order from \"Main - 4\" to \"7\"?"));
}

// The order is in the outbox from the moment it sits at its new table: a till stopped while
// the upload is on the wire still sends the move when it starts again.
TEST_F(TablesFixture, ASwitchWaitsInTheOutboxUntilTheBackOfficeAcceptedIt)
{
    // The outbox's view of pending open orders: placed lines without a sequence number.
    const QString pending = QStringLiteral(
        "SELECT COUNT(*) FROM OrderItemTable WHERE orderId = ? AND IFNULL(itemSequenceNo, 0) = 0 "
        "AND IFNULL(punchAt, '') NOT IN ('', '0') AND IFNULL(deleteFlag, '') != 'true'");
    const auto target = tables::FloorTableList::fromJson(table("t2", "2"));
    // An optional with three meanings: true for an upload that was accepted, false for one
    // refused, and none for a till with no uploader. The last two must leave the line waiting.
    const struct {
        const char* name;
        std::optional<bool> upload;  // none: no uploader joined
        qint64 waiting;
    } cases[] = {{"accepted", true, 0}, {"refused", false, 1}, {"no uploader", std::nullopt, 1}};
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("o%1").arg(++n);
        insertOrder(id, QStringLiteral("t1"), QStringLiteral("Preparing"));
        // The line already has its sequence number, so the pending query does not count it at
        // first. It is counted after the move only if the move clears that number, which is what
        // puts the order back in the outbox.
        insertLine(id, id + QStringLiteral("-line"), QStringLiteral("5"), 1234);  // acknowledged before
        OrderUpload upload;
        QStringList uploaded;
        // Starts at -1 so that an upload that never took its count is not mistaken for one that
        // found nothing waiting.
        qint64 waitingWhileUploading = -1;
        if (c.upload)
            upload = [&uploaded, &waitingWhileUploading, pending, ok = *c.upload](QString orderId) -> QCoro::Task<bool> {
                uploaded << orderId;
                const DbArgs args{orderId};
                // Counts from inside the upload, the moment at which a till could be stopped. The
                // move must already be stored and waiting by then.
                auto counted = co_await DatabaseHelper::instance().rawQuery(pending, args);
                if (counted.ok() && !counted->empty())
                    waitingWhileUploading = counted->front().cells().front().second.toVariant().toLongLong();
                co_return ok;
            };
        const auto outcome =
            QCoro::waitFor(TableSwitch::moveOrder(controller, id, QStringLiteral("t1"), target, upload));
        EXPECT_TRUE(outcome.moved) << c.name;
        // Without an uploader the outcome is not uploaded, the same as for a refusal; the move
        // itself succeeds in all three cases.
        EXPECT_EQ(outcome.uploaded, c.upload.value_or(false)) << c.name;
        EXPECT_EQ(cell(QStringLiteral("SELECT tableUuid FROM OrderTable WHERE orderId = ?"), {id}).toString(),
                  QStringLiteral("t2"))
            << c.name;
        // After the move nothing waits if the upload was accepted, and one line waits otherwise,
        // ready to be sent later.
        EXPECT_EQ(cell(pending, {id}).toInt(), c.waiting) << c.name;
        if (c.upload) {
            EXPECT_EQ(uploaded, QStringList{id});
            EXPECT_EQ(waitingWhileUploading, 1) << c.name;
        }
    }
}

TEST(TileGeometry, TilesStandWhereThePlanPutsThemScaledAboutTheirCentre)
{
    using tables::FloorTableList;
    // Scaling keeps the centre still. The third table is 100 by 80 at (50, 60), so its centre is
    // (100, 100); at 2 by 0.5 it becomes 200 by 40 with its corner at (0, 80). The round one has a
    // default size of 106 and is drawn 1.25 times larger: 132.5, which sticks out 13.25 on each
    // side.
    const struct {
        Json table;
        QRectF expected;
    } cases[] = {
        {Json{{"tableType", "SquareTable"}}, QRectF(0, 0, 120, 120)},
        {Json{{"tableType", "RoundTable"}, {"tablePosition", {{"positionX", 100}, {"positionY", 100}}}},
         QRectF(100 - 13.25, 100 - 13.25, 132.5, 132.5)},
        {Json{{"tableType", "SquareTable"}, {"scaleX", 2}, {"scaleY", 0.5},
              {"tableDimension", {{"width", 100}, {"height", 80}}}, {"tablePosition", {{"positionX", 50}, {"positionY", 60}}}},
         QRectF(0, 80, 200, 40)},
        // Outside the canvas it stays where it is: the canvas cuts it off.
        {Json{{"tableType", "SquareTable"}, {"tablePosition", {{"positionX", 5000}, {"positionY", -50}}}},
         QRectF(5000, -50, 120, 120)},
        {Json{{"tableType", "SquareTable"}, {"tableDimension", {{"width", 9000}, {"height", 100}}}}, QRectF(0, 0, 9000, 100)},
        // A size no tile can have counts as none.
        {Json{{"tableType", "SquareTable"}, {"tableDimension", {{"width", 0}, {"height", -5}}}}, QRectF(0, 0, 120, 120)},
    };
    // The JSON of the failing table is printed with the mismatch, as the cases have no names.
    for (const auto& c : cases)
        EXPECT_EQ(tables::tileGeometry(FloorTableList::fromJson(c.table)).rect, c.expected) << c.table.dump();
}

TEST(TileGeometry, RequestChipsStandUnderTheNumberOfTheScaledTile)
{
    using tables::FloorTableList;
    // A square table 100 by 80 at (50, 60) scaled 2 by 0.5: strip 2 x 100 - 12 wide, centred, 6
    // above the scaled tile's bottom; a round one 0.65 x 1.25 x w wide, 0.18 x 1.25 x h below the centre.
    const FloorTableList square = FloorTableList::fromJson(Json{{"tableType", "SquareTable"}, {"scaleX", 2}, {"scaleY", 0.5},
                                                                {"tableDimension", {{"width", 100}, {"height", 80}}},
                                                                {"tablePosition", {{"positionX", 50}, {"positionY", 60}}}});
    // The scaled tile is the rectangle from (0, 80) to (200, 120). The strip is 200 - 12 = 188
    // wide and starts at 6; being 24 high and ending 6 above the bottom edge, it starts at 120 - 6
    // - 24 = 90.
    EXPECT_EQ(tables::requestChipStrip(tables::tileGeometry(square), square), QRectF(6, 90, 188, 24));
    const FloorTableList round = FloorTableList::fromJson(Json{{"tableType", "RoundTable"},
                                                               {"tableDimension", {{"width", 100}, {"height", 100}}},
                                                               {"tablePosition", {{"positionX", 0}, {"positionY", 0}}}});
    // The centre is (50, 50) and the drawn size 125. The width is 0.65 x 125 = 81.25, with half of
    // it, 40.625, to the left of the centre, and the top is 0.18 x 125 = 22.5 below it.
    EXPECT_EQ(tables::requestChipStrip(tables::tileGeometry(round), round), QRectF(50 - 40.625, 50 + 22.5, 81.25, 24));
}
