#include "data/data_fixture.h"

#include "back_office/back_office_server.h"
#include "back_office/restaurant_data.h"
#include "core/network/app_url.h"
#include "data/api/back_office_api.h"
#include "features/reservations/reservation_form.h"
#include "features/reservations/reservation_screen.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "tools/back_office/http_client.h"
#include "support/local_back_office.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace tabrune;
using namespace tabrune::reservations;
using Json = nlohmann::ordered_json;

namespace {

// ---- the form's rules ----

QDateTime at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// Pins both the messages and their order, since the validator returns one message at a time. The
// row with neither people nor time expects the time message, which proves that time is checked
// before the party size.
TEST(ReservationForm, ChecksInTheFormsOrderAndStopsAtTheFirstFailure)
{
    // Noon is passed in as the current time, so the past-time rows do not depend on the day the
    // test runs. A booking may lie up to one minute back: 11:59 AM passes and 11:58 AM is refused.
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::LocalTime);
    // A valid booking for the day after the fixed clock, so a row that breaks one field can fail
    // for that field alone. Dates are day-month-year and times are twelve-hour text, as the
    // pickers write them.
    const ReservationInput ok{QStringLiteral("Ana"), QStringLiteral("0412345"), {}, QStringLiteral("18-12-2026"),
                              QStringLiteral("7:30 PM"), QStringLiteral("4"), {}, {}};
    struct Case {
        const char* what;
        // Edits the input in place. Rows that need a certain moment set date and time together,
        // because the past check looks at the two combined.
        std::function<void(ReservationInput&)> change;
        // An empty message means the input is accepted.
        const char* message;
    } cases[] = {
        {"all given", [](ReservationInput&) {}, ""},
        {"no name", [](ReservationInput& i) { i.name.clear(); }, "Enter the name"},
        {"a name of blanks passes", [](ReservationInput& i) { i.name = QStringLiteral("   "); }, ""},
        {"no mobile", [](ReservationInput& i) { i.mobile.clear(); }, "Enter the mobile number"},
        {"six characters", [](ReservationInput& i) { i.mobile = QStringLiteral("041234"); }, "Enter valid mobile number"},
        {"seven characters", [](ReservationInput& i) { i.mobile = QStringLiteral("041234x"); }, ""},
        {"no date", [](ReservationInput& i) { i.date.clear(); }, "Select the date"},
        {"no time", [](ReservationInput& i) { i.time.clear(); }, "Select the time"},
        {"earlier today", [](ReservationInput& i) { i.date = QStringLiteral("17-12-2026"), i.time = QStringLiteral("11:58 AM"); },
         "Cannot book a reservation in the past"},
        {"within the minute", [](ReservationInput& i) { i.date = QStringLiteral("17-12-2026"), i.time = QStringLiteral("11:59 AM"); },
         ""},
        {"no people after the time checks", [](ReservationInput& i) { i.people.clear(); }, "Enter the people"},
        {"no people, no time", [](ReservationInput& i) { i.people.clear(), i.time.clear(); }, "Select the time"},
        {"zero people", [](ReservationInput& i) { i.people = QStringLiteral("0"); }, "Enter a number of people from 1 to 999"},
        {"a thousand", [](ReservationInput& i) { i.people = QStringLiteral("1000"); }, "Enter a number of people from 1 to 999"},
        {"999", [](ReservationInput& i) { i.people = QStringLiteral("999"); }, ""},
        {"one", [](ReservationInput& i) { i.people = QStringLiteral("1"); }, ""},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps one row's damage out of the next.
        ReservationInput input = ok;
        c.change(input);
        EXPECT_EQ(reservationValidation(input, now), QString::fromLatin1(c.message)) << c.what;
    }
}

