/*
 * Checks how a downloaded set of master data replaces the local tables. Each test parses JSON into
 * records as a download would bring them, hands them to a MenuLocalStore function inside a
 * transaction, and reads the tables back. The store functions take an open connection and leave
 * the commit to the caller, which is why several of them can succeed or be undone together. Rows
 * that exist only on this device, such as customers not yet sent, have to survive the replacement.
 */
#include "data/repositories/master_data_store.h"

#include "core/database/schema/columns.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/repository_fixtures.h"
#include "support/master_data_picture.h"

namespace tabrune::testing {
namespace {

using data::MenuLocalStore;
using data::StoreOutcome;
using records::Json;
using records::customer::AddressModel;
using records::customer::CustomerModel;

// Parses a JSON array into records, keeping its order. The order matters where a key occurs twice,
// because the later element then replaces the earlier one.
template <class R>
std::vector<R> read(const char* json)
{
    std::vector<R> out;
    for (const Json& element : Json::parse(json))
        out.push_back(R::fromJson(element));
    return out;
}

class MasterDataStoreTest : public RepositoryTest {
protected:
    // Runs `write` as one transaction, as the data sync does.
    template <class F>
    auto inTransaction(F write)
    {
        // Waits for the transaction and passes on what `write` returned, so a test can read the
        // counts of a store function directly. An error returned by `write` undoes everything it
        // wrote.
        return await(data::runTransaction(helper(), std::move(write)));
    }

    // Every row of every master-data table: the picture two states compare by.
    QString snapshot() { return tabrune::test::masterDataPicture(helper()); }

    // Two columns decide a customer's fate in a sync: an empty customerId means never sent, and a
    // filled modifiedAt means changed on this device. Rows with either are kept. By default there
    // is no local change.
    void customerRow(const QString& customerId, const QString& uuid, const QString& isd, const QString& mobile,
                     const QString& modifiedAt = {})
    {
        insertRow(QStringLiteral("CustomerDetails"), values({{"customerId", customerId},
                                                            {"customerUUId", uuid},
                                                            {"isdCode", isd},
                                                            {"mobile", mobile},
                                                            {"firstName", "Local"},
                                                            {"modifiedAt", modifiedAt}}));
    }

    // Gives the order nothing but its customer link, the one column a customer sync may rewrite.
    void orderOf(const QString& orderId, const QString& customerUuid)
    {
        insertRow(QStringLiteral("OrderTable"), values({{"orderId", orderId}, {"customerUuid", customerUuid}}));
    }

    QString customerOfOrder(const QString& orderId)
    {
        return scalar(QStringLiteral("SELECT customerUuid FROM OrderTable WHERE orderId = ?"), {orderId}).toString();
    }
};

// The download is the whole truth for coupons: what it lacks is deleted. Absent fields get a typed
// default rather than NULL, and the comparisons with DbValue check the type as well as the value.
TEST_F(MasterDataStoreTest, CouponsReplaceTheTableWithEveryAbsentValueGivenItsStoredDefault)
{
    insertRow(QStringLiteral("couponTable"), values({{"uuid", "old"}, {"title", "Gone after the sync"}}));
    const auto coupons = read<records::CouponDetails>(R"([
        {"uuid": "c1", "title": "Ten off", "description": "d", "startDate": 1700000000000, "endDate": 1800000000000,
         "discountType": "FlatDiscount", "minOrderValue": 20.5, "discountValue": 10, "maxDiscountAmount": 10,
         "maxUsePerUser": 2, "availabilityList": ["DineIn", "TakeAway"], "couponCode": "TEN",
         "freeItemUuid": 42, "discountOn": "ItemDiscount", "applicableOnUuids": ["i1"], "postTaxCalculation": true},
        {"uuid": "c2", "title": "Bare"},
        {"uuid": "c1", "title": "Ten off, changed"}
    ])");
    auto stored = inTransaction([&](SqliteConnection& c) { return MenuLocalStore::storeCouponsInLocalDB(c, coupons); });
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
    // Counts the coupons written, not the rows left: c1 is written twice, so 3 writes end in 2
    // rows.
    EXPECT_EQ(stored->written, 3);
    EXPECT_TRUE(stored->skipped.empty());

