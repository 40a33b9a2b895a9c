// Kitchen display lines and the bump message that carries them.
#include "domain/entities/kds/kds_order_model.h"
#include "domain/entities/order/order_details.h"
#include "domain/entities/record/record_report.h"

#include <gtest/gtest.h>

namespace kds_records_test {

using namespace tabrune::records;
using namespace tabrune::records::kds;

namespace {
Json j(const char* text) { return Json::parse(text); }

// Captures what readers report by themselves.
struct ReportCapture {
    // The sink set here holds this object's address, so a capture has to stay where it was built
    // and must not be copied or moved while it is active. Both members are constructed before this
    // body runs, so a report can be stored at once.
    ReportCapture()
    {
        previous = setRecordReportSink([this](const QString& error, const QString& tag) { reports.push_back({error, tag}); });
    }
    // Puts back the sink that was active before; without this, a later report would call a lambda
    // whose object is gone. Nested captures unwind correctly because they are destroyed in reverse
    // order.
    ~ReportCapture() { setRecordReportSink(previous); }
    // The error comes first and the tag of the reporting reader second, in order of arrival.
    std::vector<std::pair<QString, QString>> reports;
    RecordReportSink previous;
};
}  // namespace

TEST(KdsLine, LenientTimesAndFamilyDifferences)
{
    // The fields follow different rules on purpose: some take numbers as text, some compare flags
    // by exact case, and some are strict.
    const auto line = ItemRequestList::fromJson(
        j(R"({"modifiedAtTimestamp":"1700000000000","orderPunchTimeStamp":5.9,"subCategoryId":7,
              "miscellaneousItem":"yes","bumped":true,"offerApplicable":"TRUE","isKotPrint":"TRUE","isKotSend":1,
              "maximumRetailPrice":"","itemImageUrls":["x"],"removeItemIngredientList":"[Onion, Garlic]"})"));
    // The key is missing from the input, and a missing time reads as 0 rather than as absent.
    EXPECT_EQ(line.createdAtTimestamp, 0);
    EXPECT_EQ(line.modifiedAtTimestamp, 1700000000000);
    // 5.9 is cut to 5, not rounded to 6.
    EXPECT_EQ(line.orderPunchTimeStamp, 5);
    EXPECT_EQ(line.subCategoryId, QStringLiteral("7"));
    EXPECT_EQ(line.bumped, true);
    // The offer flag needs lower-case "true", so "TRUE" is false here, while isKotPrint below
    // ignores case and stores the normalised text "true".
    EXPECT_FALSE(line.offerApplicable);
    EXPECT_EQ(line.isKotPrint, QStringLiteral("true"));
    // The number 1 does not count as true for the KOT flags.
    EXPECT_EQ(line.isKotSend, QStringLiteral("false"));
    // The list arrives as one bracketed text; it is split at the comma and the blank before Garlic
    // is trimmed.
    EXPECT_EQ(line.removeItemIngredientList, (List<QString>{QStringLiteral("Onion"), QStringLiteral("Garlic")}));

    const Json out = line.toJson();
    // The key count is fixed, so adding or removing a written field has to change this number.
    EXPECT_EQ(out.size(), 41u);
    EXPECT_EQ(out["createdAtTimestamp"], 0);
    EXPECT_EQ(out["subCategoryId"], "7");
    // An empty price becomes a real zero. The dumped text is compared because 0 and 0.0 are equal
    // as JSON numbers.
    EXPECT_EQ(out["maximumRetailPrice"].dump(), "0.0");
    EXPECT_EQ(out["offerApplicable"], false);
    // The key was in the input, yet the written line leaves it out.
    EXPECT_FALSE(out.contains("itemImageUrls"));
    EXPECT_FALSE(out.contains("taxes"));
    EXPECT_EQ(ItemRequestList::fromJson(out), line);

    // Fractions are accepted from JSON numbers but not from text: -3.7 is cut toward zero to -3,
    // while "12.5" gives 0. Text may have blanks around it and may be hexadecimal, so " 0x10 "
    // gives 16.
    const std::pair<const char*, qint64> times[] = {
        {"\"12.5\"", 0}, {"\"12a\"", 0}, {"true", 0}, {"-3.7", -3}, {"\" 0x10 \"", 16}, {"\"42\"", 42}};
    for (const auto& [in, expected] : times)
        EXPECT_EQ(lenientWhole(j(in)), expected) << in;

    // These two fields are strict: miscellaneousItem takes text such as "yes" but no boolean, and
    // bumped takes a boolean but no text.
    EXPECT_THROW(ItemRequestList::fromJson(j(R"({"miscellaneousItem":true})")), RecordTypeError);
    EXPECT_THROW(ItemRequestList::fromJson(j(R"({"bumped":"true"})")), RecordTypeError);
    EXPECT_FALSE(ItemRequestList::fromJson(j(R"({"subCategoryId":""})")).subCategoryId.has_value());
}

TEST(KdsLine, TextReaderFailsToTheCaller)
{
    EXPECT_EQ(kdsItemBumpModelFromJson(QStringLiteral(R"({"localItemId":"L1"})")).localItemId, QStringLiteral("L1"));
    // Valid JSON of the wrong shape is a type error; text that does not parse is a format error,
    // so a caller can tell them apart.
    EXPECT_THROW(kdsItemBumpModelFromJson(QStringLiteral("[1]")), RecordTypeError);
    EXPECT_THROW(kdsItemBumpModelFromJson(QStringLiteral("{not json")), RecordFormatError);
}

TEST(KdsBumpMessage, BadLineTextIsReportedAndDropped)
{
    struct Case {
        const char* name;
        Json itemDetailsJson;
        bool hasLine;
        int reports;
    };
    // Json("...") makes a JSON text that holds the line, as the message carries it, while j("...")
    // parses its argument. The last case is therefore a real object, which gives neither a line
    // nor a report.
    const Case cases[] = {
        {"good line", Json(R"({"localItemId":"L1","bumped":true})"), true, 0},
        {"not json", Json("{oops"), false, 1},
        {"json array", Json("[1,2]"), false, 1},
        {"strict flag as text", Json(R"({"bumped":"true"})"), false, 1},
        {"blanks only", Json("   "), false, 0},
        {"object instead of text", j(R"({"bumped":true})"), false, 0},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the counts apart, and it has to exist before the
        // message is read.
        ReportCapture capture;
        Json message = j(R"({"orderId":"O1","posId":"P1","tokenNumber":"7"})");
        message["itemDetailsJson"] = c.itemDetailsJson;
        const auto bump = OrderItemBumpModel::fromJson(message);
        EXPECT_EQ(bump.itemDetails.has_value(), c.hasLine) << c.name;
        // Counted before the message is read again below, since that second read decodes the same
        // bad text once more.
        EXPECT_EQ(static_cast<int>(capture.reports.size()), c.reports) << c.name;
        if (c.reports) {
            EXPECT_EQ(capture.reports[0].second, QStringLiteral("KdsOrderModel.decodeItemDetailsJson"));
        }
        // A bad line costs just the line; the rest of the message is still read.
        EXPECT_EQ(*bump.orderId, QStringLiteral("O1")) << c.name;
        // The raw text is kept even when it cannot be decoded, and is absent when the value was
        // not text.
        EXPECT_EQ(bump.itemDetailsJson.has_value(), c.itemDetailsJson.is_string()) << c.name;
        // Written and read again: the same message, the line text exactly as received.
        const Json out = bump.toJson();
        EXPECT_EQ(out.size(), 3u);
        EXPECT_EQ(OrderItemBumpModel::fromJson(out), bump) << c.name;
    }
    const auto good = OrderItemBumpModel::fromJson(
        j(R"({"itemDetailsJson":"{\"localItemId\":\"L1\",\"bumped\":true,\"itemDetail\":{\"parentUuid\":\"I\"}}"})"));
    EXPECT_EQ(good.itemDetails->bumped, true);
    EXPECT_TRUE(good.toString().contains(QStringLiteral("itemDetails: ItemRequestList(createdAtTimestamp: 0")));
    // A missing parentTitle is printed as null.
    EXPECT_TRUE(good.toString().contains(QStringLiteral("itemDetail: Detail(parentUuid: I, parentTitle: null)")));
    EXPECT_THROW(OrderItemBumpModel::fromJson(j(R"({"orderId":5})")), RecordTypeError);
}

TEST(KdsConverters, TextsAndFlags)
{
    // One input and what four converters make of it. maxRetail is dumped text, so 7 and 7.0 would
    // count as different.
    struct Case {
        const char* in;
        Text subCategoryId;
        const char* kot;
        bool offer;
        const char* maxRetail;
    };
    // "TRUE" shows the split between the flags: the KOT flag ignores case and gives "true", the
    // offer flag does not and gives false.
    const Case cases[] = {
        {"null", std::nullopt, "false", false, "null"},
        {"\"\"", std::nullopt, "false", false, "0.0"},
        {"7", QStringLiteral("7"), "false", false, "7"},
        {"\"true\"", QStringLiteral("true"), "true", true, "\"true\""},
        {"\"TRUE\"", QStringLiteral("TRUE"), "true", false, "\"TRUE\""},
        {"true", QStringLiteral("true"), "true", true, "true"},
        {"1", QStringLiteral("1"), "false", false, "1"},
    };
    for (const auto& c : cases) {
        const Json v = j(c.in);
        EXPECT_EQ(emptyToNull(v), c.subCategoryId) << c.in;
        EXPECT_EQ(kotFlagFromJson(v), QString::fromLatin1(c.kot)) << c.in;
        EXPECT_EQ(offerFlagFromJson(v), c.offer) << c.in;
        EXPECT_EQ(maxRetailPriceFromJson(v).dump(), c.maxRetail) << c.in;
    }
    // Numbers in a real JSON list become texts; a value that is no list gives an empty list.
    EXPECT_EQ(removeItemIngredientListFromJson(j("[1,2]")), (List<QString>{"1", "2"}));
    EXPECT_TRUE(removeItemIngredientListFromJson(j("{}")).isEmpty());
    // A detail with an empty title counts as no detail, while one with a title passes through
    // whole, including the extra key k.
    EXPECT_TRUE(subCategoryDetailFromJson(j(R"({"parentTitle":""})")).is_null());
    EXPECT_EQ(subCategoryDetailFromJson(j(R"({"parentTitle":"Soup","k":1})")), j(R"({"parentTitle":"Soup","k":1})"));
}

}  // namespace kds_records_test