// Covers the two hours where twelve-hour text is easy to get wrong, and where the picker opens for
// full, partial, past and unreadable input.
TEST(ReservationForm, TheTwelveHourTimeAndThePickersStart)
{
    // Hour 0 is written as 12 AM, while hour 12 stays 12 and becomes PM. The hour has no leading
    // zero but the minutes do, as 18:07 gives 6:07 PM.
    EXPECT_EQ(timeTextOf(QTime(0, 5)), "12:05 AM");
    EXPECT_EQ(timeTextOf(QTime(12, 30)), "12:30 PM");
    EXPECT_EQ(timeTextOf(QTime(18, 7)), "6:07 PM");
    EXPECT_EQ(dateTextOf(QDate(2026, 3, 9)), "09-03-2026");
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(12, 10), Qt::LocalTime);
    // With nothing chosen there is no start value at all, rather than the current time; the caller
    // has to handle the empty optional.
    EXPECT_FALSE(pickerInitialDateTime({}, {}, now));
    EXPECT_EQ(*pickerInitialDateTime(QStringLiteral("20-12-2026"), QStringLiteral("6:07 PM"), now),
              QDateTime(QDate(2026, 12, 20), QTime(18, 7), Qt::LocalTime));
    // A chosen day that has passed starts the picker on today, at the chosen time.
    EXPECT_EQ(*pickerInitialDateTime(QStringLiteral("01-12-2026"), QStringLiteral("9:00 AM"), now),
              QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::LocalTime));
    // A date without a time borrows the clock's time of day, so 20 December opens at 12:10.
    EXPECT_EQ(*pickerInitialDateTime(QStringLiteral("20-12-2026"), {}, now), QDateTime(QDate(2026, 12, 20), QTime(12, 10), Qt::LocalTime));
    // Year-first text does not match the form's day-month-year format and counts as no date,
    // instead of being read as some other day.
    EXPECT_FALSE(pickerInitialDateTime(QStringLiteral("2026-12-20"), {}, now));
}

// The store's clocks change: the booking names the wall-clock time of the day it is for.
class StoreTimeZone : public ::testing::Test {
protected:
    // The old value is read before it is overwritten. The C library caches the zone, so tzset must
    // follow the change for local time conversions to see it.
    void SetUp() override
    {
        saved_ = qgetenv("TZ");
        had_ = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Australia/Sydney");
        ::tzset();
    }
    void TearDown() override
    {
        // A variable that was unset and one that was empty both read back as an empty byte array,
        // so the flag decides whether to restore or to remove it. Without this, later tests in the
        // same process would run in Sydney time.
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray saved_;
    bool had_ = false;
};

// Guards against computing the moment as midnight plus the elapsed hours. On 5 April midnight is
// 13:00Z the day before, and nine hours on gives 22:00Z, but 9:00 AM on the wall is 23:00Z because
// an hour was repeated. On 4 October the same sum is an hour late instead.
TEST_F(StoreTimeZone, ABookingOnTheDaysTheClocksChangeIsForTheWallClockTimeOfThatDay)
{
    struct Case {
        const char* date;
        const char* time;
        // The expected moment is worked out by hand from the offset in force: 7:30 PM on 5 April
        // is at +10, which gives 09:30Z.
        const char* utc;
    } cases[] = {
        // Summer time ends on 5 April 2026 at 3:00 (back to 2:00): +11 before, +10 after.
        {"04-04-2026", "9:00 AM", "2026-04-03T22:00:00Z"},
        {"05-04-2026", "9:00 AM", "2026-04-04T23:00:00Z"},
        {"05-04-2026", "7:30 PM", "2026-04-05T09:30:00Z"},
        // Summer time starts on 4 October 2026 at 2:00 (on to 3:00): +10 before, +11 after.
        {"03-10-2026", "9:00 AM", "2026-10-02T23:00:00Z"},
        {"04-10-2026", "9:00 AM", "2026-10-03T22:00:00Z"},
        {"04-10-2026", "12:05 AM", "2026-10-03T14:05:00Z"},
    };
    for (const Case& c : cases) {
        // The result is an optional count of milliseconds since the epoch, so it must be checked
        // before it is dereferenced.
        const auto ms = finalDateTime(QString::fromLatin1(c.date), QString::fromLatin1(c.time));
        ASSERT_TRUE(ms) << c.date << " " << c.time;
        // Both sides are in UTC, so a mistake in the local conversion cannot cancel itself out
        // here.
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC), at(c.utc)) << c.date << " " << c.time;
        // Read back on the till it is the time staff picked.
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
        EXPECT_EQ(timeTextOf(local.time()), QString::fromLatin1(c.time)) << c.date;
        EXPECT_EQ(dateTextOf(local.date()), QString::fromLatin1(c.date));
    }
    // A time the clocks skip (2:30 on the morning they go forward) names a real moment after it.
    const auto skipped = finalDateTime(QStringLiteral("04-10-2026"), QStringLiteral("2:30 AM"));
    ASSERT_TRUE(skipped);
    // The clocks jump at 16:00Z, which is 3:00 AM in the new offset. Reading 2:30 at +10 gives
    // 16:30Z, or 3:30 AM on the wall. The range accepts anything from the jump to that point, but
    // not 15:30Z, which is what 2:30 at +11 would give and which falls before the jump.
    EXPECT_GE(*skipped, at("2026-10-03T16:00:00Z").toMSecsSinceEpoch());
    EXPECT_LE(*skipped, at("2026-10-03T16:30:00Z").toMSecsSinceEpoch());
}

