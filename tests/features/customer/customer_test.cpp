/*
 * Checks the customer form and the services behind it against a scripted back office and a local
 * database. A typical case seeds table rows or form fields, scripts the back office's answer, runs
 * the call to its end with QCoro::waitFor, and then reads the form or the rows back. The form, the
 * database and the scripted server are the shared state, so an answer has to be in place before
 * the call that needs it. An empty customerId or addressId in a row means the back office has not
 * accepted it yet, and the lookup, save and sync cases build on that rule.
 */
#include "features/customer/customer_controller.h"
#include "features/customer/customer_forms.h"
#include "features/customer/customer_lookup_service.h"
#include "features/customer/customer_sync_service.h"
#include "shared/format/format_utils.h"
#include "features/cart/cart_fakes.h"
#include "support/host_table.h"
#include "support/navigator_window.h"

#include <gtest/gtest.h>

namespace tabrune::test {
namespace {

// Adds a customer form to the cart fixture, whose cart, back office and open order the cases use
// directly.
class CustomerTest : public CartFixture {
protected:
    void SetUp() override
    {
        CartFixture::SetUp();
        signInFully();
        customers = &form;
        // The lookups below pass this same country code, so the form and the call agree on whose
        // number is meant.
        customers->selectedIsdCode.set(QStringLiteral("+64"));
    }
    CustomerController form;  // the order's customer form, as the start builds it
    // Points at the member above, so nothing has to delete it. It is null until SetUp has run.
    CustomerController* customers = nullptr;
};

// Runs a lookup that the back office answers in full, while the local database already holds an
// address for the same customer uuid, cu-1.
TEST_F(CustomerTest, ABackOfficeCustomerFillsTheFormKeepsLocalAddressesAndConvertsMinorUnits)
{
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("CustomerAddress"),
                                   DbValues({{QStringLiteral("addressUUId"), QStringLiteral("local-addr")},
                                             {QStringLiteral("customerUUId"), QStringLiteral("cu-1")},
                                             {QStringLiteral("addressLine1"), QStringLiteral("3 Quay St")}})))
                    .ok());
    // The cart's own subdivision is set to 0 so that it cannot supply the divisor: the amounts
    // below come out right only through the 100 handed to the lookup.
    cart->unitSubdivision.set(0);
    backOffice.server().setFallback(BackOfficeStandIn::envelope(nlohmann::ordered_json::parse(R"({
        "customerDetails": {"uuid": "cu-1", "firstName": "Mereana", "mobile": "021/555#123", "email": "m@example.nz"},
        "customerAddressDetails": [{"uuid": "bo-addr", "addressLine1": "1 Queen St"}],
        "orders": [{"orderId": "x1", "orderTotal": 950, "items": [{"itemId": "latte", "itemTotalPrice": 450, "quantity": 1}]}]
    })")));
    auto status = QCoro::waitFor(CustomerLookupService::getCustomerDetail(nullptr, QStringLiteral("+64"),
                                                                          QStringLiteral("021/555#123"), *customers, 100));
    ASSERT_TRUE(status.ok()) << status.error().message.toStdString();
    ASSERT_FALSE(backOffice.server().requests().isEmpty());
    // The number is one path segment, so its slash and hash must be percent-encoded. Left raw, the
    // slash would split the segment and the hash would start a URL fragment.
    EXPECT_TRUE(backOffice.server().requests().last().path.endsWith("/021%2F555%23123"))
        << backOffice.server().requests().last().path.toStdString();
    EXPECT_EQ(customers->nameField.text(), QStringLiteral("Mereana"));
    // One address comes from the back office and one from the local table. The merge must keep
    // both, and the local one ends up selected.
    ASSERT_EQ(customers->addressList.get().size(), 2);
    ASSERT_TRUE(customers->selectedAddress.get());
    EXPECT_EQ(customers->selectedAddress.get()->uuid, QStringLiteral("local-addr"));
    ASSERT_EQ(customers->orderList.get().size(), 1);
    // Minor units divided by 100: the order's 950 becomes 9.5 and its item's 450 becomes 4.5. Both
    // levels are checked because the order and its items carry separate amounts.
    EXPECT_DOUBLE_EQ(customers->orderList.get()[0].orderTotal, 9.5);
    EXPECT_DOUBLE_EQ(customers->orderList.get()[0].items[0].itemTotalPrice, 4.5);
}

