// The restaurant profile and its nested records, read strictly from the back office's JSON.
#include "domain/entities/venue/restaurent_detail_model.h"

#include <gtest/gtest.h>

namespace venue_records_test {

using namespace tabrune::records;
using namespace tabrune::records::venue;

namespace {
Json j(const char* text) { return Json::parse(text); }
}  // namespace

TEST(RestaurantProfile, EmptyObjectIsTheEmptyProfileAndWritesAllKeys)
{
    // A profile needs no particular key to be readable. The uuid is given only so that one known
    // value can be followed through to the output.
    const auto p = RestaurentDetailModel::fromJson(j(R"({"uuid":"R1"})"));
    EXPECT_EQ(p.uuid, QStringLiteral("R1"));
    // The flags come in two sorts: kot can be none, meaning the back office did not say, while
    // refundAllowed has a default and is false when it is missing or null.
    EXPECT_FALSE(p.kot.has_value());
    EXPECT_FALSE(p.refundAllowed);
    EXPECT_EQ(p, RestaurentDetailModel::fromJson(j(R"({"uuid":"R1","refundAllowed":null,"kot":null})")));

    const Json out = p.toJson();
    // Every declared field is written even when it is empty. Adding a field to the profile changes
    // this count, and a further flag with a default changes the count of false values below as
    // well. ASSERT stops the test here, before the first and last keys are looked at.
    ASSERT_EQ(out.size(), 72u);
    // The first and last keys pin the declaration order at both ends, so a field added after
    // autoPrintCashUp makes this check fail.
    EXPECT_EQ(out.begin().key(), "uuid");
    EXPECT_EQ((--out.end()).key(), "autoPrintCashUp");
    int falses = 0;
    // Each key other than uuid must hold either false or null. Of the 72 keys, one is the uuid and
    // 9 are false, which leaves 62 that are null.
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (it.key() == "uuid")
            continue;
        if (it.value() == Json(false))
            ++falses;
        else
            EXPECT_TRUE(it.value().is_null()) << it.key();
    }
    EXPECT_EQ(falses, 9);  // the defaulted flags
    // These keys end in capitals although the member is called autoPrintKot, so a key derived from
    // the member's name would not match the back office's JSON.
    EXPECT_TRUE(out.contains("autoPrintKOT"));
    EXPECT_TRUE(out.contains("autoPrintBOT"));
    // A profile made in code and one read from an empty object have to agree, which ties the
    // defaults of the members to those of the reader.
    EXPECT_EQ(RestaurentDetailModel::fromJson(j("{}")), RestaurentDetailModel());
}

TEST(RestaurantProfile, NumbersAndStrictKinds)
{
    const auto p = RestaurentDetailModel::fromJson(
        j(R"({"posItemTileNumberCount":3.7,"deviceIdleDurationSeconds":0,"tipPercentage":10,"autoPrintKOT":true})"));
    // The number is cut to 3, not rounded to 4. The 0 below it remains a real 0 and does not turn
    // into none, and the whole 10 is accepted for a real field.
    EXPECT_EQ(p.posItemTileNumberCount, 3);
    EXPECT_EQ(p.deviceIdleDurationSeconds, 0);
    EXPECT_EQ(p.tipPercentage, 10.0);
    EXPECT_EQ(p.autoPrintKot, true);
    EXPECT_THROW(RestaurentDetailModel::fromJson(j(R"({"active":"true"})")), RecordTypeError);
    EXPECT_THROW(RestaurentDetailModel::fromJson(j(R"({"restaurantTitle":5})")), RecordTypeError);
    EXPECT_THROW(RestaurentDetailModel::fromJson(j(R"({"kotSetup":[]})")), RecordTypeError);
    // Here the kind is right, since a date is sent as text, but the content is not a date. That
    // makes it a format error, whereas a number in the same place is a type error.
    EXPECT_THROW(RestaurentDetailModel::fromJson(j(R"({"currencyDetail":{"createdAt":"later"}})")), RecordFormatError);
}

TEST(RestaurantProfile, FromTextRefusesMalformedAndNonObjects)
{
    EXPECT_EQ(restaurentDetailModelFromJson(R"({"uuid":"R"})").uuid, QStringLiteral("R"));
    // This is valid JSON of the wrong kind, so the type error applies. The lone brace below does
    // not parse at all and gives the format error, so a caller can tell the two situations apart.
    EXPECT_THROW(restaurentDetailModelFromJson("[]"), RecordTypeError);
    EXPECT_THROW(restaurentDetailModelFromJson("{"), RecordFormatError);
}

