/*
 * Holds the order history screen's state in observables and fills it through coroutines. A load
 * asks the back office and the till's database, joins both in applyLocalPage and applyMerged, and
 * then ensureSelection hands an order to select. A filter change or a request for more orders goes
 * through readLocalPage and ends in the same merge. Three counters guard the waits: loads,
 * selections and reads of the till's own orders raise their counter before waiting and compare it
 * afterwards. HistoryDataService does the forwarded work on this controller, which it holds by
 * reference.
 */
#include "features/history/history_controller.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/network/api_response.h"
#include "data/api/back_office_api.h"
#include "data/repositories/customer_store.h"
#include "data/repositories/kitchen_ticket_repository.h"
#include "data/repositories/order_history_repository.h"
#include "features/bill/bill_lookups.h"
#include "features/history/history_kot.h"
#include "shared/format/payment_mode.h"
#include "shared/pricing/net_gst.h"
#include "features/till_sync/master_relay.h"
#include "shared/ui/toasts.h"
#include "domain/entities/record/converters.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace tabrune::history {

namespace {

using Json = nlohmann::ordered_json;

// The ids a list of the back office's entries names: their orderIds and their local ones.
QStringList idsNamedBy(const std::vector<Datum>& server)
{
    // A missing id and an empty one are both skipped, so an entry adds two ids, one or none. Both
    // kinds are needed because a till order may be known to the back office under either.
    QStringList ids;
    for (const Datum& d : server) {
        if (!d.orderId.value_or(QString()).isEmpty())
            ids << *d.orderId;
        if (!d.localOrderId.value_or(QString()).isEmpty())
            ids << *d.localOrderId;
    }
    return ids;
}

// A subdivision of 0 becomes 1, so the scale is never 0; 100 stays 100.0.
double scaleOf(int subdivision) { return subdivision == 0 ? 1.0 : static_cast<double>(subdivision); }

}  // namespace

HistoryController::HistoryController(HistoryServices services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    // Read here as well as at each load, so that a filter set before the first load already has
    // the till's name.
    if (services_.store)
        store_ = services_.store();
    // The database searches the till's own orders; the held page is narrowed at once meanwhile.
    connect(filter.notifier(), &ObservableNotifier::changed, this, [this] {
        // Dropping a QCoro task does not cancel it: the coroutine has already started and runs on,
        // checking by itself whether the controller still lives.
        auto searching = searchOffline();  // not awaited: a later search overtakes it
        Q_UNUSED(searching);
    });
}

std::vector<Datum> HistoryController::filteredOnlineOrders() const
{
    // The back office's entries are narrowed in memory every time, since the database search
    // covers only the till's own orders.
    return applyFilter(onlineOrders.get(), filter.get(), store_.tillName);
}

std::vector<Datum> HistoryController::filteredOfflineOrders() const
{
    // The orders held were read for the filter; only while a new search runs does this narrow them.
    if (offlineReadForFilter())
        return offlineOrders.get();
    return applyFilter(offlineOrders.get(), filter.get(), store_.tillName);
}

qint64 HistoryController::filteredOfflineCount() const
{
    // With 250 orders read and 600 matching, this gives 600. While a new search runs, it gives how
    // many of the 250 held pass the new filter.
    if (offlineReadForFilter())
        return offlineMatching.get();
    return static_cast<qint64>(filteredOfflineOrders().size());
}

bool HistoryController::hasMoreOffline() const
{
    // An uncounted page is taken to have more behind it, so loading on is possible before the
    // count arrives. While the held orders belong to another filter the answer is no.
    return offlineReadForFilter() &&
           (!offlineCounted_ || offlineMatching.get() > static_cast<qint64>(offlineOrders.get().size()));
}

