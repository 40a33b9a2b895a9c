#include "features/home/home_screen.h"

#include "features/customer/customer_dialog.h"

#include "core/di/container.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/delivery_provider_repository.h"
#include "features/auth/device_screen.h"
#include "features/access/drawer_access.h"
#include "features/home/delivery_provider_dialog.h"
#include "features/home/home_cells.h"
#include "features/order_entry/order_delete_dialog.h"
#include "features/till_sync/pos_receiver.h"
#include "features/tables/order_update_receiver.h"
#include "features/menu/menu_list_controller.h"
#include "features/sync/delivery_provider_sync.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QContextMenuEvent>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tabrune {

using tables::FloorDetailBean;
using tables::FloorTableList;

HomeHooks& homeHooks()
{
    static HomeHooks hooks;
    return hooks;
}

namespace {

constexpr QRgb kOccupied = 0xFF00B877;
constexpr QRgb kLabel = 0xFF1F1F39;

QPushButton* flatButton(const QString& text, QWidget* parent, const QString& style)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(style);
    return b;
}

QString headerButtonStyle()
{
    return QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 8px; "
                          "font-weight: bold; font-size: 14px; padding: 4px 12px; }"
                          "QPushButton:pressed { background: #EEEEEE; }")
        .arg(AppColor::css(AppColor::mainColor()));
}

QString mainButtonStyle()
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                          "font-weight: bold; font-size: 16px; padding: 8px 16px; }")
        .arg(AppColor::css(AppColor::mainColor()));
}

QString greyButtonStyle()
{
    return QStringLiteral("QPushButton { background: #757575; color: white; border: none; border-radius: 8px; "
                          "font-weight: bold; font-size: 16px; padding: 8px 12px; }");
}

QString chipStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px; "
                                     "font-weight: bold; font-size: 16px; padding: 6px 16px; }")
                          .arg(AppColor::css(AppColor::mainColor()))
                    : QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #212121; "
                                     "border-radius: 16px; font-weight: bold; font-size: 16px; padding: 6px 16px; }");
}

QString text(const OrderRow& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

QString newOrderId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

RowMaps toRowMaps(const DbRows& rows)
{
    RowMaps maps;
    for (const DbRow& row : rows) {
        QVariantMap map;
        for (const auto& [name, value] : row.cells())
            map.insert(name, value.toVariant());
        maps.push_back(map);
    }
    return maps;
}

struct ChipLook {
    QString label;
    QColor background;
    QColor foreground;
};

ChipLook chipLook(const CustomerRequest& r, const QList<CustomerRequestType>& kinds)
{
    QString label;
    for (const CustomerRequestType& t : kinds)
        if (t.key == r.requestType && !t.label.isEmpty())
            label = t.label;
    if (r.requestType == QLatin1String("CleanTable"))
        return {label.isEmpty() ? QStringLiteral("Clean Table") : label, QColor::fromRgba(0xFFA7F0D2),
                QColor::fromRgba(0xFF0F3D2E)};
    if (r.requestType == QLatin1String("CallCaptain"))
        return {label.isEmpty() ? QStringLiteral("Call Captain") : label, QColor::fromRgba(0xFFFFF0B3),
                QColor::fromRgba(0xFFB45309)};
    if (label.isEmpty())
        label = r.requestTypeLabel.isEmpty() ? r.requestType : r.requestTypeLabel;
    return {label, QColor::fromRgba(0xFFE5E7EB), QColor::fromRgba(0xFF374151)};
}

// The header's bell: drawn, so that it needs no icon font.
class BellButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double size = std::min(width(), height()) * 0.62;
        const double cx = width() / 2.0;
        const double cy = height() / 2.0 + (isDown() ? 1 : 0);
        QPainterPath body;
        body.moveTo(cx - 0.34 * size, cy + 0.22 * size);
        body.lineTo(cx - 0.28 * size, cy - 0.04 * size);
        body.cubicTo(cx - 0.28 * size, cy - 0.42 * size, cx + 0.28 * size, cy - 0.42 * size, cx + 0.28 * size, cy - 0.04 * size);
        body.lineTo(cx + 0.34 * size, cy + 0.22 * size);
        body.closeSubpath();
        body.addRoundedRect(QRectF(cx - 0.42 * size, cy + 0.19 * size, 0.84 * size, 0.1 * size), 0.04 * size, 0.04 * size);
        body.addEllipse(QPointF(cx, cy + 0.38 * size), 0.08 * size, 0.08 * size);
        body.addEllipse(QPointF(cx, cy - 0.4 * size), 0.06 * size, 0.06 * size);
        p.fillPath(body, Qt::white);
    }
};

}  // namespace

// ---------------------------------------------------------------- table tile

TableTile::TableTile(FloorTableList table, bool phone, QWidget* parent)
    : QAbstractButton(parent), table_(std::move(table)), phone_(phone)
{
    square_ = table_.tableType.value_or(QString()) == QLatin1String("SquareTable");
    setObjectName(QStringLiteral("tableTile"));
    const QString number = table_.tableNumber.value_or(QString());
    setText(number);
    setAccessibleName(QStringLiteral("Table %1").arg(number));
    setAccessibleDescription(table_.isCheck ? QStringLiteral("Occupied") : QStringLiteral("Free"));
    setToolTip(number);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(600);
    connect(&pressTimer_, &QTimer::timeout, this, [this] {
        longFired_ = true;
        Q_EMIT longPressed(mapToGlobal(pressPos_));
    });
}

void TableTile::setRequests(const QList<CustomerRequest>& requests)
{
    requests_ = requests;
    update();
}

QSize TableTile::sizeHint() const { return {120, 120}; }

void TableTile::mousePressEvent(QMouseEvent* event)
{
    longFired_ = false;
    pressPos_ = event->position().toPoint();
    if (!phone_)
        pressTimer_.start();
    QAbstractButton::mousePressEvent(event);
}