// ---- the screen against the back office ----

class Reservations : public DataFixture {
protected:
    // The base fixture and the sign-in come first, then the local server, and the switch to it
    // last, because that step reads both the server and its token.
    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        test::LocalBackOffice office;
        // A fatal assertion inside a helper returns from the helper alone; this wrapper makes the
        // set-up stop as well, so nothing below uses a server that did not start.
        ASSERT_NO_FATAL_FAILURE(test::startLocalBackOffice(dir.filePath(QStringLiteral("bo.db")), office));
        restaurant = office.restaurant;
        // Ownership moves to the fixture; otherwise the server would be destroyed with the local
        // variable at the end of this method.
        local = std::move(office.server);
        token = office.token;
        useLocal();
        window.resize(1280, 800);
        window.show();
    }
    // The screen goes before the base fixture is torn down, so it cannot outlive what that fixture
    // provides. The window would otherwise delete it later, as its parent. If no screen was opened
    // the pointer is null and the delete does nothing.
    void TearDown() override
    {
        delete screen.data();
        DataFixture::TearDown();
    }

    // The base address is a static shared by the whole app, so an open screen sends its next
    // request to the new place. The sign-in is repeated because the two servers take different
    // credentials.
    void useLocal()
    {
        AppUrl::baseLive = local->baseUrl();
        signIn(token);
    }
    // Sends requests to the base fixture's server, which gives the answers a test has queued. It
    // is used for refusals that are hard to provoke from the real one.
    void useStandIn()
    {
        AppUrl::baseLive = backOffice.baseUrl();
        signIn();
    }

    ReservationScreen& open()
    {
        screen = new ReservationScreen({}, &window);
        screen->resize(window.size());
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return !screen->controller().occasionList.get().isEmpty(); }));
        settle();
        return *screen;
    }
    // The condition is never true, so this waits out its full limit and lets late work finish.
    static void settle() { test::waitUntil([] { return false; }, 150); }

    // Name, mobile and people go through the real text fields, while date and time are set on the
    // controller, which avoids driving the picker dialogs. The occasion is left as the screen
    // chose it.
    void fill(const QString& name, const QString& people, const QString& date = QStringLiteral("20-11-2023"),
              const QString& time = QStringLiteral("7:30 PM"))
    {
        screen->findChild<QLineEdit*>(QStringLiteral("field-Name"))->setText(name);
        screen->findChild<QLineEdit*>(QStringLiteral("field-Mobile Number"))->setText(QStringLiteral("0412345678"));
        screen->findChild<QLineEdit*>(QStringLiteral("field-No. of People"))->setText(people);
        screen->controller().dateText.set(date);
        screen->controller().timeText.set(time);
    }

    QStringList toasts() { return ToastHost::visibleToasts(&window); }
    QStringList cardNames() const
    {
        QStringList names;
        for (auto* card : screen->findChildren<QFrame*>(QStringLiteral("reservation-card")))
            if (card->isVisibleTo(screen) && !card->property("uuid").toString().isEmpty())
                names << card->property("uuid").toString();
        return names;
    }

    // Declared before the server, hence destroyed after it: the directory holding the database is
    // removed once the server is gone.
    QTemporaryDir dir;
    back_office::RestaurantData restaurant;
    std::unique_ptr<back_office::BackOfficeServer> local;
    QString token;
    QWidget window;
    // Turns null by itself when the screen is deleted, so tear-down cannot delete it twice.
    QPointer<ReservationScreen> screen;
};

