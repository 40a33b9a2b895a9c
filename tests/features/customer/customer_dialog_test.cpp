// The takeaway/delivery customer dialog and its add-address dialog, driven through their
// buttons in a till window: "Checkout" refusals and what it hands back, the customer stored
// before the checks, the schedule put back when the dialog is closed without "Checkout", and an
// address saved from the add-address dialog becoming the selected one.
#include "core/network/attempt_loop.h"
#include "features/customer/customer_controller.h"
#include "features/customer/customer_dialog.h"
#include "features/customer/customer_forms.h"
#include "features/cart/cart_fakes.h"
#include "core/navigation/navigator.h"
#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"
#include "shared/ui/schedule_date_time_picker.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"
#include "support/manual_clock.h"
#include "support/navigator_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tabrune::test {
namespace {

// Puts a bare screen widget on the navigator of a 1280 by 720 till window and opens the customer
// dialogs over it, with the base fixture's cart and one customer form behind them. Tests find an
// open dialog through the topmost `DialogRoute` of that window, then press its buttons or await
// its coroutines, and read the outcome from the form, the cart, the toasts, the database or the
// handed-back values. The dialogs run as coroutines nobody awaits, so a test waits for a condition
// before it checks what a dialog leaves behind.
class CustomerDialogTest : public CartFixture {
protected:
    // The base fixture must be up and the sign-in done before the form is touched.
    // `navigatorWindow` fills in `navigator`, so the screen can be pushed only after that call,
    // and `Dimen` is reset last, once the window has the size the tests start from.
    void SetUp() override
    {
        CartFixture::SetUp();
        signInFully();
        form = &customers;
        form->clearAll();
        // A known dialling code to start from; `openDialog` asks for it not to be reset, so it is
        // set after `clearAll()`.
        form->selectedIsdCode.set(QStringLiteral("+64"));
        window = tabrune::test::navigatorWindow(navigator);
        screen = new QWidget;
        navigator->push(screen, QStringLiteral("MenuScreen"));
        window->resize(1280, 720);
        window->show();
        Dimen::resetForTests();
    }
    // The window goes first, while the controllers and the hand-back fields still exist, because a
    // dialog left open finishes at that moment and writes into them. `processEvents()` alone does
    // not carry out `deleteLater()` when no event loop is running, hence the explicit sending of
    // the deferred deletes before the base fixture is taken down.
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        Dimen::resetForTests();
        CartFixture::TearDown();
    }
    // Looks in the test's window and in the window `ToastHost` itself reports, so a check does not
    // depend on which of the two carries the message.
    bool toastShown(const QString& text) const
    {
        return ToastHost::visibleToasts(window.get()).contains(text) || ToastHost::visibleToasts(ToastHost::window()).contains(text);
    }
    // Starts the dialog, lets the posted events run and returns its panel, or null when no route
    // opened or the top one holds no such panel; callers assert on that before using it. The
    // pointers handed in are written when the dialog ends, which can be long after this call, so
    // what they point to must live until then.
    TakeawayDeliveryPanel* openDialog(bool delivery, QString* handedType, QString* handedMobile, bool* done)
    {
        CustomerDialogRequest request;
        request.delivery = delivery;
        request.resetCountryCode = false;
        // The lambda captures nothing and takes everything as parameters on purpose: parameters
        // are copied into the coroutine's frame, while captures would die with the lambda object
        // when `openDialog` returns, with the dialog still waiting.
        auto show = [](QWidget* at, MenuListController* c, CustomerController* f, CustomerDialogRequest r, QString* type,
                       QString* mobile, bool* finished) -> QCoro::Task<> {
            *finished = co_await showTakeawayDeliveryDialog(at, *c, *f, r, [type, mobile](QString t, QString m) {
                *type = t;
                *mobile = m;
                return noStep();
            });
        };
        // A QCoro task starts running at once and goes on after its `Task` object is dropped, so
        // the dialog stays open when `running` goes out of scope. `*done` takes the dialog's own
        // answer, so false means either that it has not ended or that it ended without a checkout.
        auto running = show(screen, cart, form, request, handedType, handedMobile, done);
        Q_UNUSED(running);
        QCoreApplication::processEvents();
        DialogRoute* route = DialogRoute::topmost(window.get());
        return route ? route->findChild<TakeawayDeliveryPanel*>() : nullptr;
    }
    // A step that is finished at once, for the hand-back callback, which has to return a task
    // although the tests have nothing to wait for there.
    static QCoro::Task<> noStep() { co_return; }
    // The add-address dialog on top of the window, none while it is not open.
    AddAddressPanel* addressDialog() const
    {
        // Null also when the top route holds another panel, such as the delivery dialog
        // underneath. The same call therefore serves to wait for the add-address dialog to open
        // and to wait for it to close.
        DialogRoute* top = DialogRoute::topmost(window.get());
        return top ? top->findChild<AddAddressPanel*>() : nullptr;
    }

    CustomerController customers;  // the order's customer form, as the start builds it
    // Points at `customers`, so the tests and the dialogs work on the same form.
    CustomerController* form = nullptr;
    // What the dialog hands back: kept by the fixture, since a dialog a test leaves open answers
    // only when the window closes in TearDown, after the test's own locals are gone.
    QString handedType;
    QString handedMobile;
    bool dialogDone = false;
    // Owns the widgets the tests look at. `TearDown` empties it by hand rather than leaving it to
    // the destructor, which would run after the base fixture is taken down.
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    // The page under the dialogs: it is passed as the widget they open from, and the snack bars
    // are looked up on it.
    QWidget* screen = nullptr;
};

