#pragma once
// The print history: the finished print jobs of this till, newest first, 20 at a time (each
// further page continues behind the last row shown), filtered by outcome, ticket kind, printer,
// time window and order number. The controller holds the state; the screen is the body of the
// logs hub's "Printer Log" tab.

#include "core/reactive/observable.h"
#include "data/repositories/print_job_repository.h"
#include "features/kds_log/kds_send_log.h"
#include "shared/widgets/log_widgets.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tabrune {
class ClockTimer;
}
namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::printlog {

using kdslog::HistoryTimeRange;

class PrinterHistoryController : public QObject {
    Q_OBJECT
public:
    explicit PrinterHistoryController(data::PrintJobRepository repo, QObject* parent = nullptr);
    ~PrinterHistoryController() override;

    Observable<std::vector<records::print::PrintJobSummary>> jobs;
    Observable<std::vector<records::print::HistoryPrinter>> printers;
    Observable<records::print::HistoryStatusGroup> statusGroup{records::print::HistoryStatusGroup::all};
    Observable<std::optional<records::print::HistoryPrintKind>> kind;
    Observable<std::optional<QString>> printerId;
    Observable<HistoryTimeRange> timeRange{HistoryTimeRange::last1};
    Observable<QString> search;
    Observable<bool> loading{true};
    Observable<bool> loadingMore{false};
    Observable<bool> hasMore{false};
    Observable<std::optional<QString>> error;

    // Whether the order column shows invoice numbers (the store's setting, given by the screen's
    // maker; none by default).
    std::function<bool()> showInvoiceNumber;

    records::print::PrintHistoryFilter filter() const;
    bool isFiltered() const;

    QCoro::Task<> load();
    QCoro::Task<> refreshList();
    QCoro::Task<> loadMore();
    QCoro::Task<> setSearch(QString text);
    QCoro::Task<> setStatus(records::print::HistoryStatusGroup value);
    QCoro::Task<> setKind(std::optional<records::print::HistoryPrintKind> value);
    QCoro::Task<> setPrinter(std::optional<QString> id);
    QCoro::Task<> setTimeRange(HistoryTimeRange range);
    QCoro::Task<> clearFilters();

private:
    QCoro::Task<> loadPrinters();
    void report(const QString& message, const QString& what);

    data::PrintJobRepository repo_;
    std::optional<records::print::PrintHistoryCursor> cursor_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "Success" rows and such: the POS order id of a row, "N/A" for tickets of no order.
QString historyPosOrderId(const records::print::PrintJobSummary& job);

class PrinterHistoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSearchPauseMs = 350;
    // A failed kitchen ticket's detail offers "Reprint" on `reprintOn` (the till's print queue;
    // none: the detail only shows the job).
    explicit PrinterHistoryScreen(data::PrintJobRepository repo, kitchen::PrintQueueManager* reprintOn = nullptr,
                                  QWidget* parent = nullptr);
    ~PrinterHistoryScreen() override;

    PrinterHistoryController& controller() { return *controller_; }
    // The list's rows (keys "history-row-<jobId>").
    QList<QWidget*> rows() const;
    QString emptyText() const;
    QString footerText() const;
    void typeSearch(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilters(QVBoxLayout* column);
    void placeFilters(bool phone);
    void showChips();
    void showList();
    QWidget* header();
    QWidget* row(const records::print::PrintJobSummary& job);
    // A row's detail; a reprint queued from it shows in the list once it has printed.
    static QCoro::Task<> showDetail(QPointer<PrinterHistoryScreen> self, records::print::PrintJobSummary job);

    PrinterHistoryController* controller_ = nullptr;
    QToolButton* reload_ = nullptr;
    logs::FilterChips statusChips_;
    logs::FilterChips kindChips_;
    QLineEdit* searchField_ = nullptr;
    QComboBox* printerBox_ = nullptr;
    QComboBox* timeBox_ = nullptr;
    QWidget* printerFrame_ = nullptr;
    QWidget* timeFrame_ = nullptr;
    QAction* clearSearch_ = nullptr;
    QPushButton* clear_ = nullptr;
    QGridLayout* filters_ = nullptr;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* footer_ = nullptr;
    QPushButton* more_ = nullptr;
    std::unique_ptr<ClockTimer> searchPause_;
    QString pendingSearch_;
    logs::PhoneLayoutSwitch layout_;
    kitchen::PrintQueueManager* reprintOn_ = nullptr;
};

}  // namespace tabrune::printlog
