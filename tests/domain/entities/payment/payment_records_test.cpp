// Card-terminal settings, the Windcave request XML and the Adyen status answer.
#include "domain/entities/payment/card_details_model.h"
#include "domain/entities/payment/card_response_data_model.h"
#include "domain/entities/payment/payment_check_result.h"
#include "domain/entities/payment/val_pay_model.h"
#include "domain/entities/payment/wind_cave.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace payment_records_test {

using namespace tabrune::records;
using namespace tabrune::records::payment;

namespace {
Json j(const char* text) { return Json::parse(text); }

// The smallest request, which the tests below extend. Amount, currency and the device fields stay
// unset, and that is what keeps them out of the XML.
PaymentRequest statusRequest()
{
    PaymentRequest r;
    r.user = QStringLiteral("U");
    r.key = QStringLiteral("K");
    r.txnType = QStringLiteral("Status");
    r.station = QStringLiteral("S1");
    r.txnRef = QStringLiteral("R1");
    return r;
}
}  // namespace

TEST(WindcaveRequest, StatusRequestIsFiveLines)
{
    EXPECT_EQ(statusRequest().toXml(), QStringLiteral("<Scr action=\"doScrHIT\" user=\"U\" key=\"K\">\n"
                                                      "<TxnType>Status</TxnType>\n"
                                                      "<Station>S1</Station>\n"
                                                      "<TxnRef>R1</TxnRef>\n"
                                                      "</Scr>\n"));
}

TEST(WindcaveRequest, PurchaseCarriesEveryElementInOrderAndEscapes)
{
    // Starting from the status request and filling in the rest shows that the same toXml call
    // writes an element only once its field is set.
    PaymentRequest r = statusRequest();
    r.txnType = QStringLiteral("Purchase");
    r.amount = 12.5;
    // A field that holds a null string counts as set and is written as an empty element, whereas
    // an unset field writes no line at all.
    r.currency = QString();  // the setting was none: an empty element
    r.deviceId = QStringLiteral("D1");
    r.posName = QStringLiteral("Bar & \"Grill\" <1>");
    r.posVersion = QStringLiteral("4.0");
    r.vendorId = QStringLiteral("V");
    r.mRef = QStringLiteral("it's");
    r.user = QStringLiteral("a&b");
    // The elements follow a fixed order, whatever order the fields were assigned in. Escaping
    // covers the attributes as well as the element text: the user a&b becomes a&amp;b, and quotes,
    // apostrophes and angle brackets are replaced too.
    EXPECT_EQ(r.toXml(), QStringLiteral("<Scr action=\"doScrHIT\" user=\"a&amp;b\" key=\"K\">\n"
                                        "<Amount>12.50</Amount>\n"
                                        "<Cur></Cur>\n"
                                        "<TxnType>Purchase</TxnType>\n"
                                        "<Station>S1</Station>\n"
                                        "<TxnRef>R1</TxnRef>\n"
                                        "<DeviceId>D1</DeviceId>\n"
                                        "<PosName>Bar &amp; &quot;Grill&quot; &lt;1&gt;</PosName>\n"
                                        "<PosVersion>4.0</PosVersion>\n"
                                        "<VendorId>V</VendorId>\n"
                                        "<MRef>it&apos;s</MRef>\n"
                                        "</Scr>\n"));
}

TEST(WindcaveRequest, AmountsRoundTiesAwayFromZero)
{
    struct Case {
        double amount;
        const char* line;
    };
    // Amounts always carry two decimals and no grouping. The tie 0.125 goes up to 0.13 instead of
    // to the even 0.12, and 12.345 gives 12.35 although its product with 100 as a double lies just
    // below 1234.5.
    for (const Case& c : {Case{0.125, "<Amount>0.13</Amount>"}, Case{0.005, "<Amount>0.01</Amount>"},
                          Case{7, "<Amount>7.00</Amount>"}, Case{1000000, "<Amount>1000000.00</Amount>"},
                          Case{-12.5, "<Amount>-12.50</Amount>"}, Case{12.345, "<Amount>12.35</Amount>"}}) {
        PaymentRequest r = statusRequest();
        r.amount = c.amount;
        EXPECT_TRUE(r.toXml().contains(QLatin1String(c.line))) << c.amount << " " << r.toXml().toStdString();
    }
}

TEST(WindcaveRequest, ValueOperationsMaskTheKey)
{
    const PaymentRequest a = statusRequest();
    PaymentRequest b = statusRequest();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // Setting a single optional field is enough to make two otherwise equal requests differ.
    b.amount = 5;
    EXPECT_NE(a, b);
    // The printed form replaces the key with asterisks, so a logged request does not reveal it;
    // unset fields print as null.
    EXPECT_EQ(a.toString(), QStringLiteral("PaymentRequest(user: U, key: ****, amount: null, currency: null, "
                                           "txnType: Status, station: S1, txnRef: R1, deviceId: null, posName: null, "
                                           "posVersion: null, vendorId: null, mRef: null)"));
    EXPECT_EQ(b.toString().contains(QLatin1String("amount: 5.0")), true);
}

