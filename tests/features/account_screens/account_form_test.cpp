// The account form's checks and the state of a new account (tables), the texts the accounts
// screens show of an account (money never "-0.00", initials, the four figures), and the dialog
// offscreen: an untouched form refused with its first message in the footer, a name of 200
// characters cut to the field's 60, an account with an emoji in its name stored with its log entry.
#include "features/order_sync/order_sync_fixture.h"

#include "features/account_screens/account_form.h"
#include "features/account_screens/account_view_text.h"
#include "features/customer/account_auto_approve_setting.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/dialog_route.h"

#include <QApplication>
#include <QLineEdit>

using namespace tabrune;
using namespace tabrune::account_screens;

namespace {

// One row of the form's table, filled by position, so a new member must go where every row below
// can supply it. The texts are plain `const char*` and become QString, read as UTF-8, when the
// test copies them into the form's values.
struct FormCase {
    const char* name;
    const char* email;
    const char* phone;
    const char* limit;
    const char* discount;
    bool emailTaken;
    QStringList keys;  // the errors, in order
    // Only the first error's message is compared; a row with several errors pins the later ones by
    // key alone.
    const char* first;
};

class AccountFormErrorsTest : public ::testing::TestWithParam<FormCase> {};

// Runs once per row. The rows have no name generator, so googletest numbers them, and a row
// inserted in the middle renumbers those after it.
TEST_P(AccountFormErrorsTest, FindsTheErrorsInOrder)
{
    const FormCase c = GetParam();
    AccountFormValues v;
    v.name = c.name;
    v.email = c.email;
    v.phone = c.phone;
    v.limit = c.limit;
    v.discount = c.discount;
    // Whether the email is taken comes in as an argument, so the duplicate case needs no stored
    // account and no database.
    const AccountFormErrors errors = accountFormErrors(v, c.emailTaken);
    QStringList keys;
    for (const auto& e : errors)
        keys << e.first;
    EXPECT_EQ(keys, c.keys);
    // `front()` must not be called on an empty list, hence the test for it. A null QString equals
    // an empty one in Qt, so a row without errors passes with an empty text.
    EXPECT_EQ(errors.isEmpty() ? QString() : errors.front().second, QString::fromUtf8(c.first));
}

// The rows sit on the limits: 6 digits of phone are refused and 7 pass, while no phone at all
// passes too; a discount of 100 passes and 100.01 does not; a credit limit of 0 passes, but a
// blank one and -1 are refused. The last row has two errors, and the limit's comes before the
// discount's.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountFormErrorsTest,
    ::testing::Values(FormCase{"", "", "", "", "0", false, {"name", "email", "limit"}, "Enter the account name."},
                      FormCase{"Ana", "ana@x.io", "123456", "10", "0", false, {"phone"}, "Phone number needs at least 7 digits."},
                      FormCase{"Ana", "ana@x.io", "1234567", "0", "100", false, {}, ""},
                      FormCase{"Ana", "ana@x.io", "", "0", "100.01", false, {"discount"}, "Enter a discount between 0 and 100%."},
                      FormCase{"Ana", "not-an-address", "", "5", "0", false, {"email"}, "Enter a valid email address, like name@example.com."},
                      // The form's check is the permissive one: a one-letter top-level domain passes.
                      FormCase{"Ana", "ana@x.c", "", "5", "0", false, {}, ""},
                      FormCase{"Ana", "ana@x.io", "", "5", "0", true, {"email"}, "This email is already used by another account."},
                      FormCase{"😀 Café", "ana@x.io", "", "-1", "x", false, {"limit", "discount"}, "Enter a credit limit of 0 or more."}));

// The first argument has three states: unknown and off both give PENDING, and only a known "on"
// lets the credit limit choose between ACTIVE and HOLD.
TEST(AccountFormRules, ANewAccountWaitsForApprovalUnlessApprovalIsKnownToBeOn)
{
    EXPECT_EQ(newAccountStatus(std::nullopt, 100.0), "PENDING");  // the setting could not be read
    EXPECT_EQ(newAccountStatus(false, 100.0), "PENDING");
    EXPECT_EQ(newAccountStatus(true, 100.0), "ACTIVE");
    EXPECT_EQ(newAccountStatus(true, 0.0), "HOLD");
    // 0.004 is above zero but is 0.00 when rounded to cents, and it gives the same HOLD as no
    // limit at all.
    EXPECT_EQ(newAccountStatus(true, 0.004), "HOLD");
}

