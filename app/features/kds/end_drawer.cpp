#include "features/kds/end_drawer.h"
#include "shared/ui/scroll_area.h"

#include "features/kds/kds_order_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::kds {

namespace {

constexpr QRgb kPanel = 0xFF1E2A30;
constexpr QRgb kBumped = 0xFF2E7D32;
constexpr QRgb kWaiting = 0xFF9E9E9E;
constexpr QRgb kDelete = 0xFFE53935;
constexpr int kTitleChars = 20;

QLabel* text(const QString& value, int px, QRgb color)
{
    auto* l = new QLabel(value);
    QFont f;
    f.setPixelSize(px);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(color).name(QColor::HexArgb)));
    return l;
}

QLabel* mark(bool bumped)
{
    auto* l = new QLabel;
    l->setObjectName(bumped ? QStringLiteral("end-drawer-bumped") : QStringLiteral("end-drawer-waiting"));
    l->setPixmap(assets::tinted(assets::icon(bumped ? "check_circle" : "circle"), QSize(26, 26),
                                QColor::fromRgba(bumped ? kBumped : kWaiting)));
    l->setFixedSize(28, 28);
    return l;
}

// A card a tap anywhere on opens; its delete icon is a button of its own.
class OrderCard : public QWidget {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(rect(), 10, 10);
    }
};

}  // namespace

QString endDrawerItemTitle(const std::optional<QString>& title)
{
    if (!title || title->isEmpty())
        return QStringLiteral("Unknown Item");
    if (title->size() > kTitleChars)
        return title->left(kTitleChars) + QStringLiteral("...");
    return *title;
}

EndDrawer::EndDrawer(KdsOrderController& controller, std::function<void(QString)> showOrderItems, QWidget* parent)
    : SideSheet(Side::right, kPanelMaxWidth, kPanel, parent), controller_(controller), showOrderItems_(std::move(showOrderItems))
{
    setObjectName(QStringLiteral("order-status-drawer"));
    panel()->setObjectName(QStringLiteral("end-drawer-panel"));
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(12);
    auto* heading = text(QStringLiteral("ORDER STATUS"), 22, 0xFFFFFFFF);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);

    auto* scroll = verticalScrollArea();
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget;
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    controller_.orderLines.listen(this, [this](const auto&) { build(); });
    build();
}

void EndDrawer::build()
{
    // The old cards leave the panel now and are deleted once the tap that changed the lists is over.
    const auto old = list_->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : old) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    while (QLayoutItem* item = list_->takeAt(0))
        delete item;
    const auto& lines = controller_.orderLines.get();
    if (lines.empty()) {
        list_->addStretch(1);
        auto* none = text(QStringLiteral("No orders yet"), 20, 0xFFFFFFFF);
        none->setObjectName(QStringLiteral("end-drawer-empty"));
        none->setAlignment(Qt::AlignCenter);
        list_->addWidget(none);
        list_->addStretch(1);
        return;
    }
    const auto& tokens = controller_.orderTokens.get();
    const auto& posIds = controller_.orderPosIds.get();
    auto* cards = new QVBoxLayout;
    cards->setContentsMargins(12, 0, 12, 0);
    cards->setSpacing(10);
    for (const auto& [orderId, received] : lines) {
        auto* card = new OrderCard;
        card->setObjectName(QStringLiteral("end-drawer-card"));
        card->setCursor(Qt::PointingHandCursor);
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(14, 12, 10, 12);
        v->setSpacing(0);
        auto* top = new QHBoxLayout;
        auto* ids = new QVBoxLayout;
        ids->setSpacing(2);
        auto* idLabel = text(QStringLiteral("Order ID: ") + orderId, 20, AppColor::darkText);
        idLabel->setWordWrap(true);
        idLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        ids->addWidget(idLabel);
        if (const auto token = tokens.find(orderId); token != tokens.end() && !token->second.isEmpty()) {
            auto* t = text(QStringLiteral("Token: ") + token->second, 18, AppColor::mainColor().rgba());
            t->setObjectName(QStringLiteral("end-drawer-token"));
            ids->addWidget(t);
        }
        top->addLayout(ids, 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("end-drawer-delete"));
        remove->setAccessibleName(QStringLiteral("Delete order ") + orderId);
        remove->setIcon(QIcon(assets::tinted(assets::icon("delete"), QSize(30, 30), QColor::fromRgba(kDelete))));
        remove->setIconSize(QSize(30, 30));
        remove->setFixedSize(48, 48);
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        const QString id = orderId;
        connect(remove, &QToolButton::clicked, this, [this, id] { controller_.deleteOrder(id); });
        top->addWidget(remove, 0, Qt::AlignTop);
        v->addLayout(top);
        v->addSpacing(8);
        for (const auto& line : received) {
            auto* row = new QHBoxLayout;
            auto* title = text(endDrawerItemTitle(line.title), 16, AppColor::darkText);
            title->setObjectName(QStringLiteral("end-drawer-item"));
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(title, 1);
            row->addWidget(mark(line.bumped.value_or(false)));
            v->addLayout(row);
        }
        const auto pos = posIds.find(orderId);
        const QString localOrderId = pos != posIds.end() ? pos->second : QString();
        card->onTap = [this, localOrderId] {
            if (showOrderItems_)
                showOrderItems_(localOrderId);
        };
        cards->addWidget(card);
    }
    cards->addStretch(1);
    list_->addLayout(cards, 1);

    FilledButton::Style style;
    style.fill = QColor::fromRgba(kDelete);
    style.textSize = 16;
    style.bold = true;
    auto* all = new FilledButton(QStringLiteral("DELETE ALL ORDERS"), style);
    all->setObjectName(QStringLiteral("end-drawer-delete-all"));
    all->setMinimumHeight(52);
    connect(all, &QAbstractButton::clicked, this, [this] { controller_.clearAllOrders(); });
    auto* margin = new QHBoxLayout;
    margin->setContentsMargins(14, 14, 14, 14);
    margin->addWidget(all);
    list_->addLayout(margin);
}

EndDrawer* openEndDrawer(QWidget* context, KdsOrderController& controller, std::function<void(QString)> showOrderItems)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    if (EndDrawer* open = openSheetOf<EndDrawer>(context))
        return open;
    auto* drawer = new EndDrawer(controller, std::move(showOrderItems), window);
    showSheet(drawer);
    return drawer;
}

}  // namespace tabrune::kds
