#include "features/logs/order_sync_log_screen.h"

#include "core/errors/app_errors.h"
#include "data/repositories/order_sync_failure_log_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/logs/log_widgets.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/toasts.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::logs {

using records::logs::OrderSyncFailureScope;

namespace {

QCoro::Task<std::vector<OrderSyncFailureLog>> localPage(QString search, std::optional<OrderStuckStatus> status, int offset)
{
    auto page = co_await data::OrderSyncFailureLogRepository().recent(std::move(search), status, offset);
    if (!page) {
        AppErrors::report(page.error().message, {}, QStringLiteral("OrderSyncFailureLogService.recent"), ErrorSeverity::recoverable);
        co_return std::vector<OrderSyncFailureLog>{};
    }
    co_return std::move(*page);
}

QCoro::Task<std::pair<qint64, qint64>> localCounts()
{
    data::OrderSyncFailureLogRepository repo;
    auto stuck = co_await repo.stuckCount();
    auto unsent = co_await repo.pendingUploadCount();
    co_return std::make_pair(stuck ? *stuck : 0, unsent ? *unsent : 0);
}

QString kindLabel(const OrderSyncFailureLog& log) { return records::labelText(log.failureKind); }

QString statusLabel(const OrderSyncFailureLog& log) { return records::labelText(log.status); }

QString orNone(const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("—") : text; }

}  // namespace

OrderSyncLogSource OrderSyncLogSource::local()
{
    OrderSyncLogSource s;
    s.page = &localPage;
    s.counts = &localCounts;
    return s;
}

OrderSyncLogScreen::OrderSyncLogScreen(OrderSyncLogSource source, QWidget* parent) : QWidget(parent), source_(std::move(source))
{
    setObjectName(QStringLiteral("order-sync-log"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    auto* strip = new QHBoxLayout;
    counts_ = new QLabel;
    counts_->setObjectName(QStringLiteral("counts"));
    counts_->setStyleSheet(QStringLiteral("color: #424242; font-size: 14px;"));
    counts_->setWordWrap(true);
    strip->addWidget(counts_, 1);
    reload_ = new QToolButton;
    reload_->setObjectName(QStringLiteral("reload"));
    reload_->setToolTip(QStringLiteral("Reload"));
    reload_->setText(QStringLiteral("⟳"));
    reload_->setMinimumSize(48, 48);
    reload_->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 22px; }"));
    connect(reload_, &QToolButton::clicked, this, [this] { load(); });
    strip->addWidget(reload_);
    column->addLayout(strip);

    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("search"));
    searchField_->setPlaceholderText(QStringLiteral("Search order id, invoice, table, item or reason"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setMinimumHeight(44);
    column->addWidget(searchField_);
    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    debounce_->setInterval(400);
    connect(searchField_, &QLineEdit::textChanged, debounce_, qOverload<>(&QTimer::start));
    connect(debounce_, &QTimer::timeout, this, [this] { setSearch(searchField_->text()); });

    auto* chips = new QHBoxLayout;
    const std::pair<QString, std::optional<OrderStuckStatus>> filters[] = {
        {QStringLiteral("All"), std::nullopt},
        {QStringLiteral("Stuck"), OrderStuckStatus::pending},
        {QStringLiteral("Resolved"), OrderStuckStatus::synced},
    };
    for (const auto& [label, status] : filters) {
        auto* chip = new QPushButton(label);
        chip->setCheckable(true);
        chip->setMinimumHeight(40);
        chip->setChecked(!status);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 18px; padding: 0 16px; background: white; }"
                                           "QPushButton:checked { background: #212121; color: white; }"));
        const auto chosen = status;
        connect(chip, &QPushButton::clicked, this, [this, chosen] { setStatusFilter(chosen); });
        chips->addWidget(chip);
        chips_.push_back(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("rows"));
    list_->setWordWrap(true);
    list_->setSpacing(2);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setStyleSheet(QStringLiteral("QListWidget { border: none; background: transparent; }"
                                        "QListWidget::item { background: white; border: 1px solid #E0E0E0; padding: 8px; }"));
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int i = list_->row(item);
        if (i >= 0 && i < static_cast<int>(rows_.size()))
            openDetail(rows_[static_cast<std::size_t>(i)], this);
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= list_->verticalScrollBar()->maximum() - 40 && hasMore_ && !loading_ && !loadingMore_)
            loadMore();
    });
    column->addWidget(list_, 1);
    empty_ = new QLabel;
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: grey; font-size: 15px;"));
    column->addWidget(empty_, 1);

    showCounts();
    showRows();
    QTimer::singleShot(0, this, [this] { load(); });
}

