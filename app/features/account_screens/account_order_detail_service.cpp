/*
 * Looks up an order by id in places of rising cost, and turns orders into bill reprints and
 * statement lines. A load tries memory, then joins a fetch already in flight, then reads the saved
 * row, then asks the back office. What it finds in the last two goes into memory, and a fetched
 * order is also written to the database. Reprints leave these stores alone: they set up a print
 * service for the one call and translate its status into words for staff. The two hash tables are
 * shared between suspended coroutines without a lock, so calls belong on one thread.
 */
#include "features/account_screens/account_order_detail_service.h"
#include "core/reactive/next_emission.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "data/accounts/account_order_cache.h"
#include "data/api/back_office_api.h"
#include "domain/entities/print/print_enums.h"
#include "features/bill/bill_print_service.h"
#include "features/bill/bill_settings_source.h"
#include "domain/entities/record/converters.h"


#include <cmath>

namespace tabrune::account_screens {

namespace {

using Json = nlohmann::ordered_json;

// Recoverable, because the callers carry on after reporting: with an empty result, a count of 0,
// or the order they already hold when only the saving failed.
void reportFailure(const QString& message, const QString& source)
{
    AppErrors::report(message, QString(), source, ErrorSeverity::recoverable);
}

// A number of the back office's detail: numbers as they are, text parsed, anything else 0.
double amountOf(const Json& value)
{
    return records::convert::realOrNone(value).value_or(0.0);
}

// A line's quantity as a whole number (fractions cut off), text parsed; 1 when unreadable.
qint64 quantityOf(const Json& value)
{
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    const auto read = records::convert::realOrNone(value);
    return read ? static_cast<qint64>(std::trunc(*read)) : 1;
}

// A missing key, a null or a number gives an empty string, so callers test for emptiness alone.
// The type check has to come first, since get<std::string>() throws on a value that is not a
// string.
QString trimmedText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
}

AccountBillPrint toldOf(const bill::BillPrintResult& result)
{
    switch (result.status) {
    case bill::BillPrintStatus::queued: return {true, QStringLiteral("Bill sent to printer")};
    // Counts as sent, but staff read the service's own message in place of the fixed success text.
    case bill::BillPrintStatus::noPrinter: return {true, result.message};
    case bill::BillPrintStatus::notConnected:
        return {false, QStringLiteral("Connect the till to Wi-Fi or Ethernet to print the bill")};
    case bill::BillPrintStatus::noOrder: return {false, QStringLiteral("Couldn't load this order. Check the connection.")};
    // Leaves the switch for the fallback below, which has a fixed sentence for an error that came
    // without a message.
    case bill::BillPrintStatus::error: break;
    }
    return {false, result.message.isEmpty() ? QStringLiteral("The bill could not be printed") : result.message};
}

// The bill printer as the order history uses it; the open order's table is not this order's.
bill::BillPrintService reprintService(DatabaseHelper& database, kitchen::PrintQueueManager& queue)
{
    bill::BillPrintService service(database, queue);
    // The settings are handed over as a function, which reads the bill settings anew whenever it
    // runs and blanks the table title in its own copy.
    service.settings = [] {
        bill::BillSettings settings = bill::billSettingsFromControllers();
        settings.tableTitle.clear();
        return settings;
    };
    return service;
}

}  // namespace

AccountOrderDetailService::AccountOrderDetailService(DatabaseHelper& database, const HistoryApi& api,
                                                     kitchen::PrintQueueManager& printQueue)
    : database_(database), api_(api), printQueue_(printQueue)
{
}

QCoro::Task<std::optional<AccountOrderDetailService::OrderDetail>> AccountOrderDetailService::load(QString orderId, bool force)
{
    if (orderId.isEmpty())
        co_return std::nullopt;
    if (!force)
        if (auto it = memory_.constFind(orderId); it != memory_.cend())
            co_return *it;
    if (auto it = inFlight_.constFind(orderId); it != inFlight_.cend()) {
        // The same order is on its way: wait for that fetch instead of asking again.
        const std::shared_ptr<AccountOrderLoad> pending = *it;
        // The local shared pointer keeps the load object alive here, since the fetching coroutine
        // takes its entry out of the table before it signals.
        co_await nextEmission(pending.get(), &AccountOrderLoad::finished);
        const std::optional<OrderDetail> shared = pending->result;  // a copy: every asker gets the result
        co_return shared;
    }
    const auto pending = std::make_shared<AccountOrderLoad>();
    // Entered before the first co_await, so that a second load of the same id arriving during the
    // wait finds it. Entered later, both would go to the back office.
    inFlight_.insert(orderId, pending);
    auto loading = loadSavedOrFetch(orderId, force);
    pending->result = co_await std::move(loading);
    // The order matters: result stored, entry removed, signal sent. Waiters read the result as
    // soon as they resume, and one that loads the order again must not find this finished entry,
    // whose signal will not come a second time.
    inFlight_.remove(orderId);
    Q_EMIT pending->finished();
    const std::optional<OrderDetail> result = pending->result;  // a copy: the others wait for it
    co_return result;
}