// Walks the fallbacks in order: the first code of the list, then the country code of the cart's
// restaurant, then +64.
TEST(AccountFormRules, ANewAccountsDiallingCodeIsTheStoresFirstElseTheRestaurantsCountryCode)
{
    MenuListController cart;
    RestaurentDetailModel detail;
    // The spaces are deliberate input: the code must come back trimmed, as "+61".
    detail.countryCode = QStringLiteral(" +61 ");
    cart.restaurantDetail.set(detail);
    // The cart holds +61 and the list holds it too, yet the list's first entry wins.
    EXPECT_EQ(defaultIsdCode({"+44", "+61"}, &cart), "+44");
    EXPECT_EQ(defaultIsdCode({}, &cart), "+61");
    // A null cart is a valid argument and leads straight to the last fallback, as does a cart
    // whose restaurant has no country code.
    EXPECT_EQ(defaultIsdCode({}, nullptr), "+64");
    detail.countryCode = QString();
    cart.restaurantDetail.set(detail);
    EXPECT_EQ(defaultIsdCode({}, &cart), "+64");
}

TEST(AccountViewText, MoneyNeverShowsMinusZero)
{
    // -0.004 rounds to zero at two decimals, and the minus sign has to go with it; a true negative
    // such as -5 keeps its sign, placed before the currency symbol.
    EXPECT_EQ(accountMoney(-0.004, "$"), "$0.00");
    EXPECT_EQ(accountMoney(-0.0, "$"), "$0.00");
    EXPECT_EQ(accountMoney(-5.0, "$"), "-$5.00");
    // The third decimal is rounded, not cut off: 12.345 gives 12.35.
    EXPECT_EQ(accountMoney(12.345, "€"), "€12.35");
    // A value that is not a number is shown as zero, so "nan" never reaches the screen.
    EXPECT_EQ(accountMoney(std::nan(""), "$"), "$0.00");
}

TEST(AccountViewText, InitialsOfTheFirstTwoWords)
{
    // The letters are upper-cased and the third word adds nothing.
    EXPECT_EQ(avatarInitials("harbour rowing club"), "HR");
    EXPECT_EQ(avatarInitials("  "), "?");
    EXPECT_EQ(avatarInitials("Maya"), "M");
    // The emoji takes two QChars (a surrogate pair). Taking just the first QChar of the word would
    // leave half a character, so the initial must be the whole pair.
    EXPECT_EQ(avatarInitials(QString::fromUtf8("😀 club")), QString::fromUtf8("😀C"));
}

// One row of the figures' table. `values` and `subs` run in parallel, one entry per figure in the
// order shown; a negative `used` is money paid ahead.
struct FigureCase {
    double used;
    double limit;
    double discount;
    int charges;
    QStringList values;
    QStringList subs;
};

class AccountFiguresTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(AccountFiguresTest, TheFourFigures)
{
    const FigureCase c = GetParam();
    // The row carries just these three columns, and the second row passed below is empty. That is
    // why the third figure reads "—" with "No payments yet" in every case.
    const DbRow account({{"usedLimit", c.used}, {"accountLimit", c.limit}, {"discountValue", c.discount}});
    QStringList values, subs;
    for (const Figure& f : accountFigures(account, DbRow(), c.charges, "$")) {
        values << f.value;
        subs << f.sub;
    }
    // Comparing whole lists pins the number and order of the figures as well as their texts.
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(subs, c.subs);
}