TEST(GatewaySettings, ReadsPascalCaseKeysStrictly)
{
    const auto empty = OtherPaymentOptionMap::fromJson(j("{}"));
    // Reading an empty object leaves each of the 13 settings unset, and writing still emits each
    // key with a null, beginning with "User".
    const Json written = empty.toJson();
    ASSERT_EQ(written.size(), 13u);
    for (const auto& [k, v] : written.items())
        EXPECT_TRUE(v.is_null()) << k;
    EXPECT_EQ(written.begin().key(), "User");

    // When both keys are present, WindCaveKey wins over Key. The cookie setting may hold a whole
    // header line: the outer spaces and the leading "Cookie:" are removed, so " Cookie: a=b "
    // yields a=b.
    const auto both = OtherPaymentOptionMap::fromJson(j(R"({"WindCaveKey":"W","Key":"K","Port":"8080","HeaderCookieKey":" Cookie: a=b "})"));
    EXPECT_EQ(both.windcaveRequestKey(), QStringLiteral("W"));
    EXPECT_EQ(both.sektorPort, QStringLiteral("8080"));
    EXPECT_EQ(both.cookieHeaderValue(), QStringLiteral("a=b"));
    // A null WindCaveKey counts as absent, so the request falls back to Key.
    EXPECT_EQ(OtherPaymentOptionMap::fromJson(j(R"({"WindCaveKey":null,"Key":"K"})")).windcaveRequestKey(), QStringLiteral("K"));
    // The port is kept as text, and the number 8080 is refused instead of being converted.
    EXPECT_THROW(OtherPaymentOptionMap::fromJson(j(R"({"Port":8080})")), RecordTypeError);
}

TEST(GatewaySettings, TerminalsNeedSerialAndName)
{
    // Three gateways go in and two come out: the one whose value is no list is skipped without an
    // error, while the one with an empty list keeps its place.
    const Json map = j(R"({"Adyen":[{"serialNumber":"S1","deviceName":"Front","paymentGateway":"Adyen",
                                     "otherPaymentOptionMap":{"User":"u","Password":"p"}}],
                          "Sektor":"not a list",
                          "WindCave":[]})");
    const auto gateways = deviceMapFromJson(map);
    // This is an assertion that stops the test, since the lines below index into both entries.
    ASSERT_EQ(gateways.size(), 2u);
    EXPECT_EQ(gateways[0].first, QStringLiteral("Adyen"));
    EXPECT_EQ(gateways[0].second.at(0).serialNumber, QStringLiteral("S1"));
    EXPECT_EQ(gateways[0].second.at(0).otherPaymentOptionMap->Password, QStringLiteral("p"));
    EXPECT_EQ(gateways[1].first, QStringLiteral("WindCave"));
    // Skipping applies only to a gateway that is not a list; a terminal inside a list without its
    // name makes the whole read throw.
    EXPECT_THROW(deviceMapFromJson(j(R"({"Adyen":[{"serialNumber":"S1"}]})")), RecordTypeError);
    EXPECT_THROW(DeviceItem::fromJson(j(R"({"serialNumber":5,"deviceName":"D"})")), RecordTypeError);
}