QCoro::Task<std::optional<AccountOrderDetailService::OrderDetail>> AccountOrderDetailService::loadSavedOrFetch(QString orderId,
                                                                                                          bool force)
{
    if (!force) {
        auto reading = readSaved(orderId);
        std::optional<OrderDetail> saved = co_await std::move(reading);
        if (saved) {
            // Memory holds no save time, so the age of this copy is not checked again on later
            // lookups.
            memory_.insert(orderId, *saved);
            co_return saved;
        }
    }
    auto fetching = fetch(orderId);
    co_return co_await std::move(fetching);
}

// A failed read, no row, an expired row, damaged JSON and JSON the model refuses all end as none,
// which sends loadSavedOrFetch on to the back office. Of these, the failed read and the refused
// model are also reported.
QCoro::Task<std::optional<AccountOrderDetailService::OrderDetail>> AccountOrderDetailService::readSaved(QString orderId)
{
    const QString source = QStringLiteral("AccountOrderDetailService.readSaved(") + orderId + QLatin1Char(')');
    data::AccountOrderCacheStore store(database_);
    auto reading = store.read(orderId);
    const auto row = co_await std::move(reading);
    if (!row) {
        reportFailure(row.error().message, source);
        co_return std::nullopt;
    }
    if (!row->has_value())
        co_return std::nullopt;
    const data::SavedAccountOrder& saved = **row;
    // The span is 1,296,000,000 ms. A copy saved at 1,000 is still good at 1,296,001,000 and too
    // old one millisecond later.
    if (Clock::instance().nowMs() > saved.savedAt + kRetentionMs)
        co_return std::nullopt;  // too old: as if not saved
    const JsonReadResult read = readBoundedJson(saved.orderJson.toUtf8());
    if (!read || !read->is_object())
        co_return std::nullopt;  // damaged: the next fetch replaces it
    QString error;
    auto detail = OrderDetail::tryFromJson(*read, &error);
    if (!detail)
        reportFailure(error, source);
    co_return detail;
}

QCoro::Task<std::optional<AccountOrderDetailService::OrderDetail>> AccountOrderDetailService::fetch(QString orderId)
{
    auto asking = api_.getOrderHistoryDetail(nullptr, orderId);
    const ApiResponse answer = co_await std::move(asking);
    // The HTTP code and the answer's own status flag both have to agree: a 200 with status false
    // counts as no answer.
    if (answer.statusCode != 200 || !answer.status || !answer.data.is_object())
        co_return std::nullopt;  // nothing kept: the next load asks again
    QString error;
    auto detail = OrderDetail::tryFromJson(answer.data, &error);
    if (!detail) {
        reportFailure(error, QStringLiteral("AccountOrderDetailService.load(") + orderId + QLatin1Char(')'));
        co_return std::nullopt;
    }
    // Put in memory before the save is awaited, so the order is at hand during the write and stays
    // so if the write fails.
    memory_.insert(orderId, *detail);
    data::AccountOrderCacheStore store(database_);
    // The answer's JSON is stored rather than the parsed model, so readSaved later runs the same
    // tryFromJson on the same data.
    auto saving = store.save(orderId, QString::fromStdString(answer.data.dump()), Clock::instance().nowMs());
    const DbStatus saved = co_await std::move(saving);
    if (!saved.ok())
        reportFailure(saved.error().message, QStringLiteral("AccountOrderDetailService.save(") + orderId + QLatin1Char(')'));
    co_return detail;
}

// Unlike load, this neither waits for a fetch in flight nor copies the row it reads into memory,
// so cached() can still be empty afterwards.
QCoro::Task<std::optional<AccountOrderDetailService::OrderDetail>> AccountOrderDetailService::savedCopy(QString orderId)
{
    if (orderId.isEmpty())
        co_return std::nullopt;
    if (auto it = memory_.constFind(orderId); it != memory_.cend())
        co_return *it;
    auto reading = readSaved(orderId);
    co_return co_await std::move(reading);
}

std::optional<AccountOrderDetailService::OrderDetail> AccountOrderDetailService::cached(const QString& orderId) const
{
    if (auto it = memory_.constFind(orderId); it != memory_.cend())
        return *it;
    return std::nullopt;
}