TEST(RestaurantProfile, CopyWithChangesKeepsTheSource)
{
    const auto p = RestaurentDetailModel::fromJson(j(R"({"uuid":"R","posItemTileNumberCount":9,"kotSetup":{"printCount":2}})"));
    // Only the one member is assigned, and everything else comes from the source, including the
    // nested kitchen ticket setup.
    const auto copy = p.copyWith([](RestaurentDetailModel& m) { m.posItemTileNumberCount = 4; });
    EXPECT_EQ(p.posItemTileNumberCount, 9);
    EXPECT_EQ(copy.posItemTileNumberCount, 4);
    EXPECT_EQ(copy.uuid, QStringLiteral("R"));
    // The pointers themselves are compared, not the contents: the copy refers to the same nested
    // object, so copying a profile does not duplicate its nested records.
    EXPECT_EQ(copy.kotSetup.get(), p.kotSetup.get()) << "nested records not replaced are shared";
    EXPECT_NE(copy, p);
}

TEST(KotSetup, DefaultsAndPrintCountAtLeastOne)
{
    const auto p = RestaurentDetailModel::fromJson(j(R"({"kotSetup":{}})"));
    // An empty object gives a setup made of defaults, while null gives no setup at all, as checked
    // below. ASSERT guards the pointer before it is followed.
    ASSERT_TRUE(p.kotSetup);
    EXPECT_EQ(p.kotSetup->printCount, 1);
    EXPECT_FALSE(p.kotSetup->printOtherStationItem);
    EXPECT_EQ(p.kotSetup->toJson(),
              j(R"({"printCount":1,"printOtherStationItem":false,"showPaymentStamp":null,"kotStyle":null})"));
    EXPECT_FALSE(RestaurentDetailModel::fromJson(j(R"({"kotSetup":null})")).kotSetup);

    // json is the setup as received and copies the print count it must lead to.
    struct Case {
        const char* json;
        qint64 copies;
    };
    // The fraction is cut first, so 2.6 gives 2. A count below one is raised to 1, which turns
    // both 0 and -3 into 1, and null takes the default of 1. A setup read from JSON like this
    // therefore does not ask for zero copies.
    for (const Case& c : {Case{R"({"printCount":2.6})", 2}, Case{R"({"printCount":0})", 1},
                          Case{R"({"printCount":-3})", 1}, Case{R"({"printCount":null})", 1}})
        EXPECT_EQ(KotSetup::fromJson(j(c.json)).printCount, c.copies) << c.json;
    EXPECT_THROW(KotSetup::fromJson(j(R"({"printCount":"2"})")), RecordTypeError);

    // A stamp given as text is kept as text (the ticket builder then prints the band).
    EXPECT_EQ(KotSetup::fromJson(j(R"({"showPaymentStamp":"false"})")).showPaymentStamp, Json("false"));
    EXPECT_EQ(KotSetup::fromJson(j(R"({"printCount":2,"showPaymentStamp":true})")).toString(),
              QStringLiteral("KotSetup(printCount: 2, printOtherStationItem: false, showPaymentStamp: true, kotStyle: null)"));
}