    const DbRows all = rows(QStringLiteral("SELECT * FROM couponTable ORDER BY uuid"));
    ASSERT_EQ(all.size(), 2u);  // the old coupon is gone; c1 twice keeps the second
    EXPECT_EQ(all[0].value("title").toString(), "Ten off, changed");
    const DbRow& bare = all[1];
    EXPECT_EQ(bare.value("description"), DbValue(""));
    EXPECT_EQ(bare.value("startDate"), DbValue(0));
    EXPECT_EQ(bare.value("discountType"), DbValue(""));
    EXPECT_EQ(bare.value("minOrderValue"), DbValue(0.0));  // REAL column
    EXPECT_EQ(bare.value("maxUsePerUser"), DbValue(0));
    EXPECT_EQ(bare.value("availabilityList"), DbValue("[]"));
    EXPECT_EQ(bare.value("couponCode"), DbValue(""));
    EXPECT_EQ(bare.value("freeItemUuid"), DbValue(""));
    // The one text default here that is not empty.
    EXPECT_EQ(bare.value("discountOn"), DbValue("None"));
    EXPECT_EQ(bare.value("applicableOnUuids"), DbValue("[]"));
    EXPECT_EQ(bare.value("postTaxCalculation"), DbValue(0));

    // The full coupon, written before its replacement, is checked through a second write.
    auto again = inTransaction(
        [&](SqliteConnection& c) { return MenuLocalStore::storeCouponsInLocalDB(c, {coupons.front()}); });
    ASSERT_TRUE(again.ok());
    // Taking the front is enough: the second write replaced the table again, so c2 is gone and c1
    // is the only row.
    const DbRow full = rows(QStringLiteral("SELECT * FROM couponTable")).front();
    EXPECT_EQ(full.value("startDate"), DbValue(qint64(1700000000000)));
    EXPECT_EQ(full.value("minOrderValue"), DbValue(20.5));
    EXPECT_EQ(full.value("availabilityList"), DbValue(R"(["DineIn","TakeAway"])"));
    // Arrived as the JSON number 42 and is stored as text.
    EXPECT_EQ(full.value("freeItemUuid"), DbValue("42"));
    EXPECT_EQ(full.value("discountOn"), DbValue("ItemDiscount"));
    EXPECT_EQ(full.value("postTaxCalculation"), DbValue(1));
}

// A file from before the back office owned the discount kinds still refuses unknown ones: such a
// coupon is left out and named, the others are written in the same transaction.
TEST_F(MasterDataStoreTest, ACouponTheTableRefusesIsSkippedAndNamedWhileTheOthersAreWritten)
{
    const QString older = path(QStringLiteral("older.db"));
    makeHistoricFile(older, 60);
    // The store is run on a connection to this file, not on the fixture's database, so the
    // transaction and the check below also go through `c`.
    auto c = openRaw(older);
    const auto coupons = read<records::CouponDetails>(R"([
        {"uuid": "c1", "title": "Ten off", "discountType": "FlatDiscount"},
        {"uuid": "c2", "title": "Mystery", "discountType": "BuyOneGetOne"},
        {"uuid": "c3", "title": "Five off", "discountType": "PercentageDiscount"}])");
    // Begins as an error, so that a transaction that never ran the lambda cannot look like a
    // successful store.
    DbResult<StoreOutcome> stored = DbError{1, QStringLiteral("not run")};
    const DbStatus committed = c.transaction([&]() -> DbStatus {
        stored = MenuLocalStore::storeCouponsInLocalDB(c, coupons);
        // A skipped coupon does not make this an error, so the transaction commits with the two
        // others.
        return stored;
    });
    ASSERT_TRUE(committed.ok()) << committed.error().message.toStdString();
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->written, 2);
    ASSERT_EQ(stored->skipped.size(), 1u);
    // The tag carries both uuid and title, enough to find the coupon in a log.
    EXPECT_EQ(stored->skipped[0].tag, "MenuLocalStore.storeCouponsInLocalDB(coupon=c2 \"Mystery\")");
    QStringList uuids;
    const auto kept = c.query(QStringLiteral("SELECT uuid FROM couponTable ORDER BY uuid"));
    ASSERT_TRUE(kept.ok());
    for (const DbRow& row : *kept)
        uuids << row.value("uuid").toString();
    EXPECT_EQ(uuids, QStringList({"c1", "c3"}));
}

