#include "features/tables/tables_fixture.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/network/app_url.h"
#include "features/floor_editor/floor_editor_screen.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"
#include "tools/back_office/http_client.h"
#include "support/navigator_window.h"
#include "support/local_back_office.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tabrune;
using namespace tabrune::floor_editor;
using Json = nlohmann::ordered_json;
using Outcome = FloorEditorController::SaveOutcome;

namespace {

const QString kDining = QStringLiteral("e01fb517-8295-5726-bcd8-0a721d2e97f6");
const QString kTerrace = QStringLiteral("edc54ae8-d076-5bd1-b807-56dd7dd2847a");
// The hidden floor of the table numbered "Default" (counter, takeaway and delivery orders).
const QString kDefaultFloor = QStringLiteral("b71e8e66-f159-5611-9b7f-0d113954bcbf");

// The editor open over a plain first screen, signed in to the local back office that serves the
// sample restaurant (floors "Dining Room" and "Terrace", and the hidden "Default" floor).
class FloorEditor : public TablesFixture {
protected:
    void SetUp() override
    {
        TablesFixture::SetUp();
        // The server has to run before the session and the screen are set up, since the screen
        // loads its floors from this address with this token.
        test::LocalBackOffice office;
        // A fatal failure inside the helper would return from the helper alone; the wrapper stops
        // SetUp() too, before the server pointer is used.
        ASSERT_NO_FATAL_FAILURE(test::startLocalBackOffice(dir.filePath(QStringLiteral("bo.db")), office));
        local = std::move(office.server);
        token = office.token.toUtf8();
        AppUrl::baseLive = local->baseUrl();
        signIn(QString::fromUtf8(token));

        window = tabrune::test::navigatorWindow(navigator);
        // The window is smaller than the 1400 by 800 canvas, which gives the scroll bars a range
        // to move in.
        window->resize(1280, 720);
        window->show();
        auto* home = new QWidget;
        // The name lets the test that leaves the editor recognise this screen on top of the
        // navigator.
        home->setObjectName(routes::home);
        navigator->push(home, routes::home);
        open();
    }
    void TearDown() override
    {
        // The window goes before the server, so the screens in it are gone when the server they
        // talk to is destroyed.
        window.reset();
        local.reset();
        TablesFixture::TearDown();
    }