// A back-office customer without addresses is shown with the local record of its number, and
// the newest local address is chosen even when an older one was chosen before.
TEST_F(CustomerTest, ABackOfficeCustomerWithoutAddressesShowsTheLocalOnesWithTheNewestChosen)
{
    // The local record has the uuid local-c while the back office answers with bo-c, so the two
    // can be matched by country code and number but not by uuid.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("CustomerDetails"),
                                   DbValues({{QStringLiteral("customerId"), QString()},
                                             {QStringLiteral("customerUUId"), QStringLiteral("local-c")},
                                             {QStringLiteral("isdCode"), QStringLiteral("+64")},
                                             {QStringLiteral("mobile"), QStringLiteral("0214445555")},
                                             {QStringLiteral("firstName"), QStringLiteral("Aroha")}})))
                    .ok());
    // Neither row is given a timestamp, so the order of the inserts is what makes the second one
    // the newest.
    for (const char* uuid : {"older", "newer"})
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                       QStringLiteral("CustomerAddress"),
                                       DbValues({{QStringLiteral("addressUUId"), QString::fromLatin1(uuid)},
                                                 {QStringLiteral("customerUUId"), QStringLiteral("local-c")},
                                                 {QStringLiteral("addressLine1"), QString::fromLatin1(uuid)}})))
                        .ok());
    // Selecting the older address beforehand shows that the lookup replaces an existing choice and
    // does not merely fill an empty one.
    AddressModel chosenBefore;
    chosenBefore.uuid = QStringLiteral("older");
    customers->selectedAddress.set(chosenBefore);
    customers->mobileField.setText(QStringLiteral("0214445555"));
    backOffice.server().setFallback(BackOfficeStandIn::envelope(nlohmann::ordered_json::parse(R"({
        "customerDetails": {"uuid": "bo-c", "firstName": "Aroha", "mobile": "0214445555"},
        "customerAddressDetails": [], "orders": []
    })")));
    auto status = QCoro::waitFor(CustomerLookupService::getCustomerDetail(nullptr, QStringLiteral("+64"),
                                                                          QStringLiteral("0214445555"), *customers, 100));
    ASSERT_TRUE(status.ok()) << status.error().message.toStdString();
    ASSERT_EQ(customers->addressList.get().size(), 2);
    ASSERT_TRUE(customers->selectedAddress.get());
    EXPECT_EQ(customers->selectedAddress.get()->uuid, QStringLiteral("newer"));
}

// A 404 from the back office does not fail the lookup. The typed name and number become a local
// row instead, and the form gets that customer as its found one.
TEST_F(CustomerTest, WithoutTheBackOfficeANewNumberIsRegisteredLocallyAndPending)
{
    backOffice.server().setFallback(ScriptedResponse::json(404, "{}"));
    customers->mobileField.setText(QStringLiteral("0211234567"));
    // The name is far longer than a row may hold, so the stored firstName must come back cut to
    // kMaxCustomerTextLength.
    customers->nameField.setText(QString(500, QLatin1Char('A')));
    auto status = QCoro::waitFor(CustomerLookupService::getCustomerDetail(nullptr, QStringLiteral("+64"),
                                                                          QStringLiteral("0211234567"), *customers, 100));
    ASSERT_TRUE(status.ok()) << status.error().message.toStdString();
    ASSERT_TRUE(customers->foundCustomer.get());
    // The uuid is made locally, since no back office answered. Addresses refer to their customer
    // by it, so it must not be empty.
    EXPECT_FALSE(customers->foundCustomer.get()->uuid.value_or(QString()).isEmpty());
    auto rows = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("CustomerDetails")));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    // The empty customerId is what keeps the new row pending for a later sync.
    EXPECT_EQ(rows->front().value(QStringLiteral("customerId")).toString(), QString());
    EXPECT_EQ(rows->front().value(QStringLiteral("firstName")).toString().size(), kMaxCustomerTextLength);
}

