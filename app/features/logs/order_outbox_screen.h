#pragma once
// The order outbox tab: the orders the back office has not accepted yet, newest first, each with
// why it waits (placed and not yet uploaded, retrying after a lost link, refused), the upload
// worker's last run and progress, an "Upload now" that runs a forced upload, and a detail dialog
// per order.

#include "core/database/db_value.h"
#include "data/repositories/order_outbox_repository.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QResizeEvent;
class QPushButton;

namespace tabrune::order_sync {
class OrderSyncWorker;
}
namespace tabrune {
class MenuListController;
}

namespace tabrune::logs {

struct OrderOutboxSource {
    std::function<QCoro::Task<DbRows>()> rows;
    std::function<QCoro::Task<QHash<QString, data::PendingFailure>>()> failures;
    std::function<QString()> currencySymbol;
    std::function<QString()> tillName;
    // The upload worker whose runs the tab shows and whose forced upload "Upload now" starts
    // (none: no runs shown, no upload).
    order_sync::OrderSyncWorker* worker = nullptr;
    // This till's outbox, with the store's currency and till name read from `cart`, and its worker.
    static OrderOutboxSource local(const MenuListController& cart, order_sync::OrderSyncWorker* worker = nullptr);
};

class OrderOutboxScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrderOutboxScreen(OrderOutboxSource source, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> uploadNow();
    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool loading() const { return loading_; }
    QListWidget* list() const { return list_; }

    // "Placed, not uploaded", "Settled", "Cancelled", "Retrying (n attempt(s))" or "Refused: <kind>".
    QString stateLabel(const DbRow& row) const;
    QString orderLabel(const DbRow& row) const;
    // When the order last moved: its settlement, else (none yet) its last change; "Not yet".
    static QString sinceLabel(const DbRow& row);
    // The detail of the row at `index` (a dialog over the screen).
    void showDetail(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows();
    void showDetail(const DbRow& row);
    QWidget* rowWidget(const DbRow& row, bool narrow) const;
    bool narrow() const;

    OrderOutboxSource source_;
    DbRows rows_;
    QHash<QString, data::PendingFailure> failures_;
    bool loading_ = true;
    bool uploading_ = false;
    QLabel* lastRun_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* upload_ = nullptr;
    QLabel* offline_ = nullptr;
    QWidget* header_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    bool shownNarrow_ = false;
};

}  // namespace tabrune::logs
