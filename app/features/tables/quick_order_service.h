#pragma once
// Quick orders (counter sales) are taken on the store's table numbered "default", as a rule on
// a floor the home screen hides. `seed` prepares the cart for a new order on that table;
// `canRaise` tells whether this till raises quick orders at all.

namespace tabrune {

class CustomerController;
class MenuListController;
class TableController;

class QuickOrderService {
public:
    // Finds the default table among `tables`' floors (hidden ones included) and gives the cart a
    // new order on it: a new order id, the default table as its table, no table title, no
    // customer, no outside delivery provider and the till's default order type. False, and
    // nothing changed, when the store has no default table.
    static bool seed(TableController& tables, MenuListController& menu, CustomerController& customers);
    // The store sells quick orders ("qsr"), and a captain till only with both dine-in and
    // takeaway post-paid allowed.
    static bool canRaise(const MenuListController& menu);
};

}  // namespace tabrune
