// Employees, their rights and the cached employee list; picture cards.
#include "domain/entities/cashup/cash_up_list_model.h"
#include "domain/entities/common/parent_detail.h"
#include "domain/entities/device/brand_model.h"
#include "domain/entities/staff/employee_detail.h"
#include "domain/entities/staff/lock_char_details.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace staff_records_test {

using namespace tabrune;
using namespace tabrune::records;
using namespace tabrune::records::staff;

namespace {
Json j(const char* text) { return Json::parse(text); }
}  // namespace

TEST(Employee, DrawerAccessKeepsAbsentApartFromNull)
{
    // A missing key is held as null in memory and left out again on writing.
    const auto absent = RestaurentEmployeList::fromJson(j(R"({"uuid":"E1"})"));
    EXPECT_TRUE(absent.drawerAccess.is_null());
    EXPECT_FALSE(absent.toJson().contains("drawerAccess"));

    const auto null = RestaurentEmployeList::fromJson(j(R"({"uuid":"E1","drawerAccess":null})"));
    // An explicit null becomes an empty list, not null. The difference has consequences in
    // drawerAccessAllows: null rights allow everything and an empty list allows nothing, so mixing
    // them up would open or close the drawer functions for that employee.
    EXPECT_EQ(null.drawerAccess, Json::array());
    EXPECT_EQ(null.toJson()["drawerAccess"], Json::array());
    EXPECT_NE(absent, null);

    // Written and read again, both keep their meaning.
    const auto cached = employeeListFromJson(employeeListToJson(List<RestaurentEmployeList>({absent, null})));
    // The size is checked with ASSERT because the next two lines index into the list and would
    // reach past its end if a row had been lost.
    ASSERT_EQ(cached.size(), 2);
    EXPECT_EQ(cached[0], absent);
    EXPECT_EQ(cached[1], null);
    // The cached text must be a list at the top. An empty object is a type error and is not taken
    // for a cache without employees.
    EXPECT_THROW(employeeListFromJson("{}"), RecordTypeError);
    EXPECT_THROW(RestaurentEmployeList::fromJson(j(R"({"restaurantDetail":"R"})")), RecordTypeError);
}

