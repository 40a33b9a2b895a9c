/*
 * Exercises CustomerStore against the test database that the base fixture supplies through
 * helper() and path(). Calls go through the store and are awaited, and the outcome is checked
 * either through the store's own readers or by direct SQL, which also seeds rows and columns the
 * store calls don't set. The current time is an argument to the saving calls, so expected
 * timestamps are exact values. Each test starts with a newly built store and relies on nothing
 * from another test.
 */
#include "data/repositories/customer_store.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/repository_fixtures.h"

namespace tabrune::testing {
namespace {

using data::CustomerStore;
using data::NewAddress;

// Both constants are in milliseconds: 24 * 60 * 60 * 1000 = 86,400,000.
constexpr qint64 kNow = 1'700'000'000'000;
constexpr qint64 kDay = 86'400'000;

class CustomerStoreTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the store is built from its helper().
        RepositoryTest::SetUp();
        store_ = std::make_unique<CustomerStore>(helper());
    }
    std::unique_ptr<CustomerStore> store_;
};

TEST_F(CustomerStoreTest, SavingACustomerAgainChangesOnlyWhatWasGiven)
{
    auto uuid = await(store_->insertOrUpdateCustomer(QStringLiteral("a@b.nz"), QStringLiteral("Ana"), "+64", "211", kNow));
    ASSERT_TRUE(uuid.ok());
    // The last name is not an argument of insertOrUpdateCustomer, so it is set directly to show
    // that a later save leaves it alone. No WHERE is needed with a single row.
    exec("UPDATE CustomerDetails SET lastName = 'Smith'");

    // ISD code and number identify the existing row. The missing email means "keep what is
    // stored", while the given first name overwrites. The time is moved by 5 ms so that
    // createdAtTimeStamp and modifiedAt can be told apart below.
    auto again = await(store_->insertOrUpdateCustomer(std::nullopt, QStringLiteral("Ana Maria"), "+64", "211", kNow + 5));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *uuid);
    EXPECT_EQ(count(path(), "CustomerDetails"), 1);
    const DbRow row = rows("SELECT * FROM CustomerDetails").front();
    EXPECT_EQ(row.value("firstName").toString(), "Ana Maria");
    EXPECT_EQ(row.value("lastName").toString(), "Smith");
    EXPECT_EQ(row.value("email").toString(), "a@b.nz");
    EXPECT_EQ(row.value("createdAtTimeStamp").toString(), QString::number(kNow));
    EXPECT_EQ(row.value("modifiedAt").toString(), QString::number(kNow + 5));

    // Another ISD code is another customer.
    auto other = await(store_->insertOrUpdateCustomer(std::nullopt, QStringLiteral("Bo"), "+61", "211", kNow));
    EXPECT_NE(*other, *uuid);
}

TEST_F(CustomerStoreTest, FindsACustomerWithAddressesAndChoosesTheSelectedOne)
{
    const QString uuid = *await(store_->insertOrUpdateCustomer(std::nullopt, QStringLiteral("Ana"), "+64", "211", kNow));
    NewAddress first{.addressLine1 = "1 Queen St", .customerUuid = uuid, .postCode = "1010"};
    NewAddress second{.addressLine1 = "2 King St", .customerUuid = uuid};
    // Both addresses get the same time, so the later fallback to the second one cannot come from a
    // difference in timestamps.
    const QString a1 = *await(store_->insertCustomerAddress(first, kNow));
    const QString a2 = *await(store_->insertCustomerAddress(second, kNow));

    auto found = await(store_->getCustomerDataFromDb("", "211"));  // no ISD code: the number alone
    ASSERT_TRUE(found.ok() && found->has_value());
    EXPECT_EQ((*found)->customer.uuid, uuid);
    EXPECT_FALSE((*found)->customer.id.has_value());
    ASSERT_EQ((*found)->addresses.size(), 2u);
    EXPECT_EQ(CustomerStore::addressToSelect((*found)->addresses, a1)->uuid, a1);
    // An unknown selected uuid does not give an empty choice: it falls back to the address
    // inserted last.
    EXPECT_EQ(CustomerStore::addressToSelect((*found)->addresses, QStringLiteral("gone"))->uuid, a2);
    // A given ISD code must match the stored one, so +1 does not find the +64 customer. The result
    // is an empty optional.
    EXPECT_FALSE(await(store_->getCustomerDataFromDb("+1", "211"))->has_value());

    auto pair = await(data::runJob(helper(), [uuid](SqliteConnection& c) {
        // The text "null" as address id counts as no address. The pair holds the address first and
        // the customer second, and each half is empty when its id names nothing.
        return CustomerStore::loadCustomerAndAddress(c, uuid, "null");
    }));
    ASSERT_TRUE(pair.ok());
    EXPECT_FALSE(pair->first.has_value());
    EXPECT_EQ(pair->second->value("firstName").toString(), QStringLiteral("Ana"));
    pair = await(data::runJob(helper(), [a2](SqliteConnection& c) { return CustomerStore::loadCustomerAndAddress(c, "", a2); }));
    ASSERT_TRUE(pair.ok());
    EXPECT_EQ(pair->first->value("addressLine1").toString(), QStringLiteral("2 King St"));
    EXPECT_FALSE(pair->second.has_value());
}

