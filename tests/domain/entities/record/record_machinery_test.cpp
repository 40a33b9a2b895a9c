// The shared record machinery: strict reading, writing, equality, hash, text form, views,
// lenient number parsing and the micro-second date-time.
#include "../json_text.h"
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/order/order_details.h"
#include "domain/entities/record/json_field_text.h"
#include "domain/entities/record/json_value.h"
#include "domain/entities/record/micro_date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

namespace record_machinery_test {

using namespace tabrune::records;
using order::Detail;
using order::OrderDetails;
using order::Tax;

namespace {
using tabrune::test::j;
// The requires expression only asks whether the call would compile, so a missing member makes the
// concept false instead of breaking the build. That lets a static_assert prove that an operation
// is absent. A type without value_type gives false as well, so the std::vector assertion further
// down matters: it shows that the concept can also be true.
template <class L>
concept CanPushBack = requires(L l, typename L::value_type t) { l.push_back(t); };
// This one needs no value_type, so false means only that clear() cannot be called on a non-const
// L.
template <class L>
concept CanClear = requires(L l) { l.clear(); };
}  // namespace

// Each read builds a fresh record from a small document that names just the fields under test. The
// other fields fall back to their defaults, so an otherwise empty object is valid input.
TEST(RecordReader, StrictKindsAndDefaults)
{
    // A whole number cuts a real toward zero; a text of digits is a type error naming the field.
    EXPECT_EQ(*OrderDetails::fromJson(j(R"({"covers":12.9})")).covers, 12);
    // Cutting toward zero and rounding down differ only below zero: -3.7 gives -3 here, where
    // rounding down would give -4.
    EXPECT_EQ(*OrderDetails::fromJson(j(R"({"covers":-3.7})")).covers, -3);
    // The message is compared as well as the exception type, so the exception is caught by hand.
    // FAIL() leaves the test at once if nothing is thrown, and the checks below it then do not
    // run.
    try {
        OrderDetails::fromJson(j(R"({"covers":"12"})"));
        FAIL() << "no type error";
    } catch (const RecordTypeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("OrderDetails.covers: expected whole number, got text"));
    }
    // A real field takes any number as a real.
    EXPECT_EQ(*OrderDetails::fromJson(j(R"({"tipPercentage":5})")).tipPercentage, 5.0);
    // Null and missing alike give the default.
    const auto a = OrderDetails::fromJson(j(R"({"tabName":null,"orderTaxes":null})"));
    // A single value that is null becomes an empty optional, while a null list becomes an empty
    // list, so code that walks the list needs no check for none first.
    EXPECT_FALSE(a.tabName.has_value());
    EXPECT_TRUE(a.orderTaxes.isEmpty());
    // The list arrived as null but is written as [], so null, missing and empty lists can no
    // longer be told apart after one read and write.
    EXPECT_EQ(a.toJson()["orderTaxes"], Json::array());
    // Not an object at all.
    EXPECT_THROW(OrderDetails::fromJson(j("[1,2]")), RecordTypeError);
    // Text that spells a value is refused rather than converted, and an empty object does not pass
    // for an empty list.
    EXPECT_THROW(OrderDetails::fromJson(j(R"({"tip":"true"})")), RecordTypeError);
    EXPECT_THROW(OrderDetails::fromJson(j(R"({"orderTaxes":{}})")), RecordTypeError);
}