// Used -15 of 100 shows $0.00 used, a $15.00 advance and 100 + 15 = $115.00 available. Used 130 of
// 100 would leave -30, which is shown as $0.00 available. A whole discount drops its decimals
// (10%), a broken one shows two (12.50%), and only a count of 1 takes the singular "order".
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountFiguresTest,
    ::testing::Values(
        FigureCase{-15.0, 100.0, 10.0, 1, {"$0.00", "$100.00", "—", "10%"}, {"$15.00 advance", "$115.00 available", "No payments yet", "1 charged order"}},
        FigureCase{130.0, 100.0, 12.5, 3, {"$130.00", "$100.00", "—", "12.50%"}, {"", "$0.00 available", "No payments yet", "3 charged orders"}},
        FigureCase{0.0, 0.0, 0.0, 0, {"$0.00", "$0.00", "—", "0%"}, {"", "$0.00 available", "No payments yet", "0 charged orders"}}));

class AccountFormDialogTest : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        OrderSyncFixture::SetUp();
        cart.currencySymbol.set("$");
        host = std::make_unique<QWidget>();
        host->resize(1280, 720);
        host->show();
    }
    // The host goes first, while the base fixture and `cart` are still there: the forms opened
    // over it were given the cart's address.
    void TearDown() override
    {
        host.reset();
        OrderSyncFixture::TearDown();
    }
    // The form over `existing` (none: a new account).
    AccountFormDialog* openForm(QStringList* told, QString* savedId, const DbRow& existing = DbRow())
    {
        // The two callbacks keep the caller's pointers, so `told` and `savedId` must outlive any
        // call the form can still make.
        DialogRoute* route = AccountFormDialog::open(
            host.get(), existing, {"+64", "+61"}, [told](const QString& m) { told->append(m); },
            [savedId](const QString& id) { *savedId = id; }, &cart);
        // `findChild` searches the descendants and not the panel itself, so the cast covers a
        // panel that is the form. If neither fits the result is null, which the tests check before
        // using it.
        return route->panel()->findChild<AccountFormDialog*>() ? route->panel()->findChild<AccountFormDialog*>()
                                                                : qobject_cast<AccountFormDialog*>(route->panel());
    }
    MenuListController cart;  // the store's currency, as the start's cart holds it
    std::unique_ptr<QWidget> host;
};

TEST_F(AccountFormDialogTest, AWholePhoneNumberShowsInItsFieldOnEveryWindow)
{
    for (const QSize& size : {QSize(1280, 720), QSize(800, 600), QSize(400, 860)}) {
        host->resize(size);
        QStringList told;
        QString saved;
        AccountFormDialog* form = openForm(&told, &saved);
        ASSERT_NE(form, nullptr);
        // A few rounds of events let the layout settle; the widths read below mean nothing before
        // that.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        auto* phone = form->findChild<QLineEdit*>("accountPhone");
        ASSERT_NE(phone, nullptr);
        phone->setText("0412345678");
        // The text's own width fits inside the field's text area.
        const int room = phone->width() - 2 * 8 - 2;
        // The room is the field's width less 18 pixels, so a field 120 wide must hold a text of at
        // most 102. The window's size is added to the message because the loop alone would not
        // tell which one failed.
        EXPECT_GE(room, phone->fontMetrics().horizontalAdvance(phone->text())) << size.width() << "x" << size.height();
        EXPECT_LE(form->width(), size.width()) << size.width() << "x" << size.height();
        // Each round closes its own form and lets the events run, so the next size starts without
        // an old dialog on the host.
        DialogRoute::topmost(host.get())->dismiss();
        QApplication::processEvents();
    }
}

TEST_F(AccountFormDialogTest, AnUntouchedFormIsRefusedWithItsFirstMessage)
{
    QStringList told;
    QString saved;
    AccountFormDialog* form = openForm(&told, &saved);
    ASSERT_NE(form, nullptr);
    form->saveTap();
    // The refusal may arrive after `saveTap()` has returned, so the test waits for the footer's
    // text before it reads it.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return !form->footerError().isEmpty(); }));
    EXPECT_EQ(form->footerError(), "Enter the account name.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM accountTable").toInt(), 0);
}

