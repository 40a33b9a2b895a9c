/*
 * Exercises the shared widget builders on real widgets: text boxes, input fields, buttons, app
 * bars, pictures and the kept screen sizes. place() puts a widget on the fixture's screen with a
 * width and a matching height, which the line counts and clicks depend on; widgets that get no
 * parent are deleted by the test that made them. Some tests change state shared by the whole
 * process, such as the main colour or the server addresses, and put it back at their end so that
 * later tests start from the usual values.
 */
#include "../screen_fixture.h"
#include "core/network/app_url.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/top_bars.h"

#include <QLineEdit>
#include <QTest>

using namespace tabrune;

namespace {

class Builders : public test::ScreenFixture {
protected:
    // Places `w` in the screen at `width` and lays it out.
    template <class W>
    W* place(W* w, int width = 300)
    {
        w->setParent(screen);
        w->setFixedWidth(width);
        w->adjustSize();
        // heightForWidth() is not positive for a widget whose height does not depend on its width;
        // the size hint supplies the height then.
        w->resize(width, w->heightForWidth(width) > 0 ? w->heightForWidth(width) : w->sizeHint().height());
        // setParent() hides a widget, so it needs its own show() although the window is already
        // visible.
        w->show();
        return w;
    }
};

TEST_F(Builders, TextLimitsAreTenLinesForBoldTextAndNoneForPlainText)
{
    const QString longText = QStringLiteral("word ").repeated(200);
    TextBox* bold = place(Utils::addBoldText(longText, Qt::black, 14));
    // naturalLineCount() ignores the limit and visibleLineCount() applies it. This first check
    // proves the text is long enough for the limit of ten to matter.
    EXPECT_GT(bold->naturalLineCount(300), 10);
    EXPECT_EQ(bold->visibleLineCount(), 10);
    TextBox* plain = place(Utils::addText(longText, Qt::black, 14));
    EXPECT_EQ(plain->visibleLineCount(), plain->naturalLineCount(300));
    TextBox* two = place(Utils::addText1(longText, Qt::black, 2, 14));
    EXPECT_EQ(two->visibleLineCount(), 2);
    // The plain builder turns raised letters into ordinary ones, while the white bold builder
    // below leaves them as they are.
    EXPECT_EQ(place(Utils::addText(QStringLiteral("4\u1D57\u02B0"), Qt::black, 14))->text(), QStringLiteral("4th"));
    EXPECT_EQ(place(Utils::buttonText(QStringLiteral("pay now")))->text(), QStringLiteral("PAY NOW"));
    EXPECT_EQ(place(Utils::addBoldTextWhite(QStringLiteral("x\u1D57"), 12))->text(), QStringLiteral("x\u1D57"));
}

TEST_F(Builders, TheMobileNumberFieldKeepsFifteenCharactersAndFieldsDropEmoji)
{
    auto holder = std::make_shared<StringWrapper>();
    // This field's own limit of 15 wins over the 100 asked for in the options: of the twenty
    // digits typed below, the first fifteen stay.
    QWidget* box = Utils::editTextWithBackground(QStringLiteral("Mobile Number"), {}, holder, QStringLiteral("07"),
                                                 {.maxLength = 100});
    // The starting text reaches the holder without any edit.
    EXPECT_EQ(holder->value, QStringLiteral("07"));
    auto* field = box->findChild<QLineEdit*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(field->text(), QStringLiteral("123456789012345"));
    EXPECT_EQ(holder->value, field->text());

    auto name = std::make_shared<StringWrapper>();
    TextController controller;
    QWidget* other = Utils::editTextWithBackground(QStringLiteral("Name"), {}, name, QString(),
                                                   {.controller = &controller, .maxLength = 8});
    auto* nameField = other->findChild<QLineEdit*>(QStringLiteral("field"));
    // The limit of 8 has to count what is left after filtering. The first eight UTF-16 units
    // pasted are "Jo ", the two halves of the emoji and three symbols, so cutting first would
    // leave only "Jo ". Filtering first leaves "Jo  Ann ", which is exactly eight with both middle
    // spaces kept.
    nameField->insert(QStringLiteral("Jo \U0001F600\u00A9\u00AE\u2605 Ann \U0001F44D"));  // pasted
    EXPECT_EQ(nameField->text(), QStringLiteral("Jo  Ann "));
    EXPECT_EQ(name->value, QStringLiteral("Jo  Ann "));
    EXPECT_EQ(controller.text(), QStringLiteral("Jo  Ann "));
    // The link works both ways: edits reach the controller, and text set on the controller appears
    // in the field.
    controller.setText(QStringLiteral("Bea"));
    EXPECT_EQ(nameField->text(), QStringLiteral("Bea"));
    // Deleted here, while the controller used by the second field is still alive.
    delete box;
    delete other;
}

TEST_F(Builders, TheBusySubmitButtonIgnoresTaps)
{
    int taps = 0;
    QWidget* busy = place(Utils::doneButton2(AppColor::mainColor(), [&taps] { ++taps; }, true, {}, 200));
    auto* button = busy->findChild<FilledButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Submit"));
    EXPECT_EQ(button->height(), 50);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    // Ending the busy state brings the same callback back to life, so the counter goes from 0 to
    // 1; the second button below carries it on to 2.
    button->setBusy(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    QWidget* done = place(Utils::doneButton(Qt::blue, [&taps] { ++taps; }, QStringLiteral("Save"), 240));
    auto* doneButton = done->findChild<FilledButton*>();
    EXPECT_EQ(doneButton->size(), QSize(240, 60));
    QTest::mouseClick(doneButton, Qt::LeftButton, {}, QPoint(3, 3));  // anywhere on the box
    EXPECT_EQ(taps, 2);
}

TEST_F(Builders, TheRaisedButtonUsesTheMainColourForFillAndBorderByDefault)
{
    // The checks here are EXPECT, which carry on after a failure, so the line at the end that
    // restores the shared colour is still reached.
    AppColor::setMainColor(QColor::fromRgba(0xFF34A853));
    FilledButton* button = Utils::customElevatedButton([] {}, QStringLiteral("OK"), Qt::white, 120);
    EXPECT_EQ(button->style().fill, AppColor::mainColor());
    EXPECT_EQ(button->style().border, AppColor::mainColor());
    EXPECT_EQ(button->style().radius, 10);
    EXPECT_GE(button->height(), 48);
    FilledButton* grey = Utils::customElevatedButton([] {}, QStringLiteral("No"), Qt::black, 120,
                                                     {.borderColor = Qt::red, .buttonColor = Qt::gray});
    EXPECT_EQ(grey->style().fill, QColor(Qt::gray));
    EXPECT_EQ(grey->style().border, QColor(Qt::red));
    delete button;
    delete grey;
    AppColor::setMainColor(QColor::fromRgba(AppColor::startupMainColor));
}

// A raised button asked for two lines breaks a label too long for one between its words; one
// that fits, or a button not asked, keeps one line (cut with "…").
TEST_F(Builders, TheRaisedButtonBreaksALongLabelOntoTwoLinesOnlyWhenAsked)
{
    const QString label = QStringLiteral("Go to cash up anyway");
    struct Case {
        int maxLines;
        int width;
        // nullptr means the label must be cut; only its final ellipsis is checked, because the
        // place of the cut depends on the font.
        const char* shown;
    };
    // At 150 pixels the label is cut with one line allowed and broken before "anyway" with two. At
    // 400 it fits, so it stays on one line although two are allowed.
    for (const Case& c : {Case{1, 150, nullptr}, Case{2, 150, "Go to cash up\nanyway"}, Case{2, 400, "Go to cash up anyway"}}) {
        // Puts both inputs into one number for the failure message: two lines at 150 pixels reads
        // 2150.
        SCOPED_TRACE(c.maxLines * 1000 + c.width);
        FilledButton* button = Utils::customElevatedButton([] {}, label, Qt::white, c.width, {.maxLines = c.maxLines});
        // The second line must fit into the same height, so a two-line button does not grow.
        EXPECT_EQ(button->height(), 48);
        if (c.shown)
            EXPECT_EQ(button->shownText(), QString::fromLatin1(c.shown));
        else
            EXPECT_TRUE(button->shownText().endsWith(QString::fromUtf8("…"))) << button->shownText().toStdString();
        // Each line has to fit between the left and right padding, not just inside the button's
        // outer width.
        for (const QString& line : button->shownText().split('\n'))
            EXPECT_LE(button->fontMetrics().horizontalAdvance(line), c.width - 2 * button->style().padding) << line.toStdString();
        delete button;
    }
}

TEST_F(Builders, ScreenSizesAreKeptFromTheirFirstUse)
{
    Dimen::resetForTests();
    // The first read after the reset takes the size of the current window and keeps it, which is
    // why the resize to 400 x 860 below changes nothing.
    EXPECT_EQ(Dimen::dynamicScreenWidth(), 1280);
    EXPECT_EQ(Dimen::dynamicScreenHeight(), 720);
    window->resize(400, 860);
    QApplication::processEvents();
    EXPECT_EQ(Dimen::dynamicScreenWidth(), 1280);
    EXPECT_EQ(Dimen::dynamicScreenHeight(), 720);
    // The horizontal padding comes first: 7 goes left and right, 3 goes top and bottom.
    EXPECT_EQ(Dimen::paddingSymmetrical(7, 3), QMargins(7, 3, 7, 3));
    EXPECT_EQ(Dimen::paddingHorizontal20(), QMargins(20, 0, 20, 0));
}

TEST_F(Builders, TheDevBannerShowsOnlyAgainstTheDevelopmentServer)
{
    const QString live = AppUrl::baseLive;
    const QString dev = AppUrl::baseDevelopment;
    AppUrl::baseDevelopment = QStringLiteral("https://dev-api.example");
    AppUrl::baseLive = QStringLiteral("https://api.example");
    QWidget* bar = Utils::customAppBarSubWidget(QStringLiteral("Printers"));
    EXPECT_FALSE(bar->property("devBanner").toBool());
    // The banner depends on the live address being equal to the development one, so making them
    // equal is enough to switch it on for a newly built bar.
    AppUrl::baseLive = AppUrl::baseDevelopment;
    QWidget* devBar = Utils::customAppBarSubWidget(QStringLiteral("Printers"));
    EXPECT_TRUE(devBar->property("devBanner").toBool());
    delete bar;
    delete devBar;
    AppUrl::baseLive = live;
    AppUrl::baseDevelopment = dev;
}

TEST_F(Builders, TheSubPageBarGoesBackAndItsTitleTakesTheFocusAway)
{
    auto* second = new QWidget;
    auto* field = new QLineEdit(second);
    navigator->push(second);
    QWidget* bar = Utils::customAppBarSubWidget(QStringLiteral("Store Info"));
    bar->setParent(second);
    bar->setGeometry(0, 100, 1280, 56);
    bar->show();
    field->setFocus();
    QApplication::processEvents();
    // The title is tapped before the back button, because going back takes this page, with its
    // field and bar, off the navigator.
    QTest::mouseClick(bar->findChild<QWidget*>(QStringLiteral("appBarTitleArea")), Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
    QTest::mouseClick(bar->findChild<QWidget*>(QStringLiteral("appBarBack")), Qt::LeftButton);
    EXPECT_EQ(navigator->top(), screen);
}

TEST_F(Builders, TheEditionPicturesLoadThroughTheImagePlugins)
{
    EXPECT_FALSE(assets::pixmap(assets::editionWebp(QStringLiteral("ic_back")), {24, 24}).isNull());
    EXPECT_FALSE(assets::pixmap(assets::editionWebp(QStringLiteral("ic_splash_bg")), {320, 180}).isNull());
    EXPECT_FALSE(assets::pixmap(assets::icon("menu"), {24, 24}).isNull());
    // A missing file gives a null pixmap rather than a failure, so callers can test for it.
    EXPECT_TRUE(assets::pixmap(QStringLiteral("assets/missing.webp"), {24, 24}).isNull());
    const QImage tinted = assets::tinted(assets::icon("close"), {48, 48}, Qt::red).toImage();
    // (24, 24) is the middle of the 48 x 48 picture, where the close icon is painted and must have
    // the pure tint colour.
    EXPECT_EQ(tinted.pixelColor(24, 24), QColor(Qt::red));
}

}  // namespace