TEST(RestaurantProfile, NumbersARealRestaurantCannotHaveAreNamedAndTheBoundsThemselvesPass)
{
    // The texts in fault are matched as parts of the message, so the tests name the value at fault
    // without fixing the whole sentence.
    struct Case {
        const char* json;
        const char* fault;  // a part of the text; empty: within bounds
    };
    // The limits belong to the permitted range: a tip of 1000, amounts of 1e9, 86400 idle seconds
    // and 20 copies pass, while 86401 seconds and 21 copies are refused. Amounts and percentages
    // may be 0 but not negative. 1e40 does not fit a 64-bit whole number, and in the whole-number
    // fields it must still end up reported as out of bounds instead of turning into some ordinary
    // value.
    const Case cases[] = {
        {R"({"tipPercentage":12.5,"defaultDayOpeningBalance":200,"deviceIdleDurationSeconds":300,
            "kotSetup":{"printCount":3},"currencyDetail":{"roundOffFactor":0.05}})", ""},
        {R"({"tipPercentage":0,"defaultDayOpeningBalance":0,"deviceIdleDurationSeconds":0})", ""},
        {R"({"tipPercentage":1000,"defaultDayOpeningBalance":1e9,"deviceIdleDurationSeconds":86400,
            "kotSetup":{"printCount":20},"currencyDetail":{"roundOffFactor":1e9}})", ""},
        {R"({"deviceIdleDurationSeconds":-1e40})", ""},  // no idle lock, as any value below 1
        {R"({"tipPercentage":1e40})", "The tip percentage of the restaurant detail is out of bounds (1e+40)"},
        {R"({"tipPercentage":-1})", "tip percentage"},
        {R"({"defaultDayOpeningBalance":1e40})", "The default day opening balance of the restaurant detail is out of bounds"},
        {R"({"defaultDayOpeningBalance":-50})", "day opening balance"},
        {R"({"kotSetup":{"printCount":1e40}})", "kitchen ticket print count"},
        {R"({"kotSetup":{"printCount":21}})", "kitchen ticket print count"},
        {R"({"deviceIdleDurationSeconds":1e40})", "device idle duration"},
        {R"({"deviceIdleDurationSeconds":86401})", "device idle duration"},
        {R"({"currencyDetail":{"roundOffFactor":1e308}})", "round-off factor"},
        {R"({"currencyDetail":{"roundOffFactor":-1}})", "round-off factor"},
    };
    for (const Case& c : cases) {
        // Reading succeeds for all of these documents, since the kinds are right. Judging whether
        // the numbers make sense is a separate step that returns a reason, or empty text when
        // there is nothing to object to.
        const QString why = implausibleVenueValue(RestaurentDetailModel::fromJson(j(c.json)));
        // The first character is the terminating zero exactly when the expected fault is an empty
        // text.
        if (*c.fault == 0)
            EXPECT_TRUE(why.isEmpty()) << c.json << ": " << why.toStdString();
        else
            EXPECT_TRUE(why.contains(QLatin1String(c.fault))) << c.json << ": " << why.toStdString();
        // This function starts from the raw answer, so it both reads and judges. For a readable
        // answer it must give the very same text as the two steps done by hand.
        EXPECT_EQ(unreadableVenueAnswer(j(c.json)), why) << c.json;
    }
    // A value of the wrong kind is reported here as text too, where fromJson alone would throw.
    EXPECT_FALSE(unreadableVenueAnswer(j(R"({"kot":"yes"})")).isEmpty());
}

TEST(NestedRecords, TimingCurrencyAndAddressRoundTrip)
{
    // The entries of a day are kept as the maps they arrived as, so the unknown key x survives,
    // unlike an unknown key of a record. A day that is not given becomes an empty list.
    const auto t = TimingDetail::fromJson(j(R"({"tuesdayAvailabilities":[{"startTime":"09:00","x":1}]})"));
    EXPECT_EQ(t.toJson()["mondayAvailabilities"], Json::array());
    EXPECT_EQ(t.toJson()["tuesdayAvailabilities"], j(R"([{"startTime":"09:00","x":1}])"));
    // The maps are free in their keys, but each entry must be a map: a bare number is refused.
    EXPECT_THROW(TimingDetail::fromJson(j(R"({"mondayAvailabilities":[1]})")), RecordTypeError);

    const auto c = CurrencyDetail::fromJson(
        j(R"({"createdAt":"2024-03-05T10:00:00Z","modifiedAt":"2024-03-05T10:00:00.123456Z","id":{"timestamp":5,"date":"2024-03-05T10:00:00Z"}})"));
    // Dates are written in one normal form. Whole seconds gain three zeros, and a fraction with
    // microseconds keeps its six digits, so the text can differ from what was received while the
    // moment stays the same.
    EXPECT_EQ(c.toJson()["createdAt"], Json("2024-03-05T10:00:00.000Z"));
    EXPECT_EQ(c.toJson()["modifiedAt"], Json("2024-03-05T10:00:00.123456Z"));
    EXPECT_EQ(c.id->timestamp, 5);
    EXPECT_THROW(CurrencyDetail::fromJson(j(R"({"createdAt":12})")), RecordTypeError);

    const auto a = AddressDetail::fromJson(j(R"({"addressLine2":12,"latitude":1,"countryDetail":{"parentTitle":"NZ"}})"));
    // The second address line is a loose value and stays the number 12 instead of becoming text.
    // Latitude is a real field, so there the whole 1 is taken as 1.0.
    EXPECT_EQ(a.toJson()["addressLine2"], Json(12));
    EXPECT_EQ(a.latitude, 1.0);
    EXPECT_EQ(a.countryDetail->parentTitle, QStringLiteral("NZ"));

    const auto d = TakeAwayDetail::fromJson(j(R"({"minimumOrderAmount":12.9})"));
    // The minimum order amount is a whole-number field, so 12.9 loses its fraction and the stored
    // minimum is lower than the one received.
    EXPECT_EQ(d.minimumOrderAmount, 12);
}

}  // namespace venue_records_test
