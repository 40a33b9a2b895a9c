#pragma once
// The cash-up log tab: the audit trail of trading days (automatic and manual openings and
// closings, float and closing corrections), newest first, 100 entries a page, loaded further as
// the list is scrolled to its end; chips filter by event type and the header counts the entries
// not yet uploaded. Entries open no detail: a card shows everything.

#include "domain/entities/logs/cash_up_log.h"
#include "features/cashup/cash_up_log.h"
#include "shared/widgets/log_widgets.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tabrune::logs {

// The list's values; `changed` after each step of a load.
class CashUpLogController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPage = 100;
    explicit CashUpLogController(cashup::CashUpLogService log) : log_(log) {}

    std::vector<records::logs::CashUpLog> logs;
    std::optional<records::logs::CashUpLogType> type;  // none: all events
    bool loading = true;
    bool loadingMore = false;
    qint64 pendingCount = 0;
    bool hasMore = true;

    QCoro::Task<> load();
    QCoro::Task<> loadMore();
    QCoro::Task<> setType(std::optional<records::logs::CashUpLogType> next);

Q_SIGNALS:
    void changed();

private:
    cashup::CashUpLogService log_;
    int generation_ = 0;
};

class CashUpLogScreen : public QWidget {
    Q_OBJECT
public:
    // The till's own log when none is given; balances are shown after `currencySymbol` (the
    // store's, read at each redraw; none when empty).
    explicit CashUpLogScreen(cashup::CashUpLogService* log = nullptr, std::function<QString()> currencySymbol = {},
                             QWidget* parent = nullptr);
    ~CashUpLogScreen() override;

    CashUpLogController& controller() { return controller_; }
    // "—" when empty, the first 8 characters of a longer id, else the id.
    static QString shortId(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void restyleChips();
    void layoutChips();
    QWidget* card(const records::logs::CashUpLog& entry);

    CashUpLogController controller_;
    std::function<QString()> currencySymbol_;
    QLabel* pending_ = nullptr;
    QToolButton* reload_ = nullptr;
    QWidget* chipBox_ = nullptr;
    QGridLayout* chipGrid_ = nullptr;
    // "All Events" (no type), then one chip a type, in the order of `chipKinds_`; the chosen
    // chip dark with white bold text, as on the account log.
    std::vector<std::optional<records::logs::CashUpLogType>> chipKinds_;
    FilterChips chips_{{.chosenFill = QColor(0x21, 0x21, 0x21), .idleFill = Qt::white, .idleText = QColor(0x42, 0x42, 0x42), .radius = 18,
                        .padding = QStringLiteral("0 12px"), .minHeight = 44, .handCursor = true}};
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    int chipColumns_ = 0;
};

}  // namespace tabrune::logs
