// Brand, sign-in, user and device records of the sign-in road.
#include "domain/entities/device/apk_model.h"
#include "domain/entities/device/brand_model.h"
#include "domain/entities/device/device_model.h"
#include "domain/entities/device/login.h"
#include "domain/entities/device/user_model.h"
#include "domain/entities/payment/payment_type_model.h"

#include <gtest/gtest.h>

namespace device_records_test {

using namespace tabrune::records;
using namespace tabrune::records::device;

namespace {
// Checks the records met on the way through sign-in: the login answer, the brand, the user, the
// device list, the version check and the payment types. Most tests parse a short JSON text and
// look at the fields, at what is written back, and at which wrong types are refused. The device
// list reader takes raw text instead of parsed JSON, so it also has to report text that does not
// parse.
Json j(const char* text) { return Json::parse(text); }
}  // namespace

TEST(SignIn, LoginSucceedsOnlyWithAToken)
{
    const auto ok = Login::fromJson(j(R"({"firstName":"A","secretKey":"tok"})"));
    EXPECT_TRUE(ok.succeeded());
    EXPECT_FALSE(ok.refreshToken.has_value());
    // An empty token counts as no token, the same as a login record with nothing set.
    EXPECT_FALSE(Login::fromJson(j(R"({"secretKey":""})")).succeeded());
    EXPECT_FALSE(Login().succeeded());
    // Two keys were read and five are written, so absent fields keep their place in the output.
    EXPECT_EQ(ok.toJson().size(), 5u);
    EXPECT_THROW(Login::fromJson(j(R"({"secretKey":5})")), RecordTypeError);
}

TEST(SignIn, BrandAnswer)
{
    const auto b = BrandModel::fromJson(j(R"({"uuid":"B1","createdAtTimeStamp":12.9,"clientDetail":{"parentUuid":"C"}})"));
    EXPECT_TRUE(b.accepted());
    // The fraction is dropped, 12.9 giving 12, but the same time sent as text throws.
    EXPECT_EQ(b.createdAtTimeStamp, 12);
    EXPECT_EQ(b.clientDetail->parentUuid, QStringLiteral("C"));
    EXPECT_FALSE(BrandModel().accepted());
    EXPECT_THROW(BrandModel::fromJson(j(R"({"createdAtTimeStamp":"12"})")), RecordTypeError);
    EXPECT_THROW(BrandModel::fromJson(j(R"({"clientDetail":[]})")), RecordTypeError);
}

TEST(SignIn, UserWritesFortyFourKeysAndTheLoginBodyHasTwo)
{
    UserModel u;
    u.username = QStringLiteral("ana");
    u.password = QStringLiteral("pw");
    // The login body spells its key "userName", while the full record below writes "username". The
    // two spellings must not be merged.
    EXPECT_EQ(u.sendLoginRequestModel(), j(R"({"userName":"ana","password":"pw"})"));
    const Json out = u.toJson();
    EXPECT_EQ(out.size(), 44u);
    // The fields error and deviceId stay out of the written record. Unset fields such as createdAt
    // are still written, as null, which keeps the count at 44.
    EXPECT_FALSE(out.contains("error"));
    EXPECT_FALSE(out.contains("deviceId"));
    EXPECT_TRUE(out["createdAt"].is_null());
    EXPECT_EQ(out["username"], Json("ana"));
}

TEST(Devices, ListFromText)
{
    const auto none = deviceModelFromJson("[]");
    EXPECT_TRUE(none.empty());
    const auto two = deviceModelFromJson(R"([{"key":"K1","label":"Front"},{"key":"K2","deviceId":"M"}])");
    // Stops the test if the size is wrong, since both entries are indexed next.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FALSE(two[0].deviceId.has_value());
    EXPECT_EQ(two[1].deviceId, QStringLiteral("M"));
    // Valid JSON of the wrong shape gives a type error, while text that cannot be parsed gives a
    // format error, so a caller can tell the two apart.
    EXPECT_THROW(deviceModelFromJson("{}"), RecordTypeError);
    EXPECT_THROW(deviceModelFromJson("[1]"), RecordTypeError);
    EXPECT_THROW(deviceModelFromJson("["), RecordFormatError);
}

TEST(SmallRecords, VersionCheckAndPaymentTypes)
{
    EXPECT_EQ(ApkModel::fromJson(j(R"({"settingValue":3})")).settingValue, 3.0);
    // An empty object is accepted and equals a default record, so a missing setting is not an
    // error.
    EXPECT_EQ(ApkModel::fromJson(j("{}")), ApkModel());
    EXPECT_THROW(ApkModel::fromJson(j(R"({"forceUpdate":1})")), RecordTypeError);
    const auto t = payment::PaymentTypeModel::fromJson(j(R"({"key":"CASH","label":"Cash"})"));
    EXPECT_EQ(t.toJson(), j(R"({"key":"CASH","value":null,"label":"Cash"})"));
}

}  // namespace device_records_test