TEST_F(CustomerDialogTest, AnEmptyTakeawayChecksOutAtOnceAndStoresNoCustomer)
{
    QString& type = handedType;
    QString& mobile = handedMobile;
    // Seeded with a text the dialog would not hand back, so the empty number expected below proves
    // that the callback ran and overwrote it.
    mobile = QStringLiteral("unset");
    bool& done = dialogDone;
    TakeawayDeliveryPanel* panel = openDialog(false, &type, &mobile, &done);
    ASSERT_NE(panel, nullptr);
    // `waitFor` spins an event loop until `checkout()` has answered. The dialog's own coroutine
    // may resume a little later, so `done` is waited for separately before the handed values are
    // read.
    EXPECT_TRUE(QCoro::waitFor(panel->checkout()));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(type, QStringLiteral("TakeAway"));
    EXPECT_EQ(mobile, QString());
    // The table must be empty, not just lack this number: a takeaway without a number leaves no
    // blank customer behind.
    auto stored = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("CustomerDetails")));
    ASSERT_TRUE(stored.ok());
    EXPECT_TRUE(stored->empty());
}

TEST_F(CustomerDialogTest, ADeliveryIsRefusedStepByStepAndTheCustomerIsStoredBeforeTheChecks)
{
    QString& type = handedType;
    QString& mobile = handedMobile;
    bool& done = dialogDone;
    TakeawayDeliveryPanel* panel = openDialog(true, &type, &mobile, &done);
    ASSERT_NE(panel, nullptr);
    // First refusal: with nothing typed the number is what is missing. The dialog stays open, so
    // the same panel can be tried again below.
    EXPECT_FALSE(QCoro::waitFor(panel->checkout()));
    EXPECT_TRUE(toastShown(QStringLiteral("Please enter number")));

    form->mobileField.setText(QStringLiteral("0211234567"));
    form->nameField.setText(QStringLiteral("Mereana"));
    // Second refusal: number and name are there, the address is not. `done` staying false shows
    // that a refusal does not end the dialog.
    EXPECT_FALSE(QCoro::waitFor(panel->checkout()));
    EXPECT_TRUE(toastShown(QStringLiteral("Please add address")));
    EXPECT_FALSE(done);
    auto stored = QCoro::waitFor(DatabaseHelper::instance().query(QStringLiteral("CustomerDetails")));
    ASSERT_TRUE(stored.ok());
    // Exactly one row: the refused attempt without a number stored nothing, and the one refused
    // for its address did store the customer typed so far.
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().value(QStringLiteral("mobile")).toString(), QStringLiteral("0211234567"));

    // The number field of a delivery takes digits only, at most 15.
    panel->numberField()->clear();
    // Typed key by key so that the field's input rules apply, which `setText` on the form's field
    // would not exercise. The letter is dropped, leaving 19 digits, and the last four are cut off:
    // 0211234567890123456 becomes 021123456789012.
    QTest::keyClicks(panel->numberField(), QStringLiteral("02a11234567890123456"));
    EXPECT_EQ(panel->numberField()->text(), QStringLiteral("021123456789012"));
}

TEST_F(CustomerDialogTest, ClosingWithoutCheckoutPutsTheScheduleBack)
{
    const QDateTime before(QDate(2026, 12, 20), QTime(18, 0));
    // Both halves of the schedule, the cart's value and the form's text, are set before the dialog
    // opens, since what it puts back is the state it found on opening.
    cart->scheduleDateTime.set(before);
    form->dateTimeField.setText(QStringLiteral("20 Dec 2026, 6:00 PM"));
    QString& type = handedType;
    QString& mobile = handedMobile;
    bool& done = dialogDone;
    TakeawayDeliveryPanel* panel = openDialog(false, &type, &mobile, &done);
    ASSERT_NE(panel, nullptr);
    // Stands for a new choice made while the dialog is open. Cart and form are changed together,
    // so the checks at the end can tell whether both were put back.
    cart->scheduleDateTime.set(QDateTime(QDate(2026, 12, 21), QTime(12, 30)));
    form->dateTimeField.setText(QStringLiteral("21 Dec 2026, 12:30 PM"));
    // Takes the dialog away without going through `checkout()`, as closing it does.
    ASSERT_TRUE(DialogRoute::popTop(window.get()));
    // The route can disappear through a deferred delete, which the events a wait processes may not
    // carry out, so each round sends those deletes itself.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return DialogRoute::topmost(window.get()) == nullptr;
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(done);
    EXPECT_EQ(cart->scheduleDateTime.get(), std::optional<QDateTime>(before));
    EXPECT_EQ(form->dateTimeField.text(), QStringLiteral("20 Dec 2026, 6:00 PM"));
}

