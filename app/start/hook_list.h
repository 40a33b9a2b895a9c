#pragma once
// The one list of what the module's start connects: the members of what the start gives the
// links of the process-wide services (core/lifecycle/scoped_link.h), of every hook struct and of
// the cart's ports, the hooks of the process-wide services, and what the start hands the
// objects it built (the payment state's way to a quick order), each with a test of whether it is
// set now. The start's wiring test walks it after the start order has run.
//
// A hook struct joins with all its members (the list fails to compile when a member is added
// to the struct and not to the list). There are no static callbacks: a process-wide slot of
// std::function type, filled from outside, is refused by scripts/check_layers; what such a slot
// would carry comes through a constructor or a link.

#include <QString>

#include <functional>
#include <vector>

namespace tabrune {

struct DeclaredHook {
    QString name;  // "CartPorts.payment", "PosReceiver.markServed"
    std::function<bool()> isSet;
};

// Every declared hook, in a fixed order. Asking whether a hook is set creates its owner when
// it is a process-wide service that does not exist yet.
std::vector<DeclaredHook> declaredHooks();

// A member the start's files (app/start/*.cpp) fill on an object after it was built, with why it
// cannot be handed to the object when it is built. Anything else an object uses comes through
// its constructor or the services struct the start fills before handing it on. The wiring test
// finds every such assignment in the start's files and fails on one this list lacks, and on an
// entry that no file assigns any more.
struct LateSlot {
    QString name;  // the owner's type and the member: "NetworkGate.onOpened"
    QString why;
};

// Every member the start fills late, grouped by owner.
std::vector<LateSlot> lateSlots();

// A read of a link (`ScopedLink<T>::current()`, core/lifecycle/scoped_link.h) outside this list,
// with why the reader is not handed what it reads when it is built: mostly static operations,
// called from many places, of a service made once for the process. The wiring test finds every
// such read in app/ and fails on a link and file this list lacks, and on an entry no file reads
// any more.
struct LinkRead {
    QString link;  // the link's type as its owner declares it: "AppResetService::Link"
    QString file;  // the reading file under app/: "data/reset/app_reset_service.cpp"
    QString why;
};

// Every read of a link, grouped by link.
std::vector<LinkRead> linkReads();

}  // namespace tabrune
