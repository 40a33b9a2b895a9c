#include "features/kds/kds_widgets.h"

#include "features/kds/kds_order_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/layouts.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace tabrune::kds {

namespace {

QFont sized(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QLabel* label(const QString& text, int px, const QColor& color, bool bold = false)
{
    auto* l = new QLabel(text);
    l->setFont(sized(px, bold));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

FilledButton* button(const QString& text, const QColor& fill, std::function<void()> onTap)
{
    FilledButton::Style style;
    style.fill = fill;
    style.textSize = 15;
    style.bold = true;
    auto* b = new FilledButton(text, style);
    b->setMinimumSize(96, 48);
    QObject::connect(b, &QAbstractButton::clicked, b, std::move(onTap));
    return b;
}

}  // namespace

QString reachabilitySymbol(KdsReachability r)
{
    switch (r) {
    case KdsReachability::checking: return QStringLiteral("⚪");
    case KdsReachability::reachable: return QStringLiteral("🟢");
    case KdsReachability::unreachable: return QStringLiteral("🔴");
    }
    return {};
}

QString reachabilityLabel(KdsReachability r)
{
    switch (r) {
    case KdsReachability::checking: return QStringLiteral("Checking…");
    case KdsReachability::reachable: return QStringLiteral("Reachable");
    case KdsReachability::unreachable: return QStringLiteral("Not reachable");
    }
    return {};
}

QColor reachabilityColor(KdsReachability r)
{
    switch (r) {
    case KdsReachability::checking: return QColor::fromRgba(0xFF757575);
    case KdsReachability::reachable: return QColor::fromRgba(0xFF2E7D32);
    case KdsReachability::unreachable: return QColor::fromRgba(0xFFC62828);
    }
    return {};
}

KdsReachability reachabilityOf(const QString& address, const std::map<QString, KdsCheck>& results)
{
    const auto it = results.find(address);
    if (it == results.end())
        return KdsReachability::checking;
    return it->second.isReachable ? KdsReachability::reachable : KdsReachability::unreachable;
}

// ---- one display's reachability ------------------------------------------------------------

namespace {

// The state's round symbol, painted: colour emoji are not on every till.
class StatusDot : public QWidget {
public:
    StatusDot() { setFixedSize(16, 16); }
    void setReachability(KdsReachability r)
    {
        r_ = r;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (r_ == KdsReachability::checking) {
            p.setPen(QPen(reachabilityColor(r_), 1.5));
            p.setBrush(Qt::white);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(reachabilityColor(r_));
        }
        p.drawEllipse(box);
    }

private:
    KdsReachability r_ = KdsReachability::checking;
};

}  // namespace

KdsDeviceStatusIndicator::KdsDeviceStatusIndicator(KdsReachability reachability, QWidget* parent)
    : QWidget(parent), reachability_(reachability), symbol_(nullptr), label_(new QLabel)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* dot = new StatusDot;
    dot_ = dot;
    label_->setFont(sized(14, true));
    label_->setMinimumWidth(24);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(label_, 1);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setReachability(reachability);
}

void KdsDeviceStatusIndicator::setReachability(KdsReachability reachability)
{
    reachability_ = reachability;
    static_cast<StatusDot*>(dot_)->setReachability(reachability);
    label_->setAccessibleName(reachabilitySymbol(reachability) + QLatin1Char(' ') + reachabilityLabel(reachability));
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(reachabilityColor(reachability).name()));
    elide();
    updateGeometry();
}

QSize KdsDeviceStatusIndicator::sizeHint() const
{
    // Only the room it needs: the dot, the gap and the whole label.
    const int text = QFontMetrics(label_->font()).horizontalAdvance(reachabilityLabel(reachability_)) + 4;
    return {16 + 6 + text, std::max(24, QFontMetrics(label_->font()).height() + 4)};
}

QString KdsDeviceStatusIndicator::labelText() const
{
    return label_->text();
}

