#include "features/history/history_controller.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/network/api_response.h"
#include "data/api/back_office_api.h"
#include "data/repositories/customer_store.h"
#include "data/repositories/kitchen_ticket_repository.h"
#include "data/repositories/order_history_repository.h"
#include "features/history/history_kot.h"
#include "shared/ui/toasts.h"
#include "domain/entities/record/converters.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace tabrune::history {

namespace {

using Json = nlohmann::ordered_json;

double looseNumber(const Json& v)
{
    return records::convert::realOrNone(v).value_or(0.0);
}

// The account discount of a server detail's own settlements, in major units.
double accountDiscountOf(const Json& settlements, int subdivision)
{
    if (!settlements.is_array())
        return 0.0;
    double minor = 0;
    for (const Json& s : settlements)
        if (s.is_object())
            minor += looseNumber(s.value("accountDiscountAmount", Json()));
    return minor / (subdivision < 1 ? 100.0 : static_cast<double>(subdivision));
}

}  // namespace

HistoryController::HistoryController(HistoryServices services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    if (services_.store)
        store_ = services_.store();
}

std::vector<Datum> HistoryController::filteredOnlineOrders() const
{
    return applyFilter(onlineOrders.get(), filter.get(), store_.tillName);
}

std::vector<Datum> HistoryController::filteredOfflineOrders() const
{
    return applyFilter(offlineOrders.get(), filter.get(), store_.tillName);
}

void HistoryController::clearAllFilters() { filter.set(HistoryFilter{}); }

QString HistoryController::actionOrderId() const
{
    const OrderDetailModel& d = orderDetail.get();
    if (!d.orderId.value_or(QString()).isEmpty())
        return *d.orderId;
    if (!d.localOrderId.value_or(QString()).isEmpty())
        return *d.localOrderId;
    return selectedOrderId.get();
}

void HistoryController::applyMerged(MergedHistory merged)
{
    // The two sections first: the screen redraws when the whole list changes.
    onlineOrders.set(onlineOf(merged));
    offlineOrders.set(offlineOf(merged));
    localIds_ = std::move(merged.localIds);
    historyOrders.set(std::move(merged.orders));
}

QCoro::Task<std::optional<std::vector<Datum>>> HistoryController::serverHistory(QWidget* context)
{
    if (!services_.api)
        co_return std::nullopt;
    const Json body = {{"pageNumber", 0}, {"pageSize", kPageSize}, {"search", ""}};
    auto asking = services_.api->getOrderHistory(context, body);
    const ApiResponse answer = co_await std::move(asking);
    if (answer.statusCode != 200 || !answer.status) {
        if (answer.statusCode != -1 && !answer.isOffline && !answer.message.isEmpty())
            Utils::showToast(answer.message);
        co_return std::nullopt;
    }
    const Json list = answer.data.is_object() ? answer.data.value("data", Json::array()) : Json::array();
    std::vector<Datum> entries;
    if (list.is_array()) {
        entries.reserve(list.size());
        for (const Json& item : list) {
            QString error;
            if (auto entry = Datum::tryFromJson(item, &error))
                entries.push_back(std::move(*entry));
            // an entry the back office sent in another shape is left out
        }
    }
    co_return entries;
}

QCoro::Task<std::optional<OrderDetailModel>> HistoryController::serverDetail(QWidget* context, QString orderId)
{
    if (!services_.api || orderId.isEmpty())
        co_return std::nullopt;
    auto asking = services_.api->getOrderHistoryDetail(context, orderId);
    const ApiResponse answer = co_await std::move(asking);
    if (answer.statusCode != 200 || !answer.status || !answer.data.is_object())
        co_return std::nullopt;
    QString error;
    auto detail = OrderDetailModel::tryFromJson(answer.data, &error);
    if (!detail)
        AppErrors::report(error, QString(), QStringLiteral("HistoryDataService.orderHistoryDetail"),
                          ErrorSeverity::recoverable);
    co_return detail;
}

QCoro::Task<ApiResponse> HistoryController::sendBillApi(QWidget* context, QString orderId, Json recipient)
{
    if (!services_.api)
        co_return ApiResponse::failure(-1, QStringLiteral("Sending bills is not available"));
    auto asking = services_.api->sendBill(context, orderId, std::move(recipient));
    co_return co_await std::move(asking);
}