TEST_F(CustomerDialogTest, ATapOnTheDateTimeFieldChoosesTheTimeAndThePhoneConfirmsIt)
{
    // Fixes "now" at 2:00 PM local time on 19 December 2026, so the time the picker proposes, and
    // with it every text expected below, is the same on each run.
    ManualClock clock(QDateTime(QDate(2026, 12, 19), QTime(14, 0)).toMSecsSinceEpoch());
    clock.install();
    RestaurentDetailModel detail = cart->restaurantDetail.get();
    // Scheduling is turned on in the restaurant's details before the dialog opens, as the test
    // needs a field that leads to the picker.
    detail.scheduleOrder = true;
    cart->restaurantDetail.set(detail);
    const struct {
        QSize window;
        bool phone;
    } layouts[] = {{{1280, 720}, false}, {{400, 720}, true}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.phone ? "phone" : "till");
        window->resize(layout.window);
        Dimen::resetForTests();
        // Clears what the till pass chose. Otherwise the wait for 2:05 PM could be met by the old
        // value before the phone's picker had done anything.
        cart->scheduleDateTime.set(std::nullopt);
        form->dateTimeField.clear();
        QString& type = handedType;
        QString& mobile = handedMobile;
        bool& done = dialogDone;
        TakeawayDeliveryPanel* panel = openDialog(true, &type, &mobile, &done);
        ASSERT_NE(panel, nullptr);
        auto* when = panel->findChild<QLineEdit*>(QStringLiteral("customerDateTime"));
        ASSERT_NE(when, nullptr);
        // The field takes no typing; a time reaches it through the picker, which keeps its text
        // and the cart's value in step.
        EXPECT_TRUE(when->isReadOnly());
        QTest::mouseClick(when, Qt::LeftButton);
        QCoreApplication::processEvents();
        DialogRoute* top = DialogRoute::topmost(window.get());
        auto* picker = top ? top->findChild<ScheduleDateTimePicker*>() : nullptr;
        ASSERT_NE(picker, nullptr) << "a tap on the field opens the date and time choice";
        // One press moves the minutes by five, not by one: the clock says 14:00 and the time
        // confirmed is 14:05.
        QTest::mouseClick(picker->findChild<QAbstractButton*>(QStringLiteral("minuteUp")), Qt::LeftButton);
        QTest::mouseClick(picker->findChild<QAbstractButton*>(QStringLiteral("pickerConfirm")), Qt::LeftButton);
        const QDateTime chosen(QDate(2026, 12, 19), QTime(14, 5));
        ASSERT_TRUE(waitUntil([&] { return cart->scheduleDateTime.get() == std::optional<QDateTime>(chosen); }));
        EXPECT_EQ(form->dateTimeField.text(), QStringLiteral("19 Dec 2026, 2:05 PM"));
        // Compares two truths instead of expecting the message outright: the snack bar must be
        // there on the phone and must be absent on the till.
        EXPECT_EQ(ToastHost::visibleSnackBars(screen).contains(QStringLiteral("Selected: 2026-12-19 14:05:00.000")), layout.phone);
        // Cleared along with the dialog, so the message does not outlast the layout it belongs to.
        Utils::hideCurrentSnackBar(screen);
        ASSERT_TRUE(DialogRoute::popTop(window.get()));
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return DialogRoute::topmost(window.get()) == nullptr;
        }));
    }
}

// A whole ten-digit number shows in its field beside the dialling code and "Search", on a phone
// as on the till, for a takeaway and for a delivery.
TEST_F(CustomerDialogTest, AWholeTenDigitNumberShowsInItsFieldOnEveryWindow)
{
    // Four dialogs are opened in turn, two window sizes by two order kinds. Each one must be gone
    // before the next opens, or the topmost route could still be the old one.
    for (const QSize size : {QSize(1280, 720), QSize(400, 860)}) {
        for (const bool delivery : {false, true}) {
            // Packs both loop variables into one number for the failure text: 12800 is the till
            // with a takeaway, 4001 the phone with a delivery.
            SCOPED_TRACE(size.width() * 10 + int(delivery));
            window->resize(size);
            Dimen::resetForTests();
            form->mobileField.setText(QStringLiteral("0412345678"));
            TakeawayDeliveryPanel* panel = openDialog(delivery, &handedType, &handedMobile, &dialogDone);
            ASSERT_NE(panel, nullptr);
            // Several rounds, because handling one layout event can post another; the widths
            // measured below count only once the layout has settled.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            auto* number = panel->findChild<QLineEdit*>(QStringLiteral("customerNumber"));
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->text(), QStringLiteral("0412345678"));
            // Asks the style for the text area in the way a line edit does. `initFrom` fills in
            // the general state but not the frame's line width, so that is set by hand; without it
            // the area could come out wider than the one really drawn in.
            QStyleOptionFrame frame;
            frame.initFrom(number);
            frame.rect = number->rect();
            frame.lineWidth = number->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, number);
            const QRect contents = number->style()->subElementRect(QStyle::SE_LineEditContents, &frame, number);
            // The margin takes 2 pixels on each side, so a content area 100 pixels wide leaves 96
            // for the text. The number's width in the field's own font must fit into that.
            const int room = contents.width() - 2 * 2;  // the field's own margin on each side
            EXPECT_GE(room, number->fontMetrics().horizontalAdvance(number->text()));
            auto* search = panel->findChild<QPushButton*>(QStringLiteral("customerSearch"));
            ASSERT_NE(search, nullptr);
            // A button narrower than its size hint would cut its label, so the number must not get
            // its room at the cost of "Search".
            EXPECT_GE(search->width(), search->sizeHint().width());
            ASSERT_TRUE(DialogRoute::popTop(window.get()));
            ASSERT_TRUE(waitUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return DialogRoute::topmost(window.get()) == nullptr;
            }));
        }
    }
}

