// Reservations (list and save body) and delivery providers with their menus.
#include "../json_text.h"
#include "domain/entities/delivery/delivery_provider_model.h"
#include "domain/entities/reservation/reservation_details.h"
#include "domain/entities/reservation/save_reservation_bean.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace reservation_delivery_test {

using namespace tabrune::records;

namespace {
// Malformed text makes parse throw, so a typing mistake in a test document fails the test instead
// of passing as an empty value.
Json j(const char* text) { return Json::parse(text); }
}  // namespace

TEST(Reservation, ListPage)
{
    // Whole-number fields inside the rows of a page follow the same cut as elsewhere: 4.9 people
    // become 4, and the half millisecond of the time stamp is dropped. The time stamp is far
    // beyond 32 bits, so the field has to be a 64-bit number.
    const auto page = reservation::ReservationDetails::fromJson(
        j(R"({"data":[{"uuid":"R1","numberOfPeople":4.9,"reservationDateTimeStamp":1700000000000.5,"bookingStatus":"Approved"}]})"));
    EXPECT_EQ(page.data[0].numberOfPeople, 4);
    EXPECT_EQ(page.data[0].reservationDateTimeStamp, 1700000000000);
    EXPECT_TRUE(page.toJson()["data"][0]["restaurantDetail"].is_null());
    // A page without data is valid and is written with an empty list, not with null.
    EXPECT_EQ(reservation::ReservationDetails::fromJson(Json::object()).toJson()["data"], Json::array());
    // A wrong kind in one row makes the whole page fail; the row is not skipped.
    EXPECT_THROW(reservation::ReservationDetails::fromJson(j(R"({"data":[{"numberOfPeople":"4"}]})")), RecordTypeError);
}

TEST(Reservation, SaveBody)
{
    // A request body: written, never read.
    static_assert(tabrune::test::WritesJson<reservation::SaveReservationBean> &&
                  !tabrune::test::ReadsJson<reservation::SaveReservationBean>);
    // The arguments are plain texts in a fixed order: name, e-mail, mobile, number of people,
    // occasion, date, time and instruction. Swapping two of them would still compile, so the
    // golden body below is what ties each one to its key.
    const auto bean = reservation::saveReservationFromForm(QStringLiteral("Ana"), QString(), QStringLiteral("021"),
                                                           QString(), QStringLiteral("Birthday"),
                                                           QStringLiteral("05-01-2025"), QStringLiteral("7:30 PM"),
                                                           QStringLiteral("Window"));
    ASSERT_TRUE(bean.has_value());
    const Json out = bean->toJson();
    // The form's date is day first, so 05-01-2025 is 5 January, and 7:30 PM is 19:30. The moment
    // is taken in the local time zone, so the expected number is worked out at run time and
    // differs between machines in different zones.
    const qint64 expected = QDateTime(QDate(2025, 1, 5), QTime(19, 30), Qt::LocalTime).toMSecsSinceEpoch();
    // The keys stand in the order in which the body is written, because the comparison is made on
    // the text. An empty e-mail stays an empty text, an empty number of people becomes 0, and
    // values the form does not supply are written as null.
    const Json golden = {
        {"pointOfSell", nullptr}, {"reservedForName", "Ana"}, {"reservedForEmail", ""}, {"reservedForMobile", "021"},
        {"numberOfPeople", 0}, {"occasion", "Birthday"}, {"reservationDateTimeStamp", expected},
        {"bookingStatus", "Approved"}, {"specialInstruction", "Window"}, {"paid", nullptr}, {"charges", nullptr},
    };
    EXPECT_EQ(out.dump(), golden.dump());
    // A date in another layout gives no bean at all, even though the other inputs are usable, so a
    // caller has to check the result before using it.
    EXPECT_FALSE(reservation::saveReservationFromForm({}, {}, {}, QStringLiteral("2"), {}, QStringLiteral("5/1/2025"),
                                                      QStringLiteral("7:30 PM"), {}));
    // The time is accepted with a small "am" as well, and the text "12" becomes the number 12.
    EXPECT_EQ(reservation::saveReservationFromForm({}, {}, {}, QStringLiteral("12"), {}, QStringLiteral("05-01-2025"),
                                                   QStringLiteral("11:05 am"), {})->numberOfPeople, 12);
}

TEST(DeliveryProviders, NestedMenuAndLooseprices)
{
    // Categories nest inside categories, here A, then B, then C, and only the innermost has items.
    // The two items give their prices in different shapes, a map and a list, and both have to be
    // accepted.
    const auto menu = delivery::DeliveryProviderMenuModel::fromJson(j(R"({"deliveryProvider":"Swiggy","menuId":"M",
        "menuCategoryList":[{"sequenceNumber":3.0,"title":"A","subCategoryList":[{"title":"B","subCategoryList":[
          {"title":"C","items":[{"itemId":"I1","availabilityPrices":{"DineIn":99.9}},{"itemId":"I2","availabilityPrices":[1,2]}]}]}]}]})"));
    // This is a reference into the menu and not a copy, so it is valid only as long as menu
    // exists.
    const auto& deep = menu.menuCategoryList[0].subCategoryList[0].subCategoryList[0];
    EXPECT_EQ(deep.title, QStringLiteral("C"));
    EXPECT_EQ(deep.items[0].availabilityPrices["DineIn"].dump(), "99.9");
    EXPECT_EQ(menu.menuCategoryList[0].sequenceNumber, 3);
    const Json out = menu.toJson();
    // The outer category had no items key, and the writer fills in an empty list for it. The
    // prices in the innermost category keep the shape they came in.
    EXPECT_EQ(out["menuCategoryList"][0]["items"], Json::array());
    EXPECT_EQ(out["menuCategoryList"][0]["subCategoryList"][0]["subCategoryList"][0]["items"][1]["availabilityPrices"], j("[1,2]"));
    // Equality covers all levels of the nesting, so this one comparison shows that nothing is lost
    // between writing and reading.
    EXPECT_EQ(delivery::DeliveryProviderMenuModel::fromJson(out), menu);
    EXPECT_THROW(delivery::DeliveryProviderMenuCategory::fromJson(j(R"({"sequenceNumber":"3"})")), RecordTypeError);
    // Comparing text also fixes the order of the keys and shows that an absent title and an absent
    // list are written, as null and as [].
    EXPECT_EQ(delivery::DeliveryProviderModel::fromJson(j(R"({"uuid":"D"})")).toJson().dump(),
              R"({"uuid":"D","title":null,"availabilityList":[]})");
}

}  // namespace reservation_delivery_test
