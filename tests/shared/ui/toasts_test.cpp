/*
 * Checks where toasts, snack bars and banners appear, how long they last and which texts are held
 * back. Messages are shown through the Utils helpers and read back from ToastHost by window or by
 * screen. Time passes only when a test advances the fixture's clock, so expiry is tested on both
 * sides of its exact millisecond. Some tests also compare pixels of the grabbed window, because a
 * widget can be listed as visible and still be covered.
 */
#include "shared/ui/toasts.h"

#include "../screen_fixture.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"

#include <QPushButton>
#include <QTest>

using namespace tabrune;

namespace {

class Toasts : public test::ScreenFixture {
protected:
    // Returns the last visible toast found, so it identifies a toast only while a single one is
    // showing; null when none is. Hidden ones are skipped because they may still be children of
    // the window.
    QWidget* onlyToast() const
    {
        QWidget* found = nullptr;
        for (auto* w : window->findChildren<QWidget*>(QStringLiteral("toast")))
            if (w->isVisible())
                found = w;
        return found;
    }
    QStringList toasts() const { return ToastHost::visibleToasts(window.get()); }
};

TEST_F(Toasts, AToastIsDrawnInsideTheWindowForItsTimeOnTheClock)
{
    Utils::showToast(QStringLiteral("Order saved"));
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Order saved")});
    QWidget* toast = onlyToast();
    ASSERT_NE(toast, nullptr);
    const QRect inWindow(toast->mapTo(window.get(), QPoint(0, 0)), toast->size());
    EXPECT_TRUE(window->rect().contains(inWindow));
    EXPECT_GT(inWindow.center().y(), window->height() / 2);  // at the bottom
    // It is drawn: the window's picture shows the main colour at the toast's padding.
    const QImage picture = window->grab().toImage();
    EXPECT_EQ(picture.pixelColor(inWindow.left() + 14, inWindow.center().y()), AppColor::mainColor());

    // A plain toast lasts 1000 ms: still there at 999, gone at 1000.
    clock.advance(999);
    EXPECT_EQ(toasts().size(), 1);
    clock.advance(1);
    EXPECT_TRUE(toasts().isEmpty());
}

// Without a navigator, and before the window system has made the shown window the active one, a
// toast goes to the window on show.
TEST_F(Toasts, WithoutANavigatorAToastGoesToTheWindowOnShow)
{
    // Destroying the window takes the navigator with it, which the assertion below confirms before
    // the fallback is tried.
    window.reset();
    QApplication::processEvents();
    ASSERT_EQ(Navigator::instance(), nullptr);
    QWidget bare;
    bare.resize(800, 600);
    bare.show();
    // Guards the setup: with an active window the toast could find its place that way, and the
    // search for a shown window would go untested.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    Utils::showToast(QStringLiteral("Order not found"));
    EXPECT_EQ(ToastHost::visibleToasts(&bare), QStringList{QStringLiteral("Order not found")});
}

TEST_F(Toasts, EachHelperHasItsPlaceAndTime)
{
    // The three start together with different lives: 3 s as asked, 1 s for the centre one and 4 s
    // for the error. The steps below end them at 1000, 3000 and 4000 ms.
    Utils::showToast(QStringLiteral("three seconds"), {.timeInSecForIosWeb = 3});
    Utils::showToast1(QStringLiteral("centre"));
    Utils::showErrorToast(QStringLiteral("KOT not printed"));
    EXPECT_EQ(toasts().size(), 3);
    for (auto* w : window->findChildren<QWidget*>(QStringLiteral("toast"))) {
        const int centreY = w->mapTo(window.get(), w->rect().center()).y();
        if (w->property("tabruneToastGravity").toInt() == static_cast<int>(ToastGravity::center)) {
            EXPECT_NEAR(centreY, window->height() / 2, 120);
        }
    }
    clock.advance(1000);
    EXPECT_EQ(toasts(), (QStringList{QStringLiteral("three seconds"), QStringLiteral("KOT not printed")}));
    clock.advance(2000);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("KOT not printed")});
    clock.advance(999);
    EXPECT_EQ(toasts().size(), 1);
    clock.advance(1);
    EXPECT_TRUE(toasts().isEmpty());

    // The earlier toasts have all expired by now, so onlyToast() can mean just this one.
    Utils::showErrorToast(QStringLiteral("top"), {.toastGravity = ToastGravity::top});
    QWidget* top = onlyToast();
    ASSERT_NE(top, nullptr);
    EXPECT_LT(top->mapTo(window.get(), QPoint(0, 0)).y(), window->height() / 3);
    const QImage picture = window->grab().toImage();
    const QRect r(top->mapTo(window.get(), QPoint(0, 0)), top->size());
    EXPECT_EQ(picture.pixelColor(r.left() + 14, r.center().y()), QColor::fromRgba(AppColor::errorRed));
}

