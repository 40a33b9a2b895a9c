/*
 * Opens dialogs, fixed message boxes and side sheets over the fixture's screen and checks what
 * closes them and which answer reaches the code waiting for them. A test starts a coroutine that
 * shows a dialog, acts on the dialog as staff would, and then lets waitUntil() run until the
 * answer is there. Closing and deleting are separate steps: a closed dialog is deleted by a later
 * event, so flush() has to run before a QPointer to it is expected to be null. A dialog closed
 * without a choice answers with no value, which differs from any value an action carries.
 */
#include "shared/ui/app_dialog.h"

#include "../screen_fixture.h"
#include "core/di/container.h"
#include "core/network/network_gate.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/side_sheet.h"
#include "shared/ui/text_builders.h"

#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

using namespace tabrune;

namespace {

class Dialogs : public test::ScreenFixture {
protected:
    // This override replaces the fixture's version, so it has to call it; otherwise the kept
    // screen sizes would leak into the next test. The container is emptied first, while the window
    // still exists.
    void TearDown() override
    {
        Container::instance().reset();
        ScreenFixture::TearDown();
    }

    // The route covers more than its centred panel, so a click near its top left corner lands on
    // the barrier. A failed ASSERT leaves only this helper, not the test that called it.
    void tapOutside()
    {
        ASSERT_NE(topDialog(), nullptr);
        QTest::mouseClick(topDialog(), Qt::LeftButton, {}, QPoint(5, 5));
        flush();
    }
    void pressBack()
    {
        ASSERT_NE(topDialog(), nullptr);
        // Escape stands in for the back key. It is sent straight to the dialog, so the result does
        // not depend on which widget has the focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(topDialog(), &press);
        flush();
    }
    // Reads the title of dialogs made by AppDialog; the fixed boxes name theirs boxTitle and need
    // the helper below. With no dialog, or one of the other kind, the text is empty, so a wrong
    // dialog shows up as a failed comparison instead of a crash.
    QString dialogTitle() const
    {
        auto* title = topDialog() ? topDialog()->findChild<TextBox*>(QStringLiteral("dialogTitle")) : nullptr;
        return title ? title->text() : QString();
    }
    QString boxTitle() const
    {
        auto* title = topDialog() ? topDialog()->findChild<TextBox*>(QStringLiteral("boxTitle")) : nullptr;
        return title ? title->text() : QString();
    }
};

// A coroutine that awaits the dialog through its signal, as every caller does.
QCoro::Task<DialogResult> askTable(QWidget* context)
{
    AppDialogOptions options;
    // Each action pairs the label on its button with the value it answers, so pressing "Move"
    // gives "move".
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Merge"), QStringLiteral("merge")),
                       AppDialogAction::closeWith(QStringLiteral("Move"), QStringLiteral("move"))};
    const DialogResult result = co_await AppDialog::show(Utils::addText(QStringLiteral("Table 4 has an order."),
                                                                        Qt::black, 16),
                                                         context, QStringLiteral("Table 4"), std::move(options));
    co_return result;
}

