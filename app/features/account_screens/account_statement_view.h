#pragma once
// A customer account's statement in the Accounts screen's account pane: a period chosen by chip
// ("Last 15 days", "Last 30 days", "Last 90 days", "All time"), the account's charges, payments
// and write-offs newest first with the balance after each, and a closing row with the period's
// totals and closing balance. A charge opens to show its order's lines (stored on this till when
// it was charged, else the back office's copy) and reprints its bill; a payment or write-off
// reprints its receipt. Only the latest load started is shown; the previous statement stays on
// screen while a newer one loads.

#include "data/accounts/account_statement.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace tabrune::bill {
class AccountTicketBuilder;
}

namespace tabrune::account_screens {

class AccountOrderDetailService;

struct AccountStatementViewServices {
    std::shared_ptr<data::AccountStatementService> statements;  // none: the statement is given (previews)
    AccountOrderDetailService* orderDetails = nullptr;    // the orders behind the charges
    bill::AccountTicketBuilder* tickets = nullptr;        // the payment receipts
    std::function<void(QString)> notice;                  // what staff are told (a toast when empty)
    // The store's currency, its minor units per unit and whether item prices include tax.
    QString currencySymbol;
    qint64 subdivision = 100;
    bool showItemPriceWithTax = false;
};

enum class AccountStatementRange { days15, days30, days90, all };

class AccountStatementView : public QWidget {
    Q_OBJECT
public:
    AccountStatementView(AccountStatementViewServices services, QString localAccountId, int revision,
                         QWidget* parent = nullptr);

    // The host's new values: another account closes the open row and loads; a raised revision
    // loads and keeps it; the same values change nothing.
    void setAccount(const QString& localAccountId, int revision);
    // A range chip: another range closes the open row and loads; the chosen one changes nothing.
    void chooseRange(AccountStatementRange range);
    // Opens the charge row `key`, or closes it when it is the open one.
    void toggleRow(const QString& key);
    // Shows `statement` and the stored order lines as loaded (previews).
    void setStatement(data::AccountStatement statement, QHash<QString, QVariantList> localItems);
    // Loads the chosen range's statement and the account's stored order lines; applied only when
    // no later load started meanwhile and the view is still there.
    QCoro::Task<> load();

    QString localAccountId() const { return localAccountId_; }
    AccountStatementRange range() const { return range_; }
    bool isLoading() const { return loading_; }
    const std::optional<data::AccountStatement>& statement() const { return statement_; }
    std::optional<QString> expandedKey() const { return expandedKey_; }

    // Reprints the bill of a charge (this till's rows, else the back office's copy).
    QCoro::Task<> printBill(data::AccountStatementEntry entry);
    // Reprints the receipt of a payment or write-off.
    QCoro::Task<> printReceipt(data::AccountStatementEntry entry);

    // The first day of `range` seen from `now`: 15, 30 or 90 days back; none for all time.
    static std::optional<QDateTime> rangeStart(AccountStatementRange range, const QDateTime& now);
    static QString rangeLabel(AccountStatementRange range);
    // An entry's key: its id, else its time, order id and amount joined with "-".
    static QString rowKey(const data::AccountStatementEntry& entry);
    // The details column's text of an entry.
    static QString details(const data::AccountStatementEntry& entry);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void buildRows(int upTo);
    QWidget* entryRow(const data::AccountStatementEntry& entry);
    QWidget* itemsPanel(const data::AccountStatementEntry& entry);
    QWidget* edgeRow();
    QCoro::Task<> awaitOrder(QString orderId, bool force);
    std::optional<QVariantList> itemsFor(const data::AccountStatementEntry& entry) const;
    std::pair<double, double> adjustmentsFor(const data::AccountStatementEntry& entry) const;
    QString money(double amount) const;

    AccountStatementViewServices services_;
    QString localAccountId_;
    int revision_ = 0;
    AccountStatementRange range_ = AccountStatementRange::days15;
    std::optional<data::AccountStatement> statement_;
    QHash<QString, QVariantList> localItems_;
    bool loading_ = true;
    std::optional<QString> expandedKey_;
    int loadSeq_ = 0;
    QHash<QString, bool> orderFailed_;  // order ids whose back-office copy could not be had
    QHash<QString, bool> orderLoading_;
    int shownRows_ = 0;  // entry rows built so far (long statements grow as they are scrolled)
    bool narrow_ = false;  // a phone: each row in two columns, without the column titles

    QWidget* header_ = nullptr;
    QWidget* chipsHost_ = nullptr;
    QLabel* hint_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
};

}  // namespace tabrune::account_screens