void TableTile::mouseReleaseEvent(QMouseEvent* event)
{
    pressTimer_.stop();
    if (longFired_) {
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void TableTile::contextMenuEvent(QContextMenuEvent* event)
{
    if (phone_)
        return;
    Q_EMIT longPressed(event->globalPos());
}

void TableTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool busy = table_.isCheck;
    const QColor border = busy ? QColor::fromRgba(kOccupied) : QColor(Qt::black);
    QPainterPath shape;
    if (square_)
        shape.addRoundedRect(r, 10, 10);
    else
        shape.addEllipse(r);
    p.fillPath(shape, isDown() ? QColor(0xF2F2F2) : QColor(Qt::white));
    p.setPen(QPen(border, busy ? 3 : 1));
    p.drawPath(shape);
    if (busy) {
        // The thick top edge of an occupied table.
        p.save();
        p.setClipPath(shape);
        const double band = square_ ? std::min(20.0, r.height() / 4) : std::min(10.0, r.height() / 6);
        const double top = square_ ? r.top() : r.top() + r.height() * 0.05;
        p.fillRect(QRectF(r.left(), r.top(), r.width(), top - r.top() + band), border);
        p.restore();
    }
    QFont f = font();
    f.setBold(true);
    int size = phone_ ? (square_ ? 18 : 15) : 24;
    f.setPixelSize(size);
    const QString label = text();
    // Long labels shrink, then elide, so they stay inside the tile.
    QRectF textRect = r.adjusted(6, busy && square_ ? 20 : 6, -6, requests_.isEmpty() ? -6 : -28);
    if (!square_)
        textRect = r.adjusted(r.width() * 0.15, r.height() * 0.2, -r.width() * 0.15, -r.height() * 0.2);
    while (size > 11 && QFontMetrics(f).horizontalAdvance(label) > textRect.width()) {
        f.setPixelSize(--size);
    }
    p.setFont(f);
    p.setPen(QColor::fromRgba(kLabel));
    p.drawText(textRect, Qt::AlignCenter, QFontMetrics(f).elidedText(label, Qt::ElideRight, int(textRect.width())));

    if (requests_.isEmpty() || phone_)
        return;
    // The request chips along the tile's bottom: one per request type, labels when they fit.
    QList<CustomerRequest> shown;
    QStringList seen;
    for (const CustomerRequest& req : requests_)
        if (!seen.contains(req.requestType)) {
            seen << req.requestType;
            shown << req;
        }
    const auto kinds = CustomerRequestService::instance().types.get();
    QFont cf = font();
    cf.setPixelSize(12);
    cf.setWeight(QFont::DemiBold);
    const QFontMetrics fm(cf);
    const double stripWidth = square_ ? r.width() - 12 : r.width() * 0.65;
    double needed = 4.0 * (shown.size() - 1);
    QList<ChipLook> looks;
    for (const CustomerRequest& req : shown) {
        looks << chipLook(req, kinds);
        needed += fm.horizontalAdvance(looks.back().label) + 16;
    }
    const bool labels = needed <= stripWidth;
    const double chipW = labels ? 0 : std::min(24.0, (stripWidth - 4.0 * (shown.size() - 1)) / shown.size());
    double total = labels ? needed : chipW * shown.size() + 4.0 * (shown.size() - 1);
    double x = r.center().x() - total / 2;
    const double y = square_ ? r.bottom() - 26 : r.center().y() + r.height() * 0.18;
    p.setFont(cf);
    for (const ChipLook& look : looks) {
        const double w = labels ? fm.horizontalAdvance(look.label) + 16 : chipW;
        QPainterPath chip;
        chip.addRoundedRect(QRectF(x, y, w, 20), 10, 10);
        p.fillPath(chip, look.background);
        p.setPen(look.foreground);
        p.drawText(QRectF(x, y, w, 20), Qt::AlignCenter, labels ? look.label : look.label.left(1));
        x += w + 4;
    }
}

// ---------------------------------------------------------------- floor canvas

FloorCanvas::FloorCanvas(bool phone, QWidget* parent) : QWidget(parent), phone_(phone)
{
    setObjectName(QStringLiteral("floorCanvas"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#floorCanvas { background: #F5F5F5; }"));
}

QList<TableTile*> FloorCanvas::tiles() const
{
    QList<TableTile*> out;
    for (const auto& t : tiles_)
        if (t)
            out << t;
    return out;
}

TableTile* FloorCanvas::tileFor(const QString& tableNumber) const
{
    for (TableTile* t : tiles())
        if (t->text() == tableNumber)
            return t;
    return nullptr;
}

void FloorCanvas::setFloor(const std::optional<FloorDetailBean>& floor, const CustomerRequestService* requests)
{
    for (const auto& t : tiles_)
        if (t) {
            t->hide();  // gone from the floor at once, deleted on the next pass
            t->deleteLater();
        }
    tiles_.clear();
    if (floor) {
        for (const FloorTableList& table : floor->floorTableList) {
            if (table.tableDeleted || tables::isDefaultTable(table))
                continue;
            auto* tile = new TableTile(table, phone_, this);
            if (requests)
                tile->setRequests(requests->pendingFor(table.tableId.value_or(QString()), table.uuid.value_or(QString())));
            connect(tile, &QAbstractButton::clicked, this, [this, tile] { Q_EMIT tileTapped(tile->table()); });
            connect(tile, &TableTile::longPressed, this,
                    [this, tile](QPoint pos) { Q_EMIT tileLongPressed(tile->table(), pos); });
            tile->show();
            tiles_ << tile;
        }
    }
    relayout();
}

void FloorCanvas::setAvailableWidth(int width)
{
    available_ = width;
    relayout();
}

void FloorCanvas::relayout()
{
    // The drawn area: the tiles' extent (clamped into the 1400 by 1000 canvas) and a margin.
    double right = 0;
    double bottom = 0;
    QList<std::pair<TableTile*, QRectF>> placed;
    for (TableTile* tile : tiles()) {
        const tables::TileGeometry g = tables::tileGeometry(tile->table());
        placed << std::make_pair(tile, g.rect);
        right = std::max(right, g.rect.right());
        bottom = std::max(bottom, g.rect.bottom());
    }
    double scale = 1.0;
    if (phone_ && available_ > 0 && right + 16 > available_) {
        scale = std::max(0.4, (available_ - 8) / (right + 16));
        // Never below a touch target: the floor scrolls sideways instead.
        double smallest = 1e9;
        for (const auto& [tile, rect] : placed)
            smallest = std::min({smallest, rect.width(), rect.height()});
        if (!placed.isEmpty() && smallest * scale < 48)
            scale = std::min(1.0, 48.0 / smallest);
    }
    for (auto& [tile, rect] : placed)
        tile->setGeometry(QRectF(rect.left() * scale + 8, rect.top() * scale + 8, rect.width() * scale,
                                 rect.height() * scale)
                              .toRect());
    setMinimumSize(int((right + 16) * scale) + 8, int((bottom + 16) * scale) + 8);
    resize(minimumSize());
}

// ---------------------------------------------------------------- home screen

HomeScreen::HomeScreen(Options options, QWidget* parent)
    : QWidget(parent),
      options_(options),
      tables_(&TableController::shared()),
      menu_(&MenuListController::shared()),
      requests_(&CustomerRequestService::instance())
{
    setObjectName(options.phone ? routes::homeMobile : routes::home);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("HomeScreen, TabScreen, TabMobileScreen { background: #F5F5F5; }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildHeader();
    root->addWidget(header_);

    body_ = new QStackedWidget(this);
    // Floor view: the canvas and the floor tabs.
    auto* floorView = new QWidget(body_);
    auto* floorLayout = new QVBoxLayout(floorView);
    floorLayout->setContentsMargins(0, 0, 0, 0);
    floorLayout->setSpacing(0);
    canvasScroll_ = new QScrollArea(floorView);
    canvasScroll_->setFrameShape(QFrame::NoFrame);
    canvasScroll_->setWidgetResizable(false);
    canvas_ = new FloorCanvas(options_.phone, canvasScroll_);
    canvasScroll_->setWidget(canvas_);
    floorLayout->addWidget(canvasScroll_, 1);
    body_->addWidget(floorView);

    // List view: the order sections.
    auto* listScroll = new QScrollArea(body_);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    list_ = new QWidget(listScroll);
    list_->setObjectName(QStringLiteral("orderList"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(12, 12, 12, 12);
    listLayout_->setSpacing(12);
    listScroll->setWidget(list_);
    body_->addWidget(listScroll);
    root->addWidget(body_, 1);

    // The bottom bar, under both views: the floor tabs (floor view only) and the view toggle.
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("floorBar"));
    bottom->setStyleSheet(QStringLiteral("#floorBar { background: white; border-top: 1px solid #E0E0E0; }"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 4, 8, 4);
    auto* tabsScroll = new QScrollArea(bottom);
    tabsScroll->setFrameShape(QFrame::NoFrame);
    tabsScroll->setWidgetResizable(true);
    tabsScroll->setFixedHeight(56);
    tabsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabsScroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    floorTabs_ = new QWidget(tabsScroll);
    floorTabsLayout_ = new QHBoxLayout(floorTabs_);
    floorTabsLayout_->setContentsMargins(0, 0, 0, 0);
    floorTabsLayout_->setSpacing(10);
    tabsScroll->setWidget(floorTabs_);
    bottomLayout->addWidget(tabsScroll, 1);
    floorTabsScroll_ = tabsScroll;
    bottomBar_ = bottom;

    // The view toggle: a pill in the main colour with the halves "Tables" and "List".
    auto* toggleBar = new QFrame(bottom);
    toggleBar->setObjectName(QStringLiteral("viewToggle"));
    toggleBar->setStyleSheet(QStringLiteral("#viewToggle { background: %1; border-radius: 26px; }")
                                 .arg(AppColor::css(AppColor::mainColor())));
    auto* toggleLayout = new QHBoxLayout(toggleBar);
    toggleLayout->setContentsMargins(3, 3, 3, 3);
    toggleLayout->setSpacing(0);
    for (const bool list : {false, true}) {
        auto* half = flatButton(list ? QStringLiteral("List") : QStringLiteral("Tables"), toggleBar, QString());
        half->setObjectName(list ? QStringLiteral("toggleList") : QStringLiteral("toggleTables"));
        half->setMinimumHeight(46);
        connect(half, &QPushButton::clicked, this, [this, list] { setListView(list); });
        toggleLayout->addWidget(half);
        (list ? toggleList_ : toggleTables_) = half;
    }
    viewToggle_ = toggleBar;
    bottomLayout->addWidget(toggleBar);
    root->addWidget(bottom);

    connect(canvas_, &FloorCanvas::tileTapped, this, &HomeScreen::tableTapped);
    connect(canvas_, &FloorCanvas::tileLongPressed, this, [this](FloorTableList table, QPoint pos) {
        auto flow = showRaiseMenu(std::move(table), pos);
        Q_UNUSED(flow);
    });

    tables_->floorList.listen(this, [this](const auto&) { rebuild(); });
    tables_->selectedFloorUuid.listen(this, [this](const auto&) { rebuild(); });
    tables_->openOrders.listen(this, [this](const auto&) { rebuildList(); });
    tables_->scheduledOrders.listen(this, [this](const auto&) { rebuildList(); });
    requests_->pendingByTable.listen(this, [this](const auto&) { rebuildCanvas(); });
    menu_->restaurantDetail.listen(this, [this](const auto&) { rebuildHeaderButtons(); });
    menu_->tillName.listen(this, [this](const auto&) { rebuildHeaderButtons(); });
    tables_->orderEventFlag.listen(this, [this](const QString& value) {
        if (value == QLatin1String("true") && !refreshRunning_) {
            auto refresh = triggerEventRefresh();
            Q_UNUSED(refresh);
        }
    });
    // The LAN server hands kitchen line messages to the latest home screen.
    OrderUpdateReceiver::setHandler([](const nlohmann::ordered_json& message) {
        auto applied = OrderUpdateReceiver::processOrder(message);
        Q_UNUSED(applied);
    });
    setListView(false);
    rebuild();
}

HomeScreen::~HomeScreen()
{
    if (started_ && homeHooks().stopDayCycle)
        homeHooks().stopDayCycle();
}

void HomeScreen::buildHeader()
{
    header_ = new QFrame(this);
    header_->setObjectName(QStringLiteral("homeHeader"));
    header_->setStyleSheet(QStringLiteral("#homeHeader { background: %1; }").arg(AppColor::css(AppColor::mainColor())));
    auto* layout = new QHBoxLayout(header_);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    auto* menuButton = flatButton(QStringLiteral("☰"), header_,
                                  QStringLiteral("QPushButton { color: white; background: transparent; border: none; "
                                                 "font-size: 28px; }"));
    menuButton->setAccessibleName(QStringLiteral("Menu"));
    menuButton->setFixedSize(48, 48);
    connect(menuButton, &QPushButton::clicked, this, [this] {
        if (homeHooks().openDrawer)
            homeHooks().openDrawer(this);
    });
    layout->addWidget(menuButton);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("homeTitle"));
    title_->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
    title_->setMinimumWidth(40);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(title_, 1);
    headerButtons_ = new QHBoxLayout;
    headerButtons_->setSpacing(6);
    layout->addLayout(headerButtons_);
    auto* bell = new BellButton(header_);
    bell->setCursor(Qt::PointingHandCursor);
    bell->setFocusPolicy(Qt::NoFocus);
    bell->setObjectName(QStringLiteral("statusBell"));
    bell->setAccessibleName(QStringLiteral("Order status"));
    bell->setFixedSize(56, 56);
    connect(bell, &QPushButton::clicked, this, [this] {
        if (homeHooks().openStatusDrawer)
            homeHooks().openStatusDrawer(this);
        refreshBell();
    });
    bellBadge_ = new QLabel(bell);
    bellBadge_->setObjectName(QStringLiteral("statusBadge"));
    bellBadge_->setAlignment(Qt::AlignCenter);
    bellBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    bellBadge_->setStyleSheet(QStringLiteral("background: #E53935; color: white; font-weight: bold; font-size: 12px; "
                                             "border-radius: 11px; padding: 0 4px;"));
    bellBadge_->setMinimumSize(22, 22);
    bellBadge_->hide();
    layout->addWidget(bell);
    // Lines the kitchen displays report: the badge follows every message.
    connect(&till_sync::PosReceiver::instance().receivedOrders, &kds::ReceivedKdsOrders::received, this,
            [this] { refreshBell(); });
}

int HomeScreen::kdsLineCount()
{
    if (homeHooks().kdsLineCount)
        return homeHooks().kdsLineCount();
    // Without a kitchen order store: every line message the LAN server holds.
    int lines = 0;
    for (const auto& message : till_sync::PosReceiver::instance().receivedOrders.orders())
        if (message.is_object() && message.contains("itemDetailsJson") && message["itemDetailsJson"].is_string())
            ++lines;
    return lines;
}

void HomeScreen::refreshBell()
{
    if (!bellBadge_)
        return;
    const int count = kdsLineCount();
    bellBadge_->setVisible(count > 0);
    if (count <= 0)
        return;
    bellBadge_->setText(count > 999 ? QStringLiteral("999+") : QString::number(count));
    bellBadge_->adjustSize();
    auto* bell = bellBadge_->parentWidget();
    bellBadge_->move(std::max(0, bell->width() - bellBadge_->width()), 0);
    bellBadge_->raise();
}

void HomeScreen::rebuildHeaderButtons()
{
    while (QLayoutItem* item = headerButtons_->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();  // gone at once, deleted on the next pass
            item->widget()->deleteLater();
        }
        delete item;
    }
    const bool captain = menu_->isCaptainTill();
    // The bottom bar: not for a store without dine-in, nor on a captain till that may not take dine-in.
    const auto& store = menu_->restaurantDetail.get();
    bottomBar_->setVisible(store.dineIn.value_or(true) && !(captain && !store.allowCaptainDineInPostpaid));
    const QString till = menu_->tillName.get().isEmpty() ? QStringLiteral("POS") : menu_->tillName.get();
    const QString titleText = QStringLiteral("Tabrune  (%1 %2)")
                                  .arg(captain ? QStringLiteral("Captain Till:-") : QStringLiteral("Cashier Till:-"), till);
    title_->setText(options_.phone ? till : titleText);
    title_->setToolTip(titleText);
    const auto& detail = menu_->restaurantDetail.get();
    const int h = std::max(48, height() > 0 ? int(height() * 0.06) : 48);
    auto add = [&](const QString& label, const QString& name, std::function<void()> tap) {
        auto* b = flatButton(label, header_, headerButtonStyle());
        b->setObjectName(name);
        b->setAccessibleName(label.section(QLatin1Char('\n'), 0, 0));
        b->setMinimumHeight(h);
        connect(b, &QPushButton::clicked, this, std::move(tap));
        headerButtons_->addWidget(b);
    };
    const bool quick = detail.qsr.value_or(false)
                       && (!captain || (detail.allowCaptainDineInPostpaid && detail.allowCaptainTakeawayPostpaid));
    if (options_.phone) {
        if (quick)
            add(QStringLiteral("Quick"), QStringLiteral("quickOrder"), [this] { quickOrder(QStringLiteral("TakeAway")); });
        return;
    }
    if (detail.posAllowedThirdPartyDeliveryProvider && !menu_->deliveryProviders.get().isEmpty())
        add(QStringLiteral("Third Party Order"), QStringLiteral("thirdPartyOrder"),
            [this] {
                auto flow = thirdPartyOrderTap();
                Q_UNUSED(flow);
            });
    if (quick)
        add(QStringLiteral("Quick Order\nCounter Order"), QStringLiteral("quickOrder"),
            [this] { quickOrder(QStringLiteral("TakeAway")); });
    if (detail.takeaway.value_or(false) && (!captain || detail.allowCaptainTakeawayPostpaid))
        add(QStringLiteral("TakeAway Order\nPhone Order"), QStringLiteral("takeawayOrder"),
            [this] { quickOrder(QStringLiteral("TakeAway")); });
    if (detail.delivery.value_or(false) && (!captain || detail.allowCaptainDeliveryPostpaid))
        add(QStringLiteral("Delivery Order"), QStringLiteral("deliveryOrder"),
            [this] { quickOrder(QStringLiteral("HomeDelivery")); });
    if (!captain)
        add(QStringLiteral("Cash Drawer"), QStringLiteral("cashDrawer"), [] {
            if (homeHooks().openCashDrawer)
                homeHooks().openCashDrawer();
            else
                Utils::showToast(QStringLiteral("Cash drawer not available"));
        });
}

void HomeScreen::rebuildFloorTabs()
{
    while (QLayoutItem* item = floorTabsLayout_->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();  // gone at once, deleted on the next pass
            item->widget()->deleteLater();
        }
        delete item;
    }
    const QString selected = tables_->selectedFloorUuid.get();
    for (const FloorDetailBean& floor : tables_->floorList.get()) {
        const QString title = floor.floorTitle.value_or(QString());
        if (title.toLower() == QLatin1String("default"))
            continue;
        const QString uuid = floor.uuid.value_or(QString());
        const bool isSelected = uuid == selected;
        auto* tab = flatButton(title.isEmpty() ? QStringLiteral("Floor") : title, floorTabs_,
                               QStringLiteral("QPushButton { background: white; border: none; border-top: 4px solid %1; "
                                              "color: %2; font-weight: bold; font-size: %3px; padding: 4px 12px; "
                                              "min-width: 60px; }")
                                   .arg(isSelected ? AppColor::css(AppColor::mainColor()) : QStringLiteral("#EEEEEE"),
                                        isSelected ? AppColor::css(AppColor::mainColor()) : QStringLiteral("black"),
                                        options_.phone ? QStringLiteral("16") : QStringLiteral("20")));
        tab->setObjectName(QStringLiteral("floorTab"));
        tab->setMinimumHeight(48);
        connect(tab, &QPushButton::clicked, this, [this, uuid] {
            tables_->toolbarFloorUuid.set(uuid);
            tables_->loadTablesForFloor1(uuid);
            auto refresh = callApiData();
            Q_UNUSED(refresh);
        });
        floorTabsLayout_->addWidget(tab);
    }
    floorTabsLayout_->addStretch(1);
}

void HomeScreen::rebuildCanvas()
{
    std::optional<FloorDetailBean> shown;
    for (const FloorDetailBean& floor : tables_->floorList.get())
        if (floor.uuid.value_or(QString()) == tables_->selectedFloorUuid.get()) {
            shown = floor;
            break;
        }
    const bool captainWithoutDineIn = menu_->isCaptainTill() && !menu_->restaurantDetail.get().allowCaptainDineInPostpaid;
    canvas_->setFloor(captainWithoutDineIn ? std::nullopt : shown, options_.phone ? nullptr : requests_);
    canvas_->setAvailableWidth(canvasScroll_->viewport()->width());
}

QWidget* HomeScreen::section(const QString& title, int count, QWidget* content)
{
    auto* box = new QWidget(list_);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    const bool collapsed = collapsed_.contains(title);
    auto* head = flatButton(QStringLiteral("%1  %2  (%3)").arg(title, collapsed ? QStringLiteral("▾") : QStringLiteral("▴")).arg(count),
                            box,
                            QStringLiteral("QPushButton { text-align: left; background: transparent; border: none; "
                                           "color: #212121; font-weight: bold; font-size: 20px; padding: 8px 0; }"));
    head->setObjectName(QStringLiteral("sectionHeader"));
    head->setProperty("sectionTitle", title);
    head->setMinimumHeight(48);
    connect(head, &QPushButton::clicked, this, [this, title] {
        if (!collapsed_.remove(title))
            collapsed_.insert(title);
        QTimer::singleShot(0, this, [this] { rebuildList(); });
    });
    v->addWidget(head);
    if (collapsed)
        content->hide();
    v->addWidget(content);
    return box;
}

QWidget* HomeScreen::orderCard(const OrderRow& order, QSize size)
{
    const home::OrderCardLines t = home::orderCardLines(order);
    auto* card = new QPushButton(list_);
    card->setObjectName(QStringLiteral("orderCard"));
    card->setProperty("orderId", text(order, "orderId"));
    card->setAccessibleName(t.customer);
    card->setCursor(Qt::PointingHandCursor);
    card->setFocusPolicy(Qt::NoFocus);
    card->setFixedSize(size);
    card->setStyleSheet(QStringLiteral("QPushButton#orderCard { background: white; border: 3px solid #212121; "
                                       "border-radius: 10px; } QPushButton#orderCard:pressed { background: #F2F2F2; }"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(10, 24, 10, 8);
    v->setSpacing(2);
    const int textWidth = size.width() - 20;
    // Fonts are set on the labels (not by style sheet) so that eliding measures what is drawn.
    auto line = [&](const QString& s, const QString& color, int pixelSize, bool bold, const char* name) {
        auto* l = new QLabel(card);
        l->setObjectName(QLatin1String(name));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setAlignment(Qt::AlignHCenter);
        QFont f = l->font();
        f.setPixelSize(pixelSize);
        f.setBold(bold);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
        l->setText(QFontMetrics(f).elidedText(s, Qt::ElideRight, textWidth));
        l->setToolTip(s);
        // A hidden line keeps its place.
        QSizePolicy keep = l->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        l->setSizePolicy(keep);
        v->addWidget(l);
        return l;
    };
    const QString main = AppColor::css(AppColor::mainColor());
    const QString dark = QStringLiteral("#212121");
    if (!t.number.isEmpty())
        line(t.number, dark, 14, true, "cardNumber");
    line(t.serverId, main, 12, false, "cardServerId")->setVisible(!t.serverId.isEmpty());
    line(t.provider, QStringLiteral("#7B1FA2"), 12, true, "cardProvider")->setVisible(!t.provider.isEmpty());
    line(t.customer, dark, 15, false, "cardCustomer");
    auto* pill = new QLabel(card);
    pill->setObjectName(QStringLiteral("cardOrderType"));
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    pill->setAlignment(Qt::AlignCenter);
    QFont pillFont = pill->font();
    pillFont.setPixelSize(14);
    pillFont.setBold(true);
    pill->setFont(pillFont);
    pill->setFixedHeight(std::max(26, int(height() * 0.04)));
    pill->setMinimumWidth(std::min(textWidth, std::max(90, int(width() * 0.10))));
    pill->setMaximumWidth(textWidth);
    pill->setStyleSheet(QStringLiteral("background: #212121; color: white; border-radius: 13px; padding: 0 8px;"));
    pill->setText(QFontMetrics(pillFont).elidedText(t.orderType, Qt::ElideRight, textWidth - 16));
    QSizePolicy keepPill = pill->sizePolicy();
    keepPill.setRetainSizeWhenHidden(true);
    pill->setSizePolicy(keepPill);
    pill->setVisible(!t.orderType.isEmpty());
    v->addWidget(pill, 0, Qt::AlignHCenter);
    if (!t.tillLine.isEmpty())
        line(t.tillLine, main, 12, true, "cardTill");
    line(t.time, dark, 12, true, "cardTime");
    v->addStretch(1);
    connect(card, &QPushButton::clicked, this, [this, order] {
        auto open = openOrder(order);
        Q_UNUSED(open);
    });
    // The delete badge, for staff who may delete orders.
    const QString orderId = text(order, "orderId");
    if (DrawerAccess::currentAllowsAction(ActionPermission::deleteOrder) && !orderId.isEmpty()) {
        auto* del = flatButton(QStringLiteral("✕"), card,
                               QStringLiteral("QPushButton { background: #E53935; color: white; border: none; "
                                              "border-radius: 14px; font-weight: bold; font-size: 14px; }"));
        del->setObjectName(QStringLiteral("cardDelete"));
        del->setAccessibleName(QStringLiteral("Delete order"));
        del->setToolTip(home::deleteTitle(order));
        del->setFixedSize(28, 28);
        del->move(size.width() - 30, 2);
        connect(del, &QPushButton::clicked, this, [this, orderId] {
            QTimer::singleShot(0, this, [this, orderId] { order_entry::showDeleteOrderConfirmation(this, orderId); });
        });
    }
    return card;
}

QWidget* HomeScreen::scheduledCard(const OrderRow& order, QSize size)
{
    auto* card = new QPushButton(list_);
    card->setObjectName(QStringLiteral("scheduledCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setFocusPolicy(Qt::NoFocus);
    card->setFixedSize(size);
    card->setStyleSheet(QStringLiteral("QPushButton#scheduledCard { background: white; border: 3px solid #212121; "
                                       "border-radius: 10px; }"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(8, 10, 8, 8);
    v->setSpacing(4);
    auto* number = new QLabel(QStringLiteral("#") + text(order, "sno"), card);
    number->setAlignment(Qt::AlignHCenter);
    number->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #212121;"));
    v->addWidget(number);
    auto* name = new QLabel(card);
    name->setAlignment(Qt::AlignCenter);
    name->setFixedHeight(std::max(26, int(height() * 0.04)));
    name->setMaximumWidth(size.width() - 16);
    QFont nameFont = name->font();
    nameFont.setPixelSize(14);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("background: #212121; color: white; border-radius: 13px; padding: 0 8px;"));
    name->setText(QFontMetrics(nameFont).elidedText(text(order, "customerName"), Qt::ElideRight, size.width() - 40));
    name->setToolTip(text(order, "customerName"));
    v->addWidget(name, 0, Qt::AlignHCenter);
    v->addSpacing(10);
    QString when;
    if (text(order, "isOrderSchedule") == QLatin1String("true")) {
        const QString stamp = text(order, "scheduleDateTimestamp").trimmed();
        bool ok = false;
        const qint64 ms = stamp.toLongLong(&ok);
        if (!stamp.isEmpty() && ok)
            when = QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("dd MMM yyyy, h:mm AP"));
        else if (!stamp.isEmpty())
            AppErrors::report(QStringLiteral("Schedule time is not a number: %1").arg(stamp), {},
                              QStringLiteral("TabsScreen.formatScheduleDisplay"), ErrorSeverity::expected);
    } else {
        when = home::orderTime(text(order, "createdAt"));
        if (when.isEmpty())
            qDebug().noquote() << QStringLiteral("Invalid orderId: ") + text(order, "orderId");
    }
    auto* time = new QLabel(when, card);
    time->setAlignment(Qt::AlignHCenter);
    time->setWordWrap(true);
    time->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11px; color: %1;").arg(AppColor::css(AppColor::mainColor())));
    v->addWidget(time);
    v->addStretch(1);
    connect(card, &QPushButton::clicked, this, [this, order] {
        if (navigating_)
            return;
        menu_->tokenNumber.set(QString());
        menu_->orderId.set(text(order, "orderId"));
        menu_->openedOrderId.set(text(order, "orderId"));
        menu_->customerName.set(text(order, "customerName"));
        menu_->covers.set(text(order, "covers"));
        menu_->cookingInstruction.set(text(order, "cookingInstruction"));
        menu_->tableUuid.set(text(order, "tableUuid"));
        menu_->tableTitle.set(QString());
        pushOrderEntry();
    });
    return card;
}

void HomeScreen::rebuildList()
{
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();  // gone at once, deleted on the next pass
            item->widget()->deleteLater();
        }
        delete item;
    }
    const OrderRows open = tables_->openOrders.get();
    const int available = std::max(150, (width() > 0 ? width() : 1280) - 24 - 16);  // margins and a scroll bar
    const int columns = home::orderGridColumns(available);
    const int cellWidth = std::max(140, (available - 2 * (columns - 1)) / columns);
    const QSize cell(cellWidth, int(cellWidth / 0.85));
    auto grid = [&](const OrderRows& orders, bool scheduled) {
        auto* content = new QWidget(list_);
        auto* g = new QGridLayout(content);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(2);
        for (qsizetype i = 0; i < orders.size(); ++i) {
            QWidget* card = scheduled ? scheduledCard(orders[i], QSize(cellWidth, cellWidth)) : orderCard(orders[i], cell);
            g->addWidget(card, int(i / columns), int(i % columns), Qt::AlignLeft | Qt::AlignTop);
        }
        g->setColumnStretch(columns, 1);
        return content;
    };
    if (!open.isEmpty())
        listLayout_->addWidget(section(QStringLiteral("Orders by Type"), int(open.size()), grid(open, false)));
    if (menu_->restaurantDetail.get().posAllowedThirdPartyDeliveryProvider) {
        const OrderRows third = thirdPartyOrders(open);
        if (!third.isEmpty())
            listLayout_->addWidget(section(QStringLiteral("Orders by Third Party"), int(third.size()), grid(third, false)));
    }
    OrderRows scheduled;
    for (const OrderRow& row : tables_->scheduledOrders.get())
        if (text(row, "orderStatus") == QLatin1String("Preparing"))
            scheduled << row;
    if (!scheduled.isEmpty())
        listLayout_->addWidget(section(QStringLiteral("Scheduled Orders"), int(scheduled.size()), grid(scheduled, true)));

    // The occupied tables, floor by floor.
    const QList<FloorDetailBean> floors = tables_->floorList.get();
    const bool anyBusy = std::any_of(floors.begin(), floors.end(), [](const FloorDetailBean& f) { return f.isCheck; });
    if (anyBusy && tables_->hasOccupiedTables.get()) {
        auto* heading = new QLabel(QStringLiteral("Orders by Table"), list_);
        heading->setObjectName(QStringLiteral("ordersByTable"));
        heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 20px; color: #212121;"));
        listLayout_->addWidget(heading);
    }
    for (const FloorDetailBean& floor : floors) {
        if (!floor.isCheck)
            continue;
        auto* title = new QLabel(floor.floorTitle.value_or(QString()), list_);
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: #212121;"));
        listLayout_->addWidget(title);
        auto* rowScroll = new QScrollArea(list_);
        rowScroll->setFrameShape(QFrame::NoFrame);
        rowScroll->setWidgetResizable(true);
        rowScroll->setFixedHeight(140);
        rowScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* rowWidget = new QWidget(rowScroll);
        auto* h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(16);
        for (const FloorTableList& table : floor.floorTableList) {
            if (!table.isCheck)
                continue;
            const QString number = table.tableNumber.value_or(QString());
            auto* tile = flatButton(QString(), rowWidget,
                                    QStringLiteral("QPushButton { background: white; border: 3px solid #212121; "
                                                   "border-radius: 10px; color: #212121; font-weight: bold; font-size: 18px; }"));
            tile->setObjectName(QStringLiteral("busyTableTile"));
            tile->setFixedSize(120, 120);
            tile->setText(QFontMetrics(tile->font()).elidedText(number, Qt::ElideRight, 104));
            tile->setToolTip(number);
            tile->setAccessibleName(QStringLiteral("Table %1").arg(number));
            connect(tile, &QPushButton::clicked, this, [this, table] {
                tables_->selectedCovers.set(0);
                openTableOrders(table);
            });
            h->addWidget(tile);
        }
        h->addStretch(1);
        rowScroll->setWidget(rowWidget);
        listLayout_->addWidget(rowScroll);
    }
    if (open.isEmpty() && scheduled.isEmpty() && isListView()) {
        auto* empty = new QLabel(QStringLiteral("Looks like there are no pending orders right now."), list_);
        empty->setObjectName(QStringLiteral("noPendingOrders"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setContentsMargins(0, int(height() * 0.07), 0, 0);
        empty->setStyleSheet(QStringLiteral("color: #212121; font-weight: bold; font-size: 20px;"));
        listLayout_->addWidget(empty);
    }
    listLayout_->addStretch(1);
}

void HomeScreen::rebuild()
{
    rebuildHeaderButtons();
    rebuildFloorTabs();
    rebuildCanvas();
    rebuildList();
}

bool HomeScreen::isListView() const { return body_->currentIndex() == 1; }

void HomeScreen::setListView(bool list)
{
    body_->setCurrentIndex(list ? 1 : 0);
    // The floor tabs belong to the floor view; in the list view their place stays empty.
    floorTabs_->setVisible(!list);
    const QString main = AppColor::css(AppColor::mainColor());
    const QString selected = QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 23px; "
                                            "font-weight: bold; font-size: 16px; padding: 0 %2px; }")
                                 .arg(main)
                                 .arg(options_.phone ? 14 : 28);
    const QString other = QStringLiteral("QPushButton { background: transparent; color: white; border: none; "
                                         "font-weight: 500; font-size: 16px; padding: 0 %1px; }")
                              .arg(options_.phone ? 14 : 28);
    toggleTables_->setStyleSheet(list ? other : selected);
    toggleList_->setStyleSheet(list ? selected : other);
    const bool changed = menu_->isListView.get() != list;
    menu_->isListView.set(list);
    if (changed && listLayout_)
        rebuildList();
}

OrderRows HomeScreen::thirdPartyOrders(const OrderRows& open)
{
    OrderRows out;
    for (const OrderRow& row : open)
        if (!text(row, "deliveryProvider").trimmed().isEmpty())
            out << row;
    return out;
}

void HomeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_ || !options_.startOnShow)
        return;
    started_ = true;
    QTimer::singleShot(0, this, [this] {
        auto flow = startUp();
        Q_UNUSED(flow);
    });
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    header_->setFixedHeight(std::max(64, int(height() * 0.10)));
    canvas_->setAvailableWidth(canvasScroll_->viewport()->width());
    refreshBell();
    // The cards follow the width: rebuild when a row takes another number of cards.
    const int columns = home::orderGridColumns(std::max(150, width() - 40));
    if (columns != listColumns_) {
        listColumns_ = columns;
        rebuildList();
    }
}

void HomeScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        QWidget::keyPressEvent(event);
        return;
    }
    const qint64 now = Clock::instance().nowMs();
    if (!lastBack_ || now - *lastBack_ >= 2000) {
        lastBack_ = now;
        Utils::showToast(QStringLiteral("Press back again to exit"));
        return;
    }
    QApplication::quit();
}

// ---------------------------------------------------------------- start-up

QCoro::Task<> HomeScreen::startUp()
{
    QPointer<HomeScreen> self(this);
    started_ = true;
    if (!options_.phone) {
        auto loaded = requests_->load();
        (void)co_await std::move(loaded);
        if (!self)
            co_return;
    }
    co_await callApi();
    if (!self)
        co_return;
    // Other tills of the store: one scan now (the discovery service keeps what it finds).
    if (homeHooks().scanTills)
        homeHooks().scanTills();
    refreshBell();
    if (!options_.welcomeOnTop && homeHooks().startDayCycle)
        homeHooks().startDayCycle();
}

QCoro::Task<> HomeScreen::callApi()
{
    QPointer<HomeScreen> self(this);
    menu_->isOrderScheduled.set(false);
    menu_->scheduleChosen.set(false);
    menu_->scheduleDateTime.set(std::nullopt);
    employeeUuid_ = Session::instance().employeeUuid;
    co_await menu_->getRestaurantDetail();
    if (!self)
        co_return;
    if (homeHooks().startRealtime)
        homeHooks().startRealtime(menu_->restaurantDetail.get().uuid.value_or(QString()));
    co_await menu_->getSurchargeDetail();
    if (!self)
        co_return;
    co_await menu_->getPrinterDetail();
    if (!self)
        co_return;
    if (!options_.phone) {
        if (sync::DeliveryProviderSyncService::isEnabled()) {
            auto providers = co_await data::DeliveryProviderRepository::instance().getProviders();
            if (!self)
                co_return;
            menu_->deliveryProviders.set(providers ? toRowMaps(*providers) : RowMaps{});
        } else {
            menu_->deliveryProviders.set({});
        }
    }
    const DbStatus orders = co_await tables_->printAllOrders();
    if (!orders)
        AppErrors::report(orders.error().message, {}, QStringLiteral("TabsScreen.callApi"), ErrorSeverity::recoverable);
    if (!self)
        co_return;
    (void)co_await tables_->getTableListData(false);
    if (!self)
        co_return;
    (void)co_await menu_->getMenuBuilderValue();
    if (!self)
        co_return;
    co_await menu_->loadCurrencySymbol();
    if (!self)
        co_return;
    const Session& session = Session::instance();
    menu_->tillName.set(session.deviceName.isEmpty() ? QStringLiteral("POS") : session.deviceName);
    menu_->serverDeviceId.set(session.serverDeviceId);
    menu_->tillDeviceType.set(session.tillDevice);
    const QString serverDeviceId = session.serverDeviceId;
    if (!serverDeviceId.isEmpty()) {
        co_await DeviceActivationService::isDeviceActive(this, serverDeviceId);
        if (!self)
            co_return;
    }
    const bool dineIn = menu_->restaurantDetail.get().dineIn.value_or(false);
    if (!dineIn)
        menu_->homeViewIndex.set(1);
    setListView(!dineIn);
    rebuild();
}

QCoro::Task<> HomeScreen::callApiData()
{
    QPointer<HomeScreen> self(this);
    QPointer<TableController> tables(tables_);
    // The orders first: a table drawn as taken must find its orders when it is tapped.
    const DbStatus orders = co_await tables_->printAllOrders();
    if (!orders)
        AppErrors::report(orders.error().message, {}, QStringLiteral("TabsScreen.callApiData"), ErrorSeverity::recoverable);
    if (self && tables)
        (void)co_await tables->getTableListData(true);
}

QCoro::Task<> HomeScreen::triggerEventRefresh()
{
    if (refreshRunning_)
        co_return;
    QPointer<HomeScreen> self(this);
    QPointer<TableController> tables(tables_);
    refreshRunning_ = true;
    const DbStatus orders = co_await tables_->printAllOrders();
    if (!orders)
        AppErrors::report(orders.error().message, {}, QStringLiteral("TabsScreen.eventRefresh"), ErrorSeverity::recoverable);
    if (self && tables)
        (void)co_await tables->getTableListData(false);
    if (tables)
        tables->orderEventFlag.set(QStringLiteral("false"));
    if (self)
        refreshRunning_ = false;
}

// ---------------------------------------------------------------- orders

bool HomeScreen::pushOrderEntry()
{
    if (navigating_)
        return false;
    Navigator* nav = Navigator::instance();
    if (!nav) {
        for (QWidget* w = parentWidget(); w && !nav; w = w->parentWidget())
            nav = qobject_cast<Navigator*>(w);
    }
    if (!nav)
        return false;
    navigating_ = true;
    QWidget* screen = homeHooks().createScreen ? homeHooks().createScreen(routes::orderEntry)
                                               : RouteRegistry::create(routes::orderEntry);
    if (!screen) {
        navigating_ = false;
        Utils::showToast(QStringLiteral("Order entry is not available"));
        return false;
    }
    QPointer<HomeScreen> self(this);
    QPointer<QWidget> pushed(screen);
    QPointer<Navigator> stack(nav);
    auto closed = std::make_shared<bool>(false);
    // The order entry has closed once it left the stack (or was destroyed): refresh once.
    auto onClosed = [self, closed] {
        if (!self || *closed)
            return;
        *closed = true;
        self->navigating_ = false;
        self->tables_->selectedCovers.set(0);
        auto refresh = self->callApiData();
        Q_UNUSED(refresh);
    };
    connect(screen, &QObject::destroyed, this, onClosed);
    connect(nav, &Navigator::topChanged, this, [pushed, stack, onClosed] {
        if (!pushed || !stack || stack->indexOf(pushed) < 0)
            onClosed();
    });
    nav->push(screen, routes::orderEntry);
    return true;
}

bool HomeScreen::startTab(const FloorTableList& table, const QString& name, const QString& covers,
                          const QString& mobile, const QString& instruction)
{
    if (navigating_)
        return false;
    bool ok = false;
    const int guests = covers.trimmed().toInt(&ok);
    menu_->orderType.set(QStringLiteral("DineIn"));
    menu_->orderId.set(newOrderId());
    menu_->openedOrderId.set(QString());
    menu_->isUndoSettlement.set(false);
    menu_->tokenNumber.set(QString());
    menu_->customerName.set(name.trimmed());
    menu_->covers.set(ok && guests > 0 ? QString::number(guests) : QString());
    menu_->mobileNumber.set(home::mobileDigits(mobile));
    menu_->tableInstruction.set(instruction);
    menu_->cookingInstruction.set(QString());
    menu_->tableUuid.set(table.tableId.value_or(QString()));
    menu_->tableTitle.set(table.tableNumber.value_or(QString()));
    menu_->thirdPartyProviderName.set(QString());
    menu_->thirdPartyProviderUuid.set(QString());
    menu_->thirdPartyItemUuids.set({});
    menu_->thirdPartyMenuRows.set({});
    return pushOrderEntry();
}

void HomeScreen::quickOrder(const QString& orderType)
{
    const auto table = tables::findDefaultTable(tables_->allFloorList.get());
    menu_->orderType.set(orderType);
    if (!table) {
        Utils::showToast1(QStringLiteral("Please create default table"));
        return;
    }
    menu_->defaultTableUuid.set(table->tableId.value_or(QString()));
    menu_->orderId.set(newOrderId());
    menu_->isUndoSettlement.set(false);
    menu_->openedOrderId.set(QString());
    menu_->tokenNumber.set(QString());
    menu_->customerName.set(QString());
    menu_->covers.set(QString());
    menu_->tableUuid.set(QString());
    menu_->tableTitle.set(QString());
    menu_->isOrderScheduled.set(false);
    menu_->thirdPartyProviderName.set(QString());
    menu_->thirdPartyProviderUuid.set(QString());
    menu_->thirdPartyItemUuids.set({});
    menu_->thirdPartyMenuRows.set({});
    menu_->mobileNumber.set(QString());
    CustomerController::shared().clearAll();
    if (orderType == QLatin1String("HomeDelivery")) {
        // A delivery asks for its customer first; closing the form opens nothing.
        menu_->scheduleDateTime.set(std::nullopt);
        auto ask = askDeliveryCustomer();
        Q_UNUSED(ask);
        return;
    }
    pushOrderEntry();
}

namespace {
QCoro::Task<> noFurtherStep() { co_return; }
}  // namespace

QCoro::Task<> HomeScreen::askDeliveryCustomer()
{
    QPointer<HomeScreen> self(this);
    CustomerDialogRequest request;
    request.delivery = true;
    request.detailsRequired = true;
    request.userUuid = menu_->employeeUuid.get();
    auto show = showTakeawayDeliveryDialog(this, CustomerController::shared(), request, [self](QString, QString mobile) {
        if (self) {
            self->menu_->mobileNumber.set(mobile);
            self->menu_->customerName.set(CustomerController::shared().nameField.text().trimmed());
            self->pushOrderEntry();
        }
        return noFurtherStep();
    });
    (void)co_await std::move(show);
}

QCoro::Task<> HomeScreen::restoreThirdParty(QString provider)
{
    MenuListController* menu = menu_;  // permanent: outlives this screen
    provider = provider.trimmed();
    if (provider.isEmpty()) {
        menu->thirdPartyProviderName.set(QString());
        menu->thirdPartyProviderUuid.set(QString());
        menu->thirdPartyItemUuids.set({});
        menu->thirdPartyMenuRows.set({});
        co_return;
    }
    menu->thirdPartyProviderName.set(provider);
    auto uuid = co_await data::DeliveryProviderRepository::instance().providerUuidForTitle(provider);
    if (!uuid || !*uuid) {
        qDebug().noquote() << QStringLiteral("🛵 reopened order names provider \"%1\" but no provider row matches — "
                                             "menu left unfiltered")
                                  .arg(provider);
        menu->thirdPartyProviderUuid.set(provider);
        menu->thirdPartyItemUuids.set({});
        menu->thirdPartyMenuRows.set({});
        co_return;
    }
    menu->thirdPartyProviderUuid.set(**uuid);
    auto rows = co_await data::DeliveryProviderRepository::instance().providerMenuRows(**uuid);
    if (!rows)
        co_return;
    QSet<QString> items;
    for (const DbRow& row : *rows) {
        const QString item = row.value(QStringLiteral("itemUuid")).toString();
        if (!item.isEmpty())
            items.insert(item);
    }
    menu->thirdPartyMenuRows.set(toRowMaps(*rows));
    menu->thirdPartyItemUuids.set(items);
}

QCoro::Task<> HomeScreen::thirdPartyOrderTap()
{
    QPointer<HomeScreen> self(this);
    const RowMaps providers = menu_->deliveryProviders.get();
    if (providers.isEmpty()) {
        Utils::showToast(QStringLiteral("No delivery provider is set up for this restaurant."));
        co_return;
    }
    const auto table = tables::findDefaultTable(tables_->allFloorList.get());
    if (!table) {
        Utils::showToast1(QStringLiteral("Please create default table"));
        co_return;
    }
    auto asked = DeliveryProviderDialog::show(this, providers);
    const std::optional<DeliveryProviderChoice> choice = co_await std::move(asked);
    if (!choice || !self)
        co_return;
    MenuListController* menu = menu_;
    menu->defaultTableUuid.set(table->tableId.value_or(QString()));
    menu->orderId.set(newOrderId());
    menu->openedOrderId.set(QString());
    menu->isUndoSettlement.set(false);
    CustomerController::shared().clearAll();
    menu->thirdPartyProviderUuid.set(choice->uuid);
    menu->thirdPartyProviderName.set(choice->title);
    menu->orderType.set(choice->orderType);
    auto loaded = menu->loadThirdPartyMenu(choice->uuid);
    (void)co_await std::move(loaded);
    if (!self)
        co_return;
    menu->tableTitle.set(QString());
    menu->tableUuid.set(QString());
    menu->tokenNumber.set(QString());
    menu->customerName.set(QString());
    menu->covers.set(QString());
    menu->mobileNumber.set(QString());
    menu->isOrderScheduled.set(false);
    qDebug().noquote() << QStringLiteral("🛵 third-party order: provider=\"%1\" type=%2 orderId=%3")
                              .arg(choice->title, choice->orderType, menu->orderId.get());
    pushOrderEntry();
}

QCoro::Task<bool> HomeScreen::openOrder(OrderRow order)
{
    if (navigating_)
        co_return false;
    QPointer<HomeScreen> self(this);
    navigating_ = true;  // held across the provider look-up: a second tap does nothing
    const QString provider = text(order, "deliveryProvider");
    co_await restoreThirdParty(provider);
    if (!self)
        co_return false;
    navigating_ = false;
    menu_->orderType.set(text(order, "orderType"));
    menu_->tokenNumber.set(QString());
    menu_->orderId.set(text(order, "orderId"));
    menu_->openedOrderId.set(text(order, "orderId"));
    menu_->customerName.set(text(order, "customerName"));
    menu_->covers.set(text(order, "covers"));
    menu_->cookingInstruction.set(text(order, "cookingInstruction"));
    menu_->tableUuid.set(text(order, "tableUuid"));
    menu_->tableTitle.set(QString());
    menu_->isUndoSettlement.set(text(order, "undoSettlement") == QLatin1String("true"));
    co_return pushOrderEntry();
}

void HomeScreen::tableTapped(const FloorTableList& table)
{
    if (!menu_->restaurantDetail.get().dineIn.value_or(false)) {
        AppDialog::open(new QLabel(QStringLiteral("Dine-in is not enabled for this restaurant.")), this,
                        QStringLiteral("Dine In"));
        return;
    }
    menu_->orderType.set(QStringLiteral("DineIn"));
    if (table.isCheck)
        openTableOrders(table);
    else
        openStartDialog(table);
}

void HomeScreen::openStartDialog(const FloorTableList& table)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("startTabDialog"));
    auto* form = new QVBoxLayout(body);
    form->setSpacing(8);
    auto field = [&](const QString& label, const QString& name) {
        auto* caption = new QLabel(label, body);
        caption->setStyleSheet(QStringLiteral("color: #616161; font-size: 14px;"));
        auto* edit = new QLineEdit(body);
        edit->setObjectName(name);
        edit->setMinimumHeight(48);
        edit->setStyleSheet(QStringLiteral("font-size: 16px; padding: 4px 8px;"));
        form->addWidget(caption);
        form->addWidget(edit);
        return edit;
    };
    QLineEdit* name = field(QStringLiteral("Tab name"), QStringLiteral("tabNameField"));
    QLineEdit* covers = field(QStringLiteral("Covers"), QStringLiteral("coversField"));
    covers->setValidator(new QIntValidator(0, 999, covers));
    covers->setText(QStringLiteral("1"));
    QLineEdit* mobile = field(QStringLiteral("Mobile number"), QStringLiteral("mobileField"));
    connect(mobile, &QLineEdit::textEdited, mobile, [mobile](const QString& t) {
        const QString digits = home::mobileDigits(t);
        if (digits != t)
            mobile->setText(digits);
    });
    QPointer<HomeScreen> self(this);
    AppDialogOptions options;
    options.minWidth = std::min(420, std::max(300, int(width() * 0.85)));
    options.actions = {AppDialogAction{QStringLiteral("Start"),
                                       [self, table, name, covers, mobile](DialogRoute& dialog) {
                                           const QString n = name->text();
                                           const QString c = covers->text();
                                           if (c.trimmed() == QLatin1String("0")) {
                                               Utils::showToast(QStringLiteral("Enter Valid Cover"));
                                               return;
                                           }
                                           const QString m = mobile->text();
                                           dialog.closeWith(true);
                                           if (self)
                                               self->startTab(table, n, c, m);
                                       },
                                       std::nullopt}};
    AppDialog::open(body, this, QStringLiteral("Table %1").arg(table.tableNumber.value_or(QString())), options);
}

