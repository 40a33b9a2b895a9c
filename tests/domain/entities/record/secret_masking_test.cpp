// No text form of a record carries a credential, a key, a sign-in digest or card data.
#include "../json_text.h"
#include "domain/entities/device/login.h"
#include "domain/entities/device/user_model.h"
#include "domain/entities/payment/card_details_model.h"
#include "domain/entities/payment/card_response_data_model.h"
#include "domain/entities/payment/wind_cave.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"

#include <gtest/gtest.h>

namespace secret_masking_test {

using namespace tabrune::records;

namespace {
using tabrune::test::j;
// One value stands in every secret field, so a single search finds a leak from any of them. The
// JSON texts below repeat it literally, so both places have to change together; otherwise the
// search would look for a text those records never held.
const char* const kSecret = "S3CRET-VALUE";
}  // namespace

TEST(SecretMasking, EveryRecordWithSecretsPrintsTheMask)
{
    using namespace tabrune::records::device;
    using namespace tabrune::records::payment;
    using namespace tabrune::records::staff;

    const QString secret = QLatin1String(kSecret);
    // Each entry pairs a record's name with its text form, and the name is used only in failure
    // messages. A further record is covered by filling its secret fields and adding its text here,
    // as the checks run over the whole list.
    std::vector<std::pair<const char*, QString>> texts;

    Login login;
    login.secretKey = secret;
    login.refreshToken = secret;
    texts.emplace_back("Login", login.toString());

    // Some of these fields are texts and others loose JSON values, hence the two ways of
    // assigning. Masking has to work for both kinds.
    UserModel user;
    user.username = QStringLiteral("ana");
    user.password = secret;
    user.passwordTxt = Json(secret.toStdString());
    user.newPassword = secret;
    user.oneTimePassword = secret;
    user.otp = secret;
    user.secretKey = Json(secret.toStdString());
    user.token = secret;
    user.refreshToken = secret;
    user.fbKey = Json(secret.toStdString());
    user.fcmDeviceToken = Json(secret.toStdString());
    user.deviceToken = secret;
    texts.emplace_back("UserModel", user.toString());

    // The same gateway settings are printed on their own and later inside a device, which shows
    // that the mask also holds when an outer record prints a nested one.
    const Json gateway = j(R"({"User":"u","Key":"S3CRET-VALUE","WindCaveKey":"S3CRET-VALUE",
                               "Password":"S3CRET-VALUE","HeaderCookieKey":"S3CRET-VALUE","Url":"http://127.0.0.1"})");
    texts.emplace_back("OtherPaymentOptionMap", OtherPaymentOptionMap::fromJson(gateway).toString());
    Json terminal = j(R"({"serialNumber":"S","deviceName":"D"})");
    terminal["otherPaymentOptionMap"] = gateway;
    texts.emplace_back("DeviceItem", DeviceItem::fromJson(terminal).toString());

    PaymentRequest request;
    request.user = QStringLiteral("u");
    request.key = secret;
    texts.emplace_back("PaymentRequest", request.toString());

    texts.emplace_back("RestaurentEmployeList",
                       RestaurentEmployeList::fromJson(j(R"({"uuid":"E","lockCode":"S3CRET-VALUE"})")).toString());
    texts.emplace_back("CardData",
                       CardData::fromJson(j(R"({"MaskedPan":"4111****1111","SensitiveCardData":{"ExpiryDate":"S3CRET-VALUE"}})"))
                           .toString());
    texts.emplace_back("SensitiveCardData",
                       SensitiveCardData::fromJson(j(R"({"ExpiryDate":"S3CRET-VALUE"})")).toString());

    // The two checks need each other. The first catches a value that gets through; the second
    // catches a text that lacks the value only because it was never set or its field is not
    // printed.
    for (const auto& [name, text] : texts) {
        EXPECT_FALSE(text.contains(secret)) << name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(kMaskedText))) << name;
    }
    // What is not secret still prints, and a secret that is none prints as null.
    EXPECT_TRUE(login.toString().contains(QLatin1String("firstName: null")));
    // Without values there is nothing to mask, so both secret fields print as null.
    EXPECT_EQ(Login().toString(),
              QStringLiteral("Login(firstName: null, lastName: null, secretKey: null, refreshToken: null, userType: null)"));
    // This shows that masking works field by field: the username beside the masked fields stays
    // readable.
    EXPECT_TRUE(user.toString().contains(QLatin1String("username: ana")));
    // Masking changes the text form only: the writer still carries the value to the peer.
    EXPECT_EQ(OtherPaymentOptionMap::fromJson(gateway).toJson()["Password"], Json(kSecret));
}

}  // namespace secret_masking_test
