#pragma once
// The payment log tab of the logs hub: the card-terminal transactions of this till newest first
// in pages of 60, filtered by gateway and status and searched by their references, with the
// number still owed to the back office; a tapped row opens its detail dialog with the whole
// conversation with the terminal. Everything shown was redacted when it was logged (no card
// number beyond its last four digits, no terminal key or password). The screen only reads.

#include "features/card_payment_log/payment_log_controller.h"
#include "shared/widgets/log_widgets.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tabrune {
class ClockTimer;
}

namespace tabrune::logs {

using records::logs::PaymentLogStep;
using records::logs::PaymentTransactionLog;

// The status badge's mark, colour and text: "Not Saved" for an approval the back office did not
// take, else by status ("Running", "Approved", "Declined", "Cancelled", "Timeout", "Error").
struct PaymentStatusLook {
    QString mark;
    QColor colour;
    QString text;
};
PaymentStatusLook paymentStatusLook(const PaymentTransactionLog& log);
// A coloured dot and the bold status text at `size`, centred.
class PaymentStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit PaymentStatusBadge(const PaymentTransactionLog& log, int size = 13, QWidget* parent = nullptr);
};
// A row's upload mark is the logs' shared sync badge.
using PaymentSyncBadge = SyncStatusBadge;

// The list's duration: seconds with one decimal and " s"; "—" when not above 0.
QString paymentListDuration(const PaymentTransactionLog& log);
// The plain-text report that "Copy transaction" copies.
QString paymentLogReport(const PaymentTransactionLog& log, const QString& currencySymbol);

// Opens the transaction's detail over the window of `context`; returns once it is closed.
QCoro::Task<> showPaymentLogDetailDialog(QWidget* context, QString currencySymbol, PaymentTransactionLog log);

class PaymentLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSearchPauseMs = 350;
    // `currencySymbol`: read at each redraw (the store's; none when empty).
    explicit PaymentLogScreen(paymentlog::PaymentLogService& service, std::function<QString()> currencySymbol = {},
                              QWidget* parent = nullptr);
    ~PaymentLogScreen() override;

    paymentlog::PaymentLogController& controller() { return *controller_; }
    QList<QWidget*> rows() const;
    QString emptyText() const;
    QString footerText() const;
    QString unsyncedText() const;
    void typeSearch(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilters(QVBoxLayout* column);
    void redraw();
    QWidget* row(const PaymentTransactionLog& log);
    QWidget* header();

    paymentlog::PaymentLogController* controller_ = nullptr;
    std::function<QString()> currencySymbol_;
    QLabel* unsynced_ = nullptr;
    QToolButton* reload_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    // The chosen chip slate, the others white.
    FilterChips gatewayChips_{{.idleFill = Qt::white}};
    FilterChips statusChips_{{.idleFill = Qt::white}};
    QPushButton* clear_ = nullptr;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* footer_ = nullptr;
    QPushButton* more_ = nullptr;
    std::unique_ptr<ClockTimer> searchPause_;
    QString pendingSearch_;
    PhoneLayoutSwitch layout_;
};

}  // namespace tabrune::logs