void OrderSyncLogScreen::setStatusFilter(std::optional<OrderStuckStatus> status)
{
    status_ = status;
    const std::optional<OrderStuckStatus> order[] = {std::nullopt, OrderStuckStatus::pending, OrderStuckStatus::synced};
    for (std::size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(order[i] == status_);
    load();
}

void OrderSyncLogScreen::setSearch(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == search_)
        return;
    search_ = trimmed;
    load();
}

QCoro::Task<> OrderSyncLogScreen::load()
{
    QPointer<OrderSyncLogScreen> self(this);
    const int generation = ++generation_;
    loading_ = true;
    reload_->setEnabled(false);
    showRows();
    auto paging = source_.page(search_, status_, 0);
    std::vector<OrderSyncFailureLog> page = co_await std::move(paging);
    if (!self || generation != generation_)
        co_return;  // a newer load (another filter or search) replaces this one
    auto counting = source_.counts();
    const std::pair<qint64, qint64> counts = co_await std::move(counting);
    if (!self || generation != generation_)
        co_return;
    hasMore_ = static_cast<int>(page.size()) == kPage;
    rows_ = std::move(page);
    stuck_ = counts.first;
    notSynced_ = counts.second;
    loading_ = false;
    reload_->setEnabled(true);
    showCounts();
    showRows();
}

QCoro::Task<> OrderSyncLogScreen::loadMore()
{
    if (loading_ || loadingMore_ || !hasMore_)
        co_return;
    QPointer<OrderSyncLogScreen> self(this);
    const int generation = generation_;
    loadingMore_ = true;
    auto paging = source_.page(search_, status_, static_cast<int>(rows_.size()));
    std::vector<OrderSyncFailureLog> page = co_await std::move(paging);
    if (!self)
        co_return;
    loadingMore_ = false;
    if (generation != generation_)
        co_return;
    hasMore_ = static_cast<int>(page.size()) == kPage;
    for (auto& row : page)
        rows_.push_back(std::move(row));
    showRows();
}

void OrderSyncLogScreen::showCounts()
{
    counts_->setText(QStringLiteral("%1 stuck · %2 not synced").arg(stuck_).arg(notSynced_));
}

void OrderSyncLogScreen::showRows()
{
    const bool none = rows_.empty();
    empty_->setVisible(none);
    list_->setVisible(!none);
    if (none) {
        empty_->setText(loading_ ? QStringLiteral("Loading…") : QStringLiteral("No order-sync failures."));
        list_->clear();
        return;
    }
    const int keep = list_->verticalScrollBar()->value();
    list_->clear();
    for (const OrderSyncFailureLog& log : rows_) {
        const bool item = log.scope == OrderSyncFailureScope::item;
        QString title = (item ? QStringLiteral("Item ") : QStringLiteral("Order ")) + log.title() + QStringLiteral(" · ") + kindLabel(log);
        QString detail = orNone(log.reason) + QStringLiteral("\n") + statusLabel(log) + QStringLiteral(" · ") +
                         (log.uploadStatus == records::logs::OrderSyncFailureUploadStatus::synced ? QStringLiteral("Synced")
                                                                                                   : QStringLiteral("Pending")) +
                         QStringLiteral(" · %1 attempt(s) · ").arg(log.attempts) + logTime(log.firstFailedAt);
        auto* entry = new QListWidgetItem(title + QStringLiteral("\n") + detail);
        entry->setSizeHint(QSize(0, 86));
        entry->setForeground(log.status == OrderStuckStatus::pending ? QColor(0xC6, 0x28, 0x28) : QColor(0x2E, 0x7D, 0x32));
        list_->addItem(entry);
    }
    list_->verticalScrollBar()->setValue(keep);
}