// Each saved address shows the picture of its type: home, office (or work), else the three dots.
TEST_F(CustomerDialogTest, TheAddressListShowsThePictureOfEachAddressType)
{
    // The letter case differs between the entries on purpose, and the last two cover a type nobody
    // knows and no type at all.
    const struct {
        const char* type;
        const char* picture;
    } cases[] = {{"home", "homeIcon.svg"}, {"OFFICE", "officeIcon.svg"}, {"Work", "officeIcon.svg"},
                 {"boat", "3dots.svg"},    {"", "3dots.svg"}};
    QList<records::customer::AddressModel> list;
    for (const auto& c : cases) {
        // Checks the choice of the file name by itself; the rows of the open dialog are checked
        // further down, so a failure shows which of the two steps went wrong.
        EXPECT_EQ(addressIcon(QString::fromLatin1(c.type)), QString::fromLatin1(c.picture)) << c.type;
        records::customer::AddressModel a;
        // The list's size before the entry is added numbers it, so the first address is `a0` at "1
        // Quay St" and the fifth is `a4` at "5 Quay St".
        a.uuid = QStringLiteral("a%1").arg(list.size());
        a.addressLine1 = QStringLiteral("%1 Quay St").arg(list.size() + 1);
        // For the empty case the type is left unset instead of being set to an empty text, so the
        // list also meets an address that has no type.
        if (*c.type)
            a.addressType = QString::fromLatin1(c.type);
        list << a;
    }
    form->addressList.set(list);
    TakeawayDeliveryPanel* panel = openDialog(true, &handedType, &handedMobile, &dialogDone);
    ASSERT_NE(panel, nullptr);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // rows of earlier rebuilds
    QList<QImage> shown;
    // `findChildren` answers in the order of the widget tree, so the pictures line up with `cases`
    // as long as the rows are created in list order.
    for (QWidget* row : panel->findChildren<QWidget*>(QStringLiteral("addressEntry"))) {
        auto* picture = row->findChild<QLabel*>(QStringLiteral("addressTypeIcon"));
        ASSERT_NE(picture, nullptr);
        ASSERT_FALSE(picture->pixmap().isNull());
        // Turned into images because those compare by their pixels; that lets two rows with
        // separately made pixmaps count as showing the same picture.
        shown << picture->pixmap().toImage();
    }
    ASSERT_EQ(shown.size(), 5);
    EXPECT_NE(shown[0], shown[1]);  // home and office differ
    EXPECT_EQ(shown[1], shown[2]);  // office and work are one picture
    EXPECT_NE(shown[1], shown[3]);
    EXPECT_EQ(shown[3], shown[4]);  // an unknown type and none are "other"
}

TEST_F(CustomerDialogTest, AnAddressSavedInTheAddAddressDialogIsListedAndSelected)
{
    form->mobileField.setText(QStringLiteral("0217654321"));
    form->nameField.setText(QStringLiteral("Tama"));
    // The customer is stored first, so that `foundCustomer` is set and the new address has someone
    // to belong to; here the add-address dialog is opened directly, not through "Add".
    ASSERT_TRUE(QCoro::waitFor(form->saveTypedCustomer()).ok());
    ASSERT_TRUE(form->foundCustomer.get());
    bool saved = false;
    // Takes its pointers as parameters for the same reason as the lambda in `openDialog`: the
    // coroutine outlives the statement that starts it.
    auto show = [](QWidget* at, CustomerController* f, bool* result) -> QCoro::Task<> {
        *result = co_await showAddAddressDialog(at, *f);
    };
    auto running = show(screen, form, &saved);
    Q_UNUSED(running);
    QCoreApplication::processEvents();
    DialogRoute* route = DialogRoute::topmost(window.get());
    ASSERT_NE(route, nullptr);
    auto* panel = route->findChild<AddAddressPanel*>();
    ASSERT_NE(panel, nullptr);
    form->addressLine1Field.setText(QStringLiteral("3 Quay St"));
    // The street alone is not enough. The refusal names the country and leaves the dialog open, so
    // the same panel saves once the remaining fields are filled.
    EXPECT_FALSE(QCoro::waitFor(panel->save()));
    EXPECT_TRUE(toastShown(QStringLiteral("Enter country")));
    form->countryField.setText(QStringLiteral("New Zealand"));
    form->stateField.setText(QStringLiteral("Auckland"));
    form->cityField.setText(QStringLiteral("Auckland"));
    form->pinCodeField.setText(QStringLiteral("1010"));
    EXPECT_TRUE(QCoro::waitFor(panel->save()));
    // The panel's answer and the dialog's answer are two things: `save()` has returned true, and
    // the dialog then has to close and report true to whoever opened it.
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    ASSERT_TRUE(form->selectedAddress.get());
    EXPECT_EQ(form->selectedAddress.get()->addressLine1, QStringLiteral("3 Quay St"));
    EXPECT_EQ(form->addressList.get().size(), 1);
}