TEST_F(CustomerStoreTest, OrderDeliveryAddressIsUpdatedFoundByEitherIdAndPruned)
{
    // The two old rows lie on either side of the age limit, 181 and 179 days before kNow. They are
    // inserted directly, and the saves below remove the older one.
    insertRow("OrderDeliveryAddress", values({{"orderId", "ancient"}, {"address", "x"},
                                              {"createdAt", QString::number(kNow - 181 * kDay)}}));
    insertRow("OrderDeliveryAddress", values({{"orderId", "recent"}, {"address", "y"},
                                              {"createdAt", QString::number(kNow - 179 * kDay)}}));
    await(store_->saveOrderDeliveryAddress("  1 Queen St  ", "local-1", QStringLiteral(" srv-1 "), kNow));
    // The same local id updates the row instead of adding one. Passing no server id keeps the
    // stored one, which is why "srv-1", trimmed on the first save, still finds the new address.
    await(store_->saveOrderDeliveryAddress("2 King St", "local-1", std::nullopt, kNow + 10));

    // What remains is "recent" and "local-1"; "ancient" has been pruned.
    EXPECT_EQ(count(path(), "OrderDeliveryAddress"), 2);
    EXPECT_EQ(await(store_->getSavedOrderDeliveryAddress("srv-1")), QStringLiteral("2 King St"));
    EXPECT_EQ(await(store_->getSavedOrderDeliveryAddress("local-1")), QStringLiteral("2 King St"));
    EXPECT_EQ(await(store_->getSavedOrderDeliveryAddress("ancient")), std::nullopt);
    EXPECT_EQ(await(store_->getSavedOrderDeliveryAddress("recent")), QStringLiteral("y"));
    // An update keeps the first creation time: kNow, not kNow + 10.
    EXPECT_EQ(scalar("SELECT createdAt FROM OrderDeliveryAddress WHERE orderId = 'local-1'").toString(),
              QString::number(kNow));
    // An address of blanks only leaves nothing to be found for that order.
    await(store_->saveOrderDeliveryAddress("   ", "local-2", std::nullopt, kNow));
    EXPECT_EQ(await(store_->getSavedOrderDeliveryAddress("local-2")), std::nullopt);
}

TEST_F(CustomerStoreTest, DeliveryAddressOfAnOrderOnlyForHomeDelivery)
{
    insertRow("CustomerAddress", values({{"addressUUId", "addr"}, {"addressLine1", "1 Queen St"}, {"pinCode", "1010"}}));
    insertRow("OrderTable", values({{"orderId", "home"}, {"orderId1", "srv-home"}, {"orderType", "HomeDelivery"},
                                    {"customerAddressUuid", "addr"}}));
    // This order points at the same address as the first, so only its orderType can explain the
    // empty result.
    insertRow("OrderTable", values({{"orderId", "take"}, {"orderType", "TakeAway"}, {"customerAddressUuid", "addr"}}));
    auto home = await(store_->getDeliveryAddressByOrderId("srv-home"));
    ASSERT_TRUE(home.ok() && home->has_value());
    EXPECT_EQ((*home)->value("pinCode").toString(), "1010");
    EXPECT_FALSE(await(store_->getDeliveryAddressByOrderId("take"))->has_value());
}

