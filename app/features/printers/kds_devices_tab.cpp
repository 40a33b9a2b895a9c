#include "features/printers/kds_devices_tab.h"
#include "shared/ui/scroll_area.h"

#include "domain/entities/money/decimal_rounding.h"
#include "features/kds/kds_scan.h"
#include "features/logs/kds_log_widgets.h"
#include "features/cart/menu_list_controller.h"
#include "features/print_log/detail_rows.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_route.h"
#include "shared/widgets/log_widgets.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <vector>

namespace tabrune::printers {

using kdslog::KdsDeviceStats;
using kdslog::KdsLogEntry;

namespace {

const QColor kFailureRed(0xC6, 0x28, 0x28);
const QColor kKdsDark(0x21, 0x21, 0x21);

constexpr logs::LogColumn kDeviceColumns[] = {{"KDS IP", 3}, {"Last Send", 4}, {"Sent", 2}, {"Failed", 2}, {"Status", 3}};

QString shortTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("dd MMM, HH:mm:ss")); }

// One scan of the local network into `cart`'s display list.
QCoro::Task<> scanOnce(MenuListController* cart)
{
    auto scanner = std::make_unique<kds::KdsScan>(*cart);
    co_await scanner->getLocalIP();
}

// The reason's label, or the stored code when it is no known reason, or "".
QString reasonText(const KdsLogEntry& e)
{
    if (const auto reason = e.reason())
        return cartport::labelOf(*reason);
    return e.errorCode.value_or(QString());
}

}  // namespace

QString kdsSuccessRate(const KdsDeviceStats& stats)
{
    const auto rate = stats.successRate();
    return rate ? money::fixed(*rate * 100.0, 1, money::Rounding::decimal) + QLatin1Char('%') : QStringLiteral("—");
}

KdsDevicesTab::KdsDevicesTab(kds::KdsHealth& health, kdslog::KdsSendLog log, QWidget* parent)
    : QWidget(parent), log_(std::move(log)), health_(health)
{
    setObjectName(QStringLiteral("kds-devices-tab"));
    scan = [cart = &health.cart()] { return scanOnce(cart); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    auto* toolbar = new QHBoxLayout;
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("kds-count"));
    count_->setWordWrap(true);
    count_->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
    toolbar->addWidget(count_, 1);
    scanButton_ = new QPushButton;
    scanButton_->setObjectName(QStringLiteral("kds-scan"));
    scanButton_->setMinimumHeight(44);
    scanButton_->setFlat(true);
    scanButton_->setStyleSheet(QStringLiteral("QPushButton { color: #263238; font-weight: 600; font-size: 14px; padding: 0 10px; }"));
    scanButton_->setIconSize(QSize(18, 18));
    // While a scan runs, a small spinner stands before "Scanning…" in place of the search icon.
    auto* scanSpinner = new BusySpinner(QColor(0x26, 0x32, 0x38), 2);
    scanSpinner->setObjectName(QStringLiteral("kds-scan-spinner"));
    scanSpinner->setFixedSize(18, 18);
    scanSpinner->hide();
    toolbar->addWidget(scanSpinner, 0, Qt::AlignVCenter);
    connect(scanButton_, &QPushButton::clicked, this, [this] { auto s = scanNow(); Q_UNUSED(s); });
    toolbar->addWidget(scanButton_);
    column->addLayout(toolbar);

    header_ = logs::columnTitles(QStringLiteral("kds-devices-header"), kDeviceColumns, {.text = QColor(0xEC, 0xEF, 0xF1), .spacing = -1});
    column->addWidget(header_);
    auto* scroll = verticalScrollArea();
    auto* body = new QWidget;
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: grey; font-size: 15px;"));
    column->addWidget(empty_, 1);

    health_.cart().kdsDevices.listen(this, [this](const auto&) {
        rebuild();
        auto r = refresh();
        Q_UNUSED(r);
    });
    health_.results.listen(this, [this](const auto&) { rebuild(); });
    health_.lastCheckedAt.listen(this, [this](const auto&) { showToolbar(); });
    health_.beginWatching();
    rebuild();
    QPointer<KdsDevicesTab> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            auto r = self->refresh();
            Q_UNUSED(r);
        }
    });
}

KdsDevicesTab::~KdsDevicesTab()
{
    *alive_ = false;
    health_.endWatching();
}