TEST(RecordReader, FailureNamesThePathIntoNestedRecordsAndLists)
{
    // tryFromJson returns an empty optional instead of throwing and puts the reason in the text it
    // is handed. The same variable serves the three reads, so each check must come before the next
    // call.
    QString error;
    auto r = OrderDetails::tryFromJson(
        j(R"({"itemRequestList":[{},{"taxes":[{"taxTitle":5}]}]})"), &error);
    EXPECT_FALSE(r.has_value());
    // List positions count from zero. The first item is {}, which is valid because its fields may
    // be missing, so the fault lies in [1]. Each step into a nested record adds " > " and starts
    // again with that record's class name, and the kinds expected and found come last.
    EXPECT_EQ(error, QStringLiteral("OrderDetails.itemRequestList[1] > ItemRequestList.taxes[0] > "
                                    "Tax.taxTitle: expected text, got whole number"));
    // For a field that holds a record, the expected kind is the record's class name, and no nested
    // step is added because reading never got inside it.
    EXPECT_FALSE(OrderDetails::tryFromJson(j(R"({"tableDetail":"T1"})"), &error));
    EXPECT_EQ(error, QStringLiteral("OrderDetails.tableDetail: expected Detail, got text"));
    // Null gives the default for a whole field, but not for an element of a text list: the second
    // element is refused and its position is named. Only part of the message is compared, as the
    // rest of the path follows the form checked above.
    EXPECT_FALSE(OrderDetails::tryFromJson(j(R"({"itemRequestList":[{"itemCustomizationIds":["a",null]}]})"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("itemCustomizationIds[1]")));
}

TEST(RecordReader, HugeTextAndTruncatedDocumentFailCleanly)
{
    // This is 10 * 1024 * 1024 = 10,485,760 plain ASCII characters. Each is one byte in the
    // standard string and one unit in the Qt string, so the two sizes can be compared directly.
    const std::string big(10 * 1024 * 1024, 'x');
    Json doc = Json::object();
    doc["tabName"] = big;
    EXPECT_EQ(OrderDetails::fromJson(doc).tabName->size(), static_cast<qsizetype>(big.size()));
    // The same huge text now stands where a whole number belongs, so the read must end in the
    // ordinary type error whatever the length of the value.
    doc["covers"] = big;
    EXPECT_THROW(OrderDetails::fromJson(doc), RecordTypeError);
    // Text that is not a complete document fails while it is being parsed, before any field is
    // looked at, so the error is RecordFormatError and not RecordTypeError.
    EXPECT_THROW(readRecordFromText<OrderDetails>(QByteArray(R"({"tabName":"A","covers":)")), RecordFormatError);
    EXPECT_THROW(readRecordFromText<OrderDetails>(QByteArray(2000, '[')), RecordFormatError);
}

TEST(RecordReader, TextIsReadThroughTheOneBoundedReader)
{
    // A complete document nested 20,000 levels deep: refused with the reader's own words.
    const QByteArray deep = QByteArray(R"({"tabName":"A","tableDetail":)") + QByteArray(R"({"a":)").repeated(20000) + "1" +
                            QByteArray(20000, '}') + "}";
    // The braces balance, so the refusal cannot come from a truncated document: one outer object
    // and 20,000 inner ones stand against a limit of 256 levels. The message is checked because
    // other malformed text raises the same exception type.
    try {
        readRecordFromText<OrderDetails>(deep);
        ADD_FAILURE() << "a 20,000-level document was read";
    } catch (const RecordFormatError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("nested deeper than 256 levels"))) << e.what();
    }
    // The same limit holds for lists, and for parseJsonText called directly, so the record reader
    // is not the only way in that is bounded. ADD_FAILURE() above does not end the test, so this
    // part runs even if the first one fails.
    try {
        parseJsonText(QByteArray(20000, '[') + QByteArray(20000, ']'));
        ADD_FAILURE() << "a 20,000-level list was read";
    } catch (const RecordFormatError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("nested deeper than 256 levels"))) << e.what();
    }
}