// Saves the same number twice with a last name written to the row in between. The form's single
// name field feeds firstName, so the second save must leave lastName alone.
TEST_F(CustomerTest, SavingATypedNameKeepsTheStoredLastName)
{
    customers->mobileField.setText(QStringLiteral("0219999999"));
    customers->nameField.setText(QStringLiteral("Ana"));
    ASSERT_TRUE(QCoro::waitFor(customers->saveTypedCustomer()).ok());
    // Writes the last name straight to the table, behind the form's back, so the second save
    // cannot know it from what was typed.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().update(QStringLiteral("CustomerDetails"),
                                                                 DbValues({{QStringLiteral("lastName"), QStringLiteral("Ngata")}}),
                                                                 QStringLiteral("mobile = ?"), {QStringLiteral("0219999999")}))
                    .ok());
    customers->nameField.setText(QStringLiteral("Ana Maria"));
    ASSERT_TRUE(QCoro::waitFor(customers->saveTypedCustomer()).ok());
    auto rows = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("CustomerDetails")));
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->front().value(QStringLiteral("firstName")).toString(), QStringLiteral("Ana Maria"));
    EXPECT_EQ(rows->front().value(QStringLiteral("lastName")).toString(), QStringLiteral("Ngata"));
}

// An address can be pushed only once its customer has a back-office id, because the request names
// that id. The customer push therefore has to finish, and its answer has to be stored, before the
// address push starts.
TEST_F(CustomerTest, PendingCustomersArePushedBeforeTheirAddressesAndARefusalStaysPending)
{
    customers->mobileField.setText(QStringLiteral("0215550000"));
    customers->nameField.setText(QStringLiteral("Tui"));
    ASSERT_TRUE(QCoro::waitFor(customers->saveTypedCustomer()).ok());
    // The address row must carry the uuid that the save just generated. Any other value would
    // leave it without an owner.
    const QString owner = customers->foundCustomer.get()->uuid.value_or(QString());
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("CustomerAddress"),
                                   DbValues({{QStringLiteral("addressUUId"), QStringLiteral("a-9")},
                                             {QStringLiteral("customerUUId"), owner},
                                             {QStringLiteral("addressLine1"), QStringLiteral("9 Wharf Rd")}})))
                    .ok());
    backOffice.server().on("POST", "/pos/v1/restaurant-employee/sync-customer-list",
                           BackOfficeStandIn::envelope("srv-77"));
    // The refusal comes inside an ordinary envelope, with status 5 and no data, so the sync has to
    // look at the envelope's status and not just at whether an answer arrived.
    backOffice.server().queue("POST", "/pos/v1/restaurant-employee/sync-customer-address-list",
                              BackOfficeStandIn::envelope(nullptr, 5, "Address refused"));
    Navigator* navigator = nullptr;
    // The window is kept in a local variable so that it outlives the sync. The next case shows
    // that nothing is pushed without a screen.
    const auto window = navigatorWindow(navigator);  // the pushes' dialogs show over its screen
    QCoro::waitFor(CustomerSyncService::syncPendingCustomersAndAddresses());
    auto customerRows = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("CustomerDetails")));
    // The id from the customer push is written back to the row, so a refusal of the address does
    // not undo the customer's success.
    EXPECT_EQ(customerRows->front().value(QStringLiteral("customerId")).toString(), QStringLiteral("srv-77"));
    auto addressRows = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("CustomerAddress")));
    EXPECT_EQ(addressRows->front().value(QStringLiteral("addressId")).toString(), QString()) << "refused: still pending";
    const auto pushed = backOffice.server().requestsTo("POST", "/pos/v1/restaurant-employee/sync-customer-address-list");
    ASSERT_EQ(pushed.size(), 1);
    // The id srv-77 did not exist before this sync, so finding it in the body proves that the
    // address was built after the customer's answer was stored.
    EXPECT_TRUE(pushed[0].body.contains("srv-77")) << "the address names its customer's back-office id";
}