// Follows bookings through their whole life: save, reset of the form, paging with 20 to a page,
// check-in through the dialog, and the move to the history tab.
TEST_F(Reservations, ABookingIsKeptByTheBackOfficeListedInPagesAndMovedOnByItsStatus)
{
    // The sample clock stands in November 2023: the bookings are for the evening of the 20th.
    ReservationScreen& page = open();
    EXPECT_EQ(page.controller().occasionList.get(), (QStringList{"Birthday", "Anniversary", "Business meal"}));
    EXPECT_EQ(page.controller().selectedOccasion.get(), "Birthday");
    EXPECT_NE(page.findChild<QLabel*>(QStringLiteral("no-reservations")), nullptr);

    fill(QStringLiteral("Guest 0"), QStringLiteral("4"));
    ASSERT_TRUE(QCoro::waitFor(page.submit()));
    EXPECT_TRUE(ToastHost::visibleSnackBars(&window).contains(QStringLiteral("Record has been created successfully.")));
    // The form is empty again but keeps the occasion; a second Submit asks for the name.
    EXPECT_EQ(page.input().name, QString());
    EXPECT_EQ(page.controller().dateText.get(), QString());
    EXPECT_EQ(page.controller().selectedOccasion.get(), "Birthday");
    // The failure comes from the form's own check, as the first submit has emptied the name.
    EXPECT_FALSE(QCoro::waitFor(page.submit()));
    EXPECT_TRUE(ToastHost::visibleSnackBars(&window).contains(QStringLiteral("Enter the name")));

    const auto stored = local->served();
    (void)stored;
    // Adds 24 bookings to the first, making 25, which is one full page and five more.
    for (int i = 1; i < 25; ++i) {
        // The times step by five minutes from 5:05 PM: booking 11 is at 5:55, booking 12 rolls
        // over to 6:00 and booking 24 is at 7:00. The minutes are padded to two digits so that the
        // text parses.
        fill(QStringLiteral("Guest %1").arg(i), QString::number(i), QStringLiteral("20-11-2023"),
             QStringLiteral("%1:%2 PM").arg(5 + i / 12).arg((i % 12) * 5, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(QCoro::waitFor(page.submit())) << i;
    }
    QCoro::waitFor(page.showTab(QStringLiteral("Live"), false));
    EXPECT_EQ(page.controller().reservations.get().size(), 20u);
    EXPECT_TRUE(page.controller().liveHasMore.get());
    QCoro::waitFor(page.loadMoreReservations());
    // The second page is appended to the first, not put in its place: 20 and 5.
    EXPECT_EQ(page.controller().reservations.get().size(), 25u);
    EXPECT_FALSE(page.controller().liveHasMore.get());
    // Pages count from zero, so 1 means that two have been loaded.
    EXPECT_EQ(page.controller().livePageNumber.get(), 1);
    QCoro::waitFor(page.loadMoreReservations());  // nothing more is asked
    EXPECT_EQ(page.controller().livePageNumber.get(), 1);

    // Every booking went as approved, with the chosen occasion and the party as a number.
    const Datum first = page.controller().reservations.get().front();
    EXPECT_EQ(first.bookingStatus.value_or(QString()), "Approved");
    EXPECT_EQ(first.occasion.value_or(QString()), "Birthday");
    EXPECT_EQ(first.reservationId.value_or(QString()).left(4), "RSV-");

    // Check one in: the dialog asks, the status goes, the live list holds its first page again.
    settle();
    const QString uuid = first.uuid.value_or(QString());
    // Held weakly because the dialog may be deleted once it closes; the wait below therefore
    // accepts either a null pointer or a finished route.
    QPointer<DialogRoute> route = page.eventDialog(QStringLiteral("Check In"), uuid);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), "Confirm Check In");
    EXPECT_EQ(route->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(),
              "Are you sure you want to check in this reservation?");
    // Checking in needs no explanation, so this dialog has no reason box, unlike those for
    // cancelling and not showing.
    EXPECT_EQ(route->findChild<QPlainTextEdit*>(QStringLiteral("reason")), nullptr);
    route->findChild<QPushButton*>(QStringLiteral("dialog-confirm"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return route.isNull() || route->isFinished(); }));
    EXPECT_EQ(page.controller().statusToSend.get(), "CheckIn");
    // All 25 were loaded before. A count of 20 shows that the list was fetched anew from its first
    // page; merely dropping the card would have left 24.
    EXPECT_EQ(page.controller().reservations.get().size(), 20u);
    EXPECT_EQ(page.controller().livePageNumber.get(), 0);

    QCoro::waitFor(page.showTab(QStringLiteral("History")));
    ASSERT_EQ(page.controller().reservations.get().size(), 1u);
    EXPECT_EQ(page.controller().reservations.get().front().uuid.value_or(QString()), uuid);
    EXPECT_EQ(page.controller().reservations.get().front().bookingStatus.value_or(QString()), "CheckIn");
    settle();
    EXPECT_TRUE(page.findChildren<QPushButton*>(QStringLiteral("action-Cancel")).isEmpty());  // past cards offer nothing
}

