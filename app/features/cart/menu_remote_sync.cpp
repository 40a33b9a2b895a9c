#include "features/cart/menu_remote_sync.h"

#include "core/errors/app_errors.h"
#include "core/settings/shared_pref.h"
#include "core/time/clock.h"
#include "data/repositories/server_repositories.h"
#include "data/sync/order_down_sync_queue.h"
#include "data/sync/realtime_event_service.h"
#include "data/sync/server_order_store.h"
#include "domain/entities/record/json_value.h"

#include <QCoro/QCoroFuture>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

Q_LOGGING_CATEGORY(lcDownSync, "tabrune.downsync")

namespace tabrune {

using records::Json;

namespace {

using Fetch = std::function<QCoro::Task<ApiResponse>(QWidget*)>;

// What the log may say of an answer: its status and message, never its data.
QString answerSummary(const ApiResponse& answer)
{
    return QStringLiteral("status %1, success %2, message \"%3\"")
        .arg(answer.statusCode)
        .arg(answer.status ? QStringLiteral("true") : QStringLiteral("false"), answer.message);
}

QString elementCount(const Json& data)
{
    return data.is_array() ? QString::number(data.size()) : QStringLiteral("no");
}

template <class R>
QCoro::Task<ListDownloadResult<R>> readOffThread(Json elements, QString tag)
{
    std::function<ListDownloadResult<R>()> work = [elements = std::move(elements), tag]() {
        return MenuRemoteSync::parseList<R>(elements, tag);
    };
    QFuture<ListDownloadResult<R>> future = QtConcurrent::run(std::move(work));
    co_return co_await std::move(future);
}

// The common list download: one call, then the answer read into records (on a worker thread
// above the inline limit). A failure is reported once under `tag` and answered as a failure.
template <class R>
QCoro::Task<ListDownloadResult<R>> downloadList(QWidget* context, Fetch fetch, QString tag)
{
    QPointer<QWidget> screen(context);
    ListDownloadResult<R> result;
    try {
        auto call = fetch(screen.data());
        const ApiResponse answer = co_await std::move(call);
        if (answer.statusCode != 200) {
            qCDebug(lcDownSync).noquote() << "Error fetching API: " + answer.message;
            result = ListDownloadResult<R>::failure(tag, QStringLiteral("download failed: ") + answerSummary(answer));
        } else if (!answer.data.is_array()) {
            result = ListDownloadResult<R>::failure(
                tag, QStringLiteral("the answer is %1, not a list").arg(QLatin1String(records::jsonKindName(answer.data))));
        } else if (static_cast<int>(answer.data.size()) > MenuRemoteSync::kInlineParseLimit) {
            auto read = readOffThread<R>(answer.data, tag);
            result = co_await std::move(read);
        } else {
            result = MenuRemoteSync::parseList<R>(answer.data, tag);
        }
    } catch (const std::exception& e) {
        result = ListDownloadResult<R>::failure(tag, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        result = ListDownloadResult<R>::failure(tag, QStringLiteral("unknown failure"));
    }
    if (!result.ok())
        AppErrors::report(result.message, {}, result.tag, ErrorSeverity::recoverable);
    else
        qCDebug(lcDownSync).noquote() << tag + QStringLiteral(": ") + QString::number(result.value->size()) +
                                             QStringLiteral(" record(s) read");
    co_return result;
}

}  // namespace

QCoro::Task<ListDownloadResult<records::menu::MenuStructure>> MenuRemoteSync::getAndStoreMenuStructure(
    QWidget* context)
{
    const QString tag = QStringLiteral("MenuRemoteSync.getAndStoreMenuStructure");
    QPointer<QWidget> screen(context);
    ListDownloadResult<records::menu::MenuStructure> result;
    try {
        auto call = SyncRepository::fetchMenuStructure(screen.data());
        const ApiResponse answer = co_await std::move(call);
        if (answer.statusCode != 200) {
            qCDebug(lcDownSync).noquote() << "menu-structure error: " + answer.message;
            result = ListDownloadResult<records::menu::MenuStructure>::failure(
                tag, QStringLiteral("download failed: ") + answerSummary(answer));
        } else if (!answer.data.is_array()) {
            result = ListDownloadResult<records::menu::MenuStructure>::failure(
                tag, QStringLiteral("the answer is %1, not a list").arg(QLatin1String(records::jsonKindName(answer.data))));
        } else {
            // Courses that are not objects are left out; the others must read.
            std::vector<records::menu::MenuStructure> courses;
            for (const Json& element : answer.data)
                if (element.is_object())
                    courses.push_back(records::menu::MenuStructure::fromJson(element));
            qCDebug(lcDownSync).noquote() << "menu-structure read: " + QString::number(courses.size()) + " course(s)";
            result = ListDownloadResult<records::menu::MenuStructure>::success(std::move(courses));
        }
    } catch (const std::exception& e) {
        result = ListDownloadResult<records::menu::MenuStructure>::failure(tag, QString::fromLocal8Bit(e.what()));
    }
    if (!result.ok())
        AppErrors::report(result.message, {}, tag, ErrorSeverity::recoverable);
    co_return result;
}

QCoro::Task<Download<Json>> MenuRemoteSync::getMenuBuilder(QWidget* context)
{
    const QString tag = QStringLiteral("MenuRemoteSync.getMenuBuilder");
    QPointer<QWidget> screen(context);
    Download<Json> result;
    try {
        auto call = SyncRepository::fetchMenuBuilder(screen.data());
        const ApiResponse answer = co_await std::move(call);
        if (answer.statusCode != 200) {
            qCDebug(lcDownSync).noquote() << "API Error: " + answer.message;
            result = Download<Json>::failure(tag, QStringLiteral("download failed: ") + answerSummary(answer));
        } else if (answer.data.is_array()) {
            result = Download<Json>::success(answer.data);
        } else if (answer.data.is_null()) {
            result = Download<Json>::success(Json::array());
        } else {
            result = Download<Json>::failure(
                tag, QStringLiteral("the answer is %1, not a list").arg(QLatin1String(records::jsonKindName(answer.data))));
        }
    } catch (const std::exception& e) {
        result = Download<Json>::failure(tag, QString::fromLocal8Bit(e.what()));
    }
    if (!result.ok())
        AppErrors::report(result.message, {}, tag, ErrorSeverity::recoverable);
    co_return result;
}

QCoro::Task<ListDownloadResult<records::CouponDetails>> MenuRemoteSync::getAndStoreCoupons(QWidget* context)
{
    Fetch fetch = [](QWidget* c) { return SyncRepository::fetchCoupons(c); };
    return downloadList<records::CouponDetails>(context, std::move(fetch),
                                                QStringLiteral("MenuRemoteSync.getAndStoreCoupons"));
}

QCoro::Task<ListDownloadResult<records::customer::CustomerModel>> MenuRemoteSync::getAndStoreCustomer(QWidget* context)
{
    Fetch fetch = [](QWidget* c) { return CustomerRepository::fetchCustomers(c); };
    return downloadList<records::customer::CustomerModel>(context, std::move(fetch),
                                                          QStringLiteral("MenuRemoteSync.getAndStoreCustomer"));
}

QCoro::Task<ListDownloadResult<records::customer::AddressModel>> MenuRemoteSync::getAndStoreAddress(QWidget* context)
{
    const QString tag = QStringLiteral("MenuRemoteSync.getAndStoreAddress");
    QPointer<QWidget> screen(context);
    // The answer is looked at once for the log (status, count, the first element's keys and
    // ids; never names, numbers or address lines), then read like every other list.
    Fetch fetch = [](QWidget* c) -> QCoro::Task<ApiResponse> {
        auto call = CustomerRepository::fetchCustomerAddresses(c);
        ApiResponse answer = co_await std::move(call);
        qCDebug(lcDownSync).noquote() << "📥 DOWN-SYNC addresses: " + answerSummary(answer);
        if (answer.statusCode == 200 && answer.data.is_array()) {
            qCDebug(lcDownSync).noquote() << "📥 DOWN-SYNC addresses received: " + elementCount(answer.data);
            if (!answer.data.empty() && answer.data.front().is_object()) {
                QStringList keys;
                for (auto it = answer.data.front().begin(); it != answer.data.front().end(); ++it)
                    keys << QString::fromStdString(it.key());
                qCDebug(lcDownSync).noquote() << "📥 DOWN-SYNC first address keys: " + keys.join(QStringLiteral(", "));
            }
        } else if (answer.statusCode == 200) {
            qCDebug(lcDownSync).noquote() << QStringLiteral("📥 DOWN-SYNC ERROR: responsePacket is NOT a list, it is: ") +
                                                 QLatin1String(records::jsonKindName(answer.data));
        }
        co_return answer;
    };
    auto download = downloadList<records::customer::AddressModel>(screen.data(), std::move(fetch), tag);
    ListDownloadResult<records::customer::AddressModel> result = co_await std::move(download);
    if (!result.ok())
        qCDebug(lcDownSync).noquote() << QStringLiteral("📥 DOWN-SYNC EXCEPTION: ") + result.message;
    if (result.ok() && !result.value->empty()) {
        const auto& first = result.value->front();
        qCDebug(lcDownSync).noquote() << "📥 DOWN-SYNC first address uuid " + first.uuid.value_or(QString()) +
                                             ", customer uuid " + first.userCustomerUuid.value_or(QString());
    }
    co_return result;
}

QCoro::Task<ListDownloadResult<records::payment::PaymentTypeModel>> MenuRemoteSync::getPaymentList(QWidget* context)
{
    Fetch fetch = [](QWidget* c) { return SyncRepository::fetchPaymentTypes(c); };
    return downloadList<records::payment::PaymentTypeModel>(context, std::move(fetch),
                                                            QStringLiteral("MenuRemoteSync.getPaymentList"));
}

QCoro::Task<ListDownloadResult<records::catalog::SurchargeModel>> MenuRemoteSync::getSurchargeList(QWidget* context)
{
    Fetch fetch = [](QWidget* c) { return SyncRepository::fetchSurcharges(c); };
    return downloadList<records::catalog::SurchargeModel>(context, std::move(fetch),
                                                          QStringLiteral("MenuRemoteSync.getSurchargeList"));
}

QCoro::Task<ListDownloadResult<records::catalog::DietaryModel>> MenuRemoteSync::getAndStoreDietary(QWidget* context)
{
    Fetch fetch = [](QWidget* c) { return SyncRepository::fetchDietary(c); };
    return downloadList<records::catalog::DietaryModel>(context, std::move(fetch),
                                                        QStringLiteral("MenuRemoteSync.getAndStoreDietary"));
}

QCoro::Task<ListDownloadResult<records::catalog::ComplementaryHead>> MenuRemoteSync::getAndStoreComplementaryHead(
    QWidget* context)
{
    Fetch fetch = [](QWidget* c) { return SyncRepository::fetchComplementaryHeads(c); };
    return downloadList<records::catalog::ComplementaryHead>(
        context, std::move(fetch), QStringLiteral("MenuRemoteSync.getAndStoreComplementaryHead"));
}

QCoro::Task<ListDownloadResult<records::print::PrinterModel>> MenuRemoteSync::getPrinterDetails(QWidget* context)
{
    Fetch fetch = [](QWidget* c) { return SyncRepository::fetchPrinters(c); };
    return downloadList<records::print::PrinterModel>(context, std::move(fetch),
                                                      QStringLiteral("MenuRemoteSync.getPrinterDetails"));
}

QCoro::Task<bool> MenuRemoteSync::getAndStoreOrder(QWidget* context, std::shared_ptr<ServerOrderStore> store)
{
    auto stored = std::make_shared<bool>(false);
    QPointer<QWidget> screen(context);
    if (!store)
        store = RealtimeEventService::Link::current().orderStore;
    OrderDownSyncQueue::Job job = [screen, store, stored]() -> QCoro::Task<> {
        try {
            const qint64 startMs = Clock::instance().nowMs();
            auto call = SyncRepository::fetchLiveOrders(screen.data());
            const ApiResponse answer = co_await std::move(call);
            if (answer.statusCode != 200) {
                qCDebug(lcDownSync).noquote() << "Error fetching API: " + answer.message;
                co_return;
            }
            if (!answer.data.is_array()) {
                AppErrors::report(QStringLiteral("the live order list is %1, not a list")
                                      .arg(QLatin1String(records::jsonKindName(answer.data))),
                                  {}, QStringLiteral("getAndStoreOrders"), ErrorSeverity::recoverable);
                co_return;
            }
            QStringList ids;
            for (const Json& element : answer.data)
                if (!element.is_null())
                    ids << records::jsonText(element);
            if (ids.isEmpty()) {
                const QString cutOff = startMs < 60'000 ? QStringLiteral("0") : QString::number(startMs - 60'000);
                auto write = SharedPref::setSharedData(SharedPref::lastOrderDownSyncTimestamp(), cutOff);
                const PrefResult written = co_await std::move(write);
                if (!written.ok)
                    AppErrors::report(written.error, {}, QStringLiteral("getAndStoreOrders"), ErrorSeverity::recoverable);
                *stored = written.ok;
                co_return;
            }
            if (!store) {
                AppErrors::report(QStringLiteral("no order store to keep %1 live order(s)").arg(ids.size()), {},
                                  QStringLiteral("getAndStoreOrders"), ErrorSeverity::recoverable);
                co_return;
            }
            Json body = Json::object();
            body["orderIds"] = Json::array();
            for (const QString& id : ids)
                body["orderIds"].push_back(id.toStdString());
            auto download = store->downloadAndStore(ids, body, startMs);
            *stored = co_await std::move(download);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("getAndStoreOrders"), ErrorSeverity::recoverable);
        }
    };
    auto queued = OrderDownSyncQueue::runLinked(QStringLiteral("full sync live orders"), std::move(job));
    co_await std::move(queued);
    co_return *stored;
}

}  // namespace tabrune