QCoro::Task<QList<QVariantMap>> HistoryController::reprintLines(QWidget* context, QString orderId, bool online,
                                                                OrderDetailModel detail)
{
    QList<QVariantMap> lines;
    if (!online) {
        DatabaseHelper& db = services_.database ? *services_.database : DatabaseHelper::instance();
        // The stored lines with their options, as the kitchen ticket printed them.
        auto reading = data::KitchenTicketRepository(db).orderLines(orderId);
        const DbResult<DbRows> rows = co_await std::move(reading);
        if (!rows) {
            AppErrors::report(rows.error().message, QString(), QStringLiteral("HistoryDataService.reprintLines"),
                              ErrorSeverity::recoverable);
            co_return lines;
        }
        for (const DbRow& row : *rows)
            lines << reprintLineOf(row);
        co_return lines;
    }
    if (context && services_.canReadServer && services_.canReadServer()) {
        auto asking = OrderSyncApi::getOrderForDownSync(context, orderId);
        const ApiResponse answer = co_await std::move(asking);
        if (answer.statusCode == 200 && answer.status && answer.data.is_object())
            lines = reprintLinesOfServerOrder(answer.data);
    }
    if (lines.isEmpty())
        for (const auto& item : detail.foodOrderItems)
            lines << reprintLineOf(item);
    co_return lines;
}

