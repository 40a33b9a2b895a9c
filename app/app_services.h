#pragma once
// What the start order builds and owns for the life of the process, in the order it builds it.
//
// Each area that needs collaborators has a services struct of its own in its feature folder
// (references and owned objects, no global hooks); the start order makes the objects here, fills
// each area's struct from them, and hands the struct to the route that builds the area's screens.
// Nothing here is found by a getter: a screen or service receives what it uses when it is built.
//
// Members are added where their area is built, in start order, each with a line saying what it
// is for.

#include <memory>

namespace tabrune {

namespace order_entry {
class OrderActionState;
struct OrderEntryServices;
}  // namespace order_entry

struct AppServices {
    // The busy flag of the order screen's buttons (cleared also by the cart's payment port).
    std::shared_ptr<order_entry::OrderActionState> orderActions;
    // What every order screen receives: the cart controller, the busy flag, the till's dialogs and actions.
    std::shared_ptr<order_entry::OrderEntryServices> orderEntry;
};

}  // namespace tabrune