// "Add" in a delivery's address list opens the add-address dialog; what was typed there survives
// leaving and reopening it, and leaving puts the list and the choice back; saving says so, empties
// the form but for the type text, and the new address is listed and chosen.
TEST_F(CustomerDialogTest, TheAddressFormKeepsWhatWasTypedUntilASavedAddressIsReadBackChosen)
{
    QString type, mobile;
    bool done = false;
    TakeawayDeliveryPanel* panel = openDialog(true, &type, &mobile, &done);
    ASSERT_NE(panel, nullptr);
    form->mobileField.setText(QStringLiteral("0217654322"));
    form->nameField.setText(QStringLiteral("Rua"));
    auto* add = panel->findChild<QPushButton*>(QStringLiteral("addAddress"));
    ASSERT_NE(add, nullptr);
    // The customer has been typed but not stored by the test, so everything needed before the
    // address dialog can open has to follow from this one click.
    add->click();
    ASSERT_TRUE(waitUntil([&] { return addressDialog() != nullptr; }));
    form->addressLine1Field.setText(QStringLiteral("3 Quay St"));
    form->addressLine2Field.setText(QStringLiteral("Level 2"));
    // Leaves the dialog without saving; the typed lines are not taken from the form, which the
    // reopened dialog shows below.
    DialogRoute::topmost(window.get())->dismiss();
    ASSERT_TRUE(waitUntil([&] { return addressDialog() == nullptr; }));
    // Nothing was saved, so the list is as empty as it was before "Add".
    EXPECT_TRUE(form->addressList.get().isEmpty());

    add->click();
    ASSERT_TRUE(waitUntil([&] { return addressDialog() != nullptr; }));
    EXPECT_EQ(form->addressLine1Field.text(), QStringLiteral("3 Quay St"));
    EXPECT_EQ(form->addressLine2Field.text(), QStringLiteral("Level 2"));
    // A type of the user's own takes two values, the choice "Other" and its text. They part ways
    // after the save: the choice goes back to "Home" while the text "Bach" stays.
    form->addressType.set(QStringLiteral("Other"));
    form->otherTypeField.setText(QStringLiteral("Bach"));
    form->countryField.setText(QStringLiteral("New Zealand"));
    form->stateField.setText(QStringLiteral("Auckland"));
    form->cityField.setText(QStringLiteral("Auckland"));
    form->pinCodeField.setText(QStringLiteral("1010"));
    addressDialog()->findChild<QPushButton*>(QStringLiteral("saveAddress"))->click();
    // Checked before waiting for the dialog to close, because a toast is shown for a limited time.
    EXPECT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Customer address inserted successfully")); }));
    ASSERT_TRUE(waitUntil([&] { return addressDialog() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return form->addressList.get().size() == 1; }));
    ASSERT_TRUE(form->selectedAddress.get());
    EXPECT_EQ(form->selectedAddress.get()->addressLine1, QStringLiteral("3 Quay St"));
    // A non-empty id shows that the chosen address is a stored one, not just the text typed into
    // the form.
    EXPECT_FALSE(form->selectedAddress.get()->uuid.value_or(QString()).isEmpty());
    EXPECT_TRUE(form->addressLine1Field.text().isEmpty());
    EXPECT_TRUE(form->addressLine2Field.text().isEmpty());
    EXPECT_EQ(form->addressType.get(), QStringLiteral("Home"));
    EXPECT_EQ(form->otherTypeField.text(), QStringLiteral("Bach"));
}

