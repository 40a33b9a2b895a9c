#pragma once
// The orders behind a customer account's charges. A settled order leaves this till once the back
// office has it, yet its account statement still shows the order's lines and reprints its bill:
// the order is fetched from the back office, kept in memory for the life of the program and saved
// for 15 days in the till's database, so it can be shown again offline. Bills are reprinted from
// the till's own rows when the order is still here, else from the back office's copy; a reprint
// prints from the order it is given and changes nothing of the order history or the open cart.

#include "domain/entities/order/order_dtail_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

namespace tabrune {
class DatabaseHelper;
class HistoryApi;
}  // namespace tabrune

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::account_screens {

// What a bill reprint came to: `sent` when the bill was stored for the printer, `message` what
// staff are told.
struct AccountBillPrint {
    bool sent = false;
    QString message;
};

// One fetch of an order in flight; later askers wait for its end.
class AccountOrderLoad : public QObject {
    Q_OBJECT
public:
    std::optional<records::orderdetail::OrderDetailModel> result;
Q_SIGNALS:
    void finished();
};

class AccountOrderDetailService {
public:
    using OrderDetail = records::orderdetail::OrderDetailModel;
    static constexpr qint64 kRetentionMs = 1'296'000LL * 1000;  // 15 days

    // The bills printed again go to `printQueue`, the start's print queue.
    AccountOrderDetailService(DatabaseHelper& database, const HistoryApi& api, kitchen::PrintQueueManager& printQueue);

    // The order: from memory, else the saved copy, else the back office (saved on success).
    // `force` asks the back office again. Two loads of one order share one fetch. None when the
    // order cannot be had.
    QCoro::Task<std::optional<OrderDetail>> load(QString orderId, bool force = false);
    // The copy in memory or saved, never asking the back office.
    QCoro::Task<std::optional<OrderDetail>> savedCopy(QString orderId);
    // The copy in memory, if any.
    std::optional<OrderDetail> cached(const QString& orderId) const;
    // Deletes the copies saved more than 15 days ago (and then forgets those in memory); the count.
    QCoro::Task<qint64> purgeExpired();

    // Reprints the bill of an order fetched from the back office.
    QCoro::Task<AccountBillPrint> printBill(OrderDetail order);
    // Reprints the bill of an order still stored on this till; none when the till has no such order.
    QCoro::Task<std::optional<AccountBillPrint>> printLocalBill(QString orderId);

    // The tender the bill names: "Account" unless the first settlement is an object; then its
    // type ("Other": its other type), "N/A" when that is empty.
    static QString paymentMode(const OrderDetail& order);

private:
    QCoro::Task<std::optional<OrderDetail>> loadSavedOrFetch(QString orderId, bool force);
    QCoro::Task<std::optional<OrderDetail>> readSaved(QString orderId);
    QCoro::Task<std::optional<OrderDetail>> fetch(QString orderId);

    DatabaseHelper& database_;
    const HistoryApi& api_;
    kitchen::PrintQueueManager& printQueue_;
    QHash<QString, OrderDetail> memory_;
    QHash<QString, std::shared_ptr<AccountOrderLoad>> inFlight_;
};

// The lines of an order fetched from the back office as the statement shows them, one map per
// line: "itemTitle", "quantity", "itemPrice", "lineTotal", "lineTax", "deleteFlag" and
// "customizations" ({"title", "price"} per chosen option), in currency units (`subdivision`
// minor units make one; 0 counts as 1).
struct AccountOrderDetailPanel {
    static QVariantList toLocalItems(const records::orderdetail::OrderDetailModel& order, qint64 subdivision);
};

}  // namespace tabrune::account_screens