// Customers are matched by country code and number together. A local record that is kept wins over
// a downloaded one with the same number, while a sent and unchanged record is dropped and its
// orders move to the downloaded record with that number.
TEST_F(MasterDataStoreTest, CustomersNotYetSentSurviveAndOrdersFollowTheSameCountryCodeAndNumber)
{
    customerRow("srv-1", "local-A", "+44", "7700900001");             // sent: replaced
    customerRow("srv-2", "local-B", "+91", "7700900001");             // same number, other country
    customerRow("", "local-C", "+44", "7700900003");                  // never sent: kept
    customerRow("srv-4", "local-D", "+44", "7700900004", "1700000000"); // changed here: kept
    // One order for each outcome: o-A is moved to a new customer, o-B finds no match, and o-C
    // belongs to a customer who is kept.
    orderOf("o-A", "local-A");
    orderOf("o-B", "local-B");
    orderOf("o-C", "local-C");

    const auto download = read<CustomerModel>(R"([
        {"id": "srv-1", "uuid": "bo-A", "isdCode": "+44", "mobile": "7700900001", "firstName": "Ann",
         "createdAtTimeStamp": 1700000000000},
        {"id": "srv-3", "uuid": "bo-C", "isdCode": "+44", "mobile": "7700900003", "firstName": "From office"},
        {"id": "srv-4", "uuid": "bo-D", "isdCode": "+44", "mobile": "7700900004"},
        {"id": "srv-5", "uuid": "bo-E"}
    ])");
    auto stored =
        inTransaction([&](SqliteConnection& c) { return MenuLocalStore::storeCustomerInLocalDB(c, download); });
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
    // local-C, never sent, and local-D, changed here. The other two have an id and no local
    // change.
    EXPECT_EQ(stored->kept, 2);
    // Four were downloaded. bo-E is written although it has no number at all, so a blank number
    // does not count as a clash.
    EXPECT_EQ(stored->written, 2);  // bo-C and bo-D give way to the local records of those numbers
    EXPECT_EQ(stored->remapped, 1);

    QStringList uuids;
    for (const DbRow& row : rows(QStringLiteral("SELECT customerUUId FROM CustomerDetails ORDER BY autoId")))
        uuids << row.value("customerUUId").toString();
    // The kept rows hold on to their autoId and come first; the downloaded ones are added behind
    // them.
    EXPECT_EQ(uuids, QStringList({"local-C", "local-D", "bo-A", "bo-E"}));

    EXPECT_EQ(customerOfOrder("o-A"), "bo-A");     // +44 7700900001 is bo-A now
    // The row of local-B is gone from CustomerDetails, yet the order keeps the old uuid. Matching
    // on the number alone would have given this order to bo-A.
    EXPECT_EQ(customerOfOrder("o-B"), "local-B");  // +91 with the same number is another customer
    EXPECT_EQ(customerOfOrder("o-C"), "local-C");

    const DbRow ann = rows(QStringLiteral("SELECT * FROM CustomerDetails WHERE customerUUId = 'bo-A'")).front();
    // The JSON number is stored as text.
    EXPECT_EQ(ann.value("createdAtTimeStamp"), DbValue("1700000000000"));
    EXPECT_EQ(ann.value("modifiedAt"), DbValue(""));  // a downloaded customer carries no local change
    const DbRow bare = rows(QStringLiteral("SELECT * FROM CustomerDetails WHERE customerUUId = 'bo-E'")).front();
    // Empty text, not NULL, for each field the download left out.
    for (const char* column : {"isdCode", "mobile", "email", "firstName", "lastName", "createdAtTimeStamp"})
        EXPECT_EQ(bare.value(QLatin1String(column)), DbValue("")) << column;
}

