#pragma once
// The detail dialog of one configured printer: its live health (following the health worker
// while open), its print statistics and its most recent failed jobs (both read once when the
// dialog opens). The controller lives exactly as long as its dialog.

#include "core/reactive/observable.h"
#include "data/repositories/printer_health_repository.h"
#include "domain/entities/print/printer_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace tabrune::kitchen {
class PrinterHealthWorker;
}

namespace tabrune::printlog {

class PrinterDetailController : public QObject {
    Q_OBJECT
public:
    PrinterDetailController(QString printerId, data::PrinterHealthRepository& repo,
                            QObject* parent = nullptr);
    ~PrinterDetailController() override;

    const QString printerId;
    const int pageSize = data::PrinterHealthRepository::kFailurePageSize;
    Observable<std::optional<records::print::PrinterStats>> stats;
    Observable<std::vector<records::print::PrintFailureEntry>> failures;
    Observable<bool> loadingStats{false};
    Observable<bool> loadingFailures{false};
    Observable<bool> hasMoreFailures{false};

    // Reads the statistics and the failures at the same time; never throws.
    QCoro::Task<> load();

private:
    QCoro::Task<> loadStats();
    QCoro::Task<> loadFailures();

    data::PrinterHealthRepository repo_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "75.0%", or "—" without a printed or failed job.
QString successRate(const records::print::PrinterStats& stats);
// "KOT · CONNECT_TIMEOUT · E_CONNECT_TIMEOUT" (type and code only when known, "UNKNOWN" for no reason).
QString failureLine(const records::print::PrintFailureEntry& entry);

// The dialog's content: header and body, wide (two columns) from 640 px of width.
class PrinterDetailPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBody = 640;
    PrinterDetailPanel(records::print::PrinterModel printer, std::unique_ptr<PrinterDetailController> controller,
                       kitchen::PrinterHealthWorker* health, std::function<void()> close);
    ~PrinterDetailPanel() override;
    PrinterDetailController& controller() { return *controller_; }
    bool wide() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void showHealth();
    void showStats();
    void showFailures();

    records::print::PrinterModel printer_;
    std::unique_ptr<PrinterDetailController> controller_;
    kitchen::PrinterHealthWorker* health_;
    QWidget* body_ = nullptr;
    QWidget* healthBox_ = nullptr;
    QWidget* statsBox_ = nullptr;
    QWidget* failuresBox_ = nullptr;
    int wide_ = -1;
};

// The printer's id as text ("" when it has none).
QString printerIdOf(const records::print::PrinterModel& printer);

// Opens the dialog over the window of `context`, loading at once, with the live state of
// `health` (the till's printer health worker; none: not shown); returns once it is closed.
QCoro::Task<> showPrinterDetailDialog(QWidget* context, records::print::PrinterModel printer,
                                      data::PrinterHealthRepository repo, kitchen::PrinterHealthWorker* health = nullptr);

}  // namespace tabrune::printlog
