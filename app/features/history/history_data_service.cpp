/*
 * Loads the order history's data through coroutines and leaves the results in the controller's
 * observable values. A detail runs through orderHistoryDetail, which first shows the saved copy
 * and then asks the back office; both feed applyOrderDetail, which shows the order and then merges
 * its settlements into the lists. Stored lines take another path: fetchCartData reads the rows and
 * applyCartData turns them into cart lines and totals. The service holds just the controller
 * reference, so code that touches it after a wait first checks a QPointer, and details carry the
 * selection's generation to drop late answers.
 */
#include "features/history/history_data_service.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/network/api_response.h"
#include "data/api/back_office_api.h"
#include "data/repositories/order_history_repository.h"
#include "domain/entities/record/converters.h"
#include "features/history/history_controller.h"
#include "features/till_sync/master_relay.h"
#include "shared/format/payment_mode.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

namespace tabrune::history {

namespace {

using Json = nlohmann::ordered_json;
namespace hd_ot = db::OrderTable;
namespace hd_li = db::OrderItemTable;
namespace hd_tx = db::ItemTaxTable;
namespace hd_opt = db::ItemCustomizationTable;

QString hdCol(const char* name) { return QString::fromLatin1(name); }

// The key a line's option and tax rows name it by: its row id, else its local id.
QString lineKeyOf(const DbRow& row, const char* itemId, const char* localItemId)
{
    // The prefix keeps the two kinds of id apart: a null row id with local id 5 gives "L:5", while
    // row id 5 gives "5". Both can then be keys of one map without a false match.
    return row.value(hdCol(itemId)).isNull() ? QStringLiteral("L:") + row.value(hdCol(localItemId)).toString()
                                             : row.value(hdCol(itemId)).toString();
}

// The option list of a line's first option row, as maps; empty when it has none or it does not read.
QVariantList customizationsOf(const DbRows& optionRows, const QString& itemId)
{
    if (optionRows.empty())
        return {};
    const QByteArray stored = optionRows.front().value(hdCol(hd_opt::optionItems)).toString().toUtf8();
    if (stored.trimmed().isEmpty())
        return {};
    const JsonReadResult read = readBoundedJson(stored);
    if (!read.ok() || !read->is_array()) {
        // Two failures end here: text that does not read as JSON, and JSON that reads but is no
        // list. The line then goes on without options instead of failing the whole order.
        AppErrors::report(read.ok() ? QStringLiteral("the option list is not a list") : read.error().message, QString(),
                          QStringLiteral("HistoryDataService.decodeCustomizations(itemId=") + itemId + QLatin1Char(')'),
                          ErrorSeverity::recoverable);
        return {};
    }
    QVariantList options;
    for (const Json& item : *read)
        if (item.is_object())
            options << QVariant(QJsonDocument::fromJson(QByteArray::fromStdString(item.dump())).object().toVariantMap());
    return options;
}

}  // namespace

HistoryDataService::HistoryDataService(HistoryController& controller) : controller_(controller) {}

QCoro::Task<std::optional<std::vector<Datum>>> HistoryDataService::orderHistory(Json body, QWidget* context)
{
    HistoryApi* api = controller_.services_.api;
    if (!api)
        co_return std::nullopt;
    // The controller may be destroyed while the answer is awaited; the QPointer is null then, and
    // the write to serverOrders is skipped.
    QPointer<HistoryController> self(&controller_);
    // The request captures the api pointer, the context and a copy of body instead of this, so
    // running it does not reach back into the service.
    std::function<QCoro::Task<ApiResponse>()> call = [api, context, body] { return api->getOrderHistory(context, body); };
    const ApiResponse answer = co_await till_sync::MasterRelay::read<ApiResponse>(std::move(call));
    // Both the status code and the answer's own flag must be good. On failure serverOrders keeps
    // what it had; a successful answer whose data is not an object replaces it with an empty list.
    if (answer.statusCode != 200 || !answer.status) {
        if (answer.statusCode != -1 && !answer.isOffline && !answer.message.isEmpty())
            Utils::showToast(answer.message);
        co_return std::nullopt;
    }
    std::vector<Datum> entries;
    if (answer.data.is_object()) {
        QString error;
        if (auto page = OrderHistoryModel::tryFromJson(answer.data, &error)) {
            entries.assign(page->data.begin(), page->data.end());
        } else {
            // A page the back office sent in another shape is reported; its entries that read
            // are still listed, so one odd order does not empty the history.
            AppErrors::report(error, QString(), QStringLiteral("HistoryDataService.orderHistory"), ErrorSeverity::recoverable);
            const Json list = answer.data.value("data", Json::array());
            if (list.is_array()) {
                entries.reserve(list.size());
                for (const Json& item : list)
                    if (auto entry = Datum::tryFromJson(item))
                        entries.push_back(std::move(*entry));
            }
        }
    }
    if (self)
        controller_.serverOrders.set(entries);
    co_return entries;
}

QCoro::Task<std::optional<OrderDetailModel>> HistoryDataService::serverDetail(QWidget* context, QString orderId)
{
    HistoryApi* api = controller_.services_.api;
    if (!api || orderId.isEmpty())
        co_return std::nullopt;
    std::function<QCoro::Task<ApiResponse>()> call = [api, context, orderId] { return api->getOrderHistoryDetail(context, orderId); };
    auto asking = till_sync::MasterRelay::read<ApiResponse>(std::move(call));
    const ApiResponse answer = co_await std::move(asking);
    // Failure is silent here, unlike in orderHistory: orderHistoryDetail gets none and leaves the
    // copy already on screen.
    if (answer.statusCode != 200 || !answer.status || !answer.data.is_object())
        co_return std::nullopt;
    QString error;
    auto detail = OrderDetailModel::tryFromJson(answer.data, &error);
    if (!detail)
        AppErrors::report(error, QString(), QStringLiteral("HistoryDataService.orderHistoryDetail"), ErrorSeverity::recoverable);
    co_return detail;
}

QString HistoryDataService::getSettlementType(const Json& settlements) { return paymentModeOf(settlements); }

QCoro::Task<bool> HistoryDataService::applyOrderDetail(OrderDetailModel detail, quint64 generation)
{
    HistoryController& c = controller_;
    const QString id = c.detailOrderId.get();
    // An order that is not in historyOrders is still shown, through an entry that carries just its
    // id.
    Datum entry;
    entry.orderId = id;
    for (const Datum& d : c.historyOrders.get())
        if (d.orderId.value_or(QString()) == id) {
            entry = d;
            break;
        }
    HistoryController::ShownOrder shown;
    shown.paymentMode = getSettlementType(detail.orderBillSettlementList);
    const int subdivision = c.store_.unitSubdivision;
    // Turns minor units into major ones, cutting any fraction first: 250.7 with a subdivision of
    // 100 gives 2.5. A subdivision below 1 falls back to 100, which also prevents a division by
    // zero.
    const auto roundOffOf = [subdivision](double minor) {
        return static_cast<double>(static_cast<qint64>(minor)) / (subdivision < 1 ? 100.0 : static_cast<double>(subdivision));
    };
    QPointer<HistoryController> self(&c);
    // The round-off the till stores of the order (its row by local id or order number), else the
    // detail's own.
    DatabaseHelper& db = c.services_.database ? *c.services_.database : DatabaseHelper::instance();
    auto reading = data::OrderHistoryRepository(db).storedRoundOff(id);
    const DbResult<std::optional<double>> stored = co_await std::move(reading);
    if (!self)
        co_return false;
    if (!stored)
        qDebug().noquote() << QStringLiteral("history round-off lookup failed for ") + id + QStringLiteral(": ") + stored.error().message;
    else if (*stored)
        shown.roundOff = roundOffOf(**stored);
    // Zero counts as no stored round-off, so a stored 0 with a detail amount of 50 and a
    // subdivision of 100 shows 0.5.
    if (shown.roundOff == 0)
        shown.roundOff = roundOffOf(records::convert::realOrNone(detail.orderRoundOffAmount).value_or(0.0));
    // Copied, not moved: the settlements of detail are still needed after the order is shown.
    shown.detail = detail;
    auto showing = c.showOrder(entry, std::move(shown), generation);
    // The await runs before the check of self, which therefore sees the state after the wait. When
    // showOrder returns false, the lists are left alone too.
    if (!co_await std::move(showing) || !self)
        co_return false;
    backfillSettlementList(detail);
    qDebug().noquote() << QStringLiteral("ORDER BILL COUNT IN HISTORY:- ") + records::jsonText(detail.orderBillPrintCount);
    qDebug().noquote() << QStringLiteral("ORDER SETTLE TYPE:- ") + c.paymentMode.get();
    co_return true;
}

void HistoryDataService::backfillSettlementList(const OrderDetailModel& detail)
{
    const Json& list = detail.orderBillSettlementList;
    const QString orderId = detail.orderId.value_or(QString());
    if (!list.is_array() || list.empty() || orderId.isEmpty())
        return;
    std::vector<BillSettlementModel> parsed;
    for (const Json& item : list) {
        if (!item.is_object())
            continue;
        QString error;
        if (auto s = BillSettlementModel::tryFromJson(item, &error))
            parsed.push_back(std::move(*s));
        else
            qDebug().noquote() << QStringLiteral("_backfillSettlementList: failed to parse settlement: ") + error;
    }
    if (parsed.empty())
        return;
    HistoryController& c = controller_;
    // A working copy: the observable sees nothing until the merge is complete, and the returns
    // below leave it untouched.
    std::vector<Datum> orders = c.historyOrders.get();
    auto found = std::find_if(orders.begin(), orders.end(), [&](const Datum& d) { return d.orderId.value_or(QString()) == orderId; });
    if (found == orders.end())
        return;
    std::vector<BillSettlementModel> settlements(found->settlementList.begin(), found->settlementList.end());
    // An entry without settlements takes the parsed ones as they are, including those without a
    // seqId.
    if (settlements.empty()) {
        settlements = parsed;
    } else {
        // With 1 and 2 held, incoming 2, 3, 3 and one without a seqId add a single 3. Each added
        // number joins the set, so a repeat within the detail is dropped.
        QSet<qint64> held;
        for (const BillSettlementModel& s : settlements)
            if (s.seqId)
                held.insert(*s.seqId);
        bool added = false;
        for (const BillSettlementModel& s : parsed)
            if (s.seqId && !held.contains(*s.seqId)) {
                held.insert(*s.seqId);
                settlements.push_back(s);
                added = true;
            }
        // Without a new settlement no observable is set, which spares the screen a redraw.
        if (!added)
            return;
    }
    found->settlementList = records::List<BillSettlementModel>(std::move(settlements));
    const Datum replaced = *found;
    // The two sections first: the screen redraws when the whole list changes.
    updateSplitList(c.onlineOrders, orderId, replaced);
    updateSplitList(c.offlineOrders, orderId, replaced);
    c.historyOrders.set(std::move(orders));
}

// Replaces the first entry with this id and sets the list only when one is found, so a section
// that does not hold the order is not touched. Entries without an id cannot match, since
// backfillSettlementList returns early on an empty one.
void HistoryDataService::updateSplitList(Observable<std::vector<Datum>>& list, const QString& orderId, const Datum& entry)
{
    std::vector<Datum> entries = list.get();
    for (Datum& d : entries)
        if (d.orderId.value_or(QString()) == orderId) {
            d = entry;
            list.set(std::move(entries));
            return;
        }
}

QCoro::Task<bool> HistoryDataService::showSavedOrderDetail()
{
    HistoryController& c = controller_;
    if (!c.services_.savedCopy)
        co_return false;
    const QString id = c.detailOrderId.get();
    // Id and generation are noted before the wait and compared after it, so a copy that comes back
    // for an earlier selection is not put on screen.
    const quint64 generation = c.selectGeneration_;
    QPointer<HistoryController> self(&c);
    auto reading = c.services_.savedCopy(id);
    std::optional<OrderDetailModel> saved = co_await std::move(reading);
    if (!self || !saved || c.detailOrderId.get() != id || generation != c.selectGeneration_)
        co_return false;
    qDebug().noquote() << QStringLiteral("[HISTORY] showing the saved copy of order ") + id;
    auto applying = applyOrderDetail(std::move(*saved), generation);
    co_return co_await std::move(applying);
}

QCoro::Task<bool> HistoryDataService::orderHistoryDetail(QWidget* context, bool fallbackFollows)
{
    HistoryController& c = controller_;
    QPointer<HistoryController> self(&c);
    const QString id = c.detailOrderId.get();
    const quint64 generation = c.selectGeneration_;
    c.isDetailLoading.set(true);
    c.isTransactionLoading.set(true);
    // The saved copy is on screen at once, while the back office is asked.
    auto saving = showSavedOrderDetail();
    bool shown = co_await std::move(saving);
    if (!self)
        co_return false;
    // The saved copy is enough to end the transaction's loading state; isDetailLoading stays on
    // until the back office step is over.
    if (shown)
        c.isTransactionLoading.set(false);
    const bool current = generation == c.selectGeneration_ && c.detailOrderId.get() == id;
    bool readable = false;
    if (current) {
        auto asking = c.serverReadable();
        readable = co_await std::move(asking);
        if (!self)
            co_return false;
    }
    // The wait for serverReadable may have outlived the selection, so the generation is checked
    // again before the detail is requested.
    if (readable && generation == c.selectGeneration_) {
        auto asking = serverDetail(context, id);
        std::optional<OrderDetailModel> fresh = co_await std::move(asking);
        if (!self)
            co_return false;
        // A detail that arrives after the selection moved on is dropped.
        if (fresh && generation == c.selectGeneration_ && c.detailOrderId.get() == id) {
            auto applying = applyOrderDetail(std::move(*fresh), generation);
            // The await stands left of ||, so it runs even when shown is already true. If the
            // saved copy was shown and this one is not, the result stays true.
            shown = co_await std::move(applying) || shown;
            if (!self)
                co_return false;
        }
    }
    // One case keeps isDetailLoading on: nothing was shown and the caller has announced a
    // fallback.
    if (shown || !fallbackFollows)
        c.isDetailLoading.set(false);
    c.isTransactionLoading.set(false);
    co_return shown;
}

void HistoryDataService::applyCartData(const data::OrderRows& rows)
{
    HistoryController& c = controller_;
    const DbRow& order = rows.order;
    const DbValue coupon = order.value(hdCol(hd_ot::couponDiscountAmount));
    // A null coupon amount leaves discountValue as it is.
    if (!coupon.isNull())
        c.discountValue.set(coupon.toFiniteNumber());
    c.sno.set(static_cast<qint64>(order.value(hdCol(hd_ot::sno)).toFiniteNumber()));
    calculateTipAmount(order);
    if (rows.lines.empty()) {
        c.taxTotal.set(0);
        c.surchargeTotal.set(0);
        c.cartItems.set({});
        return;
    }
    QHash<QString, double> taxByLine;
    for (const DbRow& t : rows.lineTaxes) {
        const QString key = lineKeyOf(t, hd_tx::itemId, hd_tx::localItemId);
        taxByLine[key] += t.value(hdCol(hd_tx::taxAmount)).toFiniteNumber();
    }
    // Options are grouped under the same kind of key and keep their row order, which matters
    // because customizationsOf reads just the first row.
    QHash<QString, DbRows> optionsByLine;
    for (const DbRow& o : rows.lineOptions)
        optionsByLine[lineKeyOf(o, hd_opt::itemId, hd_opt::localItemId)].push_back(o);
    QList<QVariantMap> lines;
    for (const DbRow& row : rows.lines) {
        QVariantMap line;
        for (const auto& [name, value] : row.cells())
            line.insert(name, value.toVariant());
        const QString id = row.value(hdCol(hd_li::itemId)).toString();
        const QString local = QStringLiteral("L:") + row.value(hdCol(hd_li::localItemId)).toString();
        // A line may have both ids while its tax and option rows go by one. With itemId 17 and
        // localItemId 5, "17" is tried first and "L:5" is the fallback; the key chosen serves both
        // lookups, and without a match the tax is 0.
        const QString found = taxByLine.contains(id) || optionsByLine.contains(id) ? id : local;
        line.insert(QStringLiteral("customizations"), customizationsOf(optionsByLine.value(found), id));
        line.insert(QStringLiteral("itemTotalTax"), taxByLine.value(found, 0.0));
        lines << line;
    }
    // cartItems keeps deleted lines with their flag, while the two totals count live lines only,
    // so they can be lower than a sum over cartItems.
    c.cartItems.set(lines);
    c.taxTotal.set(calculateCartTaxTotal(rows));
    c.surchargeTotal.set(calculateCartSurchargeTotal(rows));
}

void HistoryDataService::calculateTipAmount(const DbRow& order)
{
    HistoryController& c = controller_;
    c.tipAmount.set(order.value(hdCol(hd_ot::tipAmount)).toFiniteNumber());
    c.tipPercentage.set(order.value(hdCol(hd_ot::tipPercentage)).toFiniteNumber());
    c.tipTitle.set(order.value(hdCol(hd_ot::tipTitle)).toString());
}

double HistoryDataService::calculateCartSurchargeTotal(const data::OrderRows& rows)
{
    double surcharge = 0;
    // The flag is compared as exact text: 10 on a line marked "false" and 5 on one marked "true"
    // give 10. Any other spelling leaves the line out.
    for (const DbRow& row : rows.lines)
        if (row.value(hdCol(hd_li::deleteFlag)).toString() == QLatin1String("false"))
            surcharge += row.value(hdCol(hd_li::itemSurchargeAmount)).toFiniteNumber();
    return surcharge;
}

QCoro::Task<> HistoryDataService::fetchCartData(QString orderId)
{
    HistoryController& c = controller_;
    QPointer<HistoryController> self(&c);
    // The totals are cleared before the read, so those of the previous order do not linger during
    // the wait.
    c.taxTotal.set(0);
    c.surchargeTotal.set(0);
    DatabaseHelper& db = c.services_.database ? *c.services_.database : DatabaseHelper::instance();
    auto reading = data::OrderHistoryRepository(db).orderByEitherId(orderId);
    const DbResult<std::optional<data::OrderRows>> rows = co_await std::move(reading);
    if (!self)
        co_return;
    // The result has two layers: the outer one fails when the database read fails, the inner one
    // is empty when the read went well but no order matched.
    if (!rows) {
        AppErrors::report(rows.error().message, QString(), QStringLiteral("HistoryDataService.fetchCartData"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    if (!*rows) {
        c.cartItems.set({});
        co_return;
    }
    applyCartData(**rows);
    // A serial of 0 counts as missing and is looked up by the order id. When that finds none, the
    // 0 stays.
    if (c.sno.get() == 0 && !orderId.isEmpty()) {
        auto asking = getSnoFromOrderId(orderId);
        const std::optional<qint64> sno = co_await std::move(asking);
        if (self && sno)
            c.sno.set(*sno);
    }
}

void HistoryDataService::selectItem(int index) { controller_.selectedTransactionIndex.set(index); }

QCoro::Task<ApiResponse> HistoryDataService::sendBillApi(QWidget* context, QString orderId, Json body)
{
    HistoryApi* api = controller_.services_.api;
    // A missing api gives an ordinary failed answer, so callers need no separate case for it.
    if (!api)
        co_return ApiResponse::failure(-1, QStringLiteral("Sending bills is not available"));
    auto asking = api->sendBill(context, orderId, std::move(body));
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<qint64>> HistoryDataService::getSnoFromOrderId(QString orderId)
{
    DatabaseHelper& db = controller_.services_.database ? *controller_.services_.database : DatabaseHelper::instance();
    auto reading = data::OrderHistoryRepository(db).snoOf(orderId);
    const DbResult<std::optional<qint64>> sno = co_await std::move(reading);
    // A failed read and an unknown order both give none, but only the failure is reported as an
    // error.
    if (!sno) {
        AppErrors::report(sno.error().message, QString(), QStringLiteral("HistoryDataService.retrieveSno(orderId=") + orderId + QLatin1Char(')'),
                          ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    if (!*sno)
        qDebug().noquote() << QStringLiteral("No record found for orderId: ") + orderId;
    co_return *sno;
}

double HistoryDataService::calculateCartTaxTotal(const data::OrderRows& rows)
{
    // Holds each live line under both its keys, since a tax row may name it by either: itemId 17
    // with localItemId 5 puts in "17" and "L:5".
    QSet<QString> live;
    for (const DbRow& line : rows.lines)
        if (line.value(hdCol(hd_li::deleteFlag)).toString() == QLatin1String("false")) {
            live.insert(line.value(hdCol(hd_li::itemId)).toString());
            live.insert(QStringLiteral("L:") + line.value(hdCol(hd_li::localItemId)).toString());
        }
    double total = 0;
    for (const DbRow& t : rows.lineTaxes) {
        const QString id = t.value(hdCol(hd_tx::itemId)).toString();
        const QString local = QStringLiteral("L:") + t.value(hdCol(hd_tx::localItemId)).toString();
        // Follows the rule of lineKeyOf: a tax row with an itemId is matched by that alone, and
        // localItemId counts only when itemId is null. The null test also keeps a tax row without
        // an itemId from matching on the text a null id turns into.
        if ((!t.value(hdCol(hd_tx::itemId)).isNull() && live.contains(id)) ||
            (t.value(hdCol(hd_tx::itemId)).isNull() && live.contains(local)))
            total += t.value(hdCol(hd_tx::taxAmount)).toFiniteNumber();
    }
    return total;
}

}  // namespace tabrune::history
