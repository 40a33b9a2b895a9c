#pragma once
// An order's kitchen-ticket print log, for staff on the payment screen: the KOT jobs of the
// open order with their outcome, a "Reprint" for a failed one through the print queue, and the
// button that opens the log once the order has a KOT job.

#include "core/database/database_helper.h"
#include "data/repositories/print_job_repository.h"
#include "features/print_queue/print_queue_manager.h"
#include "shared/widgets/log_widgets.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace tabrune {
class ClockTimer;
}

namespace tabrune::printlog {

// Holds nothing but its repository: a plain value, copied by what uses it.
class OrderPrintLogService {
public:
    explicit OrderPrintLogService(data::PrintJobRepository repo) : repo_(repo) {}
    // The log of the till's own database.
    explicit OrderPrintLogService(DatabaseHelper& helper) : repo_(helper) {}

    // The KOT jobs of the order (its local id), oldest first; none for a blank id. Throws on a
    // failed read.
    QCoro::Task<std::vector<records::print::PrintJobSummary>> kotJobs(QString orderId);
    QCoro::Task<bool> hasKotJob(QString orderId);

private:
    data::PrintJobRepository repo_;
};

// Failed or skipped, and not left off the ticket by the administrator ("EXCLUDED_BY_ADMIN").
bool isFailure(const records::print::PrintJobSummary& job);
// What staff read after a reprint.
QString reprintMessage(const kitchen::ReprintOutcome& outcome);
// The punch time of a KOT id (epoch milliseconds), "—" when it is none, not a number or below 1.
QString punchTime(const records::print::PrintJobSummary& job);
// Why a failed job failed: its message, a skipped job's remarks, its reason's wire text, "—".
QString failureReasonText(const records::print::PrintJobSummary& job);
// Whether "Reprint" can be offered: a stored ticket and a printer.
bool canReprint(const records::print::PrintJobSummary& job);

// The dialog's content; refreshes every 2 s while open.
class OrderPrintLogPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 2000;
    OrderPrintLogPanel(QString orderId, OrderPrintLogService service, kitchen::PrintQueueManager& queue, std::function<void()> close);
    ~OrderPrintLogPanel() override;

    QCoro::Task<> load();
    QCoro::Task<> reprint(QString jobId);
    // Shows the outcome of a reprint (the till's short toast).
    std::function<void(const QString&)> toast;
    QString titleText() const;
    QList<QWidget*> rows() const;
    QString emptyText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void arm();
    QWidget* row(const records::print::PrintJobSummary& job);

    QString orderId_;
    OrderPrintLogService service_;
    kitchen::PrintQueueManager& queue_;
    std::vector<records::print::PrintJobSummary> jobs_;
    bool loading_ = true;
    std::optional<QString> posOrderId_;
    QSet<QString> reprinting_;
    QLabel* title_ = nullptr;
    QWidget* header_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* scroll_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* loadingSpinner_ = nullptr;  // the first load
    std::unique_ptr<ClockTimer> poll_;
    logs::PhoneLayoutSwitch layout_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

QCoro::Task<> showOrderPrintLogDialog(QWidget* context, QString orderId, OrderPrintLogService service,
                                      kitchen::PrintQueueManager& queue);

// "KOT Printing Logs": takes no space until the order has a KOT job (checked every 5 s).
class OrderPrintLogButton : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 5000;
    // Its dialog reprints through `queue` (the start's print queue).
    OrderPrintLogButton(QString orderId, OrderPrintLogService service, kitchen::PrintQueueManager& queue,
                        QWidget* parent = nullptr);
    ~OrderPrintLogButton() override;
    void setOrderId(QString orderId);
    bool hasKot() const { return hasKot_; }
    QCoro::Task<> refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void arm();
    QString orderId_;
    OrderPrintLogService service_;
    kitchen::PrintQueueManager& queue_;
    bool hasKot_ = false;
    std::unique_ptr<ClockTimer> poll_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tabrune::printlog