QCoro::Task<> HistoryController::load(QWidget* context)
{
    const quint64 generation = ++loadGeneration_;
    QPointer<HistoryController> self(this);  // the screen may close, and take its controller, at any wait
    QPointer<QWidget> screen(context);
    if (services_.store)
        store_ = services_.store();
    const int subdivision = store_.unitSubdivision;
    const double scale = subdivision == 0 ? 1.0 : static_cast<double>(subdivision);

    DatabaseHelper& db = services_.database ? *services_.database : DatabaseHelper::instance();
    {
        auto reading = data::CustomerStore(db).getTableNumberMap();
        const DbResult<QHash<QString, QString>> numbers = co_await std::move(reading);
        if (!self || generation != loadGeneration_)
            co_return;
        if (numbers)
            tableNumbers.set(*numbers);
    }

    std::optional<std::vector<Datum>> server;
    const bool readable = services_.canReadServer && services_.canReadServer();
    if (readable) {
        auto asking = serverHistory(context);
        server = co_await std::move(asking);
        if (!self || generation != loadGeneration_)
            co_return;
    }

    // While the back office cannot be read, its entries of an earlier load stay listed: their saved
    // copies stand in for the detail it cannot give now.
    const std::vector<Datum> earlier = onlineOrders.get();
    const auto merge = [&server, &earlier, scale](const data::LocalHistoryRows& rows) {
        std::vector<Datum> local = localEntries(rows.orders);
        MergedHistory merged = server             ? mergeHistory(*server, std::move(local))
                               : earlier.empty() ? localOnly(std::move(local))
                                                 : mergeHistory(earlier, std::move(local));
        merged.orders = withLocalSettlements(std::move(merged.orders), rows.settlements, scale);
        return merged;
    };
    // The newest orders first, so the first page shows (and is selected) at once; then every order.
    if (historyOrders.get().empty()) {
        auto reading = data::OrderHistoryRepository(db).newestLocalHistory(kFirstPageRows);
        const DbResult<data::LocalHistoryRows> newest = co_await std::move(reading);
        if (!self || generation != loadGeneration_)
            co_return;
        if (newest && !newest->orders.empty()) {
            if (server)
                showOnlineOrders.set(true);
            applyMerged(merge(*newest));
            auto selecting = ensureSelection(screen);
            co_await std::move(selecting);
            if (!self || generation != loadGeneration_)
                co_return;
        }
    }
    auto reading = data::OrderHistoryRepository(db).localHistory();
    const DbResult<data::LocalHistoryRows> rows = co_await std::move(reading);
    if (!self || generation != loadGeneration_)
        co_return;
    if (!rows) {
        AppErrors::report(rows.error().message, QString(), QStringLiteral("HistoryDataService.localHistory"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    if (server)
        showOnlineOrders.set(true);
    applyMerged(merge(*rows));
    if (historyOrders.get().empty() && (!readable || server))
        noOrdersFound.set(true);
    auto selecting = ensureSelection(screen);
    co_await std::move(selecting);
}

QCoro::Task<> HistoryController::ensureSelection(QWidget* context)
{
    const QString current = selectedOrderId.get();
    if (hasSelection_ && !current.isEmpty()) {
        for (const Datum& d : historyOrders.get())
            if (d.orderId.value_or(QString()) == current)
                co_return;
        for (const Datum& d : onlineOrders.get())
            if (d.localOrderId.value_or(QString()) == current) {
                // the selected local order has reached the back office meanwhile
                auto selecting = select(d, context);
                co_await std::move(selecting);
                co_return;
            }
    }
    std::optional<Datum> first;
    if (!offlineOrders.get().empty())
        first = offlineOrders.get().front();
    else if (!onlineOrders.get().empty())
        first = onlineOrders.get().front();
    if (!first) {
        if (!hasSelection_)
            isDetailLoading.set(false);
        co_return;
    }
    hasSelection_ = true;
    auto selecting = select(*first, context);
    co_await std::move(selecting);
}

QCoro::Task<> HistoryController::select(Datum entry, QWidget* context)
{
    const quint64 generation = ++selectGeneration_;
    QPointer<HistoryController> self(this);
    const QString id = entry.orderId.value_or(QString());
    const bool online = !localIds_.contains(id);
    hasSelection_ = true;
    selectedOrderId.set(id);
    isOnlineOrder.set(online);
    isDetailLoading.set(true);
    const HistoryStore store = store_;
    const LocalDetailContext localContext{store.unitSubdivision, store.tillName, store.tipTaxTitle};

    std::optional<OrderDetailModel> detail;
    QString mode = QStringLiteral("N/A");
    double roundOff = 0;
    double accountDiscount = 0;

    // A server detail's label, account discount and round-off come with it.
    const auto serverValues = [&mode, &accountDiscount, &roundOff, &store](const OrderDetailModel& d) {
        mode = settlementLabel(d.orderBillSettlementList);
        accountDiscount = accountDiscountOf(d.orderBillSettlementList, store.unitSubdivision);
        roundOff = static_cast<double>(static_cast<qint64>(looseNumber(d.orderRoundOffAmount)))
                   / (store.unitSubdivision < 1 ? 100.0 : static_cast<double>(store.unitSubdivision));
    };
    // The copy saved when a server order was shown before is on screen at once, while the back
    // office is asked; it stands in for the detail the back office cannot give now.
    if (online && services_.savedCopy) {
        auto reading = services_.savedCopy(id);
        detail = co_await std::move(reading);
        if (!self || generation != selectGeneration_)
            co_return;
        if (detail) {
            qDebug().noquote() << QStringLiteral("[HISTORY] showing the saved copy of order ") + id;
            serverValues(*detail);
            orderDetail.set(*detail);
            paymentMode.set(mode);
            roundOffAmount.set(roundOff);
            accountDiscountAmount.set(accountDiscount);
            isDetailLoading.set(false);
        }
    }
    if (online && services_.canReadServer && services_.canReadServer()) {
        auto asking = serverDetail(context, id);
        std::optional<OrderDetailModel> fresh = co_await std::move(asking);
        if (!self || generation != selectGeneration_)
            co_return;
        if (fresh)
            detail = std::move(fresh);
    }
    if (detail)
        serverValues(*detail);

    // The till's own rows: a local order's whole detail, or what the till stores of a server order
    // that the back office cannot give now.
    if (!detail) {
        DatabaseHelper& db = services_.database ? *services_.database : DatabaseHelper::instance();
        QString localId = online ? entry.localOrderId.value_or(id) : id;
        if (localId.isEmpty())
            localId = id;
        auto reading = data::OrderHistoryRepository(db).orderByEitherId(localId);
        const DbResult<std::optional<data::OrderRows>> rows = co_await std::move(reading);
        if (!self || generation != selectGeneration_)
            co_return;
        if (rows && *rows) {
            OrderDetailModel local = LocalOrderDetail::apply(**rows, localContext);
            if (online)
                local.orderId = id;
            detail = local;
            mode = LocalOrderDetail::paymentMode((*rows)->settlements);
            accountDiscount = LocalOrderDetail::accountDiscount((*rows)->settlements);
            roundOff = LocalOrderDetail::roundOff((*rows)->order, store.unitSubdivision);
        } else if (!rows) {
            AppErrors::report(rows.error().message, QString(),
                              QStringLiteral("HistoryDataService.fetchCartData"), ErrorSeverity::recoverable);
        }
    }

    if (!detail) {
        // Nothing more is known than the list's entry.
        OrderDetailModel shown;
        shown.orderId = id;
        shown.posOrderId = entry.posOrderId;
        shown.fyInvoiceNumber = entry.fyInvoiceNumber;
        shown.orderTotal = entry.orderTotal ? Json(*entry.orderTotal) : Json();
        shown.createdAtTimestamp = entry.createdAtTimestamp ? Json(*entry.createdAtTimestamp) : Json();
        Json settlements = Json::array();
        for (const auto& s : entry.settlementList)
            settlements.push_back(s.toJson());
        shown.orderBillSettlementList = settlements;
        mode = settlementLabel(settlements);
        detail = shown;
    }
    orderDetail.set(*detail);
    paymentMode.set(mode);
    roundOffAmount.set(roundOff);
    accountDiscountAmount.set(accountDiscount);
    isDetailLoading.set(false);
}

}  // namespace tabrune::history