void HomeScreen::openTableOrders(const FloorTableList& table)
{
    const QString tableId = table.tableId.value_or(QString());
    OrderRows orders;
    for (const OrderRow& row : tables_->openOrders.get())
        if (text(row, "tableUuid") == tableId)
            orders << row;
    if (orders.isEmpty()) {
        // The occupied mark was stale: no dialog, the floor and the lists are read again.
        auto refresh = callApiData();
        Q_UNUSED(refresh);
        return;
    }
    // Newest first (a time that is no number counts as 0).
    std::stable_sort(orders.begin(), orders.end(), [](const OrderRow& a, const OrderRow& b) {
        return text(a, "createdAt").toLongLong() > text(b, "createdAt").toLongLong();
    });
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("tableOrdersDialog"));
    auto* v = new QVBoxLayout(body);
    v->setSpacing(8);
    QPointer<HomeScreen> self(this);
    for (const OrderRow& order : orders) {
        auto* row = new QFrame(body);
        row->setObjectName(QStringLiteral("orderPanel"));
        row->setStyleSheet(QStringLiteral("#orderPanel { background: #FAFAFA; border-radius: 8px; border-left: 2px solid %1; }")
                               .arg(AppColor::css(AppColor::mainColor())));
        // The order's lines above, its status and actions below: nothing is cut on a narrow screen.
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(6);
        auto* label = new QLabel(row);
        label->setObjectName(QStringLiteral("orderPanelText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setText(home::orderPanelLines(order, menu_->currencySymbol.get()).join(QLatin1Char('\n')));
        label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: #212121; border: none;"));
        column->addWidget(label);
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        column->addLayout(h);
        auto* status = new QLabel(text(order, "orderStatus").isEmpty() ? QStringLiteral("N/A") : text(order, "orderStatus"), row);
        status->setStyleSheet(QStringLiteral("color: #2E7D32; font-weight: bold; font-size: 14px; border: 1px solid #BDBDBD; "
                                             "border-radius: 6px; padding: 4px 8px;"));
        status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        h->addWidget(status);
        h->addStretch(1);
        auto* open = flatButton(QStringLiteral("Open"), row, mainButtonStyle());
        open->setMinimumHeight(48);
        auto* move = flatButton(QStringLiteral("Switch Table"), row, greyButtonStyle());
        move->setMinimumHeight(48);
        auto* items = flatButton(QStringLiteral("Items"), row, greyButtonStyle());
        items->setMinimumHeight(48);
        // The lines of an order that has none to show are not offered.
        items->setVisible(home::deleteTitle(order) != QLatin1String("Delete this order? No items available."));
        if (options_.phone || width() < 900) {
            // Narrow: the actions take a row of their own under the status.
            auto* actions = new QHBoxLayout;
            actions->setSpacing(6);
            const QString tight = QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                                 "font-weight: bold; font-size: 15px; padding: 8px 4px; }");
            move->setStyleSheet(tight.arg(QStringLiteral("#757575")));
            items->setStyleSheet(tight.arg(QStringLiteral("#757575")));
            open->setStyleSheet(tight.arg(AppColor::css(AppColor::mainColor())));
            for (QPushButton* b : {move, items, open})
                b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            actions->addWidget(move, 2);
            actions->addWidget(items, 1);
            actions->addWidget(open, 1);
            column->addLayout(actions);
        } else {
            h->addWidget(move);
            h->addWidget(items);
            h->addWidget(open);
        }
        const QString itemsOf = text(order, "orderId");
        connect(items, &QPushButton::clicked, body, [self, itemsOf] {
            if (self) {
                auto flow = self->showOrderItems(itemsOf);
                Q_UNUSED(flow);
            }
        });
        v->addWidget(row);
        connect(open, &QPushButton::clicked, body, [self, order, body] {
            DialogRoute::popTop(body);
            if (self) {
                auto flow = self->openOrder(order);
                Q_UNUSED(flow);
            }
        });
        const QString orderId = text(order, "orderId");
        connect(move, &QPushButton::clicked, body, [self, orderId, tableId] {
            if (self)
                self->openSwitchDialog(orderId, tableId);
        });
    }
    if (menu_->restaurantDetail.get().allowMultipleOrdersPerTable) {
        auto* add = flatButton(QStringLiteral("Add New Order"), body, mainButtonStyle());
        add->setMinimumHeight(48);
        connect(add, &QPushButton::clicked, body, [self, table, body] {
            DialogRoute::popTop(body);
            if (self)
                self->openStartDialog(table);
        });
        v->addWidget(add);
    }
    AppDialogOptions options;
    options.minWidth = std::min(std::max(320, int(width() * 0.42)), std::max(320, width() - 40));
    options.maxWidth = std::max(options.minWidth.value_or(320), int(width() * 0.5));
    AppDialog::open(body, this, QStringLiteral("Select Order"), options);
}