// A customer stored without a country code (NULL) gets the back office's id like any other, so it
// is pushed once; with no screen to show the pushes over, nothing is pushed yet.
TEST_F(CustomerTest, ACustomerWithoutACountryCodeGetsItsBackOfficeIdOnceAScreenIsThere)
{
    // In SQL a comparison such as isdCode = NULL is never true. Storing the new id with a plain
    // equality on the country code would miss this row, leave it pending and push it again on the
    // next sync.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("CustomerDetails"),
                                   DbValues({{QStringLiteral("customerId"), QString()},
                                             {QStringLiteral("customerUUId"), QStringLiteral("cust-null-isd")},
                                             {QStringLiteral("isdCode"), DbValue()},
                                             {QStringLiteral("mobile"), QStringLiteral("0213334444")},
                                             {QStringLiteral("firstName"), QStringLiteral("Rangi")}})))
                    .ok());
    backOffice.server().on("POST", "/pos/v1/restaurant-employee/sync-customer-list", BackOfficeStandIn::envelope("srv-5"));
    QCoro::waitFor(CustomerSyncService::syncPendingCustomersAndAddresses());
    EXPECT_EQ(backOffice.server().count("POST", "/pos/v1/restaurant-employee/sync-customer-list"), 0) << "no screen yet";
    Navigator* navigator = nullptr;
    const auto window = navigatorWindow(navigator);
    QCoro::waitFor(CustomerSyncService::syncPendingCustomersAndAddresses());
    // The second run with a screen must find nothing pending. A count of 2 below would mean that
    // the id never reached the row.
    QCoro::waitFor(CustomerSyncService::syncPendingCustomersAndAddresses());
    EXPECT_EQ(backOffice.server().count("POST", "/pos/v1/restaurant-employee/sync-customer-list"), 1) << "pushed once";
    auto rows = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("CustomerDetails")));
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->front().value(QStringLiteral("customerId")).toString(), QStringLiteral("srv-5"));
}

// A code list the back office gives that cannot be stored is the caller's error, not a plain
// "no list"; an error status is a plain no and leaves the form's list as it was.
TEST_F(CustomerTest, ACodeListThatCannotBeStoredIsAnErrorAndARefusalChangesNothing)
{
    // Pairs each list's endpoint with the table that stores it. The flag picks which of the form's
    // two fetch methods runs, and the table name also labels failures.
    struct Case {
        const char* path;
        const char* table;
        bool isd;
    };
    for (const Case& c : {Case{"/pos/v1/restaurant-employee/get-isd-code-list", "isdCode", true},
                          Case{"/pos/v1/restaurant-employee/get-token-prefix-list", "tokenPrefix", false}}) {
        // Both lists are reset on each pass, so the checks at the end also catch a fetch that
        // writes into the other list.
        customers->isdCodeList.set({QStringLiteral("+1")});
        customers->tokenPrefixList.set({QStringLiteral("T")});
        // The result has two layers: ok() tells whether the fetch ran without an error, and the
        // bool inside tells whether a list was received and taken over.
        auto fetch = [&] {
            return QCoro::waitFor(c.isd ? customers->getIsdList(nullptr) : customers->getTokenPrefixList(nullptr));
        };
        backOffice.server().queue("GET", c.path, BackOfficeStandIn::serverError(500, "Down"));
        const auto refused = fetch();
        ASSERT_TRUE(refused.ok()) << c.table;
        EXPECT_FALSE(*refused) << c.table;
        // With its table gone, the list cannot be stored although the back office delivers it
        // properly. The drop has to come after the refusal check, which must not depend on
        // storage.
        ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("DROP TABLE ") + c.table, {})).ok());
        backOffice.server().queue("GET", c.path, BackOfficeStandIn::envelope(nlohmann::ordered_json::array({"+64", "A"})));
        EXPECT_FALSE(fetch().ok()) << c.table;
        // The form still shows the old list after the failed store, so the form and the database
        // do not drift apart.
        EXPECT_EQ(customers->isdCodeList.get(), QStringList{QStringLiteral("+1")}) << c.table;
        EXPECT_EQ(customers->tokenPrefixList.get(), QStringList{QStringLiteral("T")}) << c.table;
    }
}

