#pragma once
// The order history's loading work, done for its controller and written into the controller's
// observable values: one page of the back office's history, the detail of the order selected
// (the copy saved of it first, then the back office's), the settlements of that detail put into
// the list's entry when the page's entry came without them, and the stored lines of an order with
// their options and taxes. The controller's own operations forward here; its search and filters
// stay its own.

#include "data/repositories/order_rows_repository.h"
#include "features/bill/bill_lookups.h"
#include "domain/entities/history/order_history_model.h"
#include "domain/entities/order/order_dtail_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class QWidget;

namespace tabrune {

struct ApiResponse;
template <class T>
class Observable;

namespace history {

class HistoryController;
using records::history::Datum;
using records::history::OrderHistoryModel;
using records::orderdetail::OrderDetailModel;

class HistoryDataService {
public:
    explicit HistoryDataService(HistoryController& controller);

    // One page of the back office's history, kept in the controller's `serverOrders`; none when it
    // could not be read (a refusal other than a local failure is told to staff).
    QCoro::Task<std::optional<std::vector<Datum>>> orderHistory(nlohmann::ordered_json body, QWidget* context);
    // The detail of the controller's `detailOrderId`: the copy saved of it on screen at once, then
    // the back office's when it can be read now. True when either was shown. `fallbackFollows`:
    // the caller shows the till's own rows when neither was, so the detail stays loading for it.
    QCoro::Task<bool> orderHistoryDetail(QWidget* context, bool fallbackFollows = false);
    // Shows the copy saved of `detailOrderId` when there is one and the order is still the one
    // asked for after the wait.
    QCoro::Task<bool> showSavedOrderDetail();
    // The stored lines of `orderId` with their options and taxes, its serial, tax, surcharge,
    // discount and tip, into the controller (`cartItems` and the values beside it); an order the
    // till does not hold leaves no lines.
    QCoro::Task<> fetchCartData(QString orderId);
    // The same from an order's rows already read.
    void applyCartData(const data::OrderRows& rows);
    // The transaction of the list selected (its position in `historyOrders`, -1 for none).
    void selectItem(int index);
    // Asks the back office to send the order's bill to the customer; the answer as it came.
    QCoro::Task<ApiResponse> sendBillApi(QWidget* context, QString orderId, nlohmann::ordered_json body);
    // The serial of the stored order `orderId`; none when the till holds no such order.
    QCoro::Task<std::optional<qint64>> getSnoFromOrderId(QString orderId);

    // The label of a detail's settlements: every kind of tender, in the order taken; "N/A"
    // without one.
    static QString getSettlementType(const nlohmann::ordered_json& settlements);
    // The tax of the live lines (deleteFlag "false") of an order's rows.
    static double calculateCartTaxTotal(const data::OrderRows& rows);
    // The surcharge of the live lines (deleteFlag "false") of an order's rows.
    static double calculateCartSurchargeTotal(const data::OrderRows& rows);
    // The order row's tip amount, percentage and title into the controller (0, 0 and empty when
    // absent).
    void calculateTipAmount(const DbRow& order);

    // The back office's detail of `orderId`; none when it could not be read.
    QCoro::Task<std::optional<OrderDetailModel>> serverDetail(QWidget* context, QString orderId);
    // Puts the detail of a server order on the pane (with its label, round-off and account
    // discount) and its settlements into the list's entry, unless a later selection overtook it.
    QCoro::Task<bool> applyOrderDetail(OrderDetailModel detail, quint64 generation);
    // The list's entry of `orderId` takes the detail's settlements it lacks: all of them when it
    // has none, else those whose sequence number it does not hold yet.
    void backfillSettlementList(const OrderDetailModel& detail);

private:
    static void updateSplitList(Observable<std::vector<Datum>>& list, const QString& orderId, const Datum& entry);

    HistoryController& controller_;
};

}  // namespace history
}  // namespace tabrune