QCoro::Task<> HomeScreen::showOrderItems(QString orderId)
{
    QPointer<HomeScreen> self(this);
    auto read = co_await tables_->orderItems(orderId);
    if (!self)
        co_return;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("orderItemsDialog"));
    auto* v = new QVBoxLayout(body);
    if (!read || read->empty()) {
        v->addWidget(new QLabel(QStringLiteral("No items found"), body));
    } else {
        for (const DbRow& line : *read) {
            auto* row = new QHBoxLayout;
            const QString title = line.value(QStringLiteral("itemTitle")).toString();
            auto* name = new QLabel(title.isEmpty() ? QStringLiteral("Unnamed Item") : title, body);
            name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
            const bool ready = line.value(QStringLiteral("itemBumped")).toString() == QLatin1String("true");
            auto* chip = new QLabel(ready ? QStringLiteral("Ready") : QStringLiteral("Pending"), body);
            chip->setStyleSheet(QStringLiteral("color: white; border-radius: 10px; padding: 4px 10px; background: %1;")
                                    .arg(ready ? QStringLiteral("#2E7D32") : AppColor::css(AppColor::mainColor())));
            row->addWidget(name, 1);
            row->addWidget(chip);
            v->addLayout(row);
        }
    }
    AppDialogOptions options;
    options.minWidth = std::max(320, int(width() * 0.4));
    AppDialog::open(body, this, QStringLiteral("Item Details"), options);
}