TEST(AdyenAnswer, ReadsThePaymentPathAndTimeStamps)
{
    // The status answer wraps the original payment answer several levels deep. The two time stamps
    // use different offsets and precisions, and the amount is text, so the readers have something
    // to convert.
    const QByteArray body = R"({"SaleToPOIResponse":{
        "MessageHeader":{"POIID":"P400-1","SaleID":"till"},
        "TransactionStatusResponse":{"Response":{"Result":"Success"},
          "RepeatedMessageResponse":{"RepeatedResponseMessageBody":{"PaymentResponse":{
            "POIData":{"POITransactionID":{"TimeStamp":"2001-03-01T23:15:30.123456+13:00","TransactionID":"T9"}},
            "SaleData":{"SaleTransactionID":{"TimeStamp":"2001-03-01T10:15:30.000Z","TransactionID":"S9"}},
            "Response":{"Result":"Success","AdditionalResponse":"x=1"},
            "PaymentResult":{"AmountsResp":{"AuthorizedAmount":"10.5","Currency":"NZD"},
              "PaymentInstrumentData":{"CardData":{"MaskedPan":"411111******1111","EntryMode":["Contactless"],
                "SensitiveCardData":{"ExpiryDate":"0330"}}}}}}}}}})";
    const auto r = cardResponseDataModelFromJson(body);
    // Each arrow dereferences an optional part without a check, so the body above must contain
    // every level of this path.
    const auto& payment = *r.saleToPoiResponse->transactionStatusResponse->repeatedMessageResponse
                               ->repeatedResponseMessageBody->paymentResponse;
    EXPECT_EQ(payment.paymentResult->amountsResp->authorizedAmount, 10.5);
    // There are two results at different depths, one for the repeated payment and one for the
    // status request itself; both are checked so that neither is read in place of the other.
    EXPECT_EQ(payment.response->result, QStringLiteral("Success"));
    EXPECT_EQ(r.saleToPoiResponse->transactionStatusResponse->response->result, QStringLiteral("Success"));
    const Json poiTx = payment.poiData->poiTransactionId->toJson();
    // 23:15:30 at +13:00 is 10:15:30 in UTC. The six fractional digits survive, while the stamp
    // below, which has none beyond the milliseconds, is written with three.
    EXPECT_EQ(poiTx["TimeStamp"], Json("2001-03-01T10:15:30.123456Z"));  // the same instant, in UTC
    EXPECT_EQ(payment.saleData->saleTransactionId->toJson()["TimeStamp"], Json("2001-03-01T10:15:30.000Z"));
    EXPECT_EQ(payment.paymentResult->paymentInstrumentData->cardData->entryMode.size(), 1);

    // Card data beyond the masked number never prints.
    const QString text = r.toString();
    EXPECT_TRUE(text.contains(QLatin1String("411111******1111")));
    // The expiry date from the body must be missing from the printed text, while the masked number
    // is allowed to appear.
    EXPECT_FALSE(text.contains(QLatin1String("0330")));
    // A read of the same text is equal and hashes alike.
    EXPECT_EQ(cardResponseDataModelFromJson(body), r);
    // The hash has to agree with equality through all nested levels, otherwise equal answers would
    // be lost in a hashed container.
    EXPECT_EQ(cardResponseDataModelFromJson(body).hash(), r.hash());
}

TEST(AdyenAnswer, LenientAmountAndStrictEverythingElse)
{
    EXPECT_EQ(CardResponseDataModel::fromJson(j("{}")).toJson(), j(R"({"SaleToPOIResponse":null})"));
    // The amount accepts a number or numeric text; anything else, such as "ten" or true, leaves it
    // empty instead of throwing, so a caller must check for a value before using it.
    EXPECT_EQ(AmountsResp::fromJson(j(R"({"AuthorizedAmount":10})")).authorizedAmount, 10.0);
    EXPECT_FALSE(AmountsResp::fromJson(j(R"({"AuthorizedAmount":"ten"})")).authorizedAmount);
    EXPECT_FALSE(AmountsResp::fromJson(j(R"({"AuthorizedAmount":true})")).authorizedAmount);
    // A missing entry mode is written as an empty array, but a list that holds something other
    // than text is refused.
    EXPECT_EQ(CardData::fromJson(j("{}")).toJson()["EntryMode"], Json::array());
    EXPECT_THROW(CardData::fromJson(j(R"({"EntryMode":[1]})")), RecordTypeError);
    EXPECT_THROW(MessageHeader::fromJson(j(R"({"POIID":5})")), RecordTypeError);
    // The two exceptions separate two faults: a value of the wrong JSON type raises
    // RecordTypeError, while text that cannot be read as a time raises RecordFormatError.
    EXPECT_THROW(TransactionId::fromJson(j(R"({"TimeStamp":"later"})")), RecordFormatError);
    EXPECT_FALSE(MessageHeader::fromJson(j(R"({"poiid":"x"})")).poiid);  // keys match with their case
    // "[1]" is valid JSON but no object, so it is a type error; "{" does not parse at all, so it
    // is a format error.
    EXPECT_THROW(cardResponseDataModelFromJson("[1]"), RecordTypeError);
    EXPECT_THROW(cardResponseDataModelFromJson("{"), RecordFormatError);
    EXPECT_EQ(SaleData::fromJson(j("{}")).toString(), QStringLiteral("SaleData(saleTransactionId: null)"));
}

TEST(PaymentLinkAndCheck, EmptyLinkWritesFourteenNulls)
{
    // A default record still writes all 14 keys, each with a null, so the set of keys does not
    // depend on what is filled in.
    const Json out = ValPayModel().toJson();
    EXPECT_EQ(out.size(), 14u);
    for (const auto& [k, v] : out.items())
        EXPECT_TRUE(v.is_null()) << k;
    // Equality and the printed text cover all three values, the flag, the total and the section.
    PaymentCheckResult paid{true, 12.5, QStringLiteral("split")};
    EXPECT_EQ(paid, (PaymentCheckResult{true, 12.5, QStringLiteral("split")}));
    EXPECT_EQ(paid.toString(), QStringLiteral("PaymentCheckResult(isPaid: true, totalPaid: 12.5, section: split)"));
}

}  // namespace payment_records_test