// An address counts as not yet sent when its addressId is NULL or empty, so both forms are
// planted. The one with an id is replaced, even though the download does not contain it.
TEST_F(MasterDataStoreTest, AddressesWithoutABackOfficeIdSurviveAndCoordinatesAreDecimalText)
{
    insertRow(QStringLiteral("CustomerAddress"), values({{"addressId", "srv-a"}, {"addressUUId", "old"}}));
    insertRow(QStringLiteral("CustomerAddress"), values({{"addressId", DbValue()}, {"addressUUId", "pending-1"}}));
    insertRow(QStringLiteral("CustomerAddress"), values({{"addressId", ""}, {"addressUUId", "pending-2"}}));
    const auto download = read<AddressModel>(R"([
        {"id": "a1", "uuid": "u1", "userCustomerUuid": "bo-A", "countryTitle": "UK", "stateTitle": "England",
         "cityTitle": "Leeds", "latitude": 53.8, "longitude": -1.55, "addressLine1": "1 Road", "pinCode": "LS1",
         "addressType": "Home", "createdAtTimeStamp": "1700000000000"},
        {"id": "a2", "uuid": "u2"},
        {"id": "a2", "uuid": "u2"}
    ])");
    auto stored =
        inTransaction([&](SqliteConnection& c) { return MenuLocalStore::storeCustomerAddressInLocalDB(c, download); });
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
    EXPECT_EQ(stored->kept, 2);
    EXPECT_EQ(stored->written, 3);  // no key on the back office's ids: the same address twice is two rows

    QStringList uuids;
    for (const DbRow& row : rows(QStringLiteral("SELECT addressUUId FROM CustomerAddress ORDER BY autoId")))
        uuids << row.value("addressUUId").toString();
    // Kept addresses first, then the download in its own order.
    EXPECT_EQ(uuids, QStringList({"pending-1", "pending-2", "u1", "u2", "u2"}));

    const DbRow full = rows(QStringLiteral("SELECT * FROM CustomerAddress WHERE addressUUId = 'u1'")).front();
    EXPECT_EQ(full.value("customerUUId"), DbValue("bo-A"));
    // The country, state and city columns are named for uuids but receive titles, so code that
    // joins on them would find nothing to match.
    EXPECT_EQ(full.value("countryUuid"), DbValue("UK"));  // the titles, read back by the address reader
    EXPECT_EQ(full.value("cityUuid"), DbValue("Leeds"));
    EXPECT_EQ(full.value("latitude"), DbValue("53.8"));
    EXPECT_EQ(full.value("longitude"), DbValue("-1.55"));
    EXPECT_EQ(full.value("createdAtTimeStamp"), DbValue("1700000000000"));
    // Reads the stored row back through the record's own reader, which has to turn the decimal
    // text into a number again.
    const AddressModel back = AddressModel::fromJson1(full);
    EXPECT_EQ(back.cityTitle, QStringLiteral("Leeds"));
    EXPECT_DOUBLE_EQ(back.latitude, 53.8);

    const DbRow bare = rows(QStringLiteral("SELECT * FROM CustomerAddress WHERE addressUUId = 'u2'")).front();
    // A missing coordinate becomes "0.0", with the decimal point, not "0" or empty text. A reader
    // cannot tell it from a real zero.
    EXPECT_EQ(bare.value("latitude"), DbValue("0.0"));
    EXPECT_EQ(bare.value("longitude"), DbValue("0.0"));
    EXPECT_EQ(bare.value("addressLine2"), DbValue(""));
}

