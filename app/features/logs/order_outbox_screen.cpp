#include "features/logs/order_outbox_screen.h"

#include "core/config/app_string.h"
#include "core/errors/app_errors.h"
#include "domain/entities/money/decimal_rounding.h"
#include "shared/widgets/log_widgets.h"
#include "features/menu/menu_list_controller.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/till_sync/master_pos.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/toasts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tabrune::logs {

using records::logs::OrderSyncFailureKind;

namespace {

QString text(const DbRow& row, const char* key)
{
    const QString v = row.value(QString::fromLatin1(key)).toString();
    return v == QLatin1String("null") ? QString() : v;
}

QString timeOf(const QString& value)
{
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    return ok && ms >= 1 ? logTime(ms) : QStringLiteral("Not yet");
}

bool isFinished(const DbRow& row) { return text(row, "pendingKind") == QLatin1String("finished"); }

QString plainState(const DbRow& row)
{
    if (!isFinished(row))
        return QStringLiteral("Placed, not uploaded");
    return text(row, "orderStatus") == QLatin1String("Delivered") ? QStringLiteral("Settled") : QStringLiteral("Cancelled");
}

QCoro::Task<DbRows> localRows()
{
    auto rows = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).pendingOrders();
    if (!rows)
        throw std::runtime_error(rows.error().message.toStdString());
    co_return std::move(*rows);
}

QCoro::Task<QHash<QString, data::PendingFailure>> localFailures()
{
    auto failures = co_await data::OrderOutboxRepository(DatabaseHelper::instance()).stuckByOrder();
    if (!failures)
        throw std::runtime_error(failures.error().message.toStdString());
    co_return std::move(*failures);
}

}  // namespace

OrderOutboxSource OrderOutboxSource::local(const MenuListController& cart, order_sync::OrderSyncWorker* worker)
{
    OrderOutboxSource s;
    s.worker = worker;
    s.rows = &localRows;
    s.failures = &localFailures;
    s.currencySymbol = [cart = &cart] { return cart->currencySymbol.get(); };
    s.tillName = [cart = &cart] { return cart->tillName.get(); };
    return s;
}

OrderOutboxScreen::OrderOutboxScreen(OrderOutboxSource source, QWidget* parent) : QWidget(parent), source_(std::move(source))
{
    setObjectName(QStringLiteral("order-outbox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto* strip = new QHBoxLayout;
    lastRun_ = new QLabel;
    lastRun_->setObjectName(QStringLiteral("last-run"));
    lastRun_->setStyleSheet(QStringLiteral("color: grey;"));
    lastRun_->setWordWrap(true);
    strip->addWidget(lastRun_, 1);
    progress_ = new QLabel;
    strip->addWidget(progress_);
    upload_ = new QPushButton(QStringLiteral("☁ Upload now"));
    upload_->setObjectName(QStringLiteral("upload-now"));
    upload_->setMinimumHeight(44);
    connect(upload_, &QPushButton::clicked, this, [this] { uploadNow(); });
    strip->addWidget(upload_);
    column->addLayout(strip);
    offline_ = new QLabel(QStringLiteral("Offline — these upload automatically when the app is online."));
    offline_->setWordWrap(true);
    offline_->setStyleSheet(QStringLiteral("color: #EF6C00;"));
    column->addWidget(offline_);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("rows"));
    list_->setWordWrap(true);
    list_->setSpacing(2);
    list_->setStyleSheet(QStringLiteral("QListWidget { border: none; background: transparent; }"
                                        "QListWidget::item { background: white; border: 1px solid #E0E0E0; padding: 8px; }"));
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int i = list_->row(item);
        if (i >= 0 && i < static_cast<int>(rows_.size()))
            showDetail(rows_[static_cast<std::size_t>(i)]);
    });
    column->addWidget(list_, 1);
    empty_ = new QLabel;
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: grey; font-size: 15px;"));
    column->addWidget(empty_, 1);
    if (order_sync::OrderSyncWorker* worker = source_.worker) {
        worker->pendingCount.listen(this, [this](const qint64&) { load(); });
        worker->lastDrainAt.listen(this, [this](const std::optional<qint64>&) { load(); });
    }
    showRows();
    QTimer::singleShot(0, this, [this] { load(); });
}

QString OrderOutboxScreen::orderLabel(const DbRow& row) const
{
    if (!text(row, "orderId1").isEmpty())
        return text(row, "orderId1");
    if (!text(row, "sno").isEmpty())
        return (source_.tillName ? source_.tillName() : QString()) + QLatin1Char('-') + text(row, "sno");
    return text(row, "orderId");
}

QString OrderOutboxScreen::stateLabel(const DbRow& row) const
{
    const auto failure = failures_.find(text(row, "orderId"));
    if (failure == failures_.end())
        return plainState(row);
    if (failure->kind == OrderSyncFailureKind::transport)
        return AppString::outboxStateRetrying(failure->attempts);
    return AppString::outboxStateRefused(records::labelText(failure->kind));
}

QCoro::Task<> OrderOutboxScreen::load()
{
    QPointer<OrderOutboxScreen> self(this);
    loading_ = true;
    showRows();
    try {
        auto reading = source_.rows();
        DbRows rows = co_await std::move(reading);
        if (!self)
            co_return;
        auto failing = source_.failures();
        auto failures = co_await std::move(failing);
        if (!self)
            co_return;
        failures_ = std::move(failures);
        rows_ = std::move(rows);
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("OrderOutboxScreen._load"), ErrorSeverity::recoverable);
    }
    if (!self)
        co_return;
    loading_ = false;
    showRows();
}