TEST_F(Toasts, TheTwoSilentTextsShowNothingExceptInTheBanner)
{
    // Each text goes through all four helpers, so a filter missing from one of them would show up
    // as a toast or a snack bar.
    for (const char* silent : {"Offline - request not sent", "Session ended - request not sent"}) {
        const QString text = QString::fromLatin1(silent);
        Utils::showToast(text);
        Utils::showToast1(text);
        Utils::showErrorToast(text);
        Utils::showSnackBar(screen, text);
    }
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_TRUE(ToastHost::visibleSnackBars(screen).isEmpty());

    // The match is exact: a trailing space or a small first letter makes it an ordinary text, and
    // both are shown.
    Utils::showToast(QStringLiteral("Offline - request not sent "));
    Utils::showToast(QStringLiteral("offline - request not sent"));
    EXPECT_EQ(toasts().size(), 2);
    // The banner does not filter these texts.
    Utils::showSnackBar1(screen, QStringLiteral("Offline - request not sent"));
    EXPECT_EQ(ToastHost::visibleBanners(window.get()), QStringList{QStringLiteral("Offline - request not sent")});
}

TEST_F(Toasts, ToastsStayAboveAnOpenDialog)
{
    auto* body = new QWidget;
    // The body is large so that the panel reaches down to where a bottom toast sits.
    body->setMinimumSize(900, 600);
    DialogRoute* route = AppDialog::open(body, screen, QStringLiteral("Big"), {.maxHeight = 700, .maxWidth = 1200});
    ASSERT_NE(route, nullptr);
    Utils::showToast(QStringLiteral("above"));
    QWidget* toast = onlyToast();
    ASSERT_NE(toast, nullptr);
    const QRect r(toast->mapTo(window.get(), QPoint(0, 0)), toast->size());
    // Without this overlap the pixel check below would pass even if the toast were drawn under the
    // dialog.
    ASSERT_TRUE(route->panel()->geometry().intersects(r));  // the dialog lies beneath it
    const QImage picture = window->grab().toImage();
    EXPECT_EQ(picture.pixelColor(r.left() + 14, r.center().y()), AppColor::mainColor());
}

TEST_F(Toasts, SnackBarsShowOneAfterAnotherForTheirDuration)
{
    Utils::showSnackBar(screen, QStringLiteral("first"));
    // A queued bar's time starts when it appears, not when it is asked for: the first runs to 4000
    // ms, and the second then has its own 1000 and ends at 5000.
    Utils::showSnackBar(screen, QStringLiteral("second"), {.snackBarDuration = 1000});
    EXPECT_EQ(ToastHost::visibleSnackBars(screen), QStringList{QStringLiteral("first")});
    auto* bar = screen->findChild<QWidget*>(QStringLiteral("tabruneSnackBarMessenger"));
    ASSERT_NE(bar, nullptr);
    // QRect::bottom() is the last row inside the rectangle, hence the height less one.
    EXPECT_EQ(bar->geometry().bottom(), screen->height() - 1);
    EXPECT_EQ(bar->width(), screen->width());
    clock.advance(3999);
    EXPECT_EQ(ToastHost::visibleSnackBars(screen), QStringList{QStringLiteral("first")});
    clock.advance(1);
    EXPECT_EQ(ToastHost::visibleSnackBars(screen), QStringList{QStringLiteral("second")});
    clock.advance(1000);
    EXPECT_TRUE(ToastHost::visibleSnackBars(screen).isEmpty());

    // The close icon ends a bar early.
    Utils::showSnackBar(screen, QStringLiteral("closable"));
    // The same messenger widget serves the new bar, so it has to outlive an emptied queue for this
    // pointer to stay valid.
    auto* close = bar->findChild<QAbstractButton*>(QStringLiteral("snackBarClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    QApplication::processEvents();
    EXPECT_TRUE(ToastHost::visibleSnackBars(screen).isEmpty());
}

TEST_F(Toasts, ASnackBarFromADialogGoesToTheScreenBeneath)
{
    auto* body = new QWidget;
    DialogRoute* route = AppDialog::open(body, screen, QStringLiteral("Form"));
    // The context is a widget inside the dialog, yet the bar belongs to the screen the dialog was
    // opened over, and the dialog stays open.
    Utils::showSnackBar(body, QStringLiteral("Please Enter the Details"));
    EXPECT_EQ(ToastHost::visibleSnackBars(screen), QStringList{QStringLiteral("Please Enter the Details")});
    EXPECT_TRUE(route->isVisible());
}

TEST_F(Toasts, TheBannerLetsTapsThroughAndGoesAfterFourSeconds)
{
    auto* beneath = new QPushButton(QStringLiteral("beneath"), screen);
    // Placed so that its centre falls under the banner, which starts at row 28; the later
    // contains() check confirms it.
    beneath->setGeometry(500, 20, 280, 80);
    beneath->show();
    int taps = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&taps] { ++taps; });

    auto* body = new QWidget;
    // Held in a QPointer because the route may be deleted after it is dismissed.
    QPointer<DialogRoute> route = AppDialog::open(body, screen, QStringLiteral("Item"));
    Utils::showSnackBar1(body, QStringLiteral("Please select a table"));
    auto* banner = window->findChild<QWidget*>(QStringLiteral("banner"));
    ASSERT_NE(banner, nullptr);
    const QRect r(banner->mapTo(window.get(), QPoint(0, 0)), banner->size());
    EXPECT_EQ(r.top(), 28);
    EXPECT_EQ(r.left(), window->width() * 20 / 100);
    // The banner leaves a fifth of the width free on each side, and right() is the last column
    // inside: at a width of 1280 it runs from 256 to 1023.
    EXPECT_EQ(r.right(), window->width() - window->width() * 20 / 100 - 1);

    route->dismiss();  // the dialog that showed it closes first
    flush();
    // The banner hangs on the window and not on the dialog, so it survives the dialog it was shown
    // from.
    EXPECT_EQ(ToastHost::visibleBanners(window.get()).size(), 1);
    const QPoint target = beneath->mapTo(window.get(), beneath->rect().center());
    ASSERT_TRUE(r.contains(target));
    // QTest delivers a click straight to the widget it is given, so this lookup is what proves
    // that the banner lets the tap through.
    QWidget* hit = window->childAt(target);
    EXPECT_EQ(hit, beneath);
    QTest::mouseClick(hit, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    clock.advance(3999);
    EXPECT_EQ(ToastHost::visibleBanners(window.get()).size(), 1);
    clock.advance(1);
    EXPECT_TRUE(ToastHost::visibleBanners(window.get()).isEmpty());
}

}  // namespace

