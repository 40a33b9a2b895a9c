#pragma once
// The accounts report: every customer account of the till with its limit, credit available and
// due, and what was charged, paid and written off in a chosen period; chips for the period, the
// activity and the account type, a search, six summary tiles, a table sortable by five of its
// columns with a totals row, and "Print Report", which prints the accounts left ticked. Tapping a
// row closes the report and chooses that account on the Accounts screen.

#include "data/accounts/accounts_summary.h"
#include "features/bill/account_ticket_lines.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QGridLayout;
class QLabel;

namespace tabrune {
class DialogRoute;
}

namespace tabrune::bill {
class AccountTicketBuilder;
}

namespace tabrune::account_screens {

class AccountsReportScreen : public QWidget {
    Q_OBJECT
public:
    enum class Period { today, days7, days30, thisMonth, days90, custom };
    enum class Sort { name, charged, paid, available, due };

    // `tickets` prints the report (none in previews); `picked` hears the local id of a tapped row;
    // `load` false: the rows are given (previews); `currencySymbol`: the store's, read at each
    // redraw (none: amounts without a symbol).
    AccountsReportScreen(std::shared_ptr<bill::AccountTicketBuilder> tickets, std::function<void(QString)> picked, bool load = true,
                         QWidget* parent = nullptr, std::function<QString()> currencySymbol = {});

    // Today as the screen counts it (the clock's local date).
    static QDate today();
    void setPeriod(Period period);
    void setDates(const QDate& from, const QDate& to);
    void setFilter(data::AccountActivityFilter filter);
    void setAccountType(const QString& type);
    void setSearch(const QString& text);
    void sortBy(Sort column);
    void setRows(std::vector<data::AccountsSummaryRow> rows);
    // What the table shows now.
    data::AccountsSummaryData shown() const;
    QDate from() const { return from_; }
    QDate to() const { return to_; }
    Period period() const { return period_; }
    bool loading() const { return loading_; }
    void tapRow(const QString& localAccountId);
    QCoro::Task<> reload();
    void printTap();

    // The print chooser over `context` for `report`: answers the chosen data, none when closed.
    // The preview carries `shop`'s texts.
    static DialogRoute* openPrintChooser(QWidget* context, data::AccountsSummaryData report, QDateTime printedAt,
                                         const QString& currencySymbol = {}, const bill::TicketShopInfo& shop = {});
    static data::AccountsSummaryData chosen(const data::AccountsSummaryData& report, const std::set<QString>& ids);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> print();
    void rebuild();
    void rebuildFilters();
    void rebuildResults();
    QString money(double v) const;

    std::shared_ptr<bill::AccountTicketBuilder> tickets_;
    std::function<QString()> currencySymbol_;
    std::function<void(QString)> picked_;
    bool loadOnChange_ = true;
    Period period_ = Period::today;
    QDate from_;
    QDate to_;
    data::AccountActivityFilter filter_ = data::AccountActivityFilter::all;
    QString accountType_;
    QString search_;
    Sort sort_ = Sort::due;
    bool descending_ = true;
    std::vector<data::AccountsSummaryRow> rows_;
    bool loading_ = true;
    bool printing_ = false;
    int loadSeq_ = 0;
    bool wideTiles_ = true;
    QLineEdit* searchField_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* filtersHost_ = nullptr;
    QVBoxLayout* filtersLayout_ = nullptr;
    QWidget* searchRow_ = nullptr;
    QWidget* resultsHost_ = nullptr;
    QVBoxLayout* resultsLayout_ = nullptr;
};

}  // namespace tabrune::account_screens