// Reorders a past order of two items, one of which no longer has a row in itemTable. That one is
// left out, and the other becomes a fresh line priced from the current table and not from the past
// order.
TEST_F(CustomerTest, AReorderIsANewUnplacedOrderWithItsFractionsAndRecalculatedTotals)
{
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("itemTable"),
                                   DbValues({{QStringLiteral("uuid"), QStringLiteral("latte")},
                                             {QStringLiteral("title"), QStringLiteral("Latte")},
                                             {QStringLiteral("availabilityPrices"), QStringLiteral(R"({"TakeAway": 4})")},
                                             {QStringLiteral("aggregateTaxPercentage"), 10.0},
                                             {QStringLiteral("taxUuids"), QStringLiteral(R"([{"uuid": "gst"}])")},
                                             {QStringLiteral("parentCategoryUuid"), QStringLiteral("coffee")},
                                             {QStringLiteral("parentCategory"), QStringLiteral("builder-coffee")}})))
                    .ok());
    // The line names its item's own category by title (the builder's placement holds an id).
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("categoryTable"),
                                   DbValues({{QStringLiteral("uuid"), QStringLiteral("coffee")}, {QStringLiteral("title"), QStringLiteral("Coffee")}})))
                    .ok());
    // The new lines go into the open order, so re-1 has to exist before the reorder runs.
    openOrder(QStringLiteral("re-1"), QStringLiteral("TakeAway"));
    CustomerOrderModel past;
    past.orderType = QStringLiteral("TakeAway");
    records::customer::Item latte;
    latte.itemId = QStringLiteral("latte");
    // A fractional quantity must survive the copy. Rounding it to 1 or 2 would change the
    // quantity, the price and the total checked below.
    latte.quantity = 1.5;
    latte.sequenceNumber = 3;
    records::customer::Item gone;
    gone.itemId = QStringLiteral("no-longer-sold");
    gone.quantity = 1;
    past.items = records::List<records::customer::Item>({latte, gone});
    customers->selectedOrder.set(past);
    auto status = QCoro::waitFor(customers->reorderFunction(*cart, QStringLiteral("user-1")));
    ASSERT_TRUE(status.ok()) << status.error().message.toStdString();
    const DbRows rows = lines(QStringLiteral("re-1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("quantity")).toDouble(), 1.5);
    // The past line had sequence number 3. The copy starts again at 0, because it has not been
    // placed yet.
    EXPECT_EQ(rows[0].value(QStringLiteral("itemSequenceNo")).toInt(), 0);
    // 1.5 at the TakeAway price of 4 gives 6.0, before tax.
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("itemPrice")).toDouble(), 6.0);
    EXPECT_EQ(rows[0].value(QStringLiteral("pack")).toString(), QStringLiteral("true"));
    // The id comes from parentCategoryUuid, not from the builder-coffee value in parentCategory,
    // and the title is then looked up in categoryTable.
    EXPECT_EQ(rows[0].value(QStringLiteral("parentCategoryId")).toString(), QStringLiteral("coffee"));
    EXPECT_EQ(rows[0].value(QStringLiteral("parentTitle")).toString(), QStringLiteral("Coffee"));
    EXPECT_FALSE(cartline::isPlaced(cart->cartItems.get().value(0)));
    auto order = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("OrderTable")));
    ASSERT_TRUE(order.ok());
    // The 6.0 line plus its 10 percent tax gives 6.6, so the order's total is worked out anew and
    // includes tax.
    EXPECT_DOUBLE_EQ(order->front().value(QStringLiteral("orderTotal")).toDouble(), 6.6);
}

