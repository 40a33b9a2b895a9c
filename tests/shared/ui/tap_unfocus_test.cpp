/*
 * Checks which taps take the keyboard focus from a text field once the unfocus handling is
 * installed. Each test starts with the first field focused, clicks somewhere and looks at where
 * the focus ended up. A tap on a label clears it, while a tap in a field, or one whose handler
 * focuses a field, leaves that field focused.
 */
#include "../screen_fixture.h"
#include "shared/ui/tap_unfocus.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace tabrune;

namespace {

class TapUnfocusTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        TapUnfocus::install();
        auto* box = new QVBoxLayout(screen);
        field = new QLineEdit(screen);
        other = new QLineEdit(screen);
        label = new QLabel(QStringLiteral("Table 4"), screen);
        label->setMinimumSize(200, 60);
        box->addWidget(field);
        box->addWidget(other);
        box->addWidget(label);
        screen->show();
        window->activateWindow();
        QApplication::processEvents();
        field->setFocus();
        QApplication::processEvents();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without the
        // focus it starts from.
        ASSERT_TRUE(field->hasFocus());
    }

    void tap(QWidget* w, QPoint at = QPoint(20, 20))
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        QApplication::processEvents();
    }

    QLineEdit* field = nullptr;
    QLineEdit* other = nullptr;
    QLabel* label = nullptr;
};

TEST_F(TapUnfocusTest, ATapOutsideATextFieldTakesTheFocusAwayOneInsideKeepsIt)
{
    tap(field);
    EXPECT_TRUE(field->hasFocus());
    tap(label);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    // A tap in another field moves the focus there and keeps it.
    field->setFocus();
    QApplication::processEvents();
    tap(other);
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(TapUnfocusTest, AFieldTheTapItselfFocusedKeepsTheFocus)
{
    auto* add = new QPushButton(QStringLiteral("Add note"), screen);
    // The button must not take focus on the click itself, so that the handler below is what moves
    // it.
    add->setFocusPolicy(Qt::NoFocus);
    screen->layout()->addWidget(add);
    add->show();
    QApplication::processEvents();
    // The click handler runs during the tap, while the first field still has the focus; clearing
    // the focus for that tap must not undo the handler's choice.
    QObject::connect(add, &QPushButton::clicked, other, [this] { other->setFocus(); });
    tap(add, QPoint(5, 5));
    EXPECT_TRUE(other->hasFocus());
}

}  // namespace