    // Also called by a test after it has closed the editor: `screen` has to point to a new screen
    // then, as the closed one must not be used again.
    void open()
    {
        // With loading on show switched off, the reloadFloors() call below fills the editor, and
        // it can be awaited and checked.
        screen = new AddTableScreen(AddTableScreen::Options{.loadOnShow = false},
                                    FloorEditorServices{editor, controller, {}});
        navigator->push(screen, routes::floorEditor);
        QCoreApplication::processEvents();
        ASSERT_TRUE(QCoro::waitFor(screen->reloadFloors(false)));
        settle();
    }
    // Handling one event can post further ones, such as a redraw after a change, so the loop is
    // turned three times. This does not wait for network answers; waitUntil() is for those.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Returns a copy, so a test can hold a table's earlier state and compare it after an edit. A
    // missing table is recorded as a failure, but the test goes on with a default one.
    FloorTableList tableNamed(const QString& name, const QString& floorUuid = kDining) const
    {
        for (const FloorDetailBean& f : editor.floorList.get())
            if (f.uuid.value_or(QString()) == floorUuid)
                for (const FloorTableList& t : f.floorTableList)
                    if (t.tableNumber.value_or(QString()) == name)
                        return t;
        ADD_FAILURE() << "no table " << name.toStdString();
        return {};
    }
    // lastIndex marks the table that was dropped and has no name yet; saving its dialog clears the
    // mark. No value therefore means that nothing waits for a name.
    std::optional<FloorTableList> unnamedTable() const
    {
        const auto floor = editor.canvasFloor();
        if (floor)
            for (const FloorTableList& t : floor->floorTableList)
                if (t.lastIndex)
                    return t;
        return std::nullopt;
    }
    // The floors the back office serves now.
    Json served() const
    {
        return test::httpCall("GET", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/get-floor-list"), {},
                              token)
            .packet();
    }
    // A null Json means that the floor or the table is not there, which the deletion checks look
    // for with is_null().
    static Json servedTable(const Json& floors, const std::string& floor, const std::string& name)
    {
        for (const Json& f : floors)
            if (f.value("uuid", "") == floor)
                for (const Json& t : f["floorTableList"])
                    if (t.value("tableNumber", "") == name)
                        return t;
        return nullptr;
    }
    // A failed read and a kind with no uploads both give an empty list.
    QStringList bodies(const char* kind) const
    {
        auto read = QCoro::waitFor(local->store().uploadBodies(QString::fromLatin1(kind)));
        return read.ok() ? *read : QStringList();
    }
    DialogRoute* dialog() const { return DialogRoute::topmost(window.get()); }
    // Hidden buttons with the same text are passed over. Without a visible match the result is
    // null, so the dialog must be open before a click.
    QAbstractButton* button(QWidget* in, const QString& text) const
    {
        for (auto* b : in->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    // The name is typed key by key so that the field's length limit and character filter act as
    // they do for a user; QLineEdit::setText() does not ask a validator.
    void typeName(const QString& name)
    {
        ASSERT_NE(dialog(), nullptr);
        auto* field = dialog()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->clear();
        QTest::keyClicks(field, name);
    }
    QStringList toasts() const { return ToastHost::visibleToasts(window.get()); }
    // dropNewTable() takes a screen position. Mapping through the canvas includes the current
    // scrolling, so tests can think in canvas coordinates.
    QPoint canvasToGlobal(QPoint p) const { return screen->canvas()->mapToGlobal(p); }

    QTemporaryDir dir;
    std::unique_ptr<back_office::BackOfficeServer> local;
    QByteArray token;
    // The base class is built first, so `controller` exists by now. The declaration stands before
    // `window`, so the editor outlives the screen that works on it even if TearDown() did not
    // reset the window.
    FloorEditorController editor{controller};
    std::unique_ptr<QWidget> window;
    // Neither this pointer nor `screen` owns its object; both are unusable once the window has
    // been reset.
    Navigator* navigator = nullptr;
    AddTableScreen* screen = nullptr;
};

}  // namespace

TEST_F(FloorEditor, OpensOnTheFirstFloorWithItsTablesWhereTheyAre)
{
    EXPECT_EQ(editor.editorFloorUuid.get(), kDining);
    EXPECT_EQ(editor.currentFloorUuid.value_or(QString()), kDining);
    ASSERT_EQ(screen->tiles().size(), 10);
    // Other tests build on these sample values: table 1 sits at 60,60 and table 2 at 260,60, both
    // 90 by 90.
    EXPECT_EQ(screen->tileNamed(QStringLiteral("2"))->geometry(), QRect(260, 60, 90, 90));
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

TEST_F(FloorEditor, ADroppedTableLandsWhereItWasLetGoWhateverTheScrollingAndIsNamedByItsDialog)
{
    screen->canvasScroll()->horizontalScrollBar()->setValue(100);
    screen->canvasScroll()->verticalScrollBar()->setValue(150);
    settle();
    // setValue() is cut to the bar's range. If there were no range both bars would stay at 0, and
    // the test would say nothing about scrolling.
    ASSERT_GT(screen->canvasScroll()->horizontalScrollBar()->value(), 0);
    ASSERT_GT(screen->canvasScroll()->verticalScrollBar()->value(), 0);

    // The drop names canvas point 700,450 and the table's corner must land exactly there. If
    // scrolling were ignored, the corner would be off by the values of the two bars.
    screen->dropNewTable(canvasToGlobal(QPoint(700, 450)), kSquareTable);
    settle();
    auto dropped = unnamedTable();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(tableRect(*dropped), QRect(700, 450, 80, 80));
    ASSERT_TRUE(editor.tempTable);
    ASSERT_NE(dialog(), nullptr);

    // A blank name is refused and the dialog stays.
    typeName(QStringLiteral("   "));
    QTest::mouseClick(button(dialog(), QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_TRUE(ToastHost::visibleBanners(window.get()).contains(QStringLiteral("Enter Valid Table name")));
    ASSERT_NE(dialog(), nullptr);
    // At most 12 characters; spaces around the name are kept.
    typeName(QStringLiteral(" Bar 1 and more"));
    // The typed text has 15 characters and is cut after the twelfth, with the leading space
    // counted.
    EXPECT_EQ(dialog()->findChild<QLineEdit*>()->text(), QStringLiteral(" Bar 1 and m"));
    typeName(QStringLiteral(" Bar 1"));
    QTest::mouseClick(button(dialog(), QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() == nullptr && screen->tileNamed(QStringLiteral(" Bar 1")); }));
    // Naming turns the temporary table into an ordinary one of the plan. It still counts as
    // unsaved, because the back office has not been told.
    EXPECT_FALSE(editor.tempTable);
    EXPECT_FALSE(tableNamed(QStringLiteral(" Bar 1")).lastIndex);
    EXPECT_TRUE(editor.hasUnsavedChanges());
}

TEST_F(FloorEditor, AShapeDraggedFromThePaletteIsAddedWhereItsCornerWasLetGo)
{
    screen->toggleTablePalette();
    ASSERT_TRUE(screen->paletteShown());
    QWidget* square = screen->palette()->findChild<QWidget*>(QStringLiteral("paletteSquare"));
    ASSERT_NE(square, nullptr);
    QTest::mousePress(square, Qt::LeftButton, {}, QPoint(5, 5));
    // QTest delivers move and release to the widget it is given, so the target is expressed in the
    // square's own coordinates although it lies far outside it. The square was gripped at 5,5, so
    // letting go at canvas point 405,305 puts the corner at 400,300.
    const QPoint target = square->mapFromGlobal(canvasToGlobal(QPoint(405, 305)));
    QTest::mouseMove(square, target);
    QTest::mouseRelease(square, Qt::LeftButton, {}, target);
    settle();
    auto dropped = unnamedTable();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(tableRect(*dropped), QRect(400, 300, 80, 80));
    EXPECT_EQ(dropped->tableType, std::optional<QString>(kSquareTable));
    ASSERT_NE(dialog(), nullptr);

    // Let go over the palette itself: nothing is added.
    dialog()->dismiss();
    settle();
    QTest::mousePress(square, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(square, Qt::LeftButton, {}, QPoint(20, 20));
    settle();
    EXPECT_FALSE(unnamedTable());
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(FloorEditor, DroppedTablesStayInsideTheCanvas)
{
    struct Case {
        QPoint at;
        QPoint expected;
    };
    // A new table is 80 by 80 on a canvas of 1400 by 800, so its corner can be at most 1320,720.
    // The first case is cut on both axes, the second is raised to 0,0, and the third keeps x =
    // 1000 while y drops from 790 to 720.
    const Case cases[] = {{{1390, 795}, {1320, 720}}, {{-40, -30}, {0, 0}}, {{1000, 790}, {1000, 720}}};
    for (const Case& c : cases) {
        screen->dropNewTable(canvasToGlobal(c.at), kRoundTable);
        settle();
        auto dropped = unnamedTable();
        ASSERT_TRUE(dropped);
        EXPECT_EQ(tableRect(*dropped).topLeft(), c.expected) << c.at.x() << "," << c.at.y();
        ASSERT_NE(dialog(), nullptr);
        dialog()->dismiss();  // the close icon: the dropped table goes again
        settle();
        EXPECT_FALSE(unnamedTable());
    }
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

TEST_F(FloorEditor, ClosingTheAddTableDialogKeepsASavedTableThatSitsAtTheSamePlace)
{
    const FloorTableList one = tableNamed(QStringLiteral("1"));  // square, 60,60
    // The new table gets the same corner and shape type as the saved one, so taking it away again
    // cannot go by place and type alone.
    screen->dropNewTable(canvasToGlobal(QPoint(60, 60)), kSquareTable);
    settle();
    ASSERT_TRUE(editor.tempTable);
    EXPECT_EQ(editor.tempTable->positionX, 60);
    ASSERT_NE(dialog(), nullptr);
    dialog()->dismiss();
    settle();
    EXPECT_FALSE(editor.tempTable);
    EXPECT_EQ(editor.canvasFloor()->floorTableList.size(), 10);
    // Compares the whole record with the copy taken before the drop, not just its place.
    EXPECT_EQ(tableNamed(QStringLiteral("1")), one);
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

TEST_F(FloorEditor, TablesMoveAndResizeByTheMouseAndStayInsideTheCanvas)
{
    EditorTableTile* one = screen->tileNamed(QStringLiteral("1"));
    ASSERT_NE(one, nullptr);
    QTest::mousePress(one, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(screen->tableInteracting());
    // The grip was at 10,10, so this is a move by 100 and 50: the table goes from 60,60 to
    // 160,110.
    QTest::mouseMove(one, QPoint(110, 60));
    // The tile has followed the pointer, so in the tile's own coordinates the pointer is back at
    // the grip point.
    QTest::mouseRelease(one, Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    EXPECT_FALSE(screen->tableInteracting());
    EXPECT_EQ(tableRect(tableNamed(QStringLiteral("1"))), QRect(160, 110, 90, 90));

    // Dragged far beyond the corner it stops at the canvas's edges.
    one = screen->tileNamed(QStringLiteral("1"));
    QTest::mousePress(one, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(one, QPoint(3000, 3000));
    QTest::mouseRelease(one, Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    // The largest corner that keeps a 90 by 90 table inside is 1310,710.
    EXPECT_EQ(tableRect(tableNamed(QStringLiteral("1"))), QRect(1400 - 90, 800 - 90, 90, 90));

    // The handle resizes each side within 50 .. 300.
    EditorTableTile* two = screen->tileNamed(QStringLiteral("2"));
    QWidget* handle = two->resizeHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 5));
    // The pointer moves by 500 and 20 from the grip. The width would become 590 and is cut to 300,
    // while the height becomes 110.
    QTest::mouseMove(handle, QPoint(505, 25));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(tableRect(tableNamed(QStringLiteral("2"))), QRect(260, 60, 300, 110));
    // The tile and its handle are fetched again because the finished resize may have redrawn the
    // canvas, and the old pointers would then dangle.
    two = screen->tileNamed(QStringLiteral("2"));
    handle = two->resizeHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 5));
    // A move by -405 on both axes would make 300 by 110 negative; both sides stop at 50 and the
    // corner stays where it was.
    QTest::mouseMove(handle, QPoint(-400, -400));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(tableRect(tableNamed(QStringLiteral("2"))), QRect(260, 60, 50, 50));
}

TEST_F(FloorEditor, ADoubleTapRenamesATable)
{
    EditorTableTile* three = screen->tileNamed(QStringLiteral("3"));
    QTest::mouseDClick(three, Qt::LeftButton, {}, QPoint(20, 20));
    settle();
    ASSERT_NE(dialog(), nullptr);
    // The rename dialog opens with the current name in the field, which is why typeName() clears
    // it before typing.
    EXPECT_EQ(dialog()->findChild<QLineEdit*>()->text(), QStringLiteral("3"));
    typeName(QStringLiteral("Window"));
    QTest::mouseClick(button(dialog(), QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return screen->tileNamed(QStringLiteral("Window")) != nullptr; }));
    // Only the name changes; the table is found under the new one with its old place and size.
    EXPECT_EQ(tableRect(tableNamed(QStringLiteral("Window"))), QRect(460, 60, 90, 90));
}

TEST_F(FloorEditor, SaveUploadsTheFloorsLayoutOnceAndKeepsTheFloorShown)
{
    screen->dropNewTable(canvasToGlobal(QPoint(900, 500)), kRoundTable);
    settle();
    typeName(QStringLiteral("Bar"));
    QTest::mouseClick(button(dialog(), QStringLiteral("Save")), Qt::LeftButton);
    settle();
    const FloorTableList one = tableNamed(QStringLiteral("1"));
    // The edit goes through writeBack() instead of the mouse, so the position and size have exact
    // values that can be looked for in the upload.
    ASSERT_TRUE(editor.writeBack(kDining, tableIdText(one), 0, one.copyWith([](FloorTableList& t) {
        t.tablePosition = records::floor::TablePosition{Json(600), Json(500)};
        t.tableDimension = records::floor::Dimension{Json(140), Json(100)};
    })));

    // A double tap on "Save": one upload.
    auto first = screen->saveLayout();
    // A QCoro task runs at once up to its first suspension, so the first save has already marked
    // itself as running when this second call is made. The second then ends with alreadySaving and
    // sends nothing.
    auto second = screen->saveLayout();
    EXPECT_EQ(QCoro::waitFor(std::move(second)), Outcome::alreadySaving);
    EXPECT_EQ(QCoro::waitFor(std::move(first)), Outcome::saved);
    settle();
    const QStringList sent = bodies("table-layout");
    ASSERT_EQ(sent.size(), 1);

    const Json body = Json::parse(sent.front().toStdString());
    ASSERT_EQ(body["tableFloorUuid"], kDining.toStdString());
    // The ten sample tables and the new one are sent, unchanged ones included; the new one comes
    // last, at index 10.
    ASSERT_EQ(body["updateTableLayoutList"].size(), 11u);
    const Json& entry = body["updateTableLayoutList"][10];
    std::vector<std::string> keys;
    // ordered_json keeps the keys in the order they were sent, so this checks their order as well
    // as their names.
    for (auto it = entry.begin(); it != entry.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"tableNumberUuid", "deleted", "updateTable"}));
    // The expected text is parsed and dumped again to drop its line breaks and spaces. What
    // remains is an exact comparison that also covers key order and whole numbers, so 900.0 in
    // place of 900 would fail.
    EXPECT_EQ(entry["updateTable"].dump(),
              Json::parse(R"({"tableFloorUuid":")" + kDining.toStdString() +
                          R"(","tableNumber":"Bar","sittingCapacity":3,"maximumCapacity":3,"tableType":"RoundTable",
                             "tablePosition":{"positionX":900,"positionY":500},
                             "tableDimension":{"width":80,"height":80}})")
                  .dump());
    // A table the back office does not know yet goes out with an empty id; the back office assigns
    // one, as checked below.
    EXPECT_EQ(entry["tableNumberUuid"], "");
    EXPECT_EQ(entry["deleted"], false);
    EXPECT_EQ(body["updateTableLayoutList"][0]["updateTable"]["tablePosition"].dump(),
              R"({"positionX":600,"positionY":500})");

    // The back office keeps it, the editor shows what it keeps, and nothing is left unsaved.
    const Json floors = served();
    const Json bar = servedTable(floors, kDining.toStdString(), "Bar");
    ASSERT_TRUE(bar.is_object());
    EXPECT_FALSE(bar.value("uuid", "").empty());
    EXPECT_EQ(servedTable(floors, kDining.toStdString(), "1")["tableDimension"].dump(), R"({"width":140,"height":100})");
    // The assigned id has to come back into the editor, or the next save would send the table as a
    // new one again.
    EXPECT_FALSE(tableNamed(QStringLiteral("Bar")).uuid.value_or(QString()).isEmpty());
    EXPECT_EQ(editor.currentFloorUuid.value_or(QString()), kDining);
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_EQ(dialog(), nullptr);  // the save's own indicator is closed
    EXPECT_FALSE(editor.saving.get());
}

TEST_F(FloorEditor, SaveClosesOnlyItsOwnIndicator)
{
    // A dialog of someone else opened over the editor while the save runs stays open.
    auto save = screen->saveLayout();
    auto* other = new QLabel(QStringLiteral("Other"));
    // A QPointer turns null when its dialog is destroyed, so the checks below can ask whether it
    // survived without touching freed memory. The dialog lies above the save's indicator, so
    // closing simply the topmost one would hit it.
    QPointer<DialogRoute> foreign = DialogRoute::open(screen, other, {});
    EXPECT_EQ(QCoro::waitFor(std::move(save)), Outcome::saved);
    settle();
    EXPECT_TRUE(foreign);
    EXPECT_EQ(dialog(), foreign.data());
    EXPECT_EQ(navigator->top(), screen);
}

TEST_F(FloorEditor, AFailingSaveKeepsTheEditorOpenWithItsChanges)
{
    // The floor went on the back office meanwhile: the layout is refused, no table is kept
    // without its floor, and the editor keeps every change.
    ASSERT_EQ(test::httpCall("DELETE", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/delete-floor/") + kDining,
                             {}, token)
                  .status,
              200);
    // The floor was deleted by a direct request, so the editor still shows it and goes on to send
    // a layout for it.
    const FloorTableList one = tableNamed(QStringLiteral("1"));
    ASSERT_TRUE(editor.writeBack(kDining, tableIdText(one), 0, one.copyWith([](FloorTableList& t) {
        t.tablePosition = records::floor::TablePosition{Json(500), Json(300)};
    })));
    EXPECT_EQ(QCoro::waitFor(screen->saveLayout()), Outcome::refused);
    settle();
    EXPECT_TRUE(toasts().contains(QStringLiteral("Unknown floor")));
    // The refused layout was not kept by the server, so there is no body to find.
    EXPECT_TRUE(bodies("table-layout").isEmpty());
    EXPECT_EQ(served().size(), 2u);  // the Terrace and the default table's floor
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(editor.hasUnsavedChanges());
    // The edited position is still in the editor, so the work is not lost with the refusal.
    EXPECT_EQ(tableRect(tableNamed(QStringLiteral("1"))).topLeft(), QPoint(500, 300));
    EXPECT_FALSE(editor.saving.get());
}

TEST_F(FloorEditor, SaveWithoutAFloorIsRefusedAtOnce)
{
    // Saving goes by currentFloorUuid. editorFloorUuid is still set here, and that alone is not
    // enough for a save.
    editor.currentFloorUuid.reset();
    EXPECT_EQ(QCoro::waitFor(screen->saveLayout()), Outcome::noFloor);
    EXPECT_TRUE(toasts().contains(QStringLiteral("Please select a floor before saving tables.")));
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(FloorEditor, ClosingWithUnsavedChangesAsksAndLeavingDropsThem)
{
    // Nothing changed: back closes at once.
    screen->requestClose();
    // With nothing to lose there is no question to answer, but the screen leaves the navigator in
    // later event loop turns, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top() != screen; }));
    open();

    screen->dropNewTable(canvasToGlobal(QPoint(300, 600)), kSquareTable);
    settle();
    typeName(QStringLiteral("Ghost"));
    QTest::mouseClick(button(dialog(), QStringLiteral("Save")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(editor.hasUnsavedChanges());

    // The question is held in a QPointer because answering it closes the dialog.
    QPointer<DialogRoute> ask = screen->requestClose();
    ASSERT_TRUE(ask);
    QTest::mouseClick(button(ask, QStringLiteral("Stay")), Qt::LeftButton);
    settle();
    EXPECT_EQ(navigator->top(), screen);
    // "Stay" must keep the edits as well as the screen.
    EXPECT_TRUE(screen->tileNamed(QStringLiteral("Ghost")));

    ask = screen->requestClose();
    ASSERT_TRUE(ask);
    QTest::mouseClick(button(ask, QStringLiteral("Leave")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return navigator->top() && navigator->top()->objectName() == routes::home; }));
    // Neither the back office nor the home screen's floor plan has the unsaved table.
    EXPECT_TRUE(servedTable(served(), kDining.toStdString(), "Ghost").is_null());
    // The home screen's floor plan arrives later. Without this wait the loops below could run over
    // an empty list and pass without checking a table.
    ASSERT_TRUE(test::waitUntil([&] { return !controller.floorList.get().isEmpty(); }));
    for (const FloorDetailBean& f : controller.floorList.get())
        for (const FloorTableList& t : f.floorTableList)
            EXPECT_NE(t.tableNumber.value_or(QString()), QStringLiteral("Ghost"));
}

TEST_F(FloorEditor, ATableLetGoOverTheDeleteAreaGoesUnlessItHasOrders)
{
    // Edges that only touch do not overlap.
    EditorTableTile* five = screen->tileNamed(QStringLiteral("5"));
    const QPoint areaTop = screen->canvas()->mapFromGlobal(screen->deleteArea()->mapToGlobal(QPoint(0, 0)));
    // Puts the tile's bottom edge exactly on the area's top edge: a tile 90 high covers the 90
    // rows above it and shares none with the area. One pixel lower they share a row, and that
    // counts as an overlap.
    five->move(areaTop.x(), areaTop.y() - five->height());
    EXPECT_FALSE(screen->overlapsDeleteArea(five));
    five->move(areaTop.x(), areaTop.y() - five->height() + 1);
    EXPECT_TRUE(screen->overlapsDeleteArea(five));

    const QString sevenId = tableIdText(tableNamed(QStringLiteral("7")));
    // The order in preparation is what blocks the deletion. The table then stays in the plan at
    // the point handed to releaseTable(), 470,250.
    insertOrder(QStringLiteral("o-7"), sevenId, QStringLiteral("Preparing"));
    QCoro::waitFor(screen->releaseTable(screen->tileNamed(QStringLiteral("7")), QPoint(470, 250), true));
    settle();
    EXPECT_TRUE(toasts().contains(QStringLiteral("Table deletion is not allowed. Pending orders exist.")));
    EXPECT_EQ(tableRect(tableNamed(QStringLiteral("7"))).topLeft(), QPoint(470, 250));

    QCoro::waitFor(screen->releaseTable(screen->tileNamed(QStringLiteral("5")), QPoint(60, 240), true));
    settle();
    // A saved table is not taken out of the list but marked deleted, because the next save has to
    // tell the back office about it. Only its tile disappears.
    const FloorTableList gone = tableNamed(QStringLiteral("5"));
    EXPECT_TRUE(gone.tableDeleted);
    EXPECT_EQ(gone.deleted, std::optional<bool>(true));
    EXPECT_EQ(screen->tileNamed(QStringLiteral("5")), nullptr);
    EXPECT_FALSE(screen->overDeleteArea());

    // An unsaved table simply disappears.
    screen->dropNewTable(canvasToGlobal(QPoint(900, 100)), kSquareTable);
    settle();
    typeName(QStringLiteral("New"));
    QTest::mouseClick(button(dialog(), QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return screen->tileNamed(QStringLiteral("New")) != nullptr; }));
    QCoro::waitFor(screen->releaseTable(screen->tileNamed(QStringLiteral("New")), QPoint(900, 100), true));
    settle();
    // The ten are the sample tables with the marked table 5 still among them; the unsaved one has
    // been removed outright.
    EXPECT_EQ(editor.canvasFloor()->floorTableList.size(), 10);

    // The save sends the deleted one marked so, and the back office drops it.
    EXPECT_EQ(QCoro::waitFor(screen->saveLayout()), Outcome::saved);
    const Json body = Json::parse(bodies("table-layout").front().toStdString());
    int deleted = 0;
    for (const Json& e : body["updateTableLayoutList"])
        deleted += e["deleted"] == true ? 1 : 0;
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(servedTable(served(), kDining.toStdString(), "5").is_null());
    // After the save the editor shows what the back office kept, so the marked entry is gone and
    // nine of the ten tables are left.
    EXPECT_EQ(screen->tiles().size(), 9);
}

TEST_F(FloorEditor, AddTableNeedsAFloor)
{
    screen->toggleTablePalette();
    EXPECT_TRUE(screen->paletteShown());
    screen->toggleTablePalette();
    EXPECT_FALSE(screen->paletteShown());
    // No floor has this id, so the editor has no floor to put tables on. The two toggles before it
    // show that the palette opens and closes when there is one.
    editor.editorFloorUuid.set(QStringLiteral("gone"));
    screen->toggleTablePalette();
    EXPECT_FALSE(screen->paletteShown());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Please add or select a floor first to add tables.")));
}

TEST_F(FloorEditor, AnAddedFloorIsCreatedOnTheBackOfficeAndChosen)
{
    QPointer<DialogRoute> ask = screen->openAddFloorConfirmation();
    ASSERT_TRUE(ask);
    QTest::mouseClick(button(ask, QStringLiteral("Add")), Qt::LeftButton);
    // Two dialogs follow each other, and the confirmation may still be on top for a moment.
    // Waiting for one with a text field makes sure that the name dialog is meant.
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<QLineEdit*>(); }));
    QTest::mouseClick(button(dialog(), QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_TRUE(toasts().contains(QStringLiteral("Please Enter Floor Name")));
    typeName(QStringLiteral("Patio 12"));
    // The field takes no digits: of "Patio 12" the letters and the space remain.
    EXPECT_EQ(dialog()->findChild<QLineEdit*>()->text(), QStringLiteral("Patio "));
    typeName(QStringLiteral("Patio"));
    QTest::mouseClick(button(dialog(), QStringLiteral("Save")), Qt::LeftButton);
    // The tabs leave out the hidden "Default" floor, so two sample floors and the new one make
    // three.
    ASSERT_TRUE(test::waitUntil([&] { return editor.tabFloors().size() == 3; }));
    ASSERT_TRUE(test::waitUntil([&] { return editor.canvasFloor() && editor.canvasFloor()->floorTitle == QStringLiteral("Patio"); }));

    const QStringList sent = bodies("floor");
    ASSERT_EQ(sent.size(), 1);
    // The body is compared as text, so the sizes have to be sent as 1280.0 and 720.0, not as whole
    // numbers.
    EXPECT_EQ(Json::parse(sent.front().toStdString()).dump(),
              R"({"floorTitle":"Patio","floorDimension":{"width":1280.0,"height":720.0}})");
    const QString patio = editor.canvasFloor()->uuid.value_or(QString());
    EXPECT_EQ(editor.editorFloorUuid.get(), patio);
    EXPECT_EQ(editor.editorLastFloorUuid, patio);
    // The canvas is drawn again for the new floor on the next turns of the event loop.
    EXPECT_TRUE(test::waitUntil([&] { return screen->tiles().isEmpty(); }));
}

TEST_F(FloorEditor, ADeletedFloorGoesWithItsTablesAndTheLastFloorIsChosen)
{
    // Two floors only: the hidden floor of the default table goes first (it counts as a floor).
    ASSERT_EQ(test::httpCall("DELETE", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/delete-floor/") +
                                           kDefaultFloor, {}, token)
                  .status,
              200);
    // The floor was deleted past the editor, which learns of it only by this reload.
    ASSERT_TRUE(QCoro::waitFor(screen->reloadFloors(false)));
    settle();
    editor.selectTab(kDining);
    ASSERT_TRUE(QCoro::waitFor(editor.deleteFloor()) == FloorEditorController::DeleteOutcome::deleted);
    settle();
    const Json floors = served();
    ASSERT_EQ(floors.size(), 1u);
    EXPECT_EQ(floors[0]["uuid"], kTerrace.toStdString());
    // The deleted floor was the selected one, so both the shown floor and the one used for saving
    // have to move to the floor that is left.
    EXPECT_EQ(editor.editorFloorUuid.get(), kTerrace);
    EXPECT_EQ(editor.currentFloorUuid.value_or(QString()), kTerrace);

    // The last floor is refused, and the server still has it afterwards.
    EXPECT_TRUE(QCoro::waitFor(editor.deleteFloor()) == FloorEditorController::DeleteOutcome::lastFloor);
    EXPECT_TRUE(toasts().contains(QStringLiteral("Minimum one floor cannot be deleted.")));
    EXPECT_EQ(served().size(), 1u);
}

// The floor's saved tables are deleted on the back office before the floor, and the floor's
// deletion goes on whatever the back office said of its tables. A floor the back office keeps
// stays in the editor; its tables stay deleted there (nothing puts them back).
TEST_F(FloorEditor, AFloorIsDeletedAfterItsTablesWhateverTheTablesAnswer)
{
    AppUrl::baseLive = backOffice.baseUrl();
    const Json floors = Json::array({floor("f-main", "Main", Json::array({table("t1", "1", 20, 20), table("t2", "2", 200, 20)})),
                                     floor("f-bar", "Bar", Json::array())});
    backOffice.answer("GET", "/pos/v1/restaurant-employee/get-floor-list", test::BackOfficeStandIn::envelope(floors));
    backOffice.answer("POST", "/pos/v1/restaurant-employee/update-table-layout", test::BackOfficeStandIn::envelope(nullptr));
    backOffice.answer("DELETE", "/pos/v1/restaurant-employee/delete-floor/f-main",
                      test::BackOfficeStandIn::envelope(nullptr, 1, "Floor is in use"));
    ASSERT_TRUE(QCoro::waitFor(screen->reloadFloors(false)));
    editor.selectTab(QStringLiteral("f-main"));
    EXPECT_TRUE(QCoro::waitFor(editor.deleteFloor()) == FloorEditorController::DeleteOutcome::refused);

    QList<Json> layouts;
    // One layout request is expected, the one that deletes the tables. A second would mean that
    // the tables were put back after the floor was refused.
    for (const auto& r : backOffice.requests())
        if (r.path == "/pos/v1/restaurant-employee/update-table-layout")
            layouts << Json::parse(r.body.toStdString());
    ASSERT_EQ(layouts.size(), 1) << "the tables are not put back";
    // Capacities the table does not have are sent as null, not left out and not replaced by a
    // number.
    EXPECT_EQ(layouts[0]["updateTableLayoutList"][0].dump(),
              R"({"tableNumberUuid":"u-t1","deleted":true,"updateTable":{"tableFloorUuid":"f-main","tableNumber":"1",)"
              R"("sittingCapacity":null,"maximumCapacity":null,"tableType":"SquareTable",)"
              R"("tablePosition":{"positionX":20,"positionY":20},"tableDimension":{"width":100,"height":100}}})");
    // Both tables of the floor go out in a single request.
    EXPECT_EQ(layouts[0]["updateTableLayoutList"].size(), 2u);
    EXPECT_EQ(editor.floorList.get().size(), 2);
    EXPECT_EQ(editor.currentFloorUuid.value_or(QString()), QStringLiteral("f-main"));

    // A refused table deletion does not stop the floor's.
    backOffice.answer("POST", "/pos/v1/restaurant-employee/update-table-layout",
                      test::BackOfficeStandIn::envelope(nullptr, 1, "No"));
    backOffice.answer("DELETE", "/pos/v1/restaurant-employee/delete-floor/f-main", test::BackOfficeStandIn::envelope(nullptr));
    EXPECT_TRUE(QCoro::waitFor(editor.deleteFloor()) == FloorEditorController::DeleteOutcome::deleted);
    // The count covers the refused attempt and the successful one, so the floor's deletion was
    // sent although the tables' was refused.
    EXPECT_EQ(backOffice.count("DELETE", "/pos/v1/restaurant-employee/delete-floor/f-main"), 2);
}

TEST_F(FloorEditor, ALayoutChangeOnTheBackOfficeReloadsTheEditor)
{
    // Opening the screen has already asked for the floors, so the check at the end is relative to
    // this count.
    const auto before = local->served().count(QStringLiteral("GET /pos/v1/restaurant-employee/get-floor-list"));
    const auto floors = editor.tabFloors().size();
    const Json terrace = {{"floorTitle", "Terrace"}, {"floorDimension", {{"width", 900}, {"height", 600}}}};
    // The floor is added past the editor, which can therefore show it only after a reload.
    const auto added = test::httpCall("POST", local->baseUrl() + QStringLiteral("/pos/v1/restaurant-employee/save-floor"),
                                      QByteArray::fromStdString(terrace.dump()), token);
    ASSERT_EQ(added.status, 200);
    auto& tables = controller;
    // The flag is text, not a bool. Setting it to "true" announces a change, and its return to
    // "false" shows that the announcement was taken up, not yet that the reload has ended.
    tables.tableEventFlag.set(QStringLiteral("true"));
    ASSERT_TRUE(test::waitUntil([&] { return tables.tableEventFlag.get() == QLatin1String("false"); }));
    // The editor shows the new floor once the reload has ended.
    ASSERT_TRUE(test::waitUntil([&] { return editor.tabFloors().size() == floors + 1; }));
    // The new floor has the same title as a sample floor, so it is the larger count above that
    // proves its arrival; this line shows that it comes last.
    EXPECT_EQ(editor.tabFloors().back().floorTitle, QStringLiteral("Terrace"));
    // One announcement leads to exactly one request for the floors.
    EXPECT_EQ(local->served().count(QStringLiteral("GET /pos/v1/restaurant-employee/get-floor-list")), before + 1);
}

TEST_F(FloorEditor, ALayoutChangeOnTheBackOfficeLeavesAPlanBeingEditedAsItIs)
{
    screen->dropNewTable(canvasToGlobal(QPoint(300, 600)), kSquareTable);
    settle();
    typeName(QStringLiteral("Ghost"));
    QTest::mouseClick(button(dialog(), QStringLiteral("Save")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(editor.hasUnsavedChanges());
    const auto before = local->served().count(QStringLiteral("GET /pos/v1/restaurant-employee/get-floor-list"));
    controller.raiseTableEvent();
    // The announcement is used up even when the editor does not act on it, so the flag falls back
    // here as well. Waiting for that makes sure the editor had its chance to reload.
    ASSERT_TRUE(test::waitUntil([&] { return controller.tableEventFlag.get() == QLatin1String("false"); }));
    // A reload would ask the local back office for the plan within moments; none is asked for.
    EXPECT_FALSE(test::waitUntil(
        [&] { return local->served().count(QStringLiteral("GET /pos/v1/restaurant-employee/get-floor-list")) > before; }, 1000));
    settle();
    // The unsaved table is still there.
    EXPECT_TRUE(editor.hasUnsavedChanges());
    EXPECT_TRUE(screen->tileNamed(QStringLiteral("Ghost")));
    EXPECT_EQ(local->served().count(QStringLiteral("GET /pos/v1/restaurant-employee/get-floor-list")), before);
}

TEST(FloorEditorRules, TheLayoutBodyNeedsWholePositionsAndSizes)
{
    // Builds a floor with one table from two pairs of values. A null pair leaves the whole
    // position or size unset, while a null inside a pair is a part that is present without a
    // value; the cases below use both.
    auto tableWith = [](Json position, Json dimension) {
        FloorTableList t;
        t.uuid = QStringLiteral("u");
        t.tableNumber = QStringLiteral("1");
        if (!position.is_null())
            t.tablePosition = records::floor::TablePosition{position[0], position[1]};
        if (!dimension.is_null())
            t.tableDimension = records::floor::Dimension{dimension[0], dimension[1]};
        FloorDetailBean f;
        f.uuid = QStringLiteral("f");
        f.floorTableList = records::List<FloorTableList>({t});
        return f;
    };
    struct Case {
        Json position;
        Json dimension;
        bool ok;
        std::string sent;
    };
    // Whole numbers are accepted as 10, 10.0 or the text "20" and are sent as integers. A missing
    // position, or a missing part of it, becomes 0. A fraction such as 10.5 refuses the body, and
    // so does a missing size.
    const Case cases[] = {
        {Json::array({10, 20}), Json::array({80, 80}), true, R"({"positionX":10,"positionY":20})"},
        {Json::array({10.0, "20"}), Json::array({80, 80}), true, R"({"positionX":10,"positionY":20})"},
        {nullptr, Json::array({80, 80}), true, R"({"positionX":0,"positionY":0})"},
        {Json::array({nullptr, 5}), Json::array({80, 80}), true, R"({"positionX":0,"positionY":5})"},
        {Json::array({10.5, 20}), Json::array({80, 80}), false, ""},
        {Json::array({10, 20}), nullptr, false, ""},
    };
    for (const Case& c : cases) {
        // A refused body must come with a message, which is checked below for the cases that are
        // not ok.
        QString error;
        const auto body = layoutSaveBody(tableWith(c.position, c.dimension), &error);
        ASSERT_EQ(body.has_value(), c.ok) << c.position.dump() << " " << c.dimension.dump();
        if (body)
            EXPECT_EQ((*body)["updateTableLayoutList"][0]["updateTable"]["tablePosition"].dump(), c.sent);
        else
            EXPECT_FALSE(error.isEmpty());
    }
    // Each side is limited on its own: 500 falls to 300 and 10 rises to 50.
    EXPECT_EQ(clampTableSize(QSize(500, 10)), QSize(300, 50));
    // A table 120 wide can start at 1400 - 120 = 1280 at most, so 1390 becomes 1280, and the
    // negative y becomes 0.
    EXPECT_EQ(clampToCanvas(QPoint(1390, -5), QSize(120, 120)), QPoint(1280, 0));
}