// A customer the back office does not know yet (its look-up answers with no customer) keeps its
// name and its new address, chosen, once the address is saved: on the till, which reads nothing
// again, and on the phone, which reads the customer again after the save.
TEST_F(CustomerDialogTest, ANewAddressOfACustomerTheBackOfficeDoesNotKnowYetStaysChosenWithTheName)
{
    backOffice.server().setFallback(BackOfficeStandIn::envelope(nullptr));
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        form->clearAll();
        window->resize(phone ? 400 : 1280, phone ? 800 : 720);
        QCoreApplication::processEvents();
        TakeawayDeliveryPanel* panel = openDialog(true, &handedType, &handedMobile, &dialogDone);
        ASSERT_NE(panel, nullptr);
        // Each pass has its own number, so the second one cannot meet the customer that the first
        // one stored.
        form->mobileField.setText(phone ? QStringLiteral("0217654325") : QStringLiteral("0217654326"));
        form->nameField.setText(QStringLiteral("Hemi"));
        panel->findChild<QPushButton*>(QStringLiteral("addAddress"))->click();
        ASSERT_TRUE(waitUntil([&] { return addressDialog() != nullptr; }));
        form->addressLine1Field.setText(QStringLiteral("7 Tide Rd"));
        form->countryField.setText(QStringLiteral("New Zealand"));
        form->stateField.setText(QStringLiteral("Northland"));
        form->cityField.setText(QStringLiteral("Paihia"));
        form->pinCodeField.setText(QStringLiteral("0200"));
        // Counted just before the save, so that requests made earlier, while the dialogs opened,
        // are not taken for the new look-up.
        const qsizetype asked = backOffice.server().requests().size();
        addressDialog()->findChild<QPushButton*>(QStringLiteral("saveAddress"))->click();
        ASSERT_TRUE(waitUntil([&] { return addressDialog() == nullptr; }));
        if (phone) {
            ASSERT_TRUE(waitUntil([&] { return backOffice.server().requests().size() > asked; })) << "read again";
        }
        // An answer still under way could change the form after the checks, so they wait until no
        // attempt is running.
        ASSERT_TRUE(waitUntil([] { return AttemptLoop::running() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(form->nameField.text(), QStringLiteral("Hemi"));
        ASSERT_EQ(form->addressList.get().size(), 1);
        EXPECT_EQ(form->addressList.get().front().addressLine1, QStringLiteral("7 Tide Rd"));
        ASSERT_TRUE(form->selectedAddress.get());
        EXPECT_EQ(form->selectedAddress.get()->addressLine1, QStringLiteral("7 Tide Rd"));
        // Pops until there is nothing left to pop, handling events in between, so the next layout
        // starts from the bare screen.
        while (DialogRoute::popTop(window.get()))
            QCoreApplication::processEvents();
    }
}

// A new customer is stored on this till only: the back office answers its number without a
// customer. Saving an address keeps the name and instruction typed and lists the address chosen;
// a tap anywhere on another address's tile chooses that one.
TEST_F(CustomerDialogTest, AnAddressSavedForACustomerTheBackOfficeDoesNotKnowYetStaysListedAndChosen)
{
    // "No customer" comes here as an empty object, while the test before this one answers with
    // null; both forms must leave what was typed alone.
    backOffice.server().setFallback(BackOfficeStandIn::envelope(nlohmann::ordered_json::object()));
    QString type, mobile;
    bool done = false;
    TakeawayDeliveryPanel* panel = openDialog(true, &type, &mobile, &done);
    ASSERT_NE(panel, nullptr);
    form->mobileField.setText(QStringLiteral("0217654329"));
    form->nameField.setText(QStringLiteral("Cara"));
    form->instructionField.setText(QStringLiteral("Ring the bell"));
    auto* add = panel->findChild<QPushButton*>(QStringLiteral("addAddress"));
    ASSERT_NE(add, nullptr);
    // Doubles as the expected length of the list: one address after the first round, two after the
    // second.
    int saves = 0;
    for (const char* line : {"5 Quay St", "9 Queen St"}) {
        ++saves;
        add->click();
        ASSERT_TRUE(waitUntil([&] { return addressDialog() != nullptr; }));
        form->addressLine1Field.setText(QString::fromLatin1(line));
        form->countryField.setText(QStringLiteral("New Zealand"));
        form->stateField.setText(QStringLiteral("Auckland"));
        form->cityField.setText(QStringLiteral("Auckland"));
        form->pinCodeField.setText(QStringLiteral("1010"));
        addressDialog()->findChild<QPushButton*>(QStringLiteral("saveAddress"))->click();
        ASSERT_TRUE(waitUntil([&] { return addressDialog() == nullptr; }));
        // All conditions are waited for together, since the list, the choice and the name can each
        // settle at a different moment. On a timeout the message gives the street and the list's
        // length.
        ASSERT_TRUE(waitUntil([&] {
            return AttemptLoop::running() == 0 && form->addressList.get().size() == saves &&
                   form->selectedAddress.get() && form->selectedAddress.get()->addressLine1 == QString::fromLatin1(line) &&
                   form->nameField.text() == QLatin1String("Cara");
        })) << line << " " << form->addressList.get().size();
    }
    EXPECT_EQ(form->addressList.get().size(), 2);
    EXPECT_EQ(form->nameField.text(), QStringLiteral("Cara"));
    EXPECT_EQ(form->instructionField.text(), QStringLiteral("Ring the bell"));
    ASSERT_TRUE(form->foundCustomer.get());
    EXPECT_FALSE(form->foundCustomer.get()->uuid.value_or(QString()).isEmpty());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // rows of earlier rebuilds
    QWidget* first = nullptr;
    QPoint onText;
    // Finds the tile by the street it shows, and keeps the middle of that label as the point to
    // press. A label's geometry is relative to its parent, so the point suits the row while the
    // label sits directly in it.
    for (QWidget* row : panel->findChildren<QWidget*>(QStringLiteral("addressEntry")))
        for (QLabel* words : row->findChildren<QLabel*>())
            if (words->text().contains(QLatin1String("5 Quay St"))) {
                first = row;
                onText = words->geometry().center();
            }
    ASSERT_NE(first, nullptr);
    // The address saved last, "9 Queen St", is the chosen one up to here, so the tap has to change
    // the choice for the check to pass.
    QTest::mouseClick(first, Qt::LeftButton, {}, onText);  // on the address text, not the radio button
    ASSERT_TRUE(form->selectedAddress.get());
    EXPECT_EQ(form->selectedAddress.get()->addressLine1, QStringLiteral("5 Quay St"));
}

// On the phone "Add" looks the till's position up meanwhile: the latitude and longitude go into
// the form, and a place named after the address dialog opened fills its country, state and city.
// The till's own layout asks nothing.
TEST_F(CustomerDialogTest, ThePhoneLooksThePositionUpForANewAddress)
{
    const QString channel = QString::fromLatin1(channels::kGeolocation);
    for (const bool phone : {true, false}) {
        SCOPED_TRACE(phone ? "phone" : "till");
        QStringList calls;
        // Holds back the answer to the place look-up so that the test can give it at a moment of
        // its choosing, after the dialog has opened.
        engine::ReplyFn placeLater;
        // The handler refers to locals of this pass, so it has to be removed before the pass ends;
        // the next one installs its own.
        PlatformChannels::instance().setMethodHandler(channel, [&](const QString& method, const QVariant&, engine::ReplyFn reply) {
            calls << method;
            if (method == QLatin1String("isLocationServiceEnabled"))
                return reply(engine::ChannelReply::success(true));
            if (method == QLatin1String("checkPermission"))
                return reply(engine::ChannelReply::success(QStringLiteral("whileInUse")));
            if (method == QLatin1String("getCurrentPosition"))
                return reply(engine::ChannelReply::success(
                    QVariantMap{{QStringLiteral("latitude"), -36.8485}, {QStringLiteral("longitude"), 174.7633}}));
            if (method == QLatin1String("placemarkFromCoordinates")) {
                placeLater = std::move(reply);
                return;
            }
            // Any other call is answered too, so that nothing waits for a reply that does not
            // come.
            reply(engine::ChannelReply::notImplemented());
        });
        form->clearAll();
        // The position is emptied separately from the form, so that a value found afterwards comes
        // from this pass.
        form->latitude.set(QString());
        form->longitude.set(QString());
        window->resize(phone ? 400 : 1280, phone ? 800 : 720);
        QCoreApplication::processEvents();
        QString type, mobile;
        bool done = false;
        TakeawayDeliveryPanel* panel = openDialog(true, &type, &mobile, &done);
        ASSERT_NE(panel, nullptr);
        form->mobileField.setText(phone ? QStringLiteral("0217654323") : QStringLiteral("0217654324"));
        form->nameField.setText(QStringLiteral("Mere"));
        panel->findChild<QPushButton*>(QStringLiteral("addAddress"))->click();
        ASSERT_TRUE(waitUntil([&] { return addressDialog() != nullptr; }));
        if (!phone) {
            // No call at all is expected on the till, not even the question whether location is
            // switched on.
            EXPECT_TRUE(calls.isEmpty());
            EXPECT_TRUE(form->latitude.get().isEmpty());
        } else {
            // The coordinates are already in the form while the place's name is still outstanding:
            // the dialog does not wait for the name.
            EXPECT_EQ(form->latitude.get(), QStringLiteral("-36.8485"));
            EXPECT_EQ(form->longitude.get(), QStringLiteral("174.7633"));
            ASSERT_TRUE(placeLater);
            // The answer is a list with one place that has a country and an area but no city, so
            // it fills two fields and leaves the third as it was.
            placeLater(engine::ChannelReply::success(QVariantList{QVariantMap{{QStringLiteral("country"), QStringLiteral("New Zealand")},
                                                                              {QStringLiteral("administrativeArea"), QStringLiteral("Auckland")}}}));
            ASSERT_TRUE(waitUntil([&] { return !form->countryField.text().isEmpty(); }));
            EXPECT_EQ(form->countryField.text(), QStringLiteral("New Zealand"));
            EXPECT_EQ(form->stateField.text(), QStringLiteral("Auckland"));
            EXPECT_TRUE(form->cityField.text().isEmpty()) << "a part the place lacks stays empty";
        }
        while (DialogRoute::popTop(window.get()))
            QCoreApplication::processEvents();
        PlatformChannels::instance().removeMethodHandler(channel);
    }
}

}  // namespace
}  // namespace tabrune::test