namespace {

TEST_F(Toasts, AToastThatAnswersATapStaysUntilTheNextTapAndOthersKeepTheirTime)
{
    // Without this call the toasts would just run out their time; from here on a toast raised by a
    // tap is held until a later tap.
    ToastHost::followTaps();
    auto* save = new QPushButton(QStringLiteral("Save"), screen);
    save->setGeometry(40, 40, 200, 60);
    save->show();
    // Showing the toast from the click handler is what makes it an answer to the tap.
    QObject::connect(save, &QPushButton::clicked, [] { Utils::showToast(QStringLiteral("Please select a table")); });
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Please select a table")});
    clock.advance(60'000);  // past its second: nobody has looked yet
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Please select a table")});
    // The next tap anywhere ends it; the toast that tap brings stays in its turn.
    QTest::mouseClick(save, Qt::LeftButton);
    // One entry, not two: the tap removed the old toast and its handler brought a new one with the
    // same text.
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Please select a table")});

    // A toast some seconds after the last tap answers nothing and keeps its time.
    clock.advance(2000);
    auto* other = new QWidget(screen);
    other->setGeometry(300, 40, 100, 60);
    other->show();
    QTest::mouseClick(other, Qt::LeftButton);  // ends the second refusal
    // The gap separates the next toast from the last tap, so it counts as unprompted and ends
    // after its 1000 ms.
    clock.advance(2000);
    Utils::showToast(QStringLiteral("Menu updated"));
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Menu updated")});
    clock.advance(1000);
    EXPECT_TRUE(toasts().isEmpty());

    // A tap that comes before the refusal's own time is up leaves it for the rest of that time.
    QTest::mouseClick(save, Qt::LeftButton);
    clock.advance(300);
    QTest::mouseClick(other, Qt::LeftButton);
    // Only 300 ms have passed, so the tap does not remove the toast but merely stops holding it;
    // the 700 ms below complete its second.
    EXPECT_EQ(toasts().size(), 1);
    clock.advance(700);
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(Toasts, BottomToastsStandClearOfTheScreensBottomButtons)
{
    Utils::showToast(QStringLiteral("Order saved"));
    QWidget* toast = onlyToast();
    ASSERT_NE(toast, nullptr);
    const int bottom = toast->mapTo(window.get(), toast->rect().bottomLeft()).y();
    // The lowest eighth of the window stays free: in a window 720 high the toast ends no lower
    // than row 630.
    EXPECT_LE(bottom, window->height() - window->height() / 8);
    EXPECT_GT(bottom, window->height() / 2);
}

}  // namespace