TEST_F(Dialogs, ADialogAwaitedFromACoroutineAnswersThePressedButton)
{
    auto answer = test::start(askTable(screen));
    ASSERT_NE(topDialog(), nullptr);
    // The coroutine must still be waiting while the dialog is up; a task already done here would
    // have answered without a press.
    EXPECT_FALSE(answer.done());
    EXPECT_EQ(dialogTitle(), QStringLiteral("Table 4"));
    ASSERT_NE(button(QStringLiteral("Move")), nullptr);
    QTest::mouseClick(button(QStringLiteral("Move")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    ASSERT_TRUE(answer.result().has_value());
    EXPECT_EQ(answer.result()->toString(), QStringLiteral("move"));
    flush();
    EXPECT_EQ(topDialog(), nullptr);
}

// The idiom of the callers that hold the route: await its signal directly.
QCoro::Task<DialogResult> awaitSignal(QWidget* context)
{
    AppDialogOptions options;
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Void"), 7)};
    // open() hands back the route at once, whereas show() is awaited for the answer. The waiting
    // is then done on the route's finished signal.
    QPointer<DialogRoute> route = AppDialog::open(new QWidget, context, QStringLiteral("Void line"), options);
    const DialogResult result = co_await qCoro(route.data(), &DialogRoute::finished);
    co_return result;
}

TEST_F(Dialogs, TheFinishedSignalIsAwaitableDirectly)
{
    auto answer = test::start(awaitSignal(screen));
    button(QStringLiteral("Void"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    // The value keeps its type on the way through the signal: the number 7 given to the action
    // comes back as 7, not as text.
    EXPECT_EQ(answer.result(), DialogResult(7));
}

TEST_F(Dialogs, TheCloseIconATapOutsideAndBackAnswerNone)
{
    // Each round opens a new dialog and closes it one way: 0 by the icon, 1 by a tap outside, 2 by
    // back.
    for (int way = 0; way < 3; ++way) {
        auto answer = test::start(askTable(screen));
        if (way == 0)
            topDialog()->findChild<QAbstractButton*>(QStringLiteral("dialogClose"))->click();
        else if (way == 1)
            tapOutside();
        else
            pressBack();
        ASSERT_TRUE(test::waitUntil([&] { return answer.done(); })) << way;
        EXPECT_FALSE(answer.result().has_value()) << way;
    }
}

TEST_F(Dialogs, BarrierAndBackCanBeRefusedAndATapOnThePanelNeverCloses)
{
    AppDialogOptions options;
    // The three ways out are switched off separately: barrierDismissible for a tap outside, canPop
    // for back, and showCloseIcon for the icon.
    options.barrierDismissible = false;
    options.canPop = false;
    options.showCloseIcon = false;
    QPointer<DialogRoute> route = AppDialog::open(new QWidget, screen, QStringLiteral("Locked"), options);
    tapOutside();
    pressBack();
    // The point is in the panel's own coordinates, so this tap lands on the dialog and not on the
    // barrier.
    QTest::mouseClick(route->panel(), Qt::LeftButton, {}, QPoint(10, 100));
    flush();
    // The pointer is tested first because a dialog that had closed would be deleted by now.
    EXPECT_TRUE(route && route->isVisible());
    EXPECT_EQ(route->findChild<QAbstractButton*>(QStringLiteral("dialogClose")), nullptr);
    // With no actions there is no button row; the title stays centred without the icon.
    EXPECT_EQ(route->findChild<QWidget*>(QStringLiteral("dialogActions")), nullptr);
    auto* title = route->findChild<TextBox*>(QStringLiteral("dialogTitle"));
    const int band = route->findChild<QWidget*>(QStringLiteral("dialogTitleBand"))->width();
    EXPECT_NEAR(title->geometry().center().x(), band / 2, 2);
}

// A page pushed on top (the idle lock's sign-in screen) covers the dialogs and sheets of the screen
// beneath, as it covers the screen: nothing of the locked screen can be tapped over it.
TEST_F(Dialogs, APagePushedOnTopCoversTheDialogsAndSheetsOfTheScreenBeneath)
{
    // Three things lie over the screen: a dialog staff may close, with a coroutine waiting on it;
    // a dialog that refuses both barrier and back; and a side sheet. Covering hides all three
    // alike, but replacing the stack later treats them differently.
    auto answer = test::start(askTable(screen));
    QPointer<DialogRoute> asked = topDialog();
    AppDialogOptions busyOptions;
    busyOptions.barrierDismissible = false;
    busyOptions.canPop = false;
    QPointer<DialogRoute> busy = AppDialog::open(new QWidget, screen, QStringLiteral("Waiting for the terminal"), busyOptions);
    QPointer<SideSheet> sheet = new SideSheet(SideSheet::Side::left, 300, 0xFFFFFFFF, window.get());
    showSheet(sheet);
    ASSERT_TRUE(asked && busy && sheet);

    auto* lock = new QWidget;
    navigator->push(lock);
    flush();
    EXPECT_FALSE(asked->isVisible());
    EXPECT_FALSE(busy->isVisible());
    EXPECT_FALSE(sheet->isVisible());
    // What the covering page opens is its own and shows.
    QPointer<DialogRoute> own = AppDialog::open(new QWidget, lock, QStringLiteral("Enter your code"), {});
    EXPECT_TRUE(own->isVisible());
    own->dismiss();
    flush();

    // Back on the screen beneath, its dialogs and sheet show again, still unanswered.
    navigator->pop();
    flush();
    EXPECT_TRUE(asked->isVisible());
    EXPECT_TRUE(busy->isVisible());
    EXPECT_TRUE(sheet->isVisible());
    // Hiding is not closing: had the covered dialog emitted its answer, the coroutine would be
    // done by now.
    EXPECT_FALSE(answer.done());

    // Locked again and signed in: the stack is replaced, so the covered screen's dialog that
    // staff may close is closed unanswered and its sheet closes; a dialog busy with its action
    // shows again until it answers.
    navigator->push(new QWidget);
    flush();
    navigator->pushAndClear(new QWidget);
    flush();
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    EXPECT_FALSE(answer.result().has_value());
    // The sheet may be deleted already or still be on its way out; both count as closed.
    EXPECT_TRUE(!sheet || sheet->isClosing());
    // This dialog survives because it was opened with barrierDismissible and canPop off, so the
    // code waiting for it still gets its own answer.
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isVisible());
    busy->dismiss();
}

// A screen replaced while its dialog shows keeps the dialog showing (a dialog opened on the way
// to the next screen, such as the change to give back, stays for it).
TEST_F(Dialogs, ADialogStaysWhenItsScreenIsReplacedWhileItShows)
{
    // The difference from the test above is the moment of replacement: this dialog is showing when
    // the stack is cleared, while the other one was already hidden under a page.
    QPointer<DialogRoute> route = AppDialog::open(new QWidget, screen, QStringLiteral("Cash Change"), {});
    navigator->pushAndClear(new QWidget);
    flush();
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->isVisible());
    route->dismiss();
}

TEST_F(Dialogs, TheStandardSizeIsAtMostFortyFivePercentWideAndEightyFiveHigh)
{
    auto* body = new QWidget;
    // Larger than the whole window, so the limits must take effect: 1280 * 45 / 100 gives 576
    // pixels of width, and 720 * 85 / 100 gives 612 of height.
    body->setMinimumSize(2000, 2000);
    DialogRoute* route = AppDialog::open(body, screen, QStringLiteral("Tax details"));
    EXPECT_LE(route->panel()->width(), 1280 * 45 / 100);
    EXPECT_LE(route->panel()->height(), 720 * 85 / 100);
    EXPECT_TRUE(route->rect().contains(route->panel()->geometry()));
}

TEST_F(Dialogs, OnAPhoneTheStandardDialogHoldsItsTitleAndEveryButtonWhole)
{
    // open() builds a new window and points screen at a new widget, so it must run before screen
    // is passed to a dialog.
    open({400, 860});
    AppDialogOptions options;
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Merge"), 1),
                       AppDialogAction::closeWith(QStringLiteral("Move"), 2),
                       AppDialogAction::closeWith(QStringLiteral("Cancel"), 0)};
    DialogRoute* route = AppDialog::open(Utils::addText(QStringLiteral("Table 4 already has an open order."), Qt::black, 16),
                                         screen, QStringLiteral("Cash Change"), options);
    QApplication::processEvents();
    EXPECT_TRUE(route->rect().contains(route->panel()->geometry()));
    // 45 % of 400 pixels cut each button to an ellipsis and the title to "Cash Chan…".
    auto* title = route->findChild<TextBox*>(QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    // The box must be at least as wide as its full text in its own font, or the title would be
    // cut.
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(QStringLiteral("Cash Change")));
    for (const QString& text : {QStringLiteral("Merge"), QStringLiteral("Move"), QStringLiteral("Cancel")}) {
        QAbstractButton* b = button(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        // 16 pixels beyond the label are required, so the text does not touch the button's edges.
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(text) + 16) << text.toStdString();
    }
}

TEST_F(Dialogs, DestroyingTheWindowAnswersAWaitingCoroutineWithNone)
{
    auto answer = test::start(askTable(screen));
    ASSERT_FALSE(answer.done());
    // The dialog goes away with its window and no button is pressed. The waiting coroutine must
    // still be resumed, or it would hang for good.
    window.reset();
    ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
    EXPECT_FALSE(answer.result().has_value());
}

TEST_F(Dialogs, LogoutAnswersTrueFalseOrNone)
{
    // The entry without a button name is the tap outside. It must give no value, so a caller can
    // tell a dismissed question from "Cancel", which answers false.
    const std::pair<QString, std::optional<bool>> cases[] = {
        {QStringLiteral("OK"), true}, {QStringLiteral("Cancel"), false}, {QString(), std::nullopt}};
    for (const auto& [press, expected] : cases) {
        auto answer = test::start(Utils::showLogoutDialogAsync(screen));
        EXPECT_EQ(boxTitle(), QStringLiteral("Logout"));
        if (press.isEmpty())
            tapOutside();
        else
            button(press)->click();
        ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
        EXPECT_EQ(answer.result(), expected) << press.toStdString();
    }
}

TEST_F(Dialogs, FixedBoxesHaveTheirTextsAndCloseRules)
{
    QPointer<DialogRoute> box = Utils::showCommonDialog(screen);
    EXPECT_EQ(boxTitle(), QStringLiteral("TabRune"));
    tapOutside();
    EXPECT_TRUE(box);  // a tap outside does not close it
    // button() compares the text exactly, and this box spells its button "Ok" where others use
    // "OK".
    button(QStringLiteral("Ok"))->click();
    flush();
    EXPECT_FALSE(box);

    int yes = 0;
    // The callback only counts, which shows that pressing Yes does not close the box by itself.
    // The box below has a callback that dismisses the route it is given, and that one does close.
    QPointer<DialogRoute> question = Utils::showCommonDialog2(screen, QStringLiteral("Remove payment?"),
                                                              [&yes](DialogRoute&) { ++yes; });
    button(QStringLiteral("Yes"))->click();  // runs the callback, which would close it itself
    EXPECT_EQ(yes, 1);
    EXPECT_TRUE(question && question->isVisible());
    pressBack();
    EXPECT_TRUE(question);  // back does nothing
    button(QStringLiteral("No"))->click();
    flush();
    EXPECT_FALSE(question);

    int ok = 0;
    QPointer<DialogRoute> access = Utils::showCommonDialog1(screen, [&ok](DialogRoute& d) {
        ++ok;
        d.dismiss();
    });
    EXPECT_EQ(boxTitle(), QStringLiteral("Local Network Access Required"));
    pressBack();
    EXPECT_TRUE(access);
    button(QStringLiteral("OK"))->click();
    flush();
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(access);

    QPointer<DialogRoute> loader = Utils::showLoaderDialog(screen);
    tapOutside();
    EXPECT_TRUE(loader);
    // The loader offers staff no way out by tapping; code closes it through popTop(), which
    // returns true when it had a dialog to close.
    EXPECT_TRUE(DialogRoute::popTop(screen));
    flush();
    EXPECT_FALSE(loader);
}

TEST_F(Dialogs, TheDeletionBoxWritesItsNoteIntoTheController)
{
    TextController note;
    note.setText(QStringLiteral("old"));
    bool okPressed = false;
    // The field works on the caller's controller: "old" is shown at the start, and an edit is in
    // the controller before any button is pressed. OK runs the second callback.
    Utils::showCommonPOSDialog(screen, &note, [](DialogRoute& d) { d.dismiss(); },
                               [&okPressed](DialogRoute& d) {
                                   okPressed = true;
                                   d.dismiss();
                               });
    EXPECT_EQ(boxTitle(), QStringLiteral("Delete Order"));
    auto* field = topDialog()->findChild<QPlainTextEdit*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("old"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Enter Cancellation Note (Optional)"));
    field->setPlainText(QStringLiteral("Customer left"));
    EXPECT_EQ(note.text(), QStringLiteral("Customer left"));
    button(QStringLiteral("OK"))->click();
    EXPECT_TRUE(okPressed);
}

TEST_F(Dialogs, NoInternetAnswersTrueAtOnceWithoutAGateOrWithDirectUse)
{
    auto answer = test::start(NoInternetDialog::ensure(screen));
    // Checked without waitUntil(): with no gate installed in this test, the task must finish
    // inside start(), without waiting or opening a dialog.
    ASSERT_TRUE(answer.done());
    EXPECT_TRUE(answer.result());
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(Dialogs, NoInternetExplainsWhyAndAnswersFalseHoweverItCloses)
{
    // install() gets a bare pointer, so this owner has to stay in scope for as long as dialogs ask
    // the gate.
    auto owned = std::make_unique<NetworkGate>();  // the till's gate, as the start installs it
    NetworkGate::install(owned.get());
    NetworkGate* gate = owned.get();
    const struct {
        bool online;
        bool network;
        QString title;
        QString text;
    } cases[] = {
        {false, true, QStringLiteral("Offline Mode"),
         QStringLiteral("The app is switched to Offline.\nTurn Online on in Store Info \u2192 Network to use this.")},
        {true, false, QStringLiteral("No Internet"),
         QStringLiteral("Internet connection required.\nPlease check your network and try again.")},
    };
    // The flag that is off picks the explanation. Switched to offline with a network present gives
    // "Offline Mode"; switched to online without a network gives "No Internet". Each is closed in
    // three ways, which makes six rounds.
    for (const auto& c : cases) {
        gate->manualOnline.set(c.online);
        gate->hasNetwork.set(c.network);
        for (int way = 0; way < 3; ++way) {
            auto answer = test::start(NoInternetDialog::ensure(screen));
            ASSERT_TRUE(test::waitUntil([&] { return topDialog() != nullptr; }));
            EXPECT_EQ(dialogTitle(), c.title);
            EXPECT_EQ(topDialog()->findChild<TextBox*>(QStringLiteral("noInternetText"))->text(), c.text);
            // Narrower than the standard dialog, which may take up to 576 pixels in this window.
            EXPECT_LE(topDialog()->panel()->width(), 340);
            if (way == 0)
                button(QStringLiteral("OK"))->click();
            else if (way == 1)
                topDialog()->findChild<QAbstractButton*>(QStringLiteral("dialogClose"))->click();
            else
                tapOutside();
            ASSERT_TRUE(test::waitUntil([&] { return answer.done(); }));
            // The answer is a plain bool, so closing by the icon or by a tap outside counts as
            // false too, not as a missing value.
            EXPECT_FALSE(answer.result());
            // Deletes the closed dialog so that the next round's topDialog() can only find the new
            // one.
            flush();
        }
    }
}

}  // namespace
