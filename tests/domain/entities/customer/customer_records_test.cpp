// Customers, addresses, past orders and the lookup answer.
#include "domain/entities/customer/customer_response.h"

#include <gtest/gtest.h>

namespace customer_records_test {

using namespace tabrune;
using namespace tabrune::records;
using namespace tabrune::records::customer;

namespace {
// Checks how customers, addresses and past orders are read from the service's JSON and from local
// rows, and how the lookup answer joins them. The fromJson readers take the service's keys, while
// the fromJson1 readers take local column names and settle which of two aliases fills a field. Bad
// numbers become empty or zero in some fields, and wrongly typed text fields throw. Writing an
// answer and reading it again has to give an equal record.
Json j(const char* text) { return Json::parse(text); }
}  // namespace

TEST(Customer, CreationTimeConverter)
{
    // Accepts whole numbers and text holding one, with spaces trimmed and hexadecimal allowed, so
    // "0x10" gives 16. Anything written with a point or an exponent is refused, even 1234.0, whose
    // value is whole. A refusal gives an empty value and does not throw.
    const std::pair<const char*, Whole> cases[] = {
        {"\" 1700000000 \"", 1700000000}, {"1700000000", 1700000000}, {"\"-5\"", -5}, {"\"0x10\"", 16},
        {"1.7e12", std::nullopt}, {"1234.0", std::nullopt}, {"\"1234.0\"", std::nullopt}, {"12.5", std::nullopt}, {"\"abc\"", std::nullopt},
        {"true", std::nullopt}, {"null", std::nullopt},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(flexibleInt(j(in)), expected) << in;
}

TEST(Customer, ReadersAndLocalRows)
{
    // An id must be text; a number is refused and not converted.
    EXPECT_THROW(CustomerModel::fromJson(j(R"({"id":7})")), RecordTypeError);
    EXPECT_EQ(CustomerModel::fromJson(Json::object()).toJson().dump(),
              R"({"id":null,"uuid":null,"createdAtTimeStamp":null,"firstName":null,"lastName":null,"isdCode":null,"mobile":null,"email":null})");

    const Json local = j(R"({"customerId":"","id":"X","customerUUId":null,"uuid":"U1","mobile":"021","modifiedAt":""})");
    const auto fromRow = CustomerModel::fromJson1(local);
    // The customerId column wins over id whenever it is not null, so an empty text there is kept
    // and "X" is not used. The null customerUUId does give way to uuid.
    EXPECT_EQ(fromRow.id, QStringLiteral(""));
    EXPECT_EQ(fromRow.uuid, QStringLiteral("U1"));
    EXPECT_EQ(local["id"], "X");  // the map passed in is unchanged
    const auto fallback = CustomerModel::fromJson1(j(R"({"customerId":null,"id":"X"})"));
    EXPECT_EQ(fallback.id, QStringLiteral("X"));
    // The same reader takes a database row as well as JSON, and the creation time held as text
    // becomes a number.
    const auto dbRow = CustomerModel::fromJson1(DbRow({{"customerId", "7"}, {"createdAtTimeStamp", "1700000000"}}));
    EXPECT_EQ(dbRow.id, QStringLiteral("7"));
    EXPECT_EQ(dbRow.createdAtTimeStamp, 1700000000);
}

TEST(Address, CoordinatesAndAliases)
{
    // Coordinates may come as text. One that cannot be parsed becomes 0.0, while a creation time
    // with a fraction becomes empty.
    const auto a = AddressModel::fromJson(j(R"({"latitude":"-36.85","longitude":"abc","createdAtTimeStamp":12.5})"));
    EXPECT_EQ(a.latitude, -36.85);
    EXPECT_EQ(a.longitude, 0.0);
    EXPECT_FALSE(a.createdAtTimeStamp.has_value());
    // An absent latitude is written as 0.0 and not as null, so a reader of this JSON cannot tell
    // it from a real zero.
    EXPECT_EQ(AddressModel::fromJson(Json::object()).toJson()["latitude"].dump(), "0.0");
    EXPECT_EQ(AddressModel::fromJson(j(R"({"latitude":"NaN"})")).latitude, 0.0);
    EXPECT_THROW(AddressModel::fromJson(j(R"({"addressLine2":5})")), RecordTypeError);

    const auto row = AddressModel::fromJson1(j(R"({"addressId":"","id":"A","countryUuid":null,"countryTitle":"NZ",
        "cityUuid":"Auckland","customerUUId":"C1","latitude":"1.5"})"));
    // As with customers, an empty addressId still beats id. The null countryUuid falls back to
    // countryTitle, the cityUuid column supplies the city title, and customerUUId supplies the
    // owner.
    EXPECT_EQ(row.id, QStringLiteral(""));
    EXPECT_EQ(row.countryTitle, QStringLiteral("NZ"));
    EXPECT_EQ(row.cityTitle, QStringLiteral("Auckland"));
    EXPECT_EQ(row.userCustomerUuid, QStringLiteral("C1"));
    EXPECT_EQ(row.latitude, 1.5);
    // The lambda edits a copy, so the row itself keeps "C1" while the upload carries "77".
    const auto upload = row.copyWith([](AddressModel& c) { c.userCustomerUuid = QStringLiteral("77"); });
    EXPECT_EQ(upload.toJson()["userCustomerUuid"], "77");
    EXPECT_EQ(upload.toJson().size(), 14u);
}

TEST(CustomerResponse, LookupAnswer)
{
    const auto answer = CustomerResponse::fromJson(j(R"({"customerDetails":{"customerId":"7","firstName":"Ana"},
        "customerAddressDetails":[{"id":"A1"}],
        "orders":[{"orderId":"O1","orderTotal":"12.5","createdAtTimeStamp":1700000000000.9,"createdAtTimestamp":5,
          "items":[{"itemId":"I1","customizations":[{"itemCustomizationId":"G","customizationOptions":[{"title":"Chips"}]}]}]}]})"));
    // The answer's customer goes through the service reader, which does not take customerId as an
    // alias, so the id stays empty.
    EXPECT_FALSE(answer.customerDetails->id.has_value());
    const CustomerOrderModel& past = answer.customerOrderDetails[0];
    EXPECT_EQ(past.orderTotal, 12.5);
    // The fraction is cut off, and the key spelled createdAtTimestamp, with its value 5, does not
    // replace createdAtTimeStamp.
    EXPECT_EQ(past.createdAtTimeStamp, 1700000000000);
    EXPECT_EQ(past.items[0].quantity, 0.0);
    EXPECT_FALSE(past.items[0].itemVariationRef.has_value());
    const Json out = answer.toJson();
    EXPECT_EQ(out["orders"][0]["items"][0]["itemVariationRef"], Json());
    // The field customerOrderDetails travels under the key "orders" in both directions, which the
    // round trip below relies on. The text form uses the field name instead.
    EXPECT_TRUE(out.contains("orders"));
    EXPECT_FALSE(out.contains("customerOrderDetails"));
    EXPECT_EQ(CustomerResponse::fromJson(out), answer);
    EXPECT_TRUE(answer.toString().contains(QStringLiteral("customerOrderDetails: [CustomerOrderModel(orderId: O1")));

    EXPECT_EQ(CustomerResponse::fromJson(Json::object()).toJson().dump(),
              R"({"customerDetails":null,"customerAddressDetails":[],"orders":[]})");
    // A list entry that is not an object fails the whole answer. So does a past order's time sent
    // as text, although a customer's creation time may be text; an unreadable order total just
    // becomes 0.0.
    EXPECT_THROW(CustomerResponse::fromJson(j(R"({"customerAddressDetails":["A1"]})")), RecordTypeError);
    EXPECT_THROW(CustomerResponse::fromJson(j(R"({"orders":[{"createdAtTimeStamp":"1"}]})")), RecordTypeError);
    EXPECT_EQ(CustomerOrderModel::fromJson(j(R"({"orderTotal":"abc"})")).orderTotal, 0.0);
}

}  // namespace customer_records_test