TEST(RecordReader, NaNAndInfinityAreNeverKeptSoNeverSentOnAsNull)
{
    // JSON text has no spelling for these numbers, so the documents here are built in code instead
    // of being parsed.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Three numbers are each tried in two shapes: on their own, and inside an object within a
    // list. The nested shape shows that the check has to walk the whole value and not just look at
    // the top.
    for (const double bad : {nan, inf, -inf}) {
        // A value taken as received reads as none, also when the number sits deep inside it.
        for (const Json& loose : {Json(bad), Json::array({1, Json::object({{"x", bad}})})}) {
            Json doc = Json::object();
            doc["orderTotal"] = loose;
            doc["tabName"] = "T4";
            const OrderDetails order = OrderDetails::fromJson(doc);
            // One bad number discards the entire loose value, including the harmless 1 beside it
            // in the list. The rest of the record is still read, as tabName shows.
            EXPECT_TRUE(order.orderTotal.is_null()) << order.orderTotal.dump();
            // NaN never equals itself, so a record that kept one would differ from its own copy
            // and could not be found again in a hash set.
            EXPECT_EQ(order, order) << "the record equals itself";
            EXPECT_EQ(*order.tabName, QStringLiteral("T4"));
            // What is written matches an order that never had the field, so the receiver sees an
            // ordinary missing total.
            EXPECT_EQ(order.toJson(), OrderDetails::fromJson(j(R"({"tabName":"T4"})")).toJson());
            EXPECT_EQ(order.toJson().dump().find("NaN"), std::string::npos);
        }
        // A real field refuses it, naming the field.
        Json doc = Json::object();
        doc["tipPercentage"] = bad;
        QString error;
        EXPECT_FALSE(OrderDetails::tryFromJson(doc, &error).has_value());
        // Both halves of the message speak of a real number because the kind is right; the word
        // "finite" carries the actual reason. Unlike a loose value, a typed real field makes the
        // whole read fail.
        EXPECT_EQ(error, QStringLiteral("OrderDetails.tipPercentage: expected finite real number, got real number"));
        // A map holding one reads as none.
        Json item = Json::object();
        // A field that holds a map follows the loose rule: a bad number under one key drops the
        // whole map rather than that key alone, and the item is still read.
        item["itemVariationRef"] = Json::object({{"price", bad}});
        EXPECT_FALSE(order::ItemRequestList::fromJson(item).itemVariationRef);
    }
    // Finite reals stay as they came.
    EXPECT_EQ(OrderDetails::fromJson(j(R"({"orderTotal":12.5})")).orderTotal, Json(12.5));
}

TEST(RecordWriter, KeysInDeclarationOrderWithNullsAndRealsKeptReal)
{
    // The input puts localItemId first and adds the unknown key zzz. On writing, localItemId moves
    // to its declared place at the end and zzz is gone, since a record keeps only the fields it
    // declares.
    Tax t = Tax::fromJson(j(R"({"localItemId":"L","taxPercentage":5.0,"taxAmount":5,"zzz":1})"));
    // The written text is compared rather than the JSON values, because value equality would
    // accept 5 for 5.0. Here taxPercentage has to stay 5.0 and the loose taxAmount has to stay 5.
    EXPECT_EQ(t.toJson().dump(),
              R"({"taxId":null,"taxTitle":null,"taxDescription":null,"taxPercentage":5.0,)"
              R"("taxAmount":5,"taxDiscountAmount":null,"localItemId":"L"})");
}

TEST(RecordEquality, NumbersNumericallyListsInOrderLooseKindsApart)
{
    // taxAmount is a loose field that keeps the kind it was given, so the three records really
    // hold a whole number, a real and a text.
    const auto five = Tax::fromJson(j(R"({"taxAmount":5})"));
    const auto fiveReal = Tax::fromJson(j(R"({"taxAmount":5.0})"));
    const auto fiveText = Tax::fromJson(j(R"({"taxAmount":"5"})"));
    EXPECT_EQ(five, fiveReal);
    // Equal records must have equal hashes, or a hash set could keep both. The hash therefore has
    // to treat 5 and 5.0 alike, just as the comparison does.
    EXPECT_EQ(five.hash(), fiveReal.hash());
    EXPECT_NE(five, fiveText);

    const auto m1 = Tax::fromJson(j(R"({"localItemId":{"a":1,"b":[1,2.0]}})"));
    // The numeric rule reaches into nested values, and the order of keys in a map does not count:
    // {"a":1,"b":[1,2.0]} equals {"b":[1.0,2],"a":1.0}. The order inside a list does count, so
    // [2,1] makes the third record different.
    const auto m2 = Tax::fromJson(j(R"({"localItemId":{"b":[1.0,2],"a":1.0}})"));
    const auto m3 = Tax::fromJson(j(R"({"localItemId":{"b":[2,1],"a":1}})"));
    EXPECT_EQ(m1, m2);
    EXPECT_EQ(m1.hash(), m2.hash());
    EXPECT_NE(m1, m3);

    const auto l1 = OrderDetails::fromJson(j(R"({"orderTaxes":[{"taxId":"a"},{"taxId":"b"}]})"));
    const auto l2 = OrderDetails::fromJson(j(R"({"orderTaxes":[{"taxId":"b"},{"taxId":"a"}]})"));
    EXPECT_NE(l1, l2);
    // An order read back from its own output equals the original, although the output also spells
    // out fields that the input left out.
    EXPECT_EQ(l1, OrderDetails::fromJson(l1.toJson()));

    // The parent reference that several families carry is one record, declared once.
    static_assert(std::is_same_v<order::Detail, menu::Detail>);
    EXPECT_EQ(order::Detail::fromJson(j(R"({"parentUuid":"u","parentTitle":"t"})")).toJson(),
              j(R"({"parentUuid":"u","parentTitle":"t"})"));
    EXPECT_EQ((List<Json>{Json(5)}), (List<Json>{Json(5.0)}));

    // Three records go in and two stay: 5 and 5.0 meet in the same bucket and compare equal, while
    // the text "5" remains apart.
    std::unordered_set<Tax, RecordHash> set{five, fiveReal, fiveText};
    EXPECT_EQ(set.size(), 2u);
}

