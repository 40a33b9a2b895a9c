#pragma once
// The order history's state and its loading: the till's own finished orders and the back office's
// history merged into one list (local orders the back office already holds are listed once, as its
// entry), the automatic and the tapped selection, and the selected order's detail, settlement
// label, round-off and account discount. A local order's detail is rebuilt from its stored rows; a
// server order's detail comes from the back office. The history never touches the open cart.
//
// The back office unreadable is no error: the local orders show, and a server order shows what
// the till stores of it. Each load and each selection re-checks, after every wait, that it is
// still the latest, so an answer that arrives late never mixes two orders.

#include "core/reactive/observable.h"
#include "data/repositories/order_history_repository.h"
#include "features/history/history_data_service.h"
#include "features/history/history_list.h"
#include "features/history/local_order_detail.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tabrune {

class DatabaseHelper;
class HistoryApi;
struct ApiResponse;

namespace history {

// What the history shows of the store: currency, this till's name and two of its switches.
struct HistoryStore {
    QString currencySymbol = QStringLiteral("$");
    int unitSubdivision = 100;
    QString tillName = QStringLiteral("POS");
    QString tipTaxTitle;
    bool showYearInvoiceNumber = false;
    bool sendBillOnMessage = false;
    bool refundAllowed = false;  // the store lets staff refund from the history
    bool operator==(const HistoryStore&) const = default;
};

struct HistoryServices {
    HistoryApi* api = nullptr;
    DatabaseHelper* database = nullptr;
    // Whether the back office may be read now (through the master till on a slave, or directly
    // while the master cannot carry the reads).
    std::function<QCoro::Task<bool>()> canReadServer;
    // The store's currency and switches, read at each load.
    std::function<HistoryStore()> store;
    // The copy of a server order this till saved when it showed it before (an account's charged
    // order); none when there is no copy. Stands in for the back office's detail it cannot give.
    std::function<QCoro::Task<std::optional<OrderDetailModel>>(QString orderId)> savedCopy;
};

class HistoryController : public QObject {
    Q_OBJECT
public:
    // The back office's page, and each page of the till's own orders read from its database.
    static constexpr int kPageSize = 250;

    explicit HistoryController(HistoryServices services, QObject* parent = nullptr);

    Observable<std::vector<Datum>> historyOrders;  // every order shown, newest first
    Observable<std::vector<Datum>> onlineOrders;   // the back office's entries
    Observable<std::vector<Datum>> offlineOrders;  // the till's own orders the back office lacks, as far as read
    // How many of the till's own orders match the search and filters: those read and the rest.
    // A full page is shown before its count (read next): until then it holds those read.
    Observable<qint64> offlineMatching{0};
    Observable<bool> showOnlineOrders{false};      // the back office's history was merged
    Observable<bool> noOrdersFound{false};
    Observable<HistoryFilter> filter;
    Observable<int> tabIndex{0};                    // 0 orders, 1 transactions
    // Table id to table number from the stored floor plan, read at each load, for the rows of
    // orders without a table title.
    Observable<QHash<QString, QString>> tableNumbers;

    Observable<QString> selectedOrderId;            // the order highlighted in the list
    Observable<QString> paymentMode{QStringLiteral("Cash")};  // the selected order's settlement label
    Observable<double> roundOffAmount{0.0};
    Observable<double> accountDiscountAmount{0.0};
    Observable<int> selectedOnlineIndex{0};         // the selected server order's place in the online list
    Observable<QString> detailOrderId;              // the order whose detail is loaded
    Observable<bool> isOnlineOrder{false};
    Observable<bool> isDetailLoading{false};
    Observable<bool> isTransactionLoading{false};  // the Transactions tab's detail is loaded again
    // The stored lines of the order last given to fetchCartData (OrderItemTable rows with their
    // "customizations" and "itemTotalTax"), and the values read with them.
    Observable<QList<QVariantMap>> cartItems;
    Observable<qint64> sno{0};
    Observable<double> taxTotal{0.0};
    Observable<double> surchargeTotal{0.0};
    Observable<double> tipAmount{0.0};
    Observable<double> tipPercentage{0.0};
    Observable<QString> tipTitle;
    Observable<double> discountValue{0.0};
    Observable<std::vector<Datum>> serverOrders;    // the last page of the back office's history
    Observable<OrderDetailModel> orderDetail;
    Observable<int> selectedTransactionIndex{-1};   // the selected transaction's place in historyOrders

    HistoryStore store() const { return store_; }
    // The search box holds more than blanks; any search or filter is set.
    bool isSearching() const { return filter.get().isSearching(); }
    bool hasActiveFilter() const { return filter.get().hasActiveFilter(); }
    std::vector<Datum> filteredOnlineOrders() const;
    std::vector<Datum> filteredOfflineOrders() const;
    // The number of the till's own orders that match the filter as it is now.
    qint64 filteredOfflineCount() const;
    // Whether more of the till's own orders match than have been read.
    bool hasMoreOffline() const;
    // Whether every match of the till's own orders for the filter as it is now has been counted
    // (a full page's count is read after the page is shown).
    bool offlineCounted() const { return offlineReadForFilter() && offlineCounted_; }
    // Whether the till's own orders held were read for the filter as it is now (a search that
    // has not answered yet leaves them to be narrowed in memory).
    bool offlineReadForFilter() const { return offlineFilter_ == filter.get(); }
    void clearAllFilters();