void HomeScreen::openSwitchDialog(const QString& orderId, const QString& currentTableId)
{
    const QList<FloorDetailBean> floors = tables_->floorList.get();
    const bool multiple = menu_->restaurantDetail.get().allowMultipleOrdersPerTable;
    const QString fromLabel = TableSwitch::currentLabel(floors, currentTableId);
    const QList<FloorDetailBean> shown = TableSwitch::floorsOffered(floors, currentTableId, multiple);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("switchTableDialog"));
    auto* v = new QVBoxLayout(body);
    QPointer<HomeScreen> self(this);
    if (shown.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No tables available"), body);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("font-size: 16px;"));
        v->addWidget(none);
    } else {
        auto* floorCaption = new QLabel(QStringLiteral("Floor"), body);
        floorCaption->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
        v->addWidget(floorCaption);
        auto* floorRow = new QHBoxLayout;
        v->addLayout(floorRow);
        auto* tablesCaption = new QLabel(QStringLiteral("Tables"), body);
        tablesCaption->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
        v->addWidget(tablesCaption);
        auto* tableArea = new QWidget(body);
        auto* tableGrid = new QGridLayout(tableArea);
        tableGrid->setSpacing(12);
        v->addWidget(tableArea);
        auto showFloor = std::make_shared<std::function<void(int)>>();
        QList<QPushButton*> floorChips;
        for (int i = 0; i < shown.size(); ++i) {
            const QString title = shown[i].floorTitle.value_or(QString());
            auto* chip = flatButton(title.isEmpty() ? QStringLiteral("Floor") : title, body, chipStyle(i == 0));
            chip->setMinimumHeight(48);
            floorChips << chip;
            floorRow->addWidget(chip);
            connect(chip, &QPushButton::clicked, body, [showFloor, i] { (*showFloor)(i); });
        }
        floorRow->addStretch(1);
        *showFloor = [=](int index) {
            for (int i = 0; i < floorChips.size(); ++i)
                floorChips[i]->setStyleSheet(chipStyle(i == index));
            while (QLayoutItem* item = tableGrid->takeAt(0)) {
                if (item->widget())
                    item->widget()->deleteLater();
                delete item;
            }
            const FloorDetailBean floor = shown[index];
            const QString floorTitle = floor.floorTitle.value_or(QString());
            const auto offered = TableSwitch::tablesOf(floor, currentTableId, multiple);
            int n = 0;
            for (const FloorTableList& target : offered) {
                const QString number = target.tableNumber.value_or(QString());
                auto* chip = flatButton(number.isEmpty() ? QStringLiteral("Table") : number, tableArea, chipStyle(false));
                chip->setObjectName(QStringLiteral("switchTarget"));
                chip->setFixedSize(100, 48);
                tableGrid->addWidget(chip, n / 5, n % 5);
                ++n;
                connect(chip, &QPushButton::clicked, chip, [self, orderId, currentTableId, target, floorTitle, fromLabel] {
                    if (!self)
                        return;
                    const QString to = tables::tableLabel(floorTitle, target.tableNumber.value_or(QString()));
                    QPointer<HomeScreen> screen = self;
                    auto* text = new QLabel(TableSwitch::confirmText(fromLabel, to));
                    text->setWordWrap(true);
                    text->setStyleSheet(QStringLiteral("font-size: 16px;"));
                    AppDialogOptions confirm;
                    confirm.actions = {AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(Qt::gray)),
                                       AppDialogAction{QStringLiteral("Yes"),
                                                       [screen, orderId, currentTableId, target](DialogRoute& dialog) {
                                                           dialog.closeWith(true);
                                                           if (!screen)
                                                               return;
                                                           auto flow = screen->confirmSwitch(orderId, currentTableId, target);
                                                           Q_UNUSED(flow);
                                                       },
                                                       std::nullopt}};
                    AppDialog::open(text, self, QStringLiteral("Switch Table"), confirm);
                });
            }
        };
        (*showFloor)(0);
    }
    AppDialogOptions options;
    options.minWidth = std::min(720, std::max(360, int(width() * 0.6)));
    AppDialog::open(body, this, QStringLiteral("Switch Table"), options);
}

