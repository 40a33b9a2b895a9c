// A link between a process-wide service and what it asks of the layers above: the newest live
// link is in use, and whichever link ends, the others stay reachable in their order.
#include "core/lifecycle/scoped_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace tabrune;

namespace {

struct Asks {
    std::function<int()> answer;
};
using AsksLink = ScopedLink<Asks>;

int answerNow() { return AsksLink::current().answer ? AsksLink::current().answer() : 0; }

Asks answering(int value)
{
    return Asks{[value] { return value; }};
}

}  // namespace

TEST(ScopedLink, WithoutALinkEveryCallbackIsUnset)
{
    EXPECT_FALSE(AsksLink::current().answer);
    EXPECT_EQ(answerNow(), 0);
}

TEST(ScopedLink, TheNewestLiveLinkIsInUseWhicheverEndsFirst)
{
    struct Case {
        const char* name;
        int ended;     // which of the three links (1, 2, 3) ends first
        int inUse;     // the answer with the other two still alive
        int thenEnds;  // which ends next
        int lastUse;   // the answer of the one left
    };
    const Case cases[] = {
        {"the newest first", 3, 2, 2, 1},
        {"the middle one first", 2, 3, 3, 1},
        {"the oldest first", 1, 3, 3, 2},
        {"the middle one, then the oldest", 2, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<AsksLink> links[3];
        for (int i = 0; i < 3; ++i) {
            links[i].emplace(answering(i + 1));
            EXPECT_EQ(answerNow(), i + 1);
        }
        links[c.ended - 1].reset();
        EXPECT_EQ(answerNow(), c.inUse);
        links[c.thenEnds - 1].reset();
        EXPECT_EQ(answerNow(), c.lastUse);
        for (auto& link : links)
            link.reset();
        EXPECT_EQ(answerNow(), 0);
    }
}

TEST(ScopedLink, ALinkKeepsTheCallbacksItWasBuiltWith)
{
    Asks asks = answering(7);
    const AsksLink link(asks);
    asks.answer = [] { return 8; };  // a later change of the caller's copy changes nothing
    EXPECT_EQ(answerNow(), 7);
    EXPECT_EQ(link.value().answer(), 7);
}