TEST(RecordText, ClassNameFieldNamesAndValueForms)
{
    // One record covers the forms side by side. Missing fields are printed as null, a real keeps
    // its ".0", and loose lists and maps are written out without quotes around their texts. The
    // result is meant for reading and cannot be parsed back.
    const auto t = Tax::fromJson(j(R"({"taxId":"T","taxPercentage":12.0,"taxAmount":[1,"a",null],"localItemId":{"k":0.1}})"));
    EXPECT_EQ(t.toString(), QStringLiteral("Tax(taxId: T, taxTitle: null, taxDescription: null, taxPercentage: 12.0, "
                                           "taxAmount: [1, a, null], taxDiscountAmount: null, localItemId: {k: 0.1})"));
    // The JSON key is "id" but the text says customerId: the text form uses the field's own name,
    // which can differ from the key it is read from.
    const auto c = order::CustomerDetail::fromJson(j(R"({"id":"7"})"));
    EXPECT_TRUE(c.toString().startsWith(QStringLiteral("CustomerDetail(customerId: 7, uuid: null")));
}

TEST(RecordViews, ListsAreSharedBetweenCopiesAndCannotBeChanged)
{
    const auto o = OrderDetails::fromJson(j(R"({"orderTaxes":[{"taxId":"a"}]})"));
    // copyWith copies the record, lets the function change that copy and returns it. The source is
    // const here and keeps its empty tabName.
    const OrderDetails copy = o.copyWith([](OrderDetails& c) { c.tabName = QStringLiteral("T2"); });
    // A copy points at the same elements instead of duplicating them. This works only because a
    // list cannot be altered through either record, which the assertions below hold in place.
    EXPECT_TRUE(copy.orderTaxes.sharesStorageWith(o.orderTaxes));
    EXPECT_EQ(*copy.tabName, QStringLiteral("T2"));
    EXPECT_FALSE(o.tabName.has_value());
    // The list type offers no way to add, remove or replace an element.
    static_assert(!CanPushBack<List<Tax>>);
    static_assert(!CanClear<List<Tax>>);
    static_assert(CanPushBack<std::vector<Tax>>);
    static_assert(std::is_const_v<std::remove_reference_t<decltype(o.orderTaxes[0])>>);
    // The list holds one element, so index 3 is out of range, and at() reports that with an
    // exception. The cast to void marks the result as deliberately unused.
    EXPECT_THROW((void)o.orderTaxes.at(3), std::out_of_range);
}