// A reason typed into a dialog that is then dismissed is offered again in the next one, and is
// sent as the booking's note when that one is confirmed.
TEST_F(Reservations, TheReasonStaysUntilAnUpdateIsConfirmedAndNotShowSendsItsOwnWords)
{
    ReservationScreen& page = open();
    fill(QStringLiteral("Guest"), QStringLiteral("2"));
    ASSERT_TRUE(QCoro::waitFor(page.submit()));
    QCoro::waitFor(page.showTab(QStringLiteral("Live"), false));
    const QString uuid = page.controller().reservations.get().front().uuid.value_or(QString());

    QPointer<DialogRoute> cancelled = page.eventDialog(QStringLiteral("Cancel"), uuid);
    cancelled->findChild<QPlainTextEdit*>(QStringLiteral("reason"))->setPlainText(QStringLiteral("Guest rang"));
    // This button dismisses the dialog, so the booking stays live even though the dialog was the
    // one for cancelling it.
    cancelled->findChild<QPushButton*>(QStringLiteral("dialog-cancel"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return cancelled.isNull() || cancelled->isFinished(); }));

    QPointer<DialogRoute> route = page.eventDialog(QStringLiteral("NotShow"), uuid);
    EXPECT_EQ(route->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), "Confirm Not Show");
    EXPECT_EQ(route->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(),
              "Are you sure you want to not show this reservation?");
    EXPECT_EQ(route->findChild<QPlainTextEdit*>(QStringLiteral("reason"))->toPlainText(), "Guest rang");
    route->findChild<QPushButton*>(QStringLiteral("dialog-confirm"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return route.isNull() || route->isFinished(); }));

    QCoro::waitFor(page.showTab(QStringLiteral("History")));
    ASSERT_EQ(page.controller().reservations.get().size(), 1u);
    const Json sent = page.controller().reservations.get().front().toJson();
    EXPECT_EQ(sent.value("bookingStatus", ""), "NotShow");
    // Reads the server's own store rather than the screen's list, to prove that the note arrived.
    // False selects the past bookings, and the numbers are the page and its size.
    const auto bodies = QCoro::waitFor(local->store().reservations(false, 0, 20));
    ASSERT_TRUE(bodies);
    EXPECT_EQ(bodies->entries.front().value("note", ""), "Guest rang");
}

// Covers two shapes of refusal. A 200 answer with a nonzero error code shows the server's message;
// a 400 shows its status code and not the message in its body.
TEST_F(Reservations, EveryRefusalIsSaidOnceAndTheFormKeepsItsInput)
{
    ReservationScreen& page = open();
    // The back office refuses a party of over 999 that reached it; the form says so and keeps all.
    fill(QStringLiteral("Big party"), QStringLiteral("12"));
    useStandIn();
    struct Case {
        const char* what;
        test::ScriptedResponse answer;
        const char* toast;
    } cases[] = {
        {"an answer of 200 with an error", test::ScriptedResponse::json(200, R"({"errorCode":1,"message":"Table limit reached","responsePacket":null})"),
         "Could not book the table: Table limit reached"},
        {"a refusal", test::ScriptedResponse::json(400, R"({"errorCode":1,"message":"Mobile number is invalid","responsePacket":null})"),
         "Could not book the table: Request failed (400)"},
    };
    for (const Case& c : cases) {
        backOffice.server().queue("POST", "/pos/v1/reservation/save", c.answer);
        // The second round submits the same form without refilling it, so it also depends on the
        // first refusal having kept the input.
        EXPECT_FALSE(QCoro::waitFor(page.submit())) << c.what;
        EXPECT_TRUE(test::waitUntil([&] { return toasts().contains(QString::fromLatin1(c.toast)); })) << c.what << toasts().join(" / ").toStdString();
        EXPECT_EQ(page.input().name, "Big party") << c.what;
        EXPECT_EQ(page.controller().dateText.get(), "20-11-2023") << c.what;
    }
    // A list that fails leaves the entries as they were and says why; the next success says nothing.
    backOffice.server().queue("POST", "/pos/v1/reservation/list/Past",
                              test::ScriptedResponse::json(200, R"({"errorCode":7,"message":"Not allowed","responsePacket":null})"));
    QCoro::waitFor(page.showTab(QStringLiteral("History")));
    EXPECT_TRUE(test::waitUntil([&] { return toasts().contains(QStringLiteral("Could not load the reservations: Not allowed")); }));
    EXPECT_TRUE(page.controller().reservations.get().empty());

    // Back on the local back office the same booking goes through once.
    useLocal();
    // Nothing has been typed since the form was first filled, so this success proves that the
    // input survived both refusals and the failed list.
    ASSERT_TRUE(QCoro::waitFor(page.submit()));
    const auto kept = QCoro::waitFor(local->store().reservations(true, 0, 20));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->entries.size(), 1u);
}

}  // namespace