TEST_F(CustomerStoreTest, TableNumbersFromTheFloorList)
{
    EXPECT_TRUE(await(store_->getTableNumberMap())->isEmpty());
    // Of three tables two are kept: t2 has no number and is skipped, while the numeric 7 and 12
    // become the strings "7" and "12". A floor without a table list adds nothing.
    const QString floors = R"([{"floorTableList":[{"tableId":"t1","tableNumber":"5"},{"tableId":"t2"},
                                {"tableId":7,"tableNumber":12}]},{"title":"no tables"}])";
    const auto map = CustomerStore::tableNumbers(floors);
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.value("t1"), "5");
    EXPECT_EQ(map.value("7"), "12");
    // One array element that is not an object, here 3, empties the whole map, including the valid
    // t1.
    EXPECT_TRUE(CustomerStore::tableNumbers(R"([{"floorTableList":[{"tableId":"t1","tableNumber":"5"}]}, 3])").isEmpty());
    EXPECT_TRUE(CustomerStore::tableNumbers("not json").isEmpty());
    insertRow("table_List", values({{"jsonTableData", floors}}));
    EXPECT_EQ(await(store_->getTableNumberMap())->size(), 2);
}

TEST_F(CustomerStoreTest, AccountsRefuseUnknownColumnsAndMatchUserNamesLoosely)
{
    ASSERT_TRUE(await(store_->insertAccount(values({{"localAccountId", "acc-1"}, {"userName", " Bob "},
                                                    {"createdOn", "200"}})))
                    .ok());
    ASSERT_TRUE(await(store_->insertAccount(values({{"localAccountId", "acc-2"}, {"userName", "eve"},
                                                    {"createdOn", "1000"}})))
                    .ok());
    // The keys of the map are column names. A key that is not a known column makes the call fail,
    // on insert as on update.
    EXPECT_FALSE(await(store_->insertAccount(values({{"userName) VALUES ('x'); --", "y"}}))).ok());
    EXPECT_FALSE(await(store_->updateAccount(values({{"nope", 1}}), "acc-1")).ok());

    EXPECT_TRUE(await(store_->isUsernameExists("bob")).valueOr(false));
    // The second argument leaves one account out, so that an account does not clash with its own
    // name. The fallback of true makes a failed call fail the check too.
    EXPECT_FALSE(await(store_->isUsernameExists("BOB", QStringLiteral("acc-1"))).valueOr(true));
    // Leaving out acc-1 does not hide the match, since this name belongs to acc-2.
    EXPECT_TRUE(await(store_->isUsernameExists("Eve ", QStringLiteral("acc-1"))).valueOr(false));

    EXPECT_EQ(await(store_->updateAccount(values({{"name", "Bob's Cafe"}}), "acc-1")).valueOr(-1), 1);
    EXPECT_EQ(await(store_->fetchAccountByRecordId("acc-1"))->value("name").toString(), "Bob's Cafe");
    // An unknown id gives an empty row.
    EXPECT_TRUE(await(store_->fetchAccountByRecordId("none"))->isEmpty());
    const DbRows all = *await(store_->fetchAllAccount());
    ASSERT_EQ(all.size(), 2u);
    // Compared as text, "200" would come before "1000" in descending order.
    EXPECT_EQ(all.front().value("localAccountId").toString(), "acc-2");  // createdOn 1000 > 200 as numbers
}

TEST_F(CustomerStoreTest, LockCardsAreReplacedAndSortedAsText)
{
    using records::staff::LockCharDetails;
    auto card = [](const char* seq) {
        LockCharDetails c;
        c.characterSeq = QString::fromLatin1(seq);
        c.characterImageUrl = QStringLiteral("https://img/") + QString::fromLatin1(seq);
        return c;
    };
    EXPECT_EQ(await(store_->insertTableEmployeeLockImages({card("old")})).valueOr(-1), 1);
    // Each insert replaces the whole set, so "old" is gone and three cards remain. They are given
    // out of order to show that reading sorts them.
    EXPECT_EQ(await(store_->insertTableEmployeeLockImages({card("2"), card("10"), card("1")})).valueOr(-1), 3);
    auto cards = await(store_->getEmployeeLockImages());
    ASSERT_TRUE(cards.ok());
    ASSERT_EQ(cards->size(), 3u);
    EXPECT_EQ(cards->at(0).characterSeq, QStringLiteral("1"));
    // Text order puts "10" before "2"; numeric order would give 1, 2, 10.
    EXPECT_EQ(cards->at(1).characterSeq, QStringLiteral("10"));
    EXPECT_EQ(cards->at(2).characterSeq, QStringLiteral("2"));
    // An empty list still replaces the set, which clears the table and returns 0.
    EXPECT_EQ(await(store_->insertTableEmployeeLockImages({})).valueOr(-1), 0);
    EXPECT_EQ(count(path(), "lock_Table"), 0);
}

}  // namespace
}  // namespace tabrune::testing