TEST(Employee, RightsRestrictOnlyWhatTheyName)
{
    // access is the JSON of the employee's rights, key the function asked for and allowed the
    // expected answer.
    struct Case {
        const char* access;
        const char* key;
        bool allowed;
    };
    // A list allows what it names, after blanks are trimmed. A map allows a key it holds unless
    // the value is false or a text that reads "false" once case and blanks are ignored, so even
    // "no" and 1 allow. A key that is not held is refused. Rights that are null or neither a list
    // nor a map restrict nothing, and this includes a bare false.
    const Case cases[] = {
        {"null", "cashup", true},                       // no rights given at all
        {"[]", "cashup", false},
        {R"([" cashup ","refund"])", "cashup", true},
        {R"([12])", "12", true},                        // numbers match through their text form
        {R"([12])", "cashup", false},
        {R"({"cashup":true})", "cashup", true},
        {R"({"cashup":false})", "cashup", false},
        {R"({"cashup":" False "})", "cashup", false},
        {R"({"cashup":"no"})", "cashup", true},
        {R"({"cashup":1})", "cashup", true},
        {R"({"refund":true})", "cashup", false},        // key not held
        {R"("everything")", "cashup", true},            // unknown kind of rights
        {"false", "cashup", true},
        {"7", "cashup", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawerAccessAllows(j(c.access), QLatin1String(c.key)), c.allowed) << c.access << " / " << c.key;
}

TEST(Employee, DisplayNameAndSameFieldRecordsOfOtherClassesDiffer)
{
    const auto e = RestaurentEmployeList::fromJson(j(R"({"firstName":"Ana"})"));
    // The blank between first and last name is kept when the last name is missing, so the result
    // is "Ana " with a trailing space.
    EXPECT_EQ(e.displayName(), QStringLiteral("Ana "));
    // One document feeds several classes with the same two fields. Their JSON is identical, and
    // the class name in the text form is what tells them apart.
    const Json ref = j(R"({"parentUuid":"U","parentTitle":"T"})");
    EXPECT_EQ(EmployeeDetail::fromJson(ref).toString(), QStringLiteral("EmployeeDetail(parentUuid: U, parentTitle: T)"));
    EXPECT_EQ(cashup::EmployeeDetail1::fromJson(ref).toString(),
              QStringLiteral("EmployeeDetail1(parentUuid: U, parentTitle: T)"));
    EXPECT_EQ(venue::BrandDetailClass::fromJson(ref).toJson(), ref);
    // A cash-up row names its columns employeeUuid and employeeName, not parentUuid and
    // parentTitle. The comparison shows that fromCashUpRow maps them to the same two fields that
    // the JSON fills.
    EXPECT_EQ(EmployeeDetail::fromCashUpRow(DbRow({{QStringLiteral("employeeUuid"), QStringLiteral("U")},
                                                   {QStringLiteral("employeeName"), QStringLiteral("T")}})),
              EmployeeDetail::fromJson(ref));
    EXPECT_EQ(device::ClientDetail::fromJson(ref).toJson(), ref);
    // The employee's restaurant is a record of its own family, not another family's reference.
    static_assert(!std::is_same_v<RestaurantDetail, common::Detail>);
    const auto employee = RestaurentEmployeList::fromJson(j(R"({"restaurantDetail":{"parentUuid":"U","parentTitle":"T"}})"));
    EXPECT_EQ(employee.restaurantDetail->toString(), QStringLiteral("RestaurantDetail(parentUuid: U, parentTitle: T)"));
    EXPECT_EQ(employee.toJson()["restaurantDetail"], ref);
}

TEST(LockCard, ReadsJsonAndRows)
{
    // 12.9 is cut to 12 on reading, and it is the cut value that is written, so the original
    // fraction cannot be recovered from a saved card.
    const auto card = LockCharDetails::fromJson(j(R"({"lockId":12.9,"characterSeq":"A"})"));
    EXPECT_EQ(card.lockId, 12);
    EXPECT_EQ(card.toJson(), j(R"({"lockId":12,"characterSeq":"A","characterImageUrl":null})"));
    EXPECT_EQ(LockCharDetails().toString(),
              QStringLiteral("LockCharDetails(lockId: null, characterSeq: null, characterImageUrl: null)"));
    auto copy = card;
    // Setting a field to none that was never filled leaves the card equal to its source: an
    // explicit none and a missing value are one state.
    copy.characterImageUrl = std::nullopt;
    EXPECT_EQ(copy, card);
    // copyWith: unchanged without a change; a given none clears the field; the source stays.
    const auto saved = card.copyWith([](LockCharDetails& c) { c.characterImageUrl = QStringLiteral("/pics/a.png"); });
    EXPECT_EQ(saved.copyWith([](LockCharDetails&) {}), saved);
    EXPECT_EQ(saved.characterImageUrl, QStringLiteral("/pics/a.png"));
    // Because the function works on the fields themselves, assigning none really clears the
    // picture. It cannot be mistaken for "leave as it is", which is what an empty function means.
    EXPECT_EQ(saved.copyWith([](LockCharDetails& c) { c.characterImageUrl = std::nullopt; }).characterImageUrl, std::nullopt);
    EXPECT_EQ(card.characterImageUrl, std::nullopt);
    EXPECT_THROW(LockCharDetails::fromJson(j(R"({"lockId":"3"})")), RecordTypeError);

    // A row supplies typed values, so lockId arrives as a 64-bit number. The picture column may be
    // missing, just like a JSON key.
    const DbRow row({{QStringLiteral("lockId"), qint64(4)}, {QStringLiteral("characterSeq"), QStringLiteral("B")}});
    EXPECT_EQ(LockCharDetails::fromMap(row).lockId, 4);
    // Rows are read as strictly as JSON: the text "4" is not converted to a number.
    EXPECT_THROW(LockCharDetails::fromMap(DbRow({{QStringLiteral("lockId"), QStringLiteral("4")}})), RecordTypeError);
}

}  // namespace staff_records_test