// Five small tables written in one transaction. They differ in how they treat missing values and
// repeated keys, and the checks pin down each of these habits.
TEST_F(MasterDataStoreTest, SmallListsReplaceTheirTablesAsStored)
{
    insertRow(QStringLiteral("dietaryTable"), values({{"dietKey", "old"}}));
    insertRow(QStringLiteral("PaymentTypeTable"), values({{"paymentKey", "OLD"}, {"paymentValue", "v"}, {"paymentLabel", "l"}}));
    const auto surcharges = read<records::catalog::SurchargeModel>(R"([
        {"id": "s1", "title": "Boxing Day", "availableAllDay": true, "holidayDateTimeStamp": 1703462400000,
         "percentage": 12.5},
        {"id": "s2", "title": "Evenings", "startTimeStamp": 1000, "endTimeStamp": 2000}
    ])");
    const auto payments = read<records::payment::PaymentTypeModel>(R"([{"key": "CARD", "value": "Card", "label": "Card"}])");
    const auto diets = read<records::catalog::DietaryModel>(R"([{"key": "veg", "value": "Vegetarian"}])");
    // The same key twice on purpose: both rows have to be there afterwards.
    const auto heads = read<records::catalog::ComplementaryHead>(R"([{"key": "staff"}, {"key": "staff", "label": "Staff"}])");
    // Uuids are trimmed before they are stored, and a course whose uuid is blank after that is
    // left out. Three go in and two are stored.
    const auto courses = read<records::menu::MenuStructure>(R"([
        {"uuid": " starters ", "title": "Starters", "sortOrder": 1}, {"uuid": "  "}, {"uuid": "mains"}])");

    auto stored = inTransaction([&](SqliteConnection& c) -> DbStatus {
        // All five stores run before the loop looks at the first result, because the braced list
        // is built in full beforehand. An error in one does not stop the others; returning it
        // afterwards is what undoes them all.
        for (auto r : {MenuLocalStore::storeSurchargeTypeInLocalDB(c, surcharges),
                       MenuLocalStore::storePaymentTypeInLocalDB(c, payments),
                       MenuLocalStore::storeDietaryInLocalDB(c, diets), MenuLocalStore::storeHeaderInLocalDB(c, heads),
                       MenuLocalStore::replaceMenuStructure(c, courses)})
            if (!r)
                return r.error();
        return DbStatus::success();
    });
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();

    const DbRows sur = rows(QStringLiteral("SELECT * FROM SurchargeTable ORDER BY surId"));
    ASSERT_EQ(sur.size(), 2u);
    EXPECT_EQ(sur[0].value("surAvailableAllDay"), DbValue("true"));
    EXPECT_EQ(sur[0].value("surPercentage"), DbValue(12.5));
    EXPECT_EQ(sur[0].value("surDateStamp"), DbValue(qint64(1703462400000)));
    // The flag is stored as words, so an absent one becomes the text "null", not SQL NULL. An
    // absent percentage, checked next, does become NULL.
    EXPECT_EQ(sur[1].value("surAvailableAllDay"), DbValue("null"));  // absent flag, read back as false
    EXPECT_TRUE(sur[1].value("surPercentage").isNull());
    // value_or(true) would give true if the reader had left the flag unset, so this proves that
    // the text is read as a real false.
    EXPECT_FALSE(records::catalog::SurchargeModel::fromMap(sur[1]).availableAllDay.value_or(true));

    // One row means that the OLD payment type is gone.
    EXPECT_EQ(rows(QStringLiteral("SELECT paymentKey FROM PaymentTypeTable")).size(), 1u);
    const DbRow diet = rows(QStringLiteral("SELECT * FROM dietaryTable")).front();
    EXPECT_EQ(diet.value("dietKey"), DbValue("veg"));
    EXPECT_EQ(diet.value("dietLabel"), DbValue(""));
    // Sorted by rowid because the id is NULL in both rows and gives no order.
    const DbRows headRows = rows(QStringLiteral("SELECT * FROM complementaryHead ORDER BY rowid"));
    ASSERT_EQ(headRows.size(), 2u);  // the key column stays NULL, so equal heads never replace each other
    EXPECT_TRUE(headRows[0].value("id").isNull());
    EXPECT_EQ(headRows[0].value("columnValue"), DbValue(""));
    EXPECT_EQ(headRows[1].value("columnLabel"), DbValue("Staff"));
    const DbRows courseRows = rows(QStringLiteral("SELECT * FROM MenuStructure ORDER BY uuid"));
    ASSERT_EQ(courseRows.size(), 2u);
    EXPECT_EQ(courseRows[0].value("uuid"), DbValue("mains"));
    // A course without a sort order gets 0, not NULL.
    EXPECT_EQ(courseRows[0].value("sortOrder"), DbValue(0));
    EXPECT_EQ(courseRows[1].value("uuid"), DbValue("starters"));
}