namespace tabrune::test {
namespace {

// The history's row and item texts: placeholders for what is missing, one decimal at least for a
// quantity, two for money, only titled customizations.
TEST(PastOrderTexts, RowsAndItemsReadAsTheHistoryShowsThem)
{
    // An order with nothing set: missing texts and the missing date become "-", while a missing
    // total still reads as an amount, "$0.00".
    CustomerOrderModel bare;
    EXPECT_EQ(pastOrderCells(bare, QStringLiteral("$")),
              (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("$0.00"), QStringLiteral("-")}));
    CustomerOrderModel full;
    full.orderId = QStringLiteral("HK-1042");
    full.pointOfSell = QStringLiteral("POS");
    full.orderType = QStringLiteral("HomeDelivery");
    full.orderTotal = 57;
    full.createdAtTimeStamp = 1765000000000;
    const QStringList cells = pastOrderCells(full, QStringLiteral("$"));
    EXPECT_EQ(cells.mid(0, 4), (QStringList{QStringLiteral("HK-1042"), QStringLiteral("POS"), QStringLiteral("HomeDelivery"),
                                            QStringLiteral("$57.00")}));
    // The day and hour shown depend on the zone of the machine, so only the shape is checked, for
    // instance "20 Dec 2026, 6:00 PM".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2} [A-Z][a-z]{2} \\d{4}, \\d{1,2}:\\d{2} (AM|PM)$")).match(cells[4]).hasMatch())
        << cells[4].toStdString();