TEST(JsonValue, TextFormOfReals)
{
    // Whole values keep ".0" so that they still read as reals. The cases fix both ends of the
    // plain notation: 1.7e12 and 0.000001 are written out, while 1e21 and 1.5e-7 take an exponent,
    // with a plus sign for the large one.
    const std::pair<double, const char*> cases[] = {
        {12.0, "12.0"}, {0.1, "0.1"}, {-3.5, "-3.5"}, {1.7e12, "1700000000000.0"}, {1e21, "1e+21"},
        {1.5e-7, "1.5e-7"}, {0.000001, "0.000001"}, {0.0, "0.0"}, {123456.789, "123456.789"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(realText(value), QString::fromLatin1(text)) << text;
}

TEST(JsonValue, FieldTextOfEveryKind)
{
    // The rule stored rows and peers rely on; the text form of records differs only for null
    // and for lists and maps.
    const Json doc = j(R"({"yes": true, "no": false, "one": 1, "zero": 0, "textOne": "1", "half": 1.5,
                         "two": 2.0, "none": null, "list": ["a", 2], "map": {"k": "v"}, "big": 9007199254740993,
                         "negative": -4, "empty": ""})");
    // Each row gives one key and the two texts expected for it: field for jsonFieldText and text
    // for jsonText. A null text marks a key that the document does not hold.
    struct Case {
        const char* key;
        const char* field;
        const char* text;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so it would come out
    // ending in 992 if whole numbers passed through a real on their way to text.
    const Case cases[] = {
        {"yes", "true", "true"},       {"no", "false", "false"},
        {"one", "1", "1"},             {"zero", "0", "0"},
        {"textOne", "1", "1"},         {"half", "1.5", "1.5"},
        {"two", "2.0", "2.0"},         {"none", "", "null"},
        {"missing", "", nullptr},      {"list", "[\"a\",2]", "[a, 2]"},
        {"map", "{\"k\":\"v\"}", "{k: v}"}, {"big", "9007199254740993", "9007199254740993"},
        {"negative", "-4", "-4"},      {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonFieldText(doc, c.key), QString::fromLatin1(c.field)) << c.key;
        // at() throws for a key that is not there, so the missing key is tried only through the
        // form that takes the document and the key, where it gives empty text.
        if (c.text) {
            EXPECT_EQ(jsonFieldText(doc.at(c.key)), QString::fromLatin1(c.field)) << c.key;
            EXPECT_EQ(jsonText(doc.at(c.key)), QString::fromLatin1(c.text)) << c.key;
        }
    }
    // A lookup by key in something that is not an object, be it a list or null, gives empty text
    // instead of an exception.
    EXPECT_EQ(jsonFieldText(j("[1, 2]"), "one"), QString());
    EXPECT_EQ(jsonFieldText(Json(), "one"), QString());
}

TEST(JsonValue, WholeTextParsing)
{
    // Blanks around the number, a sign and hexadecimal are accepted, so "-0x10" gives -16. "12.0"
    // is refused although its value is whole. The range is exact: 9223372036854775808 is one too
    // many and is refused instead of wrapping, while the same digits with a minus sign are the
    // smallest 64-bit value and pass.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"12", 12}, {" -7 ", -7}, {"+3", 3}, {"0x1F", 31}, {"-0x10", -16}, {"12.0", std::nullopt},
        {"", std::nullopt}, {"abc", std::nullopt}, {"12a", std::nullopt}, {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt}, {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"0x", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseWholeText(QString::fromLatin1(text)), expected) << text;
}

TEST(JsonValue, RealTextParsing)
{
    // Lenient does not mean everything a C++ parser might take: the names NaN and Infinity are
    // refused, and so is 1e999, which would overflow to infinity. A result is therefore finite in
    // these cases. "0x10" is refused too, although parseWholeText accepts hexadecimal.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12", 12.0}, {" 12.5 ", 12.5}, {".5", 0.5}, {"1e3", 1000.0}, {"-0.25", -0.25}, {"+2", 2.0},
        {"", std::nullopt}, {"  ", std::nullopt}, {"abc", std::nullopt}, {"NaN", std::nullopt},
        {"Infinity", std::nullopt}, {"1e999", std::nullopt}, {"12,5", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseRealText(QString::fromLatin1(text)), expected) << text;
}

TEST(MicroDateTime, ParsesAndWritesIsoForms)
{
    // in is the text to parse and iso the form it must be written in.
    struct Case {
        const char* in;
        const char* iso;  // nullptr: refused
    };
    // Text without a zone is written without one. An offset is worked into UTC: 10:15:30+05:00
    // becomes 05:15:30Z, and 01:00:00-0130 becomes 02:30:00Z. The fraction has three digits, as .5
    // becoming .500 shows, or six when microseconds are present. Dates and hours that do not exist
    // are refused, not rolled over: 2023 has no 29 February.
    const Case cases[] = {
        {"2024-03-05T10:15:30", "2024-03-05T10:15:30.000"},
        {"2024-03-05 10:15:30.123456", "2024-03-05T10:15:30.123456"},
        {"2024-03-05T10:15:30.5Z", "2024-03-05T10:15:30.500Z"},
        {"2024-03-05T10:15:30+05:00", "2024-03-05T05:15:30.000Z"},
        {"2024-03-05T01:00:00-0130", "2024-03-05T02:30:00.000Z"},
        {"2024-03-05", "2024-03-05T00:00:00.000"},
        {"20240305T101530", "2024-03-05T10:15:30.000"},
        {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00.000Z"},
        {"2023-02-29T00:00:00Z", nullptr},
        {"2024-13-01", nullptr},
        {"not a date", nullptr},
        {"2024-03-05T25:00:00", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = MicroDateTime::parse(QString::fromLatin1(c.in));
        if (!c.iso) {
            EXPECT_FALSE(parsed.has_value()) << c.in;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << c.in;
        EXPECT_EQ(parsed->toIso8601(), QString::fromLatin1(c.iso)) << c.in;
        // The written form is itself parsed and must give the same moment, so a stored value can
        // be read again without drifting.
        EXPECT_EQ(MicroDateTime::parse(parsed->toIso8601()), parsed) << c.in;
    }
    // One second and one microsecond after the epoch make 1,000,000 + 1 = 1,000,001. The ISO form
    // separates date and time with T, the plain text form with a space.
    const auto utc = *MicroDateTime::parse(QStringLiteral("1970-01-01T00:00:01.000001Z"));
    EXPECT_EQ(utc.microsecondsSinceEpoch(), 1000001);
    EXPECT_EQ(utc.toString(), QStringLiteral("1970-01-01 00:00:01.000001Z"));
}

namespace {
// A small record made for this test, so that the three field modifiers can be checked together
// without depending on a real entity.
struct Secretive {
    Text user;
    Text password;
    Json drawerAccess;

    // The function given to viaRaw receives a null pointer when the key is missing and a pointer
    // to the JSON value when it is there, even if that value is null. This is what lets a field
    // tell the two apart: a missing key gives "absent", an explicit null stays null.
    TABRUNE_RECORD(Secretive,
        field("user", &Secretive::user),
        field("password", &Secretive::password).masked(),
        field("drawerAccess", &Secretive::drawerAccess).viaRaw([](const Json* raw) { return raw ? *raw : Json("absent"); }).omitWhenNone())
};
}  // namespace

TEST(RecordModifiers, MaskedMissingAndOmittedFields)
{
    const auto s = Secretive::fromJson(j(R"({"user":"u","password":"hunter2","drawerAccess":null})"));
    // omitWhenNone acts on the writer alone: drawerAccess is null and still shows in the text
    // form, while the JSON below lacks the key. The mask works the other way round, hiding the
    // password in the text and leaving it in the JSON.
    EXPECT_EQ(s.toString(), QStringLiteral("Secretive(user: u, password: ****, drawerAccess: null)"));
    EXPECT_EQ(s.toJson().dump(), R"({"user":"u","password":"hunter2"})");
    const auto t = Secretive::fromJson(j(R"({})"));
    // A password that was never given prints as null, so the mask also tells the reader that a
    // value is present.
    EXPECT_EQ(t.toString(), QStringLiteral("Secretive(user: null, password: null, drawerAccess: absent)"));
}

}  // namespace record_machinery_test
