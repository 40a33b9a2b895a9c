// Floors and tables, and the add-floor body.
#include "../json_text.h"
#include "domain/entities/floor/floor_detail_bean.h"
#include "domain/entities/floor/table_bean_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace floor_records_test {

using namespace tabrune::records;
using namespace tabrune::records::floor;

namespace {
// Checks that a floor with its tables survives reading and writing, and that the body for adding a
// floor has the expected JSON and text form. Floors and tables go both ways, but flags that belong
// to the screen are left out of the JSON. Scales pass through a lenient converter with 1.0 as its
// fallback, while other table fields throw on a wrong type.
Json j(const char* text) { return Json::parse(text); }
}  // namespace

TEST(FloorPlan, ReadWriteAndLocalFlags)
{
    const auto floor = FloorDetailBean::fromJson(j(R"({"uuid":"F1","active":true,"isCheck":true,"floorTitle":"Main",
        "floorDimension":{"width":1280,"height":720},
        "floorTableList":[{"uuid":"T1","tableId":"1","tableNumber":"1","sittingCapacity":4.7,"scaleX":"1.5",
          "tablePosition":{"positionX":"12","positionY":40},"tableDimension":{"width":102,"height":80}}]})"));
    // The input says isCheck is true, yet the reader ignores it and the flag keeps its default.
    EXPECT_FALSE(floor.isCheck);
    const FloorTableList& table = floor.floorTableList[0];
    // A capacity of 4.7 is cut to 4. The scale given as text is parsed, and the missing scaleY
    // becomes 1.0, so the table keeps its normal size.
    EXPECT_EQ(table.sittingCapacity, 4);
    EXPECT_EQ(table.scaleX, 1.5);
    EXPECT_EQ(table.scaleY, 1.0);
    const Json out = floor.toJson();
    EXPECT_EQ(out.size(), 6u);
    EXPECT_EQ(out["floorTableList"][0].size(), 14u);
    EXPECT_EQ(out["floorTableList"][0]["scaleY"].dump(), "1.0");
    // The position keeps the text "12" as it came, although positionY in the same object is a
    // number.
    EXPECT_EQ(out["floorTableList"][0]["tablePosition"]["positionX"], "12");
    EXPECT_EQ(FloorDetailBean::fromJson(out), floor);

    // Flags kept out of JSON are lost on the way through, and take part in equality.
    const auto checked = floor.copyWith([](FloorDetailBean& f) {
        f.isCheck = true;
        f.floorTableList = {f.floorTableList[0].copyWith([](FloorTableList& t) { t.lastIndex = true; })};
    });
    // The copy differs from the floor just by the two local flags; once written and read back, it
    // is equal again.
    EXPECT_NE(checked, floor);
    EXPECT_EQ(FloorDetailBean::fromJson(checked.toJson()), floor);

    EXPECT_EQ(FloorDetailBean::fromJson(Json::object()).toJson()["floorTableList"], Json::array());
    EXPECT_THROW(FloorTableList::fromJson(j(R"({"sittingCapacity":"4"})")), RecordTypeError);
    EXPECT_THROW(FloorTableList::fromJson(j(R"({"tablePosition":"12,40"})")), RecordTypeError);
}

TEST(FloorPlan, ScaleConverter)
{
    // Whatever is not a finite number, or text holding one, gives 1.0, including lists and
    // booleans. Spaces and exponents are allowed, so " -0.5e1 " gives -5.0, and a negative scale
    // is not corrected.
    const std::pair<const char*, double> cases[] = {
        {"null", 1.0}, {"2", 2.0}, {"\"1.5\"", 1.5}, {"\" -0.5e1 \"", -5.0}, {"\"abc\"", 1.0},
        {"\"NaN\"", 1.0}, {"\"Infinity\"", 1.0}, {"\"-Infinity\"", 1.0}, {"true", 1.0}, {"[2]", 1.0},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(flexibleDouble(j(in)), expected) << in;
    // JSON text has no way to write NaN as a number, so this case builds the value directly.
    EXPECT_EQ(flexibleDouble(Json(std::nan(""))), 1.0);
}

TEST(FloorPlan, AddFloorBody)
{
    // A request body: written, never read.
    static_assert(tabrune::test::WritesJson<TableBeanModel> && !tabrune::test::ReadsJson<TableBeanModel>);
    // Checked at compile time: giving this type a JSON reader would stop the build, not just fail
    // a test.
    static_assert(tabrune::test::WritesJson<FloorDimension> && !tabrune::test::ReadsJson<FloorDimension>);
    // Designated initializers must follow the order in which the fields are declared, so
    // reordering the fields breaks this line.
    const TableBeanModel body{.floorTitle = QStringLiteral("Patio"), .floorDimension = {.width = 1280, .height = 720}};
    // The whole sizes are stored as doubles and written with a fraction, 1280 becoming 1280.0. The
    // comparison is on text, so the key order counts too.
    EXPECT_EQ(body.toJson().dump(), R"({"floorTitle":"Patio","floorDimension":{"width":1280.0,"height":720.0}})");
    EXPECT_EQ(body.toString(), QStringLiteral("TableBeanModel(floorTitle: Patio, floorDimension: FloorDimension(width: 1280.0, height: 720.0))"));
}

}  // namespace floor_records_test