// Fills the address form step by step. Each save returns a result holding an optional text: a text
// names the first missing field, and no text means that the address was stored.
TEST_F(CustomerTest, AnAddressIsSavedOnlyWithItsRequiredFieldsAndThenSelected)
{
    customers->mobileField.setText(QStringLiteral("0217777777"));
    customers->nameField.setText(QStringLiteral("Rangi"));
    ASSERT_TRUE(QCoro::waitFor(customers->saveTypedCustomer()).ok());
    customers->addressLine1Field.setText(QStringLiteral("5 Beach Rd"));
    // Country, state, city and pin code are all empty here, yet a single problem comes back, the
    // one for the country.
    auto refused = QCoro::waitFor(saveAddressFromForm(*customers));
    ASSERT_TRUE(refused.ok());
    EXPECT_EQ(*refused, QStringLiteral("Enter country"));
    customers->countryField.setText(QStringLiteral("NZ"));
    customers->stateField.setText(QStringLiteral("Auckland"));
    customers->cityField.setText(QStringLiteral("Auckland"));
    // Only the pin code missing: each layout asks for it in its own words.
    for (const auto& [phone, asked] : {std::pair{false, "Enter pin code"}, std::pair{true, "Enter pincode"}}) {
        auto noPin = QCoro::waitFor(saveAddressFromForm(*customers, phone));
        ASSERT_TRUE(noPin.ok());
        EXPECT_EQ(*noPin, QString::fromLatin1(asked));
    }
    customers->pinCodeField.setText(QStringLiteral("1010"));
    customers->addressType.set(QStringLiteral("Other"));
    auto saved = QCoro::waitFor(saveAddressFromForm(*customers));
    ASSERT_TRUE(saved.ok());
    EXPECT_FALSE((*saved).has_value());
    ASSERT_TRUE(customers->selectedAddress.get());
    EXPECT_EQ(customers->selectedAddress.get()->addressLine1, QStringLiteral("5 Beach Rd"));
    // The choice "Other" is held as an empty type and not as the word itself.
    EXPECT_EQ(customers->selectedAddress.get()->addressType, QString());
    // Stamped in whole seconds, in the row and in the address the form holds.
    const qint64 seconds = Clock::instance().nowMs() / 1000;
    // Integer division drops the milliseconds, so 1700000000123 would become 1700000000. The
    // form's copy and the row must agree on that unit.
    EXPECT_EQ(customers->selectedAddress.get()->createdAtTimeStamp, seconds);
    auto stamped = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT createdAtTimeStamp FROM CustomerAddress")));
    ASSERT_TRUE(stamped.ok() && stamped->size() == 1);
    EXPECT_EQ(stamped->front().value(QStringLiteral("createdAtTimeStamp")).toString(), QString::number(seconds));
    // A successful save clears the form's fields, so the next address starts blank.
    EXPECT_TRUE(customers->addressLine1Field.text().isEmpty());
    EXPECT_EQ(rowCount(QStringLiteral("CustomerAddress")), 1);
    // With the address selected and no email typed, checkout finds no problem, so an empty email
    // is accepted here.
    EXPECT_FALSE((QCoro::waitFor(checkoutProblem(*customers, true, true))).has_value());
    customers->emailField.setText(QStringLiteral("no-at-sign"));
    EXPECT_EQ(QCoro::waitFor(checkoutProblem(*customers, true, false)), QStringLiteral("Please enter valid Email id"));
    // The same malformed email passes with this pair of flags, so whether it blocks checkout
    // depends on what the caller asks for.
    EXPECT_FALSE((QCoro::waitFor(checkoutProblem(*customers, false, true))).has_value());
    // A well-formed address whose domain does not resolve is refused; once it resolves it passes.
    HostTable names;
    // The .example ending is reserved and has no real hosts, so the outcome rests on the host
    // table and not on the machine's DNS.
    customers->emailField.setText(QStringLiteral("ana@beach-cafe.example"));
    EXPECT_EQ(QCoro::waitFor(checkoutProblem(*customers, true, false)), QStringLiteral("Please enter valid Email id"));
    names.resolve(QStringLiteral("beach-cafe.example"), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE((QCoro::waitFor(checkoutProblem(*customers, true, false))).has_value());
}

// Needs no fixture, since the check works on the text alone. Six digits are too few, seven are the
// least accepted, and sixteen exceed the limit of fifteen.
TEST(CustomerInput, NumbersAreCheckedWithoutTheNetwork)
{
    EXPECT_EQ(mobileNumberProblem(QStringLiteral("123456")), QStringLiteral("Number must be at least 7 digits"));
    EXPECT_FALSE((mobileNumberProblem(QStringLiteral("1234567"))).has_value());
    EXPECT_EQ(mobileNumberProblem(QString(16, QLatin1Char('1'))), QStringLiteral("Number must not exceed 15 digits"));
}

}  // namespace
}  // namespace tabrune::test
