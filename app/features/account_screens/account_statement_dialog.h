#pragma once
// The account statement dialog of the Accounts screen's "Print Statement": a period chosen by a
// quick range ("Last 15 days", "Last 30 days", "Last 90 days", "All time") or by start and end
// date, the statement ticket for that period previewed exactly as it prints, and "Print".
// Every opening starts again from the last 15 days; the dialog changes nothing of the account.

#include "core/database/db_value.h"
#include "features/bill/account_ticket_builder.h"
#include "features/account_screens/ticket_preview_kit.h"
#include "shared/ui/dialog_route.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tabrune::account_screens {


// A month calendar titled `title` between `first` and `last`, opened on `current`: the tapped day,
// or none when it is closed without one.
QCoro::Task<std::optional<QDate>> pickAccountDay(QWidget* context, QString title, QDate first, QDate last, QDate current);

// The statement dialog's size over `context`'s window: up to 900 wide and 90 % of its height.
void applyStatementSize(QWidget* context, QWidget* panel, DialogRoute::Options& options);

class AccountStatementDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDay = 86'400;
    struct QuickRange {
        QString label;
        qint64 days = 0;  // 0: all time
    };
    static const std::vector<QuickRange>& quickRanges();

    // `account` is the account's row as the screen lists it (empty when it is not listed). The
    // statement is loaded through `tickets`; without it (previews) it is only shown when given.
    // `currencySymbol`: the store's, put before the preview's amounts.
    AccountStatementDialog(bill::AccountTicketBuilder* tickets, QString localAccountId, DbRow account, QDateTime openedAt, bool load = true,
                           QWidget* parent = nullptr, QString currencySymbol = {});

    // The first day of "All time": the day the account was created (milliseconds as text), 1
    // January 2020 when that is missing, not a whole number or below 1, today when after today.
    static QDate allTimeStart(const QString& createdOn, const QDate& today);
    // "1 transaction" / "N transactions", then the fixed sentence.
    static QString countText(int lines);

    QDate startDate() const { return start_; }
    QDate endDate() const { return end_; }
    QString preset() const { return preset_; }
    QDate today() const { return openedAt_.date(); }
    bool printRequested() const { return printRequested_; }
    QString statusText() const;
    TicketPreviewKit* paper() const { return paper_; }

    // The range changes: a chip by its label, a picked start or end date.
    void chooseRange(const QString& label);
    void pickedStart(const QDate& day);
    void pickedEnd(const QDate& day);
    // Shows a finished load (previews and tests).
    void showSummary(std::optional<bill::AccountSummaryData> summary);
    void requestPrint();

    // Opens the dialog over `context`; after "Print" queues the statement of the last range and
    // tells the outcome. Answers whether it was queued (none: closed without printing).
    static QCoro::Task<std::optional<bool>> printStatement(QWidget* context, std::shared_ptr<bill::AccountTicketBuilder> tickets,
                                                           QString localAccountId, DbRow account, QString currencySymbol);

Q_SIGNALS:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> reload();
    QCoro::Task<> pickStartTap();
    QCoro::Task<> pickEndTap();
    void rebuildControls();
    void rebuildPreview();
    void placeBody();
    void fitPaperLater();

    bill::AccountTicketBuilder* tickets_ = nullptr;
    QString currencySymbol_;
    QString localAccountId_;
    DbRow account_;
    QDateTime openedAt_;
    QDate start_;
    QDate end_;
    QString preset_;
    bool loading_ = true;
    std::optional<int> shownCount_;
    std::optional<bill::AccountSummaryData> summary_;
    int loadSeq_ = 0;
    bool printRequested_ = false;
    bool loadOnChange_ = true;
    bool wide_ = true;
    QBoxLayout* body_ = nullptr;
    QWidget* controls_ = nullptr;
    QVBoxLayout* controlsLayout_ = nullptr;
    QWidget* previewPanel_ = nullptr;
    QScrollArea* previewScroll_ = nullptr;
    QPointer<TicketPreviewKit> paper_;
    QLabel* title_ = nullptr;
};

}  // namespace tabrune::account_screens
