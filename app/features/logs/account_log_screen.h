#pragma once
// The account log tab of the logs hub: every change of a customer account made on this till,
// newest first, 100 entries a page (the next page loads near the list's end or from "Load
// More"), filtered by type chips and by account name (the search waits 350 ms after the last
// keystroke). A row opens the entry's detail dialog.

#include "data/accounts/account_log_service.h"
#include "domain/entities/logs/account_log.h"
#include "shared/widgets/log_widgets.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tabrune {
class ClockTimer;
class DialogRoute;
}

namespace tabrune::logs {

class AccountLogController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPage = 100;
    explicit AccountLogController(data::AccountLogService log) : log_(log) {}

    std::vector<records::logs::AccountLog> logs;
    std::optional<records::logs::AccountLogType> type;
    QString search;
    bool loading = true;
    bool loadingMore = false;
    bool hasMore = false;
    bool isFiltered() const { return type.has_value() || !search.isEmpty(); }

    QCoro::Task<> load();
    QCoro::Task<> loadMore();
    QCoro::Task<> setSearch(QString text);
    QCoro::Task<> setType(std::optional<records::logs::AccountLogType> next);
    QCoro::Task<> clearFilters();

Q_SIGNALS:
    void changed();

private:
    data::AccountLogService log_;
    int generation_ = 0;
};

class AccountLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 350;

    // The till's own log when none is given; amounts are shown after `currencySymbol` (the
    // store's, read at each redraw; none when empty).
    explicit AccountLogScreen(data::AccountLogService* log = nullptr, std::function<QString()> currencySymbol = {},
                              QWidget* parent = nullptr);
    ~AccountLogScreen() override;

    AccountLogController& controller() { return controller_; }
    QLineEdit* searchField() const { return search_; }
    // The search field's text changed (typed): the search runs 350 ms after the last change.
    void searchEdited();
    // The keyboard's search key: at once.
    void searchSubmitted();
    void clearTap();

    // Texts of an entry as the list and the dialog show them.
    static QString statusText(const records::logs::AccountLog& entry);
    static QString employeeText(const records::logs::AccountLog& entry);
    // A detail key made readable: "gstNumber" "GST Number", "billingAddress" "Billing Address".
    static QString readableKey(const QString& key);

    // The entry's detail dialog over `context`.
    static DialogRoute* showAccountLogDetailDialog(QWidget* context, const records::logs::AccountLog& entry,
                                                   std::function<QString(double)> money);

private:
    void rebuild();
    QWidget* row(const records::logs::AccountLog& entry);
    QString money(double amount) const;

    AccountLogController controller_;
    std::function<QString()> currencySymbol_;
    QToolButton* reload_ = nullptr;
    // The type chips: "All Types" (no type), then one chip a type, in the order of `chipKinds_`.
    std::vector<std::optional<records::logs::AccountLogType>> chipKinds_;
    FilterChips chips_{{.chosenFill = QColor(0x21, 0x21, 0x21), .idleFill = Qt::white, .idleText = QColor(0x42, 0x42, 0x42), .radius = 18,
                        .padding = QStringLiteral("0 14px"), .handCursor = true}};
    QLineEdit* search_ = nullptr;
    QAction* clearSearch_ = nullptr;  // "Clear search" behind the field's text
    QPushButton* clear_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* header_ = nullptr;
    std::unique_ptr<ClockTimer> debounce_;
};

}  // namespace tabrune::logs