TEST_F(AccountFormDialogTest, ALongEmojiNameIsCutToTheFieldAndTheAccountIsStoredWithItsLogEntry)
{
    QStringList told;
    QString saved;
    AccountFormDialog* form = openForm(&told, &saved);
    ASSERT_NE(form, nullptr);
    // Starting from the form's own values keeps its defaults in the fields this test does not set.
    AccountFormValues v = form->values();
    // The emoji counts as two UTF-16 units, so this is 201 units long; the 60 that are kept are
    // the emoji and 58 letters.
    v.name = QString::fromUtf8("😀") + QString(199, QLatin1Char('a'));
    v.email = "team@cafe.example";
    v.limit = "250";
    v.discount = "5";
    form->setValues(v);
    // Read before saving, because the field is gone once the dialog closes; the stored name is
    // compared with this text further down.
    const QString kept = form->findChild<QLineEdit*>("accountName")->text();
    EXPECT_EQ(kept.size(), 60);
    form->saveTap();  // the dialog closes once the account is stored
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_EQ(saved.size(), 24);
    EXPECT_EQ(scalar("SELECT name FROM accountTable WHERE localAccountId = ?", {saved}).toString(), kept);
    // The approval setting was never stored (nor its store loaded): new accounts are approved.
    EXPECT_EQ(scalar("SELECT accountStatus FROM accountTable WHERE localAccountId = ?", {saved}).toString(), "ACTIVE");
    EXPECT_EQ(scalar("SELECT Remark FROM AccountLogs WHERE LogType = 'ACCOUNT_CREATED'").toString(), "Auto-approved");
    // This PENDING is about the sync, not the approval: the same row is ACTIVE as an account.
    EXPECT_EQ(scalar("SELECT syncStatus FROM accountTable WHERE localAccountId = ?", {saved}).toString(), "PENDING");
    // No phone was typed, and the row holds no dialling code although the form was offered +64 and
    // +61.
    EXPECT_EQ(scalar("SELECT isdCode FROM accountTable WHERE localAccountId = ?", {saved}).toString(), "");
    EXPECT_GE(scalar("SELECT COUNT(*) FROM AccountLogs").toInt(), 1);
}

// A staff account the back office sent without an email keeps its name, but its email can be
// given: the form needs one to be saved.
TEST_F(AccountFormDialogTest, AnAccountWithoutAnEmailTakesOneWhenItIsEdited)
{
    // Written straight to the table, past the form's checks, since the form itself would refuse an
    // account without an email. The email lives in the `userName` column.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                                   QStringLiteral("accountTable"),
                                   DbValues({{QStringLiteral("localAccountId"), QStringLiteral("hk-acct-0002")},
                                             {QStringLiteral("accountId"), QStringLiteral("ACC-0002")},
                                             {QStringLiteral("name"), QStringLiteral("Maya Chen")},
                                             {QStringLiteral("userName"), QStringLiteral("")},
                                             {QStringLiteral("accountType"), QStringLiteral("Staff")},
                                             {QStringLiteral("accountLimit"), 200.0},
                                             {QStringLiteral("accountStatus"), QStringLiteral("ACTIVE")},
                                             {QStringLiteral("syncStatus"), QStringLiteral("SYNCED")}})))
                    .ok());
    auto stored = QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT * FROM accountTable"), {}));
    ASSERT_TRUE(stored.ok() && stored->size() == 1u);
    QStringList told;
    QString saved;
    // Passing the stored row, and not an empty one, is what makes this an edit.
    AccountFormDialog* form = openForm(&told, &saved, stored->front());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->findChild<QLineEdit*>("accountName")->isReadOnly());
    QLineEdit* email = form->findChild<QLineEdit*>("accountEmail");
    ASSERT_FALSE(email->isReadOnly());
    email->setText("maya@harbourkitchen.example");
    form->saveTap();
    // If the save is refused, the footer says why, so its text goes into the failure message.
    ASSERT_TRUE(tabrune::test::waitUntil([&] { return !saved.isEmpty(); })) << form->footerError().toStdString();
    EXPECT_EQ(scalar("SELECT userName FROM accountTable WHERE localAccountId = 'hk-acct-0002'").toString(),
              "maya@harbourkitchen.example");
    EXPECT_EQ(scalar("SELECT name FROM accountTable WHERE localAccountId = 'hk-acct-0002'").toString(), "Maya Chen");
}

}  // namespace