// The sync is all or nothing. Customers, coupons and the time stamp are written first and the
// printer fails last, so there is real work to undo in several tables.
TEST_F(MasterDataStoreTest, ALaterWriterThatFailsLeavesEveryTableOfTheSyncAsItWas)
{
    customerRow("srv-1", "local-A", "+44", "7700900001");
    // Gives the customer store an order to move to bo-A inside the transaction that will fail.
    orderOf("o-A", "local-A");
    insertRow(QStringLiteral("PrinterTable"), values({{"id", "p1"}, {"name", "Kitchen"}, {"defaultPrinter", 1}, {"ipAddress", "10.0.0.9"}}));
    insertRow(QStringLiteral("couponTable"), values({{"uuid", "keep"}, {"title", "Kept"}}));
    auto stamp = inTransaction([](SqliteConnection& c) { return MenuLocalStore::storeMenuTimestamp(c, 1700000000000); });
    ASSERT_TRUE(stamp.ok());
    // Taken after all the set-up, time stamp included, so that the two pictures can differ only by
    // what the failing transaction left behind.
    const QString before = snapshot();

    const auto customers = read<CustomerModel>(R"([{"id": "srv-1", "uuid": "bo-A", "isdCode": "+44", "mobile": "7700900001"}])");
    const auto coupons = read<records::CouponDetails>(R"([{"uuid": "new"}])");
    // A printer without a name: the table refuses it, after customers and coupons were replaced.
    const auto printers = read<records::print::PrinterModel>(R"([{"id": "p2", "ipAddress": "10.0.0.2"}])");
    auto stored = inTransaction([&](SqliteConnection& c) -> DbStatus {
        if (auto r = MenuLocalStore::storeCustomerInLocalDB(c, customers); !r)
            return r.error();
        if (auto r = MenuLocalStore::storeCouponsInLocalDB(c, coupons); !r)
            return r.error();
        if (auto r = MenuLocalStore::storeMenuTimestamp(c, 1800000000000); !r)
            return r.error();
        // A refused printer fails the store, unlike a refused coupon, which is skipped. This error
        // is what makes the transaction roll back.
        if (auto r = MenuLocalStore::storePrinterInLocalDB(c, printers); !r)
            return r.error();
        return DbStatus::success();
    });
    EXPECT_FALSE(stored.ok());
    EXPECT_EQ(snapshot(), before);
}

// "No row" and "a row without a usable number" are different answers: the first reads as no value,
// the second as 0.
TEST_F(MasterDataStoreTest, TheMenuTimeStampIsOneRowAndAnythingButAWholeNumberReadsAsZero)
{
    auto readStamp = [&] {
        auto job = [](SqliteConnection& c) { return MenuLocalStore::readMenuTimestamp(c); };
        auto result = await(data::runJob(helper(), std::move(job)));
        EXPECT_TRUE(result.ok());
        // A failed read gives -1, which none of the expectations below accept, so it cannot be
        // mistaken for "no row" or for 0.
        return result.ok() ? *result : std::optional<qint64>(-1);
    };
    EXPECT_EQ(readStamp(), std::nullopt);  // no row

    ASSERT_TRUE(inTransaction([](SqliteConnection& c) { return MenuLocalStore::storeMenuTimestamp(c, 1700000000123); }).ok());
    // The second stamp replaces the first instead of adding a row.
    ASSERT_TRUE(inTransaction([](SqliteConnection& c) { return MenuLocalStore::storeMenuTimestamp(c, 1700000000456); }).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM menuUpdateTimestamp")).toInt(), 1);
    // The number is kept as text, which is why the reader also has to cope with text that is no
    // number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT menuTimeStamp FROM menuUpdateTimestamp")), DbValue("1700000000456"));
    EXPECT_EQ(readStamp(), std::optional<qint64>(1700000000456));

    // A menu without a time stamp stores NULL, never the text "null".
    ASSERT_TRUE(inTransaction([](SqliteConnection& c) { return MenuLocalStore::storeMenuTimestamp(c, std::nullopt); }).ok());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT menuTimeStamp FROM menuUpdateTimestamp")).isNull());
    // A stored NULL reads as 0, not as "no row", since the row is there.
    EXPECT_EQ(readStamp(), std::optional<qint64>(0));

    // The whole text has to be a number: "12ab" gives 0, not the leading 12.
    for (const char* stored : {"null", "", "  ", "12ab"}) {
        // An UPDATE is enough because the row from the store above still exists; without one it
        // would change nothing and the stamp would read as no value.
        exec(QStringLiteral("UPDATE menuUpdateTimestamp SET menuTimeStamp = ?"), {QString::fromLatin1(stored)});
        EXPECT_EQ(readStamp(), std::optional<qint64>(0)) << stored;
    }
}

}  // namespace
}  // namespace tabrune::testing