QString OrderSyncLogScreen::copyText(const OrderSyncFailureLog& log)
{
    QStringList lines;
    lines << QStringLiteral("Failure: ") + kindLabel(log) + (log.errorCode ? QStringLiteral(" (code %1)").arg(*log.errorCode) : QString());
    lines << QStringLiteral("Reason: ") + orNone(log.reason);
    if (!log.localOrderId.isEmpty())
        lines << QStringLiteral("Local order: ") + log.localOrderId;
    if (!log.serverOrderId.isEmpty())
        lines << QStringLiteral("Server order: ") + log.serverOrderId;
    if (!log.fyInvoiceNumber.isEmpty())
        lines << QStringLiteral("Invoice: ") + log.fyInvoiceNumber;
    if (log.orderTotal)
        lines << QStringLiteral("Total: ") + money::fixed(*log.orderTotal, 1, money::Rounding::decimal);
    if (log.scope == OrderSyncFailureScope::item)
        lines << QStringLiteral("Item: ") + orNone(log.itemTitle);
    lines << QStringLiteral("Attempts: %1").arg(log.attempts);
    lines << QStringLiteral("First failed: ") + logTime(log.firstFailedAt);
    lines << QStringLiteral("Last failed: ") + logTime(log.lastFailedAt);
    lines << QStringLiteral("Status: ") + statusLabel(log);
    lines << QStringLiteral("Log id: ") + log.logId;
    return lines.join(QLatin1Char('\n'));
}

void OrderSyncLogScreen::openDetail(const OrderSyncFailureLog& log, QWidget* context, const QString& currencySymbol)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    int row = 0;
    auto line = [&](const QString& label, const QString& value) {
        auto* name = new QLabel(label);
        name->setStyleSheet(QStringLiteral("color: grey;"));
        auto* text = new QLabel(value);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1);
        ++row;
    };
    line(QStringLiteral("Problem"), kindLabel(log));
    if (log.errorCode)
        line(QStringLiteral("Error code"), QString::number(*log.errorCode));
    line(QStringLiteral("Reason"), orNone(log.reason));
    line(QStringLiteral("Status"), statusLabel(log));
    line(QStringLiteral("Upload"), log.uploadStatus == records::logs::OrderSyncFailureUploadStatus::synced ? QStringLiteral("Synced")
                                                                                                          : QStringLiteral("Pending"));
    line(QStringLiteral("Attempts"), QString::number(log.attempts));
    line(QStringLiteral("First failed"), logTime(log.firstFailedAt));
    line(QStringLiteral("Last failed"), logTime(log.lastFailedAt));
    if (log.resolvedAt)
        line(QStringLiteral("Resolved"), logTime(*log.resolvedAt));
    if (!log.localOrderId.isEmpty())
        line(QStringLiteral("Local order id"), log.localOrderId);
    if (!log.serverOrderId.isEmpty())
        line(QStringLiteral("Server order id"), log.serverOrderId);
    if (!log.fyInvoiceNumber.isEmpty())
        line(QStringLiteral("Invoice"), log.fyInvoiceNumber);
    if (!log.orderType.isEmpty())
        line(QStringLiteral("Order type"), log.orderType);
    if (!log.tableNumber.isEmpty())
        line(QStringLiteral("Table"), log.tableNumber);
    if (log.orderTotal)
        line(QStringLiteral("Total"), currencySymbol + money::fixed(*log.orderTotal, 2, money::Rounding::decimal));
    if (log.scope == OrderSyncFailureScope::item) {
        line(QStringLiteral("Item"), orNone(log.itemTitle));
        if (log.itemQuantity)
            line(QStringLiteral("Qty"), QString::number(*log.itemQuantity));
    }
    line(QStringLiteral("Employee"), orNone(log.employeeName));
    line(QStringLiteral("Device"), orNone(log.deviceName));
    column->addLayout(grid);
    if (log.orderSnapshot && !log.orderSnapshot->isEmpty()) {
        auto* payload = new QPlainTextEdit(*log.orderSnapshot);
        payload->setReadOnly(true);
        payload->setMaximumHeight(260);
        column->addWidget(payload);
    }
    const QString text = copyText(log);
    AppDialogOptions options;
    options.actions << AppDialogAction{QStringLiteral("Copy"),
                                       [text](DialogRoute&) {
                                           QApplication::clipboard()->setText(text);
                                           Utils::showToast(QStringLiteral("Order payload copied"));
                                       },
                                       std::nullopt};
    options.actions << AppDialogAction::closeWith(QStringLiteral("Close"), QVariant());
    options.maxWidth = std::max(360, context && context->window() ? context->window()->width() * 6 / 10 : 600);
    AppDialog::open(body, context, QStringLiteral("Order sync failure"), options);
}

}  // namespace tabrune::logs
