#pragma once
// What the order history reads of the till's own orders: a page of the finished ("Delivered")
// orders that match the search and filters, newest first through the history index, with their
// settlement rows and the number of all matching orders, in one job; and one order's rows for its
// detail pane and its bill. An order's rows come from the one reader (data::readOrderRows).

#include "core/database/database_helper.h"
#include "data/repositories/order_rows_repository.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune::data {

// What the history's search box and filters ask of the till's own orders.
struct LocalHistorySearch {
    QString text;          // trimmed; matched without case in the order number, the serial and "<till>-<serial>"
    QString tillName;      // this till's name, the first part of its order labels
    QString orderType;     // empty: all
    QString appType;       // empty: all; an order without a point of sale counts as "PosApp"
    bool thirdPartyOnly = false;
    QStringList excluded;  // orderIds listed as the back office's entries: never read, never counted
};

struct LocalHistoryPage {
    DbRows orders;       // the page's OrderTable rows, newest first, the columns a list entry reads
    DbRows settlements;  // the OrderBillSettlement rows of those orders and of `settlementsAlsoOf`, by id
    qint64 matching = 0; // every local order that matches, on this page or not (once counted)
    bool counted = true; // false: a full page read without its count; `matching` holds those up to its end
    // The first order's rows and account discount, read with the page when asked (the order a
    // first open shows beside the list): one job instead of three before its detail shows.
    struct FirstOrder {
        QString orderId;
        OrderRows rows;
        double accountDiscount = 0;
    };
    std::optional<FirstOrder> first;
};

// Whether the page's job also reads its first order's rows (LocalHistoryPage::first).
enum class HistoryFirstOrder { no, withPage };

// Whether the page is read with the count of every match (a page that is not full holds the last
// of them and is counted without a second pass).
enum class HistoryCount { withPage, later };

class OrderHistoryRepository {
public:
    explicit OrderHistoryRepository(DatabaseHelper& helper) : helper_(helper) {}

    // The finished orders that match `search`, newest first (by settle time, else creation time),
    // from the `offset`-th on, at most `limit`; their settlement rows and those of the orders
    // `settlementsAlsoOf` names (the back office's entries and their local ids); and how many match.
    QCoro::Task<DbResult<LocalHistoryPage>> localHistoryPage(LocalHistorySearch search, int offset, int limit,
                                                             QStringList settlementsAlsoOf = {},
                                                             HistoryCount count = HistoryCount::withPage,
                                                             HistoryFirstOrder first = HistoryFirstOrder::no);
    // How many finished orders match `search` (a full page's count, read once the page shows).
    QCoro::Task<DbResult<qint64>> localHistoryCount(LocalHistorySearch search);
    // The order whose local or back-office id is `id`, with all its rows; none when the till
    // does not hold it.
    QCoro::Task<DbResult<std::optional<OrderRows>>> orderByEitherId(QString id);
    // The serial of the stored order `orderId` (its local id); none when there is no such order.
    QCoro::Task<DbResult<std::optional<qint64>>> snoOf(QString orderId);
    // The stored round-off (minor units) of the first order whose local id or order number is
    // `id`; none when the till holds no such order or it has none.
    QCoro::Task<DbResult<std::optional<double>>> storedRoundOff(QString id);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