    // The full load: the back office's page (when it may be read) merged with the local orders,
    // then the automatic selection. A load that a later one overtook writes nothing.
    QCoro::Task<> load(QWidget* context);
    // Reads the next page of the till's own orders that match the filter.
    QCoro::Task<> loadMoreOffline();
    // A tab pill tapped (0 Orders, 1 Transactions): the Transactions tab, with orders listed,
    // loads the selected order's detail again, also when it is the current tab.
    QCoro::Task<> showTab(int index, QWidget* context);
    // Selects an order of the list and loads its detail.
    QCoro::Task<> select(Datum entry, QWidget* context);

    // A row of the Transactions tab tapped: its order selected and loaded, the tab's detail
    // loading meanwhile; a server order's transactions are marked by its place in the list.
    QCoro::Task<> selectTransaction(Datum entry, QWidget* context);

    // The loading work (history_data_service.h), forwarded:
    // one page of the back office's history (body: "pageNumber", "pageSize", "search").
    QCoro::Task<std::optional<std::vector<Datum>>> orderHistory(nlohmann::ordered_json body, QWidget* context);
    // The detail of `detailOrderId`: its saved copy at once, then the back office's.
    QCoro::Task<bool> orderHistoryDetail(QWidget* context);
    QCoro::Task<bool> showSavedOrderDetail();
    // The stored lines of an order with their taxes into `cartItems` and the values beside it.
    QCoro::Task<> fetchCartData(QString orderId);
    void selectItem(int index);
    // The tax of `cartItems` by title from their stored tax rows, voided lines left out (none,
    // reported, when the rows cannot be read).
    QCoro::Task<bill::TaxDetails> calculateTaxDetails() const;
    // The back office's detail of `orderId`; none when it could not be read.
    QCoro::Task<std::optional<OrderDetailModel>> serverDetail(QWidget* context, QString orderId);
    // Asks the back office to send the order's bill to the customer; the answer as it came.
    QCoro::Task<ApiResponse> sendBillApi(QWidget* context, QString orderId, nlohmann::ordered_json recipient);

    // The lines of an order for a kitchen ticket reprint (see history_kot.h): a local order's
    // stored rows; a server order's lines from the back office's copy when it can be read, else
    // from `detail`.
    QCoro::Task<QList<QVariantMap>> reprintLines(QWidget* context, QString orderId, bool online, OrderDetailModel detail);

    // The order of the list that the current detail belongs to: the detail's order id, else the
    // highlighted row's.
    QString actionOrderId() const;

private:
    friend class HistoryDataService;
    HistoryDataService& data();

    // What the detail pane shows of the order selected: its detail, settlement label and
    // round-off (major units).
    using ShownOrder = LocalOrderShown;
    // An order as the till stores it (by its local or server id), rebuilt as a detail; its
    // `orderId` is `shownId` when that is given (the back office's order). None when the till
    // holds no such order or it could not be read (reported). The history reads its orders from
    // the rows; the open order's cart is never touched, so closing the history has no cart to
    // restore.
    QCoro::Task<std::optional<ShownOrder>> fetchOfflineCartData(QString orderId, std::optional<QString> shownId,
                                                                LocalDetailContext context);
    // Puts `shown` on the detail pane with the account discount of it, unless a later selection
    // overtook this one; false then.
    // The account discount the till's own settlements of one order hold, read with its rows.
    struct ReadDiscount {
        QString orderId;
        double amount = 0;
    };
    // `read`: the order's account discount when already read with its rows.
    QCoro::Task<bool> showOrder(Datum entry, ShownOrder shown, quint64 generation, std::optional<ReadDiscount> read = std::nullopt);
    QCoro::Task<> ensureSelection(QWidget* context);
    // The account discount of the order shown for `entry`: what the till's own settlements of it
    // hold (by the ids the detail and the entry name), else its Account settlements in `detail`.
    QCoro::Task<double> shownAccountDiscount(Datum entry, OrderDetailModel detail, std::optional<ReadDiscount> read);
    // Whether the back office may be read now (no: it is not asked).
    QCoro::Task<bool> serverReadable() const;
    void applyMerged(MergedHistory merged);
    // The search the database runs for the filter as it is now.
    data::LocalHistorySearch localSearch() const;
    // The filter changed: the till's own orders are read again for it, from the first page.
    QCoro::Task<> searchOffline();
    // The page of the till's own orders from the `offset`-th on, for the filter as it is now;
    // after those listed when the offset is above 0.
    QCoro::Task<> readLocalPage(int offset);
    // A page of the till's own orders (after those listed when `append`) joined to `server`.
    void applyLocalPage(const data::LocalHistoryPage& page, bool append, std::vector<Datum> server);
    // A full page's count of every match, read after the page (read `generation` of the till's own
    // orders: a later read overtakes it).
    QCoro::Task<> countLocalMatches(data::LocalHistorySearch search, quint64 generation);

    HistoryServices services_;
    std::unique_ptr<HistoryDataService> data_;  // made at the first call forwarded to it
    HistoryStore store_;
    QSet<QString> localIds_;
    bool hasSelection_ = false;
    quint64 loadGeneration_ = 0;
    quint64 selectGeneration_ = 0;
    quint64 localGeneration_ = 0;  // each read of the till's own orders; a later one overtakes
    HistoryFilter offlineFilter_;  // the filter the till's own orders listed were read for
    bool offlineCounted_ = true;   // offlineMatching holds every match, not only those read
    // The first order of a load's page, read with the page: the selection of that order shows it
    // without reading it again (once; any later selection reads afresh).
    std::optional<data::LocalHistoryPage::FirstOrder> firstRead_;
};

}  // namespace history
}  // namespace tabrune