data::LocalHistorySearch HistoryController::localSearch() const
{
    const HistoryFilter& f = filter.get();
    data::LocalHistorySearch search;
    search.text = f.searchText.trimmed();
    search.tillName = store_.tillName;
    search.orderType = f.orderTypeFilter;
    search.appType = f.appTypeFilter;
    search.thirdPartyOnly = f.thirdPartyOnly;
    // Taken from the entries listed now. A caller about to replace those entries must put the new
    // ids here itself, as load does.
    search.excluded = idsNamedBy(onlineOrders.get());
    return search;
}

void HistoryController::applyLocalPage(const data::LocalHistoryPage& page, bool append, std::vector<Datum> server)
{
    // A first page replaces the till's orders held; a further page is joined to them, and the
    // whole list is merged anew either way.
    std::vector<Datum> local = append ? offlineOrders.get() : std::vector<Datum>();
    std::vector<Datum> read = localEntries(page.orders);
    local.insert(local.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    MergedHistory merged = server.empty() ? localOnly(std::move(local)) : mergeHistory(std::move(server), std::move(local));
    // Settlements are added after the merge, so they can reach the back office's entries as well
    // as the till's own.
    merged.orders = withLocalSettlements(std::move(merged.orders), page.settlements, scaleOf(store_.unitSubdivision));
    // The count is set before the lists, so a redraw that the lists cause already finds the
    // figures that belong to them.
    offlineCounted_ = page.counted;
    offlineMatching.set(page.matching);
    applyMerged(std::move(merged));
}

QCoro::Task<> HistoryController::countLocalMatches(data::LocalHistorySearch search, quint64 generation)
{
    QPointer<HistoryController> self(this);
    DatabaseHelper& db = services_.database ? *services_.database : DatabaseHelper::instance();
    auto counting = data::OrderHistoryRepository(db).localHistoryCount(std::move(search));
    const DbResult<qint64> counted = co_await std::move(counting);
    // A later read has replaced the orders this count was for, so it must not touch their total.
    if (!self || generation != localGeneration_)
        co_return;
    // After a failed count offlineCounted_ stays false, so hasMoreOffline keeps answering yes and
    // further pages can still be read.
    if (!counted) {
        AppErrors::report(counted.error().message, QString(), QStringLiteral("HistoryDataService.searchOrders"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    offlineCounted_ = true;
    // The count is a separate query after the page, so the two can differ. The larger wins: 250
    // listed and 248 counted gives 250, and the total is never below the rows listed.
    if (!offlineMatching.set(std::max(*counted, static_cast<qint64>(offlineOrders.get().size()))))
        offlineMatching.refresh();  // counted as many as were read: the count is known now all the same
}

QCoro::Task<> HistoryController::readLocalPage(int offset)
{
    // Raised before the first wait, so any read or count still under way finds itself overtaken
    // when it resumes.
    const quint64 generation = ++localGeneration_;
    QPointer<HistoryController> self(this);
    // Copied because the filter can change during the wait, and the page must be recorded under
    // the filter it was read for.
    const HistoryFilter wanted = filter.get();
    DatabaseHelper& db = services_.database ? *services_.database : DatabaseHelper::instance();
    const data::LocalHistorySearch search = localSearch();
    // A page read further on keeps the count already read; a new search counts after its page.
    const bool counted = offset > 0 && offlineReadForFilter() && offlineCounted_;
    auto reading = data::OrderHistoryRepository(db).localHistoryPage(search, offset, kPageSize, {}, data::HistoryCount::later);
    const DbResult<data::LocalHistoryPage> page = co_await std::move(reading);
    if (!self || generation != localGeneration_)
        co_return;
    // On failure the list and offlineFilter_ stay as they were, so the orders held go on being
    // narrowed in memory.
    if (!page) {
        AppErrors::report(page.error().message, QString(), QStringLiteral("HistoryDataService.searchOrders"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    // Set only once the page is here. Setting it earlier would make the old orders pass as the
    // answer to the new filter.
    offlineFilter_ = wanted;
    data::LocalHistoryPage read = *page;
    // With 600 matches counted earlier, a second page that brings no count of its own keeps at
    // least 600. Without this the total would drop and be counted again for each page.
    if (counted && !read.counted) {
        read.counted = true;
        read.matching = std::max(offlineMatching.get(), read.matching);
    }
    // The back office's entries are passed in again as they stand, since the merge rebuilds the
    // complete list.
    applyLocalPage(read, offset > 0, onlineOrders.get());
    // The count runs under this read's generation, so a newer search or page stops it from
    // writing.
    if (!read.counted) {
        auto counting = countLocalMatches(search, generation);
        co_await std::move(counting);
    }
}

QCoro::Task<> HistoryController::searchOffline()
{
    auto reading = readLocalPage(0);
    co_await std::move(reading);
}

// The number of orders held serves as the offset: with 250 held, reading starts at the 251st
// match.
QCoro::Task<> HistoryController::loadMoreOffline()
{
    // A filter whose first page has not been read yet starts there.
    auto reading = readLocalPage(offlineReadForFilter() ? static_cast<int>(offlineOrders.get().size()) : 0);
    co_await std::move(reading);
}

// When this changes the filter, the connection made in the constructor reads the first page again;
// nothing else has to be called.
void HistoryController::clearAllFilters() { filter.set(HistoryFilter{}); }

QString HistoryController::actionOrderId() const
{
    // The detail comes before the highlighted row because select moves the highlight at once,
    // while the old detail stays until the new one is ready. An action thus follows the order
    // whose detail is held.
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
    // Must be in place before historyOrders changes: select looks here to tell a local order from
    // a server one. The sections above are taken first because these two lines empty `merged`.
    localIds_ = std::move(merged.localIds);
    historyOrders.set(std::move(merged.orders));
}

QCoro::Task<bool> HistoryController::serverReadable() const
{
    // Without a check supplied, the back office counts as unreadable and the history works from
    // the till alone.
    if (!services_.canReadServer)
        co_return false;
    co_return co_await services_.canReadServer();
}

HistoryDataService& HistoryController::data()
{
    if (!data_)
        data_ = std::make_unique<HistoryDataService>(*this);
    return *data_;
}

QCoro::Task<std::optional<std::vector<Datum>>> HistoryController::orderHistory(Json body, QWidget* context)
{
    return data().orderHistory(std::move(body), context);
}

QCoro::Task<bool> HistoryController::orderHistoryDetail(QWidget* context) { return data().orderHistoryDetail(context); }

QCoro::Task<bool> HistoryController::showSavedOrderDetail() { return data().showSavedOrderDetail(); }

QCoro::Task<> HistoryController::fetchCartData(QString orderId) { return data().fetchCartData(std::move(orderId)); }

void HistoryController::selectItem(int index) { data().selectItem(index); }

QCoro::Task<bill::TaxDetails> HistoryController::calculateTaxDetails() const
{
    auto read = bill::TaxBreakdownService::calculateTaxDetails(cartItems.get());
    const DbResult<bill::TaxDetails> details = co_await std::move(read);
    // A failed read gives empty tax details, so a caller cannot tell it from the returned value
    // alone; the report carries the error.
    if (!details) {
        AppErrors::report(details.error().message, {}, QStringLiteral("HistoryController.calculateTaxDetails"),
                          ErrorSeverity::recoverable);
        co_return bill::TaxDetails{};
    }
    co_return *details;
}

QCoro::Task<std::optional<OrderDetailModel>> HistoryController::serverDetail(QWidget* context, QString orderId)
{
    return data().serverDetail(context, std::move(orderId));
}

QCoro::Task<ApiResponse> HistoryController::sendBillApi(QWidget* context, QString orderId, Json recipient)
{
    return data().sendBillApi(context, std::move(orderId), std::move(recipient));
}

QCoro::Task<QList<QVariantMap>> HistoryController::reprintLines(QWidget* context, QString orderId, bool online,
                                                                OrderDetailModel detail)
{
    QList<QVariantMap> lines;
    // A local order returns from this branch in each case, even with no rows; `detail` is a
    // fallback for server orders only.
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
    QPointer<HistoryController> self(this);
    // The controller is checked after the wait, within the same condition, because it may have
    // gone while readability was being found out.
    if (context && co_await serverReadable() && self) {
        std::function<QCoro::Task<ApiResponse>()> call = [context, orderId] {
            return OrderSyncApi::getOrderForDownSync(context, orderId);
        };
        const ApiResponse answer = co_await till_sync::MasterRelay::read<ApiResponse>(std::move(call));
        if (answer.statusCode == 200 && answer.status && answer.data.is_object())
            lines = reprintLinesOfServerOrder(answer.data);
    }
    // Reached with no lines when the back office was not asked, gave no usable answer, or gave an
    // order without lines. `detail` was passed by value, so it has outlasted the waits.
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

    DatabaseHelper& db = services_.database ? *services_.database : DatabaseHelper::instance();
    // The floor plan's table numbers are read while the back office is asked, and before the page.
    auto numbersReading = data::CustomerStore(db).getTableNumberMap();

    // None means not asked or not answered; an empty list means the back office answered that it
    // has no orders. The steps below depend on this difference.
    std::optional<std::vector<Datum>> server;
    const bool readable = co_await serverReadable();
    if (!self || generation != loadGeneration_)
        co_return;
    if (readable) {
        auto asking = orderHistory(Json{{"pageNumber", 0}, {"pageSize", kPageSize}, {"search", ""}}, context);
        server = co_await std::move(asking);
        if (!self || generation != loadGeneration_)
            co_return;
    }

    // While the back office cannot be read, its entries of an earlier load stay listed: their saved
    // copies stand in for the detail it cannot give now. A fresh page's entries get their local
    // settlements in the same read as the till's own first page.
    std::vector<Datum> listed = server ? std::move(*server) : onlineOrders.get();
    const QStringList named = idsNamedBy(listed);
    const quint64 localRead = ++localGeneration_;  // a search that started before this load is overtaken by it
    const HistoryFilter wanted = filter.get();
    data::LocalHistorySearch search = localSearch();
    // localSearch excluded the entries still on screen, but the new page may name others. An order
    // that reached the back office since the last load would otherwise be read as a local one too.
    search.excluded = named;
    // The page and the selected order's detail show first; a full page's count comes after them.
    auto reading = data::OrderHistoryRepository(db).localHistoryPage(search, 0, kPageSize, server ? named : QStringList(),
                                                                     data::HistoryCount::later, data::HistoryFirstOrder::withPage);
    // Awaited before the page, so the table numbers are set before the rows that use them are
    // listed.
    const DbResult<QHash<QString, QString>> numbers = co_await std::move(numbersReading);
    if (!self || generation != loadGeneration_)
        co_return;
    // If the numbers could not be read, those of an earlier load stay.
    if (numbers)
        tableNumbers.set(*numbers);
    const DbResult<data::LocalHistoryPage> page = co_await std::move(reading);
    if (!self || generation != loadGeneration_)
        co_return;
    // Nothing has been listed yet at this point, so the lists of an earlier load remain, without
    // the new back office page.
    if (!page) {
        AppErrors::report(page.error().message, QString(), QStringLiteral("HistoryDataService.localHistory"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    // Moving the entries out left the optional filled, so this still tells whether the back office
    // answered.
    if (server)
        showOnlineOrders.set(true);
    offlineFilter_ = wanted;
    firstRead_ = page->first;
    applyLocalPage(*page, false, std::move(listed));
    // An empty list counts as final only if the back office was out of reach or did answer. When
    // it was readable but its answer failed, this is not set.
    if (historyOrders.get().empty() && (!readable || server))
        noOrdersFound.set(true);
    // The search started by that change may have finished first and been overwritten by this page,
    // and it excluded the former entries. It is run again on the merged state.
    if (filter.get() != wanted) {
        auto searching = searchOffline();  // the filter changed while the page was read
        co_await std::move(searching);
        if (!self || generation != loadGeneration_)
            co_return;
    }
    // The guarded pointer is passed rather than `context`: it is null if the widget was destroyed
    // during the waits.
    auto selecting = ensureSelection(screen);
    co_await std::move(selecting);
    if (!self)
        co_return;
    if (generation == loadGeneration_)
        firstRead_.reset();  // a selection kept from before used none of it: a later one reads afresh
    // If the filter search above ran, it raised localGeneration_ and saw to its own count. A page
    // that came counted needs none.
    if (generation != loadGeneration_ || localRead != localGeneration_ || offlineCounted_)
        co_return;
    auto counting = countLocalMatches(std::move(search), localRead);
    co_await std::move(counting);
}

QCoro::Task<> HistoryController::showTab(int index, QWidget* context)
{
    tabIndex.set(index);
    if (index == 0) {
        isTransactionLoading.set(false);
        co_return;
    }
    if (historyOrders.get().empty())
        co_return;
    const QString selected = selectedOrderId.get();
    // Copied out of the list, since a load may replace historyOrders while the selection waits.
    std::optional<Datum> entry;
    int at = -1;
    for (const Datum& d : historyOrders.get()) {
        ++at;
        if (d.orderId.value_or(QString()) == selected) {
            entry = d;
            break;
        }
    }
    if (!entry)
        co_return;
    QPointer<HistoryController> self(this);
    isTransactionLoading.set(true);
    // The entry is marked after this wait, once the selection has finished.
    auto selecting = select(*entry, context);
    co_await std::move(selecting);
    if (!self)
        co_return;
    // The selected order's transactions are marked on the tab.
    selectItem(at);
    isTransactionLoading.set(false);
}

QCoro::Task<> HistoryController::ensureSelection(QWidget* context)
{
    const QString current = selectedOrderId.get();
    // A selection still listed under its id is left alone, so a reload does not fetch its detail
    // again.
    if (hasSelection_ && !current.isEmpty()) {
        for (const Datum& d : historyOrders.get())
            if (d.orderId.value_or(QString()) == current)
                co_return;
        // Example: local order L7 is selected and now comes back as server order S42 with local id
        // L7. No entry has L7 as its order id any more, so S42 is selected in its place.
        for (const Datum& d : onlineOrders.get())
            if (d.localOrderId.value_or(QString()) == current) {
                // the selected local order has reached the back office meanwhile
                auto selecting = select(d, context);
                co_await std::move(selecting);
                co_return;
            }
    }
    // The till's own orders go first, even when the back office has a newer one.
    std::optional<Datum> first;
    if (!offlineOrders.get().empty())
        first = offlineOrders.get().front();
    else if (!onlineOrders.get().empty())
        first = onlineOrders.get().front();
    // With nothing to select, the loading mark is cleared only if no order was ever selected;
    // otherwise the detail pane is left as it is.
    if (!first) {
        if (!hasSelection_)
            isDetailLoading.set(false);
        co_return;
    }
    hasSelection_ = true;
    auto selecting = select(*first, context);
    co_await std::move(selecting);
}

QCoro::Task<double> HistoryController::shownAccountDiscount(Datum entry, OrderDetailModel detail,
                                                            std::optional<ReadDiscount> read)
{
    DatabaseHelper& db = services_.database ? *services_.database : DatabaseHelper::instance();
    const int subdivision = store_.unitSubdivision;
    // Missing and empty ids are ignored in the comparison below. If the read was for L7 and the
    // entry also names S42, the amount read is not used and the database is asked with all three
    // ids.
    std::vector<std::optional<QString>> ids;
    ids.push_back(detail.localOrderId);
    ids.push_back(entry.localOrderId);
    ids.push_back(entry.orderId);
    // Read with the order's rows: nothing to ask again when every id names that one order.
    if (read && std::all_of(ids.begin(), ids.end(), [&read](const std::optional<QString>& id) {
            return !id || id->isEmpty() || *id == read->orderId;
        }))
        co_return NetGst::forHistoryWith(read->amount, detail.orderBillSettlementList, subdivision);
    auto reading = NetGst::forHistory(db, std::move(ids), detail.orderBillSettlementList, subdivision);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<HistoryController::ShownOrder>> HistoryController::fetchOfflineCartData(
    QString orderId, std::optional<QString> shownId, LocalDetailContext localContext)
{
    QPointer<HistoryController> self(this);  // the screen may close, and take its controller, while the rows are read
    DatabaseHelper& db = services_.database ? *services_.database : DatabaseHelper::instance();
    auto reading = data::OrderHistoryRepository(db).orderByEitherId(orderId);
    const DbResult<std::optional<data::OrderRows>> rows = co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    if (!rows) {
        AppErrors::report(rows.error().message, QString(), QStringLiteral("HistoryDataService.fetchCartData"),
                          ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    // The read worked but the till holds no such order, so nothing is reported.
    if (!*rows)
        co_return std::nullopt;
    // One read serves both: the data service gets the rows for the values beside the detail, and
    // the detail is built from the same rows.
    data().applyCartData(**rows);
    co_return LocalOrderDetail::load(**rows, std::move(shownId), localContext);
}

QCoro::Task<> HistoryController::selectTransaction(Datum entry, QWidget* context)
{
    QPointer<HistoryController> self(this);
    const QString id = entry.orderId.value_or(QString());
    isTransactionLoading.set(true);
    // A local order needs no extra read of its lines here, because select passes its stored rows
    // to applyCartData itself.
    if (localIds_.contains(id)) {
        selectItem(-1);
    } else {
        const std::vector<Datum>& all = historyOrders.get();
        const auto at = std::find_if(all.begin(), all.end(), [&id](const Datum& d) { return d.orderId.value_or(QString()) == id; });
        selectItem(at == all.end() ? -1 : static_cast<int>(at - all.begin()));
        // What the till stores of the order's lines, read beside its detail.
        auto storing = fetchCartData(id);  // not awaited
        Q_UNUSED(storing);
    }
    auto selecting = select(std::move(entry), context);
    co_await std::move(selecting);
    if (self)
        isTransactionLoading.set(false);
}

QCoro::Task<bool> HistoryController::showOrder(Datum entry, ShownOrder shown, quint64 generation, std::optional<ReadDiscount> read)
{
    QPointer<HistoryController> self(this);
    auto discounting = shownAccountDiscount(entry, shown.detail, std::move(read));
    // The only wait comes before the first write, so the detail, label, round-off and discount
    // change together and always belong to one order.
    const double accountDiscount = co_await std::move(discounting);
    if (!self || generation != selectGeneration_)
        co_return false;
    orderDetail.set(shown.detail);
    paymentMode.set(shown.paymentMode);
    roundOffAmount.set(shown.roundOff);
    accountDiscountAmount.set(accountDiscount);
    isDetailLoading.set(false);
    co_return true;
}

QCoro::Task<> HistoryController::select(Datum entry, QWidget* context)
{
    // Raised at once, so an earlier selection still waiting writes no detail when it resumes.
    const quint64 generation = ++selectGeneration_;
    QPointer<HistoryController> self(this);
    const QString id = entry.orderId.value_or(QString());
    // An id that is not among the local ones is treated as the back office's, even if it is not in
    // the list.
    const bool online = !localIds_.contains(id);
    hasSelection_ = true;
    selectedOrderId.set(id);
    detailOrderId.set(id);
    isOnlineOrder.set(online);
    isDetailLoading.set(true);
    if (entry.discountValue)
        discountValue.set(*entry.discountValue);
    if (online) {
        qDebug().noquote() << QStringLiteral("ORDER ID>> ") + id;
        const std::vector<Datum>& listed = onlineOrders.get();
        const auto at = std::find_if(listed.begin(), listed.end(), [&id](const Datum& d) { return d.orderId.value_or(QString()) == id; });
        // An entry that is not in the online list gives place 0.
        selectedOnlineIndex.set(at == listed.end() ? 0 : static_cast<int>(at - listed.begin()));
    } else {
        // A local order starts from zero, so the figures of the order shown before do not linger
        // while its rows are read.
        taxTotal.set(0);
        tipAmount.set(0);
        surchargeTotal.set(0);
    }
    const LocalDetailContext localContext{store_.unitSubdivision, store_.tillName, store_.tipTaxTitle};

    std::optional<ShownOrder> shown;
    if (online) {
        // The saved copy at once, then the back office's detail; the till's own rows below when
        // neither is there.
        auto loading = data().orderHistoryDetail(context, true);
        // True ends the selection here. False goes on to the till's own rows.
        const bool loaded = co_await std::move(loading);
        if (!self || generation != selectGeneration_ || loaded)
            co_return;
    }
    // The till's own rows: a local order's whole detail, or what the till stores of a server order
    // that the back office cannot give now.
    // The first order of the page just read comes with it (once).
    std::optional<ReadDiscount> read;
    // An empty id never matches, so an entry without an id cannot take over the rows read for
    // another order.
    if (!shown && !online && firstRead_ && firstRead_->orderId == id && !id.isEmpty()) {
        data().applyCartData(firstRead_->rows);
        shown = LocalOrderDetail::load(firstRead_->rows, std::nullopt, localContext);
        read = ReadDiscount{id, firstRead_->accountDiscount};
    }
    // Dropped whether it was used or not: by the time of a later selection the stored rows may
    // have changed.
    firstRead_.reset();
    if (!shown) {
        // A server order is looked up by its local id when the entry has one, else by its server
        // id. The server id is passed along as the id to show, so the detail still matches the
        // highlighted row.
        QString localId = online ? entry.localOrderId.value_or(id) : id;
        if (localId.isEmpty())
            localId = id;
        auto reading = fetchOfflineCartData(localId, online ? std::optional<QString>(id) : std::nullopt, localContext);
        shown = co_await std::move(reading);
        if (!self || generation != selectGeneration_)
            co_return;
    }
    // Either the till does not hold the order or its rows could not be read. The pane then shows
    // the few values the list has, without order lines.
    if (!shown) {
        // Nothing more is known than the list's entry.
        OrderDetailModel listed;
        listed.orderId = id;
        listed.posOrderId = entry.posOrderId;
        listed.fyInvoiceNumber = entry.fyInvoiceNumber;
        // A missing total becomes a JSON null and not 0, so unknown stays apart from an order of
        // zero.
        listed.orderTotal = entry.orderTotal ? Json(*entry.orderTotal) : Json();
        listed.createdAtTimestamp = entry.createdAtTimestamp ? Json(*entry.createdAtTimestamp) : Json();
        Json settlements = Json::array();
        for (const auto& s : entry.settlementList)
            settlements.push_back(s.toJson());
        listed.orderBillSettlementList = settlements;
        shown.emplace();
        // The label is worked out from the same settlements the detail carries; the round-off
        // keeps its default.
        shown->paymentMode = paymentModeOf(settlements);
        shown->detail = std::move(listed);
    }
    // All paths that reach this point write the pane through showOrder, which checks the
    // generation once more after reading the discount.
    auto showing = showOrder(entry, *shown, generation, std::move(read));
    co_await std::move(showing);
}

}  // namespace tabrune::history