QCoro::Task<qint64> AccountOrderDetailService::purgeExpired()
{
    data::AccountOrderCacheStore store(database_);
    auto purging = store.purgeSavedBefore(Clock::instance().nowMs() - kRetentionMs);
    const DbResult<qint64> deleted = co_await std::move(purging);
    if (!deleted) {
        reportFailure(deleted.error().message, QStringLiteral("AccountOrderDetailService.purgeExpired"));
        co_return 0;
    }
    // Entries in memory cannot be told apart by age, so once a row was deleted the whole table
    // goes. Orders still saved are read back from the database on their next load.
    if (*deleted > 0)
        memory_.clear();
    co_return *deleted;
}

QString AccountOrderDetailService::paymentMode(const OrderDetail& order)
{
    const Json& list = order.orderBillSettlementList;
    if (!list.is_array() || list.empty() || !list.front().is_object())
        return QStringLiteral("Account");
    const Json& first = list.front();
    // With settlementType "Other" and otherSettlementType " Voucher " the mode is "Voucher"; with
    // "Other" and no second text it is "N/A". Later settlements in the list are not looked at.
    QString mode = trimmedText(first, "settlementType");
    if (mode == QLatin1String("Other"))
        mode = trimmedText(first, "otherSettlementType");
    return mode.isEmpty() ? QStringLiteral("N/A") : mode;
}

QCoro::Task<AccountBillPrint> AccountOrderDetailService::printBill(OrderDetail order)
{
    // The id and the mode are read before the order is moved into the print call below; afterwards
    // its fields can no longer be relied on.
    const QString orderId = order.orderId.value_or(QString());
    const QString mode = paymentMode(order);
    bill::BillPrintService service = reprintService(database_, printQueue_);
    auto printing = service.printHistoryBill(std::move(order), orderId, mode);
    co_return toldOf(co_await std::move(printing));
}

QCoro::Task<std::optional<AccountBillPrint>> AccountOrderDetailService::printLocalBill(QString orderId)
{
    if (orderId.isEmpty())
        co_return std::nullopt;
    bill::BillPrintService service = reprintService(database_, printQueue_);
    auto printing = service.printBill(orderId, QStringLiteral("Account"), records::print::PrintAction::historyBot,
                                      QStringLiteral("history-") + orderId);
    const bill::BillPrintResult result = co_await std::move(printing);
    // None rather than a message, so the caller can tell an order that is not on this till from a
    // print that failed, and reprint from another copy.
    if (result.status == bill::BillPrintStatus::noOrder)
        co_return std::nullopt;
    co_return toldOf(result);
}

// With a subdivision of 100, an itemTotalPrice of 1180 and an itemTotalTax of 180 give a lineTotal
// of 10.0 and a lineTax of 1.8: the tax is taken out of the total. Quantities are not divided.
QVariantList AccountOrderDetailPanel::toLocalItems(const records::orderdetail::OrderDetailModel& order, qint64 subdivision)
{
    const double unit = subdivision == 0 ? 1.0 : static_cast<double>(subdivision);
    QVariantList lines;
    lines.reserve(static_cast<qsizetype>(order.foodOrderItems.size()));
    for (const auto& item : order.foodOrderItems) {
        QVariantList customizations;
        for (const auto& group : item.itemCustomizations)
            for (const auto& option : group.customizationOptions) {
                QVariantMap chosen;
                chosen.insert(QStringLiteral("title"), option.title.value_or(QString()));
                chosen.insert(QStringLiteral("price"), amountOf(option.price) / unit);
                customizations.push_back(chosen);
            }
        const double total = amountOf(item.itemTotalPrice);
        const double tax = amountOf(item.itemTotalTax);
        QVariantMap line;
        line.insert(QStringLiteral("itemTitle"), item.title.value_or(QString()));
        line.insert(QStringLiteral("quantity"), quantityOf(item.quantity));
        line.insert(QStringLiteral("itemPrice"), amountOf(item.itemPrice) / unit);
        line.insert(QStringLiteral("lineTotal"), (total - tax) / unit);
        line.insert(QStringLiteral("lineTax"), tax / unit);
        // A deleted line stays in the list and is marked, as the text "true" or "false" rather
        // than a boolean.
        line.insert(QStringLiteral("deleteFlag"),
                    item.orderItemStatus.value_or(QString()) == QLatin1String("Deleted") ? QStringLiteral("true") : QStringLiteral("false"));
        line.insert(QStringLiteral("customizations"), customizations);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace tabrune::account_screens