QCoro::Task<> KdsDevicesTab::refresh()
{
    if (refreshing_)
        co_return;
    const QStringList devices = health_.devices();
    const std::shared_ptr<bool> alive = alive_;
    refreshing_ = true;
    // The probe run and every display's counts run at once; each display's counts show as they
    // arrive, and the first failure is passed on once all have ended.
    std::vector<QCoro::Task<>> runs;
    runs.reserve(devices.size() + 1);
    runs.push_back(health_.checkAll());
    for (const QString& ip : devices)
        runs.push_back(loadStats(log_, ip, alive));  // a copy of the log: the read may outlive the owner
    std::exception_ptr failure;
    for (auto& run : runs) {
        try {
            co_await std::move(run);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (*alive)
        refreshing_ = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> KdsDevicesTab::loadStats(kdslog::KdsSendLog log, QString ip, std::shared_ptr<bool> alive)
{
    KdsDeviceStats stats = co_await log.statsFor(ip);
    if (!*alive)
        co_return;
    stats_[ip] = std::move(stats);
    rebuild();
}

QCoro::Task<> KdsDevicesTab::scanNow()
{
    if (scanning_)
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    scanning_ = true;
    rebuild();
    try {
        co_await scan();
    } catch (...) {
        if (*alive) {
            scanning_ = false;
            rebuild();
        }
        throw;
    }
    if (!*alive)
        co_return;
    scanning_ = false;
    rebuild();
    co_await refresh();
}

QString KdsDevicesTab::toolbarText() const { return count_->text(); }
QString KdsDevicesTab::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

void KdsDevicesTab::showToolbar()
{
    QString text = QStringLiteral("%1 KDS found").arg(health_.devices().size());
    if (const auto checked = health_.lastCheckedAt.get())
        text += QStringLiteral(" · Last checked ") + shortTime(*checked);
    count_->setText(text);
    scanButton_->setText(scanning_ ? QStringLiteral("Scanning…") : QStringLiteral("Scan now"));
    scanButton_->setIcon(scanning_ ? QIcon() : QIcon(assets::tinted(assets::icon("search"), QSize(18, 18), QColor(0x26, 0x32, 0x38))));
    if (auto* spinner = findChild<BusySpinner*>(QStringLiteral("kds-scan-spinner")))
        spinner->setVisible(scanning_);
    scanButton_->setEnabled(!scanning_);
}

QWidget* KdsDevicesTab::row(const QString& ip)
{
    auto* box = new QPushButton;
    box->setObjectName(QStringLiteral("kds-device-") + ip);
    box->setFlat(true);
    box->setMinimumHeight(std::max(52, window()->height() * 6 / 100));
    box->setStyleSheet(QStringLiteral("QPushButton { background: #FAFAFA; border: 1px solid #E0E0E0; border-radius: 6px; text-align: left; }"));
    const kds::KdsReachability reach = kds::reachabilityOf(ip, health_.results.get());
    const auto found = stats_.find(ip);
    const KdsDeviceStats* stats = found == stats_.end() ? nullptr : &found->second;
    const qint64 sent = stats ? stats->sentCount : 0;
    const qint64 failed = stats ? stats->failedCount : 0;
    QPointer<KdsDevicesTab> self(this);
    connect(box, &QPushButton::clicked, this, [self, ip] {
        if (!self)
            return;
        auto shown = showKdsDeviceDetailDialog(self, self->health_.lastCheckedAt.get(), ip,
                                               kds::reachabilityOf(ip, self->health_.results.get()), self->log_);
        Q_UNUSED(shown);
    });
    if (logs::laidOutForPhone(this)) {
        // A phone has no room for five columns: each display is a card of two lines.
        QVBoxLayout* card = logs::rowCard(box);
        auto* top = new QHBoxLayout;
        top->addWidget(logs::elidedLabel(ip, kKdsDark, true, Qt::AlignLeft), 1);
        top->addWidget(new kds::KdsDeviceStatusIndicator(reach), 0);
        card->addLayout(top);
        auto* bottom = new QHBoxLayout;
        if (stats && stats->lastEntry) {
            bottom->addWidget(new logs::KdsLogStatusBadge(stats->lastEntry->status), 0);
            bottom->addWidget(logs::elidedLabel(shortTime(stats->lastEntry->createdAtMs), logs::LogColours::grey(), false, Qt::AlignLeft), 1);
        } else {
            bottom->addWidget(logs::elidedLabel(QStringLiteral("No send yet"), logs::LogColours::grey(), false, Qt::AlignLeft), 1);
        }
        bottom->addWidget(logs::elidedLabel(QStringLiteral("Sent %1 · Failed %2").arg(sent).arg(failed), failed > 0 ? kFailureRed : kKdsDark, true,
                                            Qt::AlignRight),
                          0);
        card->addLayout(bottom);
        return box;
    }
    QHBoxLayout* line = logs::rowColumns(box);
    line->addWidget(logs::elidedLabel(ip, kKdsDark, true), kDeviceColumns[0].width);
    if (stats && stats->lastEntry) {
        auto* last = new QWidget;
        auto* lv = new QVBoxLayout(last);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->setSpacing(0);
        lv->addWidget(new logs::KdsLogStatusBadge(stats->lastEntry->status));
        QLabel* when = logs::elidedLabel(shortTime(stats->lastEntry->createdAtMs), logs::LogColours::grey());
        QFont f = when->font();
        f.setPixelSize(11);
        when->setFont(f);
        lv->addWidget(when);
        line->addWidget(last, kDeviceColumns[1].width);
    } else {
        line->addWidget(logs::elidedLabel(QStringLiteral("—"), kKdsDark), kDeviceColumns[1].width);
    }
    line->addWidget(logs::elidedLabel(QString::number(sent), kKdsDark, true), kDeviceColumns[2].width);
    line->addWidget(logs::elidedLabel(QString::number(failed), failed > 0 ? kFailureRed : kKdsDark, true), kDeviceColumns[3].width);
    auto* status = new QHBoxLayout;
    status->addWidget(new kds::KdsDeviceStatusIndicator(reach), 0, Qt::AlignCenter);
    line->addLayout(status, kDeviceColumns[4].width);
    return box;
}

void KdsDevicesTab::rebuild()
{
    showToolbar();
    const QStringList devices = health_.devices();
    while (list_->count() > 0) {
        QLayoutItem* item = list_->takeAt(0);
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    empty_->setText(scanning_ ? QStringLiteral("Scanning…") : QStringLiteral("No KDS found."));
    empty_->setVisible(devices.isEmpty());
    header_->setVisible(!devices.isEmpty() && !logs::laidOutForPhone(this));
    list_->parentWidget()->parentWidget()->parentWidget()->setVisible(!devices.isEmpty());
    for (const QString& ip : devices)
        list_->addWidget(row(ip));
    list_->addStretch(1);
}

void KdsDevicesTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (layout_.changed(this))
        rebuild();
}

QList<QWidget*> KdsDevicesTab::rows() const
{
    QList<QWidget*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget(); w && w->objectName().startsWith(QLatin1String("kds-device-")))
            out << w;
    return out;
}

// ---- the device dialog ----

namespace {

class KdsDeviceDetailPanel : public QWidget {
public:
    KdsDeviceDetailPanel(std::optional<qint64> checkedAt, QString ip, kds::KdsReachability reachability, kdslog::KdsSendLog log,
                         std::function<void()> close)
        : ip_(std::move(ip)), reachability_(reachability), checkedAt_(checkedAt)
    {
        setObjectName(QStringLiteral("kds-device-detail"));
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("QWidget#kds-device-detail, QWidget#kds-device-detail QScrollArea, QWidget#kds-device-detail QScrollArea > QWidget > QWidget { background: white; }"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addWidget(logs::detailHeader(QStringLiteral("KDS · ") + ip_, std::move(close)));
        body_ = new QVBoxLayout;
        outer->addLayout(body_, 1);
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("loading"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(64, 6);
        body_->addWidget(spinner, 0, Qt::AlignCenter);
        auto started = load(std::move(log));
        Q_UNUSED(started);
    }
    ~KdsDeviceDetailPanel() override { *alive_ = false; }

private:
    QCoro::Task<> load(kdslog::KdsSendLog log)
    {
        const std::shared_ptr<bool> alive = alive_;
        std::optional<KdsDeviceStats> stats;
        std::vector<KdsLogEntry> failures;
        try {
            kdslog::KdsLogFilter filter;
            filter.status = kdslog::KdsLogStatusFilter::failed;
            filter.kdsIp = ip_;
            auto counts = log.statsFor(ip_);
            auto page = log.page(filter, 10);
            stats = co_await std::move(counts);
            failures = (co_await std::move(page)).entries;
        } catch (const std::exception&) {
            stats.reset();
            failures.clear();
        }
        if (!*alive)
            co_return;
        fill(stats, failures);
    }

    void fill(const std::optional<KdsDeviceStats>& stats, const std::vector<KdsLogEntry>& failures)
    {
        while (body_->count() > 0) {
            QLayoutItem* item = body_->takeAt(0);
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        const bool phone = logs::laidOutForPhone(this);
        auto* panes = new QWidget;
        panes->setObjectName(QStringLiteral("kds-device-panes"));
        QBoxLayout* split = phone ? static_cast<QBoxLayout*>(new QVBoxLayout(panes)) : new QHBoxLayout(panes);
        split->setContentsMargins(0, 0, 0, 0);
        auto* left = new QWidget;
        auto* lv = new QVBoxLayout(left);
        lv->setContentsMargins(18, 12, 18, 12);
        lv->setSpacing(6);
        printlog::DetailRows rows(lv, 4, 6);
        rows.section(QStringLiteral("Current Status"));
        rows.row(QStringLiteral("Status"), new kds::KdsDeviceStatusIndicator(reachability_));
        rows.row(QStringLiteral("KDS IP"), ip_);
        rows.row(QStringLiteral("Port"), QString::number(kds::KdsScan::port));
        rows.row(QStringLiteral("Last checked"), checkedAt_ ? logs::logTime(*checkedAt_) : QStringLiteral("—"));
        rows.row(QStringLiteral("Last sent"), stats && stats->lastSuccessAtMs ? logs::logTime(*stats->lastSuccessAtMs) : QStringLiteral("—"));
        if (stats && stats->lastEntry && stats->lastEntry->status == QLatin1String("FAILED"))
            rows.row(QStringLiteral("Last Error"), reasonText(*stats->lastEntry), kFailureRed);
        lv->addSpacing(20);
        const KdsDeviceStats none;
        const KdsDeviceStats& s = stats ? *stats : none;
        rows.section(QStringLiteral("Statistics"));
        rows.row(QStringLiteral("Total"), QString::number(s.sentCount + s.failedCount));
        rows.row(QStringLiteral("Sent"), QString::number(s.sentCount));
        rows.row(QStringLiteral("Failed"), QString::number(s.failedCount), s.failedCount > 0 ? std::optional<QColor>(kFailureRed) : std::nullopt);
        rows.row(QStringLiteral("Success Rate"), kdsSuccessRate(s));
        lv->addStretch(1);
        auto* leftScroll = verticalScrollArea();
        leftScroll->setWidget(left);
        split->addWidget(leftScroll, 5);
        auto* divider = new QFrame;
        divider->setFrameShape(phone ? QFrame::HLine : QFrame::VLine);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        split->addWidget(divider);
        auto* right = new QWidget;
        auto* rv = new QVBoxLayout(right);
        rv->setContentsMargins(18, 12, 18, 12);
        auto* title = new QLabel(QStringLiteral("Recent Failures"));
        title->setStyleSheet(QStringLiteral("color: #212121; font-weight: 700; font-size: 16px;"));
        rv->addWidget(title);
        if (failures.empty()) {
            auto* nothing = new QLabel(QStringLiteral("No failures recorded."));
            nothing->setObjectName(QStringLiteral("no-failures"));
            nothing->setAlignment(Qt::AlignCenter);
            nothing->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
            rv->addWidget(nothing, 1);
        } else {
            auto* listBody = new QWidget;
            auto* list = new QVBoxLayout(listBody);
            list->setContentsMargins(0, 0, 0, 0);
            list->setSpacing(0);
            for (const KdsLogEntry& e : failures) {
                auto* tile = new QPushButton;
                tile->setObjectName(QStringLiteral("kds-failure-") + e.logId);
                tile->setFlat(true);
                tile->setMinimumHeight(52);
                tile->setStyleSheet(QStringLiteral("QPushButton { border: none; border-bottom: 1px solid #E0E0E0; text-align: left; }"));
                auto* tv = new QVBoxLayout(tile);
                tv->setContentsMargins(4, 4, 4, 4);
                tv->setSpacing(2);
                QLabel* when = logs::elidedLabel(logs::logTime(e.createdAtMs), logs::LogColours::grey(), false, Qt::AlignLeft);
                tv->addWidget(when);
                QStringList parts{reasonText(e)};
                if (e.posOrderId)
                    parts << *e.posOrderId;
                if (const auto action = e.action())
                    parts << cartport::labelOf(*action);
                tv->addWidget(logs::elidedLabel(parts.join(QStringLiteral(" · ")), kFailureRed, true, Qt::AlignLeft));
                QPointer<KdsDeviceDetailPanel> self(this);
                connect(tile, &QPushButton::clicked, this, [self, e] {
                    if (self) {
                        auto shown = logs::showKdsLogDetailDialog(self, e);
                        Q_UNUSED(shown);
                    }
                });
                list->addWidget(tile);
            }
            list->addStretch(1);
            auto* scroll = verticalScrollArea();
            scroll->setWidget(listBody);
            rv->addWidget(scroll, 1);
        }
        split->addWidget(right, 4);
        body_->addWidget(panes, 1);
    }

    QString ip_;
    kds::KdsReachability reachability_;
    std::optional<qint64> checkedAt_;
    QVBoxLayout* body_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

QCoro::Task<> showKdsDeviceDetailDialog(QWidget* context, std::optional<qint64> lastCheckedAt, QString ip,
                                        kds::KdsReachability reachability, kdslog::KdsSendLog log)
{
    if (!context)
        co_return;
    QPointer<DialogRoute> route;
    auto* panel = new KdsDeviceDetailPanel(lastCheckedAt, std::move(ip), reachability, std::move(log), [&route] {
        if (route)
            route->dismiss();
    });
    panel->setFixedSize(logs::logDialogSize(context->window(), 70));
    DialogRoute::Options options;
    options.insetHorizontal = 12;
    route = DialogRoute::open(context, panel, options);
    co_await DialogRoute::answer(route);
}

}  // namespace tabrune::printers