void KdsDeviceStatusIndicator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elide();
}

void KdsDeviceStatusIndicator::elide()
{
    // One line, cut with an ellipsis when the place is narrower than the label.
    const QString full = reachabilityLabel(reachability_);
    const int own = width() - 16 - 6;
    const int room = own > 0 && testAttribute(Qt::WA_Resized) ? own : QFontMetrics(label_->font()).horizontalAdvance(full) + 4;
    label_->setText(QFontMetrics(label_->font()).elidedText(full, Qt::ElideRight, room));
}

// ---- the known displays ---------------------------------------------------------------------

KdsDevicesStatusPanel::KdsDevicesStatusPanel(KdsHealth& health, QWidget* parent)
    : QWidget(parent), health_(health), rows_(new QVBoxLayout), footer_(nullptr)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("Kitchen displays"), 20, QColor::fromRgba(AppColor::darkText), true), 1);
    head->addWidget(button(QStringLiteral("Check now"), AppColor::mainColor(), [this] { health_.refresh(); }));
    column->addLayout(head);
    rows_->setSpacing(4);
    column->addLayout(rows_);
    footer_ = label(QString(), 14, QColor::fromRgba(0xFF757575));
    column->addWidget(footer_);
    column->addStretch(1);
    health_.results.listen(this, [this](const auto&) { rebuild(); });
    health_.isChecking.listen(this, [this](bool) { rebuild(); });
    rebuild();
}

KdsDevicesStatusPanel::~KdsDevicesStatusPanel()
{
    if (watching_)
        health_.endWatching();
}

void KdsDevicesStatusPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!watching_) {
        watching_ = true;
        health_.beginWatching();
    }
}

void KdsDevicesStatusPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (watching_) {
        watching_ = false;
        health_.endWatching();
    }
}

void KdsDevicesStatusPanel::rebuild()
{
    clearLayout(rows_);
    const QStringList devices = health_.devices();
    const auto& results = health_.results.get();
    if (devices.isEmpty())
        rows_->addWidget(label(QStringLiteral("No kitchen display found on this network"), 16, QColor::fromRgba(AppColor::fieldHint)));
    for (const QString& address : devices) {
        auto* row = new QWidget;
        row->setMinimumHeight(48);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(label(address, 16, QColor::fromRgba(AppColor::darkText)), 1);
        const KdsReachability r = reachabilityOf(address, results);
        if (r == KdsReachability::reachable) {
            if (const auto latency = results.at(address).latencyMs)
                line->addWidget(label(QStringLiteral("%1 ms").arg(*latency), 14, QColor::fromRgba(0xFF757575)));
        }
        line->addWidget(new KdsDeviceStatusIndicator(r));
        rows_->addWidget(row);
    }
    QString footer;
    if (health_.isChecking.get())
        footer = QStringLiteral("Checking…");
    else if (const auto at = health_.lastCheckedAt.get())
        footer = QStringLiteral("Last checked ") + QDateTime::fromMSecsSinceEpoch(*at).toString(QStringLiteral("dd MMM yyyy, HH:mm:ss"));
    footer_->setText(footer);
}

// ---- the header's count -----------------------------------------------------------------------

KdsOrdersCountBadge::KdsOrdersCountBadge(KdsOrderController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), label_(label(QString(), 14, Qt::white, true))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumSize(48, 32);
    label_->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 16px; padding: 0 10px;")
                              .arg(AppColor::mainColor().name()));
    row->addWidget(label_);
    controller_.orderLines.listen(this, [this](const auto&) { update(); });
    update();
}

QString KdsOrdersCountBadge::text() const
{
    return label_->text();
}

void KdsOrdersCountBadge::update()
{
    const int n = controller_.orderCount();
    label_->setText(QStringLiteral("KDS %1").arg(n));
    setVisible(n > 0);
}

}  // namespace tabrune::kds
