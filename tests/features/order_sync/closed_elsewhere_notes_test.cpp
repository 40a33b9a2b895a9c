// The notes of orders closed on another till and the block of a screen still showing one.
#include "order_sync_fixture.h"

#include "features/order_sync/closed_elsewhere_notes.h"

using namespace tabrune;
using namespace tabrune::order_sync;

namespace {

// Drives the notes with a fake screen: onScreen stands for the orders being shown, and dialogs
// collects the local id of each order the notes raise a dialog for. Both callbacks read the
// fixture's members when called, so a test can change onScreen midway and the next call sees it.
class ClosedElsewhereNotesTest : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        OrderSyncFixture::SetUp();
    }
    ClosedElsewhereNotes& notes() { return closedElsewhere; }

    // Declared before closedElsewhere, as is dialogs, so both exist before the callbacks that use
    // them and outlive them.
    QSet<QString> onScreen;
    QStringList dialogs;
    // The notes as the start builds them, asking this test which orders are on screen.
    ClosedElsewhereNotes closedElsewhere{[this] { return onScreen; },
                                         [this](const RemotelyClosedOrder& n) { dialogs << n.localOrderId; }};
};

TEST_F(ClosedElsewhereNotesTest, TheNewest200NotesAreKeptAndANoteAgainMovesToTheNewestPlace)
{
    // Counts 0 to 200, which is 201 notes, one above the cap, so o0 falls out.
    for (int i = 0; i <= 200; ++i)
        notes().note(QStringLiteral("o%1").arg(i), QStringLiteral("s%1").arg(i), QStringLiteral("Ordered"),
                     QStringLiteral("CancelByAdmin"));
    EXPECT_EQ(notes().size(), 200);
    EXPECT_FALSE(notes().noteFor(QStringLiteral("o0")));
    // o1 is the oldest note by now; noting it again replaces its status and makes o2 the oldest,
    // which o201 then pushes out.
    notes().note(QStringLiteral("o1"), QStringLiteral("s1"), QStringLiteral("Ordered"), QStringLiteral("Delivered"));
    notes().note(QStringLiteral("o201"), QStringLiteral("s201"), QStringLiteral("Ordered"), QStringLiteral("Delivered"));
    EXPECT_TRUE(notes().noteFor(QStringLiteral("o1")));   // moved to the newest place, kept
    EXPECT_FALSE(notes().noteFor(QStringLiteral("o2")));  // the oldest went
    EXPECT_EQ(notes().noteFor(QStringLiteral("o1"))->status, QStringLiteral("Delivered"));
}

TEST_F(ClosedElsewhereNotesTest, AnOrderThisTillClosedItselfOrALiveServerStatusMakesNoNote)
{
    // Both orders are on screen, so a missing notice can only mean that no note was made.
    onScreen = {QStringLiteral("o1"), QStringLiteral("o2")};
    notes().note(QStringLiteral("o1"), QStringLiteral("s1"), QStringLiteral("Delivered"), QStringLiteral("CancelByAdmin"));
    notes().note(QStringLiteral("o2"), QStringLiteral("s2"), QStringLiteral("Ordered"), QStringLiteral("Accepted"));
    EXPECT_EQ(notes().size(), 0);
    EXPECT_FALSE(notes().notice.get());
}

TEST_F(ClosedElsewhereNotesTest, OnlyAScreenShowingTheOrderIsNoticedAndBlocked)
{
    order("order-1", "Ordered", {{"orderId1", "srv-1"}});
    // The spaces around the id must not stop it from matching the stored orderId1.
    QCoro::waitFor(notes().noteRemoteCloseByBackendIds({{QStringLiteral(" srv-1 "), QStringLiteral("CancelByAdmin")}}));
    ASSERT_TRUE(notes().noteFor(QStringLiteral("order-1")));
    EXPECT_FALSE(notes().notice.get());  // nobody shows it
    EXPECT_FALSE(QCoro::waitFor(notes().blockIfClosedElsewhere(QStringLiteral("order-1"))));
    EXPECT_TRUE(notes().noteFor(QStringLiteral("order-1")));  // the note stays

    onScreen = {QStringLiteral("order-1")};
    // The row still exists: the order lives here again, the note goes.
    EXPECT_FALSE(QCoro::waitFor(notes().blockIfClosedElsewhere(QStringLiteral("order-1"))));
    EXPECT_FALSE(notes().noteFor(QStringLiteral("order-1")));

    // The note was just dropped, so it is made anew, this time with the order on screen, which
    // raises the notice. Its back office id comes from the order's row, as only the local id is
    // passed.
    QCoro::waitFor(notes().noteRemoteCloseByLocalId(QStringLiteral("order-1"), QStringLiteral("Delivered")));
    ASSERT_TRUE(notes().notice.get());
    EXPECT_EQ(notes().notice.get()->backendOrderId, QStringLiteral("srv-1"));
    // With the row gone the order no longer lives here, so the same call now blocks and opens the
    // only dialog of this test.
    exec("DELETE FROM OrderTable WHERE orderId = 'order-1'");
    EXPECT_TRUE(QCoro::waitFor(notes().blockIfClosedElsewhere(QStringLiteral("order-1"))));
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("order-1")});
}

}  // namespace