QCoro::Task<TableSwitchOutcome> HomeScreen::confirmSwitch(QString orderId, QString currentTableId, FloorTableList target)
{
    QPointer<HomeScreen> self(this);
    auto moved = TableSwitch::moveOrder(*tables_, orderId, currentTableId, target);
    const TableSwitchOutcome outcome = co_await std::move(moved);
    if (!self)
        co_return outcome;
    // Close the switch and order dialogs; this screen stays and shows the order at its table.
    while (DialogRoute::popTop(this)) {
    }
    if (!outcome.moved)
        Utils::showErrorToast(outcome.error.isEmpty() ? QStringLiteral("The order could not be moved") : outcome.error);
    else if (!outcome.uploaded)
        Utils::showToast(QStringLiteral("Table switched. The order will be sent when the back office can be reached."));
    co_await callApiData();
    co_return outcome;
}

QCoro::Task<> HomeScreen::showRaiseMenu(FloorTableList table, QPoint globalPos)
{
    QPointer<HomeScreen> self(this);
    const QList<CustomerRequest> pending =
        requests_->pendingFor(table.tableId.value_or(QString()), table.uuid.value_or(QString()));
    QMap<QString, CustomerRequest> byType;
    for (const CustomerRequest& r : pending)
        byType[r.requestType] = r;  // the newer one of a type wins
    const QList<CustomerRequestType> kinds = requests_->types.get();
    const QString number = table.tableNumber.value_or(QString());
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("raiseRequestMenu"));
    menu->setMinimumWidth(240);
    menu->setStyleSheet(QStringLiteral("QMenu { background: white; border-radius: 10px; font-size: 16px; }"
                                       "QMenu::item { min-height: 44px; padding: 4px 16px; }"));
    menu->addAction(QStringLiteral("Table ") + number)->setEnabled(false);
    if (kinds.isEmpty()) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("No requests set up. Sync the device to load them."))->setEnabled(false);
    }
    for (const CustomerRequestType& kind : kinds) {
        menu->addSeparator();
        const bool isPending = byType.contains(kind.key);
        auto* action = menu->addAction(QStringLiteral("Raise: ") + kind.displayText()
                                       + (isPending ? QStringLiteral("    [Complete]") : QString()));
        const QString tableKey = table.uuid.value_or(QString()).trimmed().isEmpty()
                                     ? table.tableId.value_or(QString()).trimmed()
                                     : table.uuid.value_or(QString()).trimmed();
        const CustomerRequest req = byType.value(kind.key);
        connect(action, &QAction::triggered, this, [self, kind, isPending, req, number, tableKey] {
            if (!self)
                return;
            if (isPending) {
                auto flow = self->requests_->complete(self, kind.displayText(), req, number);
                Q_UNUSED(flow);
            } else {
                auto flow = self->requests_->raise(self, number, tableKey, kind);
                Q_UNUSED(flow);
            }
        });
    }
    menu->popup(globalPos);
    co_return;
}

// ---------------------------------------------------------------- the two screens

TabScreen::TabScreen(bool cashOut, bool welcomeOnTop, QWidget* parent)
    : HomeScreen(Options{.phone = false, .cashOut = cashOut, .welcomeOnTop = welcomeOnTop}, parent)
{
}

TabMobileScreen::TabMobileScreen(QWidget* parent) : HomeScreen(Options{.phone = true}, parent) {}

void registerHomeScreens()
{
    RouteRegistry::setFactory(routes::home, [] { return new TabScreen; });
    RouteRegistry::setFactory(routes::homeMobile, [] { return new TabMobileScreen; });
}

}  // namespace tabrune