    auto customization = [](const char* title) {
        records::customer::Customization c;
        c.itemCustomizationTitle = QString::fromUtf8(title);
        return c;
    };
    // The price is the item's total and is not multiplied again: three burgers at 48 read
    // "$48.00". Fries lose the customization without a title, Burger without any gets no brackets,
    // and Cola without a sequence number keeps the space that would follow it.
    const struct {
        std::optional<qint64> sequence;
        const char* title;
        double quantity;
        double price;
        QList<records::customer::Customization> options;
        QStringList shown;
    } items[] = {
        {1, "Burger", 3, 48, {}, {QStringLiteral("1 Burger"), QStringLiteral("\u00D73.0"), QStringLiteral("$48.00")}},
        {2, "Fries", 1.5, 9.5, {customization("Salt"), customization("")},
         {QStringLiteral("2 Fries (Salt)"), QStringLiteral("\u00D71.5"), QStringLiteral("$9.50")}},
        {std::nullopt, "Cola", 0, 0, {customization("Ice"), customization("Lemon")},
         {QStringLiteral(" Cola (Ice, Lemon)"), QStringLiteral("\u00D70.0"), QStringLiteral("$0.00")}},
    };
    for (const auto& c : items) {
        records::customer::Item item;
        item.sequenceNumber = c.sequence;
        item.itemTitle = QString::fromUtf8(c.title);
        item.quantity = c.quantity;
        item.itemTotalPrice = c.price;
        item.customizations = records::List<records::customer::Customization>(std::vector<records::customer::Customization>(c.options.begin(), c.options.end()));
        EXPECT_EQ(pastItemCells(item, QStringLiteral("$")), c.shown) << c.title;
    }
}

TEST_F(CustomerDialogTest, TheHistoryUnfoldsItemsInRedUntilTheMenuIsFoundToHoldThem)
{
    // Puts just one of the two items on the menu, by the id that `kept` carries; `gone` has no row
    // to be found by.
    ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().execute(QStringLiteral("INSERT INTO itemTable (uuid) VALUES ('on-menu')"), {})).ok());
    CustomerOrderModel past;
    past.orderId = QStringLiteral("HK-1");
    past.orderTotal = 12;
    records::customer::Item kept;
    kept.itemId = QStringLiteral("on-menu");
    kept.itemTitle = QStringLiteral("Kept");
    records::customer::Item gone;
    gone.itemId = QStringLiteral("off-menu");
    gone.itemTitle = QStringLiteral("Gone");
    past.items = records::List<records::customer::Item>({kept, gone});
    form->orderList.set({past});
    TakeawayDeliveryPanel* panel = openDialog(false, &handedType, &handedMobile, &dialogDone);
    ASSERT_NE(panel, nullptr);
    QStringList headings;
    for (auto* l : panel->findChildren<QLabel*>(QStringLiteral("historyHeading")))
        headings << l->text();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Order\n ID"), QStringLiteral("App Type"), QStringLiteral("Order Type"),
                                     QStringLiteral("Order Total"), QStringLiteral("Date")}));
    auto* row = panel->findChild<QWidget*>(QStringLiteral("pastOrder"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(panel->findChildren<QLabel*>(QStringLiteral("pastItemCell")).isEmpty());
    // Pressed 5 pixels from the right edge, away from the tick box, so that the tap counts as one
    // on the row itself.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, 5));
    QCoreApplication::processEvents();
    // No selected order and a selected order without an id both count as nothing ticked.
    EXPECT_TRUE(!form->selectedOrder.get() || form->selectedOrder.get()->orderId.value_or(QString()).isEmpty())
        << "unfolding does not tick";
    EXPECT_FALSE(panel->findChild<QCheckBox*>(QStringLiteral("pastOrderTick"))->isChecked());
    // Reads the colour from the cell's style sheet. "black" stands for any style without the red,
    // and "none" for a title that is not shown, so a folded order cannot pass for a black one.
    auto colourOf = [&](const QString& title) {
        for (auto* l : panel->findChildren<QLabel*>(QStringLiteral("pastItemCell")))
            if (l->text().contains(title))
                return l->styleSheet().contains(QStringLiteral("#D32F2F")) ? QStringLiteral("red") : QStringLiteral("black");
        return QStringLiteral("none");
    };
    // The items unfold red and the look-up in the menu comes back later, so the change is waited
    // for. Once "Kept" has turned black, "Gone" being red is a result and no longer the starting
    // state.
    ASSERT_TRUE(waitUntil([&] { return colourOf(QStringLiteral("Kept")) == QLatin1String("black"); }));
    EXPECT_EQ(colourOf(QStringLiteral("Gone")), QStringLiteral("red"));
    // A second tap folds it again.
    row = panel->findChild<QWidget*>(QStringLiteral("pastOrder"));
    // The row is looked up again before this tap, since unfolding may have rebuilt the list and
    // replaced the widget.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, 5));
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->expandedOrderIds.get().contains(QStringLiteral("HK-1")));
}

TEST_F(CustomerDialogTest, TheDiallingCodesFollowTheDownloadedListWhileTheDialogIsOpen)
{
    // Set before the dialog opens, with the chosen code in the middle, so that the box has to find
    // it by its text rather than start at the first entry.
    form->isdCodeList.set({QStringLiteral("+61"), QStringLiteral("+64"), QStringLiteral("+1")});
    form->selectedIsdCode.set(QStringLiteral("+64"));
    TakeawayDeliveryPanel* panel = openDialog(true, &handedType, &handedMobile, &dialogDone);
    ASSERT_NE(panel, nullptr);
    auto* codes = panel->findChild<QComboBox*>(QStringLiteral("isdCode"));
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->size(), QSize(85, 48));
    EXPECT_EQ(codes->currentText(), QStringLiteral("+64"));
    // Three codes again, but other ones: the list shows the new ones and keeps the chosen code.
    form->isdCodeList.set({QStringLiteral("+44"), QStringLiteral("+64"), QStringLiteral("+91")});
    QStringList shown;
    for (int i = 0; i < codes->count(); ++i)
        shown << codes->itemText(i);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("+44"), QStringLiteral("+64"), QStringLiteral("+91")}));
    // Refilling a combo box moves its current index, which must not be taken for a choice of the
    // user: the form still holds +64.
    EXPECT_EQ(form->selectedIsdCode.get(), QStringLiteral("+64"));
    // Index 2 was +1 in the first list and is +91 now, so the result shows that a pick is read
    // from the new list.
    codes->setCurrentIndex(2);
    EXPECT_EQ(form->selectedIsdCode.get(), QStringLiteral("+91"));
}

}  // namespace
}  // namespace tabrune::test
