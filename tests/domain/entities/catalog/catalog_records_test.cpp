// Catalog lists: taxes and surcharges from local rows, dietary tags, complimentary heads,
// coupons, and list downloads.
#include "domain/entities/catalog/complementary_head.h"
#include "domain/entities/catalog/coupon_details.h"
#include "domain/entities/catalog/dietary_model.h"
#include "domain/entities/record/list_download.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/catalog/tax_model.h"

#include <gtest/gtest.h>

namespace catalog_records_test {

using namespace tabrune;
using namespace tabrune::records;
using namespace tabrune::records::catalog;

namespace {
// Feeds small JSON texts and hand-built local rows to the tax, surcharge, dietary tag,
// complimentary head and coupon readers, then checks the fields and the JSON written back. The two
// helpers supply the inputs, one for the service form and one for the local database form, and the
// same record can be strict in one form and lenient in the other. The last test goes one level up,
// to whole list downloads, where a failure has to stay distinct from a list with no entries.
Json j(const char* text) { return Json::parse(text); }
DbRow row(std::vector<std::pair<QString, DbValue>> cells) { return DbRow(std::move(cells)); }
}  // namespace

TEST(TaxModel, FromRow)
{
    const TaxModel whole = TaxModel::fromMap(row({{"uuid", "G"}, {"taxTitle", "GST"}, {"taxPercentage", qint64(15)}}));
    EXPECT_EQ(whole.taxPercentage, 15.0);
    EXPECT_FALSE(whole.taxDescription.has_value());
    // A whole rate is written as 15, without a fraction, while the surcharge below writes its 10
    // as 10.0. The description was absent from the row and still appears, as null.
    EXPECT_EQ(whole.toJson().dump(), R"({"uuid":"G","taxTitle":"GST","taxDescription":null,"taxPercentage":15})");
    EXPECT_EQ(TaxModel::fromMap(row({{"uuid", "G"}, {"taxTitle", "GST"}, {"taxPercentage", nullptr}})).taxPercentage, 0.0);
    // A fractional rate is kept rather than failing the whole tax list.
    const TaxModel fraction = TaxModel::fromMap(row({{"uuid", "V"}, {"taxTitle", "VAT"}, {"taxPercentage", 12.5}}));
    EXPECT_EQ(fraction.taxPercentage, 12.5);
    EXPECT_EQ(fraction.toJson()["taxPercentage"].dump(), "12.5");

    // A missing uuid, a numeric uuid and a text rate are all refused. A null rate reads as zero
    // above, so null and text are different cases here.
    EXPECT_THROW(TaxModel::fromMap(row({{"taxTitle", "GST"}})), RecordTypeError);
    EXPECT_THROW(TaxModel::fromMap(row({{"uuid", qint64(1)}, {"taxTitle", "GST"}})), RecordTypeError);
    EXPECT_THROW(TaxModel::fromMap(row({{"uuid", "G"}, {"taxTitle", "GST"}, {"taxPercentage", "15"}})), RecordTypeError);
    EXPECT_TRUE(whole.toString().startsWith(QStringLiteral("TaxModel(uuid: G, ")));
}

TEST(SurchargeModel, FromJsonAndRow)
{
    const auto s = SurchargeModel::fromJson(j(R"({"id":"S","title":"Xmas","availableAllDay":true,
        "holidayDateTimeStamp":1700000000000.7,"percentage":10})"));
    // The fraction is cut off, not rounded: rounding 1700000000000.7 would end in 001.
    EXPECT_EQ(s.holidayDateTimeStamp, 1700000000000);
    EXPECT_EQ(s.toJson()["percentage"].dump(), "10.0");
    // The JSON reader wants a real boolean, whereas the row reader below takes the word as text.
    EXPECT_THROW(SurchargeModel::fromJson(j(R"({"availableAllDay":"true"})")), RecordTypeError);

    struct Case {
        DbValue allDay;
        DbValue percentage;
        bool expectedAllDay;
        double expectedPercentage;
    };
    // Only the exact lowercase word "true" switches the flag on, so "True" reads as false. The
    // percentage is parsed from text with spaces trimmed, " 2.5 " giving 2.5, and null, "abc",
    // "NaN" and "Infinity" fall back to 0.0 instead of throwing.
    const Case cases[] = {
        {"true", 7.5, true, 7.5},     {"True", nullptr, false, 0.0}, {"null", "abc", false, 0.0},
        {nullptr, " 2.5 ", false, 2.5}, {"false", "NaN", false, 0.0}, {"true", "Infinity", true, 0.0},
        {"true", qint64(3), true, 3.0},
    };
    for (const auto& c : cases) {
        const auto read = SurchargeModel::fromMap(row({{"surId", "S"}, {"surTitle", "Xmas"},
                                                        {"surAvailableAllDay", c.allDay}, {"surPercentage", c.percentage},
                                                        {"surStartTime", qint64(36000000)}}));
        EXPECT_EQ(read.availableAllDay, c.expectedAllDay);
        EXPECT_EQ(read.percentage, c.expectedPercentage);
        EXPECT_EQ(read.startTimeStamp, 36000000);
    }
    // The leniency covers the percentage, not the whole row: a date stamp held as text and a
    // numeric id both throw.
    EXPECT_THROW(SurchargeModel::fromMap(row({{"surDateStamp", "1700"}})), RecordTypeError);
    EXPECT_THROW(SurchargeModel::fromMap(row({{"surId", qint64(5)}})), RecordTypeError);
}

TEST(CatalogLists, DietaryTagsHeadsAndCoupons)
{
    const auto tag = DietaryModel::fromJson(j(R"({"key":"GF","value":"gluten-free"})"));
    EXPECT_EQ(tag.toJson().dump(), R"({"key":"GF","value":"gluten-free","label":null})");
    EXPECT_TRUE(ComplementaryHead::fromJson(j(R"({"key":"Staff"})")).toString().startsWith(QStringLiteral("ComplementaryHead(key: Staff")));

    // The start date arrives as text and has to leave as text, and a number in freeItemUuid does
    // not make the read fail.
    const auto coupon = CouponDetails::fromJson(j(R"({"uuid":"C","startDate":"1700000000000","discountValue":10.0,
        "freeItemUuid":7})"));
    const Json out = coupon.toJson();
    // Four keys go in and sixteen come out: absent fields are still written, the availability list
    // as an empty array and postTaxCalculation as null.
    EXPECT_EQ(out.size(), 16u);
    EXPECT_EQ(out["startDate"], "1700000000000");
    EXPECT_EQ(out["discountValue"].dump(), "10.0");
    EXPECT_EQ(out["availabilityList"], Json::array());
    EXPECT_TRUE(out["postTaxCalculation"].is_null());
    // One element that is not text fails the whole coupon; it is not dropped from the list.
    EXPECT_THROW(CouponDetails::fromJson(j(R"({"availabilityList":["DineIn",5]})")), RecordTypeError);
}

TEST(CatalogLists, DownloadFailureIsNotAnEmptyList)
{
    // The body here is a valid empty list, so the 404 status alone makes the download fail. In the
    // next case the status is good and the body has the wrong shape.
    EXPECT_FALSE(readListDownload<DietaryModel>(404, Json::array()).ok());
    EXPECT_FALSE(readListDownload<DietaryModel>(200, Json::object()).ok());
    const auto bad = readListDownload<DietaryModel>(200, j(R"([{"key":"a"},{"key":5}])"));
    EXPECT_FALSE(bad.ok());
    // The error starts with the zero-based position of the bad entry, then the record and field,
    // so [1] is the second entry.
    EXPECT_TRUE(bad.error.startsWith(QStringLiteral("[1] > DietaryModel.key")));
    // The bare 7 is skipped and two heads remain, whereas an object with a wrongly typed key
    // failed the download above.
    const auto good = readListDownload<ComplementaryHead>(200, j(R"([{"key":"a"},7,{"key":"b"}])"));
    // ASSERT ends the test on failure, because the following line dereferences the items.
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.items->size(), 2);
    const auto empty = readListDownload<ComplementaryHead>(200, Json::array());
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.items->isEmpty());
}

}  // namespace catalog_records_test