QCoro::Task<> OrderOutboxScreen::uploadNow()
{
    order_sync::OrderSyncWorker* worker = source_.worker;
    if (!worker || uploading_)
        co_return;
    if (!till_sync::MasterPos::canSyncNow()) {
        Utils::showToast(QStringLiteral("App is offline. Check the network, or turn Online on in Store Info → Network."));
        co_return;
    }
    QPointer<OrderOutboxScreen> self(this);
    uploading_ = true;
    showRows();
    try {
        co_await worker->kick(true);
    } catch (const std::exception& error) {
        AppErrors::report(error, QStringLiteral("OrderOutboxScreen._uploadNow"), ErrorSeverity::recoverable);
    }
    if (!self)
        co_return;
    uploading_ = false;
    co_await load();
}

void OrderOutboxScreen::showRows()
{
    order_sync::OrderSyncWorker* worker = source_.worker;
    const auto last = worker ? worker->lastDrainAt.get() : std::nullopt;
    lastRun_->setText(last ? QStringLiteral("Last attempt: ") + logTime(*last) : QString());
    const qint64 total = worker ? worker->drainTotal.get() : 0;
    progress_->setText(rows_.empty() ? QString()
                       : total >= 1  ? AppString::outboxUploadingProgress(worker->drainDone.get(), total)
                                     : QStringLiteral("%1 waiting").arg(rows_.size()));
    upload_->setEnabled(!uploading_ && !rows_.empty());
    upload_->setText(uploading_ ? QStringLiteral("… Upload now") : QStringLiteral("☁ Upload now"));
    offline_->setVisible(!rows_.empty() && !till_sync::MasterPos::canSyncNow());
    const bool none = rows_.empty();
    empty_->setVisible(none);
    list_->setVisible(!none);
    empty_->setText(loading_ ? QStringLiteral("Loading…") : QStringLiteral("Nothing waiting to upload."));
    list_->clear();
    const QString symbol = source_.currencySymbol ? source_.currencySymbol() : QString();
    for (const DbRow& row : rows_) {
        bool ok = false;
        const double total = text(row, "orderTotal").toDouble(&ok);
        const QString since = timeOf(text(row, "orderSettledDateTime").isEmpty() ? text(row, "modifiedAt") : text(row, "orderSettledDateTime"));
        auto* item = new QListWidgetItem(orderLabel(row) + QStringLiteral(" · ") + text(row, "orderType") + QStringLiteral("\n") +
                                         stateLabel(row) + QStringLiteral(" · ") + symbol +
                                         money::fixed(ok ? total : 0, 2, money::Rounding::decimal) + QStringLiteral(" · since ") + since);
        const auto failure = failures_.find(text(row, "orderId"));
        const bool refused = failure != failures_.end() && failure->kind != OrderSyncFailureKind::transport;
        item->setForeground(refused ? QColor(0xC6, 0x28, 0x28) : isFinished(row) ? QColor(0x21, 0x21, 0x21) : QColor(0x15, 0x65, 0xC0));
        item->setSizeHint(QSize(0, 64));
        list_->addItem(item);
    }
}

void OrderOutboxScreen::showDetail(const DbRow& row)
{
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    int line = 0;
    auto add = [&](const QString& label, QString value) {
        if (value.trimmed().isEmpty() || value == QLatin1String("null"))
            value = QStringLiteral("-");
        auto* name = new QLabel(label);
        name->setStyleSheet(QStringLiteral("color: grey;"));
        auto* v = new QLabel(value);
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, line, 0, Qt::AlignTop);
        grid->addWidget(v, line, 1);
        ++line;
    };
    add(QStringLiteral("Order"), orderLabel(row));
    add(QStringLiteral("Server Order Id"), text(row, "orderId1"));
    add(QStringLiteral("Local Order Id"), text(row, "orderId"));
    add(QStringLiteral("Waiting Because"), plainState(row));
    const auto failure = failures_.find(text(row, "orderId"));
    if (failure != failures_.end()) {
        add(QStringLiteral("Problem"), records::labelText(failure->kind));
        add(QStringLiteral("Attempts"), QString::number(failure->attempts));
        add(QStringLiteral("Last attempt"), timeOf(QString::number(failure->lastFailedAt)));
    }
    add(QStringLiteral("Status"), text(row, "orderStatus"));
    add(QStringLiteral("Order Type"), text(row, "orderType"));
    add(QStringLiteral("Token"), text(row, "tokenNumber"));
    bool ok = false;
    const double total = text(row, "orderTotal").toDouble(&ok);
    add(QStringLiteral("Total"), (source_.currencySymbol ? source_.currencySymbol() : QString()) +
                                     money::fixed(ok ? total : 0, 2, money::Rounding::decimal));
    add(QStringLiteral("Created"), timeOf(text(row, "createdAt")));
    add(QStringLiteral("Last Change"), timeOf(text(row, "modifiedAt")));
    add(QStringLiteral("Settled"), timeOf(text(row, "orderSettledDateTime")));
    AppDialogOptions options;
    options.actions << AppDialogAction::closeWith(QStringLiteral("Close"), QVariant());
    AppDialog::open(body, this, QStringLiteral("Waiting to upload"), options);
}

}  // namespace tabrune::logs
